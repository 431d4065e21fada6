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

void deleteTrigger(sqlite3* db, int64_t objn) {
    runSql(db, "DELETE FROM \"TRIGGER$\" WHERE \"OBJ#\" = ?", objn);
    runSql(db, "DELETE FROM \"TRIGGERCOL$\" WHERE \"OBJ#\" = ?", objn);
    deleteObjectRows(db, objn);
}

}  // namespace orvixdb::cat
