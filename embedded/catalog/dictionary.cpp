/*
 * Reads and writes the SYS base tables with one prepared SQLite statement per step. Each read
 * function holds a DictionaryRead, tagged with a kDc* value, for the length of the call. Object
 * lookups share one SELECT and one row reader, so loadTable and the synonym and sequence loaders
 * take their object numbers from findObject, findIndex, findTrigger or objectById. New object and
 * constraint numbers come from counters kept in PROPS$. insertConstraint writes the CON$, CDEF$
 * and CCOL$ rows that readConstraints joins back together, and deleteObjectRows ends by calling
 * deleteConstraint for each of the object's constraints.
 */
#include "dictionary.h"

#include <ctime>

#include "fixed_tables.h"
#include "orvixdb/functions.h"
#include "orvixdb/sqlite_util.h"
#include "orvixdb/types.h"
#include "privileges.h"
#include "row_cache.h"
#include "storage.h"

namespace orvixdb::cat {

int64_t nowSeconds() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar values before
    // dateFromParts combines the local wall-clock parts.
    return dateFromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Gives nullopt when no USER$ row has this NAME; the match is SQL "=", so the name must be spelled
// and cased as stored.
std::optional<int64_t> userIdByName(sqlite3* db, const std::string& name) {
    DictionaryRead counted(db, kDcUsernames);
    SqlStmt s(db, "SELECT \"USER#\" FROM \"USER$\" WHERE \"NAME\" = ?");
    s.bind(1, name);
    if (s.step()) return s.i64(0);
    return std::nullopt;
}

// A missing user gives an empty string, the same result as a user whose name is empty.
std::string userNameById(sqlite3* db, int64_t userId) {
    DictionaryRead counted(db, kDcUsers);
    SqlStmt s(db, "SELECT \"NAME\" FROM \"USER$\" WHERE \"USER#\" = ?");
    s.bind(1, userId);
    return s.step() ? s.text(0) : std::string();
}

// SYS is answered without a query; any other user is a DBA only if kDbaRole is among the ids
// granteesOf returns for it.
bool isDba(sqlite3* db, int64_t userId) {
    if (userId == kSysUserId) return true;
    for (auto id : granteesOf(db, userId))
        if (id == kDbaRole) return true;
    return false;
}

// The column indexes must follow kObjSelect's select list: OBJ#, OWNER#, NAME, TYPE#, STATUS, then
// the owner's name.
static ObjectMeta readObject(SqlStmt& s) {
    ObjectMeta m;
    m.objn = s.i64(0);
    m.ownerId = s.i64(1);
    m.name = s.text(2);
    m.type = static_cast<int>(s.i64(3));
    m.status = static_cast<int>(s.i64(4));
    m.owner = s.text(5);
    return m;
}

// Ends in a space so each caller can append its WHERE clause directly.
static const char* kObjSelect =
    "SELECT o.\"OBJ#\", o.\"OWNER#\", o.\"NAME\", o.\"TYPE#\", o.\"STATUS\", u.\"NAME\" "
    "FROM \"OBJ$\" o JOIN \"USER$\" u ON u.\"USER#\" = o.\"OWNER#\" ";

// Namespace 1 with no SUBNAME leaves out indexes (4), triggers created in namespace 3, and
// partition rows, which carry a SUBNAME.
std::optional<ObjectMeta> findObject(sqlite3* db, int64_t ownerId, const std::string& name) {
    DictionaryRead counted(db, kDcObjects);
    SqlStmt s(db, std::string(kObjSelect) +
                      "WHERE o.\"OWNER#\" = ? AND o.\"NAME\" = ? AND o.\"NAMESPACE\" = 1 AND o.\"SUBNAME\" IS NULL");
    s.bind(1, ownerId).bind(2, name);
    if (s.step()) return readObject(s);
    return std::nullopt;
}

// The TYPE# test is needed because namespace 1 also holds tables, views and other objects that may
// share the trigger's name.
std::optional<ObjectMeta> findTrigger(sqlite3* db, int64_t ownerId, const std::string& name) {
    DictionaryRead counted(db, kDcObjects);
    // Files made before triggers had a namespace of their own keep them in 1.
    SqlStmt s(db, std::string(kObjSelect) + "WHERE o.\"OWNER#\" = ? AND o.\"NAME\" = ? AND o.\"TYPE#\" = " +
                      std::to_string(kObjTrigger) + " AND o.\"NAMESPACE\" IN (1, 3)");
    s.bind(1, ownerId).bind(2, name);
    if (s.step()) return readObject(s);
    return std::nullopt;
}

// Namespace 4 is the one createObject gives to indexes.
std::optional<ObjectMeta> findIndex(sqlite3* db, int64_t ownerId, const std::string& name) {
    DictionaryRead counted(db, kDcObjects);
    SqlStmt s(db, std::string(kObjSelect) + "WHERE o.\"OWNER#\" = ? AND o.\"NAME\" = ? AND o.\"NAMESPACE\" = 4");
    s.bind(1, ownerId).bind(2, name);
    if (s.step()) return readObject(s);
    return std::nullopt;
}

// No namespace or SUBNAME filter, so partitions, indexes and triggers are all found by number.
std::optional<ObjectMeta> objectById(sqlite3* db, int64_t objn) {
    DictionaryRead counted(db, kDcObjectIds);
    SqlStmt s(db, std::string(kObjSelect) + "WHERE o.\"OBJ#\" = ?");
    s.bind(1, objn);
    if (s.step()) return readObject(s);
    return std::nullopt;
}

// Fixed objects return early with fixedTableMeta. Otherwise the ObjectMeta part is copied in, then
// tables read TAB$ and views read VIEW$. Columns are read for every type. Example: table 30012
// without the named-storage bit gets sqlName "T30012".
TableMeta loadTable(sqlite3* db, const ObjectMeta& obj) {
    DictionaryRead counted(db, kDcObjects);
    if (isFixedObject(obj.objn)) return fixedTableMeta(obj);
    TableMeta t;
    static_cast<ObjectMeta&>(t) = obj;
    if (obj.type == kObjTable) {
        SqlStmt p(db, "SELECT \"PROPERTY\" FROM \"TAB$\" WHERE \"OBJ#\" = ?");
        p.bind(1, obj.objn);
        // With no TAB$ row, property stays 0, so the table is treated as stored under "T<obj#>".
        if (p.step()) {
            t.property = p.i64(0);
            t.namedStorage = (t.property & kPropNamedStorage) != 0;
        }
        t.sqlName = t.namedStorage ? obj.name : "T" + std::to_string(obj.objn);
    } else if (obj.type == kObjView) {
        SqlStmt v(db, "SELECT \"TEXT\" FROM \"VIEW$\" WHERE \"OBJ#\" = ?");
        v.bind(1, obj.objn);
        if (v.step()) t.viewText = v.text(0);
    }
    SqlStmt c(db,
              "SELECT \"COL#\", \"NAME\", \"TYPE#\", \"LENGTH\", \"PRECISION#\", \"SCALE\", \"NULL$\", \"DEFAULT$\", \"INTCOL#\" "
              "FROM \"COL$\" WHERE \"OBJ#\" = ? ORDER BY \"COL#\"");
    c.bind(1, obj.objn);
    while (c.step()) {
        ColumnMeta m;
        m.colNo = static_cast<int>(c.i64(0));
        m.name = c.text(1);
        m.type = static_cast<int>(c.i64(2));
        m.length = static_cast<int>(c.i64(3));
        // NULL precision or scale become -1, the ColumnMeta value for NULL.
        m.precision = c.isNull(4) ? -1 : static_cast<int>(c.i64(4));
        m.scale = c.isNull(5) ? -1 : static_cast<int>(c.i64(5));
        m.notNull = c.i64(6) != 0;
        m.defaultText = c.text(7);
        m.intColNo = static_cast<int>(c.i64(8));
        // Uses INTCOL#, not COL#: a column with COL# 2 and INTCOL# 3, renumbered after a drop,
        // still maps to "C3".
        m.sqlName = t.namedStorage ? m.name : "C" + std::to_string(m.intColNo);
        t.cols.push_back(std::move(m));
    }
    return t;
}

std::optional<std::pair<std::string, std::string>> synonymTarget(sqlite3* db, int64_t objn) {
    DictionaryRead counted(db, kDcObjects);
    SqlStmt s(db, "SELECT \"OWNER\", \"NAME\" FROM \"SYN$\" WHERE \"OBJ#\" = ?");
    s.bind(1, objn);
    if (s.step()) return std::make_pair(s.text(0), s.text(1));
    return std::nullopt;
}

std::optional<SequenceMeta> loadSequence(sqlite3* db, int64_t objn) {
    DictionaryRead counted(db, kDcSequences);
    SqlStmt s(db,
              "SELECT \"INCREMENT$\", \"MINVALUE\", \"MAXVALUE\", \"CYCLE#\", \"ORDER$\", \"CACHE\", \"HIGHWATER\" "
              "FROM \"SEQ$\" WHERE \"OBJ#\" = ?");
    s.bind(1, objn);
    if (!s.step()) return std::nullopt;
    SequenceMeta m;
    m.objn = objn;
    m.increment = s.i64(0);
    m.minValue = s.text(1);
    m.maxValue = s.text(2);
    m.cycle = s.i64(3) != 0;
    m.order = s.i64(4) != 0;
    m.cache = s.i64(5);
    m.highwater = s.i64(6);
    return m;
}

// The where text must contain exactly one "?", which is bound to key. CCOL$ is read in a second
// pass, after the CDEF$ rows are collected, so only one statement is being stepped at a time. NULL
// ROBJ#, RCON# and REFACT become 0.
static std::vector<ConstraintMeta> readConstraints(sqlite3* db, const std::string& where, int64_t key) {
    std::vector<ConstraintMeta> out;
    SqlStmt s(db,
              "SELECT d.\"CON#\", u.\"NAME\", c.\"NAME\", d.\"TYPE#\", d.\"OBJ#\", d.\"ROBJ#\", d.\"RCON#\", "
              "d.\"REFACT\", d.\"CONDITION\", d.\"ENABLED\", d.\"DEFER\" "
              "FROM \"CDEF$\" d JOIN \"CON$\" c ON c.\"CON#\" = d.\"CON#\" JOIN \"USER$\" u ON u.\"USER#\" = c.\"OWNER#\" "
              "WHERE " + where + " ORDER BY d.\"CON#\"");
    s.bind(1, key);
    while (s.step()) {
        ConstraintMeta m;
        m.conId = s.i64(0);
        m.owner = s.text(1);
        m.name = s.text(2);
        m.type = static_cast<int>(s.i64(3));
        m.tableObjn = s.i64(4);
        m.refTableObjn = s.isNull(5) ? 0 : s.i64(5);
        m.refConId = s.isNull(6) ? 0 : s.i64(6);
        m.deleteRule = s.isNull(7) ? 0 : static_cast<int>(s.i64(7));
        m.condition = s.text(8);
        m.enabled = !s.isNull(9);
        // Bit 0x8 of DEFER is the generated-name flag that insertConstraint sets.
        m.generatedName = (s.i64(10) & 0x8) != 0;
        out.push_back(std::move(m));
    }
    for (auto& m : out) {
        // Check and NOT NULL rows have a NULL POS#, which SQLite sorts first, so their columns
        // come out in INTCOL# order.
        SqlStmt c(db, "SELECT \"INTCOL#\" FROM \"CCOL$\" WHERE \"CON#\" = ? ORDER BY \"POS#\", \"INTCOL#\"");
        c.bind(1, m.conId);
        while (c.step()) m.cols.push_back(static_cast<int>(c.i64(0)));
    }
    return out;
}

std::vector<ConstraintMeta> tableConstraints(sqlite3* db, int64_t tableObjn) {
    DictionaryRead counted(db, kDcConstraints);
    return readConstraints(db, "d.\"OBJ#\" = ?", tableObjn);
}

std::vector<ConstraintMeta> referencingConstraints(sqlite3* db, int64_t tableObjn) {
    DictionaryRead counted(db, kDcConstraints);
    // Matches on ROBJ#, so a table's own self-referencing foreign keys are included.
    return readConstraints(db, "d.\"TYPE#\" = " + std::to_string(kConReferential) + " AND d.\"ROBJ#\" = ?", tableObjn);
}

// Resolves the name to a CON# first; if CON$ has the name but CDEF$ has no row, the result is
// still nullopt.
std::optional<ConstraintMeta> findConstraint(sqlite3* db, int64_t ownerId, const std::string& name) {
    DictionaryRead counted(db, kDcConstraints);
    SqlStmt s(db, "SELECT \"CON#\" FROM \"CON$\" WHERE \"OWNER#\" = ? AND \"NAME\" = ?");
    s.bind(1, ownerId).bind(2, name);
    if (!s.step()) return std::nullopt;
    auto v = readConstraints(db, "d.\"CON#\" = ?", s.i64(0));
    if (v.empty()) return std::nullopt;
    return v.front();
}

// Hands out the larger of the stored value and floor, and stores that plus one. Example: with no
// row and floor 30000 it returns 30000 and inserts "30001"; with "25" stored and floor 1000 it
// returns 1000 and stores "1001". The INSERT runs only when the UPDATE changed no row.
static int64_t nextCounter(sqlite3* db, const char* name, int64_t floor) {
    SqlStmt s(db, "SELECT \"VALUE$\" FROM \"PROPS$\" WHERE \"NAME\" = ?");
    s.bind(1, name);
    int64_t v = floor;
    if (s.step()) v = std::max<int64_t>(floor, std::stoll(s.text(0)));
    SqlStmt u(db, "UPDATE \"PROPS$\" SET \"VALUE$\" = ? WHERE \"NAME\" = ?");
    u.bind(1, std::to_string(v + 1)).bind(2, name);
    u.run();
    if (sqlite3_changes(db) == 0) {
        SqlStmt i(db, "INSERT INTO \"PROPS$\"(\"NAME\", \"VALUE$\", \"COMMENT$\") VALUES (?, ?, 'internal counter')");
        i.bind(1, name).bind(2, std::to_string(v + 1));
        i.run();
    }
    return v;
}

int64_t nextObjectNumber(sqlite3* db) { return nextCounter(db, "NEXT_OBJECT#", 30000); }
int64_t nextConstraintNumber(sqlite3* db) { return nextCounter(db, "NEXT_CON#", 1000); }

int64_t createObject(sqlite3* db, int64_t ownerId, const std::string& name, int type, int64_t flags) {
    int64_t objn = nextObjectNumber(db);
    int64_t now = nowSeconds();
    // Indexes go in namespace 4 and triggers in 3, matching findIndex and findTrigger; everything
    // else goes in 1.
    int ns = type == kObjIndex ? 4 : type == kObjTrigger ? 3 : 1;
    // Only types with a segment get a DATAOBJ#, equal to the object number; others get NULL.
    bool hasSegment = type == kObjTable || type == kObjIndex || type == 19;  // 19: table partition
    SqlStmt s(db,
              "INSERT INTO \"OBJ$\"(\"OBJ#\", \"DATAOBJ#\", \"OWNER#\", \"NAME\", \"NAMESPACE\", \"TYPE#\", \"CTIME\", "
              "\"MTIME\", \"STIME\", \"STATUS\", \"FLAGS\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)");
    s.bind(1, objn);
    if (hasSegment) s.bind(2, objn); else s.bindNull(2);
    s.bind(3, ownerId).bind(4, name).bind(5, ns).bind(6, type).bind(7, now).bind(8, now).bind(9, now).bind(10, flags);
    s.run();
    return objn;
}

void touchObject(sqlite3* db, int64_t objn) {
    SqlStmt s(db, "UPDATE \"OBJ$\" SET \"MTIME\" = ? WHERE \"OBJ#\" = ?");
    s.bind(1, nowSeconds()).bind(2, objn);
    s.run();
}

void deleteObjectRows(sqlite3* db, int64_t objn) {
    // dropSegment runs before any row is deleted.
    dropSegment(db, objn);
    for (const char* t : {"OBJ$", "TAB$", "COL$", "COM$", "SEQ$", "SYN$", "VIEW$", "IND$", "OBJAUTH$", "HIST_HEAD$",
                          "TABPART$", "PARTOBJ$", "PARTCOL$", "SOURCE$", "ERROR$", "TRIGGER$", "TRIGGERCOL$"}) {
        SqlStmt s(db, std::string("DELETE FROM ") + sqlIdent(t) + " WHERE \"OBJ#\" = ?");
        s.bind(1, objn);
        s.run();
    }
    // Removes only rows where this object is the dependent; rows naming it as parent stay.
    SqlStmt dep(db, "DELETE FROM \"DEPENDENCY$\" WHERE \"D_OBJ#\" = ?");
    dep.bind(1, objn);
    dep.run();
    SqlStmt ic(db, "DELETE FROM \"ICOL$\" WHERE \"OBJ#\" = ?");
    ic.bind(1, objn);
    ic.run();
    // Constraint numbers are collected first and deleted afterwards, so no rows are removed while
    // this SELECT is still being stepped.
    SqlStmt cons(db, "SELECT \"CON#\" FROM \"CDEF$\" WHERE \"OBJ#\" = ?");
    cons.bind(1, objn);
    std::vector<int64_t> ids;
    while (cons.step()) ids.push_back(cons.i64(0));
    for (int64_t id : ids) deleteConstraint(db, id);
}

// conId 0 draws a new number, and the caller sees it through the reference. An owner name that
// USER$ lacks is stored as owner 0.
void insertConstraint(sqlite3* db, ConstraintMeta& c) {
    if (c.conId == 0) c.conId = nextConstraintNumber(db);
    auto ownerId = userIdByName(db, c.owner);
    SqlStmt con(db, "INSERT INTO \"CON$\"(\"OWNER#\", \"NAME\", \"CON#\") VALUES (?, ?, ?)");
    con.bind(1, ownerId.value_or(0)).bind(2, c.name).bind(3, c.conId);
    con.run();
    SqlStmt d(db,
              "INSERT INTO \"CDEF$\"(\"CON#\", \"OBJ#\", \"COLS\", \"TYPE#\", \"ROBJ#\", \"RCON#\", \"REFACT\", "
              "\"ENABLED\", \"CONDLENGTH\", \"CONDITION\", \"MTIME\", \"DEFER\") VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    d.bind(1, c.conId).bind(2, c.tableObjn).bind(3, static_cast<int64_t>(c.cols.size())).bind(4, c.type);
    if (c.refTableObjn) d.bind(5, c.refTableObjn); else d.bindNull(5);
    if (c.refConId) d.bind(6, c.refConId); else d.bindNull(6);
    // REFACT is set only for referential constraints, so readConstraints gives other types
    // deleteRule 0.
    if (c.type == kConReferential)
        d.bind(7, c.deleteRule);
    else
        d.bindNull(7);
    if (c.enabled) d.bind(8, 1); else d.bindNull(8);
    if (c.condition.empty()) { d.bindNull(9); d.bindNull(10); }
    else { d.bind(9, static_cast<int64_t>(c.condition.size())); d.bind(10, c.condition); }
    // DEFER always has bit 0x4 and adds 0x8 for a generated name, so the value is 12 or 4.
    d.bind(11, nowSeconds()).bind(12, (c.generatedName ? 0x8 : 0) | 0x4);
    d.run();
    int pos = 1;
    for (int col : c.cols) {
        SqlStmt cc(db, "INSERT INTO \"CCOL$\"(\"CON#\", \"OBJ#\", \"COL#\", \"POS#\", \"INTCOL#\") VALUES (?,?,?,?,?)");
        cc.bind(1, c.conId).bind(2, c.tableObjn).bind(3, col);
        // Check and NOT NULL columns get a NULL POS#; other types number their columns 1, 2, … in
        // the order of c.cols.
        if (c.type == kConCheck || c.type == kConNotNull)
            cc.bindNull(4);
        else
            cc.bind(4, pos);
        cc.bind(5, col);
        cc.run();
        ++pos;
    }
}

// Removes only this constraint's rows; foreign keys that name it in RCON# are left as they are.
void deleteConstraint(sqlite3* db, int64_t conId) {
    for (const char* t : {"CON$", "CDEF$", "CCOL$"}) {
        SqlStmt s(db, std::string("DELETE FROM ") + sqlIdent(t) + " WHERE \"CON#\" = ?");
        s.bind(1, conId);
        s.run();
    }
}

// Pads to at least five digits: 42 gives "SYS_C00042", while 123456 gives "SYS_C123456".
std::string generatedConstraintName(int64_t conId) {
    std::string n = std::to_string(conId);
    while (n.size() < 5) n = "0" + n;
    return "SYS_C" + n;
}

// A missing CATALOG_VERSION row reads as 0.
int64_t catalogVersion(sqlite3* db) {
    SqlStmt s(db, "SELECT \"VALUE$\" FROM \"PROPS$\" WHERE \"NAME\" = 'CATALOG_VERSION'");
    return s.step() ? std::stoll(s.text(0)) : 0;
}

// Changes nothing when the CATALOG_VERSION row is missing, because only an UPDATE is run.
void bumpCatalogVersion(sqlite3* db) {
    execSql(db,
            "UPDATE \"PROPS$\" SET \"VALUE$\" = CAST(CAST(\"VALUE$\" AS INTEGER) + 1 AS TEXT) "
            "WHERE \"NAME\" = 'CATALOG_VERSION'");
}

std::string typeName(int type, int precision, int scale) {
    switch (type) {
        case 1: return "VARCHAR2";
        // FLOAT needs a precision with a NULL scale: (2, 126, -1) gives FLOAT, while (2, 10, 2)
        // and (2, -1, -1) give NUMBER.
        case 2: return (precision >= 0 && scale < 0) ? "FLOAT" : "NUMBER";
        case 8: return "LONG";
        case 12: return "DATE";
        case 23: return "RAW";
        case 24: return "LONG RAW";
        case 69: return "ROWID";
        case 96: return "CHAR";
        case 112: return "CLOB";
        case 113: return "BLOB";
        default: return "UNDEFINED";
    }
}

}  // namespace orvixdb::cat
