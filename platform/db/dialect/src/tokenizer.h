#pragma once
// Stage 1: Oracle SQL text to tokens (comments dropped, texts and quoted names unescaped).

#include "sql_ast.h"

#include <vector>

namespace corvanta::db::dialect {

//! The tokens of s, ending with one Tk::End; DialectError on an unterminated text, name or comment.
std::vector<ast::Token> tokenize(const QString& s);

} // namespace corvanta::db::dialect
