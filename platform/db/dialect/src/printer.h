#pragma once
// Stage 4: the bound syntax tree to SQLite SQL. The types the binder set decide date arithmetic, implicit
// conversions and comparisons; (+) joins become LEFT JOINs, Oracle functions ORA_* calls.

#include "sql_ast.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace corvanta::db::dialect {

using ast::Scope;

class Printer {
public:
    Printer(const std::vector<ast::Token>& toks, const QString& dateFormat)
        : t_(toks), dateFormat_(dateFormat) {}

    QString select(const ast::Select& s, const Scope* parent);

    QString ex(const ast::Expr& e, const Scope* sc);
    //! The SQL of e as a value of type `to`, converted as Oracle converts implicitly (unchanged when `to`
    //! is Unknown or e already has that type); DialectError ORA-00932 where Oracle refuses.
    QString as(const ast::Expr& e, const Scope* sc, ast::Type to, int minPrec = 0);
    //! The type a comparison of a value of type t with b runs in (Unknown: as they are); ORA-00932 for a
    //! date against a number.
    ast::Type compared(ast::Type t, const ast::Expr& b, const ast::Expr& where) const;
    //! ORA-00920 unless e is a condition: a comparison, IN, LIKE, BETWEEN, IS NULL, EXISTS, or AND, OR and
    //! NOT of conditions.
    void condition(const ast::Expr& e) const;
    //! ORA-00907 when e is a condition where a value is expected.
    void value(const ast::Expr& e) const;
    //! " COLLATE ORA_CHAR" when e and every one of others are CHAR (compared blank-padded), else empty;
    //! refused by name when only some of others are.
    QString charCollated(const ast::Expr& e, const std::vector<const ast::Expr*>& others);
    [[noreturn]] void inconsistent(ast::Type expected, ast::Type got, const ast::Expr& where) const;
    QString exP(const ast::Expr& e, const Scope* sc, int minPrec);
    QString tableName(const std::vector<ast::Part>& n);
    void addItems(Scope& sc, const std::vector<ast::FromItem>& from);
    QString orderList(const std::vector<ast::OrderItem>& v, const Scope* sc);

    bool outerOk = false;

private:
    struct Resolved {
        const ast::FromItem* item;
        QString qual;
    };
    static bool sameName(const ast::Part& a, const ast::Part& b) { return a.norm() == b.norm(); }

    std::optional<Resolved> lookup(const Scope* sc, const ast::Part& q, bool thisBlockOnly = false);
    const ast::FromItem* lookupTable(const Scope* sc, const ast::Part& schema, const ast::Part& table);

public:
    // The FROM item a qualified column of this block belongs to (nullptr: an outer query's or unknown).
    const ast::FromItem* ownerInBlock(const ast::Expr& name, const Scope* sc);

    QString name(const ast::Expr& e, const Scope* sc);

    QString exprText(int tb, int te) const;

    QString selectList(const ast::Block& b, const Scope* sc, bool starInFromOrder);
    //! One select item as printed: its SQL, and the name it is selected as (empty for a star).
    struct Item {
        QString sql;
        QString name;
    };
    //! printWindows false: the SQL of a whole-result window (MAX(x) OVER ()) is left empty.
    std::vector<Item> selectItems(const ast::Block& b, const Scope* sc, bool starInFromOrder,
                                  bool printWindows = true);

    QString fromItem(const ast::FromItem& f, const Scope* sc);

    static void conjuncts(const ast::Expr* e, std::vector<const ast::Expr*>& out);
    // Gathers the column names of a condition (not those inside subqueries).
    static void names(const ast::Expr* e, std::vector<const ast::Expr*>& marked,
                      std::vector<const ast::Expr*>& plain, bool& sub, bool& badPlace, bool underOrIn);
    static bool hasMarker(const ast::Expr* e);

    //! alone: b is the whole of its statement or subquery (no set operator, ORDER BY or WITH beside it).
    QString block(const ast::Block& b, const Scope* parent, QString* limit, bool alone);

    // Rewrites a comma join with (+) conditions into LEFT JOINs: the (+) conditions of each optional
    // table go into its ON clause, every other condition stays in WHERE.
    QString outerJoinFrom(const ast::Block& b, const Scope& sc, const std::vector<const ast::Expr*>& conds,
                          std::vector<const ast::Expr*>& where);

    QString call(const ast::Expr& e, const Scope* sc);
    QString cast(const ast::Expr& e, const Scope* sc);

private:
    const std::vector<ast::Token>& t_;
    QString dateFormat_;
    int binPrec_ = 7; // precedence of the arithmetic ex() printed last
    bool innerCalc_ = false;
    std::map<const ast::Expr*, QString> nested_; // inner aggregates of nested ones, by their column
    QString firstAlias_; // the name the next select() gives its first column (a one-row subquery's value)
    QString blockAlias_; // the same, handed from select() to the first block's select list // the Bin ex()
                         // prints next is an operand of a number chain
};

} // namespace corvanta::db::dialect
