/*
 * Turns one Oracle statement, or a simple BEGIN ... END block, into SQLite text. Translator
 * tokenizes the input on construction, and run() picks a path by the first keyword. The methods
 * share the parser's position and work piece by piece: parse a part of the tree, bind it against a
 * scope, then print it. Constructs with no translation here are refused through unsupported.
 * translateToSqlite wraps all this and masks passwords in error messages, while redactSecrets
 * masks them in SQL text.
 */
#include <corvanta/db/dialect/dialect.h>

#include "binder.h"
#include "parser.h"
#include "printer.h"
#include "sql_text.h"
#include "tokenizer.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace corvanta::db::dialect {

using namespace ast;

namespace {

// ---------------------------------------------------------------------------------------------- statements

class Translator {
public:
    // The binder gets the address of ctx.binds, so the context has to outlive the translator.
    // Without a catalog, the date format of a default Catalog applies.
    Translator(const QString& sql, const TranslationContext& ctx)
        : p_(tokenize(sql)), bd_(ctx.catalog, &ctx.binds),
          pr_(p_.tokens(), ctx.catalog ? ctx.catalog->dateFormat : Catalog().dateFormat) {}

    // Takes exactly one statement or block: a single closing semicolon is accepted, and anything
    // after it fails. returnsRows is set for queries only; a block or SET ROLE leaves it alone,
    // although the text they produce may begin with SELECT.
    Translation run() {
        Translation t;
        if (p_.atEnd())
            syntaxError(QStringLiteral("fim do texto"));
        if (p_.isKw("BEGIN")) {
            block(t);
        } else if (p_.isKw("DECLARE")) {
            unsupported(QStringLiteral("bloco PL/SQL com DECLARE"));
        } else if (p_.isKw("SET")) {
            setRole(t);
        } else {
            t.statements << statement(true, &t.returnsRows);
            p_.acceptSym(";");
        }
        if (!p_.atEnd())
            p_.fail();
        return t;
    }

private:
    // Reads one statement from the current token and returns its SQLite text, leaving the
    // semicolon to the caller. With topLevel false, as block() calls it, a query is refused and an
    // unrecognized start is tried as a procedure call instead of failing.
    QString statement(bool topLevel, bool* returnsRows) {
        if (p_.isKw("SELECT") || p_.isKw("WITH") || p_.isSym("(")) {
            if (!topLevel)
                unsupported(QStringLiteral("SELECT dentro de bloco PL/SQL"));
            if (returnsRows)
                *returnsRows = true;
            SelectP s = p_.select();
            bd_.select(*s, nullptr);
            return pr_.select(*s, nullptr);
        }
        if (p_.acceptKw("DELETE")) {
            p_.acceptKw("FROM");
            FromItem f = target();
            Scope sc;
            // The scope holds a pointer to f, so f has to stay in place until the last clause is
            // printed.
            sc.items.push_back(&f);
            QString out = QLatin1String("DELETE FROM ") + pr_.fromItem(f, &sc);
            if (p_.acceptKw("WHERE"))
                out += QLatin1String(" WHERE ") + bound(&sc, Type::Unknown, true);
            returning();
            return out;
        }
        if (p_.acceptKw("UPDATE")) {
            FromItem f = target();
            Scope sc;
            sc.items.push_back(&f);
            p_.expectKw("SET");
            QStringList sets;
            do {
                if (p_.acceptSym("(")) {
                    QStringList cols;
                    do
                        cols << ident(column());
                    while (p_.acceptSym(","));
                    p_.expectSym(")");
                    p_.expectSym("=");
                    // One value covers several columns here, as in SET (A, B) = (SELECT ...), so
                    // no single column type is passed to the printer, unlike in the branch below.
                    ExprP v = p_.primary();
                    bd_.expr(*v, &sc);
                    sets << QLatin1Char('(') + cols.join(QLatin1String(", ")) + QLatin1String(") = ") +
                                pr_.ex(*v, &sc);
                } else {
                    const Part c = column();
                    p_.expectSym("=");
                    sets << ident(c) + QLatin1String(" = ") + bound(&sc, columnType(f, c));
                }
            } while (p_.acceptSym(","));
            QString out = QLatin1String("UPDATE ") + pr_.fromItem(f, &sc) + QLatin1String(" SET ") +
                          sets.join(QLatin1String(", "));
            if (p_.acceptKw("WHERE"))
                out += QLatin1String(" WHERE ") + bound(&sc, Type::Unknown, true);
            returning();
            return out;
        }
        if (p_.acceptKw("INSERT")) {
            if (p_.isKw("ALL") || p_.isKw("FIRST"))
                unsupported(QStringLiteral("INSERT ALL"));
            p_.expectKw("INTO");
            FromItem f = target();
            Scope sc;
            sc.items.push_back(&f);
            std::vector<Type> types;
            QString out = QLatin1String("INSERT INTO ") + pr_.tableName(f.name);
            // SQLite requires the word AS before an alias in INSERT INTO.
            if (!f.alias.text.isEmpty())
                out += QLatin1String(" AS ") + ident(f.alias);
            // A parenthesis after the table opens a column list unless SELECT or WITH follows it,
            // in which case it belongs to the query that supplies the rows.
            if (p_.isSym("(") && !(p_.isKw("SELECT", 1) || p_.isKw("WITH", 1))) {
                p_.expectSym("(");
                QStringList cols;
                do {
                    const Part c = column();
                    cols << ident(c);
                    types.push_back(columnType(f, c));
                } while (p_.acceptSym(","));
                p_.expectSym(")");
                out += QLatin1String(" (") + cols.join(QLatin1String(", ")) + QLatin1Char(')');
            } else {
                // Without a column list, values match the table's columns by position, in the
                // order the binder gave them.
                for (const Column& c : f.cols)
                    types.push_back(c.type);
            }
            if (p_.acceptKw("VALUES")) {
                p_.expectSym("(");
                QStringList v;
                // v.size() is the number of values already printed, hence the index of the next
                // one: in (A, B) VALUES (1, 2) the 1 takes types[0] and the 2 takes types[1].
                // Values beyond the known types go unconverted as Type::Unknown.
                do
                    v << bound(&sc, v.size() < int(types.size()) ? types[size_t(v.size())] : Type::Unknown);
                while (p_.acceptSym(","));
                p_.expectSym(")");
                out += QLatin1String(" VALUES (") + v.join(QLatin1String(", ")) + QLatin1Char(')');
            } else {
                SelectP s = p_.select();
                bd_.select(*s, nullptr);
                out += QLatin1Char(' ') + pr_.select(*s, nullptr);
            }
            returning();
            return out;
        }
        if (p_.isKw("MERGE") || p_.isKw("CREATE") || p_.isKw("ALTER") || p_.isKw("DROP") ||
            p_.isKw("TRUNCATE") || p_.isKw("GRANT") || p_.isKw("REVOKE") || p_.isKw("COMMIT") ||
            p_.isKw("ROLLBACK") || p_.isKw("SAVEPOINT") || p_.isKw("LOCK") || p_.isKw("EXECUTE") ||
            p_.isKw("EXEC") || p_.isKw("CALL") || p_.isKw("EXPLAIN"))
            unsupported(p_.cur().text.toUpper());
        if (topLevel)
            p_.fail();
        return procedureCall();
    }

    // Called after each DELETE, UPDATE and INSERT, so that a trailing clause is refused by its
    // name and not as leftover text.
    void returning() {
        if (p_.isKw("RETURNING") || p_.isKw("RETURN") || p_.isKw("LOG"))
            unsupported(p_.cur().text.toUpper());
    }

    Part column() {
        Part last = p_.name();
        while (p_.acceptSym("."))
            last = p_.name(); // SQLite names the column of the target alone
        return last;
    }

    // A column that is not found gives Type::Unknown, not an error.
    static Type columnType(const FromItem& f, const Part& c) {
        const Column* col = findColumn(f, c.norm());
        return col ? col->type : Type::Unknown;
    }

    // The next expression, bound and printed; converted to `to` as Oracle converts an assigned value.
    QString bound(const Scope* sc, Type to = Type::Unknown, bool isCondition = false) {
        // The printer is told first whether the tree is a condition or a value, then the binder
        // runs, and pr_.as produces the text last. Later steps work on the same tree, so their
        // order matters.
        ExprP e = p_.expr();
        if (isCondition)
            pr_.condition(*e);
        else
            pr_.value(*e);
        bd_.expr(*e, sc);
        return pr_.as(*e, sc, to);
    }

    FromItem target() {
        FromItem f;
        f.k = FromItem::Table;
        f.name.push_back(p_.name());
        while (p_.acceptSym("."))
            f.name.push_back(p_.name());
        if (p_.isSym("@"))
            unsupported(QStringLiteral("database link (@)"));
        // These keywords can follow the table name directly, so they are not read as an alias: in
        // UPDATE T SET A = 1 the alias stays empty.
        if (p_.isNameTok() && !p_.isKw("SET") && !p_.isKw("VALUES") && !p_.isKw("WHERE"))
            f.alias = p_.name();
        // Binding happens here, before any column is read, because columnType() and the INSERT
        // without a column list rely on f.cols.
        bd_.fromItem(f, nullptr);
        return f;
    }

    // Maps a call to a SELECT of a function whose name joins the parts: QUENO.PKG.RUN becomes
    // SELECT QUENO__PKG__RUN(). The name needs two or three parts, the first of them a schema.
    QString procedureCall() {
        static const char* const plsql[] = {"IF",        "LOOP",   "FOR",  "WHILE", "DECLARE", "BEGIN",
                                            "EXCEPTION", "RAISE",  "GOTO", "OPEN",  "FETCH",   "CLOSE",
                                            "EXIT",      "RETURN", "CASE", "FORALL"};
        // Checked before a name is read, so that the error names the PL/SQL construct. BEGIN is in
        // the list, so nested blocks are refused too.
        for (const char* k : plsql)
            if (p_.isKw(k))
                unsupported(QStringLiteral("bloco PL/SQL com ") + QString::fromLatin1(k));
        std::vector<Part> parts;
        parts.push_back(p_.name());
        while (p_.acceptSym("."))
            parts.push_back(p_.name());
        if (p_.isSym(":="))
            unsupported(QStringLiteral("atribuição PL/SQL (:=)"));
        QStringList names;
        for (const Part& x : parts)
            names << x.norm();
        if (parts.size() < 2 || parts.size() > 3 || !isSchema(parts[0]))
            unsupported(QStringLiteral("procedimento fora dos esquemas conhecidos (") +
                        names.join(QLatin1Char('.')) + QLatin1Char(')'));
        QStringList args;
        // The second test consumes the closing parenthesis of an empty list, so RUN() and RUN give
        // the same text.
        if (p_.acceptSym("(") && !p_.acceptSym(")")) {
            do {
                if (p_.peek(1).type == Tk::Sym && p_.peek(1).text == QLatin1String("=>"))
                    unsupported(QStringLiteral("argumento nomeado (=>)"));
                args << bound(nullptr);
            } while (p_.acceptSym(","));
            p_.expectSym(")");
        }
        return QLatin1String("SELECT ") + sqliteName(names) + QLatin1Char('(') +
               args.join(QLatin1String(", ")) + QLatin1Char(')');
    }

    // Adds one entry to t.statements per statement, in source order. NULL; adds none, so BEGIN
    // NULL; END; succeeds with an empty list.
    void block(Translation& t) {
        p_.expectKw("BEGIN");
        while (!p_.isKw("END")) {
            if (p_.atEnd())
                p_.fail();
            if (p_.acceptKw("NULL")) {
                p_.expectSym(";");
                continue;
            }
            t.statements << statement(false, nullptr);
            p_.expectSym(";");
        }
        p_.expectKw("END");
        p_.expectSym(";"); // PL/SQL ends a block with "END;"
        // A slash may follow the block, but nothing may follow the slash.
        if (p_.acceptSym("/") && !p_.atEnd())
            p_.fail();
    }

    void setRole(Translation& t) {
        // Errors here never quote the text: it holds a password.
        auto bad = [] { syntaxError(QStringLiteral("SET ROLE")); };
        p_.expectKw("SET");
        if (!p_.acceptKw("ROLE"))
            unsupported(QStringLiteral("SET ") +
                        (p_.cur().type == Tk::Ident ? p_.cur().text.toUpper() : QString()));
        if (p_.isKw("ALL") || p_.isKw("NONE"))
            unsupported(QStringLiteral("SET ROLE ") + p_.cur().text.toUpper());
        // Tested before name() is called, so that an unexpected token ends in bad(), whose message
        // is fixed.
        if (p_.cur().type != Tk::Ident && p_.cur().type != Tk::QIdent)
            bad();
        const Part role = p_.name();
        QString password = QStringLiteral("NULL");
        if (p_.acceptKw("IDENTIFIED")) {
            if (!p_.acceptKw("BY"))
                bad();
            const Token& x = p_.cur();
            if (x.type != Tk::Ident && x.type != Tk::QIdent && x.type != Tk::Num)
                bad();
            // The password keeps its spelling, whereas the role name goes through norm(). Without
            // IDENTIFIED BY, the unquoted word NULL is passed instead.
            password = quoteText(x.text);
            p_.advance();
        }
        // The semicolon and any leftover text are handled here, because the check in run() would
        // report them through p_.fail() and not through bad().
        p_.acceptSym(";");
        if (!p_.atEnd()) {
            if (p_.isSym(","))
                unsupported(QStringLiteral("SET ROLE com mais de um papel"));
            bad();
        }
        t.statements << QLatin1String("SELECT ORA_SET_ROLE(") + quoteText(role.norm()) + QLatin1String(", ") +
                            password + QLatin1Char(')');
    }

    // Declaration order is construction order: pr_ is built from p_.tokens(), so p_ has to come
    // before it.
    Parser p_;
    Binder bd_;
    Printer pr_;
};

} // namespace

QStringList knownSchemas() {
    return {QStringLiteral("QUENO"),     QStringLiteral("QUENO_FIS"), QStringLiteral("QUENO_VEN"),
            QStringLiteral("QUENO_MAT"), QStringLiteral("QUENO_PCP"), QStringLiteral("QUENO_RH")};
}

// The double underscore keeps the border between parts visible: QUENO_FIS.NOTA gives
// QUENO_FIS__NOTA and QUENO.FIS_NOTA gives QUENO__FIS_NOTA, where a single one would make both
// QUENO_FIS_NOTA.
QString sqliteName(const QStringList& parts) {
    QStringList up;
    for (const QString& p : parts)
        up << p.toUpper();
    return up.join(QLatin1String("__"));
}

Translation translateToSqlite(const QString& oracleSql) {
    return translateToSqlite(oracleSql, TranslationContext());
}

Translation translateToSqlite(const QString& oracleSql, const TranslationContext& context) {
    try {
        return Translator(oracleSql, context).run();
    } catch (const DialectError& e) {
        // No error text may carry the password of SET ROLE ... IDENTIFIED BY.
        static const QRegularExpression pw(QStringLiteral("IDENTIFIED\\s+(?:BY\\s+)?(\"[^\"]*\"|[^\\s;]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
        QString msg = QString::fromStdString(e.what());
        // Passwords are looked up in the input, not in the message, since a message may quote one
        // without the IDENTIFIED before it.
        auto it = pw.globalMatch(oracleSql);
        while (it.hasNext()) {
            QString secret = it.next().captured(1);
            // Tokens carry quoted names without their quotes, so the bare name is what has to be
            // found: "Ab1" has size 5, and mid(1, 3) gives Ab1.
            if (secret.startsWith(QLatin1Char('"')))
                secret = secret.mid(1, secret.size() - 2);
            // Replacing an empty string would insert the mask around every character of the
            // message.
            if (!secret.isEmpty())
                msg.replace(secret, QStringLiteral("********"));
        }
        // A new exception is thrown because rethrowing the caught one would pass on the unmasked
        // text.
        throw DialectError(msg.toStdString());
    }
}

QString redactSecrets(const QString& sql) {
    // The quoted forms come before the bare run of characters, so that a quoted password
    // containing spaces or semicolons is matched whole.
    static const QRegularExpression setRole(
        QStringLiteral("(IDENTIFIED\\s+(?:BY\\s+)?)(\"(?:[^\"]|\"\")*\"|'(?:[^']|'')*'|[^\\s;]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Matches the call that setRole() writes. An unquoted NULL password does not match and stays
    // readable.
    static const QRegularExpression call(
        QStringLiteral("(ORA_SET_ROLE\\s*\\(\\s*'(?:[^']|'')*'\\s*,\\s*)('(?:[^']|'')*')"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    // Group 1 is put back and the password replaced: IDENTIFIED BY x1; becomes IDENTIFIED BY
    // ********; with the semicolon kept.
    out.replace(setRole, QStringLiteral("\\1********"));
    out.replace(call, QStringLiteral("\\1'********'"));
    return out;
}

} // namespace corvanta::db::dialect
