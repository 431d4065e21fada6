// CREATE INDEX, DROP INDEX (and the indexes of keys), and ALTER INDEX:
// INITRANS, MAXTRANS and STORAGE of an index; REBUILD and the like change
// nothing on this storage.
#include "ddl_index.h"

#include <algorithm>
#include <optional>

#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "catalog/privileges.h"
#include "ddl_support.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "resolver.h"
#include "statement_compilers.h"
#include "statements.h"
#include "temporary_tables.h"

namespace orvixdb::sql {

namespace {

// Builds a comma-separated list of quoted SQLite column names for the INTCOL#s, in the order
// given, for the CREATE INDEX text.
std::string indexColumns(const cat::TableMeta& t, const std::vector<int>& cols) {
    std::string out;
    for (int ic : cols) out += (out.empty() ? "" : ", ") + sqlIdent(colByInt(t, ic)->sqlName);
    return out;
}

}  // namespace

// Bit 1 of PROPERTY marks a unique index. A match needs the same columns in the same order, so a
// key on (a, b) does not match an index on (b, a).
std::optional<int64_t> uniqueIndexOn(sqlite3* db, int64_t tableObjn, const std::vector<int>& cols) {
    SqlStmt ind(db, "SELECT \"OBJ#\", \"PROPERTY\" FROM \"IND$\" WHERE \"BO#\" = ?");
    ind.bind(1, tableObjn);
    while (ind.step()) {
        if (!(ind.i64(1) & 1)) continue;
        std::vector<int> icols;
        SqlStmt c(db, "SELECT \"INTCOL#\" FROM \"ICOL$\" WHERE \"OBJ#\" = ? ORDER BY \"POS#\"");
        c.bind(1, ind.i64(0));
        while (c.step()) icols.push_back(static_cast<int>(c.i64(0)));
        if (icols == cols) return ind.i64(0);
    }
    return std::nullopt;
}

bool madeForConstraint(sqlite3* db, int64_t indexObjn) {
    SqlStmt prop(db, "SELECT \"PROPERTY\" FROM \"IND$\" WHERE \"OBJ#\" = ?");
    prop.bind(1, indexObjn);
    // Bit 0x1000 is set by createIndexObject when a constraint name is passed.
    return prop.step() && (prop.i64(0) & 0x1000);
}

// Creates the index object and its SQLite index.
int64_t createIndexObject(sqlite3* db, const cat::TableMeta& t, int64_t ownerId, const std::string& name,
                          const std::vector<int>& cols, bool unique, const PhysicalAttributes& attrs, int pos,
                          const std::string& constraintName) {
    // The name is checked first, so a name in use reports 955 even when the column list is also
    // indexed.
    if (cat::findIndex(db, ownerId, name)) throw oraErrorAt(pos, 955);
    // The same column list may not be indexed twice.
    SqlStmt existing(db, "SELECT \"OBJ#\" FROM \"IND$\" WHERE \"BO#\" = ?");
    existing.bind(1, t.objn);
    while (existing.step()) {
        std::vector<int> icols;
        SqlStmt c(db, "SELECT \"INTCOL#\" FROM \"ICOL$\" WHERE \"OBJ#\" = ? ORDER BY \"POS#\"");
        c.bind(1, existing.i64(0));
        while (c.step()) icols.push_back(static_cast<int>(c.i64(0)));
        if (icols == cols) throw oraErrorAt(pos, 1408);
    }
    // The tablespace is resolved before the object row is created, so an unknown tablespace fails
    // before any object is written.
    int64_t ts = tablespaceNumber(db, attrs.tablespace, ownerId, pos);
    int64_t objn = cat::createObject(db, ownerId, name, cat::kObjIndex);
    cat::IndexDefinition ind;
    ind.objn = objn;
    ind.tableObjn = t.objn;
    ind.ts = ts;
    // Each key column stores both its INTCOL# and the column's colNo.
    for (int ic : cols) ind.columns.emplace_back(ic, colByInt(t, ic)->colNo);
    ind.pctFree = attrs.pctFree;
    // INITRANS is raised to at least 2, so INITRANS 1 is stored as 2.
    ind.iniTrans = std::max<int64_t>(2, attrs.iniTrans);
    ind.maxTrans = attrs.maxTrans;
    ind.property = (unique ? 1 : 0) | (constraintName.empty() ? 0 : 0x1000);
    cat::insertIndex(db, ind);
    // A temporary table's indexes, like the table, take space only in the sessions that use them.
    if (!isTemporaryTable(t)) insertSegment(db, objn, ownerId, ts, 6, attrs);
    // The SQLite index is named "I" plus the object number. dropIndex builds the same name to drop
    // it.
    std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                      sqlIdent("I" + std::to_string(objn)) + " ON " + sqlIdent(t.sqlName) + "(" +
                      indexColumns(t, cols) + ")";
    char* err = nullptr;
    if (int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err); rc != SQLITE_OK) {
        std::string msg = err ? err : "";
        sqlite3_free(err);
        // Any SQLite error text containing UNIQUE is taken as duplicate keys in existing rows.
        // That gives 2299 naming the constraint, or 1452 without one. Other failures go through
        // oraErrorFromSqlite.
        if (msg.find("UNIQUE") != std::string::npos) {
            if (!constraintName.empty()) throw oraErrorAt(pos, 2299, constraintName);
            throw oraErrorAt(pos, 1452);
        }
        throw oraErrorFromSqlite(rc, msg);
    }
    return objn;
}

// Only parses. The table is resolved and checked when the statement runs.
std::unique_ptr<Statement> compileCreateIndex(SessionContext& s, Parser& p, const std::vector<std::string>& binds,
                                              bool unique, bool bitmap) {
    auto target = targetName(s, p, "INDEX");
    p.expect("ON", 969);
    int tablePos = p.peek().pos;
    auto table = p.qualifiedName();
    auto cols = columnList(p);
    PhysicalAttributes attrs;
    parsePhysicalAttributes(p, attrs);
    p.expectEnd();
    return std::make_unique<ActionStatement>(
        kStmtCreate, kFnCreateIndex, binds,
        [&s, target, table, tablePos, cols, attrs, unique, bitmap](std::vector<Value>&) {
            // This precheck runs before runDdl, outside it.
            precheckTemporaryTable(s, table, tablePos);
            runDdl(s, [&] {
                sqlite3* db = s.db();
                Resolver r(db, s.userName(), s.userId(), s.currentSchema(), {});
                auto obj = r.lookupObject(table, tablePos);
                // Only tables can be indexed here. Any other object type fails with 1702.
                if (obj.type != cat::kObjTable) throw oraErrorAt(tablePos, 1702);
                r.requirePrivilege(obj, cat::kPrivIndex, tablePos);
                cat::TableMeta t = cat::loadTable(db, obj);
                // A table with namedStorage set fails with 1031.
                if (t.namedStorage) throw oraErrorAt(tablePos, 1031);
                checkTemporaryTableFree(s, t.objn, tablePos);
                std::vector<int> ic;
                // Column names become INTCOL#s in the order written. An unknown name is reported
                // at its own position.
                for (const auto& [name, pos] : cols) ic.push_back(intColOf(t, name, pos));
                // No constraint name is passed, so the index is not marked as made for a
                // constraint.
                int64_t objn = createIndexObject(db, t, target.ownerId, target.name, ic, unique, attrs, target.pos);
                // BITMAP only changes the recorded index type after creation. The SQLite index is
                // the same as for any other index.
                if (bitmap) { cat::setIndexType(db, objn, 2); }
            });
        });
}

void dropIndex(SessionContext& s, int64_t indexObjn, bool force, int pos) {
    sqlite3* db = s.db();
    {
        SqlStmt base(db, "SELECT \"BO#\" FROM \"IND$\" WHERE \"OBJ#\" = ?");
        base.bind(1, indexObjn);
        // An index whose table is a temporary table in use fails here, even with force set.
        if (base.step()) checkTemporaryTableFree(s, base.i64(0), pos);
    }
    if (!force) {
        if (madeForConstraint(db, indexObjn)) throw oraErrorAt(pos, 2429);
        // An index created on its own that a key has taken for its own.
        SqlStmt base(db, "SELECT \"BO#\" FROM \"IND$\" WHERE \"OBJ#\" = ?");
        base.bind(1, indexObjn);
        if (base.step()) {
            // An index whose columns exactly match a primary or unique key is refused too, even if
            // it was created on its own.
            for (const auto& c : cat::tableConstraints(db, base.i64(0)))
                if ((c.type == cat::kConPrimaryKey || c.type == cat::kConUnique) &&
                    uniqueIndexOn(db, base.i64(0), c.cols) == indexObjn)
                    throw oraErrorAt(pos, 2429);
        }
    }
    // Catalog rows go first. IF EXISTS keeps the drop from failing when there is no SQLite index
    // of that name.
    cat::deleteObjectRows(db, indexObjn);
    execSql(db, "DROP INDEX IF EXISTS " + sqlIdent("I" + std::to_string(indexObjn)));
}

std::unique_ptr<Statement> compileAlterIndex(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    // Physical attributes of an index: INITRANS, MAXTRANS and STORAGE.
    int pos = p.peek().pos;
    auto parts = p.qualifiedName();
    PhysicalAttributes attrs;
    // Position of the first attribute, where the attribute errors below point.
    int at = p.peek().pos;
    parsePhysicalAttributes(p, attrs);
    // The index altered, or ORA-01418; ORA-01031 without the right to alter it.
    auto findTarget = [&s, parts, pos] {
        sqlite3* db = s.db();
        std::string owner = parts.size() > 1 ? parts[0] : s.currentSchema();
        auto ownerId = cat::userIdByName(db, owner);
        auto idx = ownerId ? cat::findIndex(db, *ownerId, parts.back()) : std::nullopt;
        if (!idx || parts.size() > 2) throw oraErrorAt(pos, 1418);
        if (idx->ownerId != s.userId() && !cat::hasSystemPrivilege(db, s.userId(), "ALTER ANY INDEX"))
            throw oraErrorAt(pos, 1031);
        return *idx;
    };
    // given holds a bit for each attribute parsed, so zero means none was given.
    if (attrs.given == 0) {
        // REBUILD, COALESCE and the like: nothing to do on this storage, once
        // the index is there.
        while (!p.atEnd() && !p.peek().isOp(";")) p.next();
        p.expectEnd();
        return std::make_unique<ActionStatement>(kStmtAlter, kFnAlterIndex, binds,
                                                 [findTarget](std::vector<Value>&) { findTarget(); });
    }
    // PCTFREE and TABLESPACE take a REBUILD; a built segment keeps its first extent.
    if (attrs.given & (attrs.kPctFree | attrs.kPctUsed | attrs.kTablespace)) throw oraErrorAt(at, 2243);
    if (attrs.given & (attrs.kInitial | attrs.kMinExtents)) throw oraErrorAt(at, 2203);
    p.expectEnd();
    return std::make_unique<ActionStatement>(
        kStmtAlter, kFnAlterIndex, binds, [&s, findTarget, attrs](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                auto idx = std::optional<cat::ObjectMeta>(findTarget());
                // Only attributes that were given become values. The others are passed as empty
                // optionals.
                auto named = [&attrs](unsigned bit, int64_t v) {
                    return attrs.given & bit ? std::optional<int64_t>(v) : std::nullopt;
                };
                cat::setIndexTransactions(db, idx->objn, named(attrs.kIniTrans, attrs.iniTrans),
                                          named(attrs.kMaxTrans, attrs.maxTrans));
                SqlStmt d(db, "SELECT \"DATAOBJ#\" FROM \"IND$\" WHERE \"OBJ#\" = ?");
                d.bind(1, idx->objn);
                // Storage is altered only when the index row has a DATAOBJ#. A NULL one skips the
                // segment.
                if (d.step() && !d.isNull(0)) alterSegmentStorage(db, d.i64(0), attrs);
                cat::touchObject(db, idx->objn);
            });
        });
}

}  // namespace orvixdb::sql
