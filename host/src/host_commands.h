#pragma once

#include <corvanta/db/backend.h>

#include <QStringList>
#include <QTextStream>

#include <memory>
#include <stdexcept>

namespace corvanta::host {

//! Runs one command line of the reference host (without the program name); returns the exit code.
//! 0 success, 1 failure of the work, 2 bad arguments.
int run(const QStringList& args, QTextStream& out, QTextStream& err);

//! The installation settings file the library reads: CORVANTA_CONFIG, else corvanta.ini beside the
//! executable when there is one, else /etc/corvanta/corvanta.ini.
QString hostSettingsFile();

//! Where init-demo keeps the settings (the role password it made) of the demo database at path: a file
//! of the user's own configuration folder ($XDG_CONFIG_HOME or ~/.config, then corvanta/demo/), private
//! to the user (0600 in a 0700 folder), named after the database's absolute path.
QString demoSettingsFile(const QString& database);
//! When the command line names a database (--db) that init-demo made a role password for, and no
//! CORVANTA_CONFIG is set, makes that database's settings the ones the library reads.
void useDemoSettings(const QStringList& args);
//! Where the library is: --library, else CORVANTA_PATCH_LIBRARY, else ../lib beside the executable
//! (a build tree), else the installed library's private folder.
QString libraryPath(const QString& option);

//! An option whose value cannot be used (exit code 2); the message names the value.
class BadOption : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! The company that --company names: a whole number of a company of QUENO_FIS.EMPRESA. Throws BadOption
//! ("Código de empresa inválido: abc", "Empresa não cadastrada: 77").
qint64 companyCode(db::Connection* connection, const QString& text);

//! Refuses (BadOption) a user the database does not know, an inactive one, or one that may not see
//! company: "Usuário não cadastrado: X", "Usuário inativo: X", "O usuário X não tem acesso à empresa N".
void checkUserAccess(db::Connection* connection, const QString& user, qint64 company);
//! Opens the demo database at path with the server routines installed; throws when it does not exist.
std::unique_ptr<db::Connection> openDemo(const QString& path);

} // namespace corvanta::host
