// Fixed tables of the statement cache (open cursors, objects in use, the
// library cache), the dictionary reads, the memory the instance uses, the
// rollback segments' transactions; and the tables of facilities the
// instance does not have (latches, background processes, block waits, log
// history, log mining), which show Oracle's fixed rows with zero counters
// or no rows at all.
#include <algorithm>
#include <set>
#include <unordered_map>

#include "catalog/row_cache.h"
#include "vtables_internal.h"

namespace orvixdb::server::vt {

namespace {

Value ratio(int64_t part, int64_t whole) { return Value::real(whole ? static_cast<double>(part) / static_cast<double>(whole) : 1.0); }

// What a cursor's cache entry costs: the entry and its text.
int64_t cursorMemory(const Cursor& k) { return static_cast<int64_t>(sizeof(Cursor) + k.text.size()); }

Rows openCursorRows(Context& c) {
    Rows rows;
    c.live.forEachOpenCursor([&](int64_t sid, const std::string& user, const Cursor& k) {
        rows.push_back({addr(sessionAddr(sid)), num(sid), str(user), addr(k.address), num(k.hash),
                        str(k.text.substr(0, 60))});
    });
    return rows;
}

Rows accessRows(Context& c) {
    std::set<std::pair<int64_t, int64_t>> used;
    c.live.forEachOpenCursor([&](int64_t sid, const std::string&, const Cursor& k) {
        for (int64_t objn : k.objects) used.emplace(sid, objn);
    });
    Rows rows;
    for (const auto& [sid, objn] : used) rows.push_back({num(sid), num(objn)});
    return rows;
}

// One row per object some cached statement names, then one per statement.
Rows objectCacheRows(Context& c) {
    struct Use {
        int64_t executions = 0, locks = 0, pins = 0;
    };
    std::map<int64_t, Use> objects;
    Rows cursors;
    c.live.forEachCursor([&](const Cursor& k) {
        const int64_t executions = k.executions.load(), locks = k.usersOpening.load(), pins = k.usersExecuting.load();
        for (int64_t objn : k.objects) {
            Use& u = objects[objn];
            u.executions += executions;
            u.locks += locks;
            u.pins += pins;
        }
        cursors.push_back({none(), str(k.text.substr(0, 1000)), num(cursorMemory(k)), num(1), num(executions),
                           num(locks), num(pins)});
    });
    Rows rows;
    for (const auto& [objn, u] : objects)
        rows.push_back({num(objn), none(), num(0), num(1), num(u.executions), num(u.locks), num(u.pins)});
    rows.insert(rows.end(), cursors.begin(), cursors.end());
    return rows;
}

Rows libraryCacheRows(Context& c) {
    const auto n = c.live.libraryCounts();
    auto row = [](const char* ns, int64_t gets, int64_t getMisses, int64_t pins, int64_t pinMisses, int64_t reloads) {
        int64_t gethits = std::max<int64_t>(0, gets - getMisses), pinhits = std::max<int64_t>(0, pins - pinMisses);
        return Row{str(ns), num(gets), num(gethits), ratio(gethits, gets), num(pins), num(pinhits), ratio(pinhits, pins),
                   num(reloads), num(0), num(0), num(0), num(0), num(0), num(0)};
    };
    Rows rows;
    rows.push_back(row("SQL AREA", n.sqlGets, n.sqlMisses, n.sqlPins, n.sqlMisses, n.reloads));
    rows.push_back(row("TABLE/PROCEDURE", n.objGets, n.objMisses, n.objPins, n.objMisses, 0));
    for (const char* ns : {"BODY", "TRIGGER", "INDEX", "CLUSTER", "OBJECT", "PIPE"}) rows.push_back(row(ns, 0, 0, 0, 0, 0));
    return rows;
}

Rows rowCacheRows(Context&) {
    struct Item {
        int cacheNo;
        const char* type;
        int subordinate;  // -1: none
        const char* parameter;
        int counted;      // RowCacheItem, -1: the instance makes no such reads
    };
    static const Item items[] = {
        {0, "PARENT", -1, "dc_free_extents", -1},
        {1, "PARENT", -1, "dc_used_extents", -1},
        {2, "PARENT", -1, "dc_segments", -1},
        {3, "PARENT", -1, "dc_tablespaces", -1},
        {4, "PARENT", -1, "dc_tablespace_quotas", -1},
        {5, "PARENT", -1, "dc_files", -1},
        {7, "PARENT", -1, "dc_users", cat::kDcUsers},
        {7, "SUBORDINATE", 0, "dc_user_grants", cat::kDcUserGrants},
        {8, "PARENT", -1, "dc_objects", cat::kDcObjects},
        {9, "PARENT", -1, "dc_rollback_segments", -1},
        {10, "PARENT", -1, "dc_usernames", cat::kDcUsernames},
        {11, "PARENT", -1, "dc_object_ids", cat::kDcObjectIds},
        {12, "PARENT", -1, "dc_constraints", cat::kDcConstraints},
        {13, "PARENT", -1, "dc_sequences", cat::kDcSequences},
        {14, "PARENT", -1, "dc_profiles", -1},
        {15, "PARENT", -1, "dc_database_links", -1},
        {16, "PARENT", -1, "dc_histogram_defs", -1},
        {17, "PARENT", -1, "dc_global_oids", -1},
    };
    Rows rows;
    for (const auto& i : items) {
        cat::RowCacheCounts n;
        if (i.counted >= 0) n = cat::rowCacheCounts(static_cast<cat::RowCacheItem>(i.counted));
        rows.push_back({num(i.cacheNo), str(i.type), i.subordinate < 0 ? none() : num(i.subordinate), str(i.parameter),
                        num(0), num(0), num(0), num(n.gets), num(n.misses), num(0), num(0), num(0), num(0), num(0),
                        num(0), num(0), num(0)});
    }
    return rows;
}

// The instance's memory as the SGA's pools: the statement cache's entries
// and texts, the connection's copy of the dictionary schema, the page
// cache as the buffer cache.
Rows sgaStatRows(Context& c) {
    int64_t sqlArea = 0, cursors = 0;
    c.live.forEachCursor([&](const Cursor& k) {
        sqlArea += static_cast<int64_t>(k.text.size());
        ++cursors;
    });
    int cur = 0, high = 0;
    sqlite3_db_status(c.db, SQLITE_DBSTATUS_SCHEMA_USED, &cur, &high, 0);
    const int64_t dictionary = cur;
    const int64_t library = cursors * static_cast<int64_t>(sizeof(Cursor));
    const int64_t pool = std::max<int64_t>(16777216, sqlArea + library + dictionary);
    int64_t blockSize = queryInt(c.db, "SELECT \"BLOCKSIZE\" FROM \"TS$\" WHERE \"TS#\" = 0", 8192);
    int64_t cachePages = queryInt(c.db, "PRAGMA cache_size", -2000);
    int64_t cacheBytes = cachePages < 0 ? -cachePages * 1024 : cachePages * blockSize;
    return {{none(), str("fixed_sga"), num(static_cast<int64_t>(sizeof(LiveInstance)))},
            {none(), str("db_block_buffers"), num(cacheBytes / blockSize * blockSize)},
            {str("shared pool"), str("free memory"), num(pool - sqlArea - library - dictionary)},
            {str("shared pool"), str("sql area"), num(sqlArea)},
            {str("shared pool"), str("library cache"), num(library)},
            {str("shared pool"), str("dictionary cache"), num(dictionary)}};
}

Rows latchRows(Context&) {
    static const char* const names[] = {
        "latch wait list", "process allocation", "session allocation", "session switching", "session idle bit",
        "messages", "enqueues", "enqueue hash chains", "trace latch", "cache buffers chains",
        "cache buffers lru chain", "cache buffer handles", "multiblock read objects", "redo allocation",
        "redo copy", "redo writing", "undo global data", "transaction allocation", "sequence cache",
        "dml lock allocation", "list of block allocation", "sort extent pool", "shared pool", "library cache",
        "library cache load lock", "row cache objects", "user lock", "checkpoint queue latch",
        "Active checkpoint queue latch", "job_queue_processes parameter latch"};
    Rows rows;
    int64_t no = 0;
    for (const char* name : names) {
        Row r{addr(0x50000000u + static_cast<uint32_t>(no) * 0x80u), num(no), num(0), str(name)};
        for (int i = 0; i < 19; ++i) r.push_back(num(0));
        rows.push_back(std::move(r));
        ++no;
    }
    return rows;
}

Rows noRows(Context&) { return {}; }

Rows bgProcessRows(Context&) {
    static const char* const procs[][2] = {
        {"PMON", "process cleanup"},         {"DBW0", "db writer process 0"},  {"LGWR", "Redo etc."},
        {"CKPT", "checkpoint"},              {"SMON", "System Monitor Process"}, {"RECO", "distributed recovery"},
        {"SNP0", "Job Queue Process 0"},     {"ARC0", "Archival Process 0"}};
    Rows rows;
    // Sessions do the work of these processes themselves: none is running.
    for (const auto& p : procs) rows.push_back({Value::raw(std::string(1, '\0')), str(p[0]), str(p[1]), num(0)});
    return rows;
}

Rows waitStatRows(Context&) {
    static const char* const classes[] = {"data block",        "sort block",        "save undo block",
                                          "segment header",    "save undo header",  "free list",
                                          "extent map",        "bitmap block",      "bitmap index block",
                                          "unused",            "system undo header", "system undo block",
                                          "undo header",       "undo block"};
    // Sessions never wait for a block held by another: there is no buffer
    // they could wait on. The counts are not measured, so they are NULL.
    Rows rows;
    for (const char* cls : classes) rows.push_back({str(cls), none(), none()});
    return rows;
}

Rows undoStatRows(Context& c) {
    int64_t xacts[LiveInstance::kUndoSegments + 1] = {};
    for (const auto& s : c.live.sessions()) {
        std::lock_guard lock(s->mutex);
        if (s->txId) ++xacts[LiveInstance::undoSegmentOf(s->txId)];
    }
    Rows rows;
    for (int64_t usn = 1; usn <= LiveInstance::kUndoSegments; ++usn)
        rows.push_back({num(usn), num(xacts[usn]), num(c.live.undoGets(usn)), num(0)});
    return rows;
}

}  // namespace

void addCacheProducers(std::map<std::string, Producer>& p) {
    p["X$OPEN_CURSOR"] = openCursorRows;
    p["X$ACCESS"] = accessRows;
    p["X$OBJECT_CACHE"] = objectCacheRows;
    p["X$LIBRARYCACHE"] = libraryCacheRows;
    p["X$ROWCACHE"] = rowCacheRows;
    p["X$SGASTAT"] = sgaStatRows;
    p["X$LATCH"] = latchRows;
    p["X$LATCHHOLDER"] = noRows;       // nobody holds a latch: there are none
    p["X$BGPROCESS"] = bgProcessRows;
    p["X$WAITSTAT"] = waitStatRows;
    p["X$UNDOSTAT"] = undoStatRows;
    p["X$LOG_HISTORY"] = noRows;       // the log never switches
    p["X$LOGMNR_LOGS"] = noRows;       // no mining session
    p["X$LOGMNR_CONTENTS"] = noRows;
}

}  // namespace orvixdb::server::vt
