/*
 * Prints a syntax tree of Oracle SQL, whose expressions carry types, as text for SQLite, and
 * raises Oracle's own error numbers for statements Oracle would refuse. Control runs from select
 * to block for one query block, from there to selectItems, fromItem and outerJoinFrom, and for
 * expressions to ex, which recurses and hands names to name and functions to call. The method as
 * wraps an expression in the conversion a type asks for, and exP adds parentheses by precedence.
 * Some state travels in members instead of arguments: firstAlias_ and blockAlias_ force the first
 * column's name, outerOk admits (+) marks, innerCalc_ and binPrec_ link nested arithmetic, and
 * nested_ swaps inner aggregates for column names. These are set close to the call that reads them
 * and taken or reset soon after, so the order of printing steps matters.
 */
#include "printer.h"

#include "binder.h"
#include "decimal.h"
#include "oracle_format.h"
#include "oracle_regex.h"
#include "sql_text.h"

#include <corvanta/db/dialect/dialect.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace corvanta::db::dialect {

using namespace ast;

namespace {

// A number literal as SQLite should read it: only when SQLite holds it exactly.
QString numberLiteral(const QString& text) {
    const std::optional<oracle::Decimal> d = oracle::parseDecimal(text.toStdString());
    if (!d)
        syntaxError(text);
    // The overflow test comes before the exactness test so that a number beyond Oracle's range
    // gets ORA-01426, not the message about digits that cannot be stored.
    if (oracle::overflows(*d))
        throw DialectError(QStringLiteral("ORA-01426: estouro numérico (%1)").arg(text).toStdString());
    // The stored form decides the spelling: when it is an integer the literal is printed from that
    // integer, otherwise the text goes out as the user wrote it.
    const std::optional<oracle::StoredNumber> s = oracle::storedNumber(*d);
    if (!s)
        unsupported(QStringLiteral("número de mais de 15 dígitos significativos que a base embutida não "
                                   "guarda exato (%1)")
                        .arg(text));
    // SQLite reads a plain integer beyond 64 bits, or a long fraction, as a double of its own rounding.
    return s->isInt ? QString::number(s->i) : text;
}

// Oracle's aggregate functions, by their upper-case name.
bool isAggregateName(const QString& f) {
    // The name is matched exactly, so callers pass the normalized name of a call with a single
    // part. A COUNT qualified by a schema is therefore a routine, not an aggregate.
    static const QSet<QString> aggregates = {QStringLiteral("COUNT"), QStringLiteral("SUM"),
                                             QStringLiteral("MIN"), QStringLiteral("MAX"),
                                             QStringLiteral("AVG")};
    return aggregates.contains(f);
}

// An aggregate (not analytic) call or an analytic one anywhere in e, not looking into subqueries.
bool hasCall(const Expr& e, bool analytic) {
    if (e.k == Expr::Call && e.parts.size() == 1) {
        // The flag picks one of two disjoint kinds. With analytic set, a call with an OVER clause
        // counts whatever its name; without it, only a known aggregate that has no OVER. SUM(x)
        // OVER () thus does not make a block an aggregating one.
        if (analytic ? bool(e.over) : !e.over && isAggregateName(e.parts[0].norm()))
            return true;
    }
    // The search follows the arguments alone, so neither a subquery nor the PARTITION BY and ORDER
    // BY of an OVER clause is entered. In SUM(COUNT(*)) OVER () the outer call is no plain
    // aggregate, but the COUNT(*) in its argument is found.
    return std::any_of(e.a.begin(), e.a.end(), [&](const ExprP& x) { return hasCall(*x, analytic); });
}

// An expression's text without blanks, upper case, to tell whether two are written alike.
QString sameText(const Printer& p, const Expr& e) {
    // Tokens are compared, not meaning: a + b and A+B are alike, while A+B and B+A differ, and so
    // do T.A and A. Callers that want the last pair to match compare the last name part as well.
    return p.exprText(e.tb, e.te).remove(QLatin1Char(' ')).toUpper();
}

bool isAggregateCall(const Expr& e) {
    return e.k == Expr::Call && e.parts.size() == 1 && !e.over && isAggregateName(e.parts[0].norm());
}

// An aggregate with an aggregate in its arguments: MAX(COUNT(*)).
bool hasNested(const Expr& e) {
    // The outer call must itself be a plain aggregate. SUM(COUNT(*)) OVER () is not nested in this
    // sense, because the sum is analytic and runs over the grouped rows, so such a block is
    // printed in the ordinary way.
    if (isAggregateCall(e) &&
        std::any_of(e.a.begin(), e.a.end(), [](const ExprP& x) { return hasCall(*x, false); }))
        return true;
    return std::any_of(e.a.begin(), e.a.end(), [](const ExprP& x) { return hasNested(*x); });
}

bool itemsHave(const Block& b, bool analytic) {
    // A star item may carry no expression, hence the test before the search. Only the select list
    // is examined; an aggregate that appears in HAVING alone does not count here.
    return std::any_of(b.items.begin(), b.items.end(),
                       [&](const SelItem& it) { return it.e && hasCall(*it.e, analytic); });
}

// An aggregate over every row of the result: MAX(x) OVER (), COUNT(*) OVER ().
bool isWholeWindow(const Expr& e) {
    // One argument at most is accepted because block stores it as one column per select item. An
    // argument holding an analytic call is turned down, since that call would have to run before
    // the rows are kept.
    return e.k == Expr::Call && e.parts.size() == 1 && e.over && e.over->partition.empty() &&
           e.over->order.empty() && e.over->frame.isEmpty() && isAggregateName(e.parts[0].norm()) &&
           (e.starArg ? e.a.empty() : e.a.size() == 1 && !hasCall(*e.a[0], true));
}

// A block whose analytic functions all take every row as their window, each a select item of its own,
// without grouping or stars. SQLite keeps a window's rows with all their columns and reads them twice;
// the rows kept once and the aggregates run over them are some 15% faster on a large report.
bool wholeWindowsOnly(const Block& b) {
    bool any = false;
    for (const SelItem& it : b.items) {
        if (it.star || !it.e)
            return false;
        // The window must be the whole select item. In 1 + SUM(x) OVER () the outer node is
        // arithmetic, so the item is not a whole window, yet an analytic call is found inside it
        // and the block goes the ordinary way.
        if (isWholeWindow(*it.e))
            any = true;
        else if (hasCall(*it.e, true))
            return false;
    }
    // A plain aggregate, GROUP BY or HAVING would collapse the rows before the windows see them,
    // and the rewrite in block keeps raw rows. SUM(COUNT(*)) OVER () passes the loop above and is
    // stopped here by its inner COUNT(*).
    return any && b.group.empty() && !b.having && !itemsHave(b, false);
}

// The SQLite aggregate an Oracle one runs as: SUM and AVG add in decimal, as NUMBER does.
QString aggregateFunction(const QString& f) {
    // The function call sends window functions such as ROW_NUMBER through here too; they come back
    // unchanged, as do COUNT, MIN and MAX.
    return f == QLatin1String("SUM") || f == QLatin1String("AVG") ? QLatin1String("ORA_") + f : f;
}

// A higher number binds tighter, and exP puts parentheses around whatever is below the level its
// caller asks for. An OR (1) under an AND, which asks for 3, becomes (x OR y), while a NOT (3)
// stays bare. Level 11 is for text that closes itself: names, calls, CASE ... END, and
// concatenation, which is printed as a call. Callers ask for 5 to get an operand of a comparison,
// one above the comparisons themselves.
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
        return 7; // exP knows better: see binPrec_
    case Expr::Neg:
        return 10;
    default:
        return 11;
    }
}

QString typeName(Type t) {
    switch (t) {
    case Type::Number:
        return QStringLiteral("NUMBER");
    case Type::Date:
        return QStringLiteral("DATE");
    case Type::Text:
        return QStringLiteral("CHAR");
    case Type::Unknown:
        break;
    }
    return QStringLiteral("?");
}

// The type two values are compared in, by Oracle's rules: a date wins over text, a number over text.
// Unknown when nothing is to convert (same type, or text against an unknown type).
Type commonType(Type x, Type y) {
    if (x == y)
        return x;
    // Unknown has two meanings for the caller: a date against a number, which cannot be
    // reconciled, and text against an unknown type, where nothing needs converting. The caller
    // must look at the two inputs to tell them apart, as compared does before it raises an error.
    if (x == Type::Date || y == Type::Date)
        return (x == Type::Number || y == Type::Number) ? Type::Unknown : Type::Date;
    if (x == Type::Number || y == Type::Number)
        return Type::Number;
    return Type::Unknown;
}

// This one test serves both directions: condition demands that it holds, for WHERE, HAVING and ON,
// and value demands that it does not, for operands and arguments. A kind of expression added to
// the tree as a truth value has to be listed here or both checks misjudge it.
bool isCondition(const Expr& e) {
    switch (e.k) {
    case Expr::Cmp:
    case Expr::And:
    case Expr::Or:
    case Expr::Not:
    case Expr::In:
    case Expr::Between:
    case Expr::Like:
    case Expr::IsNull:
    case Expr::Exists:
        return true;
    case Expr::Call: // a condition Oracle has, so that the call names itself when it is refused
        return e.parts.size() == 1 && e.parts[0].norm() == QLatin1String("REGEXP_LIKE");
    default:
        return false;
    }
}

// For these names call writes a date argument as text in any position, and a number only in the
// positions that textArguments marks.
bool isTextFunction(const QString& f) {
    static const QSet<QString> fs = {
        QStringLiteral("SUBSTR"),  QStringLiteral("INSTR"), QStringLiteral("LENGTH"),
        QStringLiteral("UPPER"),   QStringLiteral("LOWER"), QStringLiteral("INITCAP"),
        QStringLiteral("TRIM"),    QStringLiteral("LTRIM"), QStringLiteral("RTRIM"),
        QStringLiteral("REPLACE"), QStringLiteral("LPAD"),  QStringLiteral("RPAD"),
        QStringLiteral("CONCAT")};
    return fs.contains(f);
}

// The argument positions of a character function that take text (bit i: argument i); the others are
// numbers (positions, lengths).
unsigned textArguments(const QString& f) {
    // LPAD(12.5, 8, 0) shows the mask at work: 5 is binary 101, so arguments 0 and 2 are written
    // as text and the length 8 stays a number. The mask 3 covers the first two arguments, 7 the
    // first three, and 1 the first alone.
    if (f == QLatin1String("INSTR") || f == QLatin1String("TRIM") || f == QLatin1String("LTRIM") ||
        f == QLatin1String("RTRIM") || f == QLatin1String("CONCAT"))
        return 3;
    if (f == QLatin1String("REPLACE"))
        return 7;
    if (f == QLatin1String("LPAD") || f == QLatin1String("RPAD"))
        return 5;
    return 1;
}

} // namespace

// Sorts the columns of one condition into those marked with (+) and the plain ones. The results
// only accumulate, so the caller hands in empty vectors and flags set to false. A subquery is not
// entered; its presence alone is recorded in sub.
void Printer::names(const Expr* e, std::vector<const Expr*>& marked, std::vector<const Expr*>& plain,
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
    // The flag passes down the tree, so a (+) at any depth below OR, IN or NOT is reported through
    // badPlace, even with a comparison or a function call between them.
    const bool under = underOrIn || e->k == Expr::Or || e->k == Expr::In || e->k == Expr::Not;
    for (const ExprP& a : e->a)
        names(a.get(), marked, plain, sub, badPlace, under);
}

// Rewrites Oracle's (+) joins as LEFT JOINs and returns the FROM list without the word FROM.
// Conditions without a mark are handed back in where for the caller to print. Quoting aside, FROM
// a, b WHERE a.id = b.id(+) AND a.x = 1 returns a LEFT JOIN b ON a.id = b.id, with a.x = 1 left
// over for WHERE.
QString Printer::outerJoinFrom(const Block& b, const Scope& sc, const std::vector<const Expr*>& conds,
                               std::vector<const Expr*>& where) {
    for (const FromItem& f : b.from)
        if (!f.join.isEmpty())
            unsupported(QStringLiteral("junção externa (+) misturada com JOIN"));
    // What is known of one optional table: the conditions that go into its ON clause, and the
    // other tables those conditions read, which must stand before it in the FROM list.
    struct Outer {
        std::vector<const Expr*> on;
        std::set<const FromItem*> deps;
    };
    // The key is the address of the item inside b.from, the same address that ownerInBlock returns
    // through the scope. Scope and block must therefore refer to the same vector.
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
        // The marks of one condition must agree on a single table, since the condition can go into
        // one ON clause only. That table is x.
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
        // The unmarked columns tell which tables must already be joined. A condition such as
        // b.kind(+) = 1 has none: it still moves to the ON clause of b, because in WHERE it would
        // drop the rows that found no partner, but it gives no table to join to.
        for (const Expr* n : plain) {
            if (n->parts.size() < 2)
                unsupported(QStringLiteral("coluna sem tabela em condição de junção externa (+)"));
            const FromItem* owner = ownerInBlock(*n, &sc);
            if (!owner) {
                if (!lookup(sc.parent, n->parts[0]) &&
                    !(n->parts.size() == 3 && lookupTable(sc.parent, n->parts[0], n->parts[1])))
                    unsupported(
                        QStringLiteral("coluna de tabela desconhecida em condição de junção externa (+)"));
                continue; // a column of an outer query: a constant here
            }
            // A column of the optional table itself is no dependency. Recording it would make the
            // table wait for its own placement, and the ordering loop would report a cycle.
            if (owner != x)
                o.deps.insert(owner);
        }
    }
    std::vector<const FromItem*> order;
    std::set<const FromItem*> placed;
    // Tables without a mark are the preserved side. They keep their written order and come first,
    // so the joins that follow may refer to them.
    for (const FromItem& f : b.from)
        if (!outer.count(&f)) {
            order.push_back(&f);
            placed.insert(&f);
        }
    if (order.empty())
        unsupported(QStringLiteral("junções externas (+) em ciclo"));
    // An optional table needs at least one other table to be joined to. With only b.kind(+) = 1 to
    // go by, deps stays empty and the query is refused.
    for (auto& [item, o] : outer)
        if (o.deps.empty())
            unsupported(QStringLiteral("junção externa (+) sem tabela preservada"));
    const size_t inner = order.size();
    // Places the optional tables so that each follows the ones its conditions read. Every pass
    // takes the first ready table in written order and starts over. For FROM c, b, a with a.x =
    // b.x(+) and b.y = c.y(+), a is there already, c must wait for b, so b is placed next and c
    // last. A pass that places nothing means the rest wait for one another.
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
        // SQLite reads commas and LEFT JOIN from left to right with equal binding, so an ON clause
        // can name a table listed earlier, whether a comma or a join brought it in.
        if (i < inner) {
            if (i > 0)
                out += QLatin1String(", ");
            out += fromItem(*order[i], &sc);
            continue;
        }
        QStringList on;
        // Marks are accepted only while these conditions are printed; name refuses a marked column
        // at other times. The mark itself is not written, as LEFT JOIN now says the same. Level 3
        // puts an OR into parentheses before the terms are joined by AND.
        outerOk = true;
        for (const Expr* c : outer[order[i]].on)
            on << exP(*c, &sc, 3);
        outerOk = false;
        out += QLatin1String(" LEFT JOIN ") + fromItem(*order[i], &sc) + QLatin1String(" ON ") +
               on.join(QLatin1String(" AND "));
    }
    return out;
}

// Prints a whole query: WITH clause, blocks with their set operators, then ORDER BY. The parent
// scope is that of the enclosing query, through which correlated names are resolved; it is null at
// the outermost level. The checks come before the blocks are printed, so their errors win over
// those found while printing.
QString Printer::select(const Select& s, const Scope* parent) {
    // The forced name is taken at once and the member emptied. Otherwise the queries of the WITH
    // clause, printed first through this same method, would use it up.
    const QString forced = std::exchange(firstAlias_, QString());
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
            // A WITH query is printed against the parent scope, so the tables of the main query's
            // FROM are not visible in it.
            ctes << x + QLatin1String(" AS (") + select(*c.q, parent) + QLatin1Char(')');
        }
        out = QLatin1String("WITH ") + ctes.join(QLatin1String(", ")) + QLatin1Char(' ');
    }
    // A LIMIT at the end of the text acts after ORDER BY and on the whole UNION, whereas ROWNUM
    // acts inside its own block. The plain form is therefore offered only to a lone block without
    // ordering.
    const bool single = s.blocks.size() == 1 && s.order.empty();
    // Oracle checks before running: one type per column of a UNION (ORA-01790), and a DISTINCT query
    // ordered only by what it selects (ORA-01791).
    if (s.blocks.size() > 1 && !s.blocks[0].paren) {
        for (size_t i = 1; i < s.blocks.size(); ++i) {
            const Block& b = s.blocks[i];
            // Blocks are paired with the first one by position, which needs equal counts of items.
            // Parenthesized blocks and unequal lists are passed over.
            if (b.paren || b.items.size() != s.blocks[0].items.size())
                continue;
            for (size_t c = 0; c < b.items.size(); ++c) {
                const SelItem &x = s.blocks[0].items[c], &y = b.items[c];
                // A star stands for a number of columns not known here, so positions after it no
                // longer pair up and the comparison of this block ends.
                if (x.star || y.star)
                    break;
                if (x.e->type != Type::Unknown && y.e->type != Type::Unknown && x.e->type != y.e->type &&
                    x.e->k != Expr::Null && y.e->k != Expr::Null)
                    throw DialectError(
                        QStringLiteral("ORA-01790: a expressão deve ter o mesmo tipo de dado da "
                                       "expressão correspondente (%1)")
                            .arg(exprText(y.tb, y.te))
                            .toStdString());
            }
        }
    }
    if (s.blocks.size() == 1 && !s.blocks[0].paren && s.blocks[0].distinct) {
        const Block& b = s.blocks[0];
        for (const OrderItem& o : s.order) {
            // A number in ORDER BY is the position of a selected column, as in ORDER BY 2, so it
            // refers to something selected by its nature.
            if (o.e->k == Expr::Num)
                continue;
            const QString text = sameText(*this, *o.e);
            // An ordering item is accepted on the first match: a star, which may include it; the
            // item's alias; the same column name with or without a table in front, so t.id matches
            // id; or the same text. The tests lean towards accepting.
            const bool selected = std::any_of(b.items.begin(), b.items.end(), [&](const SelItem& it) {
                if (it.star)
                    return true;
                if (!it.alias.text.isEmpty() && o.e->k == Expr::Name && o.e->parts.size() == 1 &&
                    sameName(it.alias, o.e->parts[0]))
                    return true;
                if (it.e->k == Expr::Name && o.e->k == Expr::Name &&
                    sameName(it.e->parts.back(), o.e->parts.back()))
                    return true;
                return sameText(*this, *it.e) == text;
            });
            if (!selected)
                throw DialectError(QStringLiteral("ORA-01791: não é uma expressão SELECTed (%1)")
                                       .arg(exprText(o.e->tb, o.e->te))
                                       .toStdString());
        }
    }
    // With nested aggregates block wraps its result in an outer SELECT that reads from a subquery.
    // The tables that the ordering expressions name are inside that subquery and cannot be reached
    // from an ORDER BY at the end.
    if (!s.order.empty() && s.blocks.size() == 1 && !s.blocks[0].paren &&
        std::any_of(s.blocks[0].items.begin(), s.blocks[0].items.end(),
                    [](const SelItem& it) { return it.e && hasNested(*it.e); }))
        unsupported(QStringLiteral("ORDER BY com agregação aninhada"));
    for (size_t i = 0; i < s.blocks.size(); ++i) {
        // Only the first block gets the forced name, because SQLite names the columns of a
        // compound after its first SELECT.
        if (i == 0)
            blockAlias_ = forced;
        if (i > 0) {
            const QString op = s.ops[int(i - 1)];
            out += QLatin1Char(' ') + (op == QLatin1String("MINUS") ? QStringLiteral("EXCEPT") : op) +
                   QLatin1Char(' ');
        }
        QString limit;
        // The limit pointer is an offer: block may fill it, and a null one makes it limit the rows
        // in a subquery. The last argument tells the block that its text is the whole of this
        // query, so that it may open with a WITH of its own. After a WITH clause already printed,
        // or between set operators, that would not parse.
        out += block(s.blocks[i], parent, single ? &limit : nullptr, single && s.with.empty());
        // OFFSET 0: SQLite 3.40 flattens a compound under a bare LIMIT and then orders before limiting.
        if (!limit.isEmpty())
            out += QLatin1String(" LIMIT ") + limit + QLatin1String(" OFFSET 0");
    }
    if (!s.order.empty()) {
        // The scope that block built is gone by now, so one is made again from the first block's
        // tables for the ordering expressions. A parenthesized first block offers no tables of its
        // own.
        Scope sc;
        sc.parent = parent;
        if (!s.blocks[0].paren)
            addItems(sc, s.blocks[0].from);
        out += QLatin1String(" ORDER BY ") + orderList(s.order, &sc);
    }
    return out;
}

QString Printer::exP(const Expr& e, const Scope* sc, int minPrec) {
    // The text must be printed before the precedence is read. While printing, ex leaves the
    // precedence of the outermost arithmetic in binPrec_, after that of the inner ones. For
    // example, a + b ends as ORA_CALC('+', a, b) at level 11 and needs no parentheses, although
    // the tree still calls it a sum.
    const QString x = ex(e, sc);
    // Arithmetic ends as an operator or as a function call, as its last step decided.
    const int prec = e.k == Expr::Bin ? binPrec_ : precOf(e);
    return prec < minPrec ? QLatin1Char('(') + x + QLatin1Char(')') : x;
}

QString Printer::tableName(const std::vector<Part>& n) {
    if (n.size() == 1)
        return ident(n[0]);
    // Schema and object become a single SQLite name. A schema that isSchema does not know is
    // refused with the name in the message, not passed on as if it were an attached database.
    if (n.size() == 2 && isSchema(n[0]))
        return sqliteName({n[0].norm(), n[1].norm()});
    QStringList w;
    for (const Part& p : n)
        w << p.norm();
    unsupported(QStringLiteral("nome de objeto fora dos esquemas conhecidos (") + w.join(QLatin1Char('.')) +
                QLatin1Char(')'));
}

void Printer::addItems(Scope& sc, const std::vector<FromItem>& from) {
    // The scope holds addresses into the block's own vector. That vector must outlive the scope
    // and must not grow or move while printing goes on.
    for (const FromItem& f : from)
        sc.items.push_back(&f);
}

QString Printer::orderList(const std::vector<OrderItem>& v, const Scope* sc) {
    QStringList out;
    for (const OrderItem& o : v) {
        QString x = ex(*o.e, sc);
        // SQLite takes null as the smallest value, which gives the reverse of Oracle's order in
        // both directions. So a NULLS clause is written for each item even if the query has none:
        // ORDER BY a becomes a NULLS LAST, and a DESC becomes a DESC NULLS FIRST.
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

// Finds the FROM item that a qualifier names, going from the innermost scope outwards, so that an
// inner table hides an outer one of the same name. The result carries the qualifier as it must be
// printed. With thisBlockOnly the search ends after the first scope. No match gives an empty
// result, which is not an error here.
std::optional<Printer::Resolved> Printer::lookup(const Scope* sc, const Part& q, bool thisBlockOnly) {
    for (; sc; sc = sc->parent) {
        for (const FromItem* it : sc->items) {
            // A table with an alias answers to the alias alone, as in Oracle. A subquery or table
            // function without an alias cannot be named, so it is skipped.
            if (!it->alias.text.isEmpty()) {
                if (sameName(it->alias, q))
                    return Resolved{it, ident(it->alias)};
            } else if (it->k == FromItem::Table && sameName(it->name.back(), q)) {
                // The qualifier is printed from the item, not from the query: T.ID on a table
                // listed as SCHEMA.T needs the joined name under which SQLite knows that table.
                return Resolved{it, tableName(it->name)};
            }
        }
        if (thisBlockOnly)
            break;
    }
    return std::nullopt;
}

// Finds a table that was listed with its schema and without an alias. The method name uses it to
// tell a column written schema.table.column from a routine written schema.package.routine.
const FromItem* Printer::lookupTable(const Scope* sc, const Part& schema, const Part& table) {
    for (; sc; sc = sc->parent)
        for (const FromItem* it : sc->items)
            if (it->k == FromItem::Table && it->alias.text.isEmpty() && it->name.size() == 2 &&
                sameName(it->name[0], schema) && sameName(it->name[1], table))
                return it;
    return nullptr;
}

// Tells which table of this very block owns a qualified column, and returns null for a bare name
// or for a table of an outer query. The scope must not be null, since the three-part case reads it
// directly.
const FromItem* Printer::ownerInBlock(const Expr& name, const Scope* sc) {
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

QString Printer::name(const Expr& e, const Scope* sc) {
    if (e.outer && !outerOk)
        unsupported(QStringLiteral("junção externa (+) fora de uma condição simples do WHERE"));
    const auto& p = e.parts;
    if (p.size() == 1)
        return ident(p[0]);
    // A table or alias in scope is tried before a schema, so an alias spelled like a schema still
    // means the table. If it is a schema, the name is a routine called without arguments, which
    // Oracle writes without parentheses and SQLite needs with them. Otherwise the two parts go out
    // as written.
    if (p.size() == 2) {
        if (auto r = lookup(sc, p[0]))
            return r->qual + QLatin1Char('.') + ident(p[1]);
        if (isSchema(p[0]))
            return sqliteName({p[0].norm(), p[1].norm()}) + QLatin1String("()");
        return ident(p[0]) + QLatin1Char('.') + ident(p[1]);
    }
    // Three parts are a column if that table is in scope with its schema, and a package routine
    // without arguments if not.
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

// Rebuilds an expression's source from its tokens, from tb up to but not including te, in upper
// case and without the blanks between tokens. The text serves error messages, the comparison in
// sameText, and the name of a column that has no alias, which is how Oracle names such a column.
QString Printer::exprText(int tb, int te) const {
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

QString Printer::selectList(const Block& b, const Scope* sc, bool starInFromOrder) {
    QStringList out;
    // An empty name marks a star item, which takes no AS.
    for (const Printer::Item& it : selectItems(b, sc, starInFromOrder))
        out << (it.name.isEmpty() ? it.sql : it.sql + QLatin1String(" AS ") + quoteName(it.name));
    return out.join(QLatin1String(", "));
}

std::vector<Printer::Item> Printer::selectItems(const Block& b, const Scope* sc, bool starInFromOrder,
                                                bool printWindows) {
    std::vector<Item> out;
    // The forced name is taken before any item is printed, because printing an item may print a
    // subquery whose own block would otherwise pick it up.
    const QString forced = std::exchange(blockAlias_, QString());
    for (const SelItem& it : b.items) {
        if (it.star) {
            if (it.starQual.empty() && starInFromOrder) {
                // The (+) rewrite reorders the FROM items; Oracle's * keeps the order written.
                for (const FromItem& f : b.from) {
                    if (!f.alias.text.isEmpty())
                        out.push_back({ident(f.alias) + QLatin1String(".*"), {}});
                    else if (f.k == FromItem::Table && !f.dual)
                        out.push_back({tableName(f.name) + QLatin1String(".*"), {}});
                    else
                        unsupported(
                            QStringLiteral("SELECT * de subconsulta sem apelido com junção externa (+)"));
                }
            } else if (it.starQual.empty()) {
                out.push_back({QStringLiteral("*"), {}});
            } else if (it.starQual.size() == 1) {
                auto r = lookup(sc, it.starQual[0], true);
                out.push_back({(r ? r->qual : ident(it.starQual[0])) + QLatin1String(".*"), {}});
            } else {
                out.push_back({tableName(it.starQual) + QLatin1String(".*"), {}});
            }
            continue;
        }
        if (isCondition(*it.e)) // Oracle reads "select 1 = 1" as a missing FROM
            throw DialectError(
                QStringLiteral("ORA-00923: palavra-chave FROM não localizada onde esperada (%1)")
                    .arg(exprText(it.tb, it.te))
                    .toStdString());
        // Each expression gets a name of its own, because SQLite promises none for a column
        // without AS. The order is: the forced name for the first item, the alias, the last part
        // of a column name, the word SYSDATE or USER, and finally the expression's text, so that
        // sum( v ) is called SUM(V).
        QString alias;
        if (!forced.isEmpty() && &it == &b.items.front())
            alias = forced;
        else if (!it.alias.text.isEmpty())
            alias = it.alias.norm();
        else if (it.e->k == Expr::Name)
            alias = it.e->parts.back().norm();
        else if (it.e->k == Expr::Sysdate || it.e->k == Expr::User)
            alias = it.e->parts[0].norm();
        else
            alias = exprText(it.tb, it.te);
        // Unprinted, a whole-result window leaves its argument to whoever runs it over the rows.
        out.push_back({printWindows || !isWholeWindow(*it.e) ? ex(*it.e, sc) : QString(), alias});
    }
    return out;
}

QString Printer::fromItem(const FromItem& f, const Scope* sc) {
    QString x;
    if (f.k == FromItem::Table) {
        // DUAL becomes a subquery of one row with the column DUMMY. Without an alias it is named
        // DUAL here; with one, the common code at the end adds it.
        if (f.dual)
            x = QStringLiteral("(SELECT 'X' AS DUMMY)") +
                (f.alias.text.isEmpty() ? QStringLiteral(" AS DUAL") : QString());
        else
            x = tableName(f.name);
    } else if (f.k == FromItem::Sub) {
        // The inline view is printed against the parent scope, so it does not see its neighbours
        // in the same FROM.
        x = QLatin1Char('(') + select(*f.sub, sc->parent) + QLatin1Char(')');
    } else {
        const Expr& c = *f.func;
        if (c.parts.size() > 3 || !isSchema(c.parts[0]))
            unsupported(QStringLiteral("TABLE() de função fora dos esquemas conhecidos"));
        QStringList names, args;
        for (const Part& p : c.parts)
            names << p.norm();
        // The arguments of a table function are printed in this block's scope, unlike an inline
        // view, so they can refer to the other FROM items.
        for (const ExprP& a : c.a)
            args << ex(*a, sc);
        x = sqliteName(names) + QLatin1Char('(') + args.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    if (!f.alias.text.isEmpty())
        x += QLatin1String(" AS ") + ident(f.alias);
    return x;
}

// Splits a condition at its ANDs, however they are nested, and keeps the order: a AND (b AND c)
// gives a, b, c. An OR stays one piece. This lets block treat join marks and ROWNUM one term at a
// time.
void Printer::conjuncts(const Expr* e, std::vector<const Expr*>& out) {
    if (e->k == Expr::And) {
        for (const ExprP& a : e->a)
            conjuncts(a.get(), out);
    } else {
        out.push_back(e);
    }
}

bool Printer::hasMarker(const Expr* e) {
    if (e->k == Expr::Name && e->outer)
        return true;
    // Only arguments are followed, so a (+) inside a subquery is not seen. It belongs to the block
    // of that subquery.
    for (const ExprP& a : e->a)
        if (hasMarker(a.get()))
            return true;
    return false;
}

// Prints one query block. A non-null limit may receive a row limit for the caller to append, and
// alone allows a form that opens with WITH. The order inside is checks first, then ROWNUM taken
// out of the conditions, then select list, FROM, WHERE, GROUP BY and HAVING, and last the outer
// query that nested aggregates or whole-result windows need.
QString Printer::block(const Block& b, const Scope* parent, QString* limit, bool alone) {
    const QString alias = std::exchange(blockAlias_, QString()); // printing FROM items may reset it
    // SQLite does not accept a parenthesized query as a member of a compound, so it is wrapped in
    // a SELECT. The forced name is passed on to the inner query, and the star carries it outwards.
    if (b.paren) {
        firstAlias_ = alias;
        return QLatin1String("SELECT * FROM (") + select(*b.paren, parent) + QLatin1Char(')');
    }
    Scope sc;
    sc.parent = parent;
    addItems(sc, b.from);

    std::vector<const Expr*> conds;
    if (b.where) {
        // The condition is checked as a whole before it is split, so a WHERE that is a mere value
        // fails with ORA-00920 instead of being printed; SQLite would take a number there as true
        // or false.
        condition(*b.where);
        conjuncts(b.where.get(), conds);
    }
    if (b.having)
        condition(*b.having);
    for (const FromItem& f : b.from)
        if (f.on)
            condition(*f.on);

    // Oracle checks grouping before running: a selected column outside an aggregate must be grouped
    // (ORA-00979), and without GROUP BY an aggregate takes every column with it (ORA-00937).
    const bool grouped = !b.group.empty();
    if (grouped || itemsHave(b, false)) {
        QSet<QString> groupTexts, groupNames;
        for (const ExprP& g : b.group) {
            groupTexts << sameText(*this, *g);
            if (g->k == Expr::Name)
                groupNames << g->parts.back().norm();
        }
        // Decides whether a name is surely a column of this block. A bare name counts only if a
        // FROM item with known columns lists it; a column of an outer query is constant here and
        // needs no grouping. In doubt the answer is no, and no error is raised.
        auto localColumn = [&](const Expr& e) {
            if (e.parts.size() > 1)
                return ownerInBlock(e, &sc) != nullptr;
            return std::any_of(b.from.begin(), b.from.end(), [&](const FromItem& f) {
                return f.colsKnown && std::any_of(f.cols.begin(), f.cols.end(), [&](const Column& c) {
                           return c.name.compare(e.parts[0].norm(), Qt::CaseInsensitive) == 0;
                       });
            });
        };
        // Returns the first column that is neither grouped nor inside an aggregate, or null if
        // there is none. The whole expression is compared before its parts: with GROUP BY
        // UPPER(name), the item UPPER(name) || 'x' passes, because the search stops at the grouped
        // call and never reaches name.
        std::function<const Expr*(const Expr&)> loose = [&](const Expr& e) -> const Expr* {
            if (isAggregateCall(e) || e.over || e.k == Expr::Sub || e.k == Expr::Exists)
                return nullptr;
            if (grouped && groupTexts.contains(sameText(*this, e)))
                return nullptr;
            // A grouped column matches by its last name part too, so GROUP BY t.dept covers a
            // selected dept.
            if (e.k == Expr::Name)
                return (grouped && groupNames.contains(e.parts.back().norm())) || !localColumn(e) ? nullptr
                                                                                                  : &e;
            for (const ExprP& a : e.a)
                if (const Expr* x = loose(*a))
                    return x;
            return nullptr;
        };
        for (const SelItem& it : b.items) {
            if (it.star || !it.e)
                continue;
            if (const Expr* x = loose(*it.e))
                throw DialectError(
                    (grouped ? QStringLiteral("ORA-00979: não é uma expressão GROUP BY (%1)")
                             : QStringLiteral("ORA-00937: não é uma função de grupo de grupo único (%1)"))
                        .arg(exprText(x->tb, x->te))
                        .toStdString());
        }
    }

    // Nested aggregates (MAX(COUNT(*)) ... GROUP BY): the inner ones per group in a subquery, the outer
    // ones over its rows, one row in all.
    std::vector<const Expr*> inner;
    const bool nested = std::any_of(b.items.begin(), b.items.end(),
                                    [](const SelItem& it) { return it.e && hasNested(*it.e); });
    if (nested) {
        if (b.group.empty())
            throw DialectError("ORA-00978: função de grupo aninhada sem GROUP BY");
        if (b.having && hasNested(*b.having))
            unsupported(QStringLiteral("agregação aninhada no HAVING"));
        // Collects the inner aggregates and refuses forms that cannot be split in two levels. For
        // MAX(COUNT(*)), the MAX is met with inOuter false and has an aggregate inside, so its
        // argument is walked with inOuter true and COUNT(*) is stored. A third level gives
        // ORA-00935. A column is refused on both levels unless it is inside an inner aggregate,
        // where the walk does not go.
        std::function<void(const Expr&, bool)> walk = [&](const Expr& e, bool inOuter) {
            if (e.over || e.k == Expr::Sub || e.k == Expr::Exists)
                unsupported(QStringLiteral("agregação aninhada com %1").arg(exprText(e.tb, e.te)));
            if (isAggregateCall(e)) {
                const bool hasInner =
                    std::any_of(e.a.begin(), e.a.end(), [](const ExprP& x) { return hasCall(*x, false); });
                if (inOuter) {
                    if (hasInner)
                        throw DialectError(
                            QStringLiteral("ORA-00935: função de grupo aninhada profundamente demais (%1)")
                                .arg(exprText(e.tb, e.te))
                                .toStdString());
                    // The address of the node is kept, as it later serves as the key in nested_
                    // when the same tree is printed a second time.
                    inner.push_back(&e);
                    return;
                }
                if (!hasInner)
                    unsupported(QStringLiteral("agregação simples ao lado de agregação aninhada (%1)")
                                    .arg(exprText(e.tb, e.te)));
                for (const ExprP& a : e.a)
                    walk(*a, true);
                return;
            }
            if (e.k == Expr::Name) {
                if (!inOuter)
                    throw DialectError(
                        QStringLiteral("ORA-00937: não é uma função de grupo de grupo único (%1)")
                            .arg(exprText(e.tb, e.te))
                            .toStdString());
                unsupported(
                    QStringLiteral("coluna fora da agregação interna (%1)").arg(exprText(e.tb, e.te)));
            }
            for (const ExprP& a : e.a)
                walk(*a, inOuter);
        };
        for (const SelItem& it : b.items) {
            if (it.star)
                throw DialectError("ORA-00937: não é uma função de grupo de grupo único (*)");
            walk(*it.e, false);
        }
    }

    // ROWNUM limits rows before any ordering, grouping or analytic function: the plain form becomes LIMIT,
    // any other the FROM item's rows limited in a subquery.
    QString rownum;
    std::vector<const Expr*> kept;
    for (const Expr* c : conds) {
        // Only the terms joined by AND at the top are looked at. ROWNUM in another place, such as
        // the select list or below an OR, reaches ex and is refused there.
        const bool rn = c->k == Expr::Cmp && (c->a[0]->k == Expr::Rownum || c->a[1]->k == Expr::Rownum);
        if (!rn) {
            kept.push_back(c);
            continue;
        }
        const bool left = c->a[0]->k == Expr::Rownum;
        const Expr& v = left ? *c->a[1] : *c->a[0];
        QString op = c->s;
        // With ROWNUM on the right the comparison is turned round, so 10 >= ROWNUM is treated as
        // ROWNUM <= 10. Equality stays as it is.
        if (!left)
            op = op == QLatin1String("<")    ? QStringLiteral(">")
                 : op == QLatin1String(">")  ? QStringLiteral("<")
                 : op == QLatin1String("<=") ? QStringLiteral(">=")
                 : op == QLatin1String(">=") ? QStringLiteral("<=")
                                             : op;
        // Accepted is a single ROWNUM term against a number or a parameter, with <=, < or = 1.
        // These mean the first rows of the result, which a LIMIT can express.
        if (!rownum.isEmpty() || (v.k != Expr::Num && v.k != Expr::Param) ||
            !(op == QLatin1String("<=") || op == QLatin1String("<") ||
              (op == QLatin1String("=") && v.s == QLatin1String("1"))))
            unsupported(QStringLiteral("ROWNUM"));
        // ROWNUM < 10 prints as (10) - 1 and so keeps nine rows; ROWNUM <= 10 and ROWNUM = 1 use
        // the value itself.
        rownum =
            op == QLatin1String("<") ? QLatin1Char('(') + ex(v, &sc) + QLatin1String(") - 1") : ex(v, &sc);
    }
    conds = kept;
    QString limitedFrom;
    if (!rownum.isEmpty()) {
        const bool plain = limit && limit->isEmpty() && !b.distinct && b.group.empty() && !b.having &&
                           !itemsHave(b, false) && !itemsHave(b, true);
        if (plain) {
            *limit = rownum;
        } else {
            // Here the rows are limited inside a subquery that takes the place of the FROM item,
            // which works for a single table or inline view only. With a join, or with (+), there
            // is no one item to put into it.
            if (b.from.size() != 1 || b.from[0].k == FromItem::Func ||
                std::any_of(conds.begin(), conds.end(), [](const Expr* c) { return hasMarker(c); }))
                unsupported(QStringLiteral("ROWNUM com junção e agregação, DISTINCT, ORDER BY ou UNION"));
            const FromItem& f = b.from[0];
            // The other conditions move inside, since Oracle numbers only the rows that pass them.
            // Quoting aside, SELECT COUNT(*) FROM t WHERE a = 1 AND ROWNUM <= 5 reads FROM (SELECT
            // * FROM t WHERE a = 1 LIMIT 5 OFFSET 0) AS t. The list is emptied afterwards, or the
            // conditions would be printed again outside.
            QStringList w;
            for (const Expr* c : conds)
                w << exP(*c, &sc, 3);
            // The same name outside as inside, so the select list reads it as before.
            const QString name = !f.alias.text.isEmpty()  ? ident(f.alias)
                                 : f.dual                 ? QStringLiteral("DUAL")
                                 : f.k == FromItem::Table ? tableName(f.name)
                                                          : QString();
            limitedFrom =
                QLatin1String("(SELECT * FROM ") + fromItem(f, &sc) +
                (w.isEmpty() ? QString() : QLatin1String(" WHERE ") + w.join(QLatin1String(" AND "))) +
                QLatin1String(" LIMIT ") + rownum + QLatin1String(" OFFSET 0)") +
                (name.isEmpty() ? QString() : QLatin1String(" AS ") + name);
            conds.clear();
        }
    }

    const bool anyMarker =
        std::any_of(conds.begin(), conds.end(), [](const Expr* c) { return hasMarker(c); });
    // The rows once, as a statement of their own (it leads with WITH), then the aggregates over them.
    const bool whole = alone && !nested && rownum.isEmpty() && wholeWindowsOnly(b);
    std::vector<Item> items;
    QString out = QStringLiteral("SELECT ");
    // For nested aggregates and whole windows DISTINCT waits for the outer SELECT written further
    // down. Applied here it would remove rows before the aggregates count them.
    if (b.distinct && !nested && !whole)
        out += QLatin1String("DISTINCT ");
    if (whole) {
        // The forced name is set again right before the select list is printed, since selectItems
        // takes it on entry.
        blockAlias_ = alias;
        items = selectItems(b, &sc, false, false);
        QStringList cols;
        for (size_t i = 0; i < items.size(); ++i) {
            const Expr& e = *b.items[i].e;
            // Each item's column is named after its index. For id, SUM(v) OVER (), COUNT(*) OVER
            // () the list is id AS ORA_C0, v AS ORA_C1, and nothing for the star, which needs rows
            // but no value. If no item leaves a column, a NULL column keeps the SELECT valid.
            const QString sql = !isWholeWindow(e) ? items[i].sql : e.starArg ? QString() : ex(*e.a[0], &sc);
            if (!sql.isEmpty())
                cols << sql + QLatin1String(" AS ORA_C") + QString::number(i);
        }
        out += cols.isEmpty() ? QStringLiteral("NULL AS ORA_C") : cols.join(QLatin1String(", "));
    } else if (nested) {
        QStringList cols;
        // The inner aggregates become the columns ORA_N0, ORA_N1 and so on of the grouped query;
        // the select list itself is printed later, over these columns.
        for (size_t k = 0; k < inner.size(); ++k)
            cols << ex(*inner[k], &sc) + QLatin1String(" AS ORA_N") + QString::number(k);
        out += cols.join(QLatin1String(", "));
    } else {
        blockAlias_ = alias;
        out += selectList(b, &sc, anyMarker && b.from.size() > 1);
    }

    std::vector<const Expr*> where;
    if (anyMarker) {
        // This call also fills where with the conditions that carry no mark. The limited form
        // below cannot meet this case, because it emptied the conditions before the marks were
        // looked for.
        out += QLatin1String(" FROM ") + outerJoinFrom(b, sc, conds, where);
    } else if (!limitedFrom.isEmpty()) {
        out += QLatin1String(" FROM ") + limitedFrom;
    } else {
        where = conds;
        // DUAL alone needs no FROM unless its column DUMMY is read.
        const bool onlyDual = b.from.size() == 1 && b.from[0].dual && !b.from[0].used;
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
                    out +=
                        QLatin1String(" USING (") + f.usingCols.join(QLatin1String(", ")) + QLatin1Char(')');
            }
        }
    }
    if (!where.empty()) {
        QStringList w;
        // Level 3 puts an OR term into parentheses. Without them, a = 1 AND (b = 2 OR c = 3) would
        // be regrouped once the terms are joined by AND.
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
    // With nested aggregates, HAVING and GROUP BY stay in this inner query, where they choose the
    // groups whose results the outer aggregates see.
    if (b.having)
        out += QLatin1String(" HAVING ") + ex(*b.having, &sc);
    if (nested) {
        // While nested_ is filled, ex prints a column name in place of each inner aggregate.
        // SELECT MAX(COUNT(*)) FROM t GROUP BY d thus becomes an outer MAX(ORA_N0) over (SELECT
        // COUNT(*) AS ORA_N0 FROM t GROUP BY d). It must be filled after the inner query is
        // printed and cleared at once, since call also allows an aggregate within an aggregate
        // while it holds entries.
        for (size_t k = 0; k < inner.size(); ++k)
            nested_[inner[k]] = QLatin1String("ORA_N") + QString::number(k);
        blockAlias_ = alias;
        const QString outer = selectList(b, &sc, false);
        nested_.clear();
        out = QLatin1String("SELECT ") + (b.distinct ? QStringLiteral("DISTINCT ") : QString()) + outer +
              QLatin1String(" FROM (") + out + QLatin1Char(')');
    }
    if (whole) {
        QStringList aggregates, cols;
        // Builds two lists from the same indexes: the aggregates, computed once in ORA_W, and the
        // final columns, read from ORA_B for ordinary items and from ORA_W for windows. SUM(v)
        // OVER () as item 1 gives ORA_SUM(ORA_B.ORA_C1) AS ORA_C1 in ORA_W, and the result column
        // reads ORA_W.ORA_C1.
        for (size_t i = 0; i < items.size(); ++i) {
            const Expr& e = *b.items[i].e;
            const QString c = QLatin1String("ORA_C") + QString::number(i);
            if (!isWholeWindow(e)) {
                cols << QLatin1String("ORA_B.") + c + QLatin1String(" AS ") + quoteName(items[i].name);
                continue;
            }
            aggregates << (e.starArg ? QStringLiteral("COUNT(*)")
                                     : aggregateFunction(e.parts[0].norm()) + QLatin1Char('(') +
                                           (e.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                                           QLatin1String("ORA_B.") + c + QLatin1Char(')')) +
                              QLatin1String(" AS ") + c;
            cols << QLatin1String("ORA_W.") + c + QLatin1String(" AS ") + quoteName(items[i].name);
        }
        // MATERIALIZED makes SQLite compute the rows once although they are read twice. ORA_W has
        // exactly one row, so joining it without a condition repeats the totals on each row of
        // ORA_B, and an empty ORA_B gives an empty result, as the windows would.
        out = QLatin1String("WITH ORA_B AS MATERIALIZED (") + out + QLatin1String("), ORA_W AS (SELECT ") +
              aggregates.join(QLatin1String(", ")) + QLatin1String(" FROM ORA_B) SELECT ") +
              (b.distinct ? QStringLiteral("DISTINCT ") : QString()) + cols.join(QLatin1String(", ")) +
              QLatin1String(" FROM ORA_W, ORA_B");
    }
    return out;
}

void Printer::condition(const Expr& e) const {
    if (!isCondition(e))
        throw DialectError(QStringLiteral("ORA-00920: operador relacional inválido em %1")
                               .arg(exprText(e.tb, e.te))
                               .toStdString());
    // The operands of AND, OR and NOT must be conditions in their turn, so WHERE a AND b = 1 fails
    // at a, with that operand in the message. The operands of a comparison are values and are
    // checked by ex.
    if (e.k == Expr::And || e.k == Expr::Or || e.k == Expr::Not)
        for (const ExprP& a : e.a)
            condition(*a);
}

void Printer::inconsistent(Type expected, Type got, const Expr& where) const {
    // Always throws, and callers count on it: they write no return or fallback after the call.
    throw DialectError(
        QStringLiteral("ORA-00932: tipos de dados inconsistentes: esperado %1, obtido %2 em %3")
            .arg(typeName(expected), typeName(got), exprText(where.tb, where.te))
            .toStdString());
}

// Folds the comparison type over several operands: t is the type so far, b the next operand, and
// the result goes into the next call. For a date BETWEEN a text and a parameter of unknown type,
// date with text gives date, and the unknown type leaves it so. A date meeting a number raises
// ORA-00932.
Type Printer::compared(Type t, const Expr& b, const Expr& where) const {
    if (t == Type::Unknown || b.type == Type::Unknown)
        return t == Type::Unknown ? b.type : t;
    const Type c = commonType(t, b.type);
    if (c == Type::Unknown && t != Type::Text && b.type != Type::Text)
        inconsistent(t, b.type, where); // a date against a number
    return c;
}

QString Printer::as(const Expr& e, const Scope* sc, Type to, int minPrec) {
    const Type from = e.type;
    // Nothing is converted when the target is unknown or already the type, nor for null, which
    // fits all types. The empty literal counts as null, as it does in Oracle.
    if (to == Type::Unknown || from == to || e.k == Expr::Null || (e.k == Expr::Str && e.s.isEmpty()))
        return exP(e, sc, minPrec);
    const QString fmt = quoteText(dateFormat_);
    switch (to) {
    case Type::Number:
        if (from == Type::Date)
            inconsistent(to, from, e);
        if (e.k == Expr::Str) {
            // A literal that is a plain number is that number; any other text fails when it is read.
            static const QRegularExpression plain(QStringLiteral("^\\s*-?[0-9]{1,15}(\\.[0-9]{1,15})?\\s*$"));
            // So '12' compared with a number is printed as 12 and costs no call per row. A text
            // with more than 15 digits before or after the point, or with a decimal comma, does
            // not match and is left to ORA_NUM.
            if (plain.match(e.s).hasMatch())
                return e.s.trimmed();
        }
        return QLatin1String("ORA_NUM(") + ex(e, sc) + QLatin1Char(')');
    case Type::Date:
        if (from == Type::Number)
            inconsistent(to, from, e);
        if (e.k == Expr::Str) {
            // A literal that fits the session's date format is converted during translation. One
            // that does not fit goes to the function call below, so the outcome is decided when
            // the statement runs.
            if (auto d = oracle::parseDate(e.s, dateFormat_))
                return quoteText(QString::fromStdString(oracle::storedDate(*d)));
        }
        // A text is read with the session's date format; a value of unknown type may already be a date.
        return (from == Type::Text ? QStringLiteral("ORA_TO_DATE(") : QStringLiteral("ORA_AS_DATE(")) +
               ex(e, sc) + QLatin1String(", ") + fmt + QLatin1Char(')');
    case Type::Text:
        if (from == Type::Date)
            return QLatin1String("ORA_TO_CHAR(") + ex(e, sc) + QLatin1String(", ") + fmt + QLatin1Char(')');
        // A number literal is written as text right away, other numbers at run time. Values of
        // unknown type fall through to the plain form, since it is not known whether they need
        // converting.
        if (from == Type::Number) {
            if (e.k == Expr::Num)
                return quoteText(QString::fromStdString(oracle::numberText(e.s.toDouble())));
            return QLatin1String("ORA_TO_CHAR(") + ex(e, sc) + QLatin1Char(')');
        }
        return exP(e, sc, minPrec);
    case Type::Unknown:
        break;
    }
    return exP(e, sc, minPrec);
}

void Printer::value(const Expr& e) const {
    if (isCondition(e)) // Oracle's SQL has no truth values: it wants the ")" where the operator is
        throw DialectError(QStringLiteral("ORA-00907: parêntese direito não encontrado em %1")
                               .arg(exprText(e.tb, e.te))
                               .toStdString());
}

// Returns the COLLATE suffix for the left operand e, or an empty string when plain comparison is
// right. A positive charLen marks a CHAR. Callers print the left operand at level 11 and put the
// suffix right behind it, because COLLATE binds tighter than operators and SQLite lets the left
// operand's collation decide.
QString Printer::charCollated(const Expr& e, const std::vector<const Expr*>& others) {
    // Two CHAR values (text literals, and columns of inline views that select them) compare blank-padded;
    // a CHAR against a VARCHAR2 compares as it is.
    const bool isChar = e.type == Type::Text && e.charLen > 0;
    const bool all = std::all_of(others.begin(), others.end(),
                                 [](const Expr* o) { return o->type == Type::Text && o->charLen > 0; });
    const bool none = std::none_of(others.begin(), others.end(),
                                   [](const Expr* o) { return o->type == Type::Text && o->charLen > 0; });
    // If e is no CHAR, or nothing it is compared with is one, blanks count and no suffix is
    // needed. This test must precede the refusal below, which is only for a CHAR facing both kinds
    // at once, as one collation cannot serve both.
    if (!isChar || none)
        return QString();
    if (!all)
        unsupported(QStringLiteral("comparação de um CHAR com CHAR e VARCHAR2 ao mesmo tempo (%1)")
                        .arg(exprText(e.tb, e.te)));
    return QStringLiteral(" COLLATE ORA_CHAR");
}

QString Printer::ex(const Expr& e, const Scope* sc) {
    // Looked up by address before anything else, so that an inner aggregate is replaced whole,
    // without its arguments being checked or printed again.
    if (!nested_.empty())
        if (auto it = nested_.find(&e); it != nested_.end())
            return it->second;
    // A first pass that only checks: operands of these kinds must be values, not conditions. AND,
    // OR and NOT are absent because they take conditions.
    switch (e.k) {
    case Expr::Cmp:
    case Expr::In:
    case Expr::Between:
    case Expr::Like:
    case Expr::IsNull:
    case Expr::Neg:
    case Expr::Bin:
    case Expr::Concat:
    case Expr::List:
        for (const ExprP& a : e.a)
            value(*a);
        break;
    case Expr::Call: // LNNVL takes a condition; it is refused by its name below
        if (!(e.parts.size() == 1 && e.parts[0].norm() == QLatin1String("LNNVL")))
            for (const ExprP& a : e.a)
                value(*a);
        break;
    case Expr::Case:
        // Visits the base and the WHEN values, skipping THEN and ELSE. For CASE x WHEN 1 THEN a
        // WHEN 2 THEN b ELSE c the operands are x, 1, a, 2, b, c, and k takes 0, 1 and 3. The
        // results are checked further down, where they have an error number of their own.
        if (e.hasBase)
            for (size_t k = 0; k + (e.hasElse ? 1 : 0) < e.a.size(); k += k == 0 ? 1 : 2)
                value(*e.a[k]);
        break;
    default:
        break;
    }
    auto args = [&](size_t from = 0) {
        QStringList v;
        for (size_t i = from; i < e.a.size(); ++i)
            v << ex(*e.a[i], sc);
        return v.join(QLatin1String(", "));
    };
    switch (e.k) {
    case Expr::Num:
        return numberLiteral(e.s);
    case Expr::Str:
        // The limit is in UTF-8 bytes, not characters: 2001 letters of two bytes each make 4002
        // and are refused.
        if (e.s.toUtf8().size() > 4000)
            throw DialectError("ORA-01704: literal de cadeia de caracteres muito longo");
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
        // innerCalc_ tells a calculation that its result feeds another one, in which case it
        // prints ORA_CALC_IN instead of ORA_CALC. It is saved and cleared first, so that the
        // operand does not inherit a flag meant for this node.
        const bool inner = innerCalc_;
        innerCalc_ = false;
        if (e.a[0]->k == Expr::Bin && e.a[0]->type != Type::Date) { // -(a / b): 0 - the exact value
            innerCalc_ = true;
            const QString x = as(*e.a[0], sc, Type::Number, 0);
            innerCalc_ = false;
            return (inner ? QLatin1String("ORA_CALC_IN('-', 0, ") : QLatin1String("ORA_CALC('-', 0, ")) + x +
                   QLatin1Char(')');
        }
        const QString x = as(*e.a[0], sc, Type::Number, 10);
        // Two minus signs in a row would start a comment in SQL and swallow the rest of the line,
        // so a negative operand is set off by a blank: the negation of -5 prints as - -5.
        return x.startsWith(QLatin1Char('-')) ? QLatin1String("- ") + x : QLatin1Char('-') + x; // never "--"
    }
    case Expr::Not:
        return QLatin1String("NOT ") + exP(*e.a[0], sc, 4);
    case Expr::Bin: {
        // Oracle's arithmetic, left to right: DATE + number, DATE - number, DATE - DATE in days; everything
        // else is numbers, a text converted (ORA-01722 when it is none). A chain is folded, never recursed.
        // NUMBER is decimal: a run of number operators is one ORA_CALC (SQLite's binary arithmetic would
        // make 0.1 + 0.2 differ from 0.3), its operands at most 100 to a call.
        const bool inner = innerCalc_;
        innerCalc_ = false;
        // The operators are kept as one string, one character for each operand after the first: a
        // - b + c has the operands a, b, c and the string -+, and prints as ORA_CALC('-+', a, b,
        // c).
        const bool additive = e.s.at(0) == QLatin1Char('+') || e.s.at(0) == QLatin1Char('-');
        int prec = additive ? 7 : 8;
        Type t = e.a[0]->type;
        // Prints a number operand. If that is arithmetic itself, the flag makes its closing call
        // the inner kind.
        auto operand = [&](const Expr& x, int minPrec) {
            innerCalc_ = x.k == Expr::Bin || x.k == Expr::Neg;
            const QString out = as(x, sc, Type::Number, minPrec);
            innerCalc_ = false;
            return out;
        };
        QString acc = t == Type::Date ? exP(*e.a[0], sc, prec) : operand(*e.a[0], prec);
        if (t != Type::Date)
            t = Type::Number;
        QString ops;
        QStringList operands;
        // Writes the pending operators as one call with the result so far as first argument, and
        // does nothing if none are pending. Only the closing call of a chain may be the inner
        // kind. A chain of 250 operands gives calls with 100, 100 and 49 new operands, each inside
        // the next.
        auto flush = [&](bool last) {
            if (ops.isEmpty())
                return;
            const QString fn = inner && last ? QStringLiteral("ORA_CALC_IN(") : QStringLiteral("ORA_CALC(");
            acc = fn + quoteText(ops) + QLatin1String(", ") + acc + QLatin1String(", ") +
                  operands.join(QLatin1String(", ")) + QLatin1Char(')');
            ops.clear();
            operands.clear();
            prec = 11;
        };
        for (size_t i = 1; i < e.a.size(); ++i) {
            const QChar op = e.s.at(qsizetype(i - 1));
            const Expr& r = *e.a[i];
            const bool rDate = r.type == Type::Date;
            if (t == Type::Number && !rDate) {
                ops += op;
                operands << operand(r, 0);
                if (operands.size() == 100)
                    flush(false);
                continue;
            }
            // A date step uses the result so far, so the pending number operations must be written
            // first. In d2 - d1 + 1 the first step gives ORA_DATE_SUB(d2, d1), a number of days;
            // the + 1 is then collected and closed as ORA_CALC('+', ORA_DATE_SUB(d2, d1), 1).
            flush(false);
            if (op == QLatin1Char('+') && (t == Type::Date || rDate)) {
                // Adding works in both orders, and the date is always the first argument of
                // ORA_DATE_ADD. Two dates cannot be added. A number minus a date, or a date in a
                // product or quotient, ends in the last branch with the same error.
                if (t == Type::Date && rDate)
                    inconsistent(Type::Number, Type::Date, e);
                acc = t == Type::Date ? QLatin1String("ORA_DATE_ADD(") + acc + QLatin1String(", ") +
                                            as(r, sc, Type::Number) + QLatin1Char(')')
                                      : QLatin1String("ORA_DATE_ADD(") + ex(r, sc) + QLatin1String(", ") +
                                            acc + QLatin1Char(')');
                t = Type::Date;
                prec = 11;
            } else if (op == QLatin1Char('-') && t == Type::Date) {
                acc = QLatin1String("ORA_DATE_SUB(") + acc + QLatin1String(", ") +
                      (rDate ? ex(r, sc) : as(r, sc, Type::Number)) + QLatin1Char(')');
                t = rDate ? Type::Number : Type::Date;
                prec = 11;
            } else {
                inconsistent(Type::Number, Type::Date, e);
            }
        }
        flush(true);
        // Stored last, because printing the operands has overwritten the member with their own
        // values.
        binPrec_ = prec;
        return acc;
    }
    case Expr::Cmp: {
        // Both sides are brought to one type before they are printed, so a number column compared
        // with '5' is compared with 5. SQLite by itself might compare a number with a text and
        // find them unequal.
        const Type t = compared(e.a[0]->type, *e.a[1], e);
        const QString collate =
            t == Type::Text || t == Type::Unknown ? charCollated(*e.a[0], {e.a[1].get()}) : QString();
        if (!collate.isEmpty())
            return as(*e.a[0], sc, t, 11) + collate + QLatin1Char(' ') + e.s + QLatin1Char(' ') +
                   as(*e.a[1], sc, t, 5);
        return as(*e.a[0], sc, t, 5) + QLatin1Char(' ') + e.s + QLatin1Char(' ') + as(*e.a[1], sc, t, 5);
    }
    case Expr::Concat: {
        std::vector<const Expr*> ops;
        // Nested concatenations are flattened into one list, so a || b || c is a single ORA_CONCAT
        // call with three arguments.
        std::function<void(const Expr&)> flat = [&](const Expr& x) {
            if (x.k == Expr::Concat) {
                for (const ExprP& a : x.a)
                    flat(*a);
            } else {
                ops.push_back(&x);
            }
        };
        flat(e);
        // Literals alone are joined during translation: 'a' || 'b' prints as 'ab', and an empty
        // result as NULL.
        const bool literal = std::all_of(
            ops.begin(), ops.end(), [](const Expr* x) { return x->k == Expr::Str || x->k == Expr::Null; });
        if (literal) {
            QString v;
            for (const Expr* x : ops)
                v += x->s;
            return v.isEmpty() ? QStringLiteral("NULL") : quoteText(v);
        }
        // Each operand becomes text by its type: a date in the session format, never by its look.
        QStringList v;
        for (const Expr* x : ops)
            v << (x->type == Type::Date ? as(*x, sc, Type::Text) : ex(*x, sc));
        return QLatin1String("ORA_CONCAT(") + v.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    case Expr::And:
    case Expr::Or: {
        const bool isAnd = e.k == Expr::And;
        QString out;
        for (size_t i = 0; i < e.a.size(); ++i) {
            if (i > 0)
                out += isAnd ? QLatin1String(" AND ") : QLatin1String(" OR ");
            out += exP(*e.a[i], sc, isAnd ? 3 : 2);
        }
        return out;
    }
    case Expr::Case: {
        QString out = QStringLiteral("CASE");
        size_t i = 0;
        // The operands are the optional base, then WHEN and THEN in turn, then the optional ELSE;
        // end leaves out the ELSE. For CASE x WHEN 1 THEN a ELSE c there are 4 operands, end is 3,
        // and after the base i is 1, so the pair sits at 1 and 2.
        const size_t end = e.a.size() - (e.hasElse ? 1 : 0);
        Type t = Type::Unknown; // CASE x WHEN v compares as x = v does
        if (e.hasBase) {
            t = e.a[0]->type;
            // One type is found for the base and all WHEN values together, since the base is
            // printed only once and cannot be converted differently for each of them.
            for (size_t k = 1; k < end; k += 2)
                t = compared(t, *e.a[k], e);
            std::vector<const Expr*> whens;
            for (size_t k = 1; k < end; k += 2)
                whens.push_back(e.a[k].get());
            const QString collate =
                t == Type::Text || t == Type::Unknown ? charCollated(*e.a[0], whens) : QString();
            out += QLatin1Char(' ') + as(*e.a[i++], sc, t, collate.isEmpty() ? 0 : 11) + collate;
        }
        for (size_t k = i; !e.hasBase && k < end; k += 2)
            condition(*e.a[k]);
        // Oracle wants one type of every result (ORA-00932), and values, never conditions.
        Type result = Type::Unknown;
        std::vector<const Expr*> results;
        for (size_t k = i + 1; k < end; k += 2)
            results.push_back(e.a[k].get());
        if (e.hasElse)
            results.push_back(e.a.back().get());
        for (const Expr* rp : results) {
            const Expr& r = *rp;
            if (isCondition(r))
                throw DialectError(QStringLiteral("ORA-00905: palavra-chave não encontrada em %1")
                                       .arg(exprText(r.tb, r.te))
                                       .toStdString());
            // A null or a result of unknown type fits the others and does not fix the type; the
            // first known one does.
            if (r.type == Type::Unknown || r.k == Expr::Null)
                continue;
            if (result != Type::Unknown && r.type != result)
                inconsistent(result, r.type, e);
            result = r.type;
        }
        for (; i + 1 < end + 1 && i < end; i += 2)
            out += QLatin1String(" WHEN ") + (e.hasBase ? as(*e.a[i], sc, t) : ex(*e.a[i], sc)) +
                   QLatin1String(" THEN ") + ex(*e.a[i + 1], sc);
        if (e.hasElse)
            out += QLatin1String(" ELSE ") + ex(*e.a.back(), sc);
        return out + QLatin1String(" END");
    }
    case Expr::Sub: {
        // A subquery used as one value: Oracle fails on a second row (ORA-01427) where SQLite takes the
        // first. An aggregate without GROUP BY gives one row, and the report runs such subqueries per row.
        const Select& q = *e.sub;
        const Block* first = &q.blocks.front();
        // Parentheses around the first block are followed down to the real select list, because
        // the column to be named is there.
        while (first->paren)
            first = &first->paren->blocks.front();
        const bool oneRow = q.blocks.size() == 1 && !q.blocks[0].paren && q.blocks[0].group.empty() &&
                            itemsHave(q.blocks[0], false);
        if (oneRow || first->items.empty() || first->items.front().star)
            return QLatin1Char('(') + select(q, sc) + QLatin1Char(')');
        // Must be set directly before select, which takes it and names the first column ORA_V. A
        // subquery (SELECT name FROM t) becomes (SELECT ORA_ONE_ROW(ORA_V) FROM (SELECT name AS
        // ORA_V FROM t)), quoting aside. A star cannot be renamed this way, so it takes the plain
        // form above.
        firstAlias_ = QStringLiteral("ORA_V");
        return QLatin1String("(SELECT ORA_ONE_ROW(ORA_V) FROM (") + select(q, sc) + QLatin1String("))");
    }
    case Expr::List:
        return QLatin1Char('(') + args() + QLatin1Char(')');
    case Expr::In: {
        Type t = e.a[0]->type;
        if (e.sub) {
            bool known = false;
            // The columns a subquery yields cannot be wrapped from outside, so only the value on
            // the left is converted. The type of the first column decides.
            const std::vector<Column> cols = Binder::outputColumns(*e.sub, &known);
            const Type sub = cols.empty() ? Type::Unknown : cols[0].type;
            if (t != Type::Unknown && sub != Type::Unknown) {
                const Type c = commonType(t, sub);
                if (c == Type::Unknown && t != sub)
                    inconsistent(t, sub, e);
                t = c; // the value takes the subquery's type where Oracle converts it
            } else {
                t = Type::Unknown;
            }
        } else {
            for (size_t k = 1; k < e.a.size(); ++k)
                t = compared(t, *e.a[k], e);
        }
        // The operands include the value on the left, so 1001 of them are a list of 1000, the most
        // Oracle allows.
        if (!e.sub && e.a.size() > 1001)
            throw DialectError("ORA-01795: o número máximo de expressões em uma lista é 1000");
        QString collate;
        if (t == Type::Text || t == Type::Unknown) {
            std::vector<const Expr*> others;
            // An expression that carries only the type and CHAR length of the subquery's column,
            // so that charCollated can weigh the subquery like any other operand. It is not
            // printed.
            Expr subValue;
            subValue.k = Expr::Null;
            if (e.sub) {
                bool known = false;
                const std::vector<Column> cols = Binder::outputColumns(*e.sub, &known);
                subValue.type = cols.empty() ? Type::Unknown : cols[0].type;
                subValue.charLen = cols.empty() ? 0 : cols[0].charLen;
                others.push_back(&subValue);
            }
            for (size_t k = 1; k < e.a.size(); ++k)
                others.push_back(e.a[k].get());
            collate = charCollated(*e.a[0], others);
        }
        QString out = as(*e.a[0], sc, t, collate.isEmpty() ? 5 : 11) + collate +
                      (e.neg ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("));
        if (e.sub)
            return out + select(*e.sub, sc) + QLatin1Char(')');
        for (size_t k = 1; k < e.a.size(); ++k)
            out += (k > 1 ? QStringLiteral(", ") : QString()) + as(*e.a[k], sc, t);
        return out + QLatin1Char(')');
    }
    case Expr::Between: {
        // The three operands share one type, found in two steps. The collation on the first
        // operand governs both bounds, as SQLite treats BETWEEN like two comparisons with that
        // operand on the left.
        const Type t = compared(compared(e.a[0]->type, *e.a[1], e), *e.a[2], e);
        const QString collate = t == Type::Text || t == Type::Unknown
                                    ? charCollated(*e.a[0], {e.a[1].get(), e.a[2].get()})
                                    : QString();
        return as(*e.a[0], sc, t, collate.isEmpty() ? 5 : 11) + collate +
               (e.neg ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
               as(*e.a[1], sc, t, 5) + QLatin1String(" AND ") + as(*e.a[2], sc, t, 5);
    }
    case Expr::Like: {
        // LIKE works on texts: a number or a date is written as Oracle writes it.
        QString out = as(*e.a[0], sc, Type::Text, 5) +
                      (e.neg ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) +
                      as(*e.a[1], sc, Type::Text, 5);
        if (e.a.size() > 2) {
            // Only a literal can be measured here; an escape given as a parameter passes through.
            if (e.a[2]->k == Expr::Str && e.a[2]->s.size() != 1)
                throw DialectError("ORA-01424: caractere ausente ou inválido após o caractere de escape");
            out += QLatin1String(" ESCAPE ") + exP(*e.a[2], sc, 5);
        }
        return out;
    }
    case Expr::IsNull:
        return exP(*e.a[0], sc, 5) + (e.neg ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
    case Expr::Exists:
        return QLatin1String("EXISTS (") + select(*e.sub, sc) + QLatin1Char(')');
    }
    return {};
}

// Prints CAST by target type. A negative castP means no precision or length was written, and
// castHasScale tells a missing scale from a scale of 0.
QString Printer::cast(const Expr& e, const Scope* sc) {
    const Expr& x = *e.a[0];
    const QString& t = e.castType;
    const Type from = x.type;
    if (t == QLatin1String("DATE")) {
        if (e.castP >= 0)
            syntaxError(QStringLiteral("DATE("));
        return as(x, sc, Type::Date);
    }
    // A number: a text read with the session's decimal character (TO_NUMBER's reading).
    auto number = [&] {
        if (from == Type::Date)
            inconsistent(Type::Number, from, e);
        return from == Type::Number ? ex(x, sc)
                                    : QLatin1String("ORA_TO_NUMBER(") + ex(x, sc) + QLatin1Char(')');
    };
    if (t == QLatin1String("NUMBER") || t == QLatin1String("INTEGER") || t == QLatin1String("INT") ||
        t == QLatin1String("SMALLINT")) {
        if (t != QLatin1String("NUMBER") && e.castP >= 0)
            syntaxError(t + QLatin1Char('('));
        int p = e.castP, sc2 = e.castS;
        // INTEGER, INT and SMALLINT are Oracle's names for NUMBER(38, 0), so they round to a whole
        // number. NUMBER without a precision keeps the value as it is, and NUMBER(5) has scale 0.
        if (t != QLatin1String("NUMBER"))
            p = 38, sc2 = 0;
        if (p < 0)
            return number();
        if (p < 1 || p > 38)
            throw DialectError("ORA-01727: o especificador de precisão numérica está fora da faixa (1 a 38)");
        if (t == QLatin1String("NUMBER") && !e.castHasScale)
            sc2 = 0;
        if (sc2 < -84 || sc2 > 127)
            throw DialectError(
                "ORA-01728: o especificador de escala numérica está fora da faixa (-84 a 127)");
        return QStringLiteral("ORA_CAST_NUMBER(%1, %2, %3)").arg(number()).arg(p).arg(sc2);
    }
    const bool isChar = t == QLatin1String("CHAR");
    if (isChar || t == QLatin1String("VARCHAR2") || t == QLatin1String("VARCHAR")) {
        if (!isChar && e.castP < 0)
            throw DialectError("ORA-00906: parêntese esquerdo não encontrado");
        if (e.castHasScale)
            syntaxError(QStringLiteral(","));
        // CHAR without a length means CHAR(1), while VARCHAR2 must state one, as checked above.
        const int len = isChar && e.castP < 0 ? 1 : e.castP;
        if (len < 1)
            syntaxError(QString::number(len));
        if (len > (isChar ? 2000 : 4000))
            throw DialectError("ORA-00910: comprimento especificado grande demais para seu tipo de dado");
        // A text is cut to the length; a number or a date must fit (ORA-25137).
        const bool strict = from == Type::Number || from == Type::Date;
        return QStringLiteral("ORA_CAST_TEXT(%1, %2, %3, %4, %5)")
            .arg(as(x, sc, Type::Text))
            .arg(len)
            .arg(e.castChars ? 1 : 0)
            .arg(strict ? 1 : 0)
            .arg(isChar ? 1 : 0);
    }
    unsupported(QStringLiteral("CAST AS ") + t);
}

// Prints a function call. The arguments are printed first for all branches; a branch that needs
// them in a certain type prints them again through as. Then come schema routines, aggregates and
// window functions, and after them the other functions by name.
QString Printer::call(const Expr& e, const Scope* sc) {
    QStringList names;
    for (const Part& p : e.parts)
        names << p.norm();
    // Character functions take a date as its text in the session format.
    const bool textFn = e.parts.size() == 1 && isTextFunction(names[0]);
    // A number too, with the session's decimal character (Oracle's TRIM(12.5) is "12,5").
    const unsigned textArgs = textFn ? textArguments(names[0]) : 0;
    QStringList a;
    for (size_t i = 0; i < e.a.size(); ++i) {
        const Expr& x = *e.a[i];
        // The masks use three bits; the bound on i keeps the shift within the width of the number
        // when a call has many arguments.
        const bool toText = x.type == Type::Date || (x.type == Type::Number && i < 8 && (textArgs >> i) & 1);
        a << (textFn && toText ? as(x, sc, Type::Text) : ex(x, sc));
    }
    const QString joined = a.join(QLatin1String(", "));
    // The arguments from `from` on as values of type t.
    auto asType = [&](Type t, int from = 0) {
        QStringList v;
        for (int i = from; i < int(e.a.size()); ++i)
            v << as(*e.a[size_t(i)], sc, t);
        return v.join(QLatin1String(", "));
    };
    if (e.parts.size() > 1) {
        // A qualified call is schema.routine or schema.package.routine with a known schema. Its
        // parts are merged into one SQLite function name.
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
    // Gives the argument only if it is there and a text literal. Masks and patterns can be checked
    // during translation in that case alone; a column or parameter is known only when the
    // statement runs.
    auto literalArg = [&](int i) -> const Expr* {
        return i < n && e.a[size_t(i)]->k == Expr::Str ? e.a[size_t(i)].get() : nullptr;
    };
    const bool aggregate = isAggregateName(f);
    static const QSet<QString> windows = {QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"),
                                          QStringLiteral("DENSE_RANK"), QStringLiteral("LAG"),
                                          QStringLiteral("LEAD"),       QStringLiteral("FIRST_VALUE"),
                                          QStringLiteral("LAST_VALUE"), QStringLiteral("NTILE"),
                                          QStringLiteral("CUME_DIST"),  QStringLiteral("PERCENT_RANK")};
    static const QSet<QString> math = {QStringLiteral("ABS"),  QStringLiteral("SIGN"),
                                       QStringLiteral("SQRT"), QStringLiteral("POWER"),
                                       QStringLiteral("EXP"),  QStringLiteral("LN")};
    if ((e.distinct || e.starArg) && !aggregate)
        unsupported(f + QStringLiteral(" com DISTINCT ou *"));
    if (e.over && !aggregate && !windows.contains(f))
        unsupported(f + QStringLiteral(" OVER (...)"));
    QString out;
    // An aggregate within an aggregate is refused unless nested_ holds entries. Then block is
    // printing the outer level, where the inner aggregates are still in the tree but have been
    // replaced by columns.
    if (aggregate && !e.over && nested_.empty() &&
        std::any_of(e.a.begin(), e.a.end(), [](const ExprP& x) { return hasCall(*x, false); }))
        unsupported(QStringLiteral("agregação aninhada (%1)").arg(exprText(e.tb, e.te)));
    if (aggregate || windows.contains(f)) {
        if (windows.contains(f) && !e.over)
            unsupported(f + QStringLiteral(" sem OVER"));
        // COUNT(*) is the only star form. SUM(*) has no argument and is stopped by the count
        // check.
        if (f == QLatin1String("COUNT") && e.starArg)
            out = QStringLiteral("COUNT(*)");
        else {
            if (aggregate)
                need(1, 1);
            out = aggregateFunction(f) + QLatin1Char('(') +
                  (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + joined + QLatin1Char(')');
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
    if (f == QLatin1String("EXTRACT")) {
        const Type t = e.a[0]->type;
        // The field goes to ORA_EXTRACT as 0, 1 or 2, and -1 marks all other words. Those are then
        // divided: a field Oracle knows from timestamps gives ORA-30076, and an unknown word is a
        // syntax error.
        const int field = e.s == QLatin1String("YEAR")    ? 0
                          : e.s == QLatin1String("MONTH") ? 1
                          : e.s == QLatin1String("DAY")   ? 2
                                                          : -1;
        static const QSet<QString> fields = {QStringLiteral("HOUR"),
                                             QStringLiteral("MINUTE"),
                                             QStringLiteral("SECOND"),
                                             QStringLiteral("TIMEZONE_HOUR"),
                                             QStringLiteral("TIMEZONE_MINUTE"),
                                             QStringLiteral("TIMEZONE_REGION"),
                                             QStringLiteral("TIMEZONE_ABBR")};
        if (field < 0 && !fields.contains(e.s))
            syntaxError(e.s);
        // A DATE has only these three fields (the others are a TIMESTAMP's, which no value here is).
        if (field < 0 || t == Type::Number)
            throw DialectError(
                QStringLiteral("ORA-30076: campo de extração inválido para a origem de extração (%1)")
                    .arg(exprText(e.tb, e.te))
                    .toStdString());
        if (t == Type::Text)
            unsupported(QStringLiteral("EXTRACT de um texto"));
        return QLatin1String("ORA_EXTRACT(") + QString::number(field) + QLatin1String(", ") +
               as(*e.a[0], sc, Type::Date) + QLatin1Char(')');
    }
    if (f == QLatin1String("CAST"))
        return cast(e, sc);
    if (f.startsWith(QLatin1String("REGEXP_"))) {
        // Argument places: the pattern is the second, the match parameter where each function takes it.
        const int matchAt = f == QLatin1String("REGEXP_LIKE")      ? 2
                            : f == QLatin1String("REGEXP_SUBSTR")  ? 4
                            : f == QLatin1String("REGEXP_INSTR")   ? 5
                            : f == QLatin1String("REGEXP_REPLACE") ? 5
                                                                   : -1;
        if (matchAt < 0)
            unsupported(QStringLiteral("função ") + f);
        const int most = f == QLatin1String("REGEXP_LIKE")     ? 3
                         : f == QLatin1String("REGEXP_SUBSTR") ? 6
                         : f == QLatin1String("REGEXP_INSTR")  ? 7
                                                               : 6;
        need(2, most);
        const Expr* pattern = literalArg(1);
        const Expr* param = literalArg(matchAt);
        // The pattern can be compiled ahead only if the match parameter is absent or a literal
        // too, because that parameter changes how the pattern is read. An error then shows before
        // a row is touched.
        if (pattern && (matchAt >= n || param)) {
            const oracle::Regex r = oracle::compileRegex(
                pattern->s, param ? param->s : QString(),
                f == QLatin1String("REGEXP_LIKE") ? oracle::RegexUse::Test : oracle::RegexUse::Position);
            if (!r.error.isEmpty())
                throw DialectError(r.error.toStdString());
        }
        // Texts are the source, the pattern, REPLACE's replacement and the match parameter; the rest numbers.
        QStringList v;
        for (int i = 0; i < n; ++i) {
            const bool text = i <= 1 || i == matchAt || (i == 2 && f == QLatin1String("REGEXP_REPLACE"));
            v << as(*e.a[size_t(i)], sc, text ? Type::Text : Type::Number);
        }
        return QLatin1String("ORA_") + f + QLatin1Char('(') + v.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    if (f == QLatin1String("MONTHS_BETWEEN")) {
        need(2, 2);
        return QLatin1String("ORA_MONTHS_BETWEEN(") + as(*e.a[0], sc, Type::Date) + QLatin1String(", ") +
               as(*e.a[1], sc, Type::Date) + QLatin1Char(')');
    }
    if (f == QLatin1String("NEXT_DAY")) {
        need(2, 2);
        if (const Expr* d = literalArg(1); d && !oracle::weekdayOf(d->s))
            throw DialectError(
                QStringLiteral("ORA-01846: dia da semana inválido: %1").arg(quoteText(d->s)).toStdString());
        return QLatin1String("ORA_NEXT_DAY(") + as(*e.a[0], sc, Type::Date) + QLatin1String(", ") +
               as(*e.a[1], sc, Type::Text) + QLatin1Char(')');
    }
    if (f == QLatin1String("TRANSLATE")) {
        need(3, 3);
        return QLatin1String("ORA_TRANSLATE(") + asType(Type::Text) + QLatin1Char(')');
    }
    if (f == QLatin1String("NVL")) {
        need(2, 2); // the second value in the type of the first
        // A text literal adapts to a number: NVL(n, '0') on a number column prints ifnull(n, 0),
        // so the result has one type.
        return QLatin1String("ifnull(") + a[0] + QLatin1String(", ") + as(*e.a[1], sc, e.a[0]->type) +
               QLatin1Char(')');
    }
    if (f == QLatin1String("NULLIF")) {
        need(2, 2); // compared in the type of the first, as Oracle does
        if (e.a[0]->type != Type::Unknown && e.a[1]->type != Type::Unknown && e.a[0]->type != e.a[1]->type)
            inconsistent(e.a[0]->type, e.a[1]->type, e);
        return QLatin1String("nullif(") + a[0] + QLatin1String(", ") + a[1] + QLatin1Char(')');
    }
    if (f == QLatin1String("NVL2")) {
        need(3, 3);
        return QLatin1String("CASE WHEN ") + exP(*e.a[0], sc, 5) + QLatin1String(" IS NOT NULL THEN ") +
               a[1] + QLatin1String(" ELSE ") + as(*e.a[2], sc, e.a[1]->type) + QLatin1String(" END");
    }
    if (f == QLatin1String("DECODE")) {
        if (n < 3)
            need(3, 255);
        // Oracle's DECODE finds a null search value for a null expression. With non-null literal search
        // values plain CASE x WHEN is the same and evaluates x once.
        // The value and every search value compare in the type of the first search value; every result
        // comes back in the type of the first result.
        bool constant = true;
        // Search values sit at 1, 3, 5 and so on, each followed by its result; a last operand
        // without a partner is the default. In DECODE(x, 1, 'a', 'b') n is 4, so 1 is a search
        // value and index 3 is the default, giving CASE x WHEN 1 THEN 'a' ELSE 'b' END.
        for (int i = 1; i + 1 < n; i += 2)
            if (!(e.a[size_t(i)]->k == Expr::Num ||
                  (e.a[size_t(i)]->k == Expr::Str && !e.a[size_t(i)]->s.isEmpty())))
                constant = false;
        // A null as first search value has no type of its own; the comparison is then made as
        // text.
        const Type key = e.a[1]->k == Expr::Null ? Type::Text : e.a[1]->type;
        const Type result = e.type;
        const QString value = as(*e.a[0], sc, key, 5);
        QString out = constant ? QLatin1String("CASE ") + value : QStringLiteral("CASE");
        int i = 1;
        for (; i + 1 < n; i += 2) {
            const QString search = as(*e.a[size_t(i)], sc, key, 5);
            // SQLite's IS finds two nulls equal, where = would give null. The value must be
            // repeated in each branch for this, so it is evaluated more than once.
            out += constant ? QLatin1String(" WHEN ") + search
                            : QLatin1String(" WHEN ") + value + QLatin1String(" IS ") + search;
            out += QLatin1String(" THEN ") + as(*e.a[size_t(i + 1)], sc, result);
        }
        if (i < n)
            out += QLatin1String(" ELSE ") + as(*e.a[size_t(i)], sc, result);
        return out + QLatin1String(" END");
    }
    if (f == QLatin1String("COALESCE")) {
        need(1, 255);
        // SQLite's coalesce needs at least two arguments, so a single one is returned by itself.
        return n == 1 ? a[0]
                      : QLatin1String("coalesce(") + a[0] + QLatin1String(", ") + asType(e.a[0]->type, 1) +
                            QLatin1Char(')');
    }
    if (f == QLatin1String("TO_CHAR")) {
        need(1, 2);
        if (const Expr* m = literalArg(1)) {
            // When the value is not known to be a date, the look of the mask decides which of the
            // two checks applies.
            const QString bad = e.a[0]->type == Type::Date || oracle::isDateMask(m->s)
                                    ? oracle::checkDateMask(m->s)
                                    : oracle::checkNumberMask(m->s);
            if (!bad.isEmpty())
                unsupported(QStringLiteral("máscara de TO_CHAR ") + quoteText(m->s));
        }
        const Type t = e.a[0]->type;
        if (n == 1) // by the value's type: a date in the session format, a text as it is
            return t == Type::Date   ? as(*e.a[0], sc, Type::Text)
                   : t == Type::Text ? a[0]
                                     : QLatin1String("ORA_TO_CHAR(") + a[0] + QLatin1Char(')');
        const Expr* m = literalArg(1);
        if (t == Type::Text && m && !oracle::isDateMask(m->s)) // a text with a number mask is a number
            return QLatin1String("ORA_TO_CHAR(") + as(*e.a[0], sc, Type::Number) + QLatin1String(", ") +
                   a[1] + QLatin1Char(')');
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
        // Dates and numbers go to different functions: TRUNC(d, 'MM') on a date column prints
        // ORA_TRUNC_DATE(d, 'MM'), where the second argument is a unit and not a count of digits.
        if (e.a[0]->type == Type::Date) {
            if (const Expr* m = literalArg(1); m && !oracle::checkDateUnit(m->s).isEmpty())
                unsupported(f + QStringLiteral(" de data com a máscara ") + quoteText(m->s));
            return QLatin1String("ORA_") + f + QLatin1String("_DATE(") + joined + QLatin1Char(')');
        }
        // A number, or a text read as one; a value of unknown type decides when it is read.
        const QString x = e.a[0]->type == Type::Unknown ? a[0] : as(*e.a[0], sc, Type::Number);
        return QLatin1String("ORA_") + f + QLatin1Char('(') + x +
               (n > 1 ? QLatin1String(", ") + as(*e.a[1], sc, Type::Number) : QString()) + QLatin1Char(')');
    }
    if (f == QLatin1String("LAST_DAY")) {
        need(1, 1);
        return QLatin1String("ORA_LAST_DAY(") + as(*e.a[0], sc, Type::Date) + QLatin1Char(')');
    }
    if (f == QLatin1String("FLOOR") || f == QLatin1String("CEIL")) {
        need(1, 1);
        return QLatin1String("ORA_") + f + QLatin1Char('(') + as(*e.a[0], sc, Type::Number) +
               QLatin1Char(')');
    }
    if (f == QLatin1String("SUBSTR")) {
        need(2, 3);
        return QLatin1String("ORA_SUBSTR(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("INSTR")) {
        need(2, 4);
        // SQLite's own instr covers the two-argument form; a start position or an occurrence needs
        // ORA_INSTR.
        return (n == 2 ? QStringLiteral("instr(") : QStringLiteral("ORA_INSTR(")) + joined + QLatin1Char(')');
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
        // Oracle's TRIM removes one character only, whereas LTRIM and RTRIM take a set, so the
        // length is checked for TRIM alone.
        if (f == QLatin1String("TRIM") && n == 2 && e.a[1]->k == Expr::Str && e.a[1]->s.size() != 1)
            throw DialectError("ORA-30001: o conjunto de corte deve ter somente um caractere");
        QString fn = f.toLower();
        if (f == QLatin1String("TRIM") && n == 2)
            fn = e.s == QLatin1String("LEADING")    ? QStringLiteral("ltrim")
                 : e.s == QLatin1String("TRAILING") ? QStringLiteral("rtrim")
                                                    : QStringLiteral("trim");
        if (f == QLatin1String("TRIM") && n == 1 && !e.s.isEmpty())
            fn = e.s == QLatin1String("LEADING")    ? QStringLiteral("ltrim")
                 : e.s == QLatin1String("TRAILING") ? QStringLiteral("rtrim")
                                                    : QStringLiteral("trim");
        // Trimming may leave an empty text, which is null in Oracle but not in SQLite; NULLIF
        // turns it into null. TRIM(LEADING '0' FROM x) prints as NULLIF(ltrim(x, '0'), '').
        return QLatin1String("NULLIF(") + fn + QLatin1Char('(') + joined + QLatin1String("), '')");
    }
    if (f == QLatin1String("REPLACE") || f == QLatin1String("LPAD") || f == QLatin1String("RPAD")) {
        need(2, 3);
        return QLatin1String("ORA_") + f + QLatin1Char('(') + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("MOD")) {
        need(2, 2);
        return QLatin1String("ORA_MOD(") + asType(Type::Number) + QLatin1Char(')');
    }
    if (f == QLatin1String("CONCAT")) {
        need(2, 2);
        return QLatin1String("ORA_CONCAT(") + joined + QLatin1Char(')');
    }
    if (f == QLatin1String("ADD_MONTHS")) {
        need(2, 2);
        return QLatin1String("ORA_ADD_MONTHS(") + as(*e.a[0], sc, Type::Date) + QLatin1String(", ") +
               as(*e.a[1], sc, Type::Number) + QLatin1Char(')');
    }
    if (f == QLatin1String("GREATEST") || f == QLatin1String("LEAST")) {
        // Two arguments at least are needed: with one, SQLite's max and min are aggregates over
        // rows and would collapse the query.
        need(2, 255); // in the type of the first argument
        return (f == QLatin1String("GREATEST") ? QStringLiteral("max(") : QStringLiteral("min(")) +
               asType(e.a[0]->type) + QLatin1Char(')');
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
        // ABS and SIGN use SQLite's built-in functions in lower case; the other four go through
        // functions with the ORA_ prefix.
        const bool overflows = f == QLatin1String("POWER") || f == QLatin1String("EXP") ||
                               f == QLatin1String("SQRT") || f == QLatin1String("LN"); // or out of domain
        return (overflows ? QLatin1String("ORA_") + f : f.toLower()) + QLatin1Char('(') +
               asType(Type::Number) + QLatin1Char(')');
    }
    // A function not handled above is refused by name. Passed through, it could meet an SQLite
    // function of the same name that works differently.
    unsupported(QStringLiteral("função ") + f);
}

} // namespace corvanta::db::dialect
