// Global temporary, index-organized and partitioned tables: their clauses,
// partition maintenance and catalog rows.
#include "ddl_table_kinds.h"

#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "catalog/storage.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "orvixdb/text.h"
#include "partitions.h"
#include "statement_compilers.h"

namespace orvixdb::sql {

namespace {

std::vector<std::pair<std::string, int>> nameList(Parser& p) {
    std::vector<std::pair<std::string, int>> out;
    // Reads a parenthesized, comma-separated list of at least one identifier. Each name is kept
    // with its source position so that a later lookup, such as an unknown partition column, can
    // report the error at that name.
    p.expectOp("(", 906);
    do {
        int pos = p.peek().pos;
        out.emplace_back(p.identifier(), pos);
    } while (p.acceptOp(","));
    p.expectOp(")", 907);
    return out;
}

// The text of a parenthesized list, without the parentheses.
std::string parenthesizedText(Parser& p) {
    // Tracks nesting depth so that inner parentheses stay in the text, and the end is the close
    // that brings depth back to 0. For example "(10, f(2))" yields "10, f(2)". Reaching the end of
    // input while still nested raises 907.
    int open = p.peek().pos;
    p.expectOp("(", 906);
    int depth = 1;
    int close = open;
    while (depth > 0) {
        if (p.atEnd()) p.fail(907);
        const Token& t = p.next();
        if (t.isOp("(")) ++depth;
        else if (t.isOp(")")) { --depth; close = t.pos; }
    }
    return p.textBetween(open + 1, close);
}

// The partition name is optional. When the next token is VALUES, TABLESPACE, a comma or the
// closing parenthesis, the name stays empty and insertPartition generates one.
PartitionDef partitionDef(Parser& p, bool range) {
    PartitionDef d;
    p.expect("PARTITION", 905);
    d.pos = p.peek().pos;
    if (!p.peek().is("VALUES") && !p.peek().is("TABLESPACE") && !p.peek().isOp(",") && !p.peek().isOp(")"))
        d.name = p.identifier(14006);
    // Only range partitions carry a VALUES LESS THAN bound. For hash, highValue stays empty.
    if (range) {
        p.expect("VALUES", 14020);
        p.expect("LESS", 905);
        p.expect("THAN", 905);
        d.highValue = parenthesizedText(p);
    }
    parsePhysicalAttributes(p, d.attrs);
    return d;
}

// One partition's catalog rows and segment; returns its name.
std::string insertPartition(sqlite3* db, int64_t tableObjn, int64_t ownerId, const std::string& tableName, int partType,
                            int keyColumns, const PartitionDef& d, int number, const PhysicalAttributes& attrs,
                            int64_t ts) {
    // The object is created before the name is chosen because an unnamed partition is named after
    // its own object number. For example, object 1234 becomes SYS_P1234.
    int64_t pobj = cat::createObject(db, ownerId, tableName, 19);
    std::string name = d.name.empty() ? "SYS_P" + std::to_string(pobj) : d.name;
    // For range, this counts the bound's values as top-level commas plus one. Commas inside nested
    // parentheses are not counted, so "f(1,2)" is one value and "10, MAXVALUE" is two. Against one
    // key column, two values raise 14017. Fewer values than key columns raise 14018.
    if (partType == 1) {
        int commas = 0, depth = 0;
        for (char ch : d.highValue) {
            if (ch == '(') ++depth;
            else if (ch == ')') --depth;
            else if (ch == ',' && depth == 0) ++commas;
        }
        if (commas + 1 > keyColumns) throw oraErrorAt(d.pos, 14017);
        if (commas + 1 < keyColumns) throw oraErrorAt(d.pos, 14018);
    }
    cat::setObjectSubname(db, pobj, name);
    // The partition's own attributes override the table's (its defaults).
    PhysicalAttributes a = attrs;
    const PhysicalAttributes unset;
    if (!d.attrs.tablespace.empty()) a.tablespace = d.attrs.tablespace;
    // A partition field replaces the table's value only when it differs from a default-constructed
    // PhysicalAttributes. A partition value equal to that default therefore leaves the table's
    // value in place.
    auto take = [](auto& to, const auto& from, const auto& dflt) { if (from != dflt) to = from; };
    take(a.pctFree, d.attrs.pctFree, unset.pctFree);
    take(a.pctUsed, d.attrs.pctUsed, unset.pctUsed);
    take(a.iniTrans, d.attrs.iniTrans, unset.iniTrans);
    take(a.maxTrans, d.attrs.maxTrans, unset.maxTrans);
    take(a.initial, d.attrs.initial, unset.initial);
    take(a.next, d.attrs.next, unset.next);
    take(a.minExtents, d.attrs.minExtents, unset.minExtents);
    take(a.maxExtents, d.attrs.maxExtents, unset.maxExtents);
    take(a.pctIncrease, d.attrs.pctIncrease, unset.pctIncrease);
    take(a.freelists, d.attrs.freelists, unset.freelists);
    take(a.freelistGroups, d.attrs.freelistGroups, unset.freelistGroups);
    take(a.bufferPool, d.attrs.bufferPool, unset.bufferPool);
    take(a.logging, d.attrs.logging, unset.logging);
    // The given bits of table and partition are merged, so the result counts as given if either
    // one named it.
    a.given |= d.attrs.given;
    // A named tablespace is resolved to its number. Otherwise the partition uses the tablespace
    // number passed in.
    int64_t pts = a.tablespace.empty() ? ts : tablespaceNumber(db, a.tablespace, ownerId, d.pos);
    cat::TablePartition row;
    row.objn = pobj;
    row.tableObjn = tableObjn;
    row.number = number;
    // The bound's length is stored for every partition type but the text only for range. For a
    // hash partition both are empty, so the length is 0.
    row.highValueLength = static_cast<int64_t>(d.highValue.size());
    if (partType == 1) row.highValue = d.highValue;
    row.ts = pts;
    row.pctFree = a.pctFree;
    row.pctUsed = a.pctUsed;
    row.iniTrans = a.iniTrans;
    row.maxTrans = a.maxTrans;
    // NOLOGGING is stored as flag 4 on the partition row.
    row.flags = a.logging ? 0 : 4;
    cat::insertTablePartition(db, row);
    // The segment is created with type 5, the same type used for table segments. Only then is the
    // partition row pointed at it.
    insertSegment(db, pobj, ownerId, pts, 5, a);
    cat::pointPartitionAtSegment(db, pobj);
    return name;
}

}  // namespace

bool parseTableKindClause(Parser& p, TableKind& k) {
    // ON COMMIT is accepted only after the table is already marked temporary, otherwise 14451.
    // DELETE ROWS leaves preserveRows false.
    if (p.peek().is("ON") && p.peek(1).is("COMMIT")) {
        if (!k.temporary) p.fail(14451);
        p.next(); p.next();
        if (p.accept("PRESERVE")) k.preserveRows = true;
        else
            p.expect("DELETE", 905);
        p.expect("ROWS", 905);
        return true;
    }
    if ((p.peek().is("ENABLE") || p.peek().is("DISABLE")) && p.peek(1).is("ROW")) {
        k.rowMovement = p.next().is("ENABLE");
        p.next();
        p.expect("MOVEMENT", 905);
        return true;
    }
    if (p.accept("ORGANIZATION")) {
        if (!p.accept("HEAP")) {
            p.expect("INDEX", 905);
            k.indexOrganized = true;
        }
        return true;
    }
    // These options are recognised only once ORGANIZATION INDEX has been parsed. Their values are
    // consumed and discarded: PCTTHRESHOLD skips one token unchecked, and OVERFLOW takes only the
    // keyword.
    if (k.indexOrganized) {
        // PCTTHRESHOLD n, INCLUDING col, OVERFLOW [attributes], COMPRESS [n], NOCOMPRESS, MAPPING TABLE
        if (p.accept("PCTTHRESHOLD")) { p.next(); return true; }
        if (p.accept("INCLUDING")) { p.identifier(); return true; }
        if (p.accept("OVERFLOW")) return true;
        if (p.accept("COMPRESS")) { if (p.peek().kind == Tok::Number) p.next(); return true; }
        if (p.accept("MAPPING")) {
            p.expect("TABLE", 905);
            return true;
        }
    }
    if (p.peek().is("PARTITION") && p.peek(1).is("BY")) {
        k.partPos = p.peek().pos;
        p.next(); p.next();
        if (p.accept("RANGE")) k.partType = 1;
        else if (p.accept("HASH")) k.partType = 2;
        else
            p.fail(14151);
        k.partColumns = nameList(p);
        // PARTITIONS n accepts 1 to 65535. STORE IN spreads the tablespaces round-robin, so n = 5
        // with (a, b) gives a, b, a, b, a. Each generated partition is unnamed and carries the
        // PARTITION BY position for errors.
        if (k.partType == 2 && p.accept("PARTITIONS")) {
            if (p.peek().kind != Tok::Number) p.fail(14152);
            int n = std::stoi(p.next().text);
            if (n < 1 || n > 65535) p.fail(14152);
            std::vector<std::string> spaces;
            if (p.accept("STORE")) {
                p.expect("IN", 905);
                for (auto& [name, pos] : nameList(p)) spaces.push_back(name);
            }
            for (int i = 0; i < n; ++i) {
                PartitionDef d;
                d.pos = k.partPos;
                if (!spaces.empty()) d.attrs.tablespace = spaces[static_cast<size_t>(i) % spaces.size()];
                k.partitions.push_back(d);
            }
            return true;
        }
        // Range partitioning, and hash without PARTITIONS n, need an explicit list of PARTITION
        // definitions.
        p.expectOp("(", 906);
        do k.partitions.push_back(partitionDef(p, k.partType == 1)); while (p.acceptOp(","));
        p.expectOp(")", 907);
        return true;
    }
    return false;
}

void recordTableKind(SessionContext& s, int64_t objn, const SchemaObjectName& table, const TableKind& k,
                     const PhysicalAttributes& attrs, int64_t ts) {
    sqlite3* db = s.db();
    auto addProperty = [&](int64_t bits) { cat::addTableProperty(db, objn, bits); };
    // The property bits accumulate on the table's row as each kind is recorded.
    if (k.temporary) {
        // TAB$.PROPERTY: temporary table, and whether rows outlive the transaction.
        addProperty(0x400000 | (k.preserveRows ? 0x800000 : 0));
        cat::addObjectFlags(db, objn, 2);
    }
    if (k.indexOrganized) {
        // The table's constraints must already exist. An index-organized table is marked as such
        // only if a primary key constraint is found, otherwise 25175.
        SqlStmt pk(db,
                   "SELECT c.\"NAME\" FROM \"CDEF$\" d JOIN \"CON$\" c ON c.\"CON#\" = d.\"CON#\" "
                   "WHERE d.\"OBJ#\" = ? AND d.\"TYPE#\" = " +
                       std::to_string(cat::kConPrimaryKey));
        pk.bind(1, objn);
        if (!pk.step()) throw oraErrorAt(table.pos, 25175);
        addProperty(64);
        // The primary key index holds the rows: IND$.TYPE# 4 is "IOT - TOP".
        cat::markIndexOrganizedTop(db, objn, table.ownerId, pk.text(0));
    }
    if (k.partType == 0) return;
    addProperty(32);
    // The table is reloaded to resolve partition column names. An unknown name raises 904 at that
    // name. Key positions are numbered from 1 in the written order.
    auto t = cat::loadTable(db, *cat::objectById(db, objn));
    int pos = 0;
    for (const auto& [name, npos] : k.partColumns) {
        const cat::ColumnMeta* col = nullptr;
        for (const auto& c : t.cols) if (c.name == name) col = &c;
        if (!col) throw oraErrorAt(npos, 904);
        cat::insertPartitionColumn(db, objn, col->intColNo, col->colNo, ++pos);
    }
    cat::insertPartitionedTable(db, objn, {k.partType, static_cast<int64_t>(k.partitions.size()),
                                           static_cast<int64_t>(k.partColumns.size()), ts, attrs.pctFree, attrs.pctUsed,
                                           attrs.iniTrans, attrs.maxTrans, attrs.freelists, attrs.freelistGroups});
    // Partitions are numbered from 1 in the written order. A name repeating an earlier one,
    // generated SYS_P names included, raises 14006 at the later definition.
    int number = 0;
    std::vector<std::string> names;
    for (const auto& d : k.partitions) {
        std::string name = insertPartition(db, objn, table.ownerId, table.name, k.partType,
                                           static_cast<int>(k.partColumns.size()), d, ++number, attrs, ts);
        for (const auto& n : names)
            if (n == name) throw oraErrorAt(d.pos, 14006);
        names.push_back(name);
    }
    if (k.rowMovement) {
        cat::addTableFlags(db, objn, kTabFlagRowMovement);
    }
    // Triggers are rebuilt once, after every partition row exists.
    rebuildPartitionTriggers(db, objn);
}

namespace {

struct PartitionRef {
    int64_t objn = 0;
    int number = 0;
};

// Finds the partition by its SUBNAME among the table's partitions. No match raises 2149.
PartitionRef findPartition(sqlite3* db, int64_t tableObjn, const std::string& name, int pos) {
    SqlStmt f(db, "SELECT tp.\"OBJ#\", tp.\"PART#\" FROM \"TABPART$\" tp JOIN \"OBJ$\" o ON o.\"OBJ#\" = tp.\"OBJ#\" "
                  "WHERE tp.\"BO#\" = ? AND o.\"SUBNAME\" = ?");
    f.bind(1, tableObjn).bind(2, name);
    if (!f.step()) throw oraErrorAt(pos, 2149);
    return {f.i64(0), static_cast<int>(f.i64(1))};
}

// A table without a PARTOBJ$ row is not partitioned and raises 14501.
int partitionType(sqlite3* db, int64_t tableObjn, int pos) {
    SqlStmt t(db, "SELECT \"PARTTYPE\" FROM \"PARTOBJ$\" WHERE \"OBJ#\" = ?");
    t.bind(1, tableObjn);
    if (!t.step()) throw oraErrorAt(pos, 14501);
    return static_cast<int>(t.i64(0));
}

// The rows of one partition go (DROP and TRUNCATE PARTITION).
void deletePartitionRows(sqlite3* db, int64_t tableObjn, int64_t partition) {
    // All partitions share the table's one SQLite table "T<objn>". The rows whose partition
    // expression evaluates to the given partition's object number are the ones deleted.
    execSql(db, "DELETE FROM " + sqlIdent("T" + std::to_string(tableObjn)) + " WHERE (" +
                    partitionExpression(db, tableObjn, "") + ") = " + std::to_string(partition));
}

void addPartition(SessionContext& s, int64_t tableObjn, const PartitionDef& d) {
    sqlite3* db = s.db();
    int type = partitionType(db, tableObjn, d.pos);
    // A range partition cannot be added without a VALUES LESS THAN bound.
    if (type == 1 && d.highValue.empty()) throw oraErrorAt(d.pos, 14020);
    auto table = cat::objectById(db, tableObjn);
    SqlStmt last(db, "SELECT \"HIBOUNDVAL\", \"PART#\" FROM \"TABPART$\" WHERE \"BO#\" = ? ORDER BY \"PART#\" DESC LIMIT 1");
    last.bind(1, tableObjn);
    int number = 1;
    // The new PART# is one above the current highest, or 1 for the first partition.
    if (last.step()) {
        number = static_cast<int>(last.i64(1)) + 1;
        // A new range partition goes above the last one.
        std::string bound = last.text(0);
        // Hash partitions always pass this check. A range partition cannot follow a last bound
        // that contains MAXVALUE, in any letter case.
        bool higher = type != 1 || upperAscii(bound).find("MAXVALUE") == std::string::npos;
        // Only single-value bounds without MAXVALUE are compared, by evaluating them in SQLite.
        // For example, a last bound of 100 and a new bound of 50 gives SELECT (50) > (100) = 0,
        // which raises 14074. Multi-value bounds are not compared.
        if (higher && type == 1 && bound.find(',') == std::string::npos && d.highValue.find(',') == std::string::npos &&
            d.highValue.find("MAXVALUE") == std::string::npos) {
            SqlStmt cmp(db, "SELECT (" + translateStoredExpr(db, d.highValue, nullptr, "") + ") > (" +
                                translateStoredExpr(db, bound, nullptr, "") + ")");
            higher = cmp.step() && cmp.i64(0) == 1;
        }
        if (!higher) throw oraErrorAt(d.pos, 14074);
    }
    // Only an explicit name is checked for duplicates here. A duplicate raises 14013.
    if (!d.name.empty()) {
        SqlStmt dup(db, "SELECT 1 FROM \"TABPART$\" tp JOIN \"OBJ$\" o ON o.\"OBJ#\" = tp.\"OBJ#\" "
                        "WHERE tp.\"BO#\" = ? AND o.\"SUBNAME\" = ?");
        dup.bind(1, tableObjn).bind(2, d.name);
        if (dup.step()) throw oraErrorAt(d.pos, 14013);
    }
    // Reads the table's default tablespace, 0 when NULL, and its key-column count, which
    // insertPartition needs to validate a range bound.
    SqlStmt def(db, "SELECT IFNULL(\"DEFTS#\", 0), (SELECT COUNT(*) FROM \"PARTCOL$\" WHERE \"OBJ#\" = ?1) "
                    "FROM \"PARTOBJ$\" WHERE \"OBJ#\" = ?1");
    def.bind(1, tableObjn);
    def.step();
    // Default PhysicalAttributes are passed as the table values, so only the clauses written on
    // ADD PARTITION differ from the defaults.
    insertPartition(db, tableObjn, table->ownerId, table->name, type, static_cast<int>(def.i64(1)), d, number,
                    PhysicalAttributes{}, def.i64(0));
    cat::updatePartitionCount(db, tableObjn);
    rebuildPartitionTriggers(db, tableObjn);
}

}  // namespace

// Parsing happens now, and the returned function runs later with the table's object number. It
// holds the session by reference, so the session must outlive it.
std::function<void(int64_t)> parsePartitionOperation(SessionContext& s, Parser& p) {
    if (p.peek().is("ADD") && p.peek(1).is("PARTITION")) {
        p.next();
        p.next();
        PartitionDef d;
        d.pos = p.peek().pos;
        // On ADD PARTITION the name and the VALUES clause are both optional. addPartition enforces
        // the bound for range tables.
        if (!p.peek().is("VALUES") && !p.atEnd() && !p.peek().is("TABLESPACE") && !p.peek().is("STORAGE"))
            d.name = p.identifier(14006);
        if (p.accept("VALUES")) {
            p.expect("LESS", 905);
            p.expect("THAN", 905);
            d.highValue = parenthesizedText(p);
        }
        parsePhysicalAttributes(p, d.attrs);
        return [&s, d](int64_t objn) { addPartition(s, objn, d); };
    }
    bool drop = p.peek().is("DROP") && p.peek(1).is("PARTITION");
    bool truncate = p.peek().is("TRUNCATE") && p.peek(1).is("PARTITION");
    if (!drop && !truncate) return {};
    p.next();
    p.next();
    int pos = p.peek().pos;
    std::string name = p.identifier(14006);
    bool reuse = false;
    // DROP STORAGE and REUSE STORAGE are accepted only for TRUNCATE. reuse becomes true only
    // through REUSE, because DROP short-circuits the test.
    if (truncate && (p.accept("DROP") || (reuse = p.accept("REUSE")))) p.expect("STORAGE", 905);
    return [&s, name, pos, drop, reuse](int64_t objn) {
        sqlite3* db = s.db();
        int type = partitionType(db, objn, pos);
        PartitionRef part = findPartition(db, objn, name, pos);
        // TRUNCATE deletes the partition's rows and trims its segment unless REUSE STORAGE was
        // given.
        if (!drop) {
            deletePartitionRows(db, objn, part.objn);
            if (!reuse) cat::trimSegment(db, part.objn);
            return;
        }
        // Only range partitions can be dropped (14255), and never the last remaining one (14083).
        // Rows are removed while the partition's catalog rows still exist.
        if (type != 1) throw oraErrorAt(pos, 14255);
        if (tablePartitions(db, objn).size() == 1) throw oraErrorAt(pos, 14083);
        deletePartitionRows(db, objn, part.objn);
        cat::deleteObjectRows(db, part.objn);
        cat::closePartitionGap(db, objn, part.number);
        rebuildPartitionTriggers(db, objn);
    };
}

// Object numbers are collected first, and the scope closes the SELECT before any catalog rows are
// deleted.
void dropPartitions(sqlite3* db, int64_t tableObjn) {
    std::vector<int64_t> parts;
    {
        SqlStmt p(db, "SELECT \"OBJ#\" FROM \"TABPART$\" WHERE \"BO#\" = ?");
        p.bind(1, tableObjn);
        while (p.step()) parts.push_back(p.i64(0));
    }
    for (int64_t part : parts) cat::deleteObjectRows(db, part);
}

}  // namespace orvixdb::sql
