/*
 * Parses the tokens of an Oracle SELECT into a syntax tree by recursive descent. select() reads
 * the WITH list, the blocks joined by set operators and the final ORDER BY; block() reads one
 * SELECT with its clauses; and the expression methods call each other from loosest to tightest
 * binding, OR down to primary(), which returns to expr() or select() for whatever stands in
 * parentheses. They all share the token position p_, and the range tb to te, end excluded, ties
 * select items and expressions to their tokens. Oracle constructs outside the supported set are
 * refused by name where they would appear.
 */
#include "parser.h"

#include "sql_text.h"

#include <QSet>

#include <corvanta/db/dialect/dialect.h>

#include <algorithm>

namespace corvanta::db::dialect {

using namespace ast;

namespace {

// Words that end an expression or a list and so can never be an alias.
const QSet<QString>& reservedWords() {
    // Built once, on the first call. Entries must be upper case, because isReserved() raises the
    // token before it looks it up. A word added here also stops being a plain column name in
    // primary(), unless a "(" follows it.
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
        QStringLiteral("LOG"),       QStringLiteral("DISTINCT"),  QStringLiteral("UNIQUE"),
    };
    return w;
}

} // namespace

Parser::Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

bool Parser::isReserved(int k) const {
    const Token& x = peek(k);
    // A quoted identifier has the type QIdent, so "ORDER" in double quotes is not reserved.
    return x.type == Tk::Ident && reservedWords().contains(x.text.toUpper());
}

// Stops at the first token that continues nothing here and does not check for the end of the text,
// since a subquery ends at a ")" its caller expects.
SelectP Parser::select() {
    const Nesting n(this);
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
            // Each named query is a full select() of its own and may carry its own WITH, set
            // operators and ORDER BY.
            c.q = select();
            expectSym(")");
            s->with.push_back(std::move(c));
        } while (acceptSym(","));
    }
    s->blocks.push_back(block());
    // The chain stays flat, in written order and without precedence: ops[i] stands between
    // blocks[i] and blocks[i + 1], so ops is one shorter than blocks. For a UNION ALL b MINUS c
    // there are three blocks and the ops "UNION ALL", "MINUS". EXCEPT is stored as MINUS.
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
    // Belongs to the whole chain of blocks; a single block can have an order of its own only
    // inside parentheses.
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

// Serves both the ORDER BY of a query and the one inside OVER (...). dir and nulls are left
// untouched when the text does not give them, so that an implied order can be told from a written
// one.
std::vector<OrderItem> Parser::orderList() {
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

Block Parser::block() {
    Block b;
    // A block in parentheses holds just the nested query in paren; the other fields keep their
    // defaults, so whoever reads a Block must test paren first.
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
    // FROM is mandatory in this grammar, hence Oracle's own error here. The message quotes at most
    // 40 characters of the token found instead.
    if (!acceptKw("FROM"))
        throw DialectError(QStringLiteral("ORA-00923: palavra-chave FROM não "
                                          "localizada onde esperada (perto de %1)")
                               .arg(atEnd() ? QStringLiteral("fim do texto")
                                            : QLatin1Char('"') + cur().text.left(40) + QLatin1Char('"'))
                               .toStdString());
    fromList(b.from);
    if (acceptKw("WHERE"))
        b.where = expr();
    // The clauses are tried in one fixed order, and one that is absent leaves its field at the
    // default. HAVING is accepted without GROUP BY.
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

SelItem Parser::selItem() {
    SelItem it;
    it.tb = p_;
    if (acceptSym("*")) {
        it.star = true;
        it.te = p_;
        return it;
    }
    // qualified star: a.*, SCHEMA.TABLE.*
    int k = 0;
    // Looks ahead without moving p_, so a plain a.b ends the loop and is read again by expr(). For
    // s.t.* the names are at 0 and 2 and the star at 4: k is 2 on the match, starQual gets s and
    // t, and p_ moves by 5.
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
    // Taken before the alias is read, so the range covers the expression alone.
    it.te = p_;
    it.alias = optAlias();
    return it;
}

// Reads the FROM clause into a flat list in written order. The join word is stored on the
// right-hand item: in a LEFT JOIN b ON ..., c the item b has "LEFT JOIN" with its condition, while
// a and c have no join word.
void Parser::fromList(std::vector<FromItem>& v) {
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
            // OUTER is optional and dropped, so LEFT OUTER JOIN and LEFT JOIN both give "LEFT
            // JOIN".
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
        // fromItem() also takes the alias, which leaves ON or USING as the current word.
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
            // Every join but CROSS JOIN needs ON or USING.
            fail();
        }
        v.push_back(std::move(f));
    }
}

FromItem Parser::fromItem() {
    FromItem f;
    if (isKw("LATERAL"))
        unsupported(QStringLiteral("LATERAL"));
    if (isSym("(")) {
        // What follows the "(" decides: SELECT, WITH or another "(" begins a subquery, anything
        // else would be a join or table in parentheses.
        if (!(isKw("SELECT", 1) || isKw("WITH", 1) || isSym("(", 1)))
            unsupported(QStringLiteral("junção entre parênteses no FROM"));
        expectSym("(");
        f.k = FromItem::Sub;
        f.sub = select();
        expectSym(")");
    } else if (isKw("TABLE") && isSym("(", 1)) {
        // Skips both TABLE and "(" at once; without the "(" the word TABLE goes on to be read as a
        // table name.
        p_ += 2;
        f.k = FromItem::Func;
        f.func = expr();
        // The argument must be a call with a qualified name, such as PKG.ROWS_OF(1); a bare
        // function or a column is refused.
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
        // Must come before the alias is read, because AS also introduces an alias.
        if (isKw("AS") && isKw("OF", 1))
            unsupported(QStringLiteral("AS OF (flashback)"));
        if (isKw("PIVOT") || isKw("UNPIVOT"))
            unsupported(cur().text.toUpper());
    }
    f.alias = optAlias();
    return f;
}

// Sets kind and first token only. The caller sets te once the last token of the node has been
// read.
ExprP Parser::mk(Expr::Kind k, int tb) {
    auto e = std::make_unique<Expr>();
    e->k = k;
    e->tb = tb;
    return e;
}

ExprP Parser::bin(Expr::Kind k, const QString& op, ExprP l, ExprP r) {
    // Takes tb from the left operand while l still owns it; the moves below empty l. Both operands
    // have been parsed by now, so p_ is one past the right one.
    auto e = mk(k, l->tb);
    e->s = op;
    e->a.push_back(std::move(l));
    e->a.push_back(std::move(r));
    e->te = p_;
    return e;
}

// The entry for every expression in parentheses, argument or list. Each pass counts one nesting
// level, which bounds the recursion and so the stack used on deeply nested text.
ExprP Parser::expr() {
    const Nesting n(this);
    return orExpr();
}

void Parser::enter() {
    // Counts first and compares after, so kMaxDepth levels are accepted and the next one throws.
    if (++depth_ > kMaxDepth)
        throw DialectError(QStringLiteral("Instrução SQL complexa demais: mais de %1 níveis aninhados "
                                          "(parênteses, funções, subconsultas, NOT ou sinais)")
                               .arg(kMaxDepth)
                               .toStdString());
}

// Caps the operands of one chain node: kMaxChain of them pass, one more throws. The loops call it
// after each operand they append, so an overlong chain stops while it is being read, not after.
void Parser::chained(const Expr& chain, const char* op) const {
    if (int(chain.a.size()) > kMaxChain)
        throw DialectError(QStringLiteral("Instrução SQL complexa demais: mais de %1 termos ligados por %2")
                               .arg(kMaxChain)
                               .arg(QString::fromLatin1(op))
                               .toStdString());
}

// A chain of one operator is one node of n operands, never a tree as deep as the chain is long.
ExprP Parser::orExpr() {
    ExprP l = andExpr();
    // A single operand is returned as it is, with no Or node around it; andExpr() and mulExpr() do
    // likewise.
    if (!isKw("OR"))
        return l;
    ExprP e = mk(Expr::Or, l->tb);
    e->s = QStringLiteral("OR");
    e->a.push_back(std::move(l));
    while (acceptKw("OR")) {
        e->a.push_back(andExpr());
        chained(*e, "OR");
    }
    e->te = p_;
    return e;
}

// Binds tighter than OR because orExpr() takes its operands from here: a OR b AND c becomes an Or
// of a and the And of b and c.
ExprP Parser::andExpr() {
    ExprP l = notExpr();
    if (!isKw("AND"))
        return l;
    ExprP e = mk(Expr::And, l->tb);
    e->s = QStringLiteral("AND");
    e->a.push_back(std::move(l));
    while (acceptKw("AND")) {
        e->a.push_back(notExpr());
        chained(*e, "AND");
    }
    e->te = p_;
    return e;
}

ExprP Parser::notExpr() {
    const int tb = p_;
    if (acceptKw("NOT")) {
        // NOT NOT a recurses here without passing through expr(), so it has to count its own
        // level. NOT covers a whole comparison: NOT a = b negates a = b.
        const Nesting n(this);
        auto e = mk(Expr::Not, tb);
        e->a.push_back(notExpr());
        e->te = p_;
        return e;
    }
    return cmpExpr();
}

ExprP Parser::cmpExpr() {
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
            // For IS NOT NULL the node keeps the kind IsNull and sets neg, as In, Like and Between
            // do for their NOT forms.
            e->neg = acceptKw("NOT");
            if (isKw("NAN") || isKw("INFINITE") || isKw("EMPTY") || isKw("OF") || isKw("A"))
                unsupported(QStringLiteral("IS ") + cur().text.toUpper());
            expectKw("NULL");
            e->a.push_back(std::move(l));
            e->te = p_;
            return e;
        }
        bool neg = false;
        // NOT is consumed only when IN, LIKE or BETWEEN follows; otherwise p_ stays on it.
        if (isKw("NOT") && (isKw("IN", 1) || isKw("LIKE", 1) || isKw("BETWEEN", 1))) {
            ++p_;
            neg = true;
        }
        if (acceptKw("IN")) {
            auto e = mk(Expr::In, tb);
            e->neg = neg;
            // a[0] is the tested value and the list follows it: x IN (1, 2) gives a = x, 1, 2.
            // With a subquery a holds x alone and sub is set.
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
            return e;
        }
        if (isKw("LIKEC") || isKw("LIKE2") || isKw("LIKE4") || isKw("REGEXP_LIKE"))
            unsupported(cur().text.toUpper());
        if (acceptKw("LIKE")) {
            auto e = mk(Expr::Like, tb);
            e->neg = neg;
            // a holds the text and the pattern, plus a third entry only when ESCAPE is written.
            e->a.push_back(std::move(l));
            e->a.push_back(addExpr());
            if (acceptKw("ESCAPE"))
                e->a.push_back(addExpr());
            e->te = p_;
            return e;
        }
        if (acceptKw("BETWEEN")) {
            auto e = mk(Expr::Between, tb);
            e->neg = neg;
            e->a.push_back(std::move(l));
            // The bounds are read with addExpr(), which stops at AND. In x BETWEEN 1 AND 5 AND y =
            // 2 the first AND is taken here, a becomes x, 1, 5, and the second AND is left for
            // andExpr().
            e->a.push_back(addExpr());
            expectKw("AND");
            e->a.push_back(addExpr());
            e->te = p_;
            return e;
        }
        if (neg)
            fail();
        static const char* const ops[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
        for (const char* op : ops) {
            if (isSym(op)) {
                ++p_;
                QString o = QString::fromLatin1(op);
                // The three spellings of "not equal" leave here as "<>", so later code has one
                // form to handle.
                if (o == QLatin1String("!=") || o == QLatin1String("^="))
                    o = QStringLiteral("<>");
                // Refuses comparisons quantified with ANY, ALL or SOME, which would otherwise be
                // taken for a name or fail without a clear reason.
                if (isKw("ANY") || isKw("ALL") || isKw("SOME"))
                    unsupported(o + QLatin1Char(' ') + cur().text.toUpper() + QStringLiteral(" (...)"));
                return bin(Expr::Cmp, o, std::move(l), addExpr());
            }
        }
        return l; // one comparison per condition, as in Oracle
    }
}

// || and + - share one precedence, left to right: a run of || is one Concat node, a run of + and - one Bin
// node whose s holds the operators in order ("+-+").
ExprP Parser::addExpr() {
    ExprP l = mulExpr();
    Expr* chain = nullptr; // the node this loop built, which the next operand may extend
    for (;;) {
        Expr::Kind k;
        QChar op;
        if (acceptSym("||")) {
            k = Expr::Concat;
            op = QLatin1Char('|');
        } else if (acceptSym("+")) {
            k = Expr::Bin;
            op = QLatin1Char('+');
        } else if (acceptSym("-")) {
            k = Expr::Bin;
            op = QLatin1Char('-');
        } else {
            return l;
        }
        ExprP r = mulExpr();
        // A new node starts when the kind of operator changes or when l came from mulExpr(): in a
        // * b + c the l is already a Bin, and appending to it would mix "+" into its "*". For a ||
        // b + c - d, Concat(a, b) becomes the first operand of a Bin with a = Concat, c, d and s =
        // "+-".
        if (!chain || chain->k != k) {
            ExprP e = mk(k, l->tb);
            e->s = k == Expr::Concat ? QStringLiteral("||") : QString();
            e->a.push_back(std::move(l));
            l = std::move(e);
            chain = l.get();
        }
        // Keeps s one character shorter than a has operands: s[i] stands between a[i] and a[i +
        // 1].
        if (k == Expr::Bin)
            chain->s += op;
        chain->a.push_back(std::move(r));
        chain->te = p_;
        chained(*chain, k == Expr::Concat ? "||" : "+ e -");
    }
}

ExprP Parser::mulExpr() {
    ExprP l = unary();
    if (!isSym("*") && !isSym("/"))
        return l;
    ExprP e = mk(Expr::Bin, l->tb);
    e->a.push_back(std::move(l));
    for (;;) {
        if (acceptSym("*"))
            e->s += QLatin1Char('*');
        else if (acceptSym("/"))
            e->s += QLatin1Char('/');
        else
            break;
        e->a.push_back(unary());
        chained(*e, "* e /");
    }
    e->te = p_;
    return e;
}

// Signs bind tighter than * and /, so -a * b is the product of Neg(a) and b. Repeated signs
// recurse without going through expr() and count their own level.
ExprP Parser::unary() {
    const int tb = p_;
    if (acceptSym("-")) {
        const Nesting n(this);
        auto e = mk(Expr::Neg, tb);
        e->a.push_back(unary());
        e->te = p_;
        return e;
    }
    if (acceptSym("+")) {
        const Nesting n(this);
        // A plus sign changes nothing and gets no node.
        return unary();
    }
    if (isKw("PRIOR"))
        unsupported(QStringLiteral("PRIOR (CONNECT BY)"));
    return primary();
}

// Reads one operand. The first token decides the branch, and the order of the tests matters: CASE,
// NULL and a DATE literal are identifiers too and must be tried before the branch for names.
ExprP Parser::primary() {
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
        // Lower-cased, so :Id and :ID give the same s.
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
            // A comma makes this a row such as (a, b), kept as a List; with one expression the
            // parentheses leave no node.
            if (isSym(",")) {
                e = mk(Expr::List, tb);
                e->a.push_back(std::move(first));
                while (acceptSym(","))
                    e->a.push_back(expr());
                expectSym(")");
            } else {
                expectSym(")");
                e = std::move(first);
                // Widens the range to the opening parenthesis, and te below covers the closing
                // one, so the tokens of (a + b) include both.
                e->tb = tb;
            }
        }
    } else if (x.type == Tk::Ident && x.text.compare(QLatin1String("CASE"), Qt::CaseInsensitive) == 0) {
        ++p_;
        e = mk(Expr::Case, tb);
        // Everything goes into a, in order: the base when hasBase, then pairs of WHEN and THEN,
        // then the ELSE when hasElse. CASE x WHEN 1 THEN 'a' ELSE 'b' END gives x, 1, 'a', 'b'.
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
    } else if (x.type == Tk::QIdent || (x.type == Tk::Ident && (!isReserved() || isSym("(", 1)))) {
        e = nameOrCall();
    } else {
        // e is still null here, so this must not return.
        fail();
    }
    e->te = p_;
    return e;
}

// Reads a dotted name and what may follow it: "(+)", arguments and OVER. te is left to primary(),
// which sets it for whatever node comes back.
ExprP Parser::nameOrCall() {
    const int tb = p_;
    std::vector<Part> parts;
    parts.push_back(name());
    while (isSym(".") && (peek().type == Tk::Ident || peek().type == Tk::QIdent)) {
        ++p_;
        parts.push_back(name());
    }
    const QString last = parts.back().norm();
    // Only the qualified, unquoted form is a sequence, as in SEQ.NEXTVAL; a column simply called
    // NEXTVAL passes.
    if (parts.size() > 1 && !parts.back().quoted &&
        (last == QLatin1String("NEXTVAL") || last == QLatin1String("CURRVAL")))
        unsupported(QStringLiteral("sequência (") + last + QLatin1Char(')'));
    // Quoted, qualified or followed by "(", these words are ordinary names: T.USER and "USER" are
    // columns, while USER alone is the pseudo-column.
    if (parts.size() == 1 && !parts[0].quoted && !isSym("(")) {
        const QString w = parts[0].text.toUpper();
        auto pseudo = [&](Expr::Kind k) {
            auto e = mk(k, tb);
            // Copies parts, as the words tested further down still need them.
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
    // Oracle's outer join mark, a.id(+). It has to be tested before the call, because the "("
    // would otherwise open an argument list.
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
    // Empty for a qualified name, so PKG.TRIM(x) skips the special syntax below and reads plain
    // arguments.
    const QString fn = e->parts.size() == 1 ? e->parts[0].norm() : QString();
    if (fn == QLatin1String("EXTRACT")) {
        // EXTRACT(field FROM value)
        if (cur().type != Tk::Ident)
            fail();
        // The field is a bare word, not an expression; it is kept in s and the value is the only
        // operand.
        e->s = cur().text.toUpper();
        ++p_;
        expectKw("FROM");
        e->a.push_back(expr());
        expectSym(")");
        return e;
    }
    if (fn == QLatin1String("CAST")) {
        // CAST(value AS type[(p[, s])])
        if (isKw("MULTISET"))
            unsupported(QStringLiteral("CAST(MULTISET ...)"));
        e->a.push_back(expr());
        expectKw("AS");
        if (cur().type != Tk::Ident)
            fail();
        e->castType = cur().text.toUpper();
        ++p_;
        // The one type name read here as two words.
        if (e->castType == QLatin1String("DOUBLE") && acceptKw("PRECISION"))
            e->castType += QLatin1String(" PRECISION");
        if (acceptSym("(")) {
            auto integer = [&] {
                bool neg = acceptSym("-");
                bool ok = false;
                // toInt() refuses a decimal such as 1.5 and a number too large for int, and ok
                // stays false when the token is no number.
                const int v = cur().type == Tk::Num ? cur().text.toInt(&ok) : 0;
                if (!ok)
                    fail();
                ++p_;
                return neg ? -v : v;
            };
            e->castP = integer();
            if (acceptSym(",")) {
                // NUMBER(10, 2) gives castP 10 and castS 2; the minus sign is there for scales
                // like NUMBER(5, -2). castHasScale tells a written scale of 0 from none.
                e->castS = integer();
                e->castHasScale = true;
            }
            if (acceptKw("CHAR"))
                e->castChars = true;
            else
                acceptKw("BYTE");
            expectSym(")");
        }
        expectSym(")");
        return e;
    }
    if (fn == QLatin1String("TRIM") && (isKw("LEADING") || isKw("TRAILING") || isKw("BOTH") || !isSym(")"))) {
        // TRIM([LEADING|TRAILING|BOTH] [c] FROM s) or TRIM(s)
        QString mode;
        if (isKw("LEADING") || isKw("TRAILING") || isKw("BOTH")) {
            mode = cur().text.toUpper();
            ++p_;
        }
        ExprP first;
        // FROM is reserved, so expr() stops ahead of it. In TRIM(BOTH FROM x) there is no
        // character and first stays null.
        if (!isKw("FROM"))
            first = expr();
        if (acceptKw("FROM")) {
            // A mode in s marks the FROM form. TRIM(LEADING '0' FROM c) gives s = "LEADING" and a
            // = c, '0'; TRIM(c) gives a = c and sets no mode, so a[0] is the text in both.
            e->s = mode.isEmpty() ? QStringLiteral("BOTH") : mode;
            e->a.push_back(expr()); // the text
            if (first)
                e->a.push_back(std::move(first)); // the character
        } else {
            // A mode word without FROM, as in TRIM(LEADING x), is an error.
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
        // COUNT(*) sets starArg and leaves a empty, which keeps it apart from a call without
        // arguments.
        if (acceptSym("*")) {
            e->starArg = true;
        } else {
            do {
                // Looks one token past the argument's name before expr() consumes it.
                if (peek(1).type == Tk::Sym && peek(1).text == QLatin1String("=>"))
                    unsupported(QStringLiteral("argumento nomeado (=>)"));
                e->a.push_back(expr());
            } while (acceptSym(","));
        }
        expectSym(")");
    }
    // Tested after the closing parenthesis, where LISTAGG(...) WITHIN GROUP and MAX(...) KEEP
    // continue.
    if (isKw("WITHIN") || isKw("KEEP"))
        unsupported(cur().text.toUpper() + QStringLiteral(" (...)"));
    if (acceptKw("OVER")) {
        // over is set even for an empty OVER (), so its presence marks an analytic call.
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
                // The frame is kept as text, not as a tree, so only words and numbers may enter
                // it: ROWS BETWEEN 2 PRECEDING AND CURRENT ROW is stored word by word in upper
                // case, joined by single spaces.
                if (cur().type != Tk::Ident && cur().type != Tk::Num)
                    unsupported(QStringLiteral("janela com expressão"));
                frame << cur().text.toUpper();
                ++p_;
            }
            e->over->frame = frame.join(QLatin1Char(' '));
        }
        // Also reports a frame that ran to the end of the text, as the loop above stops there
        // without an error.
        expectSym(")");
    }
    return e;
}

} // namespace corvanta::db::dialect
