/*
 * Turns an SQLite error message into Oracle's Portuguese text for the same mistake. oracleError
 * tries a table of patterns in order, and the first that matches builds the answer, with the
 * captured names rewritten by oracleName or quotedIdentifier where the text shows them. A message
 * that fits no pattern comes back unchanged, so errors with no counterpart here keep their own
 * wording.
 */
#include <corvanta/db/dialect/dialect.h>

#include <QRegularExpression>

namespace corvanta::db::dialect {

namespace {

// A name as SQLite reports it, as the statement wrote it: QUENO_VEN__PRODUTO is QUENO_VEN.PRODUTO.
QString oracleName(QString n) {
    // Replaces each double underscore, wherever it stands. n is a copy, so the caller's string
    // stays as it was.
    return n.replace(QLatin1String("__"), QLatin1String("."));
}

// "PR.OVER" as Oracle quotes it: "PR"."OVER".
QString quotedIdentifier(const QString& n) {
    // The split comes after oracleName, so both halves of a double underscore name get their own
    // quotes: pr__over becomes "PR"."OVER".
    QStringList parts = oracleName(n).split(QLatin1Char('.'));
    for (QString& p : parts)
        p = QLatin1Char('"') + p.toUpper() + QLatin1Char('"');
    return parts.join(QLatin1Char('.'));
}

} // namespace

QString oracleError(const QString& m) {
    // text is a plain function pointer, which a lambda converts to only while it captures nothing;
    // what it needs comes in through the match.
    struct Rule {
        const char* pattern;
        QString (*text)(const QRegularExpressionMatch&);
    };
    // A pattern without a final $ ignores whatever follows in the message, and the one without ^
    // accepts any beginning. Texts that name an object take it from group 1, so a new group before
    // it would shift the name.
    static const Rule rules[] = {
        {"^no such table: (.+)$",
         [](const QRegularExpressionMatch& x) {
             return QStringLiteral("ORA-00942: a tabela ou visão não existe: ") + oracleName(x.captured(1));
         }},
        {"^no such column: (.+)$",
         [](const QRegularExpressionMatch& x) {
             return QStringLiteral("ORA-00904: %1: identificador inválido")
                 .arg(quotedIdentifier(x.captured(1)));
         }},
        {"^no such function: (.+)$",
         [](const QRegularExpressionMatch& x) {
             return QStringLiteral("ORA-00904: %1: identificador inválido")
                 .arg(quotedIdentifier(x.captured(1)));
         }},
        {"^\\d+(st|nd|rd|th) ORDER BY term out of range",
         [](const QRegularExpressionMatch&) {
             return QStringLiteral("ORA-01785: o item ORDER BY deve ser o número de uma expressão da lista "
                                   "SELECT");
         }},
        {"^\\d+(st|nd|rd|th) GROUP BY term out of range",
         [](const QRegularExpressionMatch&) {
             return QStringLiteral("ORA-00979: não é uma expressão GROUP BY");
         }},
        {"^ambiguous column name: (.+)$",
         [](const QRegularExpressionMatch& x) {
             return QStringLiteral("ORA-00918: coluna definida de maneira ambígua: ") +
                    oracleName(x.captured(1));
         }},
        {"^UNIQUE constraint failed: (.+)$",
         [](const QRegularExpressionMatch& x) {
             return QStringLiteral("ORA-00001: restrição exclusiva violada (%1)")
                 .arg(oracleName(x.captured(1)));
         }},
        {"^NOT NULL constraint failed: (.+)$",
         [](const QRegularExpressionMatch& x) {
             return QStringLiteral("ORA-01400: não é possível inserir NULL em (%1)")
                 .arg(quotedIdentifier(x.captured(1)));
         }},
        {"do not have the same number of result columns$",
         [](const QRegularExpressionMatch&) {
             return QStringLiteral("ORA-01789: o bloco de consulta tem um número incorreto de colunas de "
                                   "resultado");
         }},
        {"^sub-select returns \\d+ columns - expected 1$",
         [](const QRegularExpressionMatch&) { return QStringLiteral("ORA-00913: valores demais"); }},
        {"^misuse of aggregate",
         [](const QRegularExpressionMatch&) {
             return QStringLiteral("ORA-00934: função de grupo não é permitida aqui");
         }},
        {"^table (.+) has \\d+ columns but \\d+ values were supplied$",
         [](const QRegularExpressionMatch&) { return QStringLiteral("ORA-00947: valores insuficientes"); }},
    };
    // Compiled once, on the first call, in the order of rules. The loop below uses one index for
    // both, so they have to stay aligned.
    static const std::vector<QRegularExpression> compiled = [] {
        std::vector<QRegularExpression> v;
        for (const Rule& r : rules)
            v.emplace_back(QString::fromLatin1(r.pattern));
        return v;
    }();
    for (size_t i = 0; i < compiled.size(); ++i)
        if (const QRegularExpressionMatch x = compiled[i].match(m); x.hasMatch())
            return rules[i].text(x);
    return m;
}

} // namespace corvanta::db::dialect
