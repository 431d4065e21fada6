// Recursive-descent parser for queries and DML, and the names, expressions
// and data types the other parsers share.
#include "parser.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "orvixdb/errors.h"
#include "orvixdb/text.h"

namespace orvixdb::sql {

namespace {

ExprPtr makeExpr(Expr::Kind k, int pos, std::string op = {}) {
    auto e = std::make_unique<Expr>();
    e->kind = k;
    e->pos = pos;
    e->op = std::move(op);
    return e;
}

bool isAggregateName(const std::string& n) {
    return n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX" || n == "VARIANCE" ||
           n == "STDDEV";
}

// The lowest frame address recursion over a statement may reach on this
// thread; null when the thread's stack is unknown.
const char* stackFloor() {
    thread_local const char* floor = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return static_cast<const char*>(nullptr);
        void* addr = nullptr;
        size_t size = 0;
        int rc = pthread_attr_getstack(&attr, &addr, &size);
        pthread_attr_destroy(&attr);
        if (rc != 0 || !addr) return static_cast<const char*>(nullptr);
        return static_cast<const char*>(addr) + std::min<size_t>(size / 4, 512 * 1024);
    }();
    return floor;
}

}  // namespace

void failTooDeep(int pos) { throw oraErrorAt(pos, 3095, std::to_string(kMaxNesting)); }

void checkStack(int pos) {
    const char* floor = stackFloor();
    if (floor && static_cast<const char*>(__builtin_frame_address(0)) < floor) failTooDeep(pos);
}

void Parser::Nesting::deeper() {
    int pos = p_.peek().pos;
    if (++p_.depth_ > kMaxNesting) failTooDeep(pos);
    checkStack(pos);
}

SqlType sqlTypeOf(const TypeSpec& t) {
    switch (t.type) {
        case 1: return SqlType::varchar(t.length);
        case 96: return SqlType::fixedChar(t.length);
        case 12: return SqlType::date();
        case 8: return {kLong, 0, 0, 0, true};
        case 23: return {kRaw, t.length, 0, 0, true};
        case 24: return {kLongRaw, 0, 0, 0, true};
        case 69: return SqlType::rowid();
        default:
            if (t.precision < 0 && t.scale < 0) return SqlType::number();
            if (t.scale < 0) return SqlType::numberPS(t.precision, -127);  // FLOAT(p)
            return SqlType::numberPS(t.precision < 0 ? 38 : t.precision, t.scale);
    }
}

bool Parser::isReserved(const std::string& w) {
    static const std::set<std::string> words = {
        "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CHAR", "CHECK",
        "CLUSTER", "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT", "DATE", "DECIMAL", "DEFAULT",
        "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS", "FILE", "FLOAT", "FOR", "FROM",
        "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL", "INSERT",
        "INTEGER", "INTERSECT", "INTO", "IS", "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS", "MLSLABEL",
        "MODE", "MODIFY", "NOAUDIT", "NOCOMPRESS", "NOT", "NOWAIT", "NULL", "NUMBER", "OF", "OFFLINE", "ON",
        "ONLINE", "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR", "PRIVILEGES", "PUBLIC", "RAW", "RENAME",
        "RESOURCE", "REVOKE", "ROW", "ROWID", "ROWNUM", "ROWS", "SELECT", "SESSION", "SET", "SHARE", "SIZE",
        "SMALLINT", "START", "SUCCESSFUL", "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID",
        "UNION", "UNIQUE", "UPDATE", "USER", "VALIDATE", "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER",
        "WHERE", "WITH"};
    return words.count(w) != 0;
}

Parser::Parser(std::string_view text, std::vector<Token> tokens) : text_(text), toks_(std::move(tokens)) {}

const Token& Parser::peek(int ahead) const {
    size_t i = std::min(p_ + static_cast<size_t>(ahead), toks_.size() - 1);
    return toks_[i];
}

const Token& Parser::next() {
    const Token& t = toks_[p_];
    if (p_ + 1 < toks_.size()) ++p_;
    return t;
}

bool Parser::accept(std::string_view kw) {
    if (peek().is(kw)) { next(); return true; }
    return false;
}

bool Parser::acceptOp(std::string_view op) {
    if (peek().isOp(op)) { next(); return true; }
    return false;
}

void Parser::expect(std::string_view kw, OraCode code) {
    if (!accept(kw)) fail(code);
}

void Parser::expectOp(std::string_view op, OraCode code) {
    if (!acceptOp(op)) fail(code);
}

void Parser::expect(std::string_view kw, const OraError& error) {
    if (!accept(kw)) fail(error);
}

void Parser::expectOp(std::string_view op, const OraError& error) {
    if (!acceptOp(op)) fail(error);
}

void Parser::fail(OraCode code) const { throw oraErrorAt(peek().pos, code); }
void Parser::fail(OraError error) const { failAt(std::move(error), peek().pos); }
void Parser::failAt(OraCode code, int pos) const { throw oraErrorAt(pos, code); }
void Parser::failAt(OraError error, int pos) const {
    error.setOffset(pos);
    throw error;
}

void Parser::expectEnd() {
    if (atEnd()) return;
    if (peek().isOp(";")) fail(911);
    fail(933);
}

bool Parser::isIdentifier(const Token& t) const {
    return t.kind == Tok::QuotedIdent || (t.kind == Tok::Ident && !isReserved(t.text));
}

std::string Parser::identifier(OraCode code) {
    const Token& t = peek();
    if (!isIdentifier(t)) fail(code);
    return nameText();
}

std::string Parser::nameText() {
    const Token& t = peek();
    if ((t.kind == Tok::Ident || t.kind == Tok::QuotedIdent) && t.text.size() > 30) fail(972);
    return next().text;
}

std::vector<std::string> Parser::qualifiedName(OraCode code) {
    std::vector<std::string> parts;
    parts.push_back(identifier(code));
    while (peek().isOp(".") && (peek(1).kind == Tok::Ident || peek(1).kind == Tok::QuotedIdent)) {
        next();
        parts.push_back(next().text);
    }
    return parts;
}

std::string Parser::textBetween(int from, int to) const {
    if (from < 0) from = 0;
    if (to > static_cast<int>(text_.size())) to = static_cast<int>(text_.size());
    if (to <= from) return {};
    std::string s(text_.substr(from, to - from));
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

std::string Parser::itemName(size_t first, size_t end) const {
    // Oracle names an unaliased select item after its text: tokens joined
    // without blanks, upper case outside quoted identifiers.
    std::string out;
    for (size_t i = first; i < end && i < toks_.size(); ++i) {
        const Token& t = toks_[i];
        switch (t.kind) {
            case Tok::String: {
                std::string s;
                for (char c : upperAscii(t.text)) {
                    s += c;
                    if (c == '\'') s += '\'';
                }
                out += "'" + s + "'";
                break;
            }
            case Tok::Bind: out += ":" + t.text; break;
            case Tok::Number:
                out += upperAscii(t.text);
                break;
            default: out += t.text;
        }
    }
    return out;
}

// ---- expressions ----

ExprPtr Parser::expression() {
    Nesting n(*this);
    return orExpr();
}

ExprPtr Parser::orExpr() {
    auto left = andExpr();
    Nesting n(*this, false);
    while (peek().is("OR")) {
        n.deeper();
        int pos = next().pos;
        auto e = makeExpr(Expr::Or, pos);
        e->args.push_back(std::move(left));
        e->args.push_back(andExpr());
        left = std::move(e);
    }
    return left;
}

ExprPtr Parser::andExpr() {
    auto left = notExpr();
    Nesting n(*this, false);
    while (peek().is("AND")) {
        n.deeper();
        int pos = next().pos;
        auto e = makeExpr(Expr::And, pos);
        e->args.push_back(std::move(left));
        e->args.push_back(notExpr());
        left = std::move(e);
    }
    return left;
}

ExprPtr Parser::notExpr() {
    if (peek().is("NOT") && !peek(1).is("EXISTS")) {
        Nesting n(*this);
        int pos = next().pos;
        auto e = makeExpr(Expr::Not, pos);
        e->args.push_back(notExpr());
        return e;
    }
    return comparison();
}

ExprPtr Parser::comparison() {
    if (peek().is("EXISTS") || (peek().is("NOT") && peek(1).is("EXISTS"))) {
        int pos = peek().pos;
        bool neg = accept("NOT");
        next();
        expectOp("(", 906);
        auto e = makeExpr(Expr::Exists, pos);
        e->negated = neg;
        e->sub = select();
        expectOp(")", 907);
        return e;
    }
    auto left = additive();
    Nesting n(*this, false);
    for (bool chained = false;; chained = true) {
        if (chained) n.deeper();
        const Token& t = peek();
        int pos = t.pos;
        if (t.kind == Tok::Op && (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" ||
                                  t.text == "<=" || t.text == ">=")) {
            std::string op = next().text;
            auto e = makeExpr(Expr::Compare, pos, op);
            e->args.push_back(std::move(left));
            if (peek().is("ANY") || peek().is("SOME") || peek().is("ALL")) {
                // x op ANY/ALL (subquery | list)
                std::string q = next().text;
                expectOp("(", 906);
                auto sub = makeExpr(Expr::Subquery, peek().pos);
                if (peek().is("SELECT")) {
                    sub->sub = select();
                } else {
                    sub->kind = Expr::Row;
                    do sub->args.push_back(expression()); while (acceptOp(","));
                }
                expectOp(")", 907);
                e->op = op + (q == "ALL" ? " ALL" : " ANY");
                e->args.push_back(std::move(sub));
            } else {
                e->args.push_back(additive());
            }
            left = std::move(e);
            continue;
        }
        bool neg = false;
        if (t.is("NOT") && (peek(1).is("IN") || peek(1).is("LIKE") || peek(1).is("BETWEEN"))) {
            next();
            neg = true;
        }
        if (peek().is("IN")) {
            next();
            expectOp("(", 906);
            ExprPtr e;
            if (peek().is("SELECT")) {
                e = makeExpr(Expr::InSub, pos);
                e->args.push_back(std::move(left));
                e->sub = select();
            } else {
                e = makeExpr(Expr::InList, pos);
                e->args.push_back(std::move(left));
                do e->args.push_back(expression()); while (acceptOp(","));
            }
            expectOp(")", 907);
            e->negated = neg;
            left = std::move(e);
            continue;
        }
        if (peek().is("LIKE")) {
            next();
            auto e = makeExpr(Expr::Like, pos);
            e->negated = neg;
            e->args.push_back(std::move(left));
            e->args.push_back(additive());
            if (accept("ESCAPE")) e->args.push_back(additive());
            left = std::move(e);
            continue;
        }
        if (peek().is("BETWEEN")) {
            next();
            auto e = makeExpr(Expr::Between, pos);
            e->negated = neg;
            e->args.push_back(std::move(left));
            e->args.push_back(additive());
            expect("AND", 905);
            e->args.push_back(additive());
            left = std::move(e);
            continue;
        }
        if (neg) fail(920);
        if (peek().is("IS")) {
            next();
            auto e = makeExpr(Expr::IsNull, pos);
            e->negated = accept("NOT");
            expect("NULL", 908);
            e->args.push_back(std::move(left));
            left = std::move(e);
            continue;
        }
        return left;
    }
}

ExprPtr Parser::additive() {
    auto left = multiplicative();
    Nesting n(*this, false);
    for (;;) {
        const Token& t = peek();
        if (t.kind == Tok::Op && (t.text == "+" || t.text == "-" || t.text == "||")) {
            n.deeper();
            int pos = t.pos;
            std::string op = next().text;
            auto e = makeExpr(op == "||" ? Expr::Concat : Expr::Binary, pos, op);
            e->args.push_back(std::move(left));
            e->args.push_back(multiplicative());
            left = std::move(e);
        } else {
            return left;
        }
    }
}

ExprPtr Parser::multiplicative() {
    auto left = unary();
    Nesting n(*this, false);
    for (;;) {
        const Token& t = peek();
        if (t.kind == Tok::Op && (t.text == "*" || t.text == "/")) {
            n.deeper();
            int pos = t.pos;
            std::string op = next().text;
            auto e = makeExpr(Expr::Binary, pos, op);
            e->args.push_back(std::move(left));
            e->args.push_back(unary());
            left = std::move(e);
        } else {
            return left;
        }
    }
}

ExprPtr Parser::unary() {
    const Token& t = peek();
    if (t.isOp("-") || t.isOp("+")) {
        Nesting n(*this);
        int pos = t.pos;
        std::string op = next().text;
        auto operand = unary();
        if (op == "+") return operand;
        if (operand->kind == Expr::Num && operand->op[0] != '-') {
            operand->op = "-" + operand->op;
            operand->pos = pos;
            return operand;
        }
        auto e = makeExpr(Expr::Unary, pos, "-");
        e->args.push_back(std::move(operand));
        return e;
    }
    if (t.is("PRIOR")) {
        Nesting n(*this);
        int pos = next().pos;
        auto e = makeExpr(Expr::Prior, pos);
        e->args.push_back(unary());
        return e;
    }
    return primary();
}

ExprPtr Parser::primary() {
    const Token& t = peek();
    int pos = t.pos;
    switch (t.kind) {
        case Tok::Number: return makeExpr(Expr::Num, pos, next().text);
        case Tok::String: {
            // A literal in a SQL statement holds at most 4000 bytes.
            if (t.text.size() > 4000) fail(1704);
            std::string s = next().text;
            if (s.empty()) return makeExpr(Expr::Null, pos);  // '' is NULL
            return makeExpr(Expr::Str, pos, s);
        }
        case Tok::Bind: return makeExpr(Expr::BindRef, pos, next().text);
        case Tok::Op:
            if (t.text == "(") return parenthesized();
            fail(936);
        case Tok::End: fail(936);
        default: break;
    }
    if (t.is("NULL")) { next(); return makeExpr(Expr::Null, pos); }
    if (t.is("CASE")) return caseExpr();
    if (t.is("ROWNUM")) { next(); return makeExpr(Expr::Rownum, pos); }
    if (t.is("LEVEL")) { next(); return makeExpr(Expr::Level, pos); }
    if (t.is("SYSDATE")) { next(); return makeExpr(Expr::Sysdate, pos); }
    if (t.is("UID")) { next(); return makeExpr(Expr::UidFn, pos); }
    if (t.is("USER")) { next(); return makeExpr(Expr::UserFn, pos); }
    if (t.is("ROWID")) { next(); return makeExpr(Expr::RowidRef, pos); }
    if (t.is("CAST") && peek(1).isOp("(")) {
        next();
        next();
        auto e = makeExpr(Expr::Cast, pos);
        e->args.push_back(expression());
        expect("AS", 905);
        e->castType = sqlTypeOf(dataType());
        expectOp(")", 907);
        return e;
    }
    if (t.kind == Tok::Ident && isReserved(t.text) && !t.is("DATE") && !t.is("CHAR")) fail(936);
    return nameOrCall();
}

ExprPtr Parser::parenthesized() {
    int pos = next().pos;  // (
    if (peek().is("SELECT")) {
        auto e = makeExpr(Expr::Subquery, pos);
        e->sub = select();
        expectOp(")", 907);
        return e;
    }
    auto first = expression();
    if (peek().isOp(",")) {
        auto row = makeExpr(Expr::Row, pos);
        row->args.push_back(std::move(first));
        while (acceptOp(",")) row->args.push_back(expression());
        expectOp(")", 907);
        return row;
    }
    expectOp(")", 907);
    return first;
}

ExprPtr Parser::caseExpr() {
    int pos = next().pos;  // CASE
    auto e = makeExpr(Expr::Case, pos);
    if (!peek().is("WHEN")) {
        e->hasOperand = true;
        e->args.push_back(expression());
    }
    if (!peek().is("WHEN")) fail(905);
    while (accept("WHEN")) {
        e->args.push_back(expression());
        expect("THEN", 905);
        e->args.push_back(expression());
    }
    if (accept("ELSE")) {
        e->hasElse = true;
        e->args.push_back(expression());
    }
    expect("END", 905);
    return e;
}

ExprPtr Parser::nameOrCall() {
    int pos = peek().pos;
    std::vector<std::string> names;
    names.push_back(nameText());
    bool lastQuoted = toks_[p_ - 1].kind == Tok::QuotedIdent;
    while (peek().isOp(".")) {
        const Token& after = peek(1);
        if (after.kind == Tok::Ident || after.kind == Tok::QuotedIdent) {
            next();
            lastQuoted = peek().kind == Tok::QuotedIdent;
            names.push_back(nameText());
        } else if (after.isOp("*")) {
            break;  // t.* handled by the select list
        } else {
            next();
            fail(904);
        }
    }
    if (peek().isOp("(") && !lastQuoted) {
        // (+) after a column is the outer-join marker, not a call.
        if (peek(1).isOp("+") && peek(2).isOp(")")) {
            next(); next(); next();
            auto e = makeExpr(Expr::Column, pos);
            e->names = std::move(names);
            e->outerJoin = true;
            return e;
        }
        next();
        auto e = makeExpr(Expr::Func, pos);
        std::string name;
        for (size_t i = 0; i < names.size(); ++i) name += (i ? "." : "") + names[i];
        e->op = name;
        if (isAggregateName(name)) {
            if (accept("DISTINCT") || accept("UNIQUE")) e->distinct = true;
            else accept("ALL");
            if (name == "COUNT" && peek().isOp("*")) {
                next();
                e->star = true;
                expectOp(")", 907);
                return analytic(std::move(e));
            }
        }
        if (name == "TRIM") {
            // TRIM([LEADING|TRAILING|BOTH] [char] FROM source) or TRIM(source)
            std::string mode = "BOTH";
            if (peek().is("LEADING") || peek().is("TRAILING") || peek().is("BOTH")) mode = next().text;
            ExprPtr ch, src;
            if (accept("FROM")) {
                src = expression();
            } else {
                auto first = expression();
                if (accept("FROM")) { ch = std::move(first); src = expression(); }
                else src = std::move(first);
            }
            expectOp(")", 907);
            e->op = "TRIM";
            e->args.push_back(std::move(src));
            e->args.push_back(makeExpr(Expr::Str, pos, mode));
            if (ch) e->args.push_back(std::move(ch));
            return analytic(std::move(e));
        }
        if (!peek().isOp(")")) {
            do {
                // Named notation (name => value) is only meaningful in PL/SQL calls.
                e->args.push_back(expression());
            } while (acceptOp(","));
        }
        expectOp(")", 907);
        return analytic(std::move(e));
    }
    const std::string& last = names.back();
    if (names.size() > 1 && (last == "ROWID" || last == "NEXTVAL" || last == "CURRVAL" || last == "LEVEL")) {
        auto e = makeExpr(last == "ROWID" ? Expr::RowidRef : Expr::Column, pos);
        e->names = std::move(names);
        return e;
    }
    auto e = makeExpr(Expr::Column, pos);
    e->names = std::move(names);
    return e;
}

ExprPtr Parser::analytic(ExprPtr call) {
    if (!peek().is("OVER") || !peek(1).isOp("(")) return call;
    Nesting n(*this);
    auto e = makeExpr(Expr::Analytic, peek().pos);
    next();  // OVER
    next();  // (
    e->window = std::make_unique<WindowSpec>();
    WindowSpec& w = *e->window;
    e->args.push_back(std::move(call));
    if (accept("PARTITION")) {
        expect("BY", 924);
        do {
            e->args.push_back(expression());
            ++w.partitions;
        } while (acceptOp(","));
    }
    if (accept("ORDER")) {
        expect("BY", 924);
        do {
            e->args.push_back(expression());
            WindowSpec::Key k;
            if (accept("DESC"))
                k.desc = true;
            else
                accept("ASC");
            if (accept("NULLS")) {
                if (accept("FIRST"))
                    k.nulls = 1;
                else {
                    expect("LAST", 905);
                    k.nulls = 2;
                }
            }
            w.order.push_back(k);
        } while (acceptOp(","));
    }
    if (peek().is("ROWS") || peek().is("RANGE")) {
        w.framePos = peek().pos;
        w.units = next().text;
        // One bound: UNBOUNDED PRECEDING | CURRENT ROW | expr PRECEDING | expr FOLLOWING
        // | UNBOUNDED FOLLOWING; its offset, when it has one, goes to args.
        auto bound = [&]() {
            if (accept("UNBOUNDED")) {
                if (accept("PRECEDING")) return WindowSpec::UnboundedPreceding;
                expect("FOLLOWING", 905);
                return WindowSpec::UnboundedFollowing;
            }
            if (peek().is("CURRENT") && peek(1).is("ROW")) {
                next();
                next();
                return WindowSpec::CurrentRow;
            }
            e->args.push_back(additive());
            if (accept("PRECEDING")) return WindowSpec::Preceding;
            expect("FOLLOWING", 905);
            return WindowSpec::Following;
        };
        if (accept("BETWEEN")) {
            w.start = bound();
            expect("AND", 905);
            w.end = bound();
        } else {
            w.start = bound();
        }
    }
    expectOp(")", 907);
    return e;
}

TypeSpec Parser::dataType() {
    TypeSpec t;
    t.pos = peek().pos;
    std::string name = peek().kind == Tok::Ident ? next().text : "";
    auto size = [&](int dflt) {
        if (acceptOp("(")) {
            if (peek().kind != Tok::Number) fail(910);
            int n = std::stoi(next().text);
            if (accept("BYTE") || accept("CHAR")) {}
            expectOp(")", 907);
            return n;
        }
        return dflt;
    };
    if (name == "VARCHAR2" || name == "VARCHAR" || name == "NVARCHAR2") {
        t.type = 1;
        if (!peek().isOp("(")) fail(906);
        t.length = size(1);
        if (t.length > 4000 || t.length < 1) failAt(910, t.pos);
    } else if (name == "CHAR" || name == "NCHAR" || name == "CHARACTER") {
        if (name == "CHARACTER" && accept("VARYING")) { t.type = 1; t.length = size(1); return t; }
        t.type = 96;
        t.length = size(1);
        if (t.length > 2000 || t.length < 1) failAt(910, t.pos);
    } else if (name == "NUMBER" || name == "NUMERIC" || name == "DECIMAL" || name == "DEC") {
        t.type = 2;
        if (acceptOp("(")) {
            if (peek().isOp("*")) { next(); t.precision = 38; }
            else if (peek().kind == Tok::Number) t.precision = std::stoi(next().text);
            else
                fail(1727);
            if (t.precision < 1 || t.precision > 38) failAt(1727, t.pos);
            t.scale = 0;
            if (acceptOp(",")) {
                bool neg = acceptOp("-");
                if (peek().kind != Tok::Number) fail(1728);
                t.scale = std::stoi(next().text) * (neg ? -1 : 1);
            }
            expectOp(")", 907);
        } else if (name != "NUMBER") {
            t.precision = 38;
            t.scale = 0;
        }
    } else if (name == "INTEGER" || name == "INT" || name == "SMALLINT") {
        t.type = 2; t.precision = 38; t.scale = 0;
    } else if (name == "FLOAT" || name == "REAL" || name == "DOUBLE") {
        if (name == "DOUBLE") expect("PRECISION", 905);
        t.type = 2;
        t.precision = name == "REAL" ? 63 : size(126);
    } else if (name == "DATE") {
        t.type = 12; t.length = 7;
    } else if (name == "LONG") {
        if (accept("RAW")) { t.type = 24; t.length = 0; }
        else { t.type = 8; t.length = 0; }
    } else if (name == "RAW") {
        t.type = 23;
        if (!peek().isOp("(")) fail(906);
        t.length = size(1);
        if (t.length > 2000 || t.length < 1) failAt(910, t.pos);
    } else if (name == "ROWID") {
        t.type = 69; t.length = 10;
    } else if (name == "CLOB" || name == "NCLOB") {
        t.type = 112; t.length = 4000;
    } else if (name == "BLOB") {
        t.type = 113; t.length = 4000;
    } else {
        failAt(902, t.pos);
    }
    return t;
}

// ---- queries ----

std::string Parser::alias() {
    accept("AS");
    const Token& t = peek();
    if (t.kind == Tok::QuotedIdent) return nameText();
    if (t.kind == Tok::Ident && !isReserved(t.text)) return nameText();
    return {};
}

std::unique_ptr<Select> Parser::select() {
    Nesting n(*this);
    auto s = std::make_unique<Select>();
    s->pos = peek().pos;
    s->blocks.push_back(blockOrParen());
    for (;;) {
        if (peek().is("UNION")) {
            next();
            s->setOps.push_back(accept("ALL") ? "UNION ALL" : "UNION");
        } else if (peek().is("MINUS") || peek().is("INTERSECT")) {
            s->setOps.push_back(next().text);
        } else {
            break;
        }
        s->blocks.push_back(blockOrParen());
    }
    if (peek().is("ORDER")) {
        next();
        expect("BY", 924);
        do {
            OrderItem o;
            o.expr = expression();
            if (accept("DESC")) o.desc = true;
            else accept("ASC");
            if (accept("NULLS")) {
                if (accept("FIRST")) o.nulls = 1;
                else {
                    expect("LAST", 905);
                    o.nulls = 2;
                }
            }
            s->orderBy.push_back(std::move(o));
        } while (acceptOp(","));
    }
    if (peek().is("FOR") && peek(1).is("UPDATE")) {
        next();
        next();
        s->forUpdate = true;
        if (accept("OF")) {
            do s->forUpdateOf.push_back(qualifiedName(904));
            while (acceptOp(","));
        }
        if (accept("NOWAIT")) s->nowait = true;
        else if (accept("WAIT")) { if (peek().kind == Tok::Number) next(); }
    }
    return s;
}

std::unique_ptr<QueryBlock> Parser::blockOrParen() {
    if (peek().isOp("(") ) {
        // A parenthesized operand of a set operation: only plain blocks.
        size_t save = p_;
        next();
        if (peek().is("SELECT")) {
            auto inner = select();
            if (inner->blocks.size() == 1 && inner->orderBy.empty() && acceptOp(")"))
                return std::move(inner->blocks.front());
            throw oraErrorAt(peek().pos, 907);
        }
        p_ = save;
    }
    if (!peek().is("SELECT")) fail(928);
    return block();
}

std::unique_ptr<QueryBlock> Parser::block() {
    auto q = std::make_unique<QueryBlock>();
    q->pos = next().pos;  // SELECT
    if (accept("DISTINCT") || accept("UNIQUE")) q->distinct = true;
    else accept("ALL");
    do {
        SelectItem item;
        item.pos = peek().pos;
        size_t first = p_;
        if (peek().isOp("*")) {
            next();
            item.star = true;
        } else if (isIdentifier(peek()) && peek(1).isOp(".") && peek(2).isOp("*")) {
            item.starQualifier.push_back(next().text);
            next(); next();
            item.star = true;
        } else if (isIdentifier(peek()) && peek(1).isOp(".") && isIdentifier(peek(2)) && peek(3).isOp(".") &&
                   peek(4).isOp("*")) {
            item.starQualifier.push_back(next().text);
            next();
            item.starQualifier.push_back(next().text);
            next(); next();
            item.star = true;
        } else {
            item.expr = expression();
            size_t end = p_;
            item.name = itemName(first, end);
            item.alias = alias();
        }
        q->items.push_back(std::move(item));
    } while (acceptOp(","));
    if (!peek().is("FROM")) {
        if (peek().kind == Tok::End || peek().isOp(")")) fail(923);
        if (peek().isOp(";")) fail(911);
        fail(923);
    }
    next();
    fromList(*q);
    for (;;) {
        if (peek().is("WHERE") && !q->where) {
            next();
            q->where = expression();
        } else if (peek().is("START") && !q->startWith) {
            next();
            expect("WITH", 905);
            q->startWith = expression();
        } else if (peek().is("CONNECT") && !q->connectBy) {
            next();
            expect("BY", 924);
            q->connectBy = expression();
        } else if (peek().is("GROUP") && q->groupBy.empty()) {
            next();
            expect("BY", 924);
            bool sets = false;
            do {
                if ((peek().is("ROLLUP") || peek().is("CUBE")) && peek(1).isOp("(")) {
                    char kind = next().text == "ROLLUP" ? 'R' : 'C';
                    next();
                    size_t n = 0;
                    do {
                        q->groupBy.push_back(expression());
                        ++n;
                    } while (acceptOp(","));
                    expectOp(")", 907);
                    q->groupingSets.emplace_back(kind, n);
                    sets = true;
                } else {
                    q->groupBy.push_back(expression());
                    q->groupingSets.emplace_back('E', 1);
                }
            } while (acceptOp(","));
            if (!sets) q->groupingSets.clear();
        } else if (peek().is("HAVING") && !q->having) {
            next();
            q->having = expression();
        } else {
            break;
        }
    }
    return q;
}

bool Parser::atJoin() const {
    const Token& t = peek();
    if (t.is("JOIN") || t.is("INNER") || t.is("CROSS")) return true;
    if (t.is("LEFT") || t.is("RIGHT") || t.is("FULL")) return peek(1).is("JOIN") || peek(1).is("OUTER");
    if (t.is("NATURAL"))
        return peek(1).is("JOIN") || peek(1).is("INNER") || peek(1).is("LEFT") || peek(1).is("RIGHT") ||
               peek(1).is("FULL");
    return false;
}

std::unique_ptr<FromItem> Parser::tableReference() {
    auto f = std::make_unique<FromItem>();
    f->pos = peek().pos;
    if (peek().isOp("(")) {
        next();
        if (!peek().is("SELECT")) fail(903);
        f->sub = select();
        expectOp(")", 907);
    } else {
        f->name = qualifiedName();
        if (peek().isOp("@")) fail(2019);
        // SAMPLE [BLOCK] (percent)
        if (peek().is("SAMPLE") && (peek(1).isOp("(") || (peek(1).is("BLOCK") && peek(2).isOp("(")))) {
            next();
            accept("BLOCK");
            next();
            int pos = peek().pos;
            if (peek().kind != Tok::Number) fail(936);
            double percent = std::strtod(next().text.c_str(), nullptr);
            if (!(percent >= 0.000001 && percent < 100)) failAt(30562, pos);
            f->samplePercent = percent;
            expectOp(")", 907);
        }
    }
    if (!atJoin() && !peek().is("USING")) f->alias = alias();
    return f;
}

void Parser::fromList(QueryBlock& q) {
    do {
        q.from.push_back(tableReference());
        // [NATURAL] [INNER | {LEFT | RIGHT | FULL} [OUTER]] JOIN item {ON condition | USING (columns)}
        // or CROSS JOIN item.
        while (atJoin()) {
            int pos = peek().pos;
            bool natural = accept("NATURAL");
            std::string type = "INNER";
            if (!natural && accept("CROSS")) {
                type = "CROSS";
            } else if (accept("INNER")) {
            } else if (peek().is("LEFT") || peek().is("RIGHT") || peek().is("FULL")) {
                type = next().text;
                accept("OUTER");
            }
            expect("JOIN", 905);
            auto f = tableReference();
            f->join = type;
            f->natural = natural;
            f->joinPos = pos;
            if (type != "CROSS" && !natural) {
                if (accept("ON")) {
                    f->on = condition();
                } else if (accept("USING")) {
                    expectOp("(", 906);
                    do {
                        int at = peek().pos;
                        f->usingCols.emplace_back(identifier(904), at);
                    } while (acceptOp(","));
                    expectOp(")", 907);
                } else {
                    fail(905);
                }
            }
            q.from.push_back(std::move(f));
        }
    } while (acceptOp(","));
}

// ---- DML ----

void Parser::returningClause(std::vector<ExprPtr>& exprs, std::vector<std::string>& into) {
    if (!(peek().is("RETURNING") || peek().is("RETURN"))) return;
    next();
    do exprs.push_back(expression()); while (acceptOp(","));
    expect("INTO", 925);
    do {
        if (peek().kind != Tok::Bind) fail(1036);
        into.push_back(next().text);
    } while (acceptOp(","));
    if (into.size() != exprs.size()) fail(1008);
}

InsertStmt Parser::insert() {
    InsertStmt s;
    next();  // INSERT
    expect("INTO", 925);
    s.tablePos = peek().pos;
    s.table = qualifiedName();
    if (peek().kind == Tok::Ident && !peek().is("VALUES") && !peek().is("SELECT") && !isReserved(peek().text))
        s.alias = next().text;
    else if (peek().kind == Tok::QuotedIdent)
        s.alias = next().text;
    if (peek().isOp("(") && !peek(1).is("SELECT")) {
        next();
        do {
            int pos = peek().pos;
            auto parts = qualifiedName(904);
            s.columns.emplace_back(parts.back(), pos);
        } while (acceptOp(","));
        expectOp(")", 907);
    }
    if (accept("VALUES")) {
        expectOp("(", 906);
        do s.values.push_back(expression()); while (acceptOp(","));
        expectOp(")", 907);
        returningClause(s.returning, s.into);
    } else if (peek().is("SELECT") || peek().isOp("(")) {
        if (peek().isOp("(")) {
            next();
            s.query = select();
            expectOp(")", 907);
        } else {
            s.query = select();
        }
    } else {
        fail(926);
    }
    return s;
}

UpdateStmt Parser::update() {
    UpdateStmt s;
    next();  // UPDATE
    s.tablePos = peek().pos;
    s.table = qualifiedName();
    if (!peek().is("SET")) s.alias = alias();
    expect("SET", 971);
    do {
        Assignment a;
        if (peek().isOp("(")) {
            next();
            do {
                int pos = peek().pos;
                auto parts = qualifiedName(904);
                a.columns.emplace_back(parts.back(), pos);
            } while (acceptOp(","));
            expectOp(")", 907);
            expectOp("=", 927);
            if (!peek().isOp("(")) fail(906);
            a.value = primary();
            if (a.value->kind != Expr::Subquery) failAt(936, a.value->pos);
        } else {
            int pos = peek().pos;
            auto parts = qualifiedName(904);
            a.columns.emplace_back(parts.back(), pos);
            expectOp("=", 927);
            a.value = expression();
        }
        s.sets.push_back(std::move(a));
    } while (acceptOp(","));
    if (accept("WHERE")) s.where = expression();
    returningClause(s.returning, s.into);
    return s;
}

DeleteStmt Parser::remove() {
    DeleteStmt s;
    next();  // DELETE
    accept("FROM");
    s.tablePos = peek().pos;
    s.table = qualifiedName();
    if (!peek().is("WHERE") && !peek().is("RETURNING") && !peek().is("RETURN")) s.alias = alias();
    if (accept("WHERE")) s.where = expression();
    returningClause(s.returning, s.into);
    return s;
}

}  // namespace orvixdb::sql
