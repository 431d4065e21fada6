// Optimizer statistics in TAB$, TABPART$, IND$ and HIST_HEAD$, as ANALYZE
// gathers or deletes them.
#include "dictionary_writes.h"
#include "orvixdb/sqlite_util.h"

namespace orvixdb::cat {

namespace {

// TAB$ and TABPART$ share these columns, keyed by OBJ#. CHNCNT is always written as 0. When no row
// matches, nothing is changed and no error is raised.
void setStatistics(sqlite3* db, const char* table, int64_t objn, const TableStatistics& st) {
    SqlStmt u(db, std::string("UPDATE ") + sqlIdent(table) +
                      " SET \"ROWCNT\" = ?, \"BLKCNT\" = ?, \"EMPCNT\" = ?, \"AVGSPC\" = ?, \"CHNCNT\" = 0, "
                      "\"AVGRLN\" = ?, \"ANALYZETIME\" = ?, \"SAMPLESIZE\" = ? WHERE \"OBJ#\" = ?");
    u.bind(1, st.rows).bind(2, st.blocks).bind(3, st.emptyBlocks).bind(4, st.avgSpace).bind(5, st.avgRowLength)
        .bind(6, st.analyzed).bind(7, st.sampleSize).bind(8, objn);
    u.run();
}

}  // namespace

// Writes a whole table's statistics into its TAB$ row.
void setTableStatistics(sqlite3* db, int64_t objn, const TableStatistics& st) { setStatistics(db, "TAB$", objn, st); }

// Writes the same columns into the TABPART$ row of one partition.
void setPartitionStatistics(sqlite3* db, int64_t partObjn, const TableStatistics& st) {
    setStatistics(db, "TABPART$", partObjn, st);
}

// If no IND$ row matches, the UPDATE changes nothing.
void setIndexStatistics(sqlite3* db, int64_t indexObjn, const IndexStatistics& st) {
    SqlStmt u(db, "UPDATE \"IND$\" SET \"BLEVEL\" = ?, \"LEAFCNT\" = ?, \"DISTKEY\" = ?, \"LBLKKEY\" = ?, \"DBLKKEY\" = ?, "
                  "\"CLUFAC\" = ?, \"ANALYZETIME\" = ?, \"SAMPLESIZE\" = ?, \"ROWCNT\" = ? WHERE \"OBJ#\" = ?");
    u.bind(1, st.blevel).bind(2, st.leafBlocks).bind(3, st.distinctKeys).bind(4, st.leafBlocksPerKey)
        .bind(5, st.dataBlocksPerKey).bind(6, st.clusteringFactor).bind(7, st.analyzed).bind(8, st.sampleSize)
        .bind(9, st.rows).bind(10, indexObjn);
    u.run();
}

// All HIST_HEAD$ rows of the table are replaced, one per column, each with BUCKET_CNT 1 and
// ROW_CNT 0. An empty cols vector only clears them.
void replaceColumnStatistics(sqlite3* db, int64_t tableObjn, const std::vector<ColumnStatistics>& cols) {
    SqlStmt d(db, "DELETE FROM \"HIST_HEAD$\" WHERE \"OBJ#\" = ?");
    d.bind(1, tableObjn);
    d.run();
    for (const auto& c : cols) {
        SqlStmt h(db, "INSERT INTO \"HIST_HEAD$\"(\"OBJ#\", \"COL#\", \"BUCKET_CNT\", \"ROW_CNT\", \"NULL_CNT\", "
                      "\"TIMESTAMP#\", \"SAMPLE_SIZE\", \"DISTCNT\", \"DENSITY\", \"INTCOL#\", \"AVGCLN\") "
                      "VALUES (?, ?, 1, 0, ?, ?, ?, ?, ?, ?, ?)");
        h.bind(1, tableObjn).bind(2, c.colNo).bind(3, c.nulls).bind(4, c.analyzed).bind(5, c.sampleSize)
            .bind(6, c.distinct);
        // DENSITY is 1/distinct, stored as a real, so 4 distinct values give 0.25. A distinct
        // count of 0 stores 0 instead of dividing.
        if (c.distinct) sqlite3_bind_double(h.handle(), 7, 1.0 / static_cast<double>(c.distinct)); else h.bind(7, 0);
        h.bind(8, c.intColNo).bind(9, c.avgLength);
        h.run();
    }
}

// NULL rather than 0 marks the table as not analyzed. Partitions are found by base object (BO#),
// then the table row and its histograms are cleared.
void clearTableStatistics(sqlite3* db, int64_t tableObjn) {
    SqlStmt p(db, "UPDATE \"TABPART$\" SET \"ROWCNT\" = NULL, \"BLKCNT\" = NULL, \"EMPCNT\" = NULL, \"AVGSPC\" = NULL, "
                  "\"CHNCNT\" = NULL, \"AVGRLN\" = NULL, \"ANALYZETIME\" = NULL, \"SAMPLESIZE\" = NULL WHERE \"BO#\" = ?");
    p.bind(1, tableObjn);
    p.run();
    SqlStmt t(db, "UPDATE \"TAB$\" SET \"ROWCNT\" = NULL, \"BLKCNT\" = NULL, \"EMPCNT\" = NULL, \"AVGSPC\" = NULL, "
                  "\"CHNCNT\" = NULL, \"AVGRLN\" = NULL, \"ANALYZETIME\" = NULL, \"SAMPLESIZE\" = NULL WHERE \"OBJ#\" = ?");
    t.bind(1, tableObjn);
    t.run();
    SqlStmt h(db, "DELETE FROM \"HIST_HEAD$\" WHERE \"OBJ#\" = ?");
    h.bind(1, tableObjn);
    h.run();
}

// Sets to NULL every statistic that setIndexStatistics writes, including ROWCNT.
void clearIndexStatistics(sqlite3* db, int64_t indexObjn) {
    SqlStmt i(db, "UPDATE \"IND$\" SET \"BLEVEL\" = NULL, \"LEAFCNT\" = NULL, \"DISTKEY\" = NULL, \"LBLKKEY\" = NULL, "
                  "\"DBLKKEY\" = NULL, \"CLUFAC\" = NULL, \"ANALYZETIME\" = NULL, \"SAMPLESIZE\" = NULL, "
                  "\"ROWCNT\" = NULL WHERE \"OBJ#\" = ?");
    i.bind(1, indexObjn);
    i.run();
}

}  // namespace orvixdb::cat
