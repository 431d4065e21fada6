// Dictionary rows of tablespaces and data files as DDL changes them; the
// space inside them (segments, extents, free space) is storage.cpp's.
#include "dictionary_writes.h"
#include "orvixdb/sqlite_util.h"
#include "storage.h"

namespace orvixdb::cat {

// The new TS# is one past the current largest. BLOCKSIZE is kBlockSize, ONLINE$ is 1, CONTENTS$ is
// 0, and extent defaults are fixed.
int64_t insertTablespace(sqlite3* db, const std::string& name) {
    SqlStmt n(db, "SELECT MAX(\"TS#\") + 1 FROM \"TS$\"");
    n.step();
    int64_t ts = n.i64(0);
    SqlStmt t(db,
              "INSERT INTO \"TS$\"(\"TS#\", \"NAME\", \"OWNER#\", \"ONLINE$\", \"CONTENTS$\", \"BLOCKSIZE\", "
              "\"INC#\", \"DFLMINEXT\", \"DFLMAXEXT\", \"DFLINIT\", \"DFLINCR\", \"DFLMINLEN\", \"DFLEXTPCT\", "
              "\"DFLOGGING\", \"AFFSTRENGTH\", \"BITMAPPED\", \"PLUGGED\", \"DIRECTALLOWED\", \"FLAGS\") "
              "VALUES (?, ?, 0, 1, 0, ?, 1, 1, 505, 8, 8, 0, 50, 1, 0, 0, 0, 1, 0)");
    t.bind(1, ts).bind(2, name).bind(3, kBlockSize);
    t.run();
    return ts;
}

void alterTablespace(sqlite3* db, int64_t ts, const TablespaceChange& c) {
    // Pairs each TS$ column with a reference into c; c is the caller's argument, so it outlives
    // the loop.
    const struct {
        const char* column;
        const std::optional<int64_t>& value;
    } changes[] = {
        {"DFLINIT", c.initialBlocks}, {"DFLINCR", c.nextBlocks},       {"DFLMINEXT", c.minExtents},
        {"DFLMAXEXT", c.maxExtents},  {"DFLEXTPCT", c.pctIncrease},    {"DFLMINLEN", c.minimumExtentBlocks},
        {"DFLOGGING", c.logging},     {"ONLINE$", c.online},           {"CONTENTS$", c.contents},
        {"BITMAPPED", c.bitmapped},
    };
    for (const auto& ch : changes) {
        // Fields that are not set are skipped, so each set field costs one UPDATE and an empty
        // change writes nothing.
        if (!ch.value) continue;
        // The column name comes from the fixed table above and is quoted by sqlIdent.
        SqlStmt u(db, std::string("UPDATE \"TS$\" SET ") + sqlIdent(ch.column) + " = ? WHERE \"TS#\" = ?");
        u.bind(1, *ch.value).bind(2, ts);
        u.run();
    }
}

// The FILENAME$ delete finds files through FILE$.TS#, which the following UPDATE leaves in place.
// The TS$ row is kept with ONLINE$ 3 instead of being deleted.
void dropTablespaceRows(sqlite3* db, int64_t ts) {
    for (const char* sql : {"DELETE FROM \"FET$\" WHERE \"TS#\" = ?1",
                            "DELETE FROM \"FILENAME$\" WHERE \"FILE#\" IN (SELECT \"FILE#\" FROM \"FILE$\" WHERE \"TS#\" = ?1)",
                            "UPDATE \"FILE$\" SET \"STATUS$\" = 1 WHERE \"TS#\" = ?1",
                            "DELETE FROM \"TSQ$\" WHERE \"TS#\" = ?1",
                            // Users whose default tablespace goes fall back to SYSTEM.
                            "UPDATE \"USER$\" SET \"DATATS#\" = 0 WHERE \"DATATS#\" = ?1",
                            "UPDATE \"USER$\" SET \"TEMPTS#\" = 0 WHERE \"TEMPTS#\" = ?1",
                            "UPDATE \"TS$\" SET \"ONLINE$\" = 3 WHERE \"TS#\" = ?1"}) {
        // ?1 appears only once per statement, so binding parameter 1 is enough.
        SqlStmt d(db, sql);
        d.bind(1, ts);
        d.run();
    }
}

void renameDataFile(sqlite3* db, int64_t file, const std::string& name) {
    SqlStmt u(db, "UPDATE \"FILENAME$\" SET \"NAME\" = ? WHERE \"FILE#\" = ?");
    u.bind(1, name).bind(2, file);
    u.run();
}

void setDataFileAutoextend(sqlite3* db, int64_t file, int64_t maxBlocks, int64_t incBlocks) {
    SqlStmt u(db, "UPDATE \"FILE$\" SET \"MAXEXTEND\" = ?, \"INC\" = ? WHERE \"FILE#\" = ?");
    u.bind(1, maxBlocks).bind(2, incBlocks).bind(3, file);
    u.run();
}

// Any FILESTATE$ row is removed first. Only taking a file offline adds a row (state 1), so an
// online file has none.
void setDataFileOffline(sqlite3* db, int64_t file, bool offline) {
    SqlStmt d(db, "DELETE FROM \"FILESTATE$\" WHERE \"FILE#\" = ?");
    d.bind(1, file);
    d.run();
    if (!offline) return;
    SqlStmt i(db, "INSERT INTO \"FILESTATE$\" VALUES (?, 1)");
    i.bind(1, file);
    i.run();
}

}  // namespace orvixdb::cat
