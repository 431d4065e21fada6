// Space of a table's segments as DML changes it: the table's own segment,
// its partitions' and its indexes' grow with the pages SQLite really uses
// for them, so that SEGMENTS, EXTENTS and FREE_SPACE keep agreeing.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace orvixdb::sql {

// A statement changed the pages the table and its indexes use by `bytes`.
// A table with neither indexes nor partitions is charged the change; for
// others every segment is measured. False when a segment is full and could
// not grow (the next statement that needs room gets the error).
bool chargeTableSpace(sqlite3* db, int64_t tableObjn, int64_t bytes);

// Brings every segment of the table up to the space it really uses; throws
// the growth error (ANALYZE). With raise false: as chargeTableSpace.
bool measureTableSpace(sqlite3* db, int64_t tableObjn, bool raise);

// ORA-01631/01653/01654 before a statement adds to a table one of whose
// segments is full and cannot grow.
void ensureTableRoom(sqlite3* db, int64_t tableObjn);

class ConnectionState;

// The space accounting of one DML statement on its table: before each run it
// checks that the table's segments have room (ORA-01653 ...), after it charges
// the pages the run added. Sampling the pages costs two pragmas, so runs of
// single-row executes on one table are charged every few hundred executes
// (the connection keeps what is not yet charged).
class SpaceMeter {
public:
    // tableObjn 0: a statement without a table of its own, nothing to meter.
    SpaceMeter(ConnectionState& conn, int64_t tableObjn);
    ~SpaceMeter();
    SpaceMeter(const SpaceMeter&) = delete;
    SpaceMeter& operator=(const SpaceMeter&) = delete;

    // Before the statement opens its transaction: a new transaction starts
    // its accounting afresh.
    void beforeTransaction();
    // Before the run, inside the transaction: charges another table's pending
    // growth and, when the run may add rows, checks for room once (again
    // after a segment was found full).
    void beforeRun(bool addsRows);
    // After a successful run; chargeNow charges at once rather than after a
    // run of executes.
    void afterRun(bool chargeNow);

private:
    int64_t pagesInUse();
    void charge(bool force);

    ConnectionState& conn_;
    int64_t objn_;
    sqlite3_stmt* pagesInUse_ = nullptr;  // PRAGMA page_count
    sqlite3_stmt* freePages_ = nullptr;   // PRAGMA freelist_count
    int64_t pageSize_ = 4096;
    bool checkRoom_ = true;  // first run, or a segment was found full
};

}  // namespace orvixdb::sql
