/*
 * Builds the rows of the read-only X$ fixed tables and serves them to SQLite as eponymous virtual
 * tables. Each producer takes a Context (the connection, the session and the live instance state)
 * and returns a complete Rows snapshot. That snapshot draws on this process's sessions and
 * cursors, on the slots other processes published, and on the catalog. producers() maps table
 * names to producers, and registerFixedTables registers one module per catalog fixed table that
 * has a producer. On each scan, xFilter calls the producer once, the cursor walks the resulting
 * vector, and xColumn converts each Value, so a scan never sees changes made while it runs.
 */
#include "vtables.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "catalog/fixed_tables.h"
#include "catalog/privileges.h"
#include "live_state.h"
#include "orvixdb/types.h"
#include "session.h"
#include "vtables_internal.h"

namespace orvixdb::server {

namespace {

using namespace vt;

// Formats a transaction's address as eight uppercase hex digits. Only the low 24 bits of txId
// count, and each id sits 0x40 above the previous one, so txId 5 gives 0x30000000 + 5 * 0x40 =
// "30000140". X$SESSION and X$LOCK use the same formula, so the same transaction shows the same
// text in both.
std::string txAddress(int64_t txId) {
    char buf[16];
    snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(0x30000000u + (txId & 0xffffff) * 0x40u));
    return buf;
}

// A single row. The instance name is cut to 16 characters and the startup time goes out as a DATE
// value.
Rows instanceRows(Context& c) {
    return {{num(1), str(instanceName(c.live.path()).substr(0, 16)), str(hostName()), str("8.1.7.0.0"),
             Value::date(c.live.startupTime()), str("OPEN"), str("NO"), num(1), str("STOPPED"), none(),
             str("ALLOWED"), str("NO"), str("ACTIVE"), str("PRIMARY_INSTANCE")}};
}

// Creation time is the CTIME of user 0 in USER$. The startup time is passed as queryInt's fallback
// value.
int64_t created(Context& c) {
    return queryInt(c.db, "SELECT \"CTIME\" FROM \"USER$\" WHERE \"USER#\" = 0", c.live.startupTime());
}

Rows databaseRows(Context& c) {
    // The id comes from the instance path: for each byte, xor it in, then multiply, wrapping at 32
    // bits. The same path therefore yields the same id in every process, and masking to 31 bits
    // below keeps the value non-negative.
    uint32_t dbid = 2166136261u;
    for (unsigned char ch : c.live.path()) dbid = (dbid ^ ch) * 16777619u;
    int64_t made = created(c);
    // The change number is the sum of user commits and block changes, so it only grows as the
    // instance works.
    int64_t scn = c.live.systemStat(kStatUserCommits) + c.live.systemStat(kStatDbBlockChanges);
    return {{num(dbid & 0x7fffffff), str(instanceName(c.live.path()).substr(0, 9)), Value::date(made), num(1),
             Value::date(made), none(), none(), str("NOARCHIVELOG"), num(scn), num(0), str("CURRENT"),
             Value::date(made), num(c.live.systemStat(kStatUserCommits)), none(), Value::date(c.live.startupTime()),
             str("NOT ALLOWED"), Value::date(made), str("READ WRITE")}};
}

// A fixed parameter list, numbered from 1 in list order. Some values are derived from the instance
// file and the connection's settings.
Rows parameterRows(Context& c) {
    struct P {
        const char* name;
        int type;
        std::string value;
        const char* sesMod;
        const char* sysMod;
        const char* description;
    };
    std::string name = instanceName(c.live.path());
    int64_t blockSize = queryInt(c.db, "SELECT \"BLOCKSIZE\" FROM \"TS$\" WHERE \"TS#\" = 0", 8192);
    int64_t cachePages = queryInt(c.db, "PRAGMA cache_size", -2000);
    // In SQLite a negative cache_size counts KiB and a positive one counts pages. For example,
    // -2000 gives 2,048,000 bytes, which becomes 250 db_block_buffers at a block size of 8192. A
    // positive count is multiplied by the TS$ block size.
    int64_t cacheBytes = cachePages < 0 ? -cachePages * 1024 : cachePages * blockSize;
    // Keeps the path up to and including its last '/'. For a path without '/', npos + 1 wraps to
    // 0, so dir is empty and both dump parameters come out NULL and marked default.
    std::string dir = c.live.path().substr(0, c.live.path().find_last_of('/') + 1);
    const P params[] = {
        {"processes", 3, "150", "FALSE", "FALSE", "user processes"},
        {"sessions", 3, "170", "FALSE", "FALSE", "user and system sessions"},
        {"timed_statistics", 1, "FALSE", "TRUE", "IMMEDIATE", "maintain internal timing statistics"},
        {"shared_pool_size", 2, "16777216", "FALSE", "FALSE", "size in bytes of shared pool"},
        {"control_files", 2, c.live.path(), "FALSE", "FALSE", "control file names list"},
        {"db_block_buffers", 3, std::to_string(cacheBytes / blockSize), "FALSE", "FALSE",
         "Number of database blocks cached in memory"},
        {"db_block_size", 3, std::to_string(blockSize), "FALSE", "FALSE", "Size of database block in bytes"},
        {"compatible", 2, "8.1.0", "FALSE", "FALSE", "Database will be completely compatible with this software version"},
        {"log_archive_start", 1, "FALSE", "FALSE", "FALSE", "start archival process on SGA initialization"},
        {"nls_language", 2, "AMERICAN", "TRUE", "FALSE", "NLS language name"},
        {"nls_territory", 2, "AMERICA", "TRUE", "FALSE", "NLS territory name"},
        {"nls_date_format", 2, "DD-MON-RR", "TRUE", "FALSE", "NLS Oracle date format"},
        {"nls_numeric_characters", 2, ".,", "TRUE", "FALSE", "NLS numeric characters"},
        {"sort_area_size", 3, "65536", "TRUE", "DEFERRED", "size of in-memory sort work area"},
        {"db_name", 2, name.substr(0, 8), "FALSE", "FALSE", "database name specified in CREATE DATABASE"},
        {"db_domain", 2, "", "FALSE", "FALSE", "directory part of global database name stored with CREATE DATABASE"},
        {"instance_name", 2, upperAscii(name), "FALSE", "FALSE", "instance name supported by the instance"},
        {"open_cursors", 3, "300", "FALSE", "FALSE", "max # cursors per process"},
        {"optimizer_mode", 2, "CHOOSE", "TRUE", "FALSE", "optimizer mode"},
        {"global_names", 1, "FALSE", "TRUE", "IMMEDIATE", "enforce that database links have same name as remote database"},
        {"max_enabled_roles", 3, "30", "FALSE", "FALSE", "max number of roles a user can have enabled"},
        {"remote_login_passwordfile", 2, "NONE", "FALSE", "FALSE", "password file usage parameter"},
        {"o7_dictionary_accessibility", 1, "TRUE", "FALSE", "FALSE", "Version 7 Dictionary Accessibility support"},
        {"background_dump_dest", 2, dir, "FALSE", "IMMEDIATE", "Detached process dump directory"},
        {"user_dump_dest", 2, dir, "FALSE", "IMMEDIATE", "User process dump directory"},
        {"job_queue_processes", 3, "0", "FALSE", "IMMEDIATE", "number of job queue slave processes"},
    };
    Rows rows;
    int no = 0;
    for (const auto& p : params) {
        ++no;
        // ISDEFAULT is TRUE for parameters with no value and for the three named ones; every other
        // parameter reports FALSE.
        bool dflt = p.value.empty() || std::string(p.name) == "timed_statistics" ||
                    std::string(p.name) == "sort_area_size" || std::string(p.name) == "optimizer_mode";
        // An empty value is sent as NULL, not as an empty string.
        rows.push_back({num(no), str(p.name), num(p.type), p.value.empty() ? none() : str(p.value),
                        str(dflt ? "TRUE" : "FALSE"), str(p.sesMod), str(p.sysMod), str("FALSE"), str("FALSE"),
                        str(p.description)});
    }
    return rows;
}

// One row per session, covering this process's live sessions and then the slots of other
// processes.
Rows sessionRows(Context& c) {
    Rows rows;
    int64_t now = monotonicNow();
    auto sessions = c.live.sessions();
    for (const auto& s : sessions) {
        int64_t schemaId, txId;
        std::string schema;
        {
            // schemaId, schema and txId are read together under the session's mutex so they are
            // consistent with each other. The atomics below are read without the lock.
            std::lock_guard lock(s->mutex);
            schemaId = s->schemaId;
            schema = s->schema;
            txId = s->txId;
        }
        Value lockwait = none();
        if (s->waiting.load()) lockwait = str(txAddress(0x7fffff));
        // Each packed statement reference holds an address in its high 32 bits and a hash in its
        // low 32 bits. They are split into the address column and the hash column.
        const uint64_t cur = s->current.load(), prev = s->previous.load();
        rows.push_back({addr(sessionAddr(s->sid)), num(s->sid), num(s->serial), num(s->audsid),
                        addr(processAddr(s->sid)), num(s->userId), str(s->user), num(s->command.load()),
                        num(2147483644), txId ? str(txAddress(txId)) : none(), lockwait,
                        str(s->active.load() ? "ACTIVE" : "INACTIVE"), str("DEDICATED"), num(schemaId), str(schema),
                        str(s->osUser), str(std::to_string(s->pid)), str(s->machine), str(s->terminal),
                        str(s->program.substr(0, 48)), str("USER"), addr(static_cast<uint32_t>(cur >> 32)),
                        num(cur & 0xffffffffu), addr(static_cast<uint32_t>(prev >> 32)), num(prev & 0xffffffffu), none(),
                        num(0), none(), num(0), none(), num(0), num(0), num(0), num(0), num(0),
                        Value::date(s->logonTime), num(now - s->lastCall.load()), str("NO"), str("NONE"),
                        str("NONE"), str("NO"), none(), str("DISABLED"), str("ENABLED"), str("ENABLED")});
    }
    // Sessions of other processes: what their slots say, as of the end of
    // their last call.
    for (const auto& r : c.live.remoteSessions()) {
        Value lockwait = r.waiting ? str(txAddress(0x7fffff)) : none();
        rows.push_back({addr(sessionAddr(r.sid)), num(r.sid), num(r.serial), num(r.audsid), addr(processAddr(r.sid)),
                        num(r.userId), str(r.user), num(r.command), num(2147483644),
                        r.txId ? str(txAddress(r.txId)) : none(), lockwait, str(r.active ? "ACTIVE" : "INACTIVE"),
                        str("DEDICATED"), num(r.schemaId), str(r.schema), str(r.osUser), str(std::to_string(r.pid)),
                        str(r.machine), str(r.terminal), str(r.program), str("USER"), addr(r.current.address),
                        num(r.current.hash), addr(r.previous.address), num(r.previous.hash), none(), num(0), none(),
                        num(0), none(), num(0), num(0), num(0), num(0), num(0), Value::date(r.logonTime),
                        r.hasActivity ? num(now - r.lastCall) : none(), str("NO"), str("NONE"), str("NONE"), str("NO"),
                        none(), str("DISABLED"), str("ENABLED"), str("ENABLED")});
    }
    // Sorting on column 1 (SID) interleaves local and remote sessions in SID order. This compares
    // Value::i, so that column must stay numeric.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a[1].i < b[1].i; });
    return rows;
}

// One process per session, with process number SID + 1, drawn from the same two sources as
// X$SESSION and sorted the same way.
Rows processRows(Context& c) {
    Rows rows;
    for (const auto& s : c.live.sessions()) {
        rows.push_back({addr(processAddr(s->sid)), num(s->sid + 1), str(std::to_string(s->pid)),
                        str(s->osUser.substr(0, 15)), num(1), str(s->terminal), str(s->program.substr(0, 48)), none(),
                        none(), none()});
    }
    for (const auto& r : c.live.remoteSessions()) {
        rows.push_back({addr(processAddr(r.sid)), num(r.sid + 1), str(std::to_string(r.pid)), str(r.osUser.substr(0, 15)),
                        num(1), str(r.terminal), str(r.program), none(), none(), none()});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a[1].i < b[1].i; });
    return rows;
}

// Derives lock rows from transactions rather than real locks. Each open transaction contributes a
// TM row per touched table and one exclusive TX row, and each waiting session contributes a
// request for a TX lock.
Rows lockRows(Context& c) {
    Rows rows;
    int64_t now = monotonicNow();
    auto sessions = c.live.sessions();
    struct Held {
        int64_t sid, txId, start;
        std::vector<int64_t> tables;
    };
    std::vector<Held> held;
    std::vector<int64_t> waiters;
    for (const auto& s : sessions) {
        // The lock stays held across both reads: txId, txStart and tmObjects are copied together,
        // while waiting is an atomic.
        std::lock_guard lock(s->mutex);
        if (s->txId) held.push_back({s->sid, s->txId, s->txStart, s->tmObjects});
        if (s->waiting.load()) waiters.push_back(s->sid);
    }
    // Other processes' sessions, as they published their transactions.
    for (const auto& r : c.live.remoteSessions()) {
        if (r.txId) held.push_back({r.sid, r.txId, r.txStart, r.tmObjects});
        if (r.waiting) waiters.push_back(r.sid);
    }
    // After this sort by start time, held.front() is the oldest open transaction. Every waiter is
    // shown as blocked by that one, because the instance has a single writer.
    std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.start < b.start; });
    uint32_t n = 0;
    // Addresses are handed out in order: the first call returns 0x40000020 and each later call
    // adds 0x20. Each row's second address column is its first plus 0x10.
    auto lockAddr = [&n] { ++n; return 0x40000000u + n * 0x20u; };
    // TX: the undo segment's number and the transaction's slot in it.
    auto txId1 = [](int64_t txId) { return 65536 * LiveInstance::undoSegmentOf(txId) + txId % 4096; };
    for (const auto& h : held) {
        for (int64_t objn : h.tables) {
            uint32_t a = lockAddr();
            rows.push_back({addr(a), addr(a + 0x10), num(h.sid), str("TM"), num(objn), num(0), num(3), num(0),
                            num(now - h.start), num(0)});
        }
        uint32_t a = lockAddr();
        // BLOCK is 1 only for the oldest holder, and only when some session is waiting. TM rows
        // always report 0.
        bool blocks = !waiters.empty() && h.txId == held.front().txId;
        rows.push_back({addr(a), addr(a + 0x10), num(h.sid), str("TX"), num(txId1(h.txId)), num(h.txId), num(6),
                        num(0), num(now - h.start), num(blocks ? 1 : 0)});
    }
    // A session waiting for the instance's writer asks for the first
    // holder's transaction lock.
    for (int64_t sid : waiters) {
        // With no holder there is nothing to wait on, so waiters get no rows at all.
        if (held.empty()) break;
        uint32_t a = lockAddr();
        rows.push_back({addr(a), addr(a + 0x10), num(sid), str("TX"), num(txId1(held.front().txId)),
                        num(held.front().txId), num(0), num(6), num(0), num(0)});
    }
    return rows;
}

// Statements other processes' sessions are running or ran last, one per
// address, leaving out those of this process (seen).
std::vector<StatementInfo> remoteStatements(Context& c, std::set<std::pair<uint32_t, uint32_t>> seen) {
    // seen is taken by value, so the caller's set is untouched. Statements with address 0 are
    // skipped, and a statement that appears as one session's current and another's previous is
    // listed once.
    std::vector<StatementInfo> out;
    for (const auto& r : c.live.remoteSessions())
        for (const StatementInfo* k : {&r.current, &r.previous})
            if (k->address && seen.emplace(k->address, k->hash).second) out.push_back(*k);
    return out;
}

// Gathers local cursor keys first so that remote statements the process also holds are left out.
// Remote rows come first, then one row per local cursor (child).
Rows sqlRows(Context& c) {
    Rows rows;
    std::set<std::pair<uint32_t, uint32_t>> seen;
    c.live.forEachCursor([&](const Cursor& cursor) { seen.emplace(cursor.address, cursor.hash); });
    for (const auto& k : remoteStatements(c, seen)) {
        int64_t size = static_cast<int64_t>(k.text.size());
        // A remote statement shows no users opening or executing it, since its slot carries only
        // counters. Sharable memory is 4096 plus the text length, and the text is cut to 1000
        // characters.
        rows.push_back({str(k.text.substr(0, 1000)), num(4096 + size), num(600), num(1200), num(0), num(1), num(0),
                        num(0), num(k.executions), num(0), num(1), str(dateText(k.firstLoad)), num(0),
                        num(k.parseCalls), num(k.diskReads), num(k.bufferGets), num(k.rows), num(k.commandType),
                        str("CHOOSE"), none(), num(k.userId), num(k.schemaId), num(0), addr(k.address), addr(0),
                        num(k.hash), num(0), none(), num(0), none(), num(0), num(0), none()});
    }
    c.live.forEachCursor([&](const Cursor& cursor) {
        const Cursor* k = &cursor;
        int64_t size = static_cast<int64_t>(k->text.size());
        rows.push_back({str(k->text.substr(0, 1000)), num(4096 + size), num(600), num(1200), num(0), num(1),
                        num(k->usersOpening.load() > 0 ? 1 : 0), num(k->usersOpening.load()), num(k->executions.load()),
                        num(k->usersExecuting.load()), num(1), str(dateText(k->firstLoad)), num(0),
                        num(k->parseCalls.load()), num(k->diskReads.load()), num(k->bufferGets.load()),
                        num(k->rows.load()), num(k->commandType), str("CHOOSE"), none(), num(k->userId),
                        num(k->schemaId), num(0), addr(k->address), addr(0), num(k->hash), num(k->child), none(), num(0),
                        none(), num(0), num(0), none()});
    });
    return rows;
}

// Groups local cursors by exact text: counters are summed, the earliest load time is kept, and the
// first cursor's address and hash represent the group.
Rows sqlAreaRows(Context& c) {
    Rows rows;
    std::map<std::string, size_t> index;
    struct Head {  // copied: the cursor may age out once the lock is gone
        std::string text;
        int commandType;
        int64_t userId, schemaId;
        uint32_t address, hash;
    };
    struct Sum {
        Head first;
        int64_t versions = 0, opening = 0, exec = 0, executing = 0, parses = 0, disk = 0, gets = 0, rowsDone = 0;
        int64_t firstLoad = 0;
    };
    std::vector<Sum> sums;
    c.live.forEachCursor([&](const Cursor& cursor) {
        const Cursor* k = &cursor;
        auto [it, fresh] = index.emplace(k->text, sums.size());
        // Head is filled only when a text is first seen; later cursors with the same text only add
        // to the sums.
        if (fresh) sums.push_back({Head{k->text, k->commandType, k->userId, k->schemaId, k->address, k->hash}});
        Sum& s = sums[it->second];
        s.versions++;
        s.opening += k->usersOpening.load();
        s.exec += k->executions.load();
        s.executing += k->usersExecuting.load();
        s.parses += k->parseCalls.load();
        s.disk += k->diskReads.load();
        s.gets += k->bufferGets.load();
        s.rowsDone += k->rows.load();
        // The load time is taken directly for the first member of a group, and the minimum is kept
        // after that.
        s.firstLoad = fresh ? k->firstLoad : std::min(s.firstLoad, k->firstLoad);
    });
    {
        std::set<std::pair<uint32_t, uint32_t>> seen;
        // Only each group's representative address and hash are marked as seen. A remote statement
        // matching another child of a local group therefore still gets a row of its own.
        for (const auto& sum : sums) seen.emplace(sum.first.address, sum.first.hash);
        for (const auto& k : remoteStatements(c, seen)) {
            Sum sum{Head{k.text, k.commandType, k.userId, k.schemaId, k.address, k.hash}};
            sum.versions = 1;
            sum.exec = k.executions;
            sum.parses = k.parseCalls;
            sum.disk = k.diskReads;
            sum.gets = k.bufferGets;
            sum.rowsDone = k.rows;
            sum.firstLoad = k.firstLoad;
            sums.push_back(std::move(sum));
        }
    }
    for (const auto& s : sums) {
        const Head* k = &s.first;
        int64_t size = static_cast<int64_t>(k->text.size());
        // Memory columns scale with the number of versions. For instance, two children of a
        // 100-character text give sharable memory 2 * 4196 = 8392.
        rows.push_back({str(k->text.substr(0, 1000)), num(s.versions * (4096 + size)), num(s.versions * 600),
                        num(s.versions * 1200), num(0), num(s.versions), num(s.versions), num(s.opening ? 1 : 0),
                        num(s.opening), num(s.exec), num(s.executing), num(s.versions), str(dateText(s.firstLoad)),
                        num(0), num(s.parses), num(s.disk), num(s.gets), num(s.rowsDone), num(k->commandType),
                        str(s.versions > 1 ? "MULTIPLE CHILDREN PRESENT" : "CHOOSE"), num(k->userId),
                        num(k->schemaId), num(0), addr(k->address), num(k->hash), none(), num(0), none(), num(0),
                        num(0)});
    }
    return rows;
}

// Replaces newlines, carriage returns and tabs with spaces, then splits the text into 64-character
// pieces numbered from 0. A 130-character text gives pieces 0, 1 and 2, of 64, 64 and 2
// characters.
void addPieces(Rows& rows, uint32_t address, uint32_t hash, int commandType, std::string text) {
    for (char& ch : text)
        if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    // The piece == 0 condition and the break below mean an empty text still gets exactly one empty
    // piece, which xColumn returns as NULL.
    for (size_t off = 0, piece = 0; off < text.size() || piece == 0; off += 64, ++piece) {
        rows.push_back({addr(address), num(hash), num(commandType), num(static_cast<int64_t>(piece)),
                        str(text.substr(off, 64))});
        if (text.empty()) break;
    }
}

Rows sqlTextRows(Context& c) {
    Rows rows;
    std::map<std::string, bool> seenText;
    std::set<std::pair<uint32_t, uint32_t>> seen;
    c.live.forEachCursor([&](const Cursor& k) {
        seen.emplace(k.address, k.hash);
        // Only the first cursor seen for a given text produces pieces. Later children are still
        // recorded in seen, so a remote copy of them stays hidden.
        if (!seenText.emplace(k.text, true).second) return;
        addPieces(rows, k.address, k.hash, k.commandType, k.text);
    });
    for (const auto& k : remoteStatements(c, seen)) addPieces(rows, k.address, k.hash, k.commandType, k.text);
    return rows;
}

// One row per statistic, in Stat order.
Rows statNameRows(Context&) {
    Rows rows;
    for (int i = 0; i < kStatCount; ++i) {
        const auto& d = statDef(static_cast<Stat>(i));
        rows.push_back({num(d.number), str(d.name), num(d.cls)});
    }
    return rows;
}

// The instance's totals: this process's sessions, ended and live, and the
// live sessions of other processes as they last published them.
Rows sysStatRows(Context& c) {
    Rows rows;
    const auto remote = c.live.remoteSessions();
    for (int i = 0; i < kStatCount; ++i) {
        const auto& d = statDef(static_cast<Stat>(i));
        int64_t v = c.live.systemStat(static_cast<Stat>(i));
        for (const auto& r : remote) v += r.stats[i];
        rows.push_back({num(d.number), str(d.name), num(d.cls), isMeasured(static_cast<Stat>(i)) ? num(v) : none()});
    }
    return rows;
}

Rows sesStatRows(Context& c) {
    Rows rows;
    for (const auto& s : c.live.sessions())
        for (int i = 0; i < kStatCount; ++i)
            rows.push_back(
                {num(s->sid), num(statDef(static_cast<Stat>(i)).number),
                 isMeasured(static_cast<Stat>(i)) ? num(s->stats[i].load(std::memory_order_relaxed)) : none()});
    for (const auto& r : c.live.remoteSessions())
        for (int i = 0; i < kStatCount; ++i)
            rows.push_back({num(r.sid), num(statDef(static_cast<Stat>(i)).number),
                            isMeasured(static_cast<Stat>(i)) ? num(r.stats[i]) : none()});
    // A stable sort by SID keeps each session's statistics in Stat order while local and remote
    // sessions interleave.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a[0].i < b[0].i; });
    return rows;
}

Rows fileIoRows(Context& c) {
    // Only instance totals are available, so each figure goes out twice, as both the physical and
    // the block counts.
    int64_t reads = c.live.systemStat(kStatPhysicalReads), writes = c.live.systemStat(kStatPhysicalWrites);
    return {{num(reads), num(writes), num(reads), num(writes)}};
}

// The write-ahead log is the instance's redo: one group, current, whose
// size is the log's size now.
Rows logRows(Context& c) {
    struct stat st {};
    // A missing write-ahead log file, or any stat failure, reports a size of 0.
    int64_t bytes = ::stat((c.live.path() + "-wal").c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    int64_t scn = c.live.systemStat(kStatUserCommits);
    return {{num(1), num(1), num(1), num(bytes), num(1), str("NO"), str("CURRENT"), num(scn),
             Value::date(c.live.startupTime())}};
}

Rows logFileRows(Context& c) { return {{num(1), none(), str(c.live.path() + "-wal")}}; }

Rows indexStatsRows(Context& c) {
    auto v = c.session.indexStructure();
    // Until the session has validated an index, stats is empty and the table has no rows.
    // Otherwise stats is itself the single row.
    if (v.stats.empty()) return {};
    return {v.stats};
}

Rows indexHistogramRows(Context& c) {
    Rows rows;
    // One row per pair in the last validated index's histogram.
    for (const auto& [repeat, keys] : c.session.indexStructure().histogram) rows.push_back({num(repeat), num(keys)});
    return rows;
}

Rows enabledRoleRows(Context& c) {
    Rows rows;
    // Lists the ids returned by granteesOf for the session's user, leaving out the user's own id
    // and id 1.
    for (int64_t id : cat::granteesOf(c.db, c.session.userId()))
        if (id != c.session.userId() && id != 1) rows.push_back({num(id)});
    return rows;
}

Rows sessionPrivilegeRows(Context& c) {
    Rows rows;
    // One row per system privilege number the session's user holds according to cat::Rights.
    for (int number : cat::Rights(c.db, c.session.userId()).systemPrivilegeNumbers()) rows.push_back({num(number)});
    return rows;
}

const std::map<std::string, Producer>& producers() {
    // Built once, on first use, through a static local. addCacheProducers adds its entries to the
    // same map before it is frozen.
    static const std::map<std::string, Producer> p = [] {
        std::map<std::string, Producer> table = {
        {"X$INSTANCE", instanceRows}, {"X$DATABASE", databaseRows}, {"X$PARAMETER", parameterRows},
        {"X$SESSION", sessionRows},   {"X$PROCESS", processRows},   {"X$LOCK", lockRows},
        {"X$SQL", sqlRows},           {"X$SQLAREA", sqlAreaRows},   {"X$SQLTEXT", sqlTextRows},
        {"X$STATNAME", statNameRows}, {"X$SYSSTAT", sysStatRows},   {"X$SESSTAT", sesStatRows},
        {"X$FILEIO", fileIoRows},     {"X$LOG", logRows},           {"X$LOGFILE", logFileRows},
        {"X$INDEX_STATS", indexStatsRows}, {"X$INDEX_HISTOGRAM", indexHistogramRows},
        {"X$KZSRO", enabledRoleRows}, {"X$KZSPR", sessionPrivilegeRows},
        };
        addCacheProducers(table);
        return table;
    }();
    return p;
}

// ---- SQLite module ----------------------------------------------------

struct Aux {
    // One Aux per registered module, owned by SQLite through the destructor given to
    // sqlite3_create_module_v2. session is a plain pointer, so the session must outlive every scan
    // of these tables on the connection.
    const cat::FixedTable* table;
    Producer produce;
    Session* session;
};

struct VTab {
    // base must stay the first member: the callbacks cast SQLite's sqlite3_vtab pointer straight
    // back to VTab.
    sqlite3_vtab base;
    Aux* aux;
    sqlite3* db;
};

struct VCursor {
    // As with VTab, base comes first so the cursor pointer can be cast back. rows holds the
    // snapshot from the last xFilter, and at is the index of the current row.
    sqlite3_vtab_cursor base;
    Rows rows;
    size_t at = 0;
};

int xConnect(sqlite3* db, void* pAux, int, const char* const*, sqlite3_vtab** out, char**) {
    auto* aux = static_cast<Aux*>(pAux);
    // Columns come from the catalog's declaration of the table. If the declaration fails, nothing
    // is allocated and SQLite's code is returned.
    int rc = sqlite3_declare_vtab(db, cat::fixedTableDeclaration(*aux->table).c_str());
    if (rc != SQLITE_OK) return rc;
    auto* v = new VTab{};
    v->aux = aux;
    v->db = db;
    *out = &v->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* v) {
    delete reinterpret_cast<VTab*>(v);
    return SQLITE_OK;
}

int xBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    // No constraint is consumed and every plan costs the same, so SQLite scans all rows and
    // applies WHERE itself. For that reason xFilter ignores its arguments.
    info->estimatedCost = 1000;
    info->estimatedRows = 100;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* c = new VCursor{};
    *out = &c->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* c) {
    delete reinterpret_cast<VCursor*>(c);
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* cur, int, const char*, int, sqlite3_value**) {
    auto* c = reinterpret_cast<VCursor*>(cur);
    auto* v = reinterpret_cast<VTab*>(cur->pVtab);
    // Each filter replaces the snapshot, so a rescan (for example, the inner side of a join) calls
    // the producer again and may see newer data.
    c->rows.clear();
    c->at = 0;
    // Without a session the table is simply empty.
    if (!v->aux->session) return SQLITE_OK;
    try {
        Context ctx{v->db, *v->aux->session, v->aux->session->live()};
        c->rows = v->aux->produce(ctx);
    } catch (const std::exception& e) {
        // Any earlier message is freed before being replaced, and the producer's exception text
        // becomes the SQL error.
        sqlite3_free(v->base.zErrMsg);
        v->base.zErrMsg = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* cur) {
    ++reinterpret_cast<VCursor*>(cur)->at;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* cur) {
    auto* c = reinterpret_cast<VCursor*>(cur);
    return c->at >= c->rows.size();
}

int xColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int i) {
    auto* c = reinterpret_cast<VCursor*>(cur);
    const Row& row = c->rows[c->at];
    // A column beyond the row's length reads as NULL, so a producer row shorter than the
    // declaration ends in NULLs.
    if (static_cast<size_t>(i) >= row.size()) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const Value& val = row[static_cast<size_t>(i)];
    switch (val.kind) {
        case Value::Null: sqlite3_result_null(ctx); break;
        case Value::Int:
        // Dates leave as the integer the producer stored, the same way plain integers do.
        case Value::Date: sqlite3_result_int64(ctx, val.i); break;
        case Value::Real: sqlite3_result_double(ctx, val.r); break;
        case Value::Text:
            if (val.s.empty()) sqlite3_result_null(ctx);  // '' is NULL
            else sqlite3_result_text(ctx, val.s.data(), static_cast<int>(val.s.size()), SQLITE_TRANSIENT);
            break;
        case Value::Raw: sqlite3_result_blob(ctx, val.s.data(), static_cast<int>(val.s.size()), SQLITE_TRANSIENT); break;
    }
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<VCursor*>(cur)->at + 1);
    return SQLITE_OK;
}

sqlite3_module makeModule() {
    sqlite3_module m{};
    // Because xCreate is left null, each module is eponymous-only: it is queried by its module
    // name and cannot be created with CREATE VIRTUAL TABLE.
    m.xConnect = xConnect;  // no xCreate: eponymous only
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;  // no xUpdate: read only
    return m;
}
const sqlite3_module kModule = makeModule();

}  // namespace

// Registers one module per catalog fixed table that has a producer, named after the table, so a
// query can select from X$SESSION directly. Catalog tables without a producer get no module.
void registerFixedTables(sqlite3* db, Session* session) {
    const auto& produce = producers();
    for (const auto& t : cat::fixedTables()) {
        auto it = produce.find(t.name);
        if (it == produce.end()) continue;
        auto* aux = new Aux{&t, it->second, session};
        sqlite3_create_module_v2(db, t.name.c_str(), &kModule, aux, [](void* p) { delete static_cast<Aux*>(p); });
    }
}

}  // namespace orvixdb::server
