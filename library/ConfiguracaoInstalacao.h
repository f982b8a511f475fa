#pragma once

#include <QString>

namespace corvanta::library {

//! The installation's settings for a connection of the library's own. Read from the INI file named
//! by CORVANTA_CONFIG, else "corvanta.ini" beside the host executable, else
//! /etc/corvanta/corvanta.ini; section [database], keys server_name, user_name, password,
//! role_name, role_password. Missing values are empty, but the role name defaults to "QUENO_USER".
//! Passwords are never logged or shown.
struct ConfiguracaoInstalacao {
    QString serverName;
    QString userName;
    QString password;
    QString roleName = QStringLiteral("QUENO_USER");
    QString rolePassword;
    QString arquivo; // the file the values came from; empty when none was found

    static ConfiguracaoInstalacao carregar();
};

//! The folder of the process's executable (the host's, since the library runs in its process).
QString pastaExecutavel();

} // namespace corvanta::library
