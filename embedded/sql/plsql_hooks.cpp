// The registered PL/SQL block compiler.
#include "plsql_hooks.h"

#include <atomic>

#include "orvixdb/errors.h"

namespace orvixdb::sql {

namespace {
std::atomic<BlockCompiler> g_blockCompiler{nullptr};
std::atomic<UnitChecker> g_unitChecker{nullptr};
}  // namespace

void setBlockCompiler(BlockCompiler compiler) { g_blockCompiler.store(compiler); }
void setUnitChecker(UnitChecker checker) { g_unitChecker.store(checker); }

std::vector<UnitError> checkUnit(SessionContext& session, std::string_view source, const std::string& owner) {
    UnitChecker c = g_unitChecker.load();
    if (!c) throw oraError(3001, "PL/SQL");
    return c(session, source, owner);
}

std::unique_ptr<Statement> compileBlock(SessionContext& session, std::string_view text,
                                        const std::vector<Token>& tokens, const std::vector<std::string>& binds) {
    BlockCompiler c = g_blockCompiler.load();
    if (!c) throw oraErrorAt(0, 3001, "PL/SQL");
    return c(session, text, tokens, binds);
}

}  // namespace orvixdb::sql
