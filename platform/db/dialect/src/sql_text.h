#pragma once
// Small pieces of SQL text shared by the stages: errors that name a construct, quoting and names.

#include "sql_ast.h"

#include <QString>

namespace corvanta::db::dialect {

//! Throws DialectError: "Construção SQL não suportada na base embutida: <construct>".
[[noreturn]] void unsupported(const QString& construct);
//! Throws DialectError: "Erro de sintaxe SQL perto de <near>".
[[noreturn]] void syntaxError(const QString& near);

bool isSchema(const ast::Part& p);
QString quoteName(const QString& n);
QString quoteText(const QString& t);
//! A name as SQLite should read it: bare when it is a plain word that SQLite does not reserve.
QString sqlName(const QString& n);
QString ident(const ast::Part& p);

} // namespace corvanta::db::dialect
