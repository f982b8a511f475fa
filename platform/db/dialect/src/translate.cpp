#include <corvanta/db/dialect/dialect.h>

#include "oracle_format.h"
#include "sql_ast.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace corvanta::db::dialect {

using namespace ast;

namespace {

[[noreturn]] void unsupported(const QString& construct) {
    throw DialectError(
        QStringLiteral("Construção SQL não suportada na base embutida: %1").arg(construct).toStdString());
}

[[noreturn]] void syntaxError(const QString& near) {
    throw DialectError(QStringLiteral("Erro de sintaxe SQL perto de %1").arg(near).toStdString());
}

bool isSchema(const Part& p) {
    static const QStringList schemas = knownSchemas();
    return schemas.contains(p.norm());
}

QString quoteName(const QString& n) {
    return QLatin1Char('"') + QString(n).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString quoteText(const QString& t) {
    return QLatin1Char('\'') + QString(t).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// A name as SQLite should read it: bare when it is a plain word that SQLite does not reserve.
QString sqlName(const QString& n) {
    bool plain = !n.isEmpty() && !n.at(0).isDigit();
    for (const QChar c : n)
        plain = plain &&
                ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c.isDigit() || c == QLatin1Char('_')) &&
                c.unicode() < 128;
    if (!plain)
        return quoteName(n);
    const QByteArray u = n.toLatin1();
    return sqlite3_keyword_check(u.constData(), int(u.size())) ? quoteName(n) : n;
}

QString ident(const Part& p) {
    return p.quoted ? quoteName(p.text) : sqlName(p.text.toUpper());
}

// ---------------------------------------------------------------------------------------------- tokens

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    auto isIdStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isIdChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
               c == QLatin1Char('#');
    };
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            while (i < n && s.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                syntaxError(QStringLiteral("comentário não terminado"));
            i = end + 2;
        } else if (c == QLatin1Char('\'') || ((c == QLatin1Char('n') || c == QLatin1Char('N')) && i + 1 < n &&
                                              s.at(i + 1) == QLatin1Char('\''))) {
            if (c != QLatin1Char('\''))
                ++i;
            QString v;
            ++i;
            for (;;) {
                if (i >= n)
                    syntaxError(QStringLiteral("texto entre apóstrofos não terminado"));
                if (s.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && s.at(i + 1) == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s.at(i++);
            }
            out.push_back({Tk::Str, v});
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 1 < n &&
                   s.at(i + 1) == QLatin1Char('\'')) {
            unsupported(QStringLiteral("literal q'...'"));
        } else if (c == QLatin1Char('"')) {
            QString v;
            ++i;
            for (;;) {
                if (i >= n)
                    syntaxError(QStringLiteral("nome entre aspas não terminado"));
                if (s.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && s.at(i + 1) == QLatin1Char('"')) {
                        v += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s.at(i++);
            }
            out.push_back({Tk::QIdent, v});
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit())) {
            const int st = i;
            while (i < n && s.at(i).isDigit())
                ++i;
            if (i < n && s.at(i) == QLatin1Char('.') && !(i + 1 < n && s.at(i + 1) == QLatin1Char('.'))) {
                ++i;
                while (i < n && s.at(i).isDigit())
                    ++i;
            }
            if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
                    ++j;
                if (j < n && s.at(j).isDigit()) {
                    i = j;
                    while (i < n && s.at(i).isDigit())
                        ++i;
                }
            }
            out.push_back({Tk::Num, s.mid(st, i - st)});
        } else if (isIdStart(c)) {
            const int st = i;
            while (i < n && isIdChar(s.at(i)))
                ++i;
            out.push_back({Tk::Ident, s.mid(st, i - st)});
        } else if (c == QLatin1Char(':') && i + 1 < n && (isIdChar(s.at(i + 1)))) {
            const int st = ++i;
            while (i < n && isIdChar(s.at(i)))
                ++i;
            out.push_back({Tk::Param, s.mid(st, i - st)});
        } else {
            static const char* const two[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>", ".."};
            bool done = false;
            for (const char* t : two) {
                if (s.mid(i, 2) == QLatin1String(t)) {
                    out.push_back({Tk::Sym, QString::fromLatin1(t)});
                    i += 2;
                    done = true;
                    break;
                }
            }
            if (done)
                continue;
            if (QStringLiteral("(),.;+-*/=<>@%").contains(c)) {
                out.push_back({Tk::Sym, QString(c)});
                ++i;
            } else {
                syntaxError(quoteText(QString(c)));
            }
        }
    }
    out.push_back({Tk::End, QString()});
    return out;
}

// ---------------------------------------------------------------------------------------------- parser

// Words that end an expression or a list and so can never be an alias.
const QSet<QString>& reservedWords() {
    static const QSet<QString> w = {
        QStringLiteral("FROM"),      QStringLiteral("WHERE"),     QStringLiteral("GROUP"),
        QStringLiteral("HAVING"),    QStringLiteral("ORDER"),     QStringLiteral("UNION"),
        QStringLiteral("INTERSECT"), QStringLiteral("MINUS"),     QStringLiteral("EXCEPT"),
        QStringLiteral("CONNECT"),   QStringLiteral("START"),     QStringLiteral("ON"),
        QStringLiteral("JOIN"),      QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),      QStringLiteral("INNER"),     QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"),   QStringLiteral("USING"),     QStringLiteral("AND"),
        QStringLiteral("OR"),        QStringLiteral("NOT"),       QStringLiteral("IS"),
        QStringLiteral("IN"),        QStringLiteral("LIKE"),      QStringLiteral("BETWEEN"),
        QStringLiteral("THEN"),      QStringLiteral("WHEN"),      QStringLiteral("ELSE"),
        QStringLiteral("END"),       QStringLiteral("AS"),        QStringLiteral("SELECT"),
        QStringLiteral("INTO"),      QStringLiteral("SET"),       QStringLiteral("VALUES"),
        QStringLiteral("FOR"),       QStringLiteral("WITH"),      QStringLiteral("ESCAPE"),
        QStringLiteral("OVER"),      QStringLiteral("PARTITION"), QStringLiteral("RETURNING"),
        QStringLiteral("OFFSET"),    QStringLiteral("FETCH"),     QStringLiteral("MODEL"),
        QStringLiteral("PIVOT"),     QStringLiteral("UNPIVOT"),   QStringLiteral("SAMPLE"),
        QStringLiteral("LOG"),
    };
    return w;
}

class Parser {
public:
    explicit Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

    const std::vector<Token>& tokens() const { return t_; }
    int pos() const { return p_; }
    const Token& cur() const { return t_[size_t(p_)]; }
    void advance() { ++p_; }
    const Token& peek(int k = 1) const { return t_[size_t(std::min<int>(p_ + k, int(t_.size()) - 1))]; }
    bool atEnd() const { return cur().type == Tk::End; }

    bool isKw(const char* kw, int k = 0) const {
        const Token& x = peek(k);
        return x.type == Tk::Ident && x.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool isSym(const char* s, int k = 0) const {
        const Token& x = peek(k);
        return x.type == Tk::Sym && x.text == QLatin1String(s);
    }
    bool acceptKw(const char* kw) {
        if (!isKw(kw))
            return false;
        ++p_;
        return true;
    }
    bool acceptSym(const char* s) {
        if (!isSym(s))
            return false;
        ++p_;
        return true;
    }
    void expectKw(const char* kw) {
        if (!acceptKw(kw))
            fail();
    }
    void expectSym(const char* s) {
        if (!acceptSym(s))
            fail();
    }
    [[noreturn]] void fail() const {
        const Token& x = cur();
        if (x.type == Tk::End)
            syntaxError(QStringLiteral("fim do texto"));
        syntaxError(QLatin1Char('"') + x.text.left(40) + QLatin1Char('"'));
    }
    Part name() {
        const Token& x = cur();
        if (x.type == Tk::Ident) {
            ++p_;
            return {x.text, false};
        }
        if (x.type == Tk::QIdent) {
            ++p_;
            return {x.text, true};
        }
        fail();
    }
    bool isReserved(int k = 0) const {
        const Token& x = peek(k);
        return x.type == Tk::Ident && reservedWords().contains(x.text.toUpper());
    }
    bool isNameTok(int k = 0) const {
        const Token& x = peek(k);
        return x.type == Tk::QIdent || (x.type == Tk::Ident && !isReserved(k));
    }
    Part optAlias() {
        if (acceptKw("AS"))
            return name();
        if (isNameTok())
            return name();
        return {};
    }

    // ------------------------------------------------------------------------------------- queries
    SelectP select() {
        auto s = std::make_shared<Select>();
        if (acceptKw("WITH")) {
            if (isKw("RECURSIVE"))
                unsupported(QStringLiteral("WITH RECURSIVE"));
            do {
                Cte c;
                c.name = name();
                if (acceptSym("(")) {
                    do
                        c.cols << name().norm();
                    while (acceptSym(","));
                    expectSym(")");
                }
                expectKw("AS");
                expectSym("(");
                c.q = select();
                expectSym(")");
                s->with.push_back(std::move(c));
            } while (acceptSym(","));
        }
        s->blocks.push_back(block());
        for (;;) {
            QString op;
            if (acceptKw("UNION"))
                op = acceptKw("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
            else if (acceptKw("INTERSECT"))
                op = QStringLiteral("INTERSECT");
            else if (acceptKw("MINUS") || acceptKw("EXCEPT"))
                op = QStringLiteral("MINUS");
            else
                break;
            s->ops << op;
            s->blocks.push_back(block());
        }
        if (acceptKw("ORDER")) {
            if (isKw("SIBLINGS"))
                unsupported(QStringLiteral("ORDER SIBLINGS BY"));
            expectKw("BY");
            s->order = orderList();
        }
        if (isKw("FOR") && isKw("UPDATE", 1))
            unsupported(QStringLiteral("FOR UPDATE"));
        if (isKw("OFFSET") || isKw("FETCH"))
            unsupported(QStringLiteral("OFFSET/FETCH"));
        return s;
    }

    std::vector<OrderItem> orderList() {
        std::vector<OrderItem> v;
        do {
            OrderItem o;
            o.e = expr();
            if (acceptKw("ASC"))
                o.dir = QStringLiteral("ASC");
            else if (acceptKw("DESC"))
                o.dir = QStringLiteral("DESC");
            if (acceptKw("NULLS")) {
                if (acceptKw("FIRST"))
                    o.nulls = QStringLiteral("FIRST");
                else if (acceptKw("LAST"))
                    o.nulls = QStringLiteral("LAST");
                else
                    fail();
            }
            v.push_back(std::move(o));
        } while (acceptSym(","));
        return v;
    }

    Block block() {
        Block b;
        if (isSym("(")) {
            expectSym("(");
            b.paren = select();
            expectSym(")");
            return b;
        }
        expectKw("SELECT");
        if (acceptKw("DISTINCT") || acceptKw("UNIQUE"))
            b.distinct = true;
        else
            acceptKw("ALL");
        do
            b.items.push_back(selItem());
        while (acceptSym(","));
        if (isKw("INTO") || isKw("BULK"))
            unsupported(QStringLiteral("SELECT ... INTO"));
        expectKw("FROM");
        fromList(b.from);
        if (acceptKw("WHERE"))
            b.where = expr();
        if (isKw("CONNECT") || isKw("START"))
            unsupported(QStringLiteral("CONNECT BY"));
        if (acceptKw("GROUP")) {
            expectKw("BY");
            if (isKw("ROLLUP") || isKw("CUBE") || isKw("GROUPING"))
                unsupported(cur().text.toUpper());
            do
                b.group.push_back(expr());
            while (acceptSym(","));
        }
        if (acceptKw("HAVING"))
            b.having = expr();
        if (isKw("MODEL"))
            unsupported(QStringLiteral("MODEL"));
        return b;
    }

    SelItem selItem() {
        SelItem it;
        it.tb = p_;
        if (acceptSym("*")) {
            it.star = true;
            it.te = p_;
            return it;
        }
        // qualified star: a.*, SCHEMA.TABLE.*
        int k = 0;
        while ((peek(k).type == Tk::Ident || peek(k).type == Tk::QIdent) && isSym(".", k + 1)) {
            if (isSym("*", k + 2)) {
                for (int j = 0; j <= k; j += 2)
                    it.starQual.push_back({peek(j).text, peek(j).type == Tk::QIdent});
                p_ += k + 3;
                it.star = true;
                it.te = p_;
                return it;
            }
            k += 2;
        }
        it.e = expr();
        it.te = p_;
        it.alias = optAlias();
        return it;
    }

    void fromList(std::vector<FromItem>& v) {
        v.push_back(fromItem());
        for (;;) {
            if (acceptSym(",")) {
                v.push_back(fromItem());
                continue;
            }
            QString join;
            if (isKw("NATURAL"))
                unsupported(QStringLiteral("NATURAL JOIN"));
            if (acceptKw("JOIN")) {
                join = QStringLiteral("JOIN");
            } else if (acceptKw("INNER")) {
                expectKw("JOIN");
                join = QStringLiteral("JOIN");
            } else if (isKw("LEFT") || isKw("RIGHT") || isKw("FULL")) {
                join = cur().text.toUpper();
                ++p_;
                acceptKw("OUTER");
                expectKw("JOIN");
                join += QStringLiteral(" JOIN");
            } else if (acceptKw("CROSS")) {
                if (isKw("APPLY"))
                    unsupported(QStringLiteral("CROSS APPLY"));
                expectKw("JOIN");
                join = QStringLiteral("CROSS JOIN");
            } else if (isKw("OUTER") && isKw("APPLY", 1)) {
                unsupported(QStringLiteral("OUTER APPLY"));
            } else {
                break;
            }
            FromItem f = fromItem();
            f.join = join;
            if (acceptKw("ON")) {
                f.on = expr();
            } else if (acceptKw("USING")) {
                expectSym("(");
                do
                    f.usingCols << ident(name());
                while (acceptSym(","));
                expectSym(")");
            } else if (join != QLatin1String("CROSS JOIN")) {
                fail();
            }
            v.push_back(std::move(f));
        }
    }

    FromItem fromItem() {
        FromItem f;
        if (isKw("LATERAL"))
            unsupported(QStringLiteral("LATERAL"));
        if (isSym("(")) {
            if (!(isKw("SELECT", 1) || isKw("WITH", 1) || isSym("(", 1)))
                unsupported(QStringLiteral("junção entre parênteses no FROM"));
            expectSym("(");
            f.k = FromItem::Sub;
            f.sub = select();
            expectSym(")");
        } else if (isKw("TABLE") && isSym("(", 1)) {
            p_ += 2;
            f.k = FromItem::Func;
            f.func = expr();
            if (f.func->k != Expr::Call || f.func->parts.size() < 2)
                unsupported(QStringLiteral("TABLE() sem função de pacote"));
            expectSym(")");
        } else if (isKw("THE") && isSym("(", 1)) {
            unsupported(QStringLiteral("THE(...)"));
        } else {
            f.k = FromItem::Table;
            f.name.push_back(name());
            while (acceptSym("."))
                f.name.push_back(name());
            if (isSym("@"))
                unsupported(QStringLiteral("database link (@)"));
            if (isKw("PARTITION") || isKw("SUBPARTITION"))
                unsupported(QStringLiteral("PARTITION"));
            if (isKw("SAMPLE"))
                unsupported(QStringLiteral("SAMPLE"));
            if (isKw("AS") && isKw("OF", 1))
                unsupported(QStringLiteral("AS OF (flashback)"));
            if (isKw("PIVOT") || isKw("UNPIVOT"))
                unsupported(cur().text.toUpper());
        }
        f.alias = optAlias();
        return f;
    }

    // ------------------------------------------------------------------------------------- expressions
    ExprP mk(Expr::Kind k, int tb) {
        auto e = std::make_unique<Expr>();
        e->k = k;
        e->tb = tb;
        return e;
    }
    ExprP bin(Expr::Kind k, const QString& op, ExprP l, ExprP r) {
        auto e = mk(k, l->tb);
        e->s = op;
        e->a.push_back(std::move(l));
        e->a.push_back(std::move(r));
        e->te = p_;
        return e;
    }

    ExprP expr() { return orExpr(); }
    ExprP orExpr() {
        ExprP l = andExpr();
        while (acceptKw("OR"))
            l = bin(Expr::Or, QStringLiteral("OR"), std::move(l), andExpr());
        return l;
    }
    ExprP andExpr() {
        ExprP l = notExpr();
        while (acceptKw("AND"))
            l = bin(Expr::And, QStringLiteral("AND"), std::move(l), notExpr());
        return l;
    }
    ExprP notExpr() {
        const int tb = p_;
        if (acceptKw("NOT")) {
            auto e = mk(Expr::Not, tb);
            e->a.push_back(notExpr());
            e->te = p_;
            return e;
        }
        return cmpExpr();
    }
    ExprP cmpExpr() {
        const int tb = p_;
        if (isKw("EXISTS")) {
            ++p_;
            auto e = mk(Expr::Exists, tb);
            expectSym("(");
            e->sub = select();
            expectSym(")");
            e->te = p_;
            return e;
        }
        ExprP l = addExpr();
        for (;;) {
            if (acceptKw("IS")) {
                auto e = mk(Expr::IsNull, tb);
                e->neg = acceptKw("NOT");
                if (isKw("NAN") || isKw("INFINITE") || isKw("EMPTY") || isKw("OF") || isKw("A"))
                    unsupported(QStringLiteral("IS ") + cur().text.toUpper());
                expectKw("NULL");
                e->a.push_back(std::move(l));
                e->te = p_;
                l = std::move(e);
                continue;
            }
            bool neg = false;
            if (isKw("NOT") && (isKw("IN", 1) || isKw("LIKE", 1) || isKw("BETWEEN", 1))) {
                ++p_;
                neg = true;
            }
            if (acceptKw("IN")) {
                auto e = mk(Expr::In, tb);
                e->neg = neg;
                e->a.push_back(std::move(l));
                expectSym("(");
                if (isKw("SELECT") || isKw("WITH")) {
                    e->sub = select();
                } else {
                    do
                        e->a.push_back(expr());
                    while (acceptSym(","));
                }
                expectSym(")");
                e->te = p_;
                l = std::move(e);
                continue;
            }
            if (isKw("LIKEC") || isKw("LIKE2") || isKw("LIKE4") || isKw("REGEXP_LIKE"))
                unsupported(cur().text.toUpper());
            if (acceptKw("LIKE")) {
                auto e = mk(Expr::Like, tb);
                e->neg = neg;
                e->a.push_back(std::move(l));
                e->a.push_back(addExpr());
                if (acceptKw("ESCAPE"))
                    e->a.push_back(addExpr());
                e->te = p_;
                l = std::move(e);
                continue;
            }
            if (acceptKw("BETWEEN")) {
                auto e = mk(Expr::Between, tb);
                e->neg = neg;
                e->a.push_back(std::move(l));
                e->a.push_back(addExpr());
                expectKw("AND");
                e->a.push_back(addExpr());
                e->te = p_;
                l = std::move(e);
                continue;
            }
            if (neg)
                fail();
            static const char* const ops[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
            bool found = false;
            for (const char* op : ops) {
                if (isSym(op)) {
                    ++p_;
                    QString o = QString::fromLatin1(op);
                    if (o == QLatin1String("!=") || o == QLatin1String("^="))
                        o = QStringLiteral("<>");
                    if (isKw("ANY") || isKw("ALL") || isKw("SOME"))
                        unsupported(o + QLatin1Char(' ') + cur().text.toUpper() + QStringLiteral(" (...)"));
                    l = bin(Expr::Cmp, o, std::move(l), addExpr());
                    found = true;
                    break;
                }
            }
            if (!found)
                return l;
        }
    }
    ExprP addExpr() {
        ExprP l = mulExpr();
        for (;;) {
            if (acceptSym("||"))
                l = bin(Expr::Concat, QStringLiteral("||"), std::move(l), mulExpr());
            else if (acceptSym("+"))
                l = bin(Expr::Bin, QStringLiteral("+"), std::move(l), mulExpr());
            else if (acceptSym("-"))
                l = bin(Expr::Bin, QStringLiteral("-"), std::move(l), mulExpr());
            else
                return l;
        }
    }
    ExprP mulExpr() {
        ExprP l = unary();
        for (;;) {
            if (acceptSym("*"))
                l = bin(Expr::Bin, QStringLiteral("*"), std::move(l), unary());
            else if (acceptSym("/"))
                l = bin(Expr::Bin, QStringLiteral("/"), std::move(l), unary());
            else
                return l;
        }
    }
    ExprP unary() {
        const int tb = p_;
        if (acceptSym("-")) {
            auto e = mk(Expr::Neg, tb);
            e->a.push_back(unary());
            e->te = p_;
            return e;
        }
        if (acceptSym("+"))
            return unary();
        if (isKw("PRIOR"))
            unsupported(QStringLiteral("PRIOR (CONNECT BY)"));
        return primary();
    }

    ExprP primary() {
        const int tb = p_;
        const Token& x = cur();
        ExprP e;
        if (x.type == Tk::Num) {
            e = mk(Expr::Num, tb);
            e->s = x.text;
            ++p_;
        } else if (x.type == Tk::Str) {
            e = mk(Expr::Str, tb);
            e->s = x.text;
            ++p_;
        } else if (x.type == Tk::Param) {
            e = mk(Expr::Param, tb);
            e->s = x.text.toLower();
            ++p_;
        } else if (isSym("(")) {
            ++p_;
            if (isKw("SELECT") || isKw("WITH")) {
                e = mk(Expr::Sub, tb);
                e->sub = select();
                expectSym(")");
            } else {
                ExprP first = expr();
                if (isSym(",")) {
                    e = mk(Expr::List, tb);
                    e->a.push_back(std::move(first));
                    while (acceptSym(","))
                        e->a.push_back(expr());
                    expectSym(")");
                } else {
                    expectSym(")");
                    e = std::move(first);
                    e->tb = tb;
                }
            }
        } else if (x.type == Tk::Ident && x.text.compare(QLatin1String("CASE"), Qt::CaseInsensitive) == 0) {
            ++p_;
            e = mk(Expr::Case, tb);
            if (!isKw("WHEN")) {
                e->hasBase = true;
                e->a.push_back(expr());
            }
            while (acceptKw("WHEN")) {
                e->a.push_back(expr());
                expectKw("THEN");
                e->a.push_back(expr());
            }
            if (acceptKw("ELSE")) {
                e->hasElse = true;
                e->a.push_back(expr());
            }
            expectKw("END");
        } else if (x.type == Tk::Ident && x.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
            e = mk(Expr::Null, tb);
            ++p_;
        } else if (x.type == Tk::Ident && (isKw("DATE") || isKw("TIMESTAMP")) && peek().type == Tk::Str) {
            e = mk(Expr::DateLit, tb);
            e->s = peek().text;
            p_ += 2;
        } else if (isKw("INTERVAL") && peek().type == Tk::Str) {
            unsupported(QStringLiteral("INTERVAL"));
        } else if (x.type == Tk::Ident || x.type == Tk::QIdent) {
            e = nameOrCall();
        } else {
            fail();
        }
        e->te = p_;
        return e;
    }

    ExprP nameOrCall() {
        const int tb = p_;
        std::vector<Part> parts;
        parts.push_back(name());
        while (isSym(".") && (peek().type == Tk::Ident || peek().type == Tk::QIdent)) {
            ++p_;
            parts.push_back(name());
        }
        const QString last = parts.back().norm();
        if (parts.size() > 1 && !parts.back().quoted &&
            (last == QLatin1String("NEXTVAL") || last == QLatin1String("CURRVAL")))
            unsupported(QStringLiteral("sequência (") + last + QLatin1Char(')'));
        if (parts.size() == 1 && !parts[0].quoted && !isSym("(")) {
            const QString w = parts[0].text.toUpper();
            auto pseudo = [&](Expr::Kind k) {
                auto e = mk(k, tb);
                e->parts = parts;
                return e;
            };
            if (w == QLatin1String("SYSDATE") || w == QLatin1String("CURRENT_DATE"))
                return pseudo(Expr::Sysdate);
            if (w == QLatin1String("USER"))
                return pseudo(Expr::User);
            if (w == QLatin1String("ROWNUM"))
                return pseudo(Expr::Rownum);
            if (w == QLatin1String("LEVEL") || w == QLatin1String("CONNECT_BY_ROOT") ||
                w == QLatin1String("SYSTIMESTAMP") || w == QLatin1String("CURRENT_TIMESTAMP") ||
                w == QLatin1String("LOCALTIMESTAMP") || w == QLatin1String("UID") ||
                w == QLatin1String("ROWIDTOCHAR"))
                unsupported(w);
        }
        auto e = mk(Expr::Name, tb);
        e->parts = std::move(parts);
        if (isSym("(") && isSym("+", 1) && isSym(")", 2)) {
            p_ += 3;
            e->outer = true;
            return e;
        }
        if (!isSym("("))
            return e;
        ++p_;
        e->k = Expr::Call;
        e->parens = true;
        const QString fn = e->parts.size() == 1 ? e->parts[0].norm() : QString();
        if (fn == QLatin1String("TRIM") &&
            (isKw("LEADING") || isKw("TRAILING") || isKw("BOTH") || !isSym(")"))) {
            // TRIM([LEADING|TRAILING|BOTH] [c] FROM s) or TRIM(s)
            QString mode;
            if (isKw("LEADING") || isKw("TRAILING") || isKw("BOTH")) {
                mode = cur().text.toUpper();
                ++p_;
            }
            ExprP first;
            if (!isKw("FROM"))
                first = expr();
            if (acceptKw("FROM")) {
                e->s = mode.isEmpty() ? QStringLiteral("BOTH") : mode;
                e->a.push_back(expr()); // the text
                if (first)
                    e->a.push_back(std::move(first)); // the character
            } else {
                if (!mode.isEmpty() || !first)
                    fail();
                e->a.push_back(std::move(first));
            }
            expectSym(")");
        } else if (!acceptSym(")")) {
            if (acceptKw("DISTINCT") || acceptKw("UNIQUE"))
                e->distinct = true;
            else
                acceptKw("ALL");
            if (acceptSym("*")) {
                e->starArg = true;
            } else {
                do {
                    if (peek(1).type == Tk::Sym && peek(1).text == QLatin1String("=>"))
                        unsupported(QStringLiteral("argumento nomeado (=>)"));
                    e->a.push_back(expr());
                } while (acceptSym(","));
            }
            expectSym(")");
        }
        if (isKw("WITHIN") || isKw("KEEP"))
            unsupported(cur().text.toUpper() + QStringLiteral(" (...)"));
        if (acceptKw("OVER")) {
            e->over = std::make_unique<Over>();
            expectSym("(");
            if (acceptKw("PARTITION")) {
                expectKw("BY");
                do
                    e->over->partition.push_back(expr());
                while (acceptSym(","));
            }
            if (acceptKw("ORDER")) {
                expectKw("BY");
                e->over->order = orderList();
            }
            if (isKw("ROWS") || isKw("RANGE")) {
                QStringList frame;
                int depth = 0;
                while (!atEnd() && !(depth == 0 && isSym(")"))) {
                    if (isSym("("))
                        ++depth;
                    if (isSym(")"))
                        --depth;
                    if (cur().type != Tk::Ident && cur().type != Tk::Num)
                        unsupported(QStringLiteral("janela com expressão"));
                    frame << cur().text.toUpper();
                    ++p_;
                }
                e->over->frame = frame.join(QLatin1Char(' '));
            }
            expectSym(")");
        }
        return e;
    }

private:
    std::vector<Token> t_;
    int p_ = 0;
};

// ---------------------------------------------------------------------------------------------- printer

struct Scope {
    std::vector<const FromItem*> items;
    const Scope* parent = nullptr;
};

int precOf(const Expr& e) {
    switch (e.k) {
    case Expr::Or:
        return 1;
    case Expr::And:
        return 2;
    case Expr::Not:
        return 3;
    case Expr::Cmp:
    case Expr::In:
    case Expr::Between:
    case Expr::Like:
    case Expr::IsNull:
        return 4;
    case Expr::Bin:
        return e.s == QLatin1String("*") ? 8 : (e.s == QLatin1String("/") ? 11 : 7);
    case Expr::Neg:
        return 10;
    default:
        return 11;
    }
}

// An expression known to give a date whatever the data (dates travel as text in SQLite).
bool isDateExpr(const Expr& e) {
    if (e.k == Expr::Sysdate || e.k == Expr::DateLit)
        return true;
    if (e.k == Expr::Call && e.parts.size() == 1 && !e.a.empty()) {
        const QString f = e.parts[0].norm();
        if (f == QLatin1String("TO_DATE") || f == QLatin1String("ADD_MONTHS"))
            return true;
        if ((f == QLatin1String("TRUNC") || f == QLatin1String("ROUND")) && isDateExpr(*e.a[0]))
            return true;
    }
    if (e.k == Expr::Bin && (e.s == QLatin1String("+") || e.s == QLatin1String("-")))
        return isDateExpr(*e.a[0]) != isDateExpr(*e.a[1]) &&
               (isDateExpr(*e.a[0]) || e.s == QLatin1String("+"));
    return false;
}

class Printer {
public:
    explicit Printer(const std::vector<Token>& toks) : t_(toks) {}

    QString select(const Select& s, const Scope* parent) {
        QString out;
        if (!s.with.empty()) {
            QStringList ctes;
            for (const Cte& c : s.with) {
                QString x = ident(c.name);
                if (!c.cols.isEmpty()) {
                    QStringList cols;
                    for (const QString& col : c.cols)
                        cols << sqlName(col);
                    x += QLatin1String(" (") + cols.join(QLatin1String(", ")) + QLatin1Char(')');
                }
                ctes << x + QLatin1String(" AS (") + select(*c.q, parent) + QLatin1Char(')');
            }
            out = QLatin1String("WITH ") + ctes.join(QLatin1String(", ")) + QLatin1Char(' ');
        }
        const bool single = s.blocks.size() == 1 && s.order.empty();
        for (size_t i = 0; i < s.blocks.size(); ++i) {
            if (i > 0) {
                const QString op = s.ops[int(i - 1)];
                out += QLatin1Char(' ') + (op == QLatin1String("MINUS") ? QStringLiteral("EXCEPT") : op) +
                       QLatin1Char(' ');
            }
            QString limit;
            out += block(s.blocks[i], parent, single ? &limit : nullptr);
            if (!limit.isEmpty())
                out += QLatin1String(" LIMIT ") + limit;
        }
        if (!s.order.empty()) {
            Scope sc;
            sc.parent = parent;
            if (!s.blocks[0].paren)
                addItems(sc, s.blocks[0].from);
            out += QLatin1String(" ORDER BY ") + orderList(s.order, &sc);
        }
        return out;
    }

    QString ex(const Expr& e, const Scope* sc);
    QString exP(const Expr& e, const Scope* sc, int minPrec) {
        const QString x = ex(e, sc);
        return precOf(e) < minPrec ? QLatin1Char('(') + x + QLatin1Char(')') : x;
    }
    QString tableName(const std::vector<Part>& n) {
        if (n.size() == 1)
            return ident(n[0]);
        if (n.size() == 2 && isSchema(n[0]))
            return sqliteName({n[0].norm(), n[1].norm()});
        QStringList w;
        for (const Part& p : n)
            w << p.norm();
        unsupported(QStringLiteral("nome de objeto fora dos esquemas conhecidos (") +
                    w.join(QLatin1Char('.')) + QLatin1Char(')'));
    }
    void addItems(Scope& sc, const std::vector<FromItem>& from) {
        for (const FromItem& f : from)
            sc.items.push_back(&f);
    }
    QString orderList(const std::vector<OrderItem>& v, const Scope* sc) {
        QStringList out;
        for (const OrderItem& o : v) {
            QString x = ex(*o.e, sc);
            const bool desc = o.dir == QLatin1String("DESC");
            if (desc)
                x += QLatin1String(" DESC");
            // Oracle puts nulls last in ascending order and first in descending order.
            x += QLatin1String(" NULLS ") +
                 (o.nulls.isEmpty() ? (desc ? QStringLiteral("FIRST") : QStringLiteral("LAST")) : o.nulls);
            out << x;
        }
        return out.join(QLatin1String(", "));
    }

    bool outerOk = false;

private:
    struct Resolved {
        const FromItem* item;
        QString qual;
    };
    static bool sameName(const Part& a, const Part& b) { return a.norm() == b.norm(); }

    std::optional<Resolved> lookup(const Scope* sc, const Part& q, bool thisBlockOnly = false) {
        for (; sc; sc = sc->parent) {
            for (const FromItem* it : sc->items) {
                if (!it->alias.text.isEmpty()) {
                    if (sameName(it->alias, q))
                        return Resolved{it, ident(it->alias)};
                } else if (it->k == FromItem::Table && sameName(it->name.back(), q)) {
                    return Resolved{it, tableName(it->name)};
                }
            }
            if (thisBlockOnly)
                break;
        }
        return std::nullopt;
    }
    const FromItem* lookupTable(const Scope* sc, const Part& schema, const Part& table) {
        for (; sc; sc = sc->parent)
            for (const FromItem* it : sc->items)
                if (it->k == FromItem::Table && it->alias.text.isEmpty() && it->name.size() == 2 &&
                    sameName(it->name[0], schema) && sameName(it->name[1], table))
                    return it;
        return nullptr;
    }

public:
    // The FROM item a qualified column of this block belongs to (nullptr: an outer query's or unknown).
    const FromItem* ownerInBlock(const Expr& name, const Scope* sc) {
        if (name.parts.size() == 2) {
            if (auto r = lookup(sc, name.parts[0], true))
                return r->item;
        } else if (name.parts.size() == 3) {
            for (const FromItem* it : sc->items)
                if (it->k == FromItem::Table && it->alias.text.isEmpty() && it->name.size() == 2 &&
                    sameName(it->name[0], name.parts[0]) && sameName(it->name[1], name.parts[1]))
                    return it;
        }
        return nullptr;
    }

    QString name(const Expr& e, const Scope* sc) {
        if (e.outer && !outerOk)
            unsupported(QStringLiteral("junção externa (+) fora de uma condição simples do WHERE"));
        const auto& p = e.parts;
        if (p.size() == 1)
            return ident(p[0]);
        if (p.size() == 2) {
            if (auto r = lookup(sc, p[0]))
                return r->qual + QLatin1Char('.') + ident(p[1]);
            if (isSchema(p[0]))
                return sqliteName({p[0].norm(), p[1].norm()}) + QLatin1String("()");
            return ident(p[0]) + QLatin1Char('.') + ident(p[1]);
        }
        if (p.size() == 3 && isSchema(p[0])) {
            if (lookupTable(sc, p[0], p[1]))
                return sqliteName({p[0].norm(), p[1].norm()}) + QLatin1Char('.') + ident(p[2]);
            return sqliteName({p[0].norm(), p[1].norm(), p[2].norm()}) + QLatin1String("()");
        }
        QStringList w;
        for (const Part& x : p)
            w << x.norm();
        unsupported(QStringLiteral("nome ") + w.join(QLatin1Char('.')));
    }

    QString exprText(int tb, int te) {
        QString out;
        for (int i = tb; i < te; ++i) {
            const Token& x = t_[size_t(i)];
            switch (x.type) {
            case Tk::QIdent:
                out += quoteName(x.text);
                break;
            case Tk::Str:
                out += quoteText(x.text).toUpper();
                break;
            case Tk::Param:
                out += QLatin1Char(':') + x.text.toUpper();
                break;
            default:
                out += x.text.toUpper();
            }
        }
        return out;
    }

    QString selectList(const Block& b, const Scope* sc) {
        QStringList out;
        for (const SelItem& it : b.items) {
            if (it.star) {
                if (it.starQual.empty()) {
                    out << QStringLiteral("*");
                } else if (it.starQual.size() == 1) {
                    auto r = lookup(sc, it.starQual[0], true);
                    out << (r ? r->qual : ident(it.starQual[0])) + QLatin1String(".*");
                } else {
                    out << tableName(it.starQual) + QLatin1String(".*");
                }
                continue;
            }
            QString alias;
            if (!it.alias.text.isEmpty())
                alias = it.alias.norm();
            else if (it.e->k == Expr::Name)
                alias = it.e->parts.back().norm();
            else if (it.e->k == Expr::Sysdate || it.e->k == Expr::User)
                alias = it.e->parts[0].norm();
            else
                alias = exprText(it.tb, it.te);
            out << ex(*it.e, sc) + QLatin1String(" AS ") + quoteName(alias);
        }
        return out.join(QLatin1String(", "));
    }

    QString fromItem(const FromItem& f, const Scope* sc) {
        QString x;
        if (f.k == FromItem::Table) {
            if (f.name.size() == 1 && !f.name[0].quoted && f.name[0].text.toUpper() == QLatin1String("DUAL"))
                x = QStringLiteral("(SELECT 'X' AS DUMMY)") +
                    (f.alias.text.isEmpty() ? QStringLiteral(" AS DUAL") : QString());
            else
                x = tableName(f.name);
        } else if (f.k == FromItem::Sub) {
            x = QLatin1Char('(') + select(*f.sub, sc->parent) + QLatin1Char(')');
        } else {
            const Expr& c = *f.func;
            if (c.parts.size() > 3 || !isSchema(c.parts[0]))
                unsupported(QStringLiteral("TABLE() de função fora dos esquemas conhecidos"));
            QStringList names, args;
            for (const Part& p : c.parts)
                names << p.norm();
            for (const ExprP& a : c.a)
                args << ex(*a, sc);
            x = sqliteName(names) + QLatin1Char('(') + args.join(QLatin1String(", ")) + QLatin1Char(')');
        }
        if (!f.alias.text.isEmpty())
            x += QLatin1String(" AS ") + ident(f.alias);
        return x;
    }

    static void conjuncts(const Expr* e, std::vector<const Expr*>& out) {
        if (e->k == Expr::And) {
            conjuncts(e->a[0].get(), out);
            conjuncts(e->a[1].get(), out);
        } else {
            out.push_back(e);
        }
    }
    // Gathers the column names of a condition (not those inside subqueries).
    static void names(const Expr* e, std::vector<const Expr*>& marked, std::vector<const Expr*>& plain,
                      bool& sub, bool& badPlace, bool underOrIn) {
        if (e->k == Expr::Name) {
            if (e->outer) {
                marked.push_back(e);
                if (underOrIn)
                    badPlace = true;
            } else {
                plain.push_back(e);
            }
            return;
        }
        if (e->sub)
            sub = true;
        const bool under = underOrIn || e->k == Expr::Or || e->k == Expr::In || e->k == Expr::Not;
        for (const ExprP& a : e->a)
            names(a.get(), marked, plain, sub, badPlace, under);
    }
    static bool hasMarker(const Expr* e) {
        if (e->k == Expr::Name && e->outer)
            return true;
        for (const ExprP& a : e->a)
            if (hasMarker(a.get()))
                return true;
        return false;
    }

    QString block(const Block& b, const Scope* parent, QString* limit) {
        if (b.paren)
            return QLatin1String("SELECT * FROM (") + select(*b.paren, parent) + QLatin1Char(')');
        Scope sc;
        sc.parent = parent;
        addItems(sc, b.from);

        std::vector<const Expr*> conds;
        if (b.where)
            conjuncts(b.where.get(), conds);

        // ROWNUM limits rows before any ordering or grouping: only the plain form becomes LIMIT.
        std::vector<const Expr*> kept;
        for (const Expr* c : conds) {
            const bool rn = c->k == Expr::Cmp && (c->a[0]->k == Expr::Rownum || c->a[1]->k == Expr::Rownum);
            if (!rn) {
                kept.push_back(c);
                continue;
            }
            const bool left = c->a[0]->k == Expr::Rownum;
            const Expr& v = left ? *c->a[1] : *c->a[0];
            QString op = c->s;
            if (!left)
                op = op == QLatin1String("<")    ? QStringLiteral(">")
                     : op == QLatin1String(">")  ? QStringLiteral("<")
                     : op == QLatin1String("<=") ? QStringLiteral(">=")
                     : op == QLatin1String(">=") ? QStringLiteral("<=")
                                                 : op;
            if (!limit || !limit->isEmpty() || b.distinct || !b.group.empty() || b.having ||
                (v.k != Expr::Num && v.k != Expr::Param) ||
                !(op == QLatin1String("<=") || op == QLatin1String("<") ||
                  (op == QLatin1String("=") && v.s == QLatin1String("1"))))
                unsupported(QStringLiteral("ROWNUM"));
            *limit = op == QLatin1String("<") ? QLatin1Char('(') + ex(v, &sc) + QLatin1String(") - 1")
                                              : ex(v, &sc);
        }
        conds = kept;

        QString out = QStringLiteral("SELECT ");
        if (b.distinct)
            out += QLatin1String("DISTINCT ");
        out += selectList(b, &sc);

        const bool anyMarker =
            std::any_of(conds.begin(), conds.end(), [](const Expr* c) { return hasMarker(c); });
        std::vector<const Expr*> where;
        if (anyMarker) {
            out += QLatin1String(" FROM ") + outerJoinFrom(b, sc, conds, where);
        } else {
            where = conds;
            const bool onlyDual = b.from.size() == 1 && b.from[0].k == FromItem::Table &&
                                  b.from[0].name.size() == 1 && !b.from[0].name[0].quoted &&
                                  b.from[0].name[0].text.toUpper() == QLatin1String("DUAL");
            if (!onlyDual) {
                out += QLatin1String(" FROM ");
                for (size_t i = 0; i < b.from.size(); ++i) {
                    const FromItem& f = b.from[i];
                    if (i > 0)
                        out += f.join.isEmpty() ? QStringLiteral(", ")
                                                : QLatin1Char(' ') + f.join + QLatin1Char(' ');
                    out += fromItem(f, &sc);
                    if (f.on)
                        out += QLatin1String(" ON ") + ex(*f.on, &sc);
                    if (!f.usingCols.isEmpty())
                        out += QLatin1String(" USING (") + f.usingCols.join(QLatin1String(", ")) +
                               QLatin1Char(')');
                }
            }
        }
        if (!where.empty()) {
            QStringList w;
            for (const Expr* c : where)
                w << exP(*c, &sc, 3);
            out += QLatin1String(" WHERE ") + w.join(QLatin1String(" AND "));
        }
        if (!b.group.empty()) {
            QStringList g;
            for (const ExprP& e : b.group)
                g << ex(*e, &sc);
            out += QLatin1String(" GROUP BY ") + g.join(QLatin1String(", "));
        }
        if (b.having)
            out += QLatin1String(" HAVING ") + ex(*b.having, &sc);
        return out;
    }

    // Rewrites a comma join with (+) conditions into LEFT JOINs: the (+) conditions of each optional
    // table go into its ON clause, every other condition stays in WHERE.
    QString outerJoinFrom(const Block& b, const Scope& sc, const std::vector<const Expr*>& conds,
                          std::vector<const Expr*>& where) {
        for (const FromItem& f : b.from)
            if (!f.join.isEmpty())
                unsupported(QStringLiteral("junção externa (+) misturada com JOIN"));
        struct Outer {
            std::vector<const Expr*> on;
            std::set<const FromItem*> deps;
        };
        std::map<const FromItem*, Outer> outer;
        for (const Expr* c : conds) {
            std::vector<const Expr*> marked, plain;
            bool sub = false, badPlace = false;
            names(c, marked, plain, sub, badPlace, false);
            if (marked.empty()) {
                where.push_back(c);
                continue;
            }
            if (badPlace)
                unsupported(QStringLiteral("junção externa (+) dentro de OR, NOT ou IN"));
            if (sub)
                unsupported(QStringLiteral("junção externa (+) com subconsulta"));
            const FromItem* x = nullptr;
            for (const Expr* m : marked) {
                const FromItem* owner = m->parts.size() > 1 ? ownerInBlock(*m, &sc) : nullptr;
                if (!owner)
                    unsupported(QStringLiteral("junção externa (+) em coluna sem tabela identificada"));
                if (x && owner != x)
                    unsupported(QStringLiteral("junção externa (+) de duas tabelas na mesma condição"));
                x = owner;
            }
            Outer& o = outer[x];
            o.on.push_back(c);
            for (const Expr* n : plain) {
                if (n->parts.size() < 2)
                    unsupported(QStringLiteral("coluna sem tabela em condição de junção externa (+)"));
                const FromItem* owner = ownerInBlock(*n, &sc);
                if (!owner) {
                    if (!lookup(sc.parent, n->parts[0]) &&
                        !(n->parts.size() == 3 && lookupTable(sc.parent, n->parts[0], n->parts[1])))
                        unsupported(QStringLiteral(
                            "coluna de tabela desconhecida em condição de junção externa (+)"));
                    continue; // a column of an outer query: a constant here
                }
                if (owner != x)
                    o.deps.insert(owner);
            }
        }
        std::vector<const FromItem*> order;
        std::set<const FromItem*> placed;
        for (const FromItem& f : b.from)
            if (!outer.count(&f)) {
                order.push_back(&f);
                placed.insert(&f);
            }
        if (order.empty())
            unsupported(QStringLiteral("junções externas (+) em ciclo"));
        for (auto& [item, o] : outer)
            if (o.deps.empty())
                unsupported(QStringLiteral("junção externa (+) sem tabela preservada"));
        const size_t inner = order.size();
        while (order.size() < b.from.size()) {
            bool progress = false;
            for (const FromItem& f : b.from) {
                if (placed.count(&f))
                    continue;
                const Outer& o = outer[&f];
                if (std::all_of(o.deps.begin(), o.deps.end(),
                                [&](const FromItem* d) { return placed.count(d) > 0; })) {
                    order.push_back(&f);
                    placed.insert(&f);
                    progress = true;
                    break;
                }
            }
            if (!progress)
                unsupported(QStringLiteral("junções externas (+) em ciclo"));
        }
        QString out;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i < inner) {
                if (i > 0)
                    out += QLatin1String(", ");
                out += fromItem(*order[i], &sc);
                continue;
            }
            QStringList on;
            outerOk = true;
            for (const Expr* c : outer[order[i]].on)
                on << exP(*c, &sc, 3);
            outerOk = false;
            out += QLatin1String(" LEFT JOIN ") + fromItem(*order[i], &sc) + QLatin1String(" ON ") +
                   on.join(QLatin1String(" AND "));
        }
        return out;
    }

    QString call(const Expr& e, const Scope* sc);

private:
    const std::vector<Token>& t_;
};

QString Printer::ex(const Expr& e, const Scope* sc) {
    auto args = [&](size_t from = 0) {
        QStringList v;
        for (size_t i = from; i < e.a.size(); ++i)
            v << ex(*e.a[i], sc);
        return v.join(QLatin1String(", "));
    };
    switch (e.k) {
    case Expr::Num:
        return e.s;
    case Expr::Str:
        return e.s.isEmpty() ? QStringLiteral("NULL") : quoteText(e.s); // Oracle: '' is null
    case Expr::Null:
        return QStringLiteral("NULL");
    case Expr::Param:
        return QLatin1Char(':') + e.s;
    case Expr::Sysdate:
        return QStringLiteral("ORA_SYSDATE()");
    case Expr::User:
        return QStringLiteral("ORA_USER()");
    case Expr::Rownum:
        unsupported(QStringLiteral("ROWNUM"));
    case Expr::DateLit: {
        auto d = oracle::parseStoredDate(e.s.toLatin1().constData(), int(e.s.toLatin1().size()));
        if (!d)
            unsupported(QStringLiteral("literal de data ") + quoteText(e.s));
        return quoteText(QString::fromStdString(oracle::storedDate(*d)));
    }
    case Expr::Name:
        return name(e, sc);
    case Expr::Call:
        return call(e, sc);
    case Expr::Neg: {
        const QString x = exP(*e.a[0], sc, 10);
        return x.startsWith(QLatin1Char('-')) ? QLatin1String("- ") + x : QLatin1Char('-') + x; // never "--"
    }
    case Expr::Not:
        return QLatin1String("NOT ") + exP(*e.a[0], sc, 4);
    case Expr::Bin: {
        const bool d0 = isDateExpr(*e.a[0]), d1 = isDateExpr(*e.a[1]);
        if (e.s == QLatin1String("+") && (d0 || d1))
            return QLatin1String("ORA_DATE_ADD(") + ex(*e.a[d0 ? 0 : 1], sc) + QLatin1String(", ") +
                   ex(*e.a[d0 ? 1 : 0], sc) + QLatin1Char(')');
        if (e.s == QLatin1String("-") && d0)
            return QLatin1String("ORA_DATE_SUB(") + args() + QLatin1Char(')');
        if (e.s == QLatin1String("/"))
            return QLatin1String("ORA_DIV(") + args() + QLatin1Char(')'); // exact division, error on zero
        const int p = precOf(e);
        return exP(*e.a[0], sc, p) + QLatin1Char(' ') + e.s + QLatin1Char(' ') + exP(*e.a[1], sc, p + 1);
    }
    case Expr::Cmp:
        return exP(*e.a[0], sc, 5) + QLatin1Char(' ') + e.s + QLatin1Char(' ') + exP(*e.a[1], sc, 5);
    case Expr::Concat: {
        std::vector<const Expr*> ops;
        std::function<void(const Expr&)> flat = [&](const Expr& x) {
            if (x.k == Expr::Concat) {
                flat(*x.a[0]);
                flat(*x.a[1]);
            } else {
                ops.push_back(&x);
            }
        };
        flat(e);
        const bool literal = std::all_of(
            ops.begin(), ops.end(), [](const Expr* x) { return x->k == Expr::Str || x->k == Expr::Null; });
        if (literal) {
            QString v;
            for (const Expr* x : ops)
                v += x->s;
            return v.isEmpty() ? QStringLiteral("NULL") : quoteText(v);
        }
        QStringList v;
        for (const Expr* x : ops)
            v << ex(*x, sc);
        return QLatin1String("ORA_CONCAT(") + v.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    case Expr::And:
        return exP(*e.a[0], sc, 2) + QLatin1String(" AND ") + exP(*e.a[1], sc, 2);
    case Expr::Or:
        return exP(*e.a[0], sc, 1) + QLatin1String(" OR ") + exP(*e.a[1], sc, 1);
    case Expr::Case: {
        QString out = QStringLiteral("CASE");
        size_t i = 0;
        if (e.hasBase)
            out += QLatin1Char(' ') + ex(*e.a[i++], sc);
        const size_t end = e.a.size() - (e.hasElse ? 1 : 0);
        for (; i + 1 < end + 1 && i < end; i += 2)
            out += QLatin1String(" WHEN ") + ex(*e.a[i], sc) + QLatin1String(" THEN ") + ex(*e.a[i + 1], sc);
        if (e.hasElse)
            out += QLatin1String(" ELSE ") + ex(*e.a.back(), sc);
        return out + QLatin1String(" END");
    }
    case Expr::Sub:
        return QLatin1Char('(') + select(*e.sub, sc) + QLatin1Char(')');
    case Expr::List:
        return QLatin1Char('(') + args() + QLatin1Char(')');
    case Expr::In:
        return exP(*e.a[0], sc, 5) + (e.neg ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
               (e.sub ? select(*e.sub, sc) : args(1)) + QLatin1Char(')');
    case Expr::Between:
        return exP(*e.a[0], sc, 5) + (e.neg ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
               exP(*e.a[1], sc, 5) + QLatin1String(" AND ") + exP(*e.a[2], sc, 5);
    case Expr::Like: {
        QString out = exP(*e.a[0], sc, 5) +
                      (e.neg ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) + exP(*e.a[1], sc, 5);
        if (e.a.size() > 2)
            out += QLatin1String(" ESCAPE ") + exP(*e.a[2], sc, 5);
        return out;
    }
    case Expr::IsNull:
        return exP(*e.a[0], sc, 5) + (e.neg ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    case Expr::Exists:
        return QLatin1String("EXISTS (") + select(*e.sub, sc) + QLatin1Char(')');
    }
    return {};
}

QString Printer::call(const Expr& e, const Scope* sc) {
    QStringList names;
    for (const Part& p : e.parts)
        names << p.norm();
    QStringList a;
    for (const ExprP& x : e.a)
        a << ex(*x, sc);
    const QString joined = a.join(QLatin1String(", "));
    if (e.parts.size() > 1) {
        if (e.parts.size() > 3 || !isSchema(e.parts[0]))
            unsupported(QStringLiteral("rotina fora dos esquemas conhecidos (") +
                        names.join(QLatin1Char('.')) + QLatin1Char(')'));
        if (e.over || e.distinct || e.starArg)
            unsupported(QStringLiteral("rotina de pacote com OVER, DISTINCT ou *"));
        return sqliteName(names) + QLatin1Char('(') + joined + QLatin1Char(')');
    }
    const QString f = names[0];
    const int n = int(e.a.size());
    auto need = [&](int lo, int hi) {
        if (n < lo || n > hi)
            unsupported(QStringLiteral("%1 com %2 argumento(s)").arg(f).arg(n));
    };
    auto literalArg = [&](int i) -> const Expr* {
        return i < n && e.a[size_t(i)]->k == Expr::Str ? e.a[size_t(i)].get() : nullptr;
    };
    static const QSet<QString> aggregates = {QStringLiteral("COUNT"), QStringLiteral("SUM"),
                                             QStringLiteral("MIN"), QStringLiteral("MAX"),
                                             QStringLiteral("AVG")};
    static const QSet<QString> windows = {QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"),
                                          QStringLiteral("DENSE_RANK"), QStringLiteral("LAG"),
                                          QStringLiteral("LEAD"),       QStringLiteral("FIRST_VALUE"),
                                          QStringLiteral("LAST_VALUE"), QStringLiteral("NTILE"),
                                          QStringLiteral("CUME_DIST"),  QStringLiteral("PERCENT_RANK")};
    static const QSet<QString> math = {
        QStringLiteral("ABS"),  QStringLiteral("SIGN"),  QStringLiteral("CEIL"), QStringLiteral("FLOOR"),
        QStringLiteral("SQRT"), QStringLiteral("POWER"), QStringLiteral("EXP"),  QStringLiteral("LN")};
    if ((e.distinct || e.starArg) && !aggregates.contains(f))
        unsupported(f + QStringLiteral(" com DISTINCT ou *"));
    if (e.over && !aggregates.contains(f) && !windows.contains(f))
        unsupported(f + QStringLiteral(" OVER (...)"));
    QString out;
    if (aggregates.contains(f) || windows.contains(f)) {
        if (windows.contains(f) && !e.over)
            unsupported(f + QStringLiteral(" sem OVER"));
        if (f == QLatin1String("COUNT") && e.starArg)
            out = QStringLiteral("COUNT(*)");
        else {
            if (aggregates.contains(f))
                need(1, 1);
            out = f + QLatin1Char('(') + (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + joined +
                  QLatin1Char(')');
        }
        if (e.over) {
            QStringList w;
            if (!e.over->partition.empty()) {
                QStringList p;
                for (const ExprP& x : e.over->partition)
                    p << ex(*x, sc);
                w << QLatin1String("PARTITION BY ") + p.join(QLatin1String(", "));
            }
            if (!e.over->order.empty())
                w << QLatin1String("ORDER BY ") + orderList(e.over->order, sc);
            if (!e.over->frame.isEmpty())
                w << e.over->frame;
            out += QLatin1String(" OVER (") + w.join(QLatin1Char(' ')) + QLatin1Char(')');
        }
        return out;
    }
    if (f == QLatin1String("NVL")) {
        need(2, 2);
        return QLatin1String("ifnull(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("NVL2")) {
        need(3, 3);
        return QLatin1String("CASE WHEN ") + exP(*e.a[0], sc, 5) + QLatin1String(" IS NOT NULL THEN ") +
               a[1] + QLatin1String(" ELSE ") + a[2] + QLatin1String(" END");
    }
    if (f == QLatin1String("DECODE")) {
        if (n < 3)
            need(3, 255);
        // Oracle's DECODE finds a null search value for a null expression. With non-null literal search
        // values plain CASE x WHEN is the same and evaluates x once.
        bool constant = true;
        for (int i = 1; i + 1 < n; i += 2)
            if (!(e.a[size_t(i)]->k == Expr::Num ||
                  (e.a[size_t(i)]->k == Expr::Str && !e.a[size_t(i)]->s.isEmpty())))
                constant = false;
        QString out = constant ? QLatin1String("CASE ") + a[0] : QStringLiteral("CASE");
        int i = 1;
        for (; i + 1 < n; i += 2)
            out += constant ? QLatin1String(" WHEN ") + a[i] + QLatin1String(" THEN ") + a[i + 1]
                            : QLatin1String(" WHEN ") + exP(*e.a[0], sc, 5) + QLatin1String(" IS ") +
                                  exP(*e.a[size_t(i)], sc, 5) + QLatin1String(" THEN ") + a[i + 1];
        if (i < n)
            out += QLatin1String(" ELSE ") + a[i];
        return out + QLatin1String(" END");
    }
    if (f == QLatin1String("COALESCE")) {
        need(1, 255);
        return n == 1 ? a[0] : QLatin1String("coalesce(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("TO_CHAR")) {
        need(1, 2);
        if (const Expr* m = literalArg(1)) {
            const QString bad =
                oracle::isDateMask(m->s) ? oracle::checkDateMask(m->s) : oracle::checkNumberMask(m->s);
            if (!bad.isEmpty())
                unsupported(QStringLiteral("máscara de TO_CHAR ") + quoteText(m->s));
        }
        return QLatin1String("ORA_TO_CHAR(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("TO_DATE")) {
        need(1, 2);
        if (const Expr* m = literalArg(1); m && !oracle::checkDateMask(m->s).isEmpty())
            unsupported(QStringLiteral("máscara de TO_DATE ") + quoteText(m->s));
        return QLatin1String("ORA_TO_DATE(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("TO_NUMBER")) {
        need(1, 1);
        return QLatin1String("ORA_TO_NUMBER(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("TRUNC") || f == QLatin1String("ROUND")) {
        need(1, 2);
        return QLatin1String("ORA_") + f + QLatin1Char('(') + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("SUBSTR")) {
        need(2, 3);
        return QLatin1String("ORA_SUBSTR(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("INSTR")) {
        need(2, 2);
        return QLatin1String("instr(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("LENGTH")) {
        need(1, 1);
        return QLatin1String("length(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("UPPER") || f == QLatin1String("LOWER") || f == QLatin1String("INITCAP")) {
        need(1, 1);
        return QLatin1String("ORA_") + f + QLatin1Char('(') + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("TRIM") || f == QLatin1String("LTRIM") || f == QLatin1String("RTRIM")) {
        need(1, 2);
        QString fn = f.toLower();
        if (f == QLatin1String("TRIM") && n == 2)
            fn = e.s == QLatin1String("LEADING")    ? QStringLiteral("ltrim")
                 : e.s == QLatin1String("TRAILING") ? QStringLiteral("rtrim")
                                                    : QStringLiteral("trim");
        if (f == QLatin1String("TRIM") && n == 1 && !e.s.isEmpty())
            fn = e.s == QLatin1String("LEADING")    ? QStringLiteral("ltrim")
                 : e.s == QLatin1String("TRAILING") ? QStringLiteral("rtrim")
                                                    : QStringLiteral("trim");
        return QLatin1String("NULLIF(") + fn + QLatin1Char('(') + joined + QLatin1String("), '')");
    }
    if (f == QLatin1String("REPLACE") || f == QLatin1String("LPAD") || f == QLatin1String("RPAD")) {
        need(2, 3);
        return QLatin1String("ORA_") + f + QLatin1Char('(') + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("MOD")) {
        need(2, 2);
        return QLatin1String("ORA_MOD(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("CONCAT")) {
        need(2, 2);
        return QLatin1String("ORA_CONCAT(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("ADD_MONTHS")) {
        need(2, 2);
        return QLatin1String("ORA_ADD_MONTHS(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("GREATEST") || f == QLatin1String("LEAST")) {
        need(2, 255);
        return (f == QLatin1String("GREATEST") ? QStringLiteral("max(") : QStringLiteral("min(")) + joined +
               QLatin1Char(')');
    }
    if (f == QLatin1String("CHR")) {
        need(1, 1);
        return QLatin1String("char(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("ASCII")) {
        need(1, 1);
        return QLatin1String("unicode(") + joined + QLatin1Char(')');
    }
    if (math.contains(f)) {
        need(1, f == QLatin1String("POWER") ? 2 : 1);
        return f.toLower() + QLatin1Char('(') + joined + QLatin1Char(')');
    }
    unsupported(QStringLiteral("função ") + f);
}

// ---------------------------------------------------------------------------------------------- statements

class Translator {
public:
    explicit Translator(const QString& sql) : p_(tokenize(sql)), pr_(p_.tokens()) {}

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
    QString statement(bool topLevel, bool* returnsRows) {
        if (p_.isKw("SELECT") || p_.isKw("WITH") || p_.isSym("(")) {
            if (!topLevel)
                unsupported(QStringLiteral("SELECT dentro de bloco PL/SQL"));
            if (returnsRows)
                *returnsRows = true;
            SelectP s = p_.select();
            return pr_.select(*s, nullptr);
        }
        if (p_.acceptKw("DELETE")) {
            p_.acceptKw("FROM");
            FromItem f = target();
            Scope sc;
            sc.items.push_back(&f);
            QString out = QLatin1String("DELETE FROM ") + pr_.fromItem(f, &sc);
            if (p_.acceptKw("WHERE"))
                out += QLatin1String(" WHERE ") + pr_.ex(*p_.expr(), &sc);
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
                        cols << column();
                    while (p_.acceptSym(","));
                    p_.expectSym(")");
                    p_.expectSym("=");
                    ExprP v = p_.primary();
                    sets << QLatin1Char('(') + cols.join(QLatin1String(", ")) + QLatin1String(") = ") +
                                pr_.ex(*v, &sc);
                } else {
                    const QString c = column();
                    p_.expectSym("=");
                    sets << c + QLatin1String(" = ") + pr_.ex(*p_.expr(), &sc);
                }
            } while (p_.acceptSym(","));
            QString out = QLatin1String("UPDATE ") + pr_.fromItem(f, &sc) + QLatin1String(" SET ") +
                          sets.join(QLatin1String(", "));
            if (p_.acceptKw("WHERE"))
                out += QLatin1String(" WHERE ") + pr_.ex(*p_.expr(), &sc);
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
            QString out = QLatin1String("INSERT INTO ") + pr_.tableName(f.name);
            if (!f.alias.text.isEmpty())
                out += QLatin1String(" AS ") + ident(f.alias);
            if (p_.isSym("(") && !(p_.isKw("SELECT", 1) || p_.isKw("WITH", 1))) {
                p_.expectSym("(");
                QStringList cols;
                do
                    cols << column();
                while (p_.acceptSym(","));
                p_.expectSym(")");
                out += QLatin1String(" (") + cols.join(QLatin1String(", ")) + QLatin1Char(')');
            }
            if (p_.acceptKw("VALUES")) {
                p_.expectSym("(");
                QStringList v;
                do
                    v << pr_.ex(*p_.expr(), &sc);
                while (p_.acceptSym(","));
                p_.expectSym(")");
                out += QLatin1String(" VALUES (") + v.join(QLatin1String(", ")) + QLatin1Char(')');
            } else {
                SelectP s = p_.select();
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

    void returning() {
        if (p_.isKw("RETURNING") || p_.isKw("RETURN") || p_.isKw("LOG"))
            unsupported(p_.cur().text.toUpper());
    }

    QString column() {
        Part last = p_.name();
        while (p_.acceptSym("."))
            last = p_.name(); // SQLite names the column of the target alone
        return ident(last);
    }

    FromItem target() {
        FromItem f;
        f.k = FromItem::Table;
        f.name.push_back(p_.name());
        while (p_.acceptSym("."))
            f.name.push_back(p_.name());
        if (p_.isSym("@"))
            unsupported(QStringLiteral("database link (@)"));
        if (p_.isNameTok() && !p_.isKw("SET") && !p_.isKw("VALUES") && !p_.isKw("WHERE"))
            f.alias = p_.name();
        return f;
    }

    QString procedureCall() {
        static const char* const plsql[] = {"IF",        "LOOP",   "FOR",  "WHILE", "DECLARE", "BEGIN",
                                            "EXCEPTION", "RAISE",  "GOTO", "OPEN",  "FETCH",   "CLOSE",
                                            "EXIT",      "RETURN", "CASE", "FORALL"};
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
        if (p_.acceptSym("(") && !p_.acceptSym(")")) {
            do {
                if (p_.peek(1).type == Tk::Sym && p_.peek(1).text == QLatin1String("=>"))
                    unsupported(QStringLiteral("argumento nomeado (=>)"));
                args << pr_.ex(*p_.expr(), nullptr);
            } while (p_.acceptSym(","));
            p_.expectSym(")");
        }
        return QLatin1String("SELECT ") + sqliteName(names) + QLatin1Char('(') +
               args.join(QLatin1String(", ")) + QLatin1Char(')');
    }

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
        p_.acceptSym(";");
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
            password = quoteText(x.text);
            p_.advance();
        }
        p_.acceptSym(";");
        if (!p_.atEnd()) {
            if (p_.isSym(","))
                unsupported(QStringLiteral("SET ROLE com mais de um papel"));
            bad();
        }
        t.statements << QLatin1String("SELECT ORA_SET_ROLE(") + quoteText(role.norm()) + QLatin1String(", ") +
                            password + QLatin1Char(')');
    }

    Parser p_;
    Printer pr_;
};

} // namespace

QStringList knownSchemas() {
    return {QStringLiteral("QUENO"),     QStringLiteral("QUENO_FIS"), QStringLiteral("QUENO_VEN"),
            QStringLiteral("QUENO_MAT"), QStringLiteral("QUENO_PCP"), QStringLiteral("QUENO_RH")};
}

QString sqliteName(const QStringList& parts) {
    QStringList up;
    for (const QString& p : parts)
        up << p.toUpper();
    return up.join(QLatin1String("__"));
}

Translation translateToSqlite(const QString& oracleSql) {
    try {
        return Translator(oracleSql).run();
    } catch (const DialectError& e) {
        // No error text may carry the password of SET ROLE ... IDENTIFIED BY.
        static const QRegularExpression pw(QStringLiteral("IDENTIFIED\\s+(?:BY\\s+)?(\"[^\"]*\"|[^\\s;]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
        QString msg = QString::fromStdString(e.what());
        auto it = pw.globalMatch(oracleSql);
        while (it.hasNext()) {
            QString secret = it.next().captured(1);
            if (secret.startsWith(QLatin1Char('"')))
                secret = secret.mid(1, secret.size() - 2);
            if (!secret.isEmpty())
                msg.replace(secret, QStringLiteral("********"));
        }
        throw DialectError(msg.toStdString());
    }
}

QString redactSecrets(const QString& sql) {
    static const QRegularExpression setRole(
        QStringLiteral("(IDENTIFIED\\s+(?:BY\\s+)?)(\"(?:[^\"]|\"\")*\"|'(?:[^']|'')*'|[^\\s;]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression call(
        QStringLiteral("(ORA_SET_ROLE\\s*\\(\\s*'(?:[^']|'')*'\\s*,\\s*)('(?:[^']|'')*')"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    out.replace(setRole, QStringLiteral("\\1********"));
    out.replace(call, QStringLiteral("\\1'********'"));
    return out;
}

} // namespace corvanta::db::dialect
