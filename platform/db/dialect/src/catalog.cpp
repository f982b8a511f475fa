/*
 * Reads from a SQLite database what the translation needs to know: the columns and types of tables
 * and views, the session date format and the schema version. readCatalog collects all three in one
 * Catalog, keyed by upper-case names. A failed query leaves the defaults or an empty part in place
 * and reports no error.
 */
#include <corvanta/db/dialect/dialect.h>

#include <QByteArray>

#include <sqlite3.h>

namespace corvanta::db::dialect {

namespace {

// The Oracle type of a declared SQLite column type (the demo declares DATE, NUMBER, VARCHAR2...).
ValueType typeOfDeclared(const QByteArray& declIn) {
    // The first matching group wins, so a declaration holding both DATE and TEXT is a date.
    const QByteArray d = declIn.toUpper();
    if (d.contains("DATE") || d.contains("TIME"))
        return ValueType::Date;
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB"))
        return ValueType::Text;
    if (d.contains("INT") || d.contains("NUM") || d.contains("REAL") || d.contains("FLOA") ||
        d.contains("DOUB") || d.contains("DEC"))
        return ValueType::Number;
    return ValueType::Unknown;
}

} // namespace

int schemaVersion(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int v = -1;
    // If either step fails, v stays -1; finalizing a null statement is harmless.
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

Catalog readCatalog(sqlite3* db) {
    Catalog c;
    // Read before the columns: if the schema changes in between, the stored number is the older
    // one and a later comparison shows the difference.
    c.schemaVersion = schemaVersion(db);
    sqlite3_stmt* st = nullptr;
    // A view whose text no longer compiles has no columns to give: it is left out, not an error.
    if (sqlite3_prepare_v2(db,
                           "SELECT m.name, p.name, p.type FROM sqlite_schema m, pragma_table_info(m.name) p "
                           "WHERE m.type IN ('table', 'view') ORDER BY m.name, p.cid",
                           -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString table =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper();
            const QString column =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toUpper();
            const QByteArray decl(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            // Rows arrive in column order, which the binder relies on when it expands a star.
            c.objects[table].push_back({column, typeOfDeclared(decl)});
        }
    }
    sqlite3_finalize(st);
    // Needed because the condition below may skip the prepare; the last finalize would otherwise
    // get the statement already released.
    st = nullptr;
    if (c.objects.contains(QStringLiteral("QUENO__NLS_PARAMETRO")) &&
        sqlite3_prepare_v2(db,
                           "SELECT VALOR FROM QUENO__NLS_PARAMETRO WHERE upper(trim(PARAMETRO)) = "
                           "'NLS_DATE_FORMAT'",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_TEXT) {
        const QString f =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).trimmed();
        // A blank value keeps the default DD/MM/YYYY.
        if (!f.isEmpty())
            c.dateFormat = f;
    }
    sqlite3_finalize(st);
    return c;
}

} // namespace corvanta::db::dialect
