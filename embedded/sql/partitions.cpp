// Maps the rows of partitioned tables to their partitions and builds the
// triggers that keep each row in its partition.
#include "partitions.h"

#include "catalog/dictionary.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "orvixdb/text.h"
#include "statement_compilers.h"

namespace orvixdb::sql {

namespace {

// The type stays 0 when PARTOBJ$ has no row for the table, and callers then treat the table as not
// partitioned.
struct PartitionKey {
    int type = 0;                     // 1 range, 2 hash
    std::vector<std::string> columns; // SQLite column names, in key order
};

// Reads the partitioning type, then the key columns in POS# order, naming each by its internal
// column number (INTCOL# 3 becomes C3).
PartitionKey partitionKey(sqlite3* db, int64_t tableObjn) {
    PartitionKey k;
    SqlStmt t(db, "SELECT \"PARTTYPE\" FROM \"PARTOBJ$\" WHERE \"OBJ#\" = ?");
    t.bind(1, tableObjn);
    if (!t.step()) return k;
    k.type = static_cast<int>(t.i64(0));
    SqlStmt c(db, "SELECT \"INTCOL#\" FROM \"PARTCOL$\" WHERE \"OBJ#\" = ? ORDER BY \"POS#\"");
    c.bind(1, tableObjn);
    while (c.step()) k.columns.push_back("C" + std::to_string(c.i64(0)));
    return k;
}

// The elements of a bound list as written, split at top-level commas.
std::vector<std::string> boundElements(const std::string& list) {
    std::vector<std::string> out;
    std::string cur;
    // Only commas outside quotes and parentheses split, so "TO_DATE('1,2'), 5" yields two
    // elements.
    int depth = 0;
    bool quoted = false;
    for (char ch : list) {
        // A doubled quote inside a literal toggles twice, so the quoted state is still right after
        // it.
        if (ch == '\'') quoted = !quoted;
        if (!quoted && ch == '(') ++depth;
        if (!quoted && ch == ')') --depth;
        if (!quoted && depth == 0 && ch == ',') {
            out.push_back(cur);
            cur.clear();
            continue;
        }
        cur += ch;
    }
    out.push_back(cur);
    // Each element is trimmed; an all-blank element becomes the empty string.
    for (auto& e : out) {
        size_t a = e.find_first_not_of(" \t\r\n"), b = e.find_last_not_of(" \t\r\n");
        e = a == std::string::npos ? std::string() : e.substr(a, b - a + 1);
    }
    return out;
}

bool isMaxValue(const std::string& e) {
    return upperAscii(e) == "MAXVALUE";
}

// key < bound in the order of a multi-column range key: MAXVALUE is above
// every value, NULL above every value but MAXVALUE.
std::string lessThan(const std::vector<std::string>& key, const std::vector<std::string>& bound, size_t i) {
    // Running out of columns means every column so far was equal, and an equal key is not below
    // the bound.
    if (i >= key.size() || i >= bound.size()) return "0";
    // An empty bound element stands for MAXVALUE, which lies above any key value.
    if (bound[i].empty()) return "1";  // MAXVALUE
    // IFNULL makes a NULL key count as not less, so NULL goes past every bound but MAXVALUE. For
    // key (a, b) and bound (10, 20) the result reads (a < 10 OR (a = 10 AND b < 20)).
    std::string lt = "IFNULL(" + key[i] + " < (" + bound[i] + "), 0)";
    if (i + 1 == key.size()) return lt;
    return "(" + lt + " OR (IFNULL(" + key[i] + " = (" + bound[i] + "), 0) AND " + lessThan(key, bound, i + 1) + "))";
}

}  // namespace

// Object numbers come in PART# order; the hash expression relies on that order to map bucket i to
// the i-th partition.
std::vector<int64_t> tablePartitions(sqlite3* db, int64_t tableObjn) {
    std::vector<int64_t> parts;
    SqlStmt p(db, "SELECT \"OBJ#\" FROM \"TABPART$\" WHERE \"BO#\" = ? ORDER BY \"PART#\"");
    p.bind(1, tableObjn);
    while (p.step()) parts.push_back(p.i64(0));
    return parts;
}

// Builds an SQL CASE that yields the partition's object number for a row, or NULL when no
// partition takes it; returns empty text for a table that is not partitioned.
std::string partitionExpression(sqlite3* db, int64_t tableObjn, const std::string& rowAlias) {
    PartitionKey k = partitionKey(db, tableObjn);
    if (k.type == 0 || k.columns.empty()) return {};
    std::vector<std::string> key;
    for (const auto& c : k.columns) key.push_back(rowAlias.empty() ? sqlIdent(c) : rowAlias + "." + sqlIdent(c));
    std::string out = "CASE";
    if (k.type == 2) {
        auto parts = tablePartitions(db, tableObjn);
        std::string args;
        for (const auto& c : key) args += ", " + c;
        // Hash buckets are numbered from 0 up to the partition count less one.
        out += " ORVIX_HASH_BUCKET(" + std::to_string(parts.size()) + args + ")";
        for (size_t i = 0; i < parts.size(); ++i)
            out += " WHEN " + std::to_string(i) + " THEN " + std::to_string(parts[i]);
        return out + " END";
    }
    // The WHENs follow PART# order, so the first bound above the key picks the partition.
    SqlStmt b(db, "SELECT \"OBJ#\", \"HIBOUNDVAL\" FROM \"TABPART$\" WHERE \"BO#\" = ? ORDER BY \"PART#\"");
    b.bind(1, tableObjn);
    while (b.step()) {
        std::vector<std::string> bound;
        for (const auto& e : boundElements(b.text(1)))
            bound.push_back(isMaxValue(e) ? std::string() : translateStoredExpr(db, e, nullptr, ""));
        out += " WHEN " + lessThan(key, bound, 0) + " THEN " + std::to_string(b.i64(0));
    }
    return out + " END";
}

void rebuildPartitionTriggers(sqlite3* db, int64_t tableObjn) {
    const std::string base = "K" + std::to_string(tableObjn);
    // Both triggers are dropped first so this can run again after the partitions change, leaving
    // none when the table is no longer partitioned.
    for (const char* suffix : {"_PI", "_PU"}) execSql(db, "DROP TRIGGER IF EXISTS " + sqlIdent(base + suffix));
    std::string newPart = partitionExpression(db, tableObjn, "NEW");
    if (newPart.empty()) return;
    const std::string table = sqlIdent("T" + std::to_string(tableObjn));
    const std::string noPartition = "SELECT RAISE(ABORT, " + sqlString(oraErrorText(14400)) + ")";
    execSql(db, "CREATE TRIGGER " + sqlIdent(base + "_PI") + " BEFORE INSERT ON " + table + " FOR EACH ROW WHEN (" +
                    newPart + ") IS NULL BEGIN " + noPartition + "; END");
    SqlStmt f(db, "SELECT \"FLAGS\" FROM \"TAB$\" WHERE \"OBJ#\" = ?");
    f.bind(1, tableObjn);
    // A missing TAB$ row counts as no row movement.
    bool movement = f.step() && (f.i64(0) & kTabFlagRowMovement) != 0;
    PartitionKey k = partitionKey(db, tableObjn);
    std::string cols;
    for (const auto& c : k.columns) cols += (cols.empty() ? "" : ", ") + sqlIdent(c);
    std::string oldPart = partitionExpression(db, tableObjn, "OLD");
    std::string body = "SELECT RAISE(ABORT, " + sqlString(oraErrorText(14400)) + ") WHERE (" + newPart + ") IS NULL; ";
    // IS NOT compares NULL-safely, so moving a row to another partition aborts with ORA-14402 when
    // row movement is off.
    if (!movement)
        body += "SELECT RAISE(ABORT, " + sqlString(oraErrorText(14402)) +
                ") "
                "WHERE (" +
                newPart + ") IS NOT (" + oldPart + "); ";
    // UPDATE OF limits the trigger to updates that set a key column.
    execSql(db, "CREATE TRIGGER " + sqlIdent(base + "_PU") + " BEFORE UPDATE OF " + cols + " ON " + table +
                    " FOR EACH ROW BEGIN " + body + "END");
}

}  // namespace orvixdb::sql
