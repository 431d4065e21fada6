// The dictionary and performance-view queries Orvix's windows send, run as
// SYSTEM against a fresh instance that holds a realistic application schema.
// Each window group keeps its queries in a table; a query must parse, run and
// describe the columns the window reads.
#pragma once

#include <vector>

#include "oci_client.h"

namespace ocitest {

struct ToolQuery {
    const char* label;    // the window and purpose, for failure messages
    const char* sql;      // as the window sends it, with its values filled in
    const char* columns;  // expected column names, comma-separated; nullptr = not checked
    int minRows = 0;      // rows the fixture schema must produce at least
};

// The columns of DBA_TABLES, which several windows read with "select *".
inline constexpr const char* kDbaTablesCols =
    "OWNER,TABLE_NAME,TABLESPACE_NAME,CLUSTER_NAME,IOT_NAME,PCT_FREE,PCT_USED,INI_TRANS,MAX_TRANS,INITIAL_EXTENT,"
    "NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,FREELISTS,FREELIST_GROUPS,LOGGING,BACKED_UP,NUM_ROWS,BLOCKS,"
    "EMPTY_BLOCKS,AVG_SPACE,CHAIN_CNT,AVG_ROW_LEN,AVG_SPACE_FREELIST_BLOCKS,NUM_FREELIST_BLOCKS,DEGREE,INSTANCES,"
    "CACHE,TABLE_LOCK,SAMPLE_SIZE,LAST_ANALYZED,PARTITIONED,IOT_TYPE,TEMPORARY,SECONDARY,NESTED,BUFFER_POOL,"
    "ROW_MOVEMENT,GLOBAL_STATS,USER_STATS,DURATION,SKIP_CORRUPT,MONITORING";

// A SYSTEM session on an instance where the application schema below was
// created (user APP with tables of every kind, constraints, comments, a
// sequence, views, synonyms and grants, a partitioned, an object and a cached
// table). Created once per test program.
Connection& toolQuerySession();

// Runs every query of the table as SYSTEM and reports each failure with its label.
void checkToolQueries(const std::vector<ToolQuery>& queries);

}  // namespace ocitest
