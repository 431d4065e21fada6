/*
 * Keeps per-item get and miss counts for dictionary reads: a DictionaryRead records its
 * connection's page-cache miss counter when built, and when destroyed adds one get, one read for
 * the calling thread, and one miss if that counter changed in between.
 */
#include "row_cache.h"

#include <sqlite3.h>

namespace orvixdb::cat {

namespace {

struct Counter {
    std::atomic<int64_t> gets{0}, misses{0};
};
Counter g_counters[kRowCacheItems];
thread_local int64_t t_reads = 0;

int cacheMisses(sqlite3* db) {
    int cur = 0, high = 0;
    // A reset flag of 0 reads the counter without clearing it, so other open DictionaryRead
    // objects still compare against an unchanged baseline.
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &cur, &high, 0);
    return cur;
}

}  // namespace

RowCacheCounts rowCacheCounts(RowCacheItem item) {
    return {g_counters[item].gets.load(std::memory_order_relaxed), g_counters[item].misses.load(std::memory_order_relaxed)};
}

int64_t dictionaryReadsOnThread() { return t_reads; }

DictionaryRead::DictionaryRead(sqlite3* db, RowCacheItem item) : db_(db), item_(item), missesBefore_(cacheMisses(db)) {}

DictionaryRead::~DictionaryRead() {
    ++t_reads;
    g_counters[item_].gets.fetch_add(1, std::memory_order_relaxed);
    if (cacheMisses(db_) != missesBefore_) g_counters[item_].misses.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace orvixdb::cat
