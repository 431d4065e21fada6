// The live state of an instance that the V$ views show: the sessions logged
// on to it, their locks and statistics, and the statement cache with its
// execution counters.
//
// The state lives in memory, outside SQLite, so that keeping it never takes
// or waits for the instance file's write lock: one user's open transaction
// does not block another session's V$ queries. It is shared by the sessions
// of this process that opened the same instance file.
//
// Across processes only the session registry is shared, through the file
// "<instance>-sessions": one 512-byte slot per SID, held by its session with
// a POSIX record lock on the slot's first byte and describing the session
// (user, program, process, logon time). The lock makes SIDs unique among all
// processes on the file and vanishes with a process that dies, so a slot
// whose lock is free is free whatever it still contains. Locks, statistics
// and cached statements of other processes' sessions are not shown.
//
// Sessions update only their own counters (relaxed atomics, no locks on the
// fetch or execute path); readers sum them when a V$ view is queried.
#pragma once

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvixdb/function_code.h"

namespace orvixdb::server {

// The statistics the instance keeps, in V$STATNAME order.
enum Stat : int {
    kStatLogonsCumulative,
    kStatLogonsCurrent,
    kStatOpenedCursorsCumulative,
    kStatOpenedCursorsCurrent,
    kStatUserCommits,
    kStatUserRollbacks,
    kStatUserCalls,
    kStatRecursiveCalls,
    kStatSessionLogicalReads,
    kStatCpuUsed,
    kStatDbBlockGets,
    kStatConsistentGets,
    kStatPhysicalReads,
    kStatPhysicalWrites,
    kStatDbBlockChanges,
    kStatConsistentChanges,
    kStatTableScansShort,
    kStatTableScansLong,
    kStatTableScanRows,
    kStatTableScanBlocks,
    kStatTableFetchByRowid,
    kStatTableFetchContinued,
    kStatParseCountTotal,
    kStatParseTimeCpu,
    kStatExecuteCount,
    kStatSortsMemory,
    kStatSortsDisk,
    kStatSortsRows,
    kStatBytesReceived,
    kStatBytesReceivedDblink,
    kStatParseCountHard,
    kStatSessionUgaMemory,
    kStatSessionUgaMemoryMax,
    kStatSessionPgaMemory,
    kStatSessionPgaMemoryMax,
    kStatRedoEntries,
    kStatRedoSize,
    kStatRedoBufferAllocationRetries,
    kStatRedoWastage,
    kStatRedoWriterLatchingTime,
    kStatRedoWrites,
    kStatRedoBlocksWritten,
    kStatRedoWriteTime,
    kStatRedoLogSpaceRequests,
    kStatRedoSynchWrites,
    kStatRedoSynchTime,
    kStatBytesSent,
    kStatBytesSentDblink,
    kStatRoundtrips,
    kStatEnqueueWaits,
    kStatCount
};

struct StatDef {
    int number;        // STATISTIC#
    const char* name;
    int cls;           // CLASS bit mask
};
const StatDef& statDef(Stat s);
// Statistics that say how things are now rather than count events: they
// are not carried over from ended sessions.
bool isCurrentValue(Stat s);
// False for the statistics the instance has no way to count (disk sorts,
// long-table scans, redo log waits ...): V$SYSSTAT and V$SESSTAT show them
// as NULL, not measured, instead of a zero that would pass for a figure.
bool isMeasured(Stat s);

// One cached statement (a child cursor): its text as sent by the client and
// the user that parsed it.
struct Cursor {
    std::string text;
    int64_t userId = 0;
    int64_t schemaId = 0;
    uint32_t hash = 0;
    uint32_t address = 0;
    int commandType = 0;
    int64_t firstLoad = 0;  // seconds since 1970, local time
    int child = 0;
    std::vector<int64_t> objects;  // what the statement names (object numbers, no repeats)
    std::atomic<int64_t> executions{0}, parseCalls{0}, rows{0}, bufferGets{0}, diskReads{0};
    std::atomic<int> usersExecuting{0}, usersOpening{0};
};

// A statement a session ran, as it stood when it last ran: what another
// process shows of it (it cannot see this process's statement cache).
struct StatementInfo {
    uint32_t address = 0, hash = 0;
    int commandType = 0;
    int64_t userId = 0, schemaId = 0, firstLoad = 0;
    int64_t executions = 0, parseCalls = 0, rows = 0, bufferGets = 0, diskReads = 0;
    std::string text;
};

// What V$SESSION, V$LOCK and V$SESSTAT read of one session.
struct SessionState {
    int64_t sid = 0, serial = 0, audsid = 0;
    int64_t userId = 0;
    std::string user;
    std::string osUser, machine, terminal, program;
    int64_t pid = 0;
    int64_t logonTime = 0;  // seconds since 1970, local time

    std::atomic<bool> active{false};
    std::atomic<bool> waiting{false};    // for another session's transaction
    std::atomic<int64_t> lastCall{0};     // seconds (monotonic) when the last call began or ended
    std::atomic<int> command{0};
    // The statement running or last run and the one before: address << 32 | hash.
    std::atomic<uint64_t> current{0}, previous{0};
    std::atomic<int64_t> stats[kStatCount] = {};

    // Schema and transaction, under mutex (changed once per statement at most).
    mutable std::mutex mutex;
    int64_t schemaId = 0;
    std::string schema;
    int64_t txId = 0;          // 0: no transaction
    int64_t txStart = 0;       // monotonic seconds
    std::vector<int64_t> tmObjects;  // tables changed by the transaction
    // Global temporary tables the session holds rows in or changed in its
    // transaction (DDL on them gives ORA-14452).
    std::vector<int64_t> temporaryTables;
    // Cursors its statement handles hold open (one entry per hold).
    std::vector<const Cursor*> open;
    // The statements running or last run and the one before (for other processes).
    StatementInfo currentStatement, previousStatement;

    void add(Stat s, int64_t n = 1) { stats[s].fetch_add(n, std::memory_order_relaxed); }
};

// A session of another process, as its slot describes it.
struct RemoteSession {
    int64_t sid = 0, serial = 0, audsid = 0, userId = 0, schemaId = 0, logonTime = 0, pid = 0;
    std::string user, schema, osUser, machine, terminal, program;
    // What the session published of its activity at the end of its last call
    // (or when it began waiting); hasActivity is false before its first call.
    bool hasActivity = false, active = false, waiting = false;
    int command = 0;
    int64_t lastCall = 0, txId = 0, txStart = 0;
    std::vector<int64_t> tmObjects;
    int64_t stats[kStatCount] = {};
    StatementInfo current, previous;
};

class LiveInstance {
public:
    // The state of the instance file at path (shared by this process's sessions).
    static std::shared_ptr<LiveInstance> forPath(const std::string& path);
    ~LiveInstance();
    const std::string& path() const { return path_; }
    int64_t startupTime() const { return startup_; }

    std::shared_ptr<SessionState> attach(int64_t userId, const std::string& user, int64_t audsid);
    void detach(const std::shared_ptr<SessionState>& s);
    // The cursor for text parsed by userId, created on first use (*created
    // says whether it was: a hard parse). objects: what the statement names.
    Cursor* cursor(const std::string& text, int64_t userId, int64_t schemaId, int commandType,
                   const std::vector<int64_t>& objects, bool* created = nullptr);
    // A new transaction's number; its undo segment is undoSegmentOf(number).
    int64_t nextTransactionId();
    static int64_t undoSegmentOf(int64_t txId) { return 1 + (txId - 1) % kUndoSegments; }
    static constexpr int kUndoSegments = 4;  // the public rollback segments RBS0..RBS3 (USN 1..4)
    // Transactions begun on undo segment usn since startup.
    int64_t undoGets(int64_t usn) const;

    // The library cache's counters: parses of statement texts and their
    // misses (new cursors), reloads of texts that had aged out; uses of the
    // objects statements name, the first use of each object, and executions
    // times objects (pins).
    struct LibraryCounts {
        int64_t sqlGets = 0, sqlMisses = 0, sqlPins = 0, sqlPinMisses = 0, reloads = 0;
        int64_t objGets = 0, objMisses = 0, objPins = 0;
    };
    LibraryCounts libraryCounts() const;
    void notePins(const Cursor& c);
    // Each cursor held open by a session of this process, with the SID.
    void forEachOpenCursor(const std::function<void(int64_t sid, const std::string& user, const Cursor&)>& visit) const;

    // For the fixed tables: the sessions now, and each cached cursor in load
    // order (under the cache's lock: visit must not call back in here).
    std::vector<std::shared_ptr<SessionState>> sessions() const;
    std::vector<RemoteSession> remoteSessions() const;
    // Writes the session's description into its slot (after logon and when
    // its schema changes).
    void publish(const SessionState& s);
    // Writes what the session does into its slot of the activity file
    // (after each call and when it starts waiting): its state, transaction,
    // locks, statistics and statements.
    void publishActivity(const SessionState& s);
    void forEachCursor(const std::function<void(const Cursor&)>& visit) const;
    // Instance-wide value: ended sessions plus the live ones.
    int64_t systemStat(Stat s) const;

private:
    explicit LiveInstance(std::string path);
    void evictUnused();
    bool slotFree(int64_t sid) const;  // no other process holds it
    bool takeSlot(int64_t sid);
    void releaseSlot(int64_t sid);
    std::string path_;
    int64_t startup_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SessionState>> sessions_;
    std::vector<int64_t> serials_;  // last SERIAL# per SID - 1
    std::unordered_map<std::string, std::unique_ptr<Cursor>> cursors_;
    std::vector<const Cursor*> cursorOrder_;
    int64_t ended_[kStatCount] = {};
    std::atomic<int64_t> txCounter_{0};
    std::atomic<int64_t> undoGets_[kUndoSegments + 1] = {};
    std::atomic<int64_t> sqlGets_{0}, sqlMisses_{0}, sqlPins_{0}, reloads_{0}, objGets_{0}, objPins_{0};
    std::unordered_map<int64_t, bool> loadedObjects_;  // under mutex_
    std::unordered_map<std::string, bool> agedOut_;     // keys of cursors aged out, under mutex_
    int slots_ = -1;  // the sessions file; -1 when it cannot be opened
    int activity_ = -1;  // the activity file, slots by SID like the sessions file
    std::atomic<uint32_t> nextCursorAddress_{0};
    int64_t pid_ = 0;  // the process that made this state (a forked child makes its own)
};

// A statement handle's hold on its cursor: a held cursor stays in the cache
// and counts in USERS_OPENING and the session's "opened cursors current".
class CursorHold {
public:
    CursorHold(std::shared_ptr<LiveInstance> live, std::shared_ptr<SessionState> session, Cursor* cursor);
    ~CursorHold();
    CursorHold(const CursorHold&) = delete;
    CursorHold& operator=(const CursorHold&) = delete;
    Cursor* cursor() const { return cursor_; }

private:
    std::shared_ptr<LiveInstance> live_;
    std::shared_ptr<SessionState> session_;
    Cursor* cursor_;
};

// Seconds since 1970 of the local wall clock (Oracle DATE values).
int64_t localNow();
// Seconds of a monotonic clock.
int64_t monotonicNow();
// The client program's name, as the operating system knows the process.
std::string processName();
// AUDIT_ACTIONS code (V$SESSION.COMMAND, V$SQL.COMMAND_TYPE) for an OCI SQL
// function code; 0 for codes without one.
int commandTypeOf(FunctionCode functionCode);

}  // namespace orvixdb::server
