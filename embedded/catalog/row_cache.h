// Counters of the dictionary reads that compiling statements makes (users,
// objects, sequences, constraints, grants), shown as V$ROWCACHE.
//
// The instance keeps no dictionary rows in memory of its own: every read is
// a query on the dictionary tables. A read is a "get"; it is a "miss" when
// SQLite had to read a page of the instance file for it (the page cache is
// where dictionary rows stay cached). The counters are per process.
#pragma once

#include <atomic>
#include <cstdint>

struct sqlite3;

namespace orvixdb::cat {

enum RowCacheItem : int {
    kDcUsers,
    kDcUsernames,
    kDcObjects,
    kDcObjectIds,
    kDcSequences,
    kDcConstraints,
    kDcUserGrants,
    kRowCacheItems
};

struct RowCacheCounts {
    int64_t gets = 0, misses = 0;
};
RowCacheCounts rowCacheCounts(RowCacheItem item);

// Dictionary reads made by the calling thread so far (each one is a
// recursive statement of the session that runs on the thread).
int64_t dictionaryReadsOnThread();

// Counts one read of item on db, for as long as it lives.
class DictionaryRead {
public:
    DictionaryRead(sqlite3* db, RowCacheItem item);
    ~DictionaryRead();
    DictionaryRead(const DictionaryRead&) = delete;
    DictionaryRead& operator=(const DictionaryRead&) = delete;

private:
    sqlite3* db_;
    RowCacheItem item_;
    int missesBefore_ = 0;
};

}  // namespace orvixdb::cat
