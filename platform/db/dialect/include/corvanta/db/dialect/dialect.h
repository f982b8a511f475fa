#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

struct sqlite3;

namespace corvanta::db::dialect {

//! A construct of the Oracle SQL that the translation does not support; what() names it.
class DialectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! The SQLite statements that do what one Oracle statement does, run in order; only the last may
//! return rows. Parameters stay as ":name" in lower case.
struct Translation {
    QStringList statements;
};

//! Translates one statement (or anonymous block) of the system's Oracle SQL. Throws DialectError.
Translation translateToSqlite(const QString& oracleSql);

//! The SQLite name of a schema object: {"QUENO_FIS","EMPRESA"} gives "QUENO_FIS__EMPRESA",
//! {"QUENO","PKG_QUENO","GET_EMPRESA"} gives "QUENO__PKG_QUENO__GET_EMPRESA" (upper case).
QString sqliteName(const QStringList& parts);

//! The schemas whose qualified names the translation folds into one name.
QStringList knownSchemas();

//! Registers on a SQLite connection the ORA_* functions that translated statements call.
//! userName gives the value of USER.
void registerSqliteFunctions(sqlite3* db, std::function<QString()> userName);

//! The statement with any secret it carries (the password of SET ROLE ... IDENTIFIED BY) masked, for
//! error messages and logs.
QString redactSecrets(const QString& oracleSql);

} // namespace corvanta::db::dialect
