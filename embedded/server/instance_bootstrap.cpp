#include "instance_bootstrap.h"

#include <sqlite3.h>

#include <string>
#include <vector>

#include "catalog/bootstrap.h"
#include "catalog/bootstrap_scripts.h"
#include "catalog/dictionary.h"
#include "orvixdb/sqlite_util.h"
#include "orvixdb/session_context.h"
#include "orvixdb/statement.h"
#include "orvixdb/types.h"

namespace orvixdb::server {

namespace {

// The session the creation scripts run in: one user, no locking, and the
// whole bootstrap in the caller's single transaction.
class BootstrapSession : public SessionContext {
public:
    BootstrapSession(sqlite3* db, std::string user, int64_t userId)
        : db_(db), user_(std::move(user)), schema_(user_), userId_(userId) {}
    sqlite3* db() override { return db_; }
    const std::string& userName() const override { return user_; }
    int64_t userId() const override { return userId_; }
    const std::string& currentSchema() const override { return schema_; }
    void setCurrentSchema(const std::string& s) override { schema_ = s; }
    void beginWrite(bool) override {}
    bool inTransaction() const override { return true; }
    void commit() override {}
    void rollback() override {}
    void savepoint(const std::string&) override {}
    void rollbackToSavepoint(const std::string&) override {}
    DbmsOutput& dbmsOutput() override { return output_; }
    bool breakRequested() const override { return false; }

private:
    class NoOutput : public DbmsOutput {
    public:
        void enable(int64_t) override {}
        void disable() override {}
        void put(const std::string&) override {}
        void newLine() override {}
        bool getLine(std::string&) override { return false; }
    } output_;
    sqlite3* db_;
    std::string user_, schema_;
    int64_t userId_;
};

void runStatement(SessionContext& session, const std::string& sql) {
    try {
        auto st = compile(session, sql);
        std::vector<Value> none;
        st->execute(none);
    } catch (const OraError& e) {
        std::string near = e.offset() >= 0 ? sql.substr(static_cast<size_t>(e.offset()), 40) : sql.substr(0, 120);
        throw OraError(e.code(), std::string(e.what()).substr(11) + " [bootstrap, near: " + near + "]");
    }
}

void runScript(sqlite3* db, const std::string& user, int64_t userId, const std::vector<std::string>& script) {
    BootstrapSession session(db, user, userId);
    for (const auto& sql : script) runStatement(session, sql);
}

}  // namespace

void bootstrapInstance(sqlite3* db) {
    execSql(db, "BEGIN");
    try {
        cat::createBaseDictionary(db);
        runScript(db, "SYS", cat::kSysUserId, cat::dictionaryViewScript());
        runScript(db, "SCOTT", 21, cat::scottSchemaScript());
        execSql(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace orvixdb::server
