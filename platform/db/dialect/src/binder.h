#pragma once
// Stage 3: names and Oracle types. Walks the syntax tree once, gives every FROM item its columns (from
// the catalog for tables and views, from the select list for inline views, subqueries and WITH queries)
// and every expression its type (columns, binds as the caller typed them, literals, function results).
// The printer reads the types; the binder itself never fails on an unknown name: SQLite will.

#include "sql_ast.h"

#include <vector>

namespace corvanta::db::dialect {

class Binder {
public:
    //! catalog may be null (no column types known); binds by lower-case name.
    Binder(const Catalog* catalog, const QHash<QString, ValueType>* binds);

    void select(ast::Select& s, const ast::Scope* parent);
    void expr(ast::Expr& e, const ast::Scope* sc);
    //! The columns of a table or view named in a FROM clause or as the target of DML.
    void fromItem(ast::FromItem& f, const ast::Scope* sc);

    //! The result columns of a query (its first block's select list), as an inline view shows them.
    static std::vector<ast::Column> outputColumns(const ast::Select& s, bool* known);

private:
    void block(ast::Block& b, const ast::Scope* parent);
    ast::Type nameType(const ast::Expr& e, const ast::Scope* sc) const;
    int nameCharLen(const ast::Expr& e, const ast::Scope* sc) const;
    ast::Type callType(const ast::Expr& e) const;
    const ast::Select* cte(const ast::Part& name) const;

    const Catalog* catalog_;
    const QHash<QString, ValueType>* binds_;
    std::vector<const ast::Cte*> ctes_;
};

//! The column named norm of f (nullptr when f has no such column or its columns are not known).
const ast::Column* findColumn(const ast::FromItem& f, const QString& norm);

} // namespace corvanta::db::dialect
