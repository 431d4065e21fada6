// The anonymous block as a Statement: compiled by the PL/SQL compiler, run
// by the interpreter with the host binds read and written back.
#include "engine.h"

#include <cstdio>

#include "orvixdb/errors.h"
#include "orvixdb/function_code.h"
#include "orvixdb/statement.h"
#include "parser.h"
#include "program.h"
#include "sql/plsql_hooks.h"
#include "triggers.h"

namespace orvixdb::plsql {

namespace {

// Wraps a compiled program as a Statement with no result columns: fetch always reports no row,
// rowCount is zero and lastRowid is empty, so callers see its effect only through execute and its
// bind vector.
class BlockStatement : public Statement {
public:
    BlockStatement(SessionContext& s, StatementType type, std::vector<std::string> binds,
                   std::shared_ptr<Program> program)
        : session_(s), type_(type), binds_(std::move(binds)), program_(std::move(program)) {}
    StatementType statementType() const override { return type_; }
    FunctionCode functionCode() const override { return kFnPlsqlExecute; }
    const std::vector<std::string>& bindNames() const override { return binds_; }
    const std::vector<ColumnInfo>& columns() const override { return columns_; }
    // The host binds are passed by reference; runProgram copies them into the root frame and
    // writes the slot values back only when the block ends without an error, which is how OUT
    // binds reach the caller.
    void execute(std::vector<Value>& binds) override { runProgram(session_, *program_, binds); }
    bool fetch(std::vector<Value>&, Value*) override { return false; }
    uint64_t rowCount() const override { return 0; }
    std::string lastRowid() const override { return {}; }

private:
    SessionContext& session_;
    StatementType type_;
    std::vector<std::string> binds_;
    std::vector<ColumnInfo> columns_;
    std::shared_ptr<Program> program_;
};

std::unique_ptr<Statement> compileAnonymous(SessionContext& s, std::string_view text,
                                            const std::vector<sql::Token>& tokens,
                                            const std::vector<std::string>& binds) {
    // A first token of DECLARE selects kStmtDeclare; any other first token, or an empty token
    // list, selects kStmtBegin.
    StatementType type = !tokens.empty() && tokens[0].is("DECLARE") ? kStmtDeclare : kStmtBegin;
    // An exception from compileProgram leaves this function before any statement is built.
    auto program = compileProgram(s, text, tokens, binds);
    return std::make_unique<BlockStatement>(s, type, binds, std::move(program));
}

}  // namespace

std::vector<sql::UnitError> unitErrorsOf(std::string_view source, const OraError& e) {
    std::vector<sql::UnitError> out;
    std::string text = e.what();
    const std::string sample = oraErrorText(6550, "1", "1", "");
    // head is whatever oraErrorText puts before "line" in a 6550 message, so the split below
    // follows that function's format instead of repeating it here.
    const std::string head = sample.substr(0, sample.find("line"));
    if (e.code() != 6550) {
        int line = 1, column = 1;
        if (e.offset() >= 0) lineColumn(source, e.offset(), line, column);
        out.push_back({line, column, text});
        return out;
    }
    size_t at = 0;
    // Each part must begin with head, and text that does not ends the scan. A part runs up to the
    // next newline followed by head; at then moves past that newline.
    while (at < text.size()) {
        if (text.compare(at, head.size(), head) != 0) break;
        size_t bodyStart = at + head.size();
        size_t next = text.find("\n" + head, bodyStart);
        std::string part = text.substr(bodyStart, next == std::string::npos ? std::string::npos : next - bodyStart);
        sql::UnitError u;
        size_t colon = part.find(":\n");
        if (std::sscanf(part.c_str(), "line %d, column %d", &u.line, &u.position) != 2 || colon == std::string::npos) {
            u.text = part;
        } else {
            u.text = part.substr(colon + 2);
        }
        out.push_back(std::move(u));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return out;
}

namespace {

// Compiles a stored unit only to collect its errors. The unit name is the first identifier after
// token 0; when that identifier is followed by "." the token after the dot is used. When no
// identifier is found the name is owner. Only OraError is converted, and success gives an empty
// list.
std::vector<sql::UnitError> checkStoredUnit(SessionContext& s, std::string_view source, const std::string& owner) {
    try {
        auto tokens = sql::tokenize(source);
        std::string name = owner;
        for (size_t i = 1; i < tokens.size(); ++i)
            if (tokens[i].kind == sql::Tok::Ident || tokens[i].kind == sql::Tok::QuotedIdent) {
                name = tokens[i].text;
                if (i + 2 < tokens.size() && tokens[i + 1].isOp(".")) name = tokens[i + 2].text;
                break;
            }
        compileStoredProgram(s, source, owner, name, nullptr);
    } catch (const OraError& e) { return unitErrorsOf(source, e); }
    return {};
}

}  // namespace

void install() {
    // Registers the anonymous-block compiler and the stored-unit checker with the SQL hooks, then
    // installs trigger support.
    sql::setBlockCompiler(&compileAnonymous);
    sql::setUnitChecker(&checkStoredUnit);
    installTriggers();
}

}  // namespace orvixdb::plsql
