#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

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
//! Values and types. Dates travel as text "YYYY-MM-DD HH:MM:SS" (local time). The translation knows the
//! Oracle type of every expression: columns from the catalog (declared types, through views, inline views
//! and subqueries), binds from the caller, literals and function results. With them it applies Oracle's
//! implicit conversions: DATE +/- number, DATE - DATE in days; a date compared with text converts the text
//! with the session date format (ORA-01858 when it is no date); a number compared with text converts the
//! text (ORA-01722 naming the value when it is no number); DECODE compares in the type of its first search
//! value, GREATEST/LEAST in the type of their first argument, NVL in the type of its first; `||` writes a
//! date in the session format and a number as Oracle does (integral without decimals, decimal character
//! ","). A bind or routine result of unknown type is taken as a number in arithmetic and converted to the
//! other side's type in a comparison. '' is null, as in Oracle. ORDER BY keeps Oracle's null placement
//! (last when ascending, first when descending).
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

//! The Oracle type of a value as the translation sees it.
enum class ValueType : unsigned char { Unknown, Number, Text, Date };

//! What the translation knows of the database: every table and view with its columns in order and their
//! types (from the declared types: DATE/TIME a date, INT/NUM/REAL/FLOA/DOUB/DEC a number, CHAR/TEXT/CLOB
//! a text), and the session's date format. Read once per connection and schema change by readCatalog().
struct Catalog {
    using Columns = std::vector<std::pair<QString, ValueType>>;
    QHash<QString, Columns> objects; //!< by SQLite name in upper case ("QUENO_VEN__NOTA_SAIDA")
    QString dateFormat = QStringLiteral("DD/MM/YYYY"); //!< NLS_DATE_FORMAT
    int schemaVersion = -1;                            //!< PRAGMA schema_version when read
};

//! Reads the catalog of a SQLite database: tables, views, their columns, and NLS_DATE_FORMAT from
//! QUENO.NLS_PARAMETRO when that table exists ("DD/MM/YYYY" otherwise).
Catalog readCatalog(sqlite3* db);
//! PRAGMA schema_version of db (changes with every schema change), -1 on error.
int schemaVersion(sqlite3* db);

//! What a translation may know besides the text. Without a catalog every column has an unknown type;
//! binds not listed (or null) are of unknown type.
struct TranslationContext {
    const Catalog* catalog = nullptr;
    QHash<QString, ValueType> binds; //!< by parameter name in lower case, without ':'
};

//! Translates one statement (or anonymous block) of the system's Oracle SQL. Throws DialectError naming
//! the construct that has no faithful translation. Pure work on the text and the context: the same text
//! with the same catalog and bind types always gives the same translation, so callers may cache it by
//! them.
Translation translateToSqlite(const QString& oracleSql, const TranslationContext& context);
//! The same, knowing no catalog and no bind types.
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

//! SQLite's own refusal of a translated statement as Oracle's error with its Portuguese text ("no such
//! table: QUENO_VEN__X" gives "ORA-00942: a tabela ou visão não existe: QUENO_VEN.X"); any other message
//! as it is.
QString oracleError(const QString& sqliteMessage);

//! The statement with any secret it carries (the password of SET ROLE ... IDENTIFIED BY, also in its
//! translated form) masked, for error messages and logs.
QString redactSecrets(const QString& oracleSql);

} // namespace corvanta::db::dialect
