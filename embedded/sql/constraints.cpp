// Builds the SQLite triggers that enforce NOT NULL, CHECK and referential
// constraints, from the catalog's rows of a table.
#include "constraints.h"

#include <set>
#include <string>
#include <vector>

#include "catalog/dictionary.h"
#include "ddl_support.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "statement_compilers.h"

namespace orvixdb::sql {

namespace {

std::string raise(const std::string& text) { return "SELECT RAISE(ABORT, " + sqlString(text) + ")"; }

// "NEW"."C1" = p."C3" AND ... for the column pairs of a referential constraint.
std::string pairs(const cat::TableMeta& child, const std::vector<int>& childCols, const std::string& childAlias,
                  const cat::TableMeta& parent, const std::vector<int>& parentCols, const std::string& parentAlias) {
    std::string out;
    for (size_t i = 0; i < childCols.size() && i < parentCols.size(); ++i) {
        const auto* c = colByInt(child, childCols[i]);
        const auto* p = colByInt(parent, parentCols[i]);
        if (!c || !p) continue;
        out += (out.empty() ? "" : " AND ") + childAlias + "." + sqlIdent(c->sqlName) + " = " + parentAlias + "." +
               sqlIdent(p->sqlName);
    }
    return out;
}

std::string notNullAll(const cat::TableMeta& t, const std::vector<int>& cols, const std::string& alias) {
    std::string out;
    for (int ic : cols) {
        const auto* c = colByInt(t, ic);
        if (c) out += (out.empty() ? "" : " AND ") + alias + "." + sqlIdent(c->sqlName) + " IS NOT NULL";
    }
    return out.empty() ? "1" : out;
}

std::vector<int> parentKeyCols(sqlite3* db, const cat::ConstraintMeta& fk) {
    for (const auto& c : cat::tableConstraints(db, fk.refTableObjn))
        if (c.conId == fk.refConId) return c.cols;
    return {};
}

}  // namespace

void rebuildConstraintTriggers(sqlite3* db, int64_t objn) {
    auto obj = cat::objectById(db, objn);
    if (!obj || obj->type != cat::kObjTable) return;
    cat::TableMeta t = cat::loadTable(db, *obj);
    if (t.namedStorage) return;
    const std::string table = sqlIdent(t.sqlName);
    const std::string base = "K" + std::to_string(objn);
    for (const char* suffix : {"_I", "_U", "_D", "_DA", "_UA"})
        execSql(db, "DROP TRIGGER IF EXISTS " + sqlIdent(base + suffix));

    std::vector<std::string> onInsert, onUpdate, beforeDelete, afterDelete;
    auto qualified = [&](const cat::TableMeta& x, const cat::ColumnMeta& c) {
        return "\"" + x.owner + "\".\"" + x.name + "\".\"" + c.name + "\"";
    };
    for (const auto& c : t.cols) {
        if (!c.notNull) continue;
        std::string col = "NEW." + sqlIdent(c.sqlName);
        onInsert.push_back(raise(oraErrorText(1400, qualified(t, c))) + " WHERE " + col + " IS NULL");
        onUpdate.push_back(raise(oraErrorText(1407, qualified(t, c))) + " WHERE " + col + " IS NULL");
    }
    for (const auto& con : cat::tableConstraints(db, objn)) {
        if (!con.enabled) continue;
        std::string name = con.owner + "." + con.name;
        if (con.type == cat::kConCheck) {
            std::string cond = translateStoredExpr(db, con.condition, &t, "NEW");
            std::string r = raise(oraErrorText(2290, con.owner, con.name)) + " WHERE NOT (" + cond + ")";
            onInsert.push_back(r);
            onUpdate.push_back(r);
        } else if (con.type == cat::kConReferential) {
            auto pobj = cat::objectById(db, con.refTableObjn);
            if (!pobj) continue;
            cat::TableMeta parent = cat::loadTable(db, *pobj);
            auto pcols = parentKeyCols(db, con);
            std::string r = raise(oraErrorText(2291, con.owner, con.name)) + " WHERE " +
                            notNullAll(t, con.cols, "NEW") + " AND NOT EXISTS (SELECT 1 FROM " +
                            sqlIdent(parent.sqlName) + " p WHERE " + pairs(t, con.cols, "NEW", parent, pcols, "p") +
                            ")";
            onInsert.push_back(r);
            onUpdate.push_back(r);
        }
    }
    // This table as the parent of referential constraints.
    for (const auto& fk : cat::referencingConstraints(db, objn)) {
        if (!fk.enabled) continue;
        auto cobj = cat::objectById(db, fk.tableObjn);
        if (!cobj) continue;
        cat::TableMeta child = cat::loadTable(db, *cobj);
        auto pcols = parentKeyCols(db, fk);
        std::string name = fk.owner + "." + fk.name;
        std::string childTable = sqlIdent(child.sqlName);
        std::string match = pairs(child, fk.cols, "c", t, pcols, "OLD");
        std::string childFound = raise(oraErrorText(2292, fk.owner, fk.name));
        if (fk.deleteRule == 1) {
            afterDelete.push_back("DELETE FROM " + childTable + " WHERE " + pairs(child, fk.cols, childTable, t, pcols, "OLD"));
        } else if (fk.deleteRule == 2) {
            std::string sets;
            for (int ic : fk.cols) {
                const auto* c = colByInt(child, ic);
                if (c) sets += (sets.empty() ? "" : ", ") + sqlIdent(c->sqlName) + " = NULL";
            }
            afterDelete.push_back("UPDATE " + childTable + " SET " + sets + " WHERE " +
                                  pairs(child, fk.cols, childTable, t, pcols, "OLD"));
        } else {
            beforeDelete.push_back(childFound + " WHERE EXISTS (SELECT 1 FROM " + childTable + " c WHERE " + match + ")");
        }
        std::string changed;
        for (int ic : pcols) {
            const auto* c = colByInt(t, ic);
            if (c) changed += (changed.empty() ? "" : " OR ") + std::string("OLD.") + sqlIdent(c->sqlName) +
                              " IS NOT NEW." + sqlIdent(c->sqlName);
        }
        onUpdate.push_back(childFound + " WHERE (" + changed + ") AND EXISTS (SELECT 1 FROM " + childTable + " c WHERE " +
                           match + ")");
    }
    auto create = [&](const std::string& suffix, const char* timing, const std::vector<std::string>& body) {
        if (body.empty()) return;
        std::string sql = "CREATE TRIGGER " + sqlIdent(base + suffix) + " " + timing + " ON " + table +
                          " FOR EACH ROW BEGIN ";
        for (const auto& b : body) sql += b + "; ";
        execSql(db, sql + "END");
    };
    create("_I", "BEFORE INSERT", onInsert);
    create("_U", "BEFORE UPDATE", onUpdate);
    create("_D", "BEFORE DELETE", beforeDelete);
    create("_DA", "AFTER DELETE", afterDelete);
}

void rebuildRelatedTriggers(sqlite3* db, int64_t objn) {
    std::set<int64_t> tables{objn};
    for (const auto& c : cat::tableConstraints(db, objn))
        if (c.type == cat::kConReferential) tables.insert(c.refTableObjn);
    for (const auto& c : cat::referencingConstraints(db, objn)) tables.insert(c.tableObjn);
    for (int64_t t : tables) rebuildConstraintTriggers(db, t);
}

}  // namespace orvixdb::sql
