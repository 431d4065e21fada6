// The registered PL/SQL block compiler.
#include "plsql_hooks.h"

#include <algorithm>
#include <atomic>

#include "catalog/dictionary.h"
#include "orvixdb/errors.h"

namespace orvixdb::sql {

namespace {
std::atomic<BlockCompiler> g_blockCompiler{nullptr};
std::atomic<UnitChecker> g_unitChecker{nullptr};
std::atomic<TriggerLoader> g_triggerLoader{nullptr};
std::atomic<TriggerChecker> g_triggerChecker{nullptr};

// Trigger bodies nest (a trigger's DML fires further triggers) at most this deep.
constexpr int kMaxTriggerDepth = 32;
thread_local int g_triggerDepth = 0;
thread_local std::vector<int64_t> g_mutating;
}  // namespace

void setTriggerLoader(TriggerLoader loader) { g_triggerLoader.store(loader); }
void setTriggerChecker(TriggerChecker checker) { g_triggerChecker.store(checker); }

std::unique_ptr<TableTriggers> loadTriggers(SessionContext& session, const TriggerRequest& request) {
    TriggerLoader l = g_triggerLoader.load();
    if (!l) throw oraError(3001, "Firing a trigger");
    return l(session, request);
}

std::vector<UnitError> checkTrigger(SessionContext& session, const cat::TriggerDef& trigger,
                                    const std::string& tableOwner, const std::string& table) {
    TriggerChecker c = g_triggerChecker.load();
    if (!c) throw oraError(3001, "PL/SQL");
    return c(session, trigger, tableOwner, table);
}

TriggerBody::TriggerBody() {
    if (g_triggerDepth >= kMaxTriggerDepth) throw oraError(36, std::to_string(kMaxTriggerDepth));
    ++g_triggerDepth;
}
TriggerBody::~TriggerBody() { --g_triggerDepth; }
bool inTriggerBody() { return g_triggerDepth > 0; }
void refuseInTrigger(const char* what) {
    if (g_triggerDepth > 0) throw oraError(4092, what);
}

MutatingTable::MutatingTable(int64_t objn) { g_mutating.push_back(objn); }
MutatingTable::~MutatingTable() { g_mutating.pop_back(); }

void checkNotMutating(sqlite3* db, const std::vector<int64_t>& objects) {
    if (g_mutating.empty()) return;
    for (int64_t objn : objects) {
        if (std::find(g_mutating.begin(), g_mutating.end(), objn) == g_mutating.end()) continue;
        auto obj = cat::objectById(db, objn);
        throw oraError(4091, obj ? obj->owner : std::string(), obj ? obj->name : std::to_string(objn));
    }
}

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
