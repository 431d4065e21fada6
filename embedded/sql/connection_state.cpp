// Per-connection state of the SQL layer (statement cache, CURRVAL) and the
// ORVIX_ SQLite functions that generated SQL calls.
#include "connection_state.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <mutex>
#include <unordered_map>

#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "orvixdb/errors.h"
#include "orvixdb/functions.h"
#include "orvixdb/rowid.h"
#include "orvixdb/sqlite_util.h"
#include "orvixdb/text.h"
#include "orvixdb/types.h"

namespace orvixdb::sql {

namespace {

// A table's row id r is ROWID block r >> kRowBits, row r & (2^kRowBits - 1),
// all in one relative file.
constexpr int64_t kRowidFile = 4;
// Example: r = 20000 gives block 20000 >> 14 = 1 and row 20000 & 16383 = 3616.
constexpr int kRowBits = 14;

// Function-local statics make the mutex and map available before any connection registers.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

// Maps each connection to its state. Entries are added by connectionState and removed by
// destroyState.
std::unordered_map<sqlite3*, ConnectionState*>& registry() {
    static std::unordered_map<sqlite3*, ConnectionState*> r;
    return r;
}

// Length -1 tells SQLite to copy the message up to its terminating NUL.
void raise(sqlite3_context* ctx, const OraError& e) { sqlite3_result_error(ctx, e.what(), -1); }

// ORVIX_ROWID(objn, r): a NULL row number yields NULL.
void fnRowid(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string s = rowidText(sqlite3_value_int64(v[0]), sqlite3_value_int64(v[1]));
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Inverse of ORVIX_ROWID: gives -1 for a row id of another object or file, and raises 1410 for
// malformed text.
void fnRowidRow(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    try {
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v[1]));
        sqlite3_result_int64(ctx, rowidRow(sqlite3_value_int64(v[0]), t ? t : ""));
    } catch (const OraError& e) {
        raise(ctx, e);
    }
}

// DBMS_ROWID.ROWID_OBJECT/_RELATIVE_FNO/_BLOCK_NUMBER/_ROW_NUMBER: one of the
// four fields of an extended row id (part 0 to 3); part 4 is ROWID_TYPE,
// which is 1 (extended) for every row id this instance hands out.
void fnRowidPart(sqlite3_context* ctx, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
    std::string text = t ? t : "";
    int part = sqlite3_value_int(v[1]);
    RowidFields f;
    if (!decodeRowid(text, f)) return raise(ctx, oraError(1410));
    const uint64_t parts[4] = {f.object, f.file, f.block, f.row};
    // Part 4 or higher returns 1 rather than indexing the array.
    sqlite3_result_int64(ctx, part >= 4 ? 1 : static_cast<int64_t>(parts[part]));
}

// sqlite3_value_pointer returns NULL unless the value carries a pointer tagged "orvix_rownum", so
// a missing counter reads as NULL.
RownumCounter* counterOf(sqlite3_value* v) {
    return static_cast<RownumCounter*>(sqlite3_value_pointer(v, "orvix_rownum"));
}

// The ROWNUM the next accepted row would receive; 1 when there is no counter.
void fnRnNext(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto* c = counterOf(v[0]);
    sqlite3_result_int64(ctx, c ? c->count + 1 : 1);
}

void fnRnCur(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto* c = counterOf(v[0]);
    sqlite3_result_int64(ctx, c ? c->count : 0);
}

// Counts a row only when its condition is non-NULL and nonzero. Example: with count 3 and a true
// condition, the result is 1 and a later RN_CUR returns 4.
void fnRnTake(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto* c = counterOf(v[0]);
    bool ok = sqlite3_value_type(v[1]) != SQLITE_NULL && sqlite3_value_double(v[1]) != 0;
    if (ok && c) ++c->count;
    sqlite3_result_int(ctx, ok ? 1 : 0);
}

// ORVIX_HASH_BUCKET(n, key...): the hash partition (0 .. n-1) of a key.
// Equal keys hash alike whatever their storage class (1 and 1.0).
void fnHashBucket(sqlite3_context* ctx, int argc, sqlite3_value** v) {
    int64_t n = sqlite3_value_int64(v[0]);
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    };
    // Each key part is hashed as text with a zero byte after it, so ("ab", "c") and ("a", "bc")
    // feed different bytes.
    for (int i = 1; i < argc; ++i) {
        std::string text;
        switch (sqlite3_value_type(v[i])) {
            case SQLITE_NULL: text = "\x01"; break;
            case SQLITE_INTEGER: text = std::to_string(sqlite3_value_int64(v[i])); break;
            case SQLITE_FLOAT: {
                double d = sqlite3_value_double(v[i]);
                // A whole-valued float hashes as its integer text, so 1.0 and 1 land in the same
                // bucket; other floats use 17 significant digits.
                if (d == static_cast<double>(static_cast<int64_t>(d))) text = std::to_string(static_cast<int64_t>(d));
                else {
                    char buf[40];
                    std::snprintf(buf, sizeof buf, "%.17g", d);
                    text = buf;
                }
                break;
            }
            // Text and blobs hash their raw bytes.
            default:
                text.assign(static_cast<const char*>(sqlite3_value_blob(v[i])), static_cast<size_t>(sqlite3_value_bytes(v[i])));
        }
        mix(text.data(), text.size());
        mix("\x00", 1);
    }
    // n of zero or below gives bucket 0 instead of dividing by zero.
    sqlite3_result_int64(ctx, n > 0 ? static_cast<int64_t>(h % static_cast<uint64_t>(n)) : 0);
}

// Numbers pass through as date values, with floats truncated. Empty text gives NULL, and other
// text is parsed with the default date format, so parse errors surface as SQL errors.
void fnAsDate(sqlite3_context* ctx, int, sqlite3_value** v) {
    switch (sqlite3_value_type(v[0])) {
        case SQLITE_NULL: return sqlite3_result_null(ctx);
        case SQLITE_INTEGER: return sqlite3_result_int64(ctx, sqlite3_value_int64(v[0]));
        case SQLITE_FLOAT: return sqlite3_result_int64(ctx, static_cast<int64_t>(sqlite3_value_double(v[0])));
        default: break;
    }
    try {
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
        std::string s = t ? t : "";
        if (s.empty()) return sqlite3_result_null(ctx);
        sqlite3_result_int64(ctx, parseDate(s, kDefaultDateFormat));
    } catch (const OraError& e) {
        raise(ctx, e);
    }
}

// TO_CHAR of a bind whose type is only known at run time: a date format
// model means the value is a DATE (seconds), anything else a NUMBER.
bool looksLikeDateModel(const std::string& model) {
    std::string m = upperAscii(model);
    for (const char* el : {"Y", "H", "MM", "MON", "DD", "SS", "RR", "J", "AM", "PM", "DAY", "DY", "Q", "WW"}) {
        if (m.find(el) != std::string::npos) return true;
    }
    return false;
}

void fnToCharAny(sqlite3_context* ctx, int argc, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    try {
        std::string model = reinterpret_cast<const char*>(sqlite3_value_text(v[1]));
        std::string out;
        int t = sqlite3_value_type(v[0]);
        // A date model formats numbers directly as date values and parses text with the default
        // date format first. Other models format a number, and text that does not convert raises
        // 1722.
        if (looksLikeDateModel(model) && (t == SQLITE_INTEGER || t == SQLITE_FLOAT)) {
            out = formatDate(sqlite3_value_int64(v[0]), model);
        } else if (looksLikeDateModel(model)) {
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
            out = formatDate(parseDate(text ? text : "", kDefaultDateFormat), model);
        } else {
            double d = sqlite3_value_double(v[0]);
            if (t == SQLITE_TEXT) {
                bool isInt;
                int64_t i;
                const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
                if (!textToNumber(text ? text : "", d, isInt, i)) throw oraError(1722);
            }
            out = formatNumber(d, model);
        }
        (void)argc;
        sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    } catch (const OraError& e) {
        raise(ctx, e);
    }
}

// Appends "/" and the row id zero-padded to 20 digits. Raises 1436 instead when the loop below
// finds the id already in the path.
void fnConnectPath(sqlite3_context* ctx, int, sqlite3_value** v) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
    std::string path = p ? p : "";
    char id[32];
    std::snprintf(id, sizeof id, "%020lld", static_cast<long long>(sqlite3_value_int64(v[1])));
    for (size_t at = 0; at < path.size(); at += 21) {
        if (path.compare(at, 20, id) == 0) return raise(ctx, oraError(1436));
    }
    path += "/";
    path += id;
    sqlite3_result_text(ctx, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
}

// ORVIX_ONE: the single value of a scalar subquery; ORA-01427 on a second row.
struct OneState {
    // rows and value start at zero and null, because SQLite zero-fills a new aggregate context.
    int rows;
    sqlite3_value* value;
};

void oneStep(sqlite3_context* ctx, int, sqlite3_value** v) {
    auto* s = static_cast<OneState*>(sqlite3_aggregate_context(ctx, sizeof(OneState)));
    if (!s) return;
    // A second row raises the error instead of replacing the value.
    if (++s->rows > 1) return raise(ctx, oraError(1427));
    s->value = sqlite3_value_dup(v[0]);
}

void oneFinal(sqlite3_context* ctx) {
    auto* s = static_cast<OneState*>(sqlite3_aggregate_context(ctx, 0));
    // With no rows, no context was allocated and the result is NULL.
    if (!s || !s->value) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, s->value);
    sqlite3_value_free(s->value);
    s->value = nullptr;
}

// The user data is the ConnectionState registered with NEXTVAL and CURRVAL.
ConnectionState* stateOf(sqlite3_context* ctx) { return static_cast<ConnectionState*>(sqlite3_user_data(ctx)); }

// The stored highwater is the value handed out, and highwater plus increment is stored back. Past
// MAXVALUE or MINVALUE, a non-cycling sequence raises 8004, while a cycling one restarts at
// MINVALUE or MAXVALUE. Example: highwater 10, increment 5, max 12 returns 10 and stores 15; the
// next call exceeds 12.
void fnNextval(sqlite3_context* ctx, int, sqlite3_value** v) {
    ConnectionState* st = stateOf(ctx);
    int64_t objn = sqlite3_value_int64(v[0]);
    try {
        auto seq = cat::loadSequence(st->db(), objn);
        if (!seq) throw oraError(2289);
        int64_t value = seq->highwater;
        double maxv = std::stod(seq->maxValue), minv = std::stod(seq->minValue);
        if ((seq->increment > 0 && static_cast<double>(value) > maxv) ||
            (seq->increment < 0 && static_cast<double>(value) < minv)) {
            if (!seq->cycle) {
                auto obj = cat::objectById(st->db(), objn);
                std::string name = obj ? obj->name : "?";
                throw oraError(8004, name, (seq->increment > 0 ? "exceeds MAXVALUE" : "goes below MINVALUE"));
            }
            value = seq->increment > 0 ? static_cast<int64_t>(minv) : static_cast<int64_t>(maxv);
        }
        cat::setSequenceHighwater(st->db(), objn, value + seq->increment);
        // Records the value per connection for CURRVAL.
        st->currval[objn] = value;
        sqlite3_result_int64(ctx, value);
    } catch (const OraError& e) {
        raise(ctx, e);
    }
}

void fnCurrval(sqlite3_context* ctx, int, sqlite3_value** v) {
    ConnectionState* st = stateOf(ctx);
    int64_t objn = sqlite3_value_int64(v[0]);
    auto it = st->currval.find(objn);
    // CURRVAL before any NEXTVAL of that sequence on this connection raises 8002.
    if (it == st->currval.end()) {
        auto obj = cat::objectById(st->db(), objn);
        return raise(ctx, oraError(8002, (obj ? obj->name : std::string("?"))));
    }
    sqlite3_result_int64(ctx, it->second);
}

void destroyState(void* p) {
    auto* st = static_cast<ConnectionState*>(p);
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto it = registry().find(st->db());
        // The entry is erased only if it still points at this state.
        if (it != registry().end() && it->second == st) registry().erase(it);
    }
    delete st;
}

}  // namespace

// Example: objn 7 and r = 20000 encode block 1, row 3616, file 4.
std::string rowidText(int64_t objn, int64_t r) {
    RowidFields f;
    f.object = static_cast<uint64_t>(objn);
    f.file = kRowidFile;
    f.block = static_cast<uint64_t>(r >> kRowBits);
    f.row = static_cast<uint64_t>(r & ((1 << kRowBits) - 1));
    return encodeRowid(f);
}

int64_t rowidRow(int64_t objn, const std::string& text) {
    RowidFields f;
    if (!decodeRowid(text, f)) throw oraError(1410);
    // Returns -1 when the row id names another object or file or a row beyond kRowBits, rather
    // than a wrong row.
    if (f.object != static_cast<uint64_t>(objn) || f.file != kRowidFile || f.row >= (1u << kRowBits)) return -1;
    return static_cast<int64_t>((f.block << kRowBits) | f.row);
}

ConnectionState::~ConnectionState() { clearCache(); }

// Reuses an idle statement with the same text and removes it from the cache, so one statement is
// never handed out twice. Otherwise it prepares a new one with the persistent flag. Prepare errors
// include at most 300 characters of the SQL.
sqlite3_stmt* ConnectionState::acquire(const std::string& sql) {
    auto it = idle_.find(sql);
    if (it != idle_.end()) {
        sqlite3_stmt* s = it->second;
        idle_.erase(it);
        return s;
    }
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_finalize(s);
        throw oraErrorFromSqlite(rc, msg, std::string_view(sql).substr(0, 300));
    }
    return s;
}

// Reset and cleared bindings give a reused statement a fresh start. Past 256 idle statements,
// extras are finalized, and the cache key is the statement's own SQL text.
void ConnectionState::release(sqlite3_stmt* stmt) {
    if (!stmt) return;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (idle_.size() >= 256) {
        sqlite3_finalize(stmt);
        return;
    }
    idle_.emplace(sqlite3_sql(stmt), stmt);
}

void ConnectionState::clearCache() {
    for (auto& [sql, s] : idle_) sqlite3_finalize(s);
    idle_.clear();
}

// A changed catalog version drops every cached statement and the space shares, since both depend
// on the old catalog.
void ConnectionState::checkCatalogVersion() {
    int64_t v = cat::catalogVersion(db_);
    if (v != catalogVersion_) {
        clearCache();
        spaceShares.clear();
        catalogVersion_ = v;
    }
}

// Returns the registered state, or creates one and registers the ORVIX_ functions on the
// connection.
ConnectionState& connectionState(sqlite3* db) {
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto it = registry().find(db);
        if (it != registry().end()) return *it->second;
    }
    auto* st = new ConnectionState(db);
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        registry()[db] = st;
    }
    // The state lives as long as this function registration: SQLite calls
    // destroyState when the connection closes.
    sqlite3_create_function_v2(db, "ORVIX_STATE", 0, SQLITE_UTF8, st, fnRnCur, nullptr, nullptr, destroyState);
    // Cascading deletes of self-referencing tables re-enter the table's own
    // triggers; without this SQLite would silently skip the grandchildren.
    sqlite3_exec(db, "PRAGMA recursive_triggers = ON", nullptr, nullptr, nullptr);
    // Only functions whose results depend solely on their arguments are marked deterministic; the
    // rownum, ONE, NEXTVAL and CURRVAL functions read or change state.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "ORVIX_ROWID", 2, det, nullptr, fnRowid, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORVIX_ROWID_ROW", 2, det, nullptr, fnRowidRow, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORVIX_ROWID_PART", 2, det, nullptr, fnRowidPart, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORVIX_RN_NEXT", 1, SQLITE_UTF8, nullptr, fnRnNext, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORVIX_RN_CUR", 1, SQLITE_UTF8, nullptr, fnRnCur, nullptr, nullptr, nullptr);
    // -1 lets RN_TAKE take any number of arguments; it reads the first two.
    sqlite3_create_function_v2(db, "ORVIX_RN_TAKE", -1, SQLITE_UTF8, nullptr, fnRnTake, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORVIX_AS_DATE", 1, det, nullptr, fnAsDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORVIX_TO_CHAR_ANY", -1, det, nullptr, fnToCharAny, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORVIX_CONNECT_PATH", 2, det, nullptr, fnConnectPath, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORVIX_HASH_BUCKET", -1, det, nullptr, fnHashBucket, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORVIX_ONE", 1, SQLITE_UTF8, nullptr, nullptr, oneStep, oneFinal, nullptr);
    // NEXTVAL and CURRVAL receive the state as user data, so CURRVAL values are kept per
    // connection.
    sqlite3_create_function_v2(db, "ORVIX_NEXTVAL", 1, SQLITE_UTF8, st, fnNextval, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ORVIX_CURRVAL", 1, SQLITE_UTF8, st, fnCurrval, nullptr, nullptr, nullptr);
    return *st;
}

// Finds the connection's state and empties its statement cache, leaving the state registered.
void releaseConnection(sqlite3* db) {
    ConnectionState* st = nullptr;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto it = registry().find(db);
        if (it != registry().end()) st = it->second;
    }
    // Finalizing takes the connection's own mutex, and closing it takes the
    // registry's while holding that one (destroyState): so the cache is
    // cleared outside the registry's lock. Only the thread that owns the
    // connection closes it, so the state outlives this call.
    if (st) st->clearCache();
}

}  // namespace orvixdb::sql
