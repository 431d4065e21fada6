#include "storage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "orvixdb/types.h"
#include "privileges.h"

namespace orvixdb::cat {

int64_t addDataFile(sqlite3* db, int64_t ts, const std::string& name, int64_t blocks, int64_t maxBlocks,
                    int64_t incBlocks) {
    SqlStmt n(db, "SELECT IFNULL(MAX(\"FILE#\"), 0) + 1, (SELECT COUNT(*) + 1 FROM \"FILE$\" WHERE \"TS#\" = ?) "
                  "FROM \"FILE$\"");
    n.bind(1, ts);
    n.step();
    int64_t file = n.i64(0), rel = n.i64(1);
    SqlStmt f(db, "INSERT INTO \"FILE$\"(\"FILE#\", \"STATUS$\", \"BLOCKS\", \"TS#\", \"RELFILE#\", \"MAXEXTEND\", \"INC\") "
                  "VALUES (?, 2, ?, ?, ?, ?, ?)");
    f.bind(1, file).bind(2, blocks).bind(3, ts).bind(4, rel).bind(5, maxBlocks).bind(6, incBlocks);
    f.run();
    SqlStmt nm(db, "INSERT INTO \"FILENAME$\" VALUES (?, ?)");
    nm.bind(1, file).bind(2, name);
    nm.run();
    if (blocks > 1) {
        SqlStmt fe(db, "INSERT INTO \"FET$\" VALUES (?, ?, 2, ?)");
        fe.bind(1, ts).bind(2, file).bind(3, blocks - 1);
        fe.run();
    }
    return file;
}

void resizeDataFile(sqlite3* db, int64_t file, int64_t blocks) {
    SqlStmt f(db, "SELECT \"BLOCKS\", \"TS#\" FROM \"FILE$\" WHERE \"FILE#\" = ?");
    f.bind(1, file);
    if (!f.step()) return;
    int64_t size = f.i64(0), ts = f.i64(1);
    blocks = std::max<int64_t>(blocks, 2);  // the header and one block
    if (blocks == size) return;
    if (blocks < size) {
        SqlStmt used(db, "SELECT IFNULL(MAX(\"BLOCK#\" + \"LENGTH\" - 1), 1) FROM \"UET$\" WHERE \"FILE#\" = ?");
        used.bind(1, file);
        used.step();
        if (used.i64(0) > blocks) throw oraError(3297);
        SqlStmt del(db, "DELETE FROM \"FET$\" WHERE \"FILE#\" = ? AND \"BLOCK#\" > ?");
        del.bind(1, file).bind(2, blocks);
        del.run();
        SqlStmt cut(db, "UPDATE \"FET$\" SET \"LENGTH\" = ?2 - \"BLOCK#\" + 1 WHERE \"FILE#\" = ?1 "
                        "AND \"BLOCK#\" + \"LENGTH\" - 1 > ?2");
        cut.bind(1, file).bind(2, blocks);
        cut.run();
    } else {
        // The new blocks join a free extent that ends the file.
        SqlStmt tail(db, "UPDATE \"FET$\" SET \"LENGTH\" = \"LENGTH\" + ?3 WHERE \"FILE#\" = ?1 "
                         "AND \"BLOCK#\" + \"LENGTH\" = ?2 + 1");
        tail.bind(1, file).bind(2, size).bind(3, blocks - size);
        tail.run();
        if (sqlite3_changes(db) == 0) {
            SqlStmt add(db, "INSERT INTO \"FET$\" VALUES (?, ?, ?, ?)");
            add.bind(1, ts).bind(2, file).bind(3, size + 1).bind(4, blocks - size);
            add.run();
        }
    }
    SqlStmt u(db, "UPDATE \"FILE$\" SET \"BLOCKS\" = ? WHERE \"FILE#\" = ?");
    u.bind(1, blocks).bind(2, file);
    u.run();
}

void coalesceFreeSpace(sqlite3* db, int64_t ts) {
    struct Free {
        int64_t file, block, length;
    };
    std::vector<Free> free;
    {
        SqlStmt s(db, "SELECT \"FILE#\", \"BLOCK#\", \"LENGTH\" FROM \"FET$\" WHERE \"TS#\" = ? "
                      "ORDER BY \"FILE#\", \"BLOCK#\"");
        s.bind(1, ts);
        while (s.step()) free.push_back({s.i64(0), s.i64(1), s.i64(2)});
    }
    std::vector<Free> joined;
    for (const auto& f : free) {
        if (!joined.empty() && joined.back().file == f.file && joined.back().block + joined.back().length == f.block)
            joined.back().length += f.length;
        else
            joined.push_back(f);
    }
    if (joined.size() == free.size()) return;
    SqlStmt d(db, "DELETE FROM \"FET$\" WHERE \"TS#\" = ?");
    d.bind(1, ts);
    d.run();
    for (const auto& f : joined) {
        SqlStmt i(db, "INSERT INTO \"FET$\" VALUES (?, ?, ?, ?)");
        i.bind(1, ts).bind(2, f.file).bind(3, f.block).bind(4, f.length);
        i.run();
    }
}

void checkWritable(sqlite3* db, int64_t dataObj) {
    SqlStmt s(db, "SELECT t.\"ONLINE$\", g.\"FILE#\", "
                  "(SELECT 1 FROM \"FILESTATE$\" x WHERE x.\"FILE#\" = g.\"FILE#\" AND x.\"OFFLINE\" = 1) "
                  "FROM \"SEG$\" g JOIN \"TS$\" t ON t.\"TS#\" = g.\"TS#\" WHERE g.\"HWMINCR\" = ?");
    s.bind(1, dataObj);
    if (!s.step()) return;
    std::string file = std::to_string(s.i64(1));
    if (s.i64(0) == 2 || !s.isNull(2)) throw oraError(376, file);
    if (s.i64(0) == 4) throw oraError(372, file);
}

namespace {

// ORA-01647/01542 when no space may be allocated in the tablespace now.
void checkAllocatable(sqlite3* db, int64_t ts) {
    SqlStmt s(db, "SELECT \"NAME\", \"ONLINE$\" FROM \"TS$\" WHERE \"TS#\" = ?");
    s.bind(1, ts);
    if (!s.step()) return;
    if (s.i64(1) == 4) throw oraError(1647, s.text(0));
    if (s.i64(1) == 2) throw oraError(1542, s.text(0));
}

struct Segment {
    int64_t file, block, ts, type, blocks, extents, minExts, maxExts, extSize, extPct, iniExts, owner;
};

Segment loadSegment(sqlite3* db, int64_t dataObj) {
    SqlStmt s(db, "SELECT \"FILE#\", \"BLOCK#\", \"TS#\", \"TYPE#\", \"BLOCKS\", \"EXTENTS\", \"MINEXTS\", \"MAXEXTS\", "
                  "\"EXTSIZE\", \"EXTPCT\", \"INIEXTS\", \"USER#\" FROM \"SEG$\" WHERE \"HWMINCR\" = ?");
    s.bind(1, dataObj);
    if (!s.step()) throw oraError(600, "segment", std::to_string(dataObj));
    return {s.i64(0), s.i64(1), s.i64(2), s.i64(3), s.i64(4), s.i64(5), s.i64(6), s.i64(7), s.i64(8), s.i64(9), s.i64(10),
            s.i64(11)};
}

std::string segmentLabel(sqlite3* db, int64_t dataObj) {
    SqlStmt s(db, "SELECT u.\"NAME\" || '.' || o.\"NAME\" FROM \"OBJ$\" o JOIN \"USER$\" u ON u.\"USER#\" = o.\"OWNER#\" "
                  "WHERE o.\"OBJ#\" = ?");
    s.bind(1, dataObj);
    return s.step() ? s.text(0) : std::to_string(dataObj);
}

std::string tablespaceName(sqlite3* db, int64_t ts) {
    SqlStmt s(db, "SELECT \"NAME\" FROM \"TS$\" WHERE \"TS#\" = ?");
    s.bind(1, ts);
    return s.step() ? s.text(0) : std::string();
}

// A segment owner needs UNLIMITED TABLESPACE or a quota on the tablespace
// that covers what his segments there would hold.
void checkQuota(sqlite3* db, int64_t ownerId, int64_t ts, int64_t moreBlocks) {
    if (ownerId == 0 || ownerId == 1) return;  // SYS and the public rollback segments
    if (Rights(db, ownerId).has("UNLIMITED TABLESPACE")) return;
    SqlStmt q(db, "SELECT \"MAXBLOCKS\" FROM \"TSQ$\" WHERE \"TS#\" = ? AND \"USER#\" = ?");
    q.bind(1, ts).bind(2, ownerId);
    if (!q.step()) throw oraError(1950, tablespaceName(db, ts));
    int64_t max = q.i64(0);
    if (max < 0) return;
    SqlStmt u(db, "SELECT IFNULL(SUM(\"BLOCKS\"), 0) FROM \"SEG$\" WHERE \"USER#\" = ? AND \"TS#\" = ?");
    u.bind(1, ownerId).bind(2, ts);
    u.step();
    if (u.i64(0) + moreBlocks > max) throw oraError(1536, tablespaceName(db, ts));
}

// Takes `blocks` contiguous blocks from the tablespace's free extents,
// extending an AUTOEXTEND file when none is large enough.
bool takeFreeBlocks(sqlite3* db, int64_t ts, int64_t blocks, int64_t& file, int64_t& block) {
    {
        SqlStmt f(db, "SELECT \"FILE#\", \"BLOCK#\", \"LENGTH\" FROM \"FET$\" WHERE \"TS#\" = ? AND \"LENGTH\" >= ? "
                      "ORDER BY \"FILE#\", \"BLOCK#\" LIMIT 1");
        f.bind(1, ts).bind(2, blocks);
        if (f.step()) {
            file = f.i64(0);
            block = f.i64(1);
            int64_t length = f.i64(2);
            SqlStmt u(db, length == blocks
                              ? "DELETE FROM \"FET$\" WHERE \"FILE#\" = ?2 AND \"BLOCK#\" = ?3 AND ?1 = ?1"
                              : "UPDATE \"FET$\" SET \"BLOCK#\" = \"BLOCK#\" + ?1, \"LENGTH\" = \"LENGTH\" - ?1 "
                                "WHERE \"FILE#\" = ?2 AND \"BLOCK#\" = ?3");
            u.bind(1, blocks).bind(2, file).bind(3, block);
            u.run();
            return true;
        }
    }
    // AUTOEXTEND: grow the first file that may grow far enough by whole increments.
    SqlStmt a(db, "SELECT \"FILE#\", \"BLOCKS\", \"MAXEXTEND\", \"INC\" FROM \"FILE$\" WHERE \"TS#\" = ? "
                  "AND \"MAXEXTEND\" > 0 AND \"INC\" > 0 AND \"STATUS$\" = 2 ORDER BY \"FILE#\"");
    a.bind(1, ts);
    while (a.step()) {
        int64_t f = a.i64(0), size = a.i64(1), max = a.i64(2), inc = a.i64(3);
        // Free space at the end of the file joins the new blocks.
        SqlStmt tail(db, "SELECT \"BLOCK#\", \"LENGTH\" FROM \"FET$\" WHERE \"FILE#\" = ? AND \"BLOCK#\" + \"LENGTH\" = ?");
        tail.bind(1, f).bind(2, size + 1);
        int64_t start = size + 1, have = 0;
        if (tail.step()) { start = tail.i64(0); have = tail.i64(1); }
        int64_t grow = ((blocks - have + inc - 1) / inc) * inc;
        if (size + grow > max) grow = max - size;
        if (have + grow < blocks) continue;
        SqlStmt up(db, "UPDATE \"FILE$\" SET \"BLOCKS\" = \"BLOCKS\" + ? WHERE \"FILE#\" = ?");
        up.bind(1, grow).bind(2, f);
        up.run();
        SqlStmt del(db, "DELETE FROM \"FET$\" WHERE \"FILE#\" = ? AND \"BLOCK#\" = ?");
        del.bind(1, f).bind(2, start);
        del.run();
        if (have + grow > blocks) {
            SqlStmt rest(db, "INSERT INTO \"FET$\" VALUES (?, ?, ?, ?)");
            rest.bind(1, ts).bind(2, f).bind(3, start + blocks).bind(4, have + grow - blocks);
            rest.run();
        }
        file = f;
        block = start;
        return true;
    }
    return false;
}

void freeBlocks(sqlite3* db, int64_t ts, int64_t file, int64_t block, int64_t length) {
    // Coalesce with the neighbours so free space stays in few extents.
    SqlStmt before(db, "SELECT \"BLOCK#\", \"LENGTH\" FROM \"FET$\" WHERE \"FILE#\" = ? AND \"BLOCK#\" + \"LENGTH\" = ?");
    before.bind(1, file).bind(2, block);
    if (before.step()) {
        int64_t b = before.i64(0), l = before.i64(1);
        SqlStmt d(db, "DELETE FROM \"FET$\" WHERE \"FILE#\" = ? AND \"BLOCK#\" = ?");
        d.bind(1, file).bind(2, b);
        d.run();
        block = b;
        length += l;
    }
    SqlStmt after(db, "SELECT \"LENGTH\" FROM \"FET$\" WHERE \"FILE#\" = ? AND \"BLOCK#\" = ?");
    after.bind(1, file).bind(2, block + length);
    if (after.step()) {
        int64_t l = after.i64(0);
        SqlStmt d(db, "DELETE FROM \"FET$\" WHERE \"FILE#\" = ? AND \"BLOCK#\" = ?");
        d.bind(1, file).bind(2, block + length);
        d.run();
        length += l;
    }
    SqlStmt i(db, "INSERT INTO \"FET$\" VALUES (?, ?, ?, ?)");
    i.bind(1, ts).bind(2, file).bind(3, block).bind(4, length);
    i.run();
}

// Size of extent number k (0-based) under the STORAGE clause.
int64_t extentBlocks(int64_t k, int64_t initial, int64_t next, int64_t pct) {
    if (k == 0) return initial;
    double size = static_cast<double>(next);
    for (int64_t i = 1; i < k; ++i) size *= 1.0 + static_cast<double>(pct) / 100.0;
    return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(size)));
}

void addExtent(sqlite3* db, int64_t dataObj, Segment& seg, int64_t blocks, int64_t nextSize) {
    if (seg.extents >= seg.maxExts)
        throw oraError(1631, std::to_string(seg.maxExts), (seg.type == 6 ? "index " : "table "),
                       segmentLabel(db, dataObj));
    checkQuota(db, seg.owner, seg.ts, blocks);
    int64_t file = 0, block = 0;
    if (!takeFreeBlocks(db, seg.ts, blocks, file, block)) {
        if (seg.extents == 0) throw oraError(1658, tablespaceName(db, seg.ts));
        const std::string label = segmentLabel(db, dataObj), size = std::to_string(blocks);
        const std::string ts = tablespaceName(db, seg.ts);
        if (seg.type == 6) throw oraError(1654, label, size, ts);
        throw oraError(1653, label, size, ts);
    }
    if (seg.extents == 0) { seg.file = file; seg.block = block; }
    SqlStmt u(db, "INSERT INTO \"UET$\" VALUES (?, ?, ?, ?, ?, ?, ?)");
    u.bind(1, seg.file).bind(2, seg.block).bind(3, seg.extents).bind(4, seg.ts).bind(5, file).bind(6, block).bind(7, blocks);
    u.run();
    seg.extents += 1;
    seg.blocks += blocks;
    seg.extSize = nextSize;
}

void saveSegment(sqlite3* db, int64_t dataObj, const Segment& seg) {
    SqlStmt s(db, "UPDATE \"SEG$\" SET \"FILE#\" = ?, \"BLOCK#\" = ?, \"BLOCKS\" = ?, \"EXTENTS\" = ?, \"EXTSIZE\" = ? "
                  "WHERE \"HWMINCR\" = ?");
    s.bind(1, seg.file).bind(2, seg.block).bind(3, seg.blocks).bind(4, seg.extents).bind(5, seg.extSize).bind(6, dataObj);
    s.run();
}

// The extent after the current last one, following NEXT and PCTINCREASE.
void addNextExtent(sqlite3* db, int64_t dataObj, Segment& seg) {
    int64_t size = seg.extSize;
    int64_t following = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(
                                                 static_cast<double>(size) * (1.0 + static_cast<double>(seg.extPct) / 100.0))));
    addExtent(db, dataObj, seg, size, following);
}

}  // namespace

SegmentAddress createSegment(sqlite3* db, int64_t dataObj, int64_t ownerId, int64_t ts, int type,
                             const SegmentStorage& st) {
    checkAllocatable(db, ts);
    SqlStmt s(db,
              "INSERT INTO \"SEG$\"(\"FILE#\", \"BLOCK#\", \"TYPE#\", \"TS#\", \"BLOCKS\", \"EXTENTS\", \"INIEXTS\", "
              "\"MINEXTS\", \"MAXEXTS\", \"EXTSIZE\", \"EXTPCT\", \"USER#\", \"LISTS\", \"GROUPS\", \"BITMAPRANGES\", "
              "\"CACHEHINT\", \"SCANHINT\", \"HWMINCR\", \"SPARE1\") VALUES (0, 0, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?, 0)");
    s.bind(1, type).bind(2, ts).bind(3, st.initialBlocks).bind(4, st.minExtents).bind(5, st.maxExtents)
        .bind(6, st.nextBlocks).bind(7, st.pctIncrease).bind(8, ownerId).bind(9, st.freelists).bind(10, st.freelistGroups)
        .bind(11, st.bufferPool).bind(12, dataObj);
    s.run();
    Segment seg{0, 0, ts, type, 0, 0, st.minExtents, st.maxExtents, st.nextBlocks, st.pctIncrease, st.initialBlocks,
                ownerId};
    for (int64_t k = 0; k < std::max<int64_t>(1, st.minExtents); ++k)
        addExtent(db, dataObj, seg, extentBlocks(k, st.initialBlocks, st.nextBlocks, st.pctIncrease),
                  extentBlocks(k + 1, st.initialBlocks, st.nextBlocks, st.pctIncrease));
    saveSegment(db, dataObj, seg);
    return {seg.file, seg.block};
}

void dropSegment(sqlite3* db, int64_t dataObj) {
    SqlStmt s(db, "SELECT \"FILE#\", \"BLOCK#\" FROM \"SEG$\" WHERE \"HWMINCR\" = ?");
    s.bind(1, dataObj);
    if (!s.step()) return;
    int64_t file = s.i64(0), block = s.i64(1);
    std::vector<std::array<int64_t, 4>> extents;
    {
        SqlStmt e(db, "SELECT \"TS#\", \"FILE#\", \"BLOCK#\", \"LENGTH\" FROM \"UET$\" WHERE \"SEGFILE#\" = ? AND \"SEGBLOCK#\" = ?");
        e.bind(1, file).bind(2, block);
        while (e.step()) extents.push_back({e.i64(0), e.i64(1), e.i64(2), e.i64(3)});
    }
    for (const auto& x : extents) freeBlocks(db, x[0], x[1], x[2], x[3]);
    SqlStmt d(db, "DELETE FROM \"UET$\" WHERE \"SEGFILE#\" = ? AND \"SEGBLOCK#\" = ?");
    d.bind(1, file).bind(2, block);
    d.run();
    SqlStmt ds(db, "DELETE FROM \"SEG$\" WHERE \"HWMINCR\" = ?");
    ds.bind(1, dataObj);
    ds.run();
}

void trimSegment(sqlite3* db, int64_t dataObj) {
    Segment seg = loadSegment(db, dataObj);
    std::vector<std::array<int64_t, 5>> extra;
    {
        SqlStmt e(db, "SELECT \"TS#\", \"FILE#\", \"BLOCK#\", \"LENGTH\", \"EXT#\" FROM \"UET$\" WHERE \"SEGFILE#\" = ? "
                      "AND \"SEGBLOCK#\" = ? AND \"EXT#\" >= ?");
        e.bind(1, seg.file).bind(2, seg.block).bind(3, std::max<int64_t>(1, seg.minExts));
        while (e.step()) extra.push_back({e.i64(0), e.i64(1), e.i64(2), e.i64(3), e.i64(4)});
    }
    for (const auto& x : extra) {
        freeBlocks(db, x[0], x[1], x[2], x[3]);
        seg.blocks -= x[3];
        seg.extents -= 1;
    }
    SqlStmt d(db, "DELETE FROM \"UET$\" WHERE \"SEGFILE#\" = ? AND \"SEGBLOCK#\" = ? AND \"EXT#\" >= ?");
    d.bind(1, seg.file).bind(2, seg.block).bind(3, std::max<int64_t>(1, seg.minExts));
    d.run();
    SqlStmt z(db, "UPDATE \"SEG$\" SET \"SPARE1\" = 0 WHERE \"HWMINCR\" = ?");
    z.bind(1, dataObj);
    z.run();
    // NEXT returns to the size of the first extent given back.
    if (!extra.empty()) seg.extSize = extra.front()[3];
    saveSegment(db, dataObj, seg);
}

void growSegment(sqlite3* db, int64_t dataObj, int64_t blocks) {
    Segment seg = loadSegment(db, dataObj);
    if (seg.blocks >= blocks) return;
    checkAllocatable(db, seg.ts);
    // All extents or none: a failure leaves the segment as it was.
    execSql(db, "SAVEPOINT orvix_grow");
    try {
        while (seg.blocks < blocks) addNextExtent(db, dataObj, seg);
        saveSegment(db, dataObj, seg);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO orvix_grow", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE orvix_grow", nullptr, nullptr, nullptr);
        throw;
    }
    execSql(db, "RELEASE orvix_grow");
}

namespace {
// Blocks a segment needs for `used` bytes of data, plus its header block.
int64_t blocksFor(int64_t used) { return (std::max<int64_t>(0, used) + kBlockSize - 1) / kBlockSize + 1; }
}  // namespace

bool chargeSegment(sqlite3* db, int64_t dataObj, int64_t bytes) {
    SqlStmt u(db, "UPDATE \"SEG$\" SET \"SPARE1\" = MAX(0, IFNULL(\"SPARE1\", 0) + ?) WHERE \"HWMINCR\" = ? "
                  "RETURNING \"SPARE1\", \"BLOCKS\"");
    u.bind(1, bytes).bind(2, dataObj);
    if (!u.step()) return true;
    int64_t used = u.i64(0), blocks = u.i64(1);
    u.run();
    if (blocksFor(used) <= blocks) return true;
    try {
        growSegment(db, dataObj, blocksFor(used));
    } catch (const OraError&) {
        // Reported by ensureRoom() on the next statement that needs room.
        return false;
    }
    return true;
}

void ensureRoom(sqlite3* db, int64_t dataObj) {
    SqlStmt s(db, "SELECT IFNULL(\"SPARE1\", 0), \"BLOCKS\" FROM \"SEG$\" WHERE \"HWMINCR\" = ?");
    s.bind(1, dataObj);
    if (!s.step()) return;
    int64_t used = s.i64(0), blocks = s.i64(1);
    if (blocksFor(used) + 1 > blocks) growSegment(db, dataObj, blocksFor(used) + 1);
}

int64_t storedBytes(sqlite3* db, const std::string& sqliteName) {
    SqlStmt d(db, "SELECT IFNULL(SUM(pgsize), 0) FROM dbstat WHERE name = ? AND aggregate = TRUE");
    d.bind(1, sqliteName);
    return d.step() ? d.i64(0) : 0;
}

bool setSegmentUsage(sqlite3* db, int64_t dataObj, int64_t bytes, bool raise) {
    SqlStmt u(db, "UPDATE \"SEG$\" SET \"SPARE1\" = ? WHERE \"HWMINCR\" = ? RETURNING \"BLOCKS\"");
    u.bind(1, bytes).bind(2, dataObj);
    if (!u.step()) return true;
    int64_t blocks = u.i64(0);
    u.run();
    if (blocksFor(bytes) <= blocks) return true;
    try {
        growSegment(db, dataObj, blocksFor(bytes));
    } catch (const OraError&) {
        if (raise) throw;
        return false;
    }
    return true;
}

}  // namespace orvixdb::cat
