/*
 * Builds the names and literals of the SQLite text and raises the errors for unsupported
 * constructs and bad syntax. Quoting doubles any delimiter found inside the text, while sqlName
 * leaves plain upper-case words bare.
 */
#include "sql_text.h"

#include <corvanta/db/dialect/dialect.h>

#include <sqlite3.h>

namespace corvanta::db::dialect {

using namespace ast;

[[noreturn]] void unsupported(const QString& construct) {
    throw DialectError(
        QStringLiteral("Construção SQL não suportada na base embutida: %1").arg(construct).toStdString());
}

[[noreturn]] void syntaxError(const QString& near) {
    throw DialectError(QStringLiteral("Erro de sintaxe SQL perto de %1").arg(near).toStdString());
}

bool isSchema(const Part& p) {
    // Filled on the first call and kept, so later changes to the known schemas are not seen.
    static const QStringList schemas = knownSchemas();
    return schemas.contains(p.norm());
}

QString quoteName(const QString& n) {
    return QLatin1Char('"') + QString(n).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString quoteText(const QString& t) {
    return QLatin1Char('\'') + QString(t).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString sqlName(const QString& n) {
    bool plain = !n.isEmpty() && !n.at(0).isDigit();
    for (const QChar c : n)
        plain = plain &&
                ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c.isDigit() || c == QLatin1Char('_')) &&
                c.unicode() < 128;
    // Lower-case letters force quotes, so Total becomes "Total", while TOTAL stays bare and ORDER
    // is quoted as a keyword.
    if (!plain)
        return quoteName(n);
    const QByteArray u = n.toLatin1();
    return sqlite3_keyword_check(u.constData(), int(u.size())) ? quoteName(n) : n;
}

QString ident(const Part& p) {
    return p.quoted ? quoteName(p.text) : sqlName(p.text.toUpper());
}

} // namespace corvanta::db::dialect
