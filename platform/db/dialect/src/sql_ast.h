#pragma once
// The parsed form of one Oracle statement: just enough of the grammar to rewrite it for SQLite.

#include <corvanta/db/dialect/dialect.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace corvanta::db::dialect::ast {

using Type = ValueType;

//! A column of a FROM item as the binder found it: its Oracle name and type.
struct Column {
    QString name;
    Type type = Type::Unknown;
    int charLen = 0; // > 0: CHAR of that many bytes (compared blank-padded); 0: VARCHAR2 or not a text
};

enum class Tk { Ident, QIdent, Str, Num, Param, Sym, End };

struct Token {
    Tk type;
    QString text; // identifier as written, quoted name without quotes, text value, number, parameter name
};

struct Part {
    QString text;
    bool quoted = false;
    //! The name as Oracle compares it: unquoted names in upper case.
    QString norm() const { return quoted ? text : text.toUpper(); }
};

struct Select;
struct Expr;
using ExprP = std::unique_ptr<Expr>;
using SelectP = std::shared_ptr<Select>;

struct OrderItem {
    ExprP e;
    QString dir;   // "", "ASC", "DESC"
    QString nulls; // "", "FIRST", "LAST"
};

struct Over {
    std::vector<ExprP> partition;
    std::vector<OrderItem> order;
    QString frame; // "ROWS BETWEEN ..." as written, upper case
};

struct Expr {
    enum Kind {
        Num,
        Str,
        Null,
        Param,
        Name,
        Call,
        Neg,
        Not,
        Bin,
        Cmp,
        Concat,
        And,
        Or,
        Case,
        Sub,
        List,
        In,
        Between,
        Like,
        IsNull,
        Exists,
        Sysdate,
        User,
        Rownum,
        DateLit
    };
    Kind k;
    QString s;               // literal, parameter name, operator, TRIM mode
    std::vector<Part> parts; // Name, Call
    bool outer = false;      // column(+)
    bool parens = false;     // call written with parentheses
    bool neg = false;        // NOT IN / NOT LIKE / IS NOT NULL / NOT BETWEEN / NOT EXISTS
    bool distinct = false;   // aggregate DISTINCT
    bool starArg = false;    // COUNT(*)
    bool hasBase = false;    // CASE x WHEN ...
    bool hasElse = false;
    std::vector<ExprP> a;
    SelectP sub;
    std::unique_ptr<Over> over;
    int tb = 0, te = 0;        // token span
    Type type = Type::Unknown; // set by the binder
    int charLen = 0;           // set by the binder: > 0 for a CHAR value of that many bytes
    // CAST(x AS castType(castP, castS)): -1 where not written; castChars for VARCHAR2(n CHAR)
    QString castType;
    int castP = -1, castS = -1;
    bool castChars = false;
    bool castHasScale = false;
};

struct FromItem {
    enum Kind { Table, Sub, Func } k = Table;
    std::vector<Part> name;
    SelectP sub;
    ExprP func;
    Part alias;
    QString join; // "" for the first item and after a comma; else "JOIN", "LEFT JOIN", ...
    ExprP on;
    QStringList usingCols;
    // Set by the binder: the item's columns in order, when the catalog or the subquery tells them.
    std::vector<Column> cols;
    bool colsKnown = false;
    bool dual = false;         // Oracle's one-row table DUAL
    mutable bool used = false; // a column of the item is named (DUAL needs a FROM only then)
};

struct SelItem {
    ExprP e;
    bool star = false;
    std::vector<Part> starQual;
    Part alias;
    int tb = 0, te = 0;
};

struct Block {
    bool distinct = false;
    std::vector<SelItem> items;
    std::vector<FromItem> from;
    ExprP where;
    std::vector<ExprP> group;
    ExprP having;
    SelectP paren; // "( select ... )" as an operand of a set operator
};

struct Cte {
    Part name;
    QStringList cols;
    SelectP q;
};

//! The FROM items visible from a place of the statement, innermost block first.
struct Scope {
    std::vector<const FromItem*> items;
    const Scope* parent = nullptr;
};

struct Select {
    std::vector<Cte> with;
    std::vector<Block> blocks;
    QStringList ops; // between blocks: "UNION", "UNION ALL", "INTERSECT", "MINUS"
    std::vector<OrderItem> order;
};

} // namespace corvanta::db::dialect::ast
