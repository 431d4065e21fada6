// Pieces shared by the producers of the fixed tables' rows.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "live_state.h"
#include "orvixdb/text.h"
#include "orvixdb/types.h"
#include "session.h"

namespace orvixdb::server::vt {

using Row = std::vector<Value>;
using Rows = std::vector<Row>;

inline Value num(int64_t v) { return Value::integer(v); }
inline Value str(std::string v) { return Value::text(std::move(v)); }
inline Value none() { return Value::null(); }

// RAW(4) addresses.
inline Value addr(uint32_t a) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((a >> (24 - 8 * i)) & 0xff);
    return Value::raw(b);
}
inline uint32_t sessionAddr(int64_t sid) { return 0x10000000u + static_cast<uint32_t>(sid) * 0x400u; }
inline uint32_t processAddr(int64_t sid) { return 0x20000000u + static_cast<uint32_t>(sid) * 0x200u; }

inline std::string hostName() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0]) return host;
    return "localhost";
}

// The instance's name: its file name without directory and extension.
inline std::string instanceName(const std::string& path) {
    std::string base = path.substr(path.find_last_of('/') + 1);
    if (auto dot = base.find('.'); dot != std::string::npos && dot > 0) base.erase(dot);
    return upperAscii(base);
}

inline std::string dateText(int64_t secs) {
    time_t t = static_cast<time_t>(secs);
    struct tm g;
    gmtime_r(&t, &g);
    char buf[32];
    strftime(buf, sizeof buf, "%Y-%m-%d/%H:%M:%S", &g);
    return buf;
}

inline int64_t queryInt(sqlite3* db, const char* sql, int64_t fallback) {
    sqlite3_stmt* st = nullptr;
    int64_t v = fallback;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_type(st, 0) != SQLITE_NULL)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

struct Context {
    sqlite3* db;
    Session& session;
    LiveInstance& live;
};

using Producer = Rows (*)(Context&);
// The producers of the library cache, SGA, latch, rollback segment, redo
// history and log mining tables, by table name.
void addCacheProducers(std::map<std::string, Producer>& p);

}  // namespace orvixdb::server::vt
