// Tables beyond the plain heap table: global temporary, index-organized and
// partitioned (range and hash). Rows of every kind live in the table's one
// SQLite table; the catalog records the kind, the partitions with their
// bounds and segments, so that the dictionary describes them.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ddl_support.h"

namespace orvixdb::sql {

struct PartitionDef {
    std::string name;
    int pos = 0;
    std::string highValue;  // range: the bound list as written
    PhysicalAttributes attrs;
};

struct TableKind {
    bool temporary = false;
    bool preserveRows = false;   // ON COMMIT PRESERVE ROWS
    bool indexOrganized = false;
    bool rowMovement = false;    // ENABLE ROW MOVEMENT
    int partType = 0;            // PARTOBJ$.PARTTYPE: 1 range, 2 hash
    int partPos = 0;
    std::vector<std::pair<std::string, int>> partColumns;
    std::vector<PartitionDef> partitions;
    bool hasSegment() const { return !temporary && !indexOrganized && partType == 0; }
};

// Consumes one clause that makes the table temporary (ON COMMIT ...),
// index-organized (ORGANIZATION INDEX and its options) or partitioned;
// false when the next tokens are none of these.
bool parseTableKindClause(Parser& p, TableKind& kind);

// Records the kind of a table just created with its columns and
// constraints. ORA-25175 for an index-organized table without a primary key.
void recordTableKind(SessionContext& s, int64_t objn, const SchemaObjectName& table, const TableKind& kind,
                     const PhysicalAttributes& attrs, int64_t ts);

// ALTER TABLE ... ADD PARTITION, DROP PARTITION (range) and TRUNCATE
// PARTITION: the operation to run on the table, or an empty function when
// the next tokens are none of these.
std::function<void(int64_t)> parsePartitionOperation(SessionContext& s, Parser& p);

// Catalog rows of a partitioned table's partitions (before the table goes).
void dropPartitions(sqlite3* db, int64_t tableObjn);

}  // namespace orvixdb::sql
