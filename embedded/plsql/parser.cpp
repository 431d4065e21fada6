// Recursive-descent parser of PL/SQL blocks over the SQL tokenizer's tokens.
// Embedded SQL statements are kept as ranges of the text; the SQL layer
// parses them when the compiler hands them over.
#include "parser.h"

#include <algorithm>

#include "orvixdb/errors.h"

namespace orvixdb::plsql {

using sql::Tok;
using sql::Token;

void lineColumn(std::string_view text, int pos, int& line, int& column) {
    line = 1;
    column = 1;
    for (int i = 0; i < pos && i < static_cast<int>(text.size()); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Builds the error carrying code 6550 at the line and column of pos, with message as its body.
// When secondPos is not negative, a further 6550 line for that position, holding the second
// message, is appended to the body.
OraError compileError(std::string_view text, int pos, const std::string& message, int secondPos,
                      const std::string& second) {
    int line, column;
    lineColumn(text, pos, line, column);
    std::string body = message;
    // A negative secondPos means there is no second location, so the body is the message alone.
    if (secondPos >= 0) {
        int l2, c2;
        lineColumn(text, secondPos, l2, c2);
        body += "\n" + oraErrorText(6550, std::to_string(l2), std::to_string(c2), second);
    }
    return oraErrorAt(pos, 6550, std::to_string(line), std::to_string(column), body);
}

namespace {

// Words that end a list of statements or cannot begin one.
bool isReservedWord(const std::string& w) {
    static const char* words[] = {
        "ALL",    "ALTER",   "AND",     "ANY",       "AS",     "ASC",       "BEGIN",   "BETWEEN",  "BY",       "CASE",
        "CHECK",  "CLUSTER", "CONNECT", "CREATE",    "CURSOR", "DECLARE",   "DEFAULT", "DESC",     "DISTINCT", "DROP",
        "ELSE",   "ELSIF",   "END",     "EXCEPTION", "EXISTS", "FOR",       "FROM",    "FUNCTION", "GOTO",     "GROUP",
        "HAVING", "IF",      "IN",      "INDEX",     "INTO",   "IS",        "LIKE",    "LOOP",     "MINUS",    "NOT",
        "NULL",   "OF",      "ON",      "OR",        "ORDER",  "PROCEDURE", "RAISE",   "RETURN",   "SELECT",   "START",
        "THEN",   "TYPE",    "UNION",   "VALUES",    "WHEN",   "WHERE",     "WHILE",   "WITH",     "SUBTYPE",  "PRAGMA",
    };
    // The comparison is exact and case-sensitive, so a word matches only when it is spelled in the
    // same case as this list.
    for (const char* x : words)
        if (w == x) return true;
    return false;
}

// Holds a cursor into the token vector and consumes tokens left to right. Each grammar method
// leaves the cursor on the first token it did not use. Every syntax error is thrown as an
// exception from fail or compileError, so nothing partial is ever returned.
class Parser {
public:
    // The token vector must be non-empty and end with a token of kind End, because lookahead past
    // the end falls back to its last element.
    Parser(std::string_view text, const std::vector<Token>& toks) : text_(text), toks_(toks) {}

    // PROCEDURE | FUNCTION [schema.]name ... IS | AS ... END [name];
    std::shared_ptr<Subprogram> stored() {
        // A stored unit is parsed with stored set, which allows a schema prefix and refuses a
        // forward declaration. After the unit, any token other than end-of-file is an error.
        if (!peek().is("PROCEDURE") && !peek().is("FUNCTION")) fail("procedure function");
        auto s = subprogram(true);
        if (!s->body) fail("is as");
        if (!atEnd()) fail("end-of-file");
        return s;
    }

    // An optional <<label>> may precede the block. The block has a declaration section only when
    // DECLARE opens it.
    std::unique_ptr<Block> anonymous() {
        std::string label = labelOpt();
        auto b = blockBody(label, peek().is("DECLARE"));
        if (!atEnd()) fail("end-of-file");
        return b;
    }

private:
    // Looking past the end returns the last token, the End token, so callers can peek one or two
    // tokens ahead without bounds checks.
    const Token& peek(int ahead = 0) const {
        size_t i = p_ + static_cast<size_t>(ahead);
        return i < toks_.size() ? toks_[i] : toks_.back();
    }
    // The cursor never moves past the last token. Repeated calls at the end keep returning the End
    // token, which keeps atEnd true.
    const Token& next() {
        const Token& t = peek();
        if (p_ < toks_.size() - 1) ++p_;
        return t;
    }
    bool atEnd() const { return peek().kind == Tok::End; }
    bool accept(std::string_view kw) {
        if (!peek().is(kw)) return false;
        next();
        return true;
    }
    bool acceptOp(std::string_view op) {
        if (!peek().isOp(op)) return false;
        next();
        return true;
    }

    // Renders a token the way it appeared in the source for error messages. String tokens get
    // their quotes back, bind variables their colon and quoted identifiers their double quotes,
    // and the End token is shown as end-of-file.
    static std::string symbol(const Token& t) {
        switch (t.kind) {
            case Tok::End: return "end-of-file";
            case Tok::String: return "'" + t.text + "'";
            case Tok::Bind: return ":" + t.text;
            case Tok::QuotedIdent: return "\"" + t.text + "\"";
            default: return t.text;
        }
    }

    // Reports the current token in a PLS-00103 message. At the End token the position is the
    // length of the text, so the line and column point just past the last character. The expecting
    // text is appended only when it is not empty.
    [[noreturn]] void fail(const std::string& expecting) const {
        const Token& t = peek();
        std::string msg = "PLS-00103: Encountered the symbol \"" + upperSymbol(t) + "\"";
        if (!expecting.empty()) msg += " when expecting one of the following: " + expecting;
        throw compileError(text_, t.kind == Tok::End ? static_cast<int>(text_.size()) : t.pos, msg);
    }
    static std::string upperSymbol(const Token& t) {
        std::string s = symbol(t);
        return s;
    }

    void expect(std::string_view kw, const std::string& expecting) {
        if (!accept(kw)) fail(expecting);
    }
    void expectOp(std::string_view op, const std::string& expecting) {
        if (!acceptOp(op)) fail(expecting);
    }
    void semicolon() { expectOp(";", ";"); }

    // A quoted identifier is always a name, even when it spells a reserved word. A plain
    // identifier is a name only when it is not reserved.
    bool isName(const Token& t) const {
        return t.kind == Tok::QuotedIdent || (t.kind == Tok::Ident && !isReservedWord(t.text));
    }
    std::string name() {
        if (!isName(peek())) fail("an identifier");
        // Only unquoted identifiers are length-checked. The message quotes the first 30 characters
        // of the name.
        if (peek().kind == Tok::Ident && peek().text.size() > 30) {
            throw compileError(text_, peek().pos, "PLS-00114: identifier '" + peek().text.substr(0, 30) + "' too long");
        }
        return next().text;
    }

    // A label is written as two '<' tokens, a name, then two '>' tokens. Both lookaheads are
    // needed so that a lone '<' is never taken as the start of a label.
    std::string labelOpt() {
        if (!(peek().isOp("<") && peek(1).isOp("<"))) return {};
        next();
        next();
        std::string l = name();
        expectOp(">", ">>");
        expectOp(">", ">>");
        return l;
    }

    // [DECLARE decls] BEGIN stmts [EXCEPTION handlers] END [name];
    // declare: a declaration section follows (after DECLARE, which keyword
    // takes, or directly after IS / AS of a subprogram).
    std::unique_ptr<Block> blockBody(const std::string& label, bool declare, bool keyword = true) {
        auto b = std::make_unique<Block>();
        b->label = label;
        b->pos = peek().pos;
        if (declare) {
            // When keyword is false the declarations follow IS or AS directly, and there is no
            // DECLARE token to skip.
            if (keyword) next();  // DECLARE
            declarations(*b);
        }
        expect("BEGIN", "begin function package pragma procedure subtype type <an identifier> cursor");
        b->body = statements();
        // A block needs at least one statement between BEGIN and EXCEPTION or END, so BEGIN END is
        // a syntax error.
        if (b->body.empty())
            fail(
                "begin case declare exit for goto if loop mod null pragma raise return select "
                "update while with <an identifier> <a bind variable> << close current delete "
                "fetch lock insert open rollback savepoint set sql execute commit forall");
        if (accept("EXCEPTION")) {
            // Each WHEN starts one handler. A handler may list several exceptions joined by OR,
            // for example WHEN a OR pkg.b THEN, and each name may be dotted.
            while (peek().is("WHEN")) {
                Handler h;
                h.pos = next().pos;
                do {
                    // namePos is filled in step with names, so namePos[i] is the position of
                    // names[i].
                    h.namePos.push_back(peek().pos);
                    if (accept("OTHERS")) {
                        h.names.push_back("OTHERS");
                    } else {
                        std::string n = name();
                        while (acceptOp(".")) n += "." + name();
                        h.names.push_back(n);
                    }
                } while (accept("OR"));
                expect("THEN", "then or");
                h.body = statements();
                if (h.body.empty()) fail("a statement");
                b->handlers.push_back(std::move(h));
            }
            // EXCEPTION followed directly by END, with no WHEN, is refused.
            if (b->handlers.empty()) fail("when");
        }
        // endPos is taken before END is consumed, so it is the position of the END keyword itself.
        b->endPos = peek().pos;
        expect("END", "end exception");
        // Any name after END is skipped without being compared to the block's label.
        if (isName(peek())) next();  // END label
        semicolon();
        return b;
    }

    // Reads a possibly dotted type name, then either a %TYPE or %ROWTYPE attribute or a
    // parenthesized size. The attribute form returns before any size is read.
    TypeRef typeRef() {
        TypeRef t;
        t.pos = peek().pos;
        if (!(peek().kind == Tok::Ident || peek().kind == Tok::QuotedIdent)) fail("an identifier");
        t.name.push_back(next().text);
        // Two-word type names are folded into one entry of name, so LONG RAW stays one name and
        // DOUBLE PRECISION becomes FLOAT.
        if (t.name[0] == "LONG" && peek().is("RAW")) t.name[0] = "LONG RAW", next();
        if (t.name[0] == "DOUBLE" && peek().is("PRECISION")) t.name[0] = "FLOAT", next();
        while (peek().isOp(".") && (peek(1).kind == Tok::Ident || peek(1).kind == Tok::QuotedIdent)) {
            next();
            t.name.push_back(next().text);
        }
        // For v%TYPE or t%ROWTYPE the attribute word is stored as written and no size can follow.
        if (acceptOp("%")) {
            if (!(peek().is("TYPE") || peek().is("ROWTYPE"))) fail("type rowtype");
            t.attribute = next().text;
            return t;
        }
        if (acceptOp("(")) {
            if (peek().kind != Tok::Number) fail("an integer");
            int n = number();
            // With two numbers the first is the precision and the second the scale, which may be
            // negative. NUMBER(10,-2) gives precision 10 and scale -2.
            if (acceptOp(",")) {
                bool neg = acceptOp("-");
                if (peek().kind != Tok::Number) fail("an integer");
                t.scale = neg ? -number() : number();
                t.precision = n;
            } else if (t.name[0] == "NUMBER" || t.name[0] == "DECIMAL" || t.name[0] == "NUMERIC" ||
                       t.name[0] == "DEC" || t.name[0] == "FLOAT") {
                // With one number, numeric type names take it as precision and every other type
                // takes it as length. NUMBER(5) gives precision 5, while VARCHAR2(20 CHAR) gives
                // length 20.
                t.precision = n;
            } else {
                t.length = n;
            }
            // A BYTE or CHAR length qualifier is consumed but not recorded.
            if (peek().is("BYTE") || peek().is("CHAR")) next();
            expectOp(")", ")");
        }
        return t;
    }
    // Reads the leading decimal digits of the next token and stops at the first non-digit. It also
    // stops as soon as the running value passes one billion.
    int number() {
        const std::string& s = next().text;
        long v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') break;
            v = v * 10 + (c - '0');
            if (v > 1000000000L) break;
        }
        return static_cast<int>(v);
    }

    // Without '(' the list is empty. With '(' at least one parameter must follow, so an empty ()
    // fails when name() meets the ')'.
    std::vector<Param> params(bool cursorParams) {
        std::vector<Param> out;
        if (!acceptOp("(")) return out;
        do {
            Param p;
            p.pos = peek().pos;
            p.name = name();
            // IN alone and no mode both leave the defaults of Param. IN OUT also sets out, and OUT
            // alone clears in.
            if (accept("IN")) {
                if (accept("OUT")) p.out = true;
            } else if (accept("OUT")) {
                p.in = false;
                p.out = true;
            }
            // Cursor parameters may only be IN, so OUT or IN OUT in a cursor's list is reported at
            // the token that follows the mode.
            if (p.out && cursorParams) fail("an identifier");
            // NOCOPY is accepted and dropped.
            accept("NOCOPY");
            p.type = typeRef();
            // A default may be given either with := or with DEFAULT.
            if (acceptOp(":=") || accept("DEFAULT")) p.defaultValue = expression();
            out.push_back(std::move(p));
        } while (acceptOp(","));
        expectOp(")", ", )");
        return out;
    }

    void declarations(Block& b) {
        // Declarations are read until BEGIN. Reaching end-of-file first is a syntax error.
        while (!peek().is("BEGIN")) {
            if (atEnd()) fail("begin function package pragma procedure subtype type <an identifier> cursor");
            Decl d;
            d.pos = peek().pos;
            // Nested procedures and functions, including forward declarations, become Procedure
            // declarations named after the subprogram.
            if (peek().is("PROCEDURE") || peek().is("FUNCTION")) {
                d.kind = Decl::Procedure;
                d.sub = subprogram();
                d.name = d.sub->name;
                b.decls.push_back(std::move(d));
                continue;
            }
            if (accept("CURSOR")) {
                d.kind = Decl::Cursor;
                d.name = name();
                d.params = params(true);
                // A cursor's RETURN type is parsed so that the syntax is checked, and then
                // discarded.
                if (accept("RETURN")) typeRef();
                expect("IS", "is");
                if (!peek().is("SELECT") && !peek().isOp("(")) fail("select");
                // The cursor query is kept as text. With no INTO list given, an INTO inside it is
                // not extracted or cut.
                d.query = sqlText(nullptr);
                semicolon();
                b.decls.push_back(std::move(d));
                continue;
            }
            if (accept("TYPE")) {
                d.name = name();
                expect("IS", "is");
                // Only record types are supported. Any other TYPE form is refused with a message
                // that lists record as the only choice.
                if (!accept("RECORD")) {
                    throw compileError(text_, peek().pos,
                                       "PLS-00103: Encountered the symbol \"" + symbol(peek()) +
                                           "\" when expecting one of the following: record");
                }
                d.kind = Decl::RecordTypeDecl;
                expectOp("(", "(");
                do {
                    Param f;
                    f.pos = peek().pos;
                    f.name = name();
                    f.type = typeRef();
                    // NOT NULL on a record field is accepted but not stored on the field.
                    if (accept("NOT")) { expect("NULL", "null"); }
                    if (acceptOp(":=") || accept("DEFAULT")) f.defaultValue = expression();
                    d.params.push_back(std::move(f));
                } while (acceptOp(","));
                expectOp(")", ", )");
                semicolon();
                b.decls.push_back(std::move(d));
                continue;
            }
            if (accept("PRAGMA")) {
                // Only EXCEPTION_INIT produces a declaration. Its error code may carry a minus
                // sign, so (e, -1) gives errorCode -1.
                if (!accept("EXCEPTION_INIT")) {
                    // Other pragmas (RESTRICT_REFERENCES, SERIALLY_REUSABLE ...) are accepted as written.
                    while (!atEnd() && !peek().isOp(";")) next();
                    semicolon();
                    continue;
                }
                d.kind = Decl::ExceptionInit;
                expectOp("(", "(");
                d.name = name();
                expectOp(",", ",");
                bool neg = acceptOp("-");
                if (peek().kind != Tok::Number) fail("an integer");
                d.errorCode = neg ? -number() : number();
                expectOp(")", ")");
                semicolon();
                b.decls.push_back(std::move(d));
                continue;
            }
            // The remaining declarations both start with a name. The word after that name decides
            // between an exception declaration and a variable or constant.
            d.name = name();
            if (accept("EXCEPTION")) {
                d.kind = Decl::Exception;
                semicolon();
                b.decls.push_back(std::move(d));
                continue;
            }
            d.kind = Decl::Variable;
            d.constant = accept("CONSTANT");
            d.type = typeRef();
            if (accept("NOT")) {
                expect("NULL", "null");
                d.notNull = true;
            }
            if (acceptOp(":=") || accept("DEFAULT")) d.init = expression();
            semicolon();
            b.decls.push_back(std::move(d));
        }
    }

    std::shared_ptr<Subprogram> subprogram(bool stored = false) {
        auto s = std::make_shared<Subprogram>();
        s->pos = peek().pos;
        // next() consumes the PROCEDURE or FUNCTION keyword, and the keyword decides whether a
        // RETURN type is required.
        s->function = next().is("FUNCTION");
        s->name = name();
        // For schema.name only the part after the dot is kept as the unit's name.
        if (stored && acceptOp(".")) s->name = name();  // schema.name
        s->params = params(false);
        if (s->function) {
            expect("RETURN", "return");
            s->returns = typeRef();
        }
        // A forward declaration returns with no body. This path is open to nested subprograms
        // only.
        if (!stored && acceptOp(";")) return s;  // forward declaration
        if (!accept("IS") && !accept("AS")) fail("is as ;");
        // The declaration section starts right after IS or AS, so blockBody is told there is no
        // DECLARE keyword to skip.
        s->body = blockBody({}, true, false);
        return s;
    }

    // The SQL statement that starts at the next token, up to the ';' (or the
    // ')' closing a parenthesized query) outside parentheses. INTO targets of
    // a SELECT at the top level are parsed into into and cut from the text.
    SqlText sqlText(std::vector<ExprP>* into) {
        SqlText t;
        t.from = peek().pos;
        // depth counts open parentheses, so a ';' or ')' inside a subquery or a function call does
        // not end the statement.
        int depth = 0;
        bool seenFrom = false, seenReturning = false;
        bool isSelect = peek().is("SELECT");
        while (!atEnd()) {
            const Token& tk = peek();
            if (depth == 0 && tk.isOp(";")) break;
            if (tk.isOp("(")) ++depth;
            // A ')' at depth 0 belongs to an enclosing construct, such as the parenthesized query
            // of a cursor FOR loop. The scan stops there without consuming it.
            if (tk.isOp(")")) {
                if (depth == 0) break;
                --depth;
            }
            // After a top-level FROM, a later INTO is no longer treated as the SELECT's INTO
            // clause.
            if (depth == 0 && tk.is("FROM")) seenFrom = true;
            // For statements other than SELECT, a top-level RETURNING or RETURN marks that a
            // following INTO lists returning targets.
            if (depth == 0 && !isSelect && (tk.is("RETURNING") || tk.is("RETURN"))) seenReturning = true;
            // The INTO keyword stays inside the range; returningFrom to returningTo covers only
            // the target list.
            if (depth == 0 && seenReturning && tk.is("INTO") && into) {
                next();
                t.returningFrom = peek().pos;
                do into->push_back(target());
                while (acceptOp(","));
                t.returningTo = peek().pos;
                continue;
            }
            // In "SELECT a INTO x, y FROM t" the cut runs from the position of INTO to the
            // position of FROM. This removes the keyword and both targets from the text given to
            // the SQL layer.
            if (depth == 0 && isSelect && !seenFrom && tk.is("INTO") && into) {
                int cutFrom = tk.pos;
                next();
                do into->push_back(target());
                while (acceptOp(","));
                t.cut.emplace_back(cutFrom, peek().pos);
                continue;
            }
            next();
        }
        // The range ends at the position of the terminating ';' or ')' token, which is left
        // unconsumed. At end-of-file the range ends at the end of the text.
        t.to = atEnd() ? static_cast<int>(text_.size()) : peek().pos;
        return t;
    }

    // A target is either a bind variable, stored by name in op, or a dotted name without arguments
    // or attribute.
    ExprP target() {
        int pos = peek().pos;
        if (peek().kind == Tok::Bind) {
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Bind;
            e->pos = pos;
            e->op = next().text;
            return e;
        }
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Name;
        e->pos = pos;
        e->names.push_back(name());
        // A dotted part is taken only when the token after '.' is a name, so a reserved word after
        // the dot is not included.
        while (peek().isOp(".") && isName(peek(1))) {
            next();
            e->names.push_back(next().text);
        }
        return e;
    }

    StmtList statements() {
        StmtList out;
        for (;;) {
            const Token& t = peek();
            // These words close an enclosing block, IF branch or handler, so the list ends there
            // and the caller consumes them. The list may be empty, and each caller decides whether
            // that is an error.
            if (atEnd() || t.is("END") || t.is("EXCEPTION") || t.is("ELSIF") || t.is("ELSE") || t.is("WHEN")) break;
            out.push_back(statement());
        }
        return out;
    }

    StmtP statement() {
        // Nesting (blocks, IF, loops) deeper than any real code is refused
        // before it can exhaust the stack.
        struct Depth {
            int& d;
            ~Depth() { --d; }
        } guard{++depth_};
        // depth_ is also raised by expression, NOT and unary minus, so the 200 limit applies to
        // statement and expression nesting combined. The guard restores the count even when
        // parsing throws.
        if (depth_ > 200) throw compileError(text_, peek().pos, "PLS-00123: program too large");
        return statementInner();
    }

    StmtP statementInner() {
        // A label before a statement is kept on the statement. For a nested block it is passed to
        // the block as well.
        std::string label = labelOpt();
        auto s = std::make_unique<Stmt>();
        s->pos = peek().pos;
        s->label = label;
        const Token& t = peek();
        if (t.is("DECLARE") || t.is("BEGIN")) {
            s->kind = Stmt::Nested;
            s->block = blockBody(label, t.is("DECLARE"));
            return s;
        }
        if (accept("NULL")) {
            s->kind = Stmt::Null;
            semicolon();
            return s;
        }
        if (accept("IF")) {
            s->kind = Stmt::If;
            s->conditions.push_back(expression());
            expect("THEN", "then");
            s->branches.push_back(statements());
            if (s->branches.back().empty()) fail("a statement");
            while (accept("ELSIF")) {
                s->conditions.push_back(expression());
                expect("THEN", "then");
                s->branches.push_back(statements());
                if (s->branches.back().empty()) fail("a statement");
            }
            if (accept("ELSE")) {
                s->branches.push_back(statements());
                if (s->branches.back().empty()) fail("a statement");
            }
            expect("END", "end elsif else");
            expect("IF", "if");
            semicolon();
            return s;
        }
        // A leading label has already been consumed, so loop sees WHILE, FOR or LOOP as its first
        // token.
        if (t.is("LOOP") || t.is("WHILE") || t.is("FOR")) return loop(std::move(s));
        if (accept("EXIT")) {
            s->kind = Stmt::Exit;
            // EXIT may name the label of the loop to leave and may carry a WHEN condition. Both
            // parts are optional.
            if (isName(peek())) s->var = next().text;
            if (accept("WHEN")) s->value = expression();
            semicolon();
            return s;
        }
        if (accept("RETURN")) {
            s->kind = Stmt::Return;
            if (!peek().isOp(";")) s->value = expression();
            semicolon();
            return s;
        }
        if (accept("RAISE")) {
            s->kind = Stmt::Raise;
            // RAISE with no name re-raises the current exception. Otherwise the name may be
            // dotted, for example RAISE pkg.err.
            if (!peek().isOp(";")) {
                s->var = name();
                while (acceptOp(".")) s->var += "." + name();
            }
            semicolon();
            return s;
        }
        if (accept("GOTO")) {
            s->kind = Stmt::Goto;
            s->var = name();
            semicolon();
            return s;
        }
        // SET starts an SQL statement only as SET TRANSACTION, so other statements beginning with
        // SET fall through to the later cases.
        if (t.is("SELECT") || t.is("INSERT") || t.is("UPDATE") || t.is("DELETE") || t.is("COMMIT") ||
            t.is("ROLLBACK") || t.is("SAVEPOINT") || t.is("LOCK") || (t.is("SET") && peek(1).is("TRANSACTION"))) {
            s->kind = t.is("SELECT") ? Stmt::SelectInto : Stmt::Sql;
            s->sql = std::make_unique<SqlStatement>();
            s->sql->text = sqlText(&s->into);
            // A SELECT with no INTO outside the FROM part is refused. The error is placed at the
            // SELECT token and carries a second message at the same place.
            if (s->kind == Stmt::SelectInto && s->into.empty())
                throw compileError(text_, t.pos, "PLS-00428: an INTO clause is expected in this SELECT statement",
                                   t.pos, "PL/SQL: SQL Statement ignored");
            semicolon();
            return s;
        }
        if (accept("OPEN")) {
            s->kind = Stmt::Open;
            // OPEN takes either a bind variable or a cursor name, possibly with arguments.
            s->cursor = peek().kind == Tok::Bind ? target() : primaryName();
            // OPEN ... FOR is refused. The error carries a second message at the start of the
            // statement.
            if (peek().is("FOR"))
                throw compileError(text_, peek().pos,
                                   "PLS-00999: implementation restriction (may be temporary) "
                                   "OPEN ... FOR",
                                   s->pos, "PL/SQL: Statement ignored");
            semicolon();
            return s;
        }
        if (accept("FETCH")) {
            s->kind = Stmt::Fetch;
            s->cursor = primaryName();
            expect("INTO", "into");
            do s->into.push_back(target());
            while (acceptOp(","));
            semicolon();
            return s;
        }
        if (accept("CLOSE")) {
            s->kind = Stmt::Close;
            s->cursor = primaryName();
            semicolon();
            return s;
        }
        if (t.is("EXECUTE") && peek(1).is("IMMEDIATE")) {
            next();
            next();
            s->kind = Stmt::ExecuteImmediate;
            s->value = expression();
            if (accept("INTO")) {
                do s->into.push_back(target());
                while (acceptOp(","));
            }
            if (accept("USING")) {
                do {
                    // mode is 1 for IN, either written or left out, 2 for OUT and 3 for IN OUT.
                    // usingModes and usingArgs stay the same length.
                    int mode = 1;
                    if (accept("IN")) {
                        if (accept("OUT")) mode = 3;
                    } else if (accept("OUT")) {
                        mode = 2;
                    }
                    s->usingModes.push_back(mode);
                    // IN arguments may be any expression, but OUT and IN OUT arguments must be
                    // targets that can receive a value.
                    s->usingArgs.push_back(mode == 1 ? expression() : target());
                } while (acceptOp(","));
            }
            semicolon();
            return s;
        }
        // A statement that starts with a name or a bind variable is either an assignment or a
        // procedure call, and ':=' after the first operand tells them apart.
        if (t.kind == Tok::Bind || isName(t)) {
            ExprP e = t.kind == Tok::Bind ? target() : primaryName();
            if (acceptOp(":=")) {
                s->kind = Stmt::Assign;
                s->target = std::move(e);
                s->value = expression();
                semicolon();
                return s;
            }
            // Only a name with no %attribute can be called. A bind variable, or for example
            // c%ROWCOUNT; on its own, is refused.
            if (e->kind != Expr::Name || !e->op.empty()) fail(":=");
            s->kind = Stmt::Call;
            s->value = std::move(e);
            // A call must end right after the name and its optional arguments.
            if (!peek().isOp(";")) fail(":= . ( @ % ;");
            semicolon();
            return s;
        }
        // Any other token cannot start a statement. fail never returns, so control does not reach
        // the end of the function.
        fail(
            "begin case declare end exception exit for goto if loop mod null pragma raise return select update "
            "while with <an identifier> <a bind variable> << close current delete fetch lock insert open "
            "rollback savepoint set sql execute commit forall");
    }

    StmtP loop(StmtP s) {
        // The WHILE condition is stored in low.
        if (accept("WHILE")) {
            s->kind = Stmt::While;
            s->low = expression();
        } else if (accept("FOR")) {
            s->varPos = peek().pos;
            s->var = name();
            expect("IN", "in");
            // REVERSE applies only to numeric ranges. A parenthesized query after REVERSE is
            // therefore parsed as an expression, and it fails when no '..' follows.
            if (peek().is("REVERSE")) {
                next();
                s->reverse = true;
            }
            // A cursor loop names a cursor or gives a parenthesized query.
            if (!s->reverse && peek().isOp("(") && peek(1).is("SELECT")) {
                s->kind = Stmt::ForCursor;
                next();
                s->sql = std::make_unique<SqlStatement>();
                s->sql->text = sqlText(nullptr);
                expectOp(")", ")");
            } else {
                // After the first expression, '..' makes a numeric range. Otherwise the expression
                // must be a plain name, possibly with arguments such as c(1), and it is taken as
                // the cursor of a cursor loop.
                ExprP low = expression();
                if (acceptOp("..")) {
                    s->kind = Stmt::ForRange;
                    s->low = std::move(low);
                    s->high = expression();
                } else {
                    if (s->reverse || low->kind != Expr::Name) fail("..");
                    s->kind = Stmt::ForCursor;
                    s->cursor = std::move(low);
                }
            }
        } else {
            s->kind = Stmt::Loop;
        }
        expect("LOOP", "loop");
        s->body = statements();
        if (s->body.empty()) fail("a statement");
        expect("END", "end");
        expect("LOOP", "loop");
        // Any name after END LOOP is skipped without being compared to the loop's label.
        if (isName(peek())) next();
        semicolon();
        return s;
    }

    // ---- expressions ----

    ExprP make(Expr::Kind k, int pos, std::string op = {}) {
        // Creates a node with only its kind, position and operator text set. Callers fill in the
        // arguments.
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->pos = pos;
        e->op = std::move(op);
        return e;
    }

    ExprP binary(Expr::Kind k, int pos, std::string op, ExprP a, ExprP b) {
        // Operator chains (a || b || c ...) nest to the left; a tree deeper
        // than any real expression is refused before it can exhaust the
        // stack of the compiler and the interpreter.
        int treeDepth = std::max(a->treeDepth, b->treeDepth) + 1;
        // A new node sits one level above its deeper child. Because chains nest to the left, a
        // chain of about a thousand operators reaches the limit.
        if (treeDepth > 1000) throw compileError(text_, pos, "PLS-00123: program too large");
        auto e = make(k, pos, std::move(op));
        e->treeDepth = treeDepth;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

public:
    ExprP expression() {
        // Precedence from loosest to tightest is OR, AND, NOT, comparisons and the other
        // relations, + - ||, * / MOD, unary sign, then **.
        if (++depth_ > 200) throw compileError(text_, peek().pos, "PLS-00123: program too large");
        auto e = orExpr();
        --depth_;
        return e;
    }

private:
    // OR and AND chains are built in a loop rather than by recursion, so "a OR b OR c" becomes ((a
    // OR b) OR c).
    ExprP orExpr() {
        auto e = andExpr();
        while (peek().is("OR")) {
            int pos = next().pos;
            e = binary(Expr::Or, pos, "OR", std::move(e), andExpr());
        }
        return e;
    }
    ExprP andExpr() {
        auto e = notExpr();
        while (peek().is("AND")) {
            int pos = next().pos;
            e = binary(Expr::And, pos, "AND", std::move(e), notExpr());
        }
        return e;
    }
    ExprP notExpr() {
        if (peek().is("NOT")) {
            int pos = next().pos;
            // Each NOT recurses, so a run of NOTs is counted against the same depth limit as
            // nested statements.
            if (++depth_ > 200) throw compileError(text_, pos, "PLS-00123: program too large");
            auto e = make(Expr::Not, pos, "NOT");
            e->args.push_back(notExpr());
            --depth_;
            return e;
        }
        return relation();
    }
    // Only one relational operator is applied per relation. Its right side is an additive
    // expression, so the AND inside BETWEEN is never read as a logical AND.
    ExprP relation() {
        auto e = additive();
        const Token& t = peek();
        int pos = t.pos;
        if (t.isOp("=") || t.isOp("<>") || t.isOp("<") || t.isOp(">") || t.isOp("<=") || t.isOp(">=")) {
            std::string op = next().text;
            // Accepting '<' followed by a separate '>' gives the same '<>' operator as the single
            // token.
            if (op == "<" && peek().isOp(">")) {  // "< >" written apart
                next();
                op = "<>";
            }
            return binary(Expr::Compare, pos, op, std::move(e), additive());
        }
        // IS [NOT] NULL takes no right operand. negated records the NOT.
        if (t.is("IS")) {
            next();
            auto r = make(Expr::IsNull, pos);
            r->negated = accept("NOT");
            expect("NULL", "null");
            r->args.push_back(std::move(e));
            return r;
        }
        bool neg = false;
        // NOT here is taken only when LIKE, BETWEEN or IN follows. A NOT in any other position is
        // left for the caller.
        if (t.is("NOT") && (peek(1).is("LIKE") || peek(1).is("BETWEEN") || peek(1).is("IN"))) {
            next();
            neg = true;
        }
        if (accept("LIKE")) {
            auto r = binary(Expr::Like, pos, "LIKE", std::move(e), additive());
            // An ESCAPE clause adds a third argument to the LIKE node.
            if (accept("ESCAPE")) r->args.push_back(additive());
            r->negated = neg;
            return r;
        }
        if (accept("BETWEEN")) {
            auto r = make(Expr::Between, pos);
            r->args.push_back(std::move(e));
            // A BETWEEN node has three arguments: the value, the low bound and the high bound.
            r->args.push_back(additive());
            expect("AND", "and");
            r->args.push_back(additive());
            r->negated = neg;
            return r;
        }
        // An IN list needs at least one element. The node's arguments are the tested value
        // followed by each list element.
        if (accept("IN")) {
            auto r = make(Expr::In, pos);
            r->args.push_back(std::move(e));
            expectOp("(", "(");
            do r->args.push_back(expression());
            while (acceptOp(","));
            expectOp(")", ", )");
            r->negated = neg;
            return r;
        }
        if (neg) fail("like between in");
        return e;
    }
    // || shares the level of + and -, and all three associate to the left, so "a || b + c" is ((a
    // || b) + c).
    ExprP additive() {
        auto e = multiplicative();
        for (;;) {
            const Token& t = peek();
            if (t.isOp("+") || t.isOp("-")) {
                int pos = t.pos;
                std::string op = next().text;
                e = binary(Expr::Arith, pos, op, std::move(e), multiplicative());
            } else if (t.isOp("||")) {
                int pos = next().pos;
                e = binary(Expr::Concat, pos, "||", std::move(e), multiplicative());
            } else {
                return e;
            }
        }
    }
    ExprP multiplicative() {
        auto e = unary();
        for (;;) {
            const Token& t = peek();
            if (t.isOp("*") || t.isOp("/")) {
                int pos = t.pos;
                std::string op = next().text;
                e = binary(Expr::Arith, pos, op, std::move(e), unary());
            } else if (t.is("MOD") && !peek(1).isOp("(")) {
                int pos = next().pos;
                e = binary(Expr::Arith, pos, "MOD", std::move(e), unary());
            } else {
                return e;
            }
        }
    }
    // Signs recurse before **, so -2**2 is -(2**2). The right side of ** is parsed by unary again,
    // so 2**3**2 is 2**(3**2).
    ExprP unary() {
        if (peek().isOp("-") || peek().isOp("+")) {
            int pos = peek().pos;
            std::string op = next().text;
            if (++depth_ > 200) throw compileError(text_, pos, "PLS-00123: program too large");
            auto operand = unary();
            --depth_;
            // A unary plus adds no node and returns its operand unchanged.
            if (op == "+") return operand;
            auto e = make(Expr::Negate, pos, "-");
            e->args.push_back(std::move(operand));
            return e;
        }
        auto e = primary();
        if (peek().isOp("**")) {
            int pos = next().pos;
            e = binary(Expr::Arith, pos, "**", std::move(e), unary());
        }
        return e;
    }
    ExprP primary() {
        const Token& t = peek();
        int pos = t.pos;
        switch (t.kind) {
            // The literal's source text is kept in op. The value is set only when numberLiteral
            // succeeds, and the type is NUMBER in every case.
            case Tok::Number: {
                auto e = make(Expr::Literal, pos, next().text);
                double d;
                bool isInt;
                int64_t i;
                if (numberLiteral(e->op, d, isInt, i)) e->value = isInt ? Value::integer(i) : Value::real(d);
                e->type.base = DataType::Number;
                return e;
            }
            case Tok::String: {
                auto e = make(Expr::Literal, pos);
                std::string s = next().text;
                // An empty string leaves the value unset, the same as the NULL literal below,
                // while the type is still CHAR with length 0.
                if (!s.empty()) e->value = Value::text(s);
                e->type.base = DataType::Char;
                e->type.length = static_cast<int>(s.size());
                return e;
            }
            // A bind variable in an expression is parsed like an assignment target.
            case Tok::Bind: return target();
            case Tok::Op:
                if (t.isOp("(")) {
                    next();
                    auto e = expression();
                    expectOp(")", ")");
                    return e;
                }
                fail(
                    "( - + case mod new not null <an identifier> <a double-quoted delimited-identifier> "
                    "<a bind variable> <a number> <a single-quoted SQL string>");
            case Tok::End:
                fail(
                    "( - + case mod new not null <an identifier> <a double-quoted delimited-identifier> "
                    "<a bind variable> <a number> <a single-quoted SQL string>");
            default: break;
        }
        // NULL becomes a literal with neither a value nor a type set.
        if (accept("NULL")) {
            auto e = make(Expr::Literal, pos);
            return e;
        }
        // TRUE and FALSE are stored as the integers 1 and 0 with type BOOLEAN.
        if (t.is("TRUE") || t.is("FALSE")) {
            auto e = make(Expr::Literal, pos);
            e->value = Value::integer(next().is("TRUE") ? 1 : 0);
            e->type.base = DataType::Boolean;
            return e;
        }
        // A reserved word cannot start an operand. For example, "x := END;" is reported here
        // rather than being parsed as a name.
        if (t.kind == Tok::Ident && isReservedWord(t.text) && !t.is("SQL")) {
            fail(
                "( - + case mod new not null <an identifier> <a double-quoted delimited-identifier> "
                "<a bind variable> <a number> <a single-quoted SQL string>");
        }
        return primaryName();
    }

    static bool numberLiteral(const std::string& s, double& d, bool& isInt, int64_t& i) {
        // Text with no '.', 'e' or 'E' and at most 18 digits fits in a 64-bit integer, so it is
        // summed digit by digit. Longer or fractional text goes through std::stod, and a failed
        // conversion returns false.
        isInt = s.find_first_of(".eE") == std::string::npos && s.size() <= 18;
        if (isInt) {
            i = 0;
            for (char c : s) i = i * 10 + (c - '0');
            d = static_cast<double>(i);
            return true;
        }
        try {
            d = std::stod(s);
        } catch (...) { return false; }
        return true;
    }

    // name[.name ...][(args)][%ATTRIBUTE]
    ExprP primaryName() {
        auto e = make(Expr::Name, peek().pos);
        // SQL followed by '%' starts the implicit cursor attribute form, such as SQL%ROWCOUNT.
        if (peek().is("SQL") && peek(1).isOp("%")) {
            e->names.push_back(next().text);
        } else {
            e->names.push_back(name());
        }
        // Parts after '.' may be any identifier, reserved or not, unlike the first part, which
        // must pass name().
        while (peek().isOp(".")) {
            next();
            if (!(peek().kind == Tok::Ident || peek().kind == Tok::QuotedIdent)) fail("an identifier");
            e->names.push_back(next().text);
        }
        if (peek().isOp("(")) {
            next();
            // hasArgs separates f() from a bare f. Both have an empty args list.
            e->hasArgs = true;
            if (!peek().isOp(")")) {
                do {
                    std::string argName;
                    // Named notation "p => v" records p in argNames. Positional arguments record
                    // an empty string, so argNames[i] always belongs to args[i].
                    if (isName(peek()) && peek(1).isOp("=>")) {
                        argName = next().text;
                        next();
                    }
                    e->argNames.push_back(argName);
                    e->args.push_back(expression());
                } while (acceptOp(","));
            }
            expectOp(")", ", )");
        }
        // The attribute after '%', such as NOTFOUND in c%NOTFOUND, is stored in op. The call
        // statement checks op for this reason.
        if (peek().isOp("%")) {
            next();
            if (!(peek().kind == Tok::Ident)) fail("an identifier");
            e->op = next().text;
        }
        return e;
    }

    // text_ and toks_ are views that the caller's text and tokens must outlive. Positions in
    // tokens are offsets into text_.
    std::string_view text_;
    const std::vector<Token>& toks_;
    // p_ is the index of the current token and never passes the last one.
    size_t p_ = 0;
    // depth_ is the current nesting of statements and recursive expression rules together, and it
    // is checked against 200.
    int depth_ = 0;
};

}  // namespace

// Each call builds a fresh Parser, so no cursor or depth state carries over between parses.
std::unique_ptr<Block> parseAnonymousBlock(std::string_view text, const std::vector<Token>& tokens) {
    Parser p(text, tokens);
    return p.anonymous();
}

// Parses a whole stored procedure or function. Text after its final semicolon is a syntax error.
std::shared_ptr<Subprogram> parseStoredUnit(std::string_view text, const std::vector<Token>& tokens) {
    Parser p(text, tokens);
    return p.stored();
}

}  // namespace orvixdb::plsql
