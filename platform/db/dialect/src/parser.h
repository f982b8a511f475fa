#pragma once
// Stage 2: tokens to a syntax tree (sql_ast.h). Statements and blocks are read by the translation, which
// drives this parser; constructs without a faithful translation fail here naming themselves.

#include "sql_ast.h"
#include "sql_text.h"

#include <vector>

namespace corvanta::db::dialect {

using namespace ast; // the parser's own header: the tree is its vocabulary

class Parser {
public:
    explicit Parser(std::vector<Token> toks);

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
    bool isReserved(int k = 0) const;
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
    SelectP select();

    std::vector<OrderItem> orderList();

    Block block();

    SelItem selItem();

    void fromList(std::vector<FromItem>& v);

    FromItem fromItem();

    // ------------------------------------------------------------------------------------- expressions
    ExprP mk(Expr::Kind k, int tb);
    ExprP bin(Expr::Kind k, const QString& op, ExprP l, ExprP r);

    //! An expression; DialectError beyond kMaxDepth levels of nesting or kMaxChain terms of one operator.
    ExprP expr();

    static constexpr int kMaxDepth = 30;  // SQLite's own parser stack refuses some 40 nested calls
    static constexpr int kMaxChain = 500; // below SQLite's own expression depth of 1000
    ExprP orExpr();
    ExprP andExpr();
    ExprP notExpr();
    ExprP cmpExpr();
    ExprP addExpr();
    ExprP mulExpr();
    ExprP unary();

    ExprP primary();

    ExprP nameOrCall();

private:
    // One level of nesting for as long as it lives.
    struct Nesting {
        explicit Nesting(Parser* p) : parser(p) { p->enter(); }
        ~Nesting() { --parser->depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        Parser* parser;
    };
    void enter();
    void chained(const Expr& chain, const char* op) const;

    std::vector<Token> t_;
    int p_ = 0;
    int depth_ = 0;
};

} // namespace corvanta::db::dialect
