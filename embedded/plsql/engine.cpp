// The anonymous block as a Statement: compiled by the PL/SQL compiler, run
// by the interpreter with the host binds read and written back.
#include "engine.h"

#include "orvixdb/function_code.h"
#include "orvixdb/statement.h"
#include "program.h"
#include "sql/plsql_hooks.h"

namespace orvixdb::plsql {

namespace {

class BlockStatement : public Statement {
public:
    BlockStatement(SessionContext& s, StatementType type, std::vector<std::string> binds,
                   std::shared_ptr<Program> program)
        : session_(s), type_(type), binds_(std::move(binds)), program_(std::move(program)) {}
    StatementType statementType() const override { return type_; }
    FunctionCode functionCode() const override { return kFnPlsqlExecute; }
    const std::vector<std::string>& bindNames() const override { return binds_; }
    const std::vector<ColumnInfo>& columns() const override { return columns_; }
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
    StatementType type = !tokens.empty() && tokens[0].is("DECLARE") ? kStmtDeclare : kStmtBegin;
    auto program = compileProgram(s, text, tokens, binds);
    return std::make_unique<BlockStatement>(s, type, binds, std::move(program));
}

}  // namespace

void install() { sql::setBlockCompiler(&compileAnonymous); }

}  // namespace orvixdb::plsql
