/*
 * Resolves names and types the expressions of a parsed statement, writing the results into the
 * tree's own nodes. select() binds WITH queries, then the blocks, then ORDER BY; block() fills the
 * columns of its FROM items before it visits the expressions that look names up in them. expr()
 * works from the operands up, because a parent's type is derived from theirs. Scopes link to the
 * enclosing query for correlated names, and ctes_ is a stack of the WITH queries now visible. What
 * cannot be resolved stays Unknown and is not an error.
 */
#include "binder.h"

#include "sql_text.h"

#include <QSet>

#include <algorithm>

namespace corvanta::db::dialect {

using namespace ast;

namespace {

bool sameName(const Part& a, const Part& b) {
    return a.norm() == b.norm();
}

// A quoted or schema-qualified DUAL is not this one and is looked up like an ordinary name.
bool isDual(const FromItem& f) {
    return f.k == FromItem::Table && f.name.size() == 1 && !f.name[0].quoted &&
           f.name[0].text.compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0;
}

// The FROM item a qualifier names, searching outwards.
const FromItem* qualified(const Scope* sc, const Part& q) {
    for (; sc; sc = sc->parent)
        for (const FromItem* it : sc->items) {
            // An alias hides the table name: with QUENO_FIS.EMPRESA E in the FROM clause, E
            // matches and EMPRESA does not.
            if (!it->alias.text.isEmpty()) {
                if (sameName(it->alias, q))
                    return it;
            } else if (it->k == FromItem::Table && sameName(it->name.back(), q)) {
                return it;
            }
        }
    return nullptr;
}

// Null literals and untyped operands are passed over, so NVL(:p, 0) is a number when the caller
// gave no type for :p.
Type firstKnown(const std::vector<ExprP>& a, size_t from, size_t step) {
    for (size_t i = from; i < a.size(); i += step)
        if (a[i]->k != Expr::Null && a[i]->type != Type::Unknown)
            return a[i]->type;
    return Type::Unknown;
}

} // namespace

// The comparison is exact, so norm must be written as the stored names are; those from the catalog
// are in upper case.
const Column* findColumn(const FromItem& f, const QString& norm) {
    for (const Column& c : f.cols)
        if (c.name == norm)
            return &c;
    return nullptr;
}

Binder::Binder(const Catalog* catalog, const QHash<QString, ValueType>* binds)
    : catalog_(catalog), binds_(binds) {}

// Searched from the newest entry back, so an inner WITH query hides an outer one of the same name.
const Select* Binder::cte(const Part& name) const {
    for (auto it = ctes_.rbegin(); it != ctes_.rend(); ++it)
        if (sameName((*it)->name, name))
            return (*it)->q.get();
    return nullptr;
}

// Reads the types that expr() left in the select list, so s must have been through select() first.
// known turns false when a star covers an item whose columns are not known; the list is then
// incomplete.
std::vector<Column> Binder::outputColumns(const Select& s, bool* known) {
    *known = true;
    const Block& b = s.blocks.front();
    if (b.paren)
        return outputColumns(*b.paren, known);
    std::vector<Column> out;
    auto addAll = [&](const FromItem& f) {
        if (!f.colsKnown)
            *known = false;
        out.insert(out.end(), f.cols.begin(), f.cols.end());
    };
    for (const SelItem& it : b.items) {
        if (it.star) {
            if (it.starQual.empty()) {
                for (const FromItem& f : b.from)
                    addAll(f);
            } else {
                const FromItem* owner = nullptr;
                const auto& q = it.starQual;
                for (const FromItem& f : b.from) {
                    // A single qualifier names an alias or an unaliased table. With two parts,
                    // SCHEMA.TABLE.*, the table must stand without alias.
                    const bool match = q.size() == 1
                                           ? (!f.alias.text.isEmpty()
                                                  ? sameName(f.alias, q[0])
                                                  : f.k == FromItem::Table && sameName(f.name.back(), q[0]))
                                           : f.alias.text.isEmpty() && f.k == FromItem::Table &&
                                                 f.name.size() == 2 && sameName(f.name[0], q[0]) &&
                                                 sameName(f.name[1], q[1]);
                    if (match)
                        owner = &f;
                }
                if (owner)
                    addAll(*owner);
                else
                    *known = false;
            }
            continue;
        }
        // An expression without alias, such as A + 1, keeps its place and type but gets no name,
        // so a column reference does not find it.
        Column c;
        c.type = it.e->type;
        c.charLen = it.e->charLen;
        if (!it.alias.text.isEmpty())
            c.name = it.alias.norm();
        else if (it.e->k == Expr::Name || it.e->k == Expr::Sysdate || it.e->k == Expr::User)
            c.name = it.e->parts.back().norm();
        out.push_back(c);
    }
    // A set operation gives CHAR only where every block selects CHAR of one length; else VARCHAR2.
    for (size_t k = 1; k < s.blocks.size(); ++k) {
        const Block& o = s.blocks[k];
        for (size_t i = 0; i < out.size(); ++i) {
            // A charLen of 0 stands for VARCHAR2. 'A' UNION 'BB' compares 1 with 2 and gives 0; a
            // star, a missing item or a parenthesised block gives 0 as well.
            const bool same =
                !o.paren && i < o.items.size() && o.items[i].e && o.items[i].e->charLen == out[i].charLen;
            if (!same)
                out[i].charLen = 0;
        }
    }
    return out;
}

void Binder::fromItem(FromItem& f, const Scope* sc) {
    if (f.k == FromItem::Sub) {
        // The order matters: outputColumns copies types that exist only once the inner query is
        // bound.
        select(*f.sub, sc);
        f.cols = outputColumns(*f.sub, &f.colsKnown);
        return;
    }
    if (f.k == FromItem::Func) {
        // Only the call's arguments are bound here; the item gets no columns from this step.
        expr(*f.func, sc);
        return;
    }
    if (isDual(f)) {
        f.dual = true;
        f.cols = {{QStringLiteral("DUMMY"), Type::Text}};
        f.colsKnown = true;
        return;
    }
    if (f.name.size() == 1) {
        // WITH queries come before the catalog, so one hides a table of the same name.
        if (const Select* q = cte(f.name[0])) {
            f.cols = outputColumns(*q, &f.colsKnown);
            // A column list renames by position: WITH T (A, B) AS (SELECT X, Y ...) shows A and B,
            // with the types of X and Y. Surplus names are ignored.
            for (const Cte* c : ctes_)
                if (sameName(c->name, f.name[0]) && !c->cols.isEmpty())
                    for (size_t i = 0; i < f.cols.size() && int(i) < c->cols.size(); ++i)
                        f.cols[i].name = c->cols[int(i)];
            return;
        }
    }
    if (!catalog_)
        return;
    QString key;
    if (f.name.size() == 1)
        key = f.name[0].norm();
    else if (f.name.size() == 2 && isSchema(f.name[0]))
        key = sqliteName({f.name[0].norm(), f.name[1].norm()});
    else
        return;
    auto it = catalog_->objects.constFind(key.toUpper());
    if (it == catalog_->objects.constEnd())
        return;
    f.cols.reserve(it->size());
    for (const auto& [name, type] : *it)
        f.cols.push_back({name, type});
    f.colsKnown = true;
}

void Binder::select(Select& s, const Scope* parent) {
    const size_t depth = ctes_.size();
    for (Cte& c : s.with) {
        // Each WITH query is bound before it is pushed, so it sees the ones listed before it but
        // neither itself nor later ones.
        select(*c.q, parent);
        ctes_.push_back(&c);
    }
    for (Block& b : s.blocks)
        block(b, parent);
    // ORDER BY looks names up in the FROM items of the first block, then outwards. Aliases of the
    // select list are not searched here, and a parenthesised first block adds no items.
    if (!s.order.empty()) {
        Scope sc;
        sc.parent = parent;
        if (!s.blocks[0].paren)
            for (const FromItem& f : s.blocks[0].from)
                sc.items.push_back(&f);
        for (OrderItem& o : s.order)
            expr(*o.e, &sc);
    }
    // Drops this query's WITH entries, which point into s.with and must not be visible to whatever
    // is bound next.
    ctes_.resize(depth);
}

void Binder::block(Block& b, const Scope* parent) {
    if (b.paren) {
        select(*b.paren, parent);
        return;
    }
    // An inline view sees the enclosing query's items, never its siblings.
    for (FromItem& f : b.from)
        fromItem(f, parent);
    // The scope holds pointers into b.from, so that vector must not grow while expressions are
    // bound. ON conditions are bound only now, and so can name every item of the block.
    Scope sc;
    sc.parent = parent;
    for (const FromItem& f : b.from)
        sc.items.push_back(&f);
    for (FromItem& f : b.from)
        if (f.on)
            expr(*f.on, &sc);
    for (SelItem& it : b.items)
        if (it.e)
            expr(*it.e, &sc);
    if (b.where)
        expr(*b.where, &sc);
    for (ExprP& g : b.group)
        expr(*g, &sc);
    if (b.having)
        expr(*b.having, &sc);
}

Type Binder::nameType(const Expr& e, const Scope* sc) const {
    const auto& p = e.parts;
    if (p.size() == 1) {
        const QString n = p[0].norm();
        // The innermost scope with a matching column wins, and within one scope the first item in
        // FROM order.
        for (const Scope* s = sc; s; s = s->parent)
            for (const FromItem* it : s->items)
                if (const Column* c = findColumn(*it, n)) {
                    it->used = true;
                    return c->type;
                }
        return Type::Unknown;
    }
    const FromItem* owner = nullptr;
    if (p.size() == 2) {
        owner = qualified(sc, p[0]);
    } else if (p.size() == 3) {
        // SCHEMA.TABLE.COLUMN fits only a table written with its schema and without alias; the
        // search stops at the nearest scope that has one.
        for (const Scope* s = sc; s && !owner; s = s->parent)
            for (const FromItem* it : s->items)
                if (it->k == FromItem::Table && it->alias.text.isEmpty() && it->name.size() == 2 &&
                    sameName(it->name[0], p[0]) && sameName(it->name[1], p[1]))
                    owner = it;
    }
    if (!owner)
        return Type::Unknown;
    // Marked before the column lookup, so an item named by a qualifier counts as used even when
    // its columns are not known.
    owner->used = true;
    const Column* c = findColumn(*owner, p.back().norm());
    return c ? c->type : Type::Unknown;
}

int Binder::nameCharLen(const Expr& e, const Scope* sc) const {
    const auto& p = e.parts;
    const Column* c = nullptr;
    if (p.size() == 1) {
        // The break leaves only the inner loop; the test on c ends the outer one. Three-part names
        // are not looked up and give 0.
        for (const Scope* s = sc; s && !c; s = s->parent)
            for (const FromItem* it : s->items)
                if ((c = findColumn(*it, p[0].norm())))
                    break;
    } else if (p.size() == 2) {
        if (const FromItem* owner = qualified(sc, p[0]))
            c = findColumn(*owner, p[1].norm());
    }
    return c ? c->charLen : 0;
}

Type Binder::callType(const Expr& e) const {
    if (e.parts.size() != 1)
        return Type::Unknown; // a routine of the database: its type is not declared anywhere we read
    static const QSet<QString> dates = {QStringLiteral("TO_DATE"), QStringLiteral("ADD_MONTHS"),
                                        QStringLiteral("LAST_DAY"), QStringLiteral("NEXT_DAY")};
    static const QSet<QString> texts = {
        QStringLiteral("TO_CHAR"),       QStringLiteral("SUBSTR"),    QStringLiteral("UPPER"),
        QStringLiteral("LOWER"),         QStringLiteral("INITCAP"),   QStringLiteral("TRIM"),
        QStringLiteral("LTRIM"),         QStringLiteral("RTRIM"),     QStringLiteral("REPLACE"),
        QStringLiteral("LPAD"),          QStringLiteral("RPAD"),      QStringLiteral("CONCAT"),
        QStringLiteral("CHR"),           QStringLiteral("TRANSLATE"), QStringLiteral("REGEXP_SUBSTR"),
        QStringLiteral("REGEXP_REPLACE")};
    static const QSet<QString> numbers = {
        QStringLiteral("TO_NUMBER"),    QStringLiteral("LENGTH"),     QStringLiteral("INSTR"),
        QStringLiteral("MOD"),          QStringLiteral("ABS"),        QStringLiteral("SIGN"),
        QStringLiteral("CEIL"),         QStringLiteral("FLOOR"),      QStringLiteral("SQRT"),
        QStringLiteral("POWER"),        QStringLiteral("EXP"),        QStringLiteral("LN"),
        QStringLiteral("COUNT"),        QStringLiteral("SUM"),        QStringLiteral("AVG"),
        QStringLiteral("ROW_NUMBER"),   QStringLiteral("RANK"),       QStringLiteral("DENSE_RANK"),
        QStringLiteral("NTILE"),        QStringLiteral("CUME_DIST"),  QStringLiteral("PERCENT_RANK"),
        QStringLiteral("ASCII"),        QStringLiteral("EXTRACT"),    QStringLiteral("MONTHS_BETWEEN"),
        QStringLiteral("REGEXP_INSTR"), QStringLiteral("REGEXP_LIKE")};
    const QString f = e.parts[0].norm();
    // Any target other than the date and character types named here counts as a number.
    if (f == QLatin1String("CAST")) {
        const QString& t = e.castType;
        if (t == QLatin1String("DATE"))
            return Type::Date;
        if (t == QLatin1String("VARCHAR2") || t == QLatin1String("VARCHAR") || t == QLatin1String("CHAR"))
            return Type::Text;
        return Type::Number;
    }
    if (dates.contains(f))
        return Type::Date;
    if (texts.contains(f))
        return Type::Text;
    if (numbers.contains(f))
        return Type::Number;
    // The rules below read the first argument, so a call without arguments has to leave here.
    if (e.a.empty())
        return Type::Unknown;
    // An argument of unknown type makes the result a number; only a known date keeps it a date.
    if (f == QLatin1String("TRUNC") || f == QLatin1String("ROUND"))
        return e.a[0]->type == Type::Date ? Type::Date : Type::Number;
    if (f == QLatin1String("NVL") || f == QLatin1String("COALESCE"))
        return firstKnown(e.a, 0, 1);
    // NVL2(x, a, b) takes its type from a, at index 1; x is only tested for null.
    if (f == QLatin1String("NVL2"))
        return e.a.size() > 1 ? e.a[1]->type : Type::Unknown;
    if (f == QLatin1String("DECODE")) {
        // The type of the first result; a null first result makes it a text, as in Oracle.
        if (e.a.size() < 3)
            return Type::Unknown;
        return e.a[2]->k == Expr::Null ? Type::Text : e.a[2]->type;
    }
    if (f == QLatin1String("GREATEST") || f == QLatin1String("LEAST") || f == QLatin1String("MIN") ||
        f == QLatin1String("MAX") || f == QLatin1String("FIRST_VALUE") || f == QLatin1String("LAST_VALUE") ||
        f == QLatin1String("LAG") || f == QLatin1String("LEAD"))
        return e.a[0]->type;
    return Type::Unknown;
}

// Operands, subquery and window clauses are bound before the switch, which reads their types. The
// subquery gets sc as its parent, so it can refer to columns of the enclosing query.
void Binder::expr(Expr& e, const Scope* sc) {
    for (ExprP& a : e.a)
        expr(*a, sc);
    if (e.sub)
        select(*e.sub, sc);
    if (e.over) {
        for (ExprP& p : e.over->partition)
            expr(*p, sc);
        for (OrderItem& o : e.over->order)
            expr(*o.e, sc);
    }
    switch (e.k) {
    case Expr::Num:
    case Expr::Rownum:
    case Expr::Neg:
        e.type = Type::Number;
        break;
    case Expr::Str:
        e.type = Type::Text;
        // The length counts UTF-8 bytes, not characters: 'SÃO' gives 4.
        e.charLen = int(e.s.toUtf8().size()); // a text literal is CHAR (an empty one is null)
        break;
    case Expr::User:
        e.type = Type::Text;
        break;
    case Expr::Concat: {
        // CHAR || CHAR is CHAR (of the two lengths); with any other operand VARCHAR2.
        e.type = Type::Text;
        // -1 marks a VARCHAR2 operand and sticks for the rest of the chain. 'AB' || 'CDE' gives 5;
        // with an operand of length 0 anywhere, the result ends as 0.
        int len = 0;
        for (const ExprP& a : e.a)
            len = len >= 0 && a->type == Type::Text && a->charLen > 0 ? len + a->charLen : -1;
        e.charLen = std::max(len, 0);
        break;
    }
    case Expr::Sysdate:
    case Expr::DateLit:
        e.type = Type::Date;
        break;
    case Expr::Param:
        // A parameter that is not listed keeps the type its node already had.
        if (binds_) {
            auto it = binds_->constFind(e.s);
            if (it != binds_->constEnd())
                e.type = *it;
        }
        break;
    case Expr::Name:
        e.type = nameType(e, sc);
        if (e.type == Type::Text)
            e.charLen = nameCharLen(e, sc);
        break;
    case Expr::Call:
        e.type = callType(e);
        // A CHAR cast without a usable length counts as CHAR(1).
        if (e.parts.size() == 1 && e.castType == QLatin1String("CHAR"))
            e.charLen = std::max(e.castP, 1);
        break;
    case Expr::Bin: {
        // Left to right, one operator of e.s per operand after the first.
        Type t = e.a[0]->type == Type::Date ? Type::Date : Type::Number;
        for (size_t i = 1; i < e.a.size(); ++i) {
            const QChar op = e.s.at(qsizetype(i - 1));
            const Type r = e.a[i]->type;
            if (op == QLatin1Char('+'))
                t = t == Type::Date || r == Type::Date ? Type::Date : Type::Number;
            else if (op == QLatin1Char('-') && t == Type::Date)
                t = r == Type::Date ? Type::Number : Type::Date;
            else
                t = Type::Number;
        }
        e.type = t;
        break;
    }
    case Expr::Case: {
        // The type of the first result that is not null.
        size_t i = e.hasBase ? 2 : 1;
        e.type = Type::Unknown;
        for (; i < e.a.size(); i += 2)
            if (e.a[i]->k != Expr::Null) {
                e.type = e.a[i]->type;
                break;
            }
        if (e.type == Type::Unknown && e.hasElse && e.a.back()->k != Expr::Null)
            e.type = e.a.back()->type;
        break;
    }
    case Expr::Sub: {
        // A subquery used as a value takes type and length from its first column.
        bool known = false;
        const std::vector<Column> cols = outputColumns(*e.sub, &known);
        e.type = cols.empty() ? Type::Unknown : cols.front().type;
        e.charLen = cols.empty() ? 0 : cols.front().charLen;
        break;
    }
    // Conditions are typed as numbers, since SQLite gives 0 or 1 for them.
    case Expr::Cmp:
    case Expr::And:
    case Expr::Or:
    case Expr::Not:
    case Expr::In:
    case Expr::Between:
    case Expr::Like:
    case Expr::IsNull:
    case Expr::Exists:
        e.type = Type::Number;
        break;
    case Expr::Null:
    case Expr::List:
        break;
    }
}

} // namespace corvanta::db::dialect
