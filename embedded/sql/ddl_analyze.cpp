// ANALYZE TABLE / INDEX: COMPUTE and ESTIMATE STATISTICS fill the optimizer
// statistics in TAB$, IND$ and HIST_HEAD$ from the stored rows; DELETE
// STATISTICS clears them. Both bring the segments up to the space SQLite
// really uses.
#include <cmath>
#include <map>

#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "catalog/privileges.h"
#include "catalog/storage.h"
#include "ddl_support.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "partitions.h"
#include "resolver.h"
#include "segment_space.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

namespace {

enum class Mode { Compute, Estimate, Delete, Validate };

int64_t scalar(sqlite3* db, const std::string& sql) {
    SqlStmt s(db, sql);
    return s.step() ? s.i64(0) : 0;
}

// Bytes a value takes in a row, close to Oracle's VSIZE plus the length byte.
std::string storedSize(const std::string& col) {
    return "(CASE WHEN " + col + " IS NULL THEN 1 WHEN typeof(" + col + ") IN ('integer', 'real') THEN " +
           "(length(CAST(abs(" + col + ") AS TEXT)) + 3) / 2 + 1 ELSE length(CAST(" + col + " AS BLOB)) + 1 END)";
}

// Blocks below the high-water mark: the data the segment holds.
int64_t usedBlocks(sqlite3* db, int64_t objn) {
    SqlStmt s(db, "SELECT IFNULL(\"SPARE1\", 0), \"BLOCKS\" FROM \"SEG$\" WHERE \"HWMINCR\" = ?");
    s.bind(1, objn);
    if (!s.step()) return 0;
    return std::min<int64_t>(s.i64(1) - 1, (s.i64(0) + cat::kBlockSize - 1) / cat::kBlockSize);
}

// The index's key columns, as SQL names of the table's storage.
std::vector<std::string> keyColumns(sqlite3* db, const cat::TableMeta& t, int64_t indexObjn) {
    std::vector<std::string> cols;
    SqlStmt c(db, "SELECT \"INTCOL#\" FROM \"ICOL$\" WHERE \"OBJ#\" = ? ORDER BY \"POS#\"");
    c.bind(1, indexObjn);
    while (c.step())
        for (const auto& col : t.cols)
            if (col.intColNo == c.i64(0)) cols.push_back(sqlIdent(col.sqlName));
    return cols;
}

// VALIDATE STRUCTURE of an index: its B-tree as the session's INDEX_STATS
// and INDEX_HISTOGRAM show it. Leaf rows hold the key (each column with a
// length byte), the 6-byte row id and a 2-byte header; a block keeps 192
// bytes for its header and transaction slots; branch blocks fan out 256
// ways, as the statistics of ANALYZE assume.
void validateIndex(SessionContext& s, const cat::TableMeta& t, int64_t indexObjn, const std::string& name) {
    sqlite3* db = s.db();
    const auto cols = keyColumns(db, t, indexObjn);
    SessionContext::IndexStructure out;
    std::string list, notAllNull, keyLength;
    for (const auto& c : cols) {
        list += (list.empty() ? "" : ", ") + c;
        notAllNull += (notAllNull.empty() ? "" : " OR ") + c + " IS NOT NULL";
        keyLength += (keyLength.empty() ? "" : " + ") + ("IFNULL(LENGTH(" + c + "), 0) + 1");
    }
    int64_t rows = 0, rowsLen = 0, distinct = 0, mostRepeated = 0;
    if (!cols.empty()) {
        const std::string from = " FROM " + sqlIdent(t.sqlName) + " WHERE " + notAllNull;
        rows = scalar(db, "SELECT COUNT(*)" + from);
        rowsLen = scalar(db, "SELECT IFNULL(SUM(" + keyLength + " + 8), 0)" + from);
        SqlStmt h(db, "SELECT n, COUNT(*) FROM (SELECT COUNT(*) n" + from + " GROUP BY " + list + ") GROUP BY n ORDER BY n");
        while (h.step()) {
            out.histogram.emplace_back(h.i64(0), h.i64(1));
            distinct += h.i64(1);
            mostRepeated = std::max(mostRepeated, h.i64(0));
        }
    }
    const int64_t usable = cat::kBlockSize - 192;
    const int64_t leaves = std::max<int64_t>(1, usedBlocks(db, indexObjn));
    const int64_t branches = leaves <= 1 ? 0 : (leaves + 255) / 256;
    const int64_t height = 1 + (leaves <= 1 ? 0 : static_cast<int64_t>(std::ceil(std::log(static_cast<double>(leaves)) / std::log(256.0))));
    const int64_t branchRows = branches ? leaves - 1 : 0;
    const int64_t branchLen = rows ? branchRows * (rowsLen / rows + 4) : 0;
    int64_t blocks = 0;
    {
        SqlStmt b(db, "SELECT \"BLOCKS\" FROM \"SEG$\" WHERE \"HWMINCR\" = ?");
        b.bind(1, indexObjn);
        if (b.step()) blocks = b.i64(0);
    }
    const int64_t space = (leaves + branches) * usable, used = rowsLen + branchLen;
    const double perKey = distinct ? static_cast<double>(rows) / static_cast<double>(distinct) : 0;
    auto n = [](int64_t v) { return Value::integer(v); };
    out.stats = {n(height), n(blocks), Value::text(name), Value::null(), n(rows), n(leaves), n(rowsLen), n(usable),
                 n(branchRows), n(branches), n(branchLen), n(usable), n(0), n(0), n(distinct), n(mostRepeated),
                 n(space), n(used), n(space ? used * 100 / space : 0), Value::real(perKey),
                 Value::real(static_cast<double>(height) + (perKey + 1) / 2), n(0), n(0)};
    s.setIndexStructure(std::move(out));
}

void analyzeIndex(sqlite3* db, const cat::TableMeta& t, int64_t indexObjn, int64_t sample, int64_t now) {
    const std::vector<std::string> cols = keyColumns(db, t, indexObjn);
    std::string list, notAllNull;
    for (const auto& c : cols) {
        list += (list.empty() ? "" : ", ") + c;
        notAllNull += (notAllNull.empty() ? "" : " OR ") + c + " IS NOT NULL";
    }
    if (cols.empty()) return;
    // Entries with every key column NULL are not in an Oracle B-tree.
    int64_t rows = scalar(db, "SELECT COUNT(*) FROM " + sqlIdent(t.sqlName) + " WHERE " + notAllNull);
    int64_t distinct = scalar(db, "SELECT COUNT(*) FROM (SELECT DISTINCT " + list + " FROM " + sqlIdent(t.sqlName) +
                                      " WHERE " + notAllNull + ")");
    int64_t leaves = std::max<int64_t>(1, usedBlocks(db, indexObjn));
    int64_t tableBlocks = std::max<int64_t>(1, usedBlocks(db, t.objn));
    int64_t blevel = leaves <= 1 ? 0 : static_cast<int64_t>(std::ceil(std::log(static_cast<double>(leaves)) / std::log(256.0)));
    cat::IndexStatistics st;
    st.blevel = blevel;
    st.leafBlocks = leaves;
    st.distinctKeys = distinct;
    st.leafBlocksPerKey = distinct ? std::max<int64_t>(1, leaves / distinct) : 0;
    st.dataBlocksPerKey = distinct ? std::max<int64_t>(1, tableBlocks / distinct) : 0;
    st.clusteringFactor = std::min(rows, tableBlocks);
    st.analyzed = now;
    st.sampleSize = sample < 0 ? rows : std::min(rows, sample);
    st.rows = rows;
    cat::setIndexStatistics(db, indexObjn, st);
}

// Each partition's rows, length and blocks, as its own segment holds them.
void analyzePartitions(sqlite3* db, const cat::TableMeta& t, const std::string& rowSize, int64_t sample, int64_t now,
                       int64_t& allocated, int64_t& used) {
    std::map<int64_t, std::pair<int64_t, int64_t>> stats;  // partition -> rows, average row length
    SqlStmt s(db, "SELECT " + partitionExpression(db, t.objn, "") + ", COUNT(*), CAST(ROUND(AVG(" + rowSize +
                      ")) AS INTEGER) FROM " + sqlIdent(t.sqlName) + " GROUP BY 1");
    while (s.step()) stats[s.i64(0)] = {s.i64(1), s.i64(2)};
    for (int64_t p : tablePartitions(db, t.objn)) {
        auto [rows, avgRow] = stats[p];
        SqlStmt seg(db, "SELECT \"BLOCKS\" FROM \"SEG$\" WHERE \"HWMINCR\" = ?");
        seg.bind(1, p);
        int64_t blocks = seg.step() ? seg.i64(0) : 0;
        int64_t pused = usedBlocks(db, p);
        allocated += blocks;
        used += pused;
        int64_t freePerBlock = pused ? std::max<int64_t>(0, cat::kBlockSize - (rows * avgRow) / pused) : cat::kBlockSize;
        cat::setPartitionStatistics(db, p, {rows, pused, std::max<int64_t>(0, blocks - 1 - pused), freePerBlock,
                                            avgRow, now, sample < 0 ? rows : std::min(rows, sample)});
    }
}

void analyzeTable(sqlite3* db, const cat::TableMeta& t, int64_t sample, int64_t now) {
    std::string table = sqlIdent(t.sqlName);
    int64_t rows = scalar(db, "SELECT COUNT(*) FROM " + table);
    std::string rowSize = "3";
    for (const auto& c : t.cols) rowSize += " + " + storedSize(sqlIdent(c.sqlName));
    int64_t avgRow = rows ? scalar(db, "SELECT CAST(ROUND(AVG(" + rowSize + ")) AS INTEGER) FROM " + table) : 0;
    SqlStmt seg(db, "SELECT \"BLOCKS\" FROM \"SEG$\" WHERE \"HWMINCR\" = ?");
    seg.bind(1, t.objn);
    int64_t allocated = seg.step() ? seg.i64(0) : 0;
    int64_t used = usedBlocks(db, t.objn);
    // A partitioned table's blocks are its partitions'.
    if (!tablePartitions(db, t.objn).empty()) analyzePartitions(db, t, rowSize, sample, now, allocated, used);
    int64_t sampled = sample < 0 ? rows : std::min(rows, sample);
    int64_t freePerBlock = used ? std::max<int64_t>(0, cat::kBlockSize - (rows * avgRow) / used) : cat::kBlockSize;
    cat::setTableStatistics(db, t.objn, {rows, used, std::max<int64_t>(0, allocated - 1 - used), freePerBlock, avgRow,
                                         now, sampled});
    std::vector<cat::ColumnStatistics> columns;
    for (const auto& c : t.cols) {
        std::string col = sqlIdent(c.sqlName);
        SqlStmt st(db, "SELECT COUNT(DISTINCT " + col + "), SUM(" + col + " IS NULL), AVG(" + storedSize(col) +
                           ") FROM " + table);
        st.step();
        int64_t distinct = st.i64(0), nulls = st.isNull(1) ? 0 : st.i64(1);
        double avgLen = st.isNull(2) ? 0 : st.dbl(2);
        columns.push_back({c.colNo, c.intColNo, nulls, now, sampled, distinct, static_cast<int64_t>(std::llround(avgLen))});
    }
    cat::replaceColumnStatistics(db, t.objn, columns);
}

}  // namespace

std::unique_ptr<Statement> compileAnalyze(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    p.next();  // ANALYZE
    bool index = p.accept("INDEX");
    if (!index) p.expect("TABLE", 905);
    int pos = p.peek().pos;
    auto name = p.qualifiedName();
    Mode mode;
    bool validate = false;  // VALIDATE STRUCTURE (not LIST CHAINED ROWS)
    int64_t sample = -1;  // all rows
    if (p.accept("COMPUTE")) {
        p.expect("STATISTICS", 905);
        mode = Mode::Compute;
    } else if (p.accept("ESTIMATE")) {
        p.expect("STATISTICS", 905);
        mode = Mode::Estimate;
        sample = 1064;  // Oracle's default sample
        if (p.accept("SAMPLE")) {
            if (p.peek().kind != Tok::Number) p.fail(1490);
            double n = std::stod(p.next().text);
            if (p.accept("PERCENT")) sample = -static_cast<int64_t>(n * 1000);  // resolved against the row count
            else {
                p.expect("ROWS", 905);
                sample = static_cast<int64_t>(n);
            }
        }
    } else if (p.accept("DELETE")) {
        p.expect("STATISTICS", 905);
        mode = Mode::Delete;
    } else if (p.accept("VALIDATE")) {
        p.expect("STRUCTURE", 905);
        mode = Mode::Validate;
        validate = true;
    } else if (p.accept("LIST")) {
        // LIST CHAINED ROWS [INTO table]: rows never chain in this storage.
        p.expect("CHAINED", 905);
        p.expect("ROWS", 905);
        if (p.accept("INTO")) p.qualifiedName();
        mode = Mode::Validate;
    } else
        p.fail(1490);
    // FOR TABLE / FOR ALL [INDEXED] COLUMNS [SIZE n] / FOR ALL INDEXES, CASCADE ...
    while (!p.atEnd() && !p.peek().isOp(";")) p.next();
    p.expectEnd();
    return std::make_unique<ActionStatement>(
        kStmtUnknown, index ? kFnAnalyzeIndex : kFnAnalyzeTable, binds,
        [&s, name, pos, index, mode, sample, validate](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                int64_t tableObjn = 0, indexObjn = 0;
                std::string indexName;
                if (index) {
                    std::string owner = name.size() > 1 ? name[0] : s.currentSchema();
                    auto ownerId = cat::userIdByName(db, owner);
                    auto idx = ownerId ? cat::findIndex(db, *ownerId, name.back()) : std::nullopt;
                    if (!idx) throw oraErrorAt(pos, 1418);
                    requireOwnerOr(s, idx->ownerId, "ANALYZE ANY", pos);
                    indexObjn = idx->objn;
                    indexName = idx->name;
                    SqlStmt b(db, "SELECT \"BO#\" FROM \"IND$\" WHERE \"OBJ#\" = ?");
                    b.bind(1, indexObjn);
                    if (b.step()) tableObjn = b.i64(0);
                } else {
                    Resolver r(db, s.userName(), s.userId(), s.currentSchema(), {});
                    auto obj = r.lookupObject(name, pos);
                    if (obj.type != cat::kObjTable) throw oraErrorAt(pos, 942);
                    requireOwnerOr(s, obj.ownerId, "ANALYZE ANY", pos);
                    tableObjn = obj.objn;
                }
                if (mode == Mode::Validate) {
                    if (index && validate) {
                        auto table = cat::loadTable(db, *cat::objectById(db, tableObjn));
                        validateIndex(s, table, indexObjn, indexName);
                    }
                    return;
                }
                auto table = cat::loadTable(db, *cat::objectById(db, tableObjn));
                if (mode == Mode::Delete) {
                    if (index)
                        cat::clearIndexStatistics(db, indexObjn);
                    else
                        cat::clearTableStatistics(db, tableObjn);
                    return;
                }
                measureTableSpace(db, tableObjn, true);
                int64_t rows = scalar(db, "SELECT COUNT(*) FROM " + sqlIdent(table.sqlName));
                int64_t n = sample < -1 ? std::max<int64_t>(1, rows * (-sample) / 100000) : sample;
                if (n >= rows) n = -1;  // a sample as large as the table is the table
                int64_t now = cat::nowSeconds();
                if (index) {
                    analyzeIndex(db, table, indexObjn, n, now);
                    return;
                }
                // ANALYZE TABLE also gathers the statistics of the table's indexes.
                analyzeTable(db, table, n, now);
                SqlStmt ix(db, "SELECT \"OBJ#\" FROM \"IND$\" WHERE \"BO#\" = ?");
                ix.bind(1, tableObjn);
                std::vector<int64_t> indexes;
                while (ix.step()) indexes.push_back(ix.i64(0));
                for (int64_t i : indexes) analyzeIndex(db, table, i, n, now);
            });
        });
}

}  // namespace orvixdb::sql
