#include "test_session.h"

#include "plsql/engine.h"

#include <atomic>
#include <stdexcept>
#include <unistd.h>

#include "catalog/accounts.h"
#include "server/instance_bootstrap.h"

namespace orvixdb::test {

namespace {

void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

sqlite3* open(const std::filesystem::path& p) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open test instance");
    sqlite3_busy_timeout(db, 2000);
    exec(db, "PRAGMA journal_mode=WAL");
    return db;
}

}  // namespace

void TestSession::beginWrite(bool) {
    if (!inTx_) {
        exec(db_, "BEGIN IMMEDIATE");
        inTx_ = true;
    }
}
void TestSession::commit() {
    if (inTx_) {
        deleteTransactionTemporaryRows(db_);
        exec(db_, "COMMIT");
    }
    inTx_ = false;
}
void TestSession::rollback() {
    if (inTx_) exec(db_, "ROLLBACK");
    inTx_ = false;
}
void TestSession::savepoint(const std::string& name) {
    beginWrite(false);
    exec(db_, "SAVEPOINT \"" + name + "\"");
}
void TestSession::rollbackToSavepoint(const std::string& name) {
    char* err = nullptr;
    if (!inTx_ || sqlite3_exec(db_, ("ROLLBACK TO \"" + name + "\"").c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        sqlite3_free(err);
        throw OraError(1086, "savepoint '" + name + "' never established");
    }
}

Instance::Instance() {
    plsql::install();
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("orvix_sql_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".db");
    std::filesystem::remove(path_);
    sqlite3* db = open(path_);
    dbs_.push_back(db);
    auto sys = std::make_unique<TestSession>(db, "SYS", 0);
    registerOracleFunctions(db, sys.get());
    server::bootstrapInstance(db);
    sessions_.push_back(std::move(sys));
    // The first session of a test is SCOTT's.
    connect("SCOTT");
    std::swap(sessions_.front(), sessions_.back());
}

TestSession& Instance::connect(const std::string& user) {
    sqlite3* db = open(path_);
    dbs_.push_back(db);
    auto acct = cat::findUser(db, user);
    if (!acct) throw std::runtime_error("no such user " + user);
    auto s = std::make_unique<TestSession>(db, user, acct->userId);
    registerOracleFunctions(db, s.get());
    sessions_.push_back(std::move(s));
    return *sessions_.back();
}

Instance::~Instance() {
    for (auto* db : dbs_) {
        releaseSessionStatements(db);
        sqlite3_close(db);
    }
    std::filesystem::remove(path_);
    std::filesystem::remove(path_.string() + "-wal");
    std::filesystem::remove(path_.string() + "-shm");
}

std::string render(const Value& v) {
    switch (v.kind) {
        case Value::Null: return "NULL";
        case Value::Int: return std::to_string(v.i);
        case Value::Real: return numberToText(v.r);
        case Value::Date: return formatDate(v.i, "YYYY-MM-DD HH24:MI:SS");
        case Value::Raw: return "RAW:" + v.s;
        case Value::Text: return v.s;
    }
    return "?";
}

Result run(SessionContext& s, const std::string& sql, std::vector<Value> binds) {
    auto st = compile(s, sql);
    if (binds.size() < st->bindNames().size()) binds.resize(st->bindNames().size());
    st->execute(binds);
    Result r;
    r.columns = st->columns();
    std::vector<Value> row;
    while (st->fetch(row, nullptr)) {
        std::vector<std::string> cells;
        for (const auto& v : row) cells.push_back(render(v));
        r.rows.push_back(std::move(cells));
    }
    r.rowCount = st->rowCount();
    return r;
}

Failure fails(SessionContext& s, const std::string& sql, std::vector<Value> binds) {
    try {
        run(s, sql, std::move(binds));
    } catch (const OraError& e) {
        return {e.what(), e.offset()};
    }
    return {};
}

std::string flat(const Result& r) {
    std::string out;
    for (size_t i = 0; i < r.rows.size(); ++i) {
        if (i) out += "|";
        for (size_t k = 0; k < r.rows[i].size(); ++k) out += (k ? "," : "") + r.rows[i][k];
    }
    return out;
}

}  // namespace orvixdb::test
