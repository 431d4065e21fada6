// Dictionary rows of triggers: TRIGGER$ holds the header, the WHEN condition
// and the body; TRIGGERCOL$ the columns of UPDATE OF.
#include "dictionary.h"
#include "dictionary_writes.h"
#include "orvixdb/sqlite_util.h"

namespace orvixdb::cat {

namespace {

// TRIGGERCOL$.TYPE# bit: the column is named in the UPDATE OF list.
constexpr int64_t kTriggerColumnList = 1024;

}  // namespace

void replaceTrigger(sqlite3* db, int64_t objn, const TriggerMeta& m) {
    int64_t enabled = 1;
    {
        SqlStmt old(db, "SELECT \"ENABLED\" FROM \"TRIGGER$\" WHERE \"OBJ#\" = ?");
        old.bind(1, objn);
        if (old.step()) enabled = old.i64(0);
    }
    runSql(db, "DELETE FROM \"TRIGGER$\" WHERE \"OBJ#\" = ?", objn);
    runSql(db, "DELETE FROM \"TRIGGERCOL$\" WHERE \"OBJ#\" = ?", objn);
    SqlStmt ins(db,
                "INSERT INTO \"TRIGGER$\"(\"OBJ#\", \"TYPE#\", \"UPDATE$\", \"INSERT$\", \"DELETE$\", \"BASEOBJECT\", "
                "\"REFOLDNAME\", \"REFNEWNAME\", \"DEFINITION\", \"WHENCLAUSE\", \"ACTION#\", \"ACTIONSIZE\", "
                "\"ENABLED\", \"PROPERTY\", \"SYS_EVTS\", \"NTTRIGCOL\", \"NTTRIGATT\", \"ACTIONLINENO\") "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 1)");
    ins.bind(1, objn).bind(2, m.type).bind(3, m.onUpdate ? 1 : 0).bind(4, m.onInsert ? 1 : 0);
    ins.bind(5, m.onDelete ? 1 : 0).bind(6, m.baseObjn);
    ins.bindText(7, m.refOld).bindText(8, m.refNew).bindText(9, m.definition).bindText(10, m.when);
    ins.bindText(11, m.action).bind(12, static_cast<int64_t>(m.action.size())).bind(13, enabled);
    ins.run();
    int position = 0;
    for (int intcol : m.updateColumns) {
        int64_t colNo = intcol;
        SqlStmt c(db, "SELECT \"COL#\" FROM \"COL$\" WHERE \"OBJ#\" = ? AND \"INTCOL#\" = ?");
        c.bind(1, m.baseObjn).bind(2, intcol);
        if (c.step()) colNo = c.i64(0);
        runSql(db, "INSERT INTO \"TRIGGERCOL$\" VALUES (?, ?, ?, ?, ?)", objn, colNo, kTriggerColumnList, ++position,
               static_cast<int64_t>(intcol));
    }
}

void setTriggerEnabled(sqlite3* db, int64_t objn, bool enabled) {
    runSql(db, "UPDATE \"TRIGGER$\" SET \"ENABLED\" = ? WHERE \"OBJ#\" = ?", static_cast<int64_t>(enabled ? 1 : 0),
           objn);
}

void setTableTriggersEnabled(sqlite3* db, int64_t tableObjn, bool enabled) {
    runSql(db, "UPDATE \"TRIGGER$\" SET \"ENABLED\" = ? WHERE \"BASEOBJECT\" = ?",
           static_cast<int64_t>(enabled ? 1 : 0), tableObjn);
}

bool hasEnabledTriggers(sqlite3* db, int64_t tableObjn) {
    SqlStmt s(db, "SELECT 1 FROM \"TRIGGER$\" WHERE \"BASEOBJECT\" = ? AND \"ENABLED\" <> 0 LIMIT 1");
    s.bind(1, tableObjn);
    return s.step();
}

std::vector<int64_t> tableTriggers(sqlite3* db, int64_t tableObjn) {
    std::vector<int64_t> out;
    SqlStmt s(db, "SELECT \"OBJ#\" FROM \"TRIGGER$\" WHERE \"BASEOBJECT\" = ? ORDER BY \"OBJ#\"");
    s.bind(1, tableObjn);
    while (s.step()) out.push_back(s.i64(0));
    return out;
}

namespace {

std::vector<TriggerDef> loadTriggers(sqlite3* db, const char* column, int64_t value) {
    std::vector<TriggerDef> out;
    SqlStmt s(
        db,
        "SELECT t.\"OBJ#\", u.\"NAME\", o.\"NAME\", o.\"STATUS\", t.\"ENABLED\", t.\"TYPE#\", t.\"INSERT$\", "
        "t.\"UPDATE$\", t.\"DELETE$\", t.\"REFOLDNAME\", t.\"REFNEWNAME\", t.\"WHENCLAUSE\", t.\"ACTION#\", "
        "t.\"BASEOBJECT\" "
        "FROM \"TRIGGER$\" t JOIN \"OBJ$\" o ON o.\"OBJ#\" = t.\"OBJ#\" JOIN \"USER$\" u ON u.\"USER#\" = o.\"OWNER#\" "
        "WHERE t.\"" +
            std::string(column) + "\" = ? ORDER BY t.\"OBJ#\"");
    s.bind(1, value);
    while (s.step()) {
        TriggerDef d;
        d.objn = s.i64(0);
        d.owner = s.text(1);
        d.name = s.text(2);
        d.status = static_cast<int>(s.i64(3));
        d.enabled = s.i64(4) != 0;
        d.meta.type = static_cast<int>(s.i64(5));
        d.meta.onInsert = s.i64(6) != 0;
        d.meta.onUpdate = s.i64(7) != 0;
        d.meta.onDelete = s.i64(8) != 0;
        d.meta.baseObjn = s.i64(13);
        d.meta.refOld = s.text(9);
        d.meta.refNew = s.text(10);
        d.meta.when = s.text(11);
        d.meta.action = s.text(12);
        out.push_back(std::move(d));
    }
    for (auto& d : out) {
        SqlStmt c(db, "SELECT \"INTCOL#\" FROM \"TRIGGERCOL$\" WHERE \"OBJ#\" = ? ORDER BY \"POSITION#\"");
        c.bind(1, d.objn);
        while (c.step()) d.meta.updateColumns.push_back(static_cast<int>(c.i64(0)));
    }
    return out;
}

}  // namespace

std::vector<TriggerDef> loadTableTriggers(sqlite3* db, int64_t tableObjn) {
    return loadTriggers(db, "BASEOBJECT", tableObjn);
}

std::optional<TriggerDef> loadTrigger(sqlite3* db, int64_t objn) {
    auto all = loadTriggers(db, "OBJ#", objn);
    if (all.empty()) return std::nullopt;
    return std::move(all.front());
}

void deleteTrigger(sqlite3* db, int64_t objn) {
    runSql(db, "DELETE FROM \"TRIGGER$\" WHERE \"OBJ#\" = ?", objn);
    runSql(db, "DELETE FROM \"TRIGGERCOL$\" WHERE \"OBJ#\" = ?", objn);
    deleteObjectRows(db, objn);
}

}  // namespace orvixdb::cat
