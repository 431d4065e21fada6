// Dictionary rows of tables and indexes: TAB$, IND$, their segments'
// headers and storage.
#include <algorithm>

#include "dictionary_writes.h"
#include "orvixdb/sqlite_util.h"

namespace orvixdb::cat {

namespace {

int storedLength(int type, int declared) { return type == 2 ? 22 : type == 12 ? 7 : declared; }

void updateColumn(sqlite3* db, const char* set, int64_t tableObjn, int intColNo) {
    runSql(db, std::string("UPDATE \"COL$\" SET ") + set + " WHERE \"OBJ#\" = ? AND \"INTCOL#\" = ?", tableObjn,
           intColNo);
}

}  // namespace

void insertTable(sqlite3* db, const TableDefinition& t) {
    SqlStmt tab(db,
                "INSERT INTO \"TAB$\"(\"OBJ#\", \"DATAOBJ#\", \"TS#\", \"FILE#\", \"BLOCK#\", \"COLS\", "
                "\"PCTFREE$\", \"PCTUSED$\", \"INITRANS\", \"MAXTRANS\", \"FLAGS\", \"INTCOLS\", \"KERNELCOLS\", "
                "\"PROPERTY\", \"DEGREE\", \"INSTANCES\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    tab.bind(1, t.objn).bind(2, t.objn).bind(3, t.ts).bind(4, t.ts + 1).bind(5, t.objn).bind(6, t.columns)
        .bind(7, t.pctFree).bind(8, t.pctUsed).bind(9, t.iniTrans).bind(10, t.maxTrans).bind(11, t.flags)
        .bind(12, t.columns).bind(13, t.columns).bind(14, t.property).bind(15, t.degree).bind(16, 1);
    tab.run();
}

void alterTableAttributes(sqlite3* db, int64_t tableObjn, const TableAttributeChange& c) {
    const struct {
        const char* column;
        const std::optional<int64_t>& value;
    } changes[] = {{"PCTFREE$", c.pctFree}, {"PCTUSED$", c.pctUsed}, {"INITRANS", c.iniTrans}, {"MAXTRANS", c.maxTrans}};
    for (const auto& ch : changes) {
        if (!ch.value) continue;
        runSql(db, std::string("UPDATE \"TAB$\" SET \"") + ch.column + "\" = ? WHERE \"OBJ#\" = ?", *ch.value,
               tableObjn);
    }
    if (c.flagMask) {
        runSql(db, "UPDATE \"TAB$\" SET \"FLAGS\" = (\"FLAGS\" & ~?) | ? WHERE \"OBJ#\" = ?", c.flagMask,
               c.flagBits & c.flagMask, tableObjn);
    }
}

void countAddedColumn(sqlite3* db, int64_t tableObjn) {
    runSql(db, "UPDATE \"TAB$\" SET \"COLS\" = \"COLS\" + 1, \"INTCOLS\" = \"INTCOLS\" + 1 WHERE \"OBJ#\" = ?",
           tableObjn);
}

void dropColumnRows(sqlite3* db, int64_t tableObjn, int intColNo, int colNo) {
    runSql(db, "DELETE FROM \"COL$\" WHERE \"OBJ#\" = ? AND \"INTCOL#\" = ?", tableObjn, intColNo);
    const char* byColNo[] = {
        "DELETE FROM \"COM$\" WHERE \"OBJ#\" = ? AND \"COL#\" = ?",
        // Column grants go with the column; those of later columns follow their renumbering.
        "DELETE FROM \"OBJAUTH$\" WHERE \"OBJ#\" = ? AND \"COL#\" = ?",
        "UPDATE \"OBJAUTH$\" SET \"COL#\" = \"COL#\" - 1 WHERE \"OBJ#\" = ? AND \"COL#\" > ?",
        "UPDATE \"COL$\" SET \"COL#\" = \"COL#\" - 1, \"SEGCOL#\" = \"SEGCOL#\" - 1 WHERE \"OBJ#\" = ? AND \"COL#\" > ?",
    };
    for (const char* sql : byColNo) runSql(db, sql, tableObjn, colNo);
    runSql(db, "UPDATE \"TAB$\" SET \"COLS\" = \"COLS\" - 1 WHERE \"OBJ#\" = ?", tableObjn);
}

std::vector<std::string> deleteColumnConstraints(sqlite3* db, int64_t tableObjn, int intColNo) {
    std::vector<std::string> names;
    for (const auto& c : tableConstraints(db, tableObjn)) {
        if (std::find(c.cols.begin(), c.cols.end(), intColNo) == c.cols.end()) continue;
        names.push_back(c.name);
        for (const auto& fk : referencingConstraints(db, tableObjn))
            if (fk.refConId == c.conId) deleteConstraint(db, fk.conId);
        deleteConstraint(db, c.conId);
    }
    return names;
}

void renameColumn(sqlite3* db, int64_t tableObjn, int intColNo, const std::string& name) {
    runSql(db, "UPDATE \"COL$\" SET \"NAME\" = ? WHERE \"OBJ#\" = ? AND \"INTCOL#\" = ?", name, tableObjn, intColNo);
}

void setColumnNotNull(sqlite3* db, int64_t tableObjn, int intColNo, bool notNull) {
    updateColumn(db, notNull ? "\"NULL$\" = 1" : "\"NULL$\" = 0", tableObjn, intColNo);
}

void setColumnType(sqlite3* db, int64_t tableObjn, int intColNo, int type, int length, int precision, int scale) {
    SqlStmt u(db, "UPDATE \"COL$\" SET \"TYPE#\" = ?, \"LENGTH\" = ?, \"PRECISION#\" = ?, \"SCALE\" = ? "
                  "WHERE \"OBJ#\" = ? AND \"INTCOL#\" = ?");
    u.bind(1, type).bind(2, storedLength(type, length));
    if (precision >= 0 && type == 2) u.bind(3, precision); else u.bindNull(3);
    if (scale >= 0 && type == 2) u.bind(4, scale); else u.bindNull(4);
    u.bind(5, tableObjn).bind(6, intColNo);
    u.run();
}

void setColumnDefault(sqlite3* db, int64_t tableObjn, int intColNo, const std::string& text) {
    SqlStmt u(db, "UPDATE \"COL$\" SET \"DEFAULT$\" = ?, \"DEFLENGTH\" = ? WHERE \"OBJ#\" = ? AND \"INTCOL#\" = ?");
    u.bind(1, text).bind(2, static_cast<int64_t>(text.size())).bind(3, tableObjn).bind(4, intColNo);
    u.run();
}

void setConstraintEnabled(sqlite3* db, int64_t conId, bool enabled) {
    SqlStmt u(db, "UPDATE \"CDEF$\" SET \"ENABLED\" = ? WHERE \"CON#\" = ?");
    if (enabled) u.bind(1, 1); else u.bindNull(1);
    u.bind(2, conId);
    u.run();
}

void insertIndex(sqlite3* db, const IndexDefinition& i) {
    const auto n = static_cast<int64_t>(i.columns.size());
    SqlStmt ind(db,
                "INSERT INTO \"IND$\"(\"OBJ#\", \"DATAOBJ#\", \"TS#\", \"FILE#\", \"BLOCK#\", \"BO#\", \"INDMETHOD#\", "
                "\"COLS\", \"PCTFREE$\", \"INITRANS\", \"MAXTRANS\", \"TYPE#\", \"FLAGS\", \"PROPERTY\", \"INTCOLS\") "
                "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 1, 0, ?, ?)");
    ind.bind(1, i.objn).bind(2, i.objn).bind(3, i.ts).bind(4, i.ts + 1).bind(5, i.objn).bind(6, i.tableObjn)
        .bind(7, n).bind(8, i.pctFree).bind(9, i.iniTrans).bind(10, i.maxTrans).bind(11, i.property).bind(12, n);
    ind.run();
    int pos = 1;
    for (auto [intCol, colNo] : i.columns) {
        SqlStmt c(db,
                  "INSERT INTO \"ICOL$\"(\"OBJ#\", \"BO#\", \"COL#\", \"POS#\", \"SEGCOL#\", \"SEGCOLLENGTH\", \"OFFSET\", "
                  "\"INTCOL#\") VALUES (?, ?, ?, ?, 0, 0, 0, ?)");
        c.bind(1, i.objn).bind(2, i.tableObjn).bind(3, colNo).bind(4, pos++).bind(5, intCol);
        c.run();
    }
}

void setIndexType(sqlite3* db, int64_t indexObjn, int type) {
    runSql(db, "UPDATE \"IND$\" SET \"TYPE#\" = ? WHERE \"OBJ#\" = ?", type, indexObjn);
}

void setSegmentHeader(sqlite3* db, int64_t objn, bool isIndex, int64_t file, int64_t block) {
    runSql(db,
           std::string("UPDATE ") + (isIndex ? "\"IND$\"" : "\"TAB$\"") +
               " SET \"FILE#\" = ?, \"BLOCK#\" = ? WHERE \"OBJ#\" = ?",
           file, block, objn);
}

void alterSegmentStorage(sqlite3* db, int64_t dataObj, const SegmentStorageChange& c) {
    const struct {
        const char* column;
        const std::optional<int64_t>& value;
    } changes[] = {
        {"EXTSIZE", c.nextBlocks}, {"MINEXTS", c.minExtents}, {"MAXEXTS", c.maxExtents}, {"EXTPCT", c.pctIncrease},
        {"LISTS", c.freelists},    {"GROUPS", c.freelistGroups}, {"CACHEHINT", c.bufferPool},
    };
    for (const auto& ch : changes) {
        if (!ch.value) continue;
        runSql(db, std::string("UPDATE \"SEG$\" SET \"") + ch.column + "\" = ? WHERE \"HWMINCR\" = ?", *ch.value,
               dataObj);
    }
}

void setIndexTransactions(sqlite3* db, int64_t indexObjn, std::optional<int64_t> iniTrans,
                          std::optional<int64_t> maxTrans) {
    const struct {
        const char* column;
        const std::optional<int64_t>& value;
    } changes[] = {{"INITRANS", iniTrans}, {"MAXTRANS", maxTrans}};
    for (const auto& ch : changes) {
        if (!ch.value) continue;
        runSql(db, std::string("UPDATE \"IND$\" SET \"") + ch.column + "\" = ? WHERE \"OBJ#\" = ?", *ch.value,
               indexObjn);
    }
}

namespace {

void orBits(sqlite3* db, const char* sql, int64_t objn, int64_t bits) { runSql(db, sql, bits, objn); }

}  // namespace

void addTableProperty(sqlite3* db, int64_t tableObjn, int64_t bits) {
    orBits(db, "UPDATE \"TAB$\" SET \"PROPERTY\" = \"PROPERTY\" | ? WHERE \"OBJ#\" = ?", tableObjn, bits);
}

void addTableFlags(sqlite3* db, int64_t tableObjn, int64_t bits) {
    orBits(db, "UPDATE \"TAB$\" SET \"FLAGS\" = \"FLAGS\" | ? WHERE \"OBJ#\" = ?", tableObjn, bits);
}

void addObjectFlags(sqlite3* db, int64_t objn, int64_t bits) {
    orBits(db, "UPDATE \"OBJ$\" SET \"FLAGS\" = IFNULL(\"FLAGS\", 0) | ? WHERE \"OBJ#\" = ?", objn, bits);
}

void markIndexOrganizedTop(sqlite3* db, int64_t tableObjn, int64_t ownerId, const std::string& indexName) {
    runSql(db,
           "UPDATE \"IND$\" SET \"TYPE#\" = 4 WHERE \"BO#\" = ? AND \"OBJ#\" IN "
           "(SELECT \"OBJ#\" FROM \"OBJ$\" WHERE \"NAME\" = ? AND \"OWNER#\" = ? AND \"TYPE#\" = 1)",
           tableObjn, indexName, ownerId);
}

void insertPartitionedTable(sqlite3* db, int64_t tableObjn, const PartitionedTable& p) {
    SqlStmt po(db, "INSERT INTO \"PARTOBJ$\"(\"OBJ#\", \"PARTTYPE\", \"PARTCNT\", \"PARTKEYCOLS\", \"FLAGS\", \"DEFTS#\", "
                   "\"DEFPCTFREE\", \"DEFPCTUSED\", \"DEFINITRANS\", \"DEFMAXTRANS\", \"DEFLISTS\", \"DEFGROUPS\", "
                   "\"DEFLOGGING\") VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 0)");
    po.bind(1, tableObjn).bind(2, p.partType).bind(3, p.partitions).bind(4, p.keyColumns).bind(5, p.defaultTs)
        .bind(6, p.pctFree).bind(7, p.pctUsed).bind(8, p.iniTrans).bind(9, p.maxTrans).bind(10, p.freelists)
        .bind(11, p.freelistGroups);
    po.run();
}

void insertPartitionColumn(sqlite3* db, int64_t tableObjn, int intColNo, int colNo, int position) {
    runSql(db, "INSERT INTO \"PARTCOL$\" VALUES (?, ?, ?, ?, NULL)", tableObjn, intColNo, colNo, position);
}

void insertTablePartition(sqlite3* db, const TablePartition& p) {
    SqlStmt tp(db, "INSERT INTO \"TABPART$\"(\"OBJ#\", \"DATAOBJ#\", \"BO#\", \"PART#\", \"HIBOUNDLEN\", "
                   "\"HIBOUNDVAL\", \"TS#\", \"FILE#\", \"BLOCK#\", \"PCTFREE$\", \"PCTUSED$\", \"INITRANS\", "
                   "\"MAXTRANS\", \"FLAGS\") VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?)");
    tp.bind(1, p.objn).bind(2, p.objn).bind(3, p.tableObjn).bind(4, p.number).bind(5, p.highValueLength);
    if (p.highValue) tp.bind(6, *p.highValue); else tp.bindNull(6);
    tp.bind(7, p.ts).bind(8, p.pctFree).bind(9, p.pctUsed).bind(10, p.iniTrans).bind(11, p.maxTrans).bind(12, p.flags);
    tp.run();
}

void setObjectSubname(sqlite3* db, int64_t objn, const std::string& subname) {
    runSql(db, "UPDATE \"OBJ$\" SET \"SUBNAME\" = ? WHERE \"OBJ#\" = ?", subname, objn);
}

void pointPartitionAtSegment(sqlite3* db, int64_t partObjn) {
    runSql(db,
           "UPDATE \"TABPART$\" SET \"FILE#\" = (SELECT \"FILE#\" FROM \"SEG$\" WHERE \"HWMINCR\" = ?1), "
           "\"BLOCK#\" = (SELECT \"BLOCK#\" FROM \"SEG$\" WHERE \"HWMINCR\" = ?1) WHERE \"OBJ#\" = ?1",
           partObjn);
}

void closePartitionGap(sqlite3* db, int64_t tableObjn, int number) {
    runSql(db, "UPDATE \"TABPART$\" SET \"PART#\" = \"PART#\" - 1 WHERE \"BO#\" = ? AND \"PART#\" > ?", tableObjn,
           number);
    updatePartitionCount(db, tableObjn);
}

void updatePartitionCount(sqlite3* db, int64_t tableObjn) {
    runSql(db,
           "UPDATE \"PARTOBJ$\" SET \"PARTCNT\" = (SELECT COUNT(*) FROM \"TABPART$\" WHERE \"BO#\" = ?1) "
           "WHERE \"OBJ#\" = ?1",
           tableObjn);
}

}  // namespace orvixdb::cat
