// Per-connection state of the SQL layer: the prepared-statement cache, the
// sequence values of the session (CURRVAL), and the ORVIX_ SQLite functions
// that generated SQL calls (ROWID text, ROWNUM counters, sequences).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvixdb::sql {

// Counter behind ROWNUM for one query block of one running statement.
struct RownumCounter {
    int64_t count = 0;
};

class ConnectionState {
public:
    explicit ConnectionState(sqlite3* db) : db_(db) {}
    ~ConnectionState();

    // A prepared statement for sql, from the cache when one is idle.
    sqlite3_stmt* acquire(const std::string& sql);
    // Gives a statement back: reset, bindings cleared, kept for reuse.
    void release(sqlite3_stmt* stmt);
    void clearCache();
    // Drops cached statements when the catalog changed since the last check.
    void checkCatalogVersion();

    std::map<int64_t, int64_t> currval;  // sequence obj# -> CURRVAL

    // Space accounting of DML: pages the connection's statements added since
    // `spaceBase` was sampled, not yet charged to the segment of `spaceObjn`.
    // Sampling costs two pragmas, so runs of single-row executes on one table
    // are charged every few hundred executes rather than every time.
    int64_t spaceObjn = 0;
    int64_t spaceBase = 0;
    int spacePending = 0;
    // The last measure of a table's segments (data object -> bytes), and
    // the bytes charged since: small changes are shared out by it, and a
    // large drift measures the segments again.
    struct SpaceShares {
        std::vector<std::pair<int64_t, int64_t>> segments;
        int64_t total = 0;
        int64_t drift = 0;
    };
    std::map<int64_t, SpaceShares> spaceShares;

    // The connection's copies of global temporary tables (obj# -> the
    // shared definition they were made from), and whether DDL is running.
    struct TemporaryCopy {
        std::string definition;
        bool preserveRows = false;
    };
    std::map<int64_t, TemporaryCopy> temporaryCopies;
    int ddlDepth = 0;
    sqlite3* db() const { return db_; }

private:
    sqlite3* db_;
    std::multimap<std::string, sqlite3_stmt*> idle_;
    int64_t catalogVersion_ = -1;
};

// The state of db, registering the ORVIX_ functions on first use.
ConnectionState& connectionState(sqlite3* db);
// Finalizes cached statements of db (before the connection is closed).
void releaseConnection(sqlite3* db);

// 18-character extended ROWID of row id r in data object objn.
std::string rowidText(int64_t objn, int64_t r);
// Row id from ROWID text when it belongs to objn; -1 otherwise. Throws
// ORA-01410 on malformed text.
int64_t rowidRow(int64_t objn, const std::string& text);

}  // namespace orvixdb::sql
