#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

struct sqlite3;

//! Oracle SQL of the system, translated for the embedded SQLite database.
//!
//! Names. SCHEMA.OBJECT and SCHEMA.PACKAGE.ROUTINE, SCHEMA one of knownSchemas() in any case, become one
//! name by sqliteName(). In an expression a qualified name resolves as Oracle resolves it:
//!  - a first part that names a FROM item of the statement in scope (its alias, or the table name of an
//!    unaliased SCHEMA.TABLE) makes a column: EMPRESA.X -> QUENO_FIS__EMPRESA.X;
//!  - SCHEMA.TABLE.COLUMN is a column when SCHEMA.TABLE stands without alias in a FROM clause in scope;
//!  - otherwise SCHEMA.NAME and SCHEMA.PACKAGE.NAME are routine calls, with or without parentheses
//!    (Oracle calls a function without arguments without them): QUENO.PKG_QUENO.Get_Empresa ->
//!    QUENO__PKG_QUENO__GET_EMPRESA().
//!
//! Values. Dates travel as text "YYYY-MM-DD HH:MM:SS" (local time); the ORA_* functions treat text of that
//! shape as a date, and convert a date to text with the session format "DD/MM/YYYY". '' is null, as in
//! Oracle. Number-to-text conversion is Oracle's: integral values
//! without decimals, decimal character ",". Date arithmetic is translated where the translation can see a
//! date (SYSDATE, TO_DATE, TRUNC(SYSDATE), DATE literals); "column + n" on a date column is not seen and
//! stays numeric. ORDER BY keeps Oracle's null placement (last when ascending, first when descending).
//!
//! Result columns. Every select-list item gets its Oracle name as an explicit alias: unquoted aliases and
//! column names in upper case, quoted ones as written, an expression without alias as its text in upper
//! case without blanks.
namespace corvanta::db::dialect {

//! A construct of the Oracle SQL that the translation does not support; what() names it (in Portuguese)
//! and never holds a password of the statement.
class DialectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! The SQLite statements that do what one Oracle statement does, run in order; only the last may
//! return rows. Parameters stay as ":name" in lower case.
struct Translation {
    QStringList statements;
    //! True for a query, whose last statement gives the result rows. False for DML, anonymous blocks and
    //! SET ROLE: their statements may yield the one row of a routine call, which is no result.
    bool returnsRows = false;
};

//! Translates one statement (or anonymous block) of the system's Oracle SQL. Throws DialectError naming
//! the construct that has no faithful translation. Pure text work: the same text always gives the same
//! translation, so callers may cache it by text.
Translation translateToSqlite(const QString& oracleSql);

//! The SQLite name of a schema object: {"QUENO_FIS","EMPRESA"} gives "QUENO_FIS__EMPRESA",
//! {"QUENO","PKG_QUENO","GET_EMPRESA"} gives "QUENO__PKG_QUENO__GET_EMPRESA" (upper case).
QString sqliteName(const QStringList& parts);

//! The schemas whose qualified names the translation folds into one name.
QStringList knownSchemas();

//! Registers on a SQLite connection the ORA_* functions that translated statements call, and sets the
//! connection to Oracle's rules: LIKE tells upper from lower case, a double-quoted name is always a name.
//! userName gives the value of USER. ORA_SET_ROLE fails with "role 'X' does not exist" until a database
//! module registers its own.
void registerSqliteFunctions(sqlite3* db, std::function<QString()> userName);

//! The statement with any secret it carries (the password of SET ROLE ... IDENTIFIED BY, also in its
//! translated form) masked, for error messages and logs.
QString redactSecrets(const QString& oracleSql);

} // namespace corvanta::db::dialect
