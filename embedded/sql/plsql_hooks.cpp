// The registered PL/SQL block compiler.
#include "plsql_hooks.h"

#include <atomic>

#include "orvixdb/errors.h"

namespace orvixdb::sql {

namespace {
std::atomic<BlockCompiler> g_blockCompiler{nullptr};
}

void setBlockCompiler(BlockCompiler compiler) { g_blockCompiler.store(compiler); }

std::unique_ptr<Statement> compileBlock(SessionContext& session, std::string_view text,
                                        const std::vector<Token>& tokens, const std::vector<std::string>& binds) {
    BlockCompiler c = g_blockCompiler.load();
    if (!c) throw oraErrorAt(0, 3001, "PL/SQL");
    return c(session, text, tokens, binds);
}

}  // namespace orvixdb::sql
