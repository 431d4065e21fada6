// Recursive-descent parser for Oracle SQL: queries, DML and the shared
// building blocks (names, expressions, data types) that the DDL and PL/SQL
// parsers use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ast.h"
#include "lexer.h"
#include "orvixdb/errors.h"

namespace orvixdb::sql {

// A declared data type, as written in CREATE TABLE or CAST.
struct TypeSpec {
    int type = 2;        // COL$.TYPE#
    int length = 22;
    int precision = -1;  // -1: not given
    int scale = -1;      // -1: not given
    int pos = 0;
};
SqlType sqlTypeOf(const TypeSpec& t);

// Statements are parsed, resolved and written out by recursion on the
// client's thread. A statement nested deeper than kMaxNesting levels
// (parentheses, subqueries, operator chains, CASE, NOT, calls), or whose
// recursion finds the thread's stack nearly used up, is refused with
// ORA-03095 rather than let the stack overflow.
inline constexpr int kMaxNesting = 1000;
// Throws ORA-03095 at pos when the thread's stack is nearly used up (a
// quarter of it, at most 512 KiB, is kept free).
void checkStack(int pos);
[[noreturn]] void failTooDeep(int pos);

class Parser {
public:
    Parser(std::string_view text, std::vector<Token> tokens);

    const Token& peek(int ahead = 0) const;
    const Token& next();
    bool accept(std::string_view keyword);
    bool acceptOp(std::string_view op);
    // Takes the keyword or operator; the error of code (its text from the
    // message table) when the next token is something else.
    void expect(std::string_view keyword, OraCode code);
    void expectOp(std::string_view op, OraCode code);
    void expect(std::string_view keyword, const OraError& error);
    void expectOp(std::string_view op, const OraError& error);
    bool atEnd() const { return peek().kind == Tok::End; }
    // ORA-00933 (or ORA-00911 for a trailing ';') unless all tokens are used.
    void expectEnd();
    // Throws the error at the next token (fail) or at pos (failAt).
    [[noreturn]] void fail(OraCode code) const;
    [[noreturn]] void fail(OraError error) const;
    [[noreturn]] void failAt(OraCode code, int pos) const;
    [[noreturn]] void failAt(OraError error, int pos) const;

    // An identifier (unquoted, folded; or quoted). errorCode when missing.
    std::string identifier(OraCode code = 904);
    bool isIdentifier(const Token& t) const;
    // name or schema.name (or longer, dotted); positions of the first part.
    std::vector<std::string> qualifiedName(OraCode code = 903);

    ExprPtr expression();
    ExprPtr condition() { return expression(); }
    std::unique_ptr<Select> select();
    TypeSpec dataType();

    InsertStmt insert();
    UpdateStmt update();
    DeleteStmt remove();

    // Source text between two offsets (for view texts, defaults, checks).
    std::string textBetween(int from, int to) const;
    std::string_view text() const { return text_; }

    static bool isReserved(const std::string& word);

private:
    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr comparison();
    ExprPtr additive();
    ExprPtr multiplicative();
    ExprPtr unary();
    ExprPtr primary();
    ExprPtr nameOrCall();
    ExprPtr caseExpr();
    // call OVER (...) when OVER follows a call; the call itself otherwise.
    ExprPtr analytic(ExprPtr call);
    ExprPtr parenthesized();
    std::unique_ptr<QueryBlock> block();
    std::unique_ptr<QueryBlock> blockOrParen();
    void fromList(QueryBlock& q);
    std::unique_ptr<FromItem> tableReference();
    bool atJoin() const;  // an ANSI join starts at the next token
    std::string alias();
    // The name at the next token; ORA-00972 when longer than 30 bytes.
    std::string nameText();
    void returningClause(std::vector<ExprPtr>& exprs, std::vector<std::string>& into);
    std::string itemName(size_t firstToken, size_t endToken) const;

    // Counts one more level of nesting at the next token; restores the
    // level the parser was at when it leaves the scope.
    class Nesting {
    public:
        explicit Nesting(Parser& p, bool counted = true) : p_(p), saved_(p.depth_) {
            if (counted) deeper();
        }
        ~Nesting() { p_.depth_ = saved_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        void deeper();

    private:
        Parser& p_;
        int saved_;
    };

    std::string_view text_;
    std::vector<Token> toks_;
    size_t p_ = 0;
    int depth_ = 0;
};

}  // namespace orvixdb::sql
