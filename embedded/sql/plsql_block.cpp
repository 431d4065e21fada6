// Parses and runs anonymous PL/SQL blocks: calls of the built-in packages'
// procedures and NULL statements.
#include "plsql_block.h"

#include "generator.h"
#include "orvixdb/errors.h"
#include "orvixdb/functions.h"
#include "orvixdb/sqlite_util.h"
#include "resolver.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

namespace {

void lineColumn(std::string_view text, int pos, int& line, int& column) {
    line = 1;
    column = 1;
    for (int i = 0; i < pos && i < static_cast<int>(text.size()); ++i) {
        if (text[i] == '\n') { ++line; column = 1; }
        else ++column;
    }
}

[[noreturn]] void plsError(const PlStatement& st, const std::string& pls) {
    const std::string line = std::to_string(st.line), column = std::to_string(st.column);
    throw oraErrorAt(st.pos, 6550, line, column,
                     pls + "\n" + oraErrorText(6550, line, column, "PL/SQL: Statement ignored"));
}

PlBlock parseBlock(Parser& p) {
    PlBlock b;
    if (p.accept("DECLARE")) {
        b.declare = true;
        // Declarations arrive with the PL/SQL engine; an empty section is accepted.
        if (!p.peek().is("BEGIN")) p.fail(oraError(6550, "1", "1", "PLS-00103: declarations are not supported here"));
    }
    p.expect("BEGIN", oraError(6550, "1", "1", "PLS-00103: Encountered the symbol \"end-of-file\""));
    while (!p.peek().is("END")) {
        if (p.atEnd())
            p.fail(oraError(
                6550, "1", "1",
                "PLS-00103: Encountered the symbol \"end-of-file\" when expecting one of the following: begin end"));
        PlStatement st;
        st.pos = p.peek().pos;
        lineColumn(p.text(), st.pos, st.line, st.column);
        if (p.accept("NULL")) {
            st.kind = PlStatement::Null;
        } else if (p.peek().kind == Tok::Bind && p.peek(1).isOp(":=")) {
            st.kind = PlStatement::Assign;
            st.target = p.next().text;
            p.next();
            PlArgument a;
            a.pos = p.peek().pos;
            a.value = p.expression();
            st.args.push_back(std::move(a));
        } else {
            st.kind = PlStatement::Call;
            st.name = p.qualifiedName(6550);
            if (p.acceptOp("(")) {
                if (!p.peek().isOp(")")) {
                    do {
                        PlArgument a;
                        a.pos = p.peek().pos;
                        if (p.isIdentifier(p.peek()) && p.peek(1).isOp("=>")) {
                            a.name = p.next().text;
                            p.next();
                        }
                        a.value = p.expression();
                        st.args.push_back(std::move(a));
                    } while (p.acceptOp(","));
                }
                p.expectOp(")", 6550);
            }
        }
        if (!p.acceptOp(";")) {
            int line, col;
            lineColumn(p.text(), p.peek().pos, line, col);
            throw oraErrorAt(p.peek().pos, 6550, std::to_string(line), std::to_string(col),
                             std::string("PLS-00103: Encountered the symbol \"") +
                                 (p.atEnd() ? std::string("end-of-file") : p.peek().text) +
                                 "\" when expecting one of the following: ;");
        }
        b.body.push_back(std::move(st));
    }
    p.next();  // END
    p.acceptOp(";");
    if (!p.atEnd()) {
        int line, col;
        lineColumn(p.text(), p.peek().pos, line, col);
        throw oraErrorAt(p.peek().pos, 6550, std::to_string(line), std::to_string(col),
                         std::string("PLS-00103: Encountered the symbol \"") + p.peek().text + "\"");
    }
    return b;
}

std::string valueText(const Value& v) {
    switch (v.kind) {
        case Value::Null: return {};
        case Value::Int: return std::to_string(v.i);
        case Value::Real: return numberToText(v.r);
        case Value::Date: return formatDate(v.i, kDefaultDateFormat);
        default: return v.s;
    }
}

// A call bound to its procedure: the argument expressions in parameter order.
struct BoundCall {
    std::string procedure;             // PACKAGE.PROC
    std::vector<Expr*> params;         // by parameter position, nullptr when defaulted
    std::string evalSql;               // SELECT of the IN expressions, empty when none
    std::vector<int> evalIndex;        // parameter -> column of evalSql, -1 when not evaluated
    std::vector<int> outBind;          // parameter -> bind index for OUT parameters
    const PlStatement* source = nullptr;
    int resultType = kVarchar2;        // ":=": Oracle type of the value
};

struct ProcedureSpec {
    const char* name;
    std::vector<const char*> params;
    std::vector<bool> out;
    int required;
};

const std::vector<ProcedureSpec>& procedures() {
    static const std::vector<ProcedureSpec> specs = {
        {"DBMS_OUTPUT.ENABLE", {"BUFFER_SIZE"}, {false}, 0},
        {"DBMS_OUTPUT.DISABLE", {}, {}, 0},
        {"DBMS_OUTPUT.PUT", {"A"}, {false}, 1},
        {"DBMS_OUTPUT.PUT_LINE", {"A"}, {false}, 1},
        {"DBMS_OUTPUT.NEW_LINE", {}, {}, 0},
        {"DBMS_OUTPUT.GET_LINE", {"LINE", "STATUS"}, {true, true}, 2},
    };
    return specs;
}

}  // namespace

std::unique_ptr<Statement> compileBlock(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    bool declare = p.peek().is("DECLARE");
    auto block = std::make_shared<PlBlock>(parseBlock(p));
    Resolver r(s.db(), s.userName(), s.userId(), s.currentSchema(), binds);
    Generator g(static_cast<int>(binds.size()));
    auto calls = std::make_shared<std::vector<BoundCall>>();
    for (auto& st : block->body) {
        if (st.kind == PlStatement::Assign) {
            BoundCall call;
            call.procedure = ":=";
            call.source = &st;
            QueryBlock scope;
            Expr& value = *st.args[0].value;
            r.resolveExpr(value, scope);
            call.params.push_back(&value);
            call.evalIndex.push_back(0);
            call.outBind.push_back(-1);
            for (size_t i = 0; i < binds.size(); ++i) if (binds[i] == st.target) call.outBind[0] = static_cast<int>(i);
            call.evalSql = "SELECT " + g.expr(value);
            call.resultType = value.type.ora;
            calls->push_back(std::move(call));
            continue;
        }
        if (st.kind != PlStatement::Call) continue;
        std::string name;
        std::vector<std::string> parts = st.name;
        if (parts.size() == 3 && parts[0] == "SYS") parts.erase(parts.begin());
        for (size_t i = 0; i < parts.size(); ++i) name += (i ? "." : "") + parts[i];
        const ProcedureSpec* proc = nullptr;
        for (const auto& ps : procedures()) if (name == ps.name) proc = &ps;
        if (!proc) plsError(st, "PLS-00201: identifier '" + name + "' must be declared");
        BoundCall call;
        call.procedure = name;
        call.source = &st;
        call.params.assign(proc->params.size(), nullptr);
        size_t positional = 0;
        for (auto& a : st.args) {
            size_t idx;
            if (a.name.empty()) {
                idx = positional++;
            } else {
                idx = proc->params.size();
                for (size_t i = 0; i < proc->params.size(); ++i) if (a.name == proc->params[i]) idx = i;
            }
            if (idx >= proc->params.size())
                plsError(st, "PLS-00306: wrong number or types of arguments in call to '" + parts.back() + "'");
            call.params[idx] = a.value.get();
        }
        for (int i = 0; i < proc->required; ++i)
            if (!call.params[i])
                plsError(st, "PLS-00306: wrong number or types of arguments in call to '" + parts.back() + "'");
        QueryBlock scope;
        std::string items;
        int col = 0;
        for (size_t i = 0; i < call.params.size(); ++i) {
            Expr* e = call.params[i];
            call.evalIndex.push_back(-1);
            call.outBind.push_back(-1);
            if (!e) continue;
            if (proc->out[i]) {
                if (e->kind != Expr::BindRef)
                    plsError(st, "PLS-00363: expression '" + std::string(p.text().substr(e->pos, 1)) +
                                     "' cannot be used as an assignment target");
                r.resolveExpr(*e, scope);
                call.outBind.back() = e->bindIndex;
                continue;
            }
            r.resolveExpr(*e, scope);
            items += (items.empty() ? "" : ", ") + g.as(*e, 'C');
            call.evalIndex.back() = col++;
        }
        if (!items.empty()) call.evalSql = "SELECT " + items;
        calls->push_back(std::move(call));
    }
    return std::make_unique<ActionStatement>(
        declare ? kStmtDeclare : kStmtBegin, kFnPlsqlExecute, binds, [&s, block, calls](std::vector<Value>& values) {
            for (auto& call : *calls) {
                std::vector<Value> args(call.params.size());
                if (!call.evalSql.empty()) {
                    auto& conn = connectionState(s.db());
                    sqlite3_stmt* st = conn.acquire(call.evalSql);
                    for (size_t i = 0; i < values.size(); ++i) bindValue(st, static_cast<int>(i) + 1, values[i]);
                    int rc = sqlite3_step(st);
                    if (rc != SQLITE_ROW) {
                        std::string msg = sqlite3_errmsg(s.db());
                        conn.release(st);
                        throwStepError(s.db(), rc, msg);
                    }
                    for (size_t i = 0; i < call.params.size(); ++i)
                        if (call.evalIndex[i] >= 0) args[i] = readColumn(st, call.evalIndex[i], call.resultType);
                    conn.release(st);
                }
                DbmsOutput& out = s.dbmsOutput();
                const std::string& proc = call.procedure;
                if (proc == ":=") {
                    int b = call.outBind[0];
                    if (b >= 0 && b < static_cast<int>(values.size())) values[b] = args[0];
                } else if (proc == "DBMS_OUTPUT.ENABLE") {
                    int64_t size = 20000;
                    if (call.params[0]) size = args[0].isNull() ? 1000000 : std::stoll(valueText(args[0]));
                    out.enable(size);
                } else if (proc == "DBMS_OUTPUT.DISABLE") {
                    out.disable();
                } else if (proc == "DBMS_OUTPUT.PUT") {
                    out.put(valueText(args[0]));
                } else if (proc == "DBMS_OUTPUT.PUT_LINE") {
                    out.put(valueText(args[0]));
                    out.newLine();
                } else if (proc == "DBMS_OUTPUT.NEW_LINE") {
                    out.newLine();
                } else if (proc == "DBMS_OUTPUT.GET_LINE") {
                    std::string line;
                    bool ok = out.getLine(line);
                    int lb = call.outBind[0], sb = call.outBind[1];
                    if (lb >= 0 && lb < static_cast<int>(values.size()))
                        values[lb] = ok && !line.empty() ? Value::text(line) : Value::null();
                    if (sb >= 0 && sb < static_cast<int>(values.size())) values[sb] = Value::integer(ok ? 0 : 1);
                }
            }
        });
}

}  // namespace orvixdb::sql
