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

}  // namespace orvixdb::sql
