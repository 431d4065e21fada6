// Global temporary tables: each session's TEMP copy of the shared definition,
// made or remade on use, and the checks that keep DDL off tables in use.
#include "temporary_tables.h"

#include <cctype>
#include <optional>
#include <string>
#include <utility>

#include "connection_state.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "orvixdb/statement.h"
#include "orvixdb/text.h"
#include "resolver.h"

namespace orvixdb::sql {

namespace {

std::string tableName(int64_t objn) { return "T" + std::to_string(objn); }

struct SchemaRow {
    std::string type, sql;
};

// The shared file's definition of the table: the table, its indexes and
// its triggers, in a fixed order.
std::vector<SchemaRow> sharedDefinition(sqlite3* db, int64_t objn) {
    std::vector<SchemaRow> rows;
    SqlStmt s(db, "SELECT type, sql FROM main.sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL "
                  "ORDER BY CASE type WHEN 'table' THEN 0 WHEN 'index' THEN 1 ELSE 2 END, name");
    s.bind(1, tableName(objn));
    while (s.step()) rows.push_back({s.text(0), s.text(1)});
    return rows;
}

std::string definitionKey(const std::vector<SchemaRow>& rows) {
    std::string key;
    for (const auto& r : rows) key += r.sql + ";\n";
    return key;
}

bool copyExists(sqlite3* db, int64_t objn) {
    SqlStmt s(db, "SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND name = ?");
    s.bind(1, tableName(objn));
    return s.step();
}

// Position just after the keyword that follows CREATE [UNIQUE] in a schema
// row's text; npos when absent.
size_t afterKeyword(const std::string& sql, const char* keyword) {
    std::string head = upperAscii(sql.substr(0, 40));
    size_t at = head.find(keyword);
    return at == std::string::npos ? at : at + std::string(keyword).size();
}

// The TEMP form of a schema row: the table and its triggers in TEMP, its
// indexes named in TEMP (they then index the TEMP table).
std::string tempForm(const SchemaRow& r) {
    if (r.type == "table") {
        size_t at = afterKeyword(r.sql, "CREATE ");
        return at == std::string::npos ? std::string() : r.sql.substr(0, at) + "TEMP " + r.sql.substr(at);
    }
    if (r.type == "trigger") {
        size_t at = afterKeyword(r.sql, "CREATE ");
        return at == std::string::npos ? std::string() : r.sql.substr(0, at) + "TEMP " + r.sql.substr(at);
    }
    if (r.type == "index") {
        size_t at = afterKeyword(r.sql, "INDEX ");
        if (at == std::string::npos) return {};
        return r.sql.substr(0, at) + "temp." + r.sql.substr(at);
    }
    return {};
}

void makeCopy(sqlite3* db, int64_t objn, const std::vector<SchemaRow>& rows, bool preserveRows) {
    for (const auto& r : rows) {
        std::string sql = tempForm(r);
        if (!sql.empty()) execSql(db, sql);
    }
    auto& conn = connectionState(db);
    conn.temporaryCopies[objn] = {definitionKey(rows), preserveRows};
    // An idle statement prepared while there was no copy names the shared table.
    conn.clearCache();
}

void dropCopy(sqlite3* db, int64_t objn) { execSql(db, "DROP TABLE temp." + sqlIdent(tableName(objn))); }

bool preservesRows(sqlite3* db, int64_t objn) {
    SqlStmt s(db, "SELECT \"PROPERTY\" FROM \"TAB$\" WHERE \"OBJ#\" = ?");
    s.bind(1, objn);
    return s.step() && (s.i64(0) & cat::kPropPreserveRows) != 0;
}

}  // namespace

bool temporaryCopyHasRows(sqlite3* db, int64_t objn) {
    if (!copyExists(db, objn)) return false;
    SqlStmt s(db, "SELECT EXISTS (SELECT 1 FROM temp." + sqlIdent(tableName(objn)) + ")");
    return s.step() && s.i64(0) != 0;
}

void useTemporaryTable(sqlite3* db, const cat::TableMeta& t) {
    if (!isTemporaryTable(t)) return;
    auto& conn = connectionState(db);
    if (conn.ddlDepth > 0) return;
    auto rows = sharedDefinition(db, t.objn);
    if (rows.empty()) return;
    std::string key = definitionKey(rows);
    auto it = conn.temporaryCopies.find(t.objn);
    if (copyExists(db, t.objn)) {
        if (it != conn.temporaryCopies.end() && it->second.definition == key) return;
        // A copy with rows is never remade: DDL waits until no session uses the table.
        if (temporaryCopyHasRows(db, t.objn)) return;
        dropCopy(db, t.objn);
    }
    makeCopy(db, t.objn, rows, (t.property & cat::kPropPreserveRows) != 0);
}

void ensureTemporaryCopies(sqlite3* db, const std::vector<int64_t>& tables) {
    auto& conn = connectionState(db);
    if (conn.ddlDepth > 0) return;
    for (int64_t objn : tables) {
        if (copyExists(db, objn)) continue;
        auto rows = sharedDefinition(db, objn);
        if (rows.empty()) throw oraError(942);
        makeCopy(db, objn, rows, preservesRows(db, objn));
    }
}

void checkTemporaryTableFree(SessionContext& s, int64_t tableObjn, int pos) {
    SqlStmt p(s.db(), "SELECT \"PROPERTY\" FROM \"TAB$\" WHERE \"OBJ#\" = ?");
    p.bind(1, tableObjn);
    if (!p.step() || (p.i64(0) & cat::kPropTemporary) == 0) return;
    if (s.temporaryTableInUse(tableObjn, true)) throw oraErrorAt(pos, 14452);
}

namespace {
void precheckObject(SessionContext& s, int64_t tableObjn, int pos) {
    SqlStmt p(s.db(), "SELECT \"PROPERTY\" FROM \"TAB$\" WHERE \"OBJ#\" = ?");
    p.bind(1, tableObjn);
    if (!p.step() || (p.i64(0) & cat::kPropTemporary) == 0) return;
    if (s.temporaryTableInUse(tableObjn, false)) throw oraErrorAt(pos, 14452);
}
}  // namespace

void precheckTemporaryTable(SessionContext& s, const std::vector<std::string>& name, int pos) {
    Resolver r(s.db(), s.userName(), s.userId(), s.currentSchema(), {});
    std::optional<cat::ObjectMeta> obj;
    try {
        obj = r.lookupObject(name, pos);
    } catch (const OraError&) {
        return;
    }
    if (obj->type == cat::kObjTable) precheckObject(s, obj->objn, pos);
}

void precheckTemporaryIndex(SessionContext& s, const std::vector<std::string>& indexName, int pos) {
    auto owner = cat::userIdByName(s.db(), indexName.size() > 1 ? indexName[0] : s.currentSchema());
    if (!owner) return;
    auto idx = cat::findIndex(s.db(), *owner, indexName.back());
    if (!idx) return;
    SqlStmt base(s.db(), "SELECT \"BO#\" FROM \"IND$\" WHERE \"OBJ#\" = ?");
    base.bind(1, idx->objn);
    if (base.step()) precheckObject(s, base.i64(0), pos);
}

TemporaryCopiesAside::TemporaryCopiesAside(sqlite3* db) : db_(db) {
    auto& conn = connectionState(db);
    if (conn.ddlDepth++ > 0) return;
    for (const auto& [objn, copy] : conn.temporaryCopies) {
        if (!copyExists(db, objn) || temporaryCopyHasRows(db, objn)) continue;
        dropCopy(db, objn);
        aside_.push_back(objn);
    }
}

TemporaryCopiesAside::~TemporaryCopiesAside() {
    auto& conn = connectionState(db_);
    --conn.ddlDepth;
    for (int64_t objn : aside_) {
        try {
            auto rows = sharedDefinition(db_, objn);
            if (rows.empty()) {
                conn.temporaryCopies.erase(objn);  // the table is gone
                continue;
            }
            makeCopy(db_, objn, rows, preservesRows(db_, objn));
        } catch (const OraError&) {
            // Made again on the next statement that names the table.
            conn.temporaryCopies.erase(objn);
        }
    }
}

}  // namespace orvixdb::sql

namespace orvixdb {

void deleteTransactionTemporaryRows(sqlite3* db) {
    auto& conn = sql::connectionState(db);
    for (const auto& [objn, copy] : conn.temporaryCopies) {
        if (copy.preserveRows || !sql::temporaryCopyHasRows(db, objn)) continue;
        execSql(db, "DELETE FROM temp." + sqlIdent("T" + std::to_string(objn)));
    }
}

}  // namespace orvixdb
