#include "instance_bootstrap.h"

#include <sqlite3.h>

#include <string>
#include <vector>

#include "catalog/bootstrap.h"
#include "catalog/bootstrap_scripts.h"
#include "catalog/dictionary.h"
#include "orvixdb/errors.h"
#include "orvixdb/session_context.h"
#include "orvixdb/sqlite_util.h"
#include "orvixdb/statement.h"
#include "orvixdb/text.h"
#include "orvixdb/types.h"
#include "vtables.h"

namespace orvixdb::server {

namespace {

// The session the creation scripts run in: one user, no locking, and the
// whole bootstrap in the caller's single transaction.
class BootstrapSession : public SessionContext {
public:
    // The current schema starts as the user's own; scripts may change it, and a fresh session per
    // script starts it over.
    BootstrapSession(sqlite3* db, std::string user, int64_t userId)
        : db_(db), user_(std::move(user)), schema_(user_), userId_(userId) {}
    sqlite3* db() override { return db_; }
    const std::string& userName() const override { return user_; }
    int64_t userId() const override { return userId_; }
    const std::string& currentSchema() const override { return schema_; }
    void setCurrentSchema(const std::string& s) override { schema_ = s; }
    void beginWrite(bool) override {}
    // Commit, rollback and savepoints do nothing and inTransaction is always true, so no statement
    // of a script can end the caller's transaction early.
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

// Runs with no bind values. On failure the code is kept, the 11-character "ORA-nnnnn: " prefix
// dropped, and up to 40 characters of SQL from the error's offset added, or the first 120 when it
// has no offset.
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

int formatOf(sqlite3* db) {
    SqlStmt s(db, "PRAGMA user_version");
    return s.step() ? static_cast<int>(s.i64(0)) : 0;
}

void setFormat(sqlite3* db) { execSql(db, "PRAGMA user_version = " + std::to_string(kInstanceFormat)); }

OraError newerFormat(int format) { return oraError(1130, std::to_string(format), std::to_string(kInstanceFormat)); }

bool holdsDictionary(sqlite3* db) {
    SqlStmt s(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN ('OBJ$', 'USER$', 'PROPS$')");
    return s.step() && s.i64(0) == 3;
}

bool objectExists(sqlite3* db, int64_t owner, const std::string& name, int type) {
    SqlStmt s(db, "SELECT 1 FROM \"OBJ$\" WHERE \"OWNER#\" = ? AND \"NAME\" = ? AND \"TYPE#\" = ?");
    s.bind(1, owner).bind(2, name).bind(3, type);
    return s.step();
}

// The object name after a statement's leading words, upper-cased.
std::string nameAfter(const std::string& sql, size_t from) {
    // Stops at the first space or opening parenthesis: "CREATE VIEW sys.all_users AS ..." read
    // from after "sys." gives "ALL_USERS".
    size_t end = sql.find_first_of(" (", from);
    return upperAscii(sql.substr(from, end == std::string::npos ? std::string::npos : end - from));
}

// Runs what the dictionary view script would add to this file: the views
// of SYS and the public synonyms it lacks, and the grants on them (written
// to skip what is granted already). A statement of another kind cannot be
// applied to an existing file safely and stops the upgrade.
void addMissingDictionaryViews(sqlite3* db) {
    // A view runs only when SYS has no object of that name with TYPE# 4, a public synonym only
    // when PUBLIC has none with TYPE# 5; grants always run.
    static const std::string kView = "CREATE VIEW sys.", kSynonym = "CREATE PUBLIC SYNONYM ",
                             kGrant = "INSERT INTO sys.objauth$ ";
    BootstrapSession session(db, "SYS", cat::kSysUserId);
    for (const auto& sql : cat::dictionaryViewScript()) {
        bool run;
        if (sql.rfind(kView, 0) == 0)
            run = !objectExists(db, cat::kSysUserId, nameAfter(sql, kView.size()), 4);
        else if (sql.rfind(kSynonym, 0) == 0)
            run = !objectExists(db, cat::kPublicUserId, nameAfter(sql, kSynonym.size()), 5);
        else if (sql.rfind(kGrant, 0) == 0)
            run = true;
        else
            throw oraError(600, "upgrade", sql.substr(0, 60));
        if (run) runStatement(session, sql);
    }
}

// Base tables come first because the views select from them; the format is stamped last, in the
// caller's transaction with the rest.
void upgrade(sqlite3* db) {
    cat::addMissingBaseTables(db);
    addMissingDictionaryViews(db);
    cat::bumpCatalogVersion(db);
    setFormat(db);
}

}  // namespace

void bootstrapInstance(sqlite3* db) {
    execSql(db, "BEGIN");
    try {
        cat::createBaseDictionary(db);
        runScript(db, "SYS", cat::kSysUserId, cat::dictionaryViewScript());
        runScript(db, "SCOTT", 21, cat::scottSchemaScript());
        setFormat(db);
        execSql(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void upgradeInstanceFile(sqlite3* session, const std::string& path) {
    int format = formatOf(session);
    // The caller's connection only reads the format: the same format needs nothing, a newer one is
    // refused with ORA-01130.
    if (format == kInstanceFormat) return;
    if (format > kInstanceFormat) throw newerFormat(format);
    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing file fails with ORA-01034 instead of being
    // created.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw oraError(1034, msg);
    }
    struct Closer {
        sqlite3* db;
        ~Closer() {
            // Cached statements are released first since open statements keep sqlite3_close from
            // succeeding; sqlite3_close_v2 then defers the close until none are left.
            releaseSessionStatements(db);
            if (sqlite3_close(db) != SQLITE_OK) sqlite3_close_v2(db);
        }
    } closer{db};
    // Sessions of other processes may be writing: wait for them a while.
    sqlite3_busy_timeout(db, 10000);
    // The upgrade scripts call the Oracle functions and build views over the fixed tables, so both
    // are registered on this connection.
    BootstrapEnvironment env;
    registerOracleFunctions(db, &env);
    registerFixedTables(db, nullptr);
    // BEGIN IMMEDIATE takes the write lock at once, waiting up to the busy timeout, and raises
    // ORA-00054 if it cannot get it.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw oraError(54, "instance upgrade");
    try {
        // Another session may have upgraded the file meanwhile.
        format = formatOf(db);
        if (format > kInstanceFormat) throw newerFormat(format);
        // An older file that holds no dictionary is committed unchanged, its format left as it
        // was.
        if (format < kInstanceFormat && holdsDictionary(db)) upgrade(db);
        execSql(db, "COMMIT");
    } catch (const OraError& e) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // Other errors keep their code and gain " [instance upgrade]" after their text without the
        // code prefix.
        if (e.code() == 1130) throw;
        throw OraError(e.code(), std::string(e.what()).substr(11) + " [instance upgrade]");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace orvixdb::server
