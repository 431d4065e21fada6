// The storage model: tablespaces made of data files, segments made of
// extents (UET$) taken from the files' free extents (FET$). Segments follow
// their STORAGE clause and grow to cover the pages SQLite really uses for
// the table or index, so that SEGMENTS, EXTENTS, FREE_SPACE and DATA_FILES
// always add up.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace orvixdb::cat {

inline constexpr int64_t kBlockSize = 8192;

struct SegmentStorage {
    int64_t initialBlocks = 8;
    int64_t nextBlocks = 8;
    int64_t minExtents = 1;
    int64_t maxExtents = 2147483645;
    int64_t pctIncrease = 50;
    int64_t freelists = 1, freelistGroups = 1;
    int bufferPool = 0;
};

struct SegmentAddress {
    int64_t file = 0;
    int64_t block = 0;
};

// Adds a data file of `blocks` blocks (the first is the file header) to a
// tablespace; maxBlocks/incBlocks > 0 make it AUTOEXTEND.
int64_t addDataFile(sqlite3* db, int64_t ts, const std::string& name, int64_t blocks, int64_t maxBlocks,
                    int64_t incBlocks);

// Grows or shrinks a data file to `blocks` blocks: new blocks join the free
// space, a shrink gives back free blocks at the file's end. ORA-03297 when
// used blocks lie beyond the new size.
void resizeDataFile(sqlite3* db, int64_t file, int64_t blocks);
// Joins adjacent free extents of the tablespace's files (COALESCE).
void coalesceFreeSpace(sqlite3* db, int64_t ts);
// Before a statement writes the segment: ORA-00372 when its tablespace is
// READ ONLY, ORA-00376 when the tablespace or the segment's file is offline.
void checkWritable(sqlite3* db, int64_t dataObj);

// A new segment for object dataObj (SEG$.HWMINCR) with its MINEXTENTS
// extents; its header is the first block of the first extent. ORA-01658
// when the tablespace has no room.
SegmentAddress createSegment(sqlite3* db, int64_t dataObj, int64_t ownerId, int64_t ts, int type,
                             const SegmentStorage& storage);
// Returns all extents of the segment to free space.
void dropSegment(sqlite3* db, int64_t dataObj);
// Keeps the first MINEXTENTS extents and frees the rest (TRUNCATE).
void trimSegment(sqlite3* db, int64_t dataObj);
// Grows the segment until it holds at least `blocks` blocks. ORA-01631 at
// MAXEXTENTS, ORA-01653/01654 when the tablespace is full.
void growSegment(sqlite3* db, int64_t dataObj, int64_t blocks);
// Space a statement added to (or, negative, freed in) the object. The
// segment grows when its used space no longer fits; space freed by deletes
// is reused before the segment grows again. A segment that cannot grow
// stays full, and the next statement that needs room gets the error.
// Returns false when the segment is full.
bool chargeSegment(sqlite3* db, int64_t dataObj, int64_t bytes);
// ORA-01631/01653/01654 before a statement adds to a segment that is full
// and cannot grow.
void ensureRoom(sqlite3* db, int64_t dataObj);
// Bytes of the pages SQLite uses for one of its tables or indexes.
int64_t storedBytes(sqlite3* db, const std::string& sqliteName);
// Sets the segment's used space and grows it to hold that much; false (the
// segment unchanged but for its used space) when it cannot grow, or with
// raise set, the growth error. True when the object has no segment.
bool setSegmentUsage(sqlite3* db, int64_t dataObj, int64_t bytes, bool raise);

}  // namespace orvixdb::cat
