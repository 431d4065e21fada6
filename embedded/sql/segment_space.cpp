// Charges the pages that DML adds to the segments of a table, its
// partitions and its indexes.
#include "segment_space.h"

#include <map>
#include <string>
#include <vector>

#include "catalog/storage.h"
#include "orvixdb/sqlite_util.h"
#include "partitions.h"
#include "connection_state.h"

namespace orvixdb::sql {

namespace {

bool hasSegment(sqlite3* db, int64_t dataObj) {
    SqlStmt s(db, "SELECT 1 FROM \"SEG$\" WHERE \"HWMINCR\" = ?");
    s.bind(1, dataObj);
    return s.step();
}

// Indexes of the table that have a segment, with IND$.TYPE#.
std::vector<std::pair<int64_t, int64_t>> indexSegments(sqlite3* db, int64_t tableObjn) {
    std::vector<std::pair<int64_t, int64_t>> out;
    SqlStmt i(db, "SELECT i.\"OBJ#\", i.\"TYPE#\" FROM \"IND$\" i JOIN \"SEG$\" s ON s.\"HWMINCR\" = i.\"OBJ#\" "
                  "WHERE i.\"BO#\" = ?");
    i.bind(1, tableObjn);
    while (i.step()) out.emplace_back(i.i64(0), i.i64(1));
    return out;
}

}  // namespace

bool measureTableSpace(sqlite3* db, int64_t tableObjn, bool raise) {
    bool ok = true;
    ConnectionState::SpaceShares shares;
    auto measured = [&](int64_t segment, int64_t bytes) {
        shares.segments.emplace_back(segment, bytes);
        shares.total += bytes;
        ok = cat::setSegmentUsage(db, segment, bytes, raise) && ok;
    };
    int64_t tableBytes = cat::storedBytes(db, "T" + std::to_string(tableObjn));
    auto indexes = indexSegments(db, tableObjn);
    auto parts = tablePartitions(db, tableObjn);
    if (!parts.empty()) {
        // The partitions share the table's pages in proportion to their rows.
        std::map<int64_t, int64_t> rows;
        int64_t total = 0;
        SqlStmt c(db, "SELECT " + partitionExpression(db, tableObjn, "") + ", COUNT(*) FROM " +
                          sqlIdent("T" + std::to_string(tableObjn)) + " GROUP BY 1");
        while (c.step()) {
            rows[c.i64(0)] = c.i64(1);
            total += c.i64(1);
        }
        for (int64_t p : parts) {
            measured(p, total ? tableBytes * rows[p] / total : 0);
        }
    } else if (hasSegment(db, tableObjn)) {
        measured(tableObjn, tableBytes);
    }
    for (const auto& [index, type] : indexes) {
        int64_t bytes = cat::storedBytes(db, "I" + std::to_string(index));
        // An index-organized table keeps its rows in its primary key index.
        if (type == 4 && parts.empty() && !hasSegment(db, tableObjn)) bytes += tableBytes;
        measured(index, bytes);
    }
    connectionState(db).spaceShares[tableObjn] = std::move(shares);
    return ok;
}

bool chargeTableSpace(sqlite3* db, int64_t tableObjn, int64_t bytes) {
    if (tablePartitions(db, tableObjn).empty() && indexSegments(db, tableObjn).empty())
        return cat::chargeSegment(db, tableObjn, bytes);
    // Measuring reads every page of the table and its indexes: a change
    // small against the last measure is shared out in its proportions, so
    // that bulk loads measure a number of times that grows only with the
    // logarithm of the table's size.
    auto& all = connectionState(db).spaceShares;
    auto it = all.find(tableObjn);
    if (it != all.end() && it->second.total > 0) {
        auto& shares = it->second;
        shares.drift += bytes < 0 ? -bytes : bytes;
        if (shares.drift * 8 <= shares.total) {
            bool ok = true;
            for (const auto& [segment, measured] : shares.segments) {
                int64_t part = bytes * measured / shares.total;
                if (part != 0) ok = cat::chargeSegment(db, segment, part) && ok;
            }
            return ok;
        }
    }
    return measureTableSpace(db, tableObjn, false);
}

void ensureTableRoom(sqlite3* db, int64_t tableObjn) {
    cat::ensureRoom(db, tableObjn);
    for (int64_t p : tablePartitions(db, tableObjn)) cat::ensureRoom(db, p);
    for (const auto& [index, type] : indexSegments(db, tableObjn)) cat::ensureRoom(db, index);
}

// ---- SpaceMeter ----

SpaceMeter::SpaceMeter(ConnectionState& conn, int64_t tableObjn) : conn_(conn), objn_(tableObjn) {
    if (!objn_) return;
    // Plain pragmas: their table-valued forms prepare a statement on every call.
    pagesInUse_ = conn_.acquire("PRAGMA page_count");
    freePages_ = conn_.acquire("PRAGMA freelist_count");
    SqlStmt size(conn_.db(), "PRAGMA page_size");
    if (size.step()) pageSize_ = size.i64(0);
}

SpaceMeter::~SpaceMeter() {
    if (pagesInUse_) conn_.release(pagesInUse_);
    if (freePages_) conn_.release(freePages_);
}

int64_t SpaceMeter::pagesInUse() {
    auto value = [](sqlite3_stmt* st) {
        int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_reset(st);
        return n;
    };
    return value(pagesInUse_) - value(freePages_);
}

void SpaceMeter::charge(bool force) {
    if (!force && ++conn_.spacePending < 256) return;
    int64_t now = pagesInUse();
    int64_t delta = now - conn_.spaceBase;
    conn_.spaceBase = now;
    conn_.spacePending = 0;
    if (delta != 0 && conn_.spaceObjn && !chargeTableSpace(conn_.db(), conn_.spaceObjn, delta * pageSize_))
        checkRoom_ = true;
}

void SpaceMeter::beforeTransaction() {
    if (sqlite3_get_autocommit(conn_.db())) conn_.spaceObjn = 0;
}

void SpaceMeter::beforeRun(bool addsRows) {
    if (!pagesInUse_) return;
    // Another table's pending growth is charged before this one starts.
    if (conn_.spaceObjn != objn_) {
        if (conn_.spaceObjn) charge(true);
        conn_.spaceObjn = objn_;
        conn_.spaceBase = pagesInUse();
        conn_.spacePending = 0;
    }
    if (checkRoom_ && addsRows) {
        ensureTableRoom(conn_.db(), objn_);
        checkRoom_ = false;
    }
}

void SpaceMeter::afterRun(bool chargeNow) {
    if (pagesInUse_) charge(chargeNow);
}

}  // namespace orvixdb::sql
