// Rows of a partitioned table: all partitions share the table's one SQLite
// table, so a row keeps its row id (and ROWID) for its whole life; the
// partition a row belongs to follows from its key and the partition bounds
// (range) or the key's hash (hash). Triggers refuse rows that map to no
// partition (ORA-14400) and key changes that would move a row while row
// movement is disabled (ORA-14402).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvixdb::sql {

// SQL giving the OBJ# of the partition a row of the table belongs to, NULL
// when none; columns are qualified with rowAlias ("NEW", "OLD") or bare
// when it is empty. Empty for a table that is not partitioned.
std::string partitionExpression(sqlite3* db, int64_t tableObjn, const std::string& rowAlias);

// (Re)creates the routing triggers of a partitioned table.
void rebuildPartitionTriggers(sqlite3* db, int64_t tableObjn);

// The table's partitions (OBJ#) in partition order.
std::vector<int64_t> tablePartitions(sqlite3* db, int64_t tableObjn);

// TAB$.FLAGS bit: rows may move between partitions when their key changes.
inline constexpr int64_t kTabFlagRowMovement = 0x20000;

}  // namespace orvixdb::sql
