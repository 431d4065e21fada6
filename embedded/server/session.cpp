/*
 * Implements a database session over one SQLite connection. Logon authenticates an account,
 * enforces its session limit, attaches to a shared LiveInstance and installs hooks that feed the
 * shared SessionState statistics. Transactions start lazily: beginWrite issues BEGIN IMMEDIATE on
 * the first write. beginStatement/endStatement bracket each statement with an optional internal
 * savepoint, and commit, rollback and named savepoints keep the flags inTransaction_,
 * statementBeganTransaction_, statementSavepoint_ and lostTransaction_ consistent with what SQLite
 * really holds. Callers wrap each call in beginCall/endCall and report per-statement work through
 * noteWork. SessionDbmsOutput is a byte-limited line buffer for DBMS_OUTPUT.
 */
#include "session.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <time.h>

#include "catalog/accounts.h"
#include "catalog/dictionary.h"
#include "catalog/row_cache.h"
#include "instance_bootstrap.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "orvixdb/statement.h"
#include "orvixdb/text.h"
#include "orvixdb/types.h"
#include "plsql/engine.h"
#include "vtables.h"

namespace orvixdb::server {
namespace {

// Oracle folds unquoted names to upper case; a quoted name keeps its case.
std::string normaliseUserName(const std::string& name) {
    // A name wrapped in double quotes loses them and keeps its case, so "\"scott\"" gives scott
    // while scott gives SCOTT; a lone quote character is shorter than 2 and is upper-cased as it
    // stands.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') return name.substr(1, name.size() - 2);
    return upperAscii(name);
}

// Takes the first non-empty of USER and LOGNAME, then getlogin(); if all fail the result is empty,
// and an external logon then looks up the bare prefix OPS$.
std::string osUser() {
    for (const char* var : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(var); v && *v) return v;
    if (const char* l = getlogin()) return l;
    return "";
}

// The u_ prefix keeps a user savepoint from ever being the internal orvix_statement savepoint;
// embedded quotes are doubled, so a"b becomes "u_a""b".
std::string quoteIdent(const std::string& name) {
    std::string out = "\"u_";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + '"';
}

// Combines the process id modulo 200000 with a per-process counter modulo 1000; pid 12345 on its
// third logon gives 12345003. Ids repeat after 1000 logons in one process.
int64_t nextSessionId() {
    static std::atomic<int64_t> counter{0};
    return (static_cast<int64_t>(getpid()) % 200000) * 1000 + (++counter % 1000);
}

}  // namespace

// ---- DBMS_OUTPUT ------------------------------------------------------

void SessionDbmsOutput::enable(int64_t bufferSize) {
    // A non-positive size means the maximum; other sizes are clamped, so 500 becomes 2000.
    if (bufferSize <= 0) bufferSize = 1000000;
    limit_ = std::clamp<int64_t>(bufferSize, 2000, 1000000);
    enabled_ = true;
}

// Disabling discards everything buffered, complete lines and the unfinished one alike.
void SessionDbmsOutput::disable() {
    enabled_ = false;
    lines_.clear();
    partial_.clear();
    used_ = 0;
    reading_ = false;
}

void SessionDbmsOutput::put(const std::string& text) {
    if (!enabled_) return;
    // reading_ is set by getLine; the partial line survives the reset and its bytes stay counted.
    if (reading_) {
        // Lines left unread after GET_LINE are dropped by the next PUT.
        lines_.clear();
        used_ = static_cast<int64_t>(partial_.size());
        reading_ = false;
    }
    // used_ counts unread complete lines plus the partial line; on overflow nothing is appended.
    // With limit 2000 and 1990 used, a 20-byte put throws and leaves the buffer as it was.
    if (used_ + static_cast<int64_t>(text.size()) > limit_) throw oraError(20000, std::to_string(limit_));
    used_ += static_cast<int64_t>(text.size());
    partial_ += text;
}

void SessionDbmsOutput::newLine() {
    if (!enabled_) return;
    // The empty put applies the after-read reset, so a newLine following GET_LINE also drops
    // unread lines before closing the current one.
    put("");
    lines_.push_back(std::move(partial_));
    partial_.clear();
}

// reading_ is set even when nothing is returned; only complete lines are handed out, never the
// partial one, and each returned line frees its bytes from used_.
bool SessionDbmsOutput::getLine(std::string& line) {
    reading_ = true;
    if (!enabled_ || lines_.empty()) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    used_ -= static_cast<int64_t>(line.size());
    return true;
}

// ---- Session ----------------------------------------------------------

std::unique_ptr<Session> Session::logon(const std::string& path, const std::string& user,
                                        const std::string& password, Credentials credentials,
                                        std::string* warning, bool allowExpired) {
    std::unique_ptr<Session> s(new Session);
    s->path_ = path;
    // No create flag is passed, so a missing instance file fails here rather than being created.
    // On failure the handle is still owned by s and closed by the destructor.
    if (sqlite3_open_v2(path.c_str(), &s->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::string msg = s->db_ ? sqlite3_errmsg(s->db_) : "out of memory";
        throw oraError(1034, msg);
    }
    sqlite3_busy_handler(s->db_, &Session::busyHandler, s.get());
    sqlite3_exec(s->db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(s->db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    registerOracleFunctions(s->db_, s.get());
    upgradeInstanceFile(s->db_, path);

    // Unknown user, wrong password and external/password mismatch all raise the same error, so the
    // caller cannot tell which check failed.
    const auto denied = [] { return oraError(1017); };
    // An external logon ignores the user argument and maps the operating-system user, upper-cased,
    // under the OPS$ prefix.
    std::string name = credentials == Credentials::External ? "OPS$" + upperAscii(osUser()) : normaliseUserName(user);
    auto account = cat::findUser(s->db_, name);
    if (!account) throw denied();
    if (credentials == Credentials::External) {
        if (!account->external) throw denied();
    } else if (account->external || !cat::checkPassword(s->db_, account->userId, password)) {
        // Counted on the logon's own connection, so it is committed at once;
        // waiting for another session's write lock is bounded.
        if (!account->external) {
            // Setting a busy timeout replaces the busy handler, so this write waits at most about
            // three seconds instead of retrying without end.
            sqlite3_busy_timeout(s->db_, 3000);
            cat::noteFailedLogon(s->db_, account->userId);
        }
        throw denied();
    }
    // These checks run only after the credentials passed; the grace warning is written only when
    // the caller supplied somewhere to put it.
    if (account->locked) throw oraError(28000);
    if (account->expired && !allowExpired) throw oraError(28001);
    if (!account->mayCreateSession) throw oraError(1045, account->name);
    if (account->inGrace && warning) *warning = oraErrorText(28002, std::to_string(account->graceDays));
    s->user_ = account->name;
    s->userId_ = account->userId;
    s->schema_ = account->name;
    s->sessionId_ = nextSessionId();
    s->live_ = LiveInstance::forPath(path);
    // This session is not attached yet, so it is not counted: with a limit of 2 and two sessions
    // already open, local or remote, the logon fails.
    if (account->sessionLimit > 0) {
        int64_t open = 0;
        for (const auto& other : s->live_->sessions()) open += other->userId == account->userId;
        for (const auto& other : s->live_->remoteSessions()) open += other.userId == account->userId;
        if (open >= account->sessionLimit) throw oraError(2391);
    }
    sqlite3_busy_timeout(s->db_, 3000);
    // The success is recorded only after every refusal above, then the busy handler, now backed by
    // state_, replaces the timeout again.
    cat::noteSuccessfulLogon(s->db_, *account, password);
    sqlite3_busy_handler(s->db_, &Session::busyHandler, s.get());
    // From here the destructor detaches the state; setCurrentSchema and userenv below need state_
    // and live_ set.
    s->state_ = s->live_->attach(s->userId_, s->user_, s->sessionId_);
    s->state_->osUser = osUser();
    s->state_->machine = s->userenv("TERMINAL");
    // terminal is the host name cut to its first 16 characters.
    s->state_->terminal = s->state_->machine.substr(0, 16);
    s->setCurrentSchema(s->schema_);
    registerFixedTables(s->db_, s.get());
    // The update hook is installed last, so the logon's own catalog writes add nothing to txRows_
    // or the locked-table list.
    sqlite3_update_hook(s->db_, &Session::onUpdate, s.get());
    plsql::install();
    return s;
}

// An open transaction is rolled back before the close, and the shared state is detached only after
// the connection is gone.
Session::~Session() {
    if (db_) {
        if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // Cached prepared statements would keep the connection open as a
        // zombie; finalize them so the close below really closes the file.
        releaseSessionStatements(db_);
        sqlite3_close_v2(db_);
    }
    if (live_ && state_) live_->detach(state_);
}

// Returning 0 makes SQLite give up at once with SQLITE_BUSY, which happens in NOWAIT mode or after
// a break; otherwise it retries without limit. count is 0 on the first call of each wait, so one
// enqueue wait is counted per wait. The first 20 retries nap 500 µs each (10 ms in all), later
// ones 5 ms.
int Session::busyHandler(void* self, int count) {
    auto* s = static_cast<Session*>(self);
    if (s->nowait_ || s->break_.load()) return 0;
    if (s->state_) {
        s->state_->waiting.store(true);
        if (count == 0) {
            s->state_->add(kStatEnqueueWaits);  // one wait for the holder's transaction lock
            s->live_->publishActivity(*s->state_);
        }
    }
    // Short naps first so that a lock released at once is taken at once.
    std::this_thread::sleep_for(std::chrono::microseconds(count < 20 ? 500 : 5000));
    return 1;
}

// The SQLite message is preferred from err, freed here, and the error is translated with the
// failing SQL attached.
void Session::exec(const char* sql) {
    char* err = nullptr;
    if (int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err); rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw oraErrorFromSqlite(rc, msg, sql);
    }
}

// SQLite ends a transaction by itself when a write fails for want of disk or
// memory or on an I/O error. The session then holds nothing any more: say so
// at the next commit, and forget the savepoints that went with it.
void Session::noticeLostTransaction() {
    // A nonzero autocommit state means SQLite has no transaction open, although the session
    // believed it had one. Savepoints marked atStart survive because they were taken outside any
    // transaction.
    if (!inTransaction_ || !sqlite3_get_autocommit(db_)) return;
    transactionEnded();
    inTransaction_ = false;
    savepoints_.erase(
        std::remove_if(savepoints_.begin(), savepoints_.end(), [](const Savepoint& sp) { return !sp.atStart; }),
        savepoints_.end());
    // A failed statement that began the transaction took nothing else with it.
    lostTransaction_ = !statementBeganTransaction_;
    statementBeganTransaction_ = false;
    statementSavepoint_ = false;
}

// Inside a transaction, the statement savepoint is taken lazily on the statement's first write,
// and only if the statement asked for one and did not itself begin the transaction, whose rollback
// already undoes everything.
void Session::beginWrite(bool nowait) {
    if (break_.load()) throw oraError(1013);
    if (inTransaction_) {
        if (inStatement_ && statementNeedsSavepoint_ && !statementBeganTransaction_ && !statementSavepoint_) {
            exec("SAVEPOINT orvix_statement");
            statementSavepoint_ = true;
        }
        return;
    }
    // nowait_ is set only around BEGIN, so busyHandler refuses to wait just for this lock; the
    // waiting flag it set is cleared afterwards.
    nowait_ = nowait;
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    nowait_ = false;
    state_->waiting.store(false);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        // A wait ended by a break reports the same error as a break seen on entry; any other busy
        // result is reported as a resource-busy error.
        if (break_.load()) throw oraError(1013);
        throw oraError(54);
    }
    if (rc != SQLITE_OK) throw oraErrorFromSqlite(rc, sqlite3_errmsg(db_), "BEGIN");
    inTransaction_ = true;
    if (inStatement_) statementBeganTransaction_ = true;
    txRows_ = 0;
    // Baseline for the redo statistics computed at commit.
    txPagesBefore_ = pagesWritten();
    std::lock_guard lock(state_->mutex);
    state_->txId = live_->nextTransactionId();
    state_->txStart = monotonicNow();
}

// The connection's cumulative count of pages written, held in an int by SQLite; noteWork and
// commit take differences of it.
int64_t Session::pagesWritten() const {
    int cur = 0, high = 0;
    sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_WRITE, &cur, &high, 0);
    return cur;
}

void Session::commit() {
    // After a loss, work done since is rolled back and the error is raised once; the cleared flag
    // lets the next commit proceed normally.
    noticeLostTransaction();
    if (lostTransaction_) {
        // Work done since the loss must not be committed as if it completed
        // what the lost part began.
        if (inTransaction_) rollback();
        lostTransaction_ = false;
        throw oraError(2091);
    }
    if (inTransaction_) {
        // Transaction-scoped temporary rows are deleted inside the transaction, so their removal
        // commits with it.
        deleteTransactionTemporaryRows(db_);
        try {
            exec("COMMIT");
        } catch (...) {
            // A failed COMMIT may have ended the transaction; the flags are brought in line before
            // the error propagates.
            noticeLostTransaction();
            throw;
        }
        // The transaction's redo is what the commit appended to the
        // write-ahead log: its pages (frames), each with a 24-byte header,
        // and one entry per changed row.
        int64_t pages = std::max<int64_t>(0, pagesWritten() - txPagesBefore_);
        int64_t pageSize = 4096;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            pageSize = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        if (pages > 0 || txRows_ > 0) {
            // Example: 3 pages of 4096 bytes give 3 × 4120 = 12360 bytes, counted as 25 blocks of
            // 512, rounded up.
            int64_t bytes = pages * (pageSize + 24);
            state_->add(kStatRedoEntries, txRows_);
            state_->add(kStatRedoSize, bytes);
            state_->add(kStatRedoWrites);
            state_->add(kStatRedoSynchWrites);
            state_->add(kStatRedoBlocksWritten, (bytes + 511) / 512);
            state_->add(kStatPhysicalWrites, pages);
        }
        txRows_ = 0;
    }
    // A commit with no open transaction still counts as a user commit.
    state_->add(kStatUserCommits);
    transactionEnded();
    inTransaction_ = false;
    statementBeganTransaction_ = false;
    statementSavepoint_ = false;
    savepoints_.clear();
}

void Session::rollback() {
    noticeLostTransaction();
    // Unlike commit, rollback clears a lost transaction without raising an error.
    lostTransaction_ = false;
    if (inTransaction_) exec("ROLLBACK");
    state_->add(kStatUserRollbacks);
    transactionEnded();
    inTransaction_ = false;
    statementBeganTransaction_ = false;
    statementSavepoint_ = false;
    savepoints_.clear();
}

void Session::savepoint(const std::string& name) {
    // Releasing the statement savepoint first keeps the user savepoint at the transaction's level,
    // not inside the statement's scope.
    if (statementSavepoint_) {
        // The user's savepoint must not nest inside the statement's own one,
        // which is released when the statement ends.
        exec("RELEASE orvix_statement");
        statementSavepoint_ = false;
    }
    // A reused name is moved to the end, so the newest position wins.
    savepoints_.erase(std::remove_if(savepoints_.begin(), savepoints_.end(),
                                     [&](const Savepoint& sp) { return sp.name == name; }),
                      savepoints_.end());
    if (inTransaction_) {
        exec(("SAVEPOINT " + quoteIdent(name)).c_str());
        savepoints_.push_back({name, false});
    } else {
        // Outside a transaction there is nothing to mark in SQLite: the savepoint is recorded as
        // atStart, and rolling back to it ends the whole transaction.
        savepoints_.push_back({name, true});
    }
}

void Session::rollbackToSavepoint(const std::string& name) {
    noticeLostTransaction();
    auto it = std::find_if(savepoints_.rbegin(), savepoints_.rend(),
                           [&](const Savepoint& sp) { return sp.name == name; });
    if (it == savepoints_.rend()) throw oraError(1086, name);
    // keep counts the entries up to and including the match: for [A, B, C] and target B, keep is
    // 2, so C is dropped and B stays usable for another rollback.
    size_t keep = static_cast<size_t>(savepoints_.rend() - it);
    if (statementSavepoint_) {
        exec("RELEASE orvix_statement");
        statementSavepoint_ = false;
    }
    if (it->atStart) {
        if (inTransaction_) exec("ROLLBACK");
        transactionEnded();
        inTransaction_ = false;
        statementBeganTransaction_ = false;
    } else {
        exec(("ROLLBACK TO " + quoteIdent(name)).c_str());
    }
    savepoints_.resize(keep);
}

std::string Session::userenv(const std::string& parameter) const {
    if (parameter == "SESSIONID") return std::to_string(sessionId_);
    if (parameter == "TERMINAL") {
        char host[256] = {};
        // The buffer is zeroed and one byte is held back, so the host name is always terminated
        // even if truncated.
        if (gethostname(host, sizeof host - 1) == 0 && host[0]) return upperAscii(host);
        return "UNKNOWN";
    }
    if (parameter == "LANGUAGE") return "AMERICAN_AMERICA.UTF8";
    if (parameter == "LANG") return "US";
    if (parameter == "ISDBA") return isDba_ ? "TRUE" : "FALSE";
    if (parameter == "INSTANCE") return "1";
    if (parameter == "ENTRYID") return "0";
    if (parameter == "CLIENT_INFO") return "";
    if (parameter == "CURRENT_SCHEMA") return schema_;
    if (parameter == "SESSION_USER" || parameter == "CURRENT_USER") return user_;
    // Parameters not listed return an empty string.
    return "";
}

void Session::beginCall() {
    // Clearing break_ here keeps a break aimed at an earlier call from cancelling this one.
    break_.store(false);
    callDictionaryReads_ = cat::dictionaryReadsOnThread();
    state_->add(kStatUserCalls);
    state_->add(kStatRoundtrips);
    state_->lastCall.store(monotonicNow(), std::memory_order_relaxed);
    state_->active.store(true, std::memory_order_relaxed);
}

void Session::endCall() {
    // Each dictionary read made for the call was a recursive statement.
    state_->add(kStatRecursiveCalls, std::max<int64_t>(0, cat::dictionaryReadsOnThread() - callDictionaryReads_));
    noteMemory();
    state_->waiting.store(false, std::memory_order_relaxed);
    state_->lastCall.store(monotonicNow(), std::memory_order_relaxed);
    state_->active.store(false, std::memory_order_relaxed);
    live_->publishActivity(*state_);
}

void Session::setCurrentSchema(const std::string& schema) {
    schema_ = schema;
    auto id = cat::userIdByName(db_, schema);
    {
        std::lock_guard lock(state_->mutex);
        state_->schema = schema;
        // A schema name with no matching user falls back to the session's own user id.
        state_->schemaId = id ? *id : userId_;
    }
    live_->publish(*state_);
}

void Session::transactionEnded() {
    // Clearing lastChanged_ makes the next transaction's first change record its table as locked
    // again.
    lastChanged_ = nullptr;
    std::vector<int64_t> temporary;
    {
        std::lock_guard lock(state_->mutex);
        // The list is copied under the mutex and the temp tables are queried without holding it.
        temporary = state_->temporaryTables;
    }
    // A temporary table stays in use while the session's copy holds rows.
    std::vector<int64_t> holding;
    for (int64_t objn : temporary) {
        sqlite3_stmt* st = nullptr;
        std::string sql = "SELECT EXISTS (SELECT 1 FROM temp.\"T" + std::to_string(objn) + "\")";
        // Only tables whose session copy, temp."T<objn>", still holds a row are kept; a failed
        // prepare drops the table from the list.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
            sqlite3_column_int64(st, 0) != 0)
            holding.push_back(objn);
        sqlite3_finalize(st);
    }
    std::lock_guard lock(state_->mutex);
    state_->txId = 0;
    state_->tmObjects.clear();
    state_->temporaryTables = std::move(holding);
}

bool Session::temporaryTableInUse(int64_t tableObjn, bool includeSelf) const {
    // Every attached session's list is checked under that session's own mutex; includeSelf decides
    // whether this session's copy counts.
    for (const auto& other : live_->sessions()) {
        if (!includeSelf && other == state_) continue;
        std::lock_guard lock(other->mutex);
        const auto& t = other->temporaryTables;
        if (std::find(t.begin(), t.end(), tableObjn) != t.end()) return true;
    }
    return false;
}

// Row changes of the transaction: the first change of a table after another
// table's names it as locked (TM). SQLite passes the same name pointer for
// every row of one table, so a run of rows costs one comparison each.
void Session::onUpdate(void* self, int, const char* database, const char* table, long long) {
    auto* s = static_cast<Session*>(self);
    // Every changed row counts toward the redo entries reported at commit, whatever its table.
    ++s->txRows_;
    if (table == s->lastChanged_) return;
    s->lastChanged_ = table;
    // Only tables named T followed by a digit are tracked; T1234 gives object number 1234.
    if (table[0] != 'T' || !std::isdigit(static_cast<unsigned char>(table[1]))) return;
    int64_t objn = std::strtoll(table + 1, nullptr, 10);
    std::lock_guard lock(s->state_->mutex);
    auto& tm = s->state_->tmObjects;
    if (std::find(tm.begin(), tm.end(), objn) == tm.end()) tm.push_back(objn);
    if (std::strcmp(database, "temp") == 0) {
        // The session's copy of a global temporary table.
        auto& tt = s->state_->temporaryTables;
        if (std::find(tt.begin(), tt.end(), objn) == tt.end()) tt.push_back(objn);
    }
}

std::unique_ptr<CursorHold> Session::openCursor(const std::string& sql, FunctionCode functionCode,
                                                const std::vector<int64_t>& objects) {
    // The schema id is read under the mutex because setCurrentSchema writes it.
    int64_t schemaId;
    {
        std::lock_guard lock(state_->mutex);
        schemaId = state_->schemaId;
    }
    bool created = false;
    // The instance shares one cursor per statement text and context; created reports whether this
    // parse made it, which counts as a hard parse.
    Cursor* c = live_->cursor(sql, userId_, schemaId, commandTypeOf(functionCode), objects, &created);
    c->parseCalls.fetch_add(1, std::memory_order_relaxed);
    state_->add(kStatParseCountTotal);
    if (created) state_->add(kStatParseCountHard);
    state_->add(kStatOpenedCursorsCumulative);
    return std::make_unique<CursorHold>(live_, state_, c);
}

Session::Work Session::sampleWork() const {
    Work w;
    int cur = 0, high = 0;
    sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_HIT, &cur, &high, 0);
    w.hits = cur;
    sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_MISS, &cur, &high, 0);
    w.misses = cur;
    sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_WRITE, &cur, &high, 0);
    w.writes = cur;
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // CPU time in hundredths of a second: 1.234 s gives 100 + 23 = 123.
    w.cpu = static_cast<int64_t>(ts.tv_sec) * 100 + ts.tv_nsec / 10000000;
    return w;
}

void Session::noteWork(Cursor* cursor, const Work& before, bool execute, bool query, int64_t rows) {
    Work now = sampleWork();
    // The connection's counters are ints that may wrap; a negative step is dropped.
    int64_t gets = std::max<int64_t>(0, (now.hits - before.hits) + (now.misses - before.misses));
    int64_t reads = std::max<int64_t>(0, now.misses - before.misses);
    int64_t writes = std::max<int64_t>(0, now.writes - before.writes);
    SessionState& st = *state_;
    // A change reads its block in current mode: one current get per changed
    // row (or page written), the rest are consistent gets.
    int64_t current = query ? 0 : std::min(gets, std::max(writes, rows));
    st.add(kStatSessionLogicalReads, gets);
    st.add(kStatConsistentGets, gets - current);
    st.add(kStatDbBlockGets, current);
    st.add(kStatPhysicalReads, reads);
    st.add(kStatPhysicalWrites, writes);
    st.add(kStatCpuUsed, std::max<int64_t>(0, now.cpu - before.cpu));
    if (execute) st.add(kStatExecuteCount);
    if (!query) st.add(kStatDbBlockChanges, rows);
    noteStatementCounters();
    if (!cursor) return;
    if (execute) live_->notePins(*cursor);
    cursor->bufferGets.fetch_add(gets, std::memory_order_relaxed);
    cursor->diskReads.fetch_add(reads, std::memory_order_relaxed);
    cursor->rows.fetch_add(rows, std::memory_order_relaxed);
    if (execute) {
        cursor->executions.fetch_add(1, std::memory_order_relaxed);
        // The cursor address fills the upper 32 bits and the hash the lower ones; previous is
        // updated only when the statement changes.
        uint64_t id = static_cast<uint64_t>(cursor->address) << 32 | cursor->hash;
        uint64_t was = st.current.exchange(id);
        if (was != id) st.previous.store(was);
        st.command.store(cursor->commandType, std::memory_order_relaxed);
        StatementInfo info;
        info.address = cursor->address;
        info.hash = cursor->hash;
        info.commandType = cursor->commandType;
        info.userId = cursor->userId;
        info.schemaId = cursor->schemaId;
        info.firstLoad = cursor->firstLoad;
        info.executions = cursor->executions.load(std::memory_order_relaxed);
        info.parseCalls = cursor->parseCalls.load(std::memory_order_relaxed);
        info.rows = cursor->rows.load(std::memory_order_relaxed);
        info.bufferGets = cursor->bufferGets.load(std::memory_order_relaxed);
        info.diskReads = cursor->diskReads.load(std::memory_order_relaxed);
        std::lock_guard lock(st.mutex);
        if (was != id) {
            st.previousStatement = std::move(st.currentStatement);
            info.text = cursor->text;
        } else {
            // The same statement run again reuses its text from the current entry instead of
            // copying it from the cursor.
            info.text = std::move(st.currentStatement.text);
        }
        st.currentStatement = std::move(info);
    }
}

// SQLite counts, per prepared statement, the sorts it made and the rows it
// stepped through in full scans; they are taken (and reset) after each call.
void Session::noteStatementCounters() {
    int64_t sorts = 0, scanned = 0, scans = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st)) {
        // A reset flag of 1 returns each counter and zeroes it, so every call adds only what
        // happened since the last one; 99 scan steps count as 100 rows.
        sorts += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_SORT, 1);
        // Steps move from one row to the next: a scan gets one row more.
        int64_t steps = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        if (steps > 0) {
            scanned += steps + 1;
            ++scans;
        }
    }
    state_->add(kStatSortsMemory, sorts);
    state_->add(kStatTableScanRows, scanned);
    state_->add(kStatTableScansShort, scans);
}

// The connection's memory: its page cache, its prepared statements and its
// copy of the schema.
void Session::noteMemory() {
    int64_t total = 0;
    for (int op : {SQLITE_DBSTATUS_CACHE_USED, SQLITE_DBSTATUS_STMT_USED, SQLITE_DBSTATUS_SCHEMA_USED}) {
        int cur = 0, high = 0;
        sqlite3_db_status(db_, op, &cur, &high, 0);
        total += cur;
    }
    // The current value is stored outright; the maximum rises only when total exceeds it, and a
    // failed compare_exchange_weak reloads seen before trying again.
    auto set = [&](Stat now, Stat max) {
        state_->stats[now].store(total, std::memory_order_relaxed);
        int64_t seen = state_->stats[max].load(std::memory_order_relaxed);
        while (seen < total && !state_->stats[max].compare_exchange_weak(seen, total)) {}
    };
    set(kStatSessionUgaMemory, kStatSessionUgaMemoryMax);
    set(kStatSessionPgaMemory, kStatSessionPgaMemoryMax);
}

void Session::beginStatement(bool needsSavepoint) {
    // Must be called before beginWrite, which reads these flags to decide on the statement
    // savepoint.
    inStatement_ = true;
    statementNeedsSavepoint_ = needsSavepoint;
    statementBeganTransaction_ = false;
    statementSavepoint_ = false;
}

void Session::endStatement(bool succeeded, bool keepTransaction) {
    inStatement_ = false;
    try {
        if (!succeeded) noticeLostTransaction();
        if (!succeeded) {
            // The failed statement began the transaction, so rolling it all back loses nothing
            // earlier and frees the write lock.
            if (statementBeganTransaction_ && inTransaction_) {
                // Nothing was changed before this statement: end the
                // transaction so that its lock goes too.
                exec("ROLLBACK");
                transactionEnded();
                inTransaction_ = false;
                savepoints_.erase(std::remove_if(savepoints_.begin(), savepoints_.end(),
                                                 [](const Savepoint& sp) { return !sp.atStart; }),
                                  savepoints_.end());
            } else if (statementSavepoint_) {
                exec("ROLLBACK TO orvix_statement");
                exec("RELEASE orvix_statement");
            }
        } else if (statementSavepoint_) {
            exec("RELEASE orvix_statement");
        }
        // Without keepTransaction, a successful statement that began its own transaction is
        // committed at once.
        if (succeeded && !keepTransaction && statementBeganTransaction_ && inTransaction_) commit();
    } catch (...) {
        // If cleanup itself fails, the statement flags are still cleared so the next statement
        // starts fresh.
        statementBeganTransaction_ = statementSavepoint_ = false;
        throw;
    }
    statementBeganTransaction_ = false;
    statementSavepoint_ = false;
}

void Session::requestBreak() {
    // break_ makes busyHandler stop waiting, and sqlite3_interrupt aborts a statement already
    // running on the connection.
    break_.store(true);
    if (db_) sqlite3_interrupt(db_);
}

void Session::changePassword(const std::string& oldPassword, const std::string& newPassword) {
    if (!cat::checkPassword(db_, userId_, oldPassword)) throw oraError(1017);
    if (newPassword.empty()) throw oraError(988);
    if (inTransaction_) commit();  // like DDL, a password change ends the transaction
    // The password is set in its own transaction; any failure rolls it back before the error
    // propagates.
    beginWrite(false);
    try {
        cat::setPassword(db_, userId_, newPassword);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

}  // namespace orvixdb::server
