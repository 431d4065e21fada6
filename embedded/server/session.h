// A logged-on session of an embedded instance: its own SQLite connection to
// the instance file, the user, the current schema, the transaction with its
// savepoints, the DBMS_OUTPUT buffer and the break flag.
//
// Transactions: SQLite lets one connection write at a time. A session that
// starts changing data takes the instance's write lock (BEGIN IMMEDIATE) and
// holds it until COMMIT or ROLLBACK, which is how row locks held to the end of
// the transaction show to other sessions: a second writer waits (in this
// process or another) until the first one ends, gets ORA-00054 at once with
// NOWAIT, and ORA-01013 when its wait is broken. Readers never wait and see
// only committed data (WAL mode), as Oracle's read committed does.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "live_state.h"
#include "orvixdb/functions.h"
#include "orvixdb/session_context.h"

struct sqlite3;

namespace orvixdb::server {

class SessionDbmsOutput : public DbmsOutput {
public:
    void enable(int64_t bufferSize) override;
    void disable() override;
    void put(const std::string& text) override;
    void newLine() override;
    bool getLine(std::string& line) override;

private:
    bool enabled_ = false;
    int64_t limit_ = 20000;
    int64_t used_ = 0;
    std::deque<std::string> lines_;
    std::string partial_;
    bool reading_ = false;  // a GET_LINE happened since the last PUT
};


class Session : public SessionContext, public FunctionEnvironment {
public:
    enum class Credentials { Database, External };

    // Opens a session on the instance file. Throws OraError: 01017 for an
    // unknown user or a wrong password, 28000 for a locked account, 28001
    // when the password has expired (unless allowExpired). warning receives
    // the text of ORA-28002 when the password is about to expire.
    static std::unique_ptr<Session> logon(const std::string& path, const std::string& user,
                                          const std::string& password, Credentials credentials,
                                          std::string* warning = nullptr, bool allowExpired = false);
    ~Session() override;

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // SessionContext
    sqlite3* db() override { return db_; }
    const std::string& userName() const override { return user_; }
    int64_t userId() const override { return userId_; }
    const std::string& currentSchema() const override { return schema_; }
    void setCurrentSchema(const std::string& schema) override;
    void beginWrite(bool nowait) override;
    bool inTransaction() const override { return inTransaction_; }
    void commit() override;
    void rollback() override;
    void savepoint(const std::string& name) override;
    void rollbackToSavepoint(const std::string& name) override;
    DbmsOutput& dbmsOutput() override { return output_; }
    bool breakRequested() const override { return break_.load(); }
    bool temporaryTableInUse(int64_t tableObjn, bool includeSelf) const override;

    // FunctionEnvironment
    std::string user() const override { return user_; }
    int64_t uid() const override { return userId_; }
    std::string userenv(const std::string& parameter) const override;
    void setIndexStructure(IndexStructure structure) override { indexStructure_ = std::move(structure); }
    IndexStructure indexStructure() const override { return indexStructure_; }

    // Every client call that runs SQL is bracketed by these. A statement that
    // fails undoes its own changes and nothing else (Oracle's statement-level
    // rollback); a break requested before the call began is forgotten.
    // A single SQLite statement is atomic by itself; statements made of
    // several (PL/SQL blocks) ask for a savepoint around them.
    // A query that locks nothing (no FOR UPDATE) never leaves a transaction
    // behind: what it wrote (sequence numbers) is not transactional in
    // Oracle, so a transaction it began is committed at its end.
    void beginCall();
    void beginStatement(bool needsSavepoint);
    void endStatement(bool succeeded, bool keepTransaction = true);

    // Asks the call in progress (on another thread) to stop: waits end at
    // once and a running SQLite statement is interrupted.
    void requestBreak();

    // Checks the old password and sets a new one (OCIPasswordChange).
    void changePassword(const std::string& oldPassword, const std::string& newPassword);

    const std::string& path() const { return path_; }
    int64_t sessionId() const { return sessionId_; }

    // Live state for the V$ views.
    LiveInstance& live() { return *live_; }
    SessionState& state() { return *state_; }
    // The client call ends (the session becomes INACTIVE).
    void endCall();
    // A hold on the cursor of a statement text just parsed by this session.
    std::unique_ptr<CursorHold> openCursor(const std::string& sql, FunctionCode functionCode,
                                           const std::vector<int64_t>& objects);
    // Buffer and CPU use so far, to charge the work between two samples.
    struct Work {
        int64_t hits = 0, misses = 0, writes = 0, cpu = 0;
    };
    // Counts one piece of the session's work in its statistics.
    void addStat(Stat st, int64_t n) { state_->add(st, n); }
    Work sampleWork() const;
    // Charges the work since before to cursor and the statistics: an
    // execute (execute = true) or a fetch call, with the rows it processed
    // (DML) or fetched (queries).
    void noteWork(Cursor* cursor, const Work& before, bool execute, bool query, int64_t rows);

private:
    Session() = default;
    void exec(const char* sql);
    static int busyHandler(void* self, int count);
    static void onUpdate(void* self, int op, const char* db, const char* table, long long rowid);
    void transactionEnded();
    void noticeLostTransaction();

    std::string path_;
    sqlite3* db_ = nullptr;
    std::string user_;
    int64_t userId_ = 0;
    std::string schema_;
    int64_t sessionId_ = 0;
    bool isDba_ = false;
    SessionDbmsOutput output_;
    std::atomic<bool> break_{false};
    bool nowait_ = false;
    bool inTransaction_ = false;
    bool inStatement_ = false;
    bool statementNeedsSavepoint_ = false;
    bool statementBeganTransaction_ = false;
    bool statementSavepoint_ = false;
    // SQLite rolled the whole transaction back on its own (a full disk, an
    // I/O error) while a statement failed: the next COMMIT answers ORA-02091
    // instead of committing what came after as if nothing was lost.
    bool lostTransaction_ = false;
    // User savepoints, oldest first. A savepoint set before the transaction's
    // first change has no SQLite savepoint: rolling back to it ends the
    // transaction.
    struct Savepoint {
        std::string name;
        bool atStart;
    };
    std::vector<Savepoint> savepoints_;
    std::shared_ptr<LiveInstance> live_;
    std::shared_ptr<SessionState> state_;
    const char* lastChanged_ = nullptr;  // table name of the last row change seen
    IndexStructure indexStructure_;      // the last index validated
    int64_t txRows_ = 0;                 // row changes of the transaction (redo entries)
    int64_t txPagesBefore_ = 0;          // pages written by the connection when the transaction began
    int64_t callDictionaryReads_ = 0;    // the thread's dictionary reads when the call began
    void noteStatementCounters();
    void noteMemory();
    int64_t pagesWritten() const;
};

}  // namespace orvixdb::server
