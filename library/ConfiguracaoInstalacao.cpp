/*
 * Looks for the installation's INI file in up to three places and takes the database settings from
 * the first that exists. Files are not merged: a key missing there is not sought in the next one.
 */
#include "ConfiguracaoInstalacao.h"

#include <corvanta/core/settingsfile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace corvanta::library {

QString pastaExecutavel() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Qt knows the folder only once an application object exists. Otherwise the link is resolved
    // and its last part cut: /opt/app/host gives /opt/app.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

ConfiguracaoInstalacao ConfiguracaoInstalacao::carregar() {
    ConfiguracaoInstalacao c;
    QStringList candidates;
    const QString env = qEnvironmentVariable("CORVANTA_CONFIG");
    if (!env.isEmpty())
        candidates << env;
    candidates << QDir(pastaExecutavel()).filePath(QStringLiteral("corvanta.ini"))
               << QStringLiteral("/etc/corvanta/corvanta.ini");
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        const core::SettingsFile ini = core::SettingsFile::read(path);
        const QString section = QStringLiteral("database");
        c.serverName = ini.value(section, QStringLiteral("server_name"));
        c.userName = ini.value(section, QStringLiteral("user_name"));
        c.password = ini.value(section, QStringLiteral("password"));
        const QString role = ini.value(section, QStringLiteral("role_name"));
        // An empty or missing role_name keeps the default set in the struct.
        if (!role.isEmpty())
            c.roleName = role;
        c.rolePassword = ini.value(section, QStringLiteral("role_password"));
        c.arquivo = path;
        break;
    }
    return c;
}

} // namespace corvanta::library
