// The base dictionary of a new instance: base tables, tablespaces, users,
// roles, privileges and profiles.
#include <sqlite3.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "accounts.h"
#include "base_tables.h"
#include "bootstrap.h"
#include "dictionary.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "orvixdb/types.h"
#include "privileges.h"
#include "profiles.h"
#include "storage.h"

namespace orvixdb {

namespace {

// The SQLite table of a base table and its indexes.
void createStoredTable(sqlite3* db, const cat::BaseTable& t) {
    std::string ddl = "CREATE TABLE " + sqlIdent(t.name) + "(";
    for (size_t i = 0; i < t.cols.size(); ++i) ddl += (i ? ", " : "") + sqlIdent(t.cols[i].name);
    ddl += ")";
    execSql(db, ddl);
}

void createStoredIndexes(sqlite3* db, const cat::BaseTable& t) {
    int n = 0;
    for (const auto& idx : t.indexes) {
        std::string cols, sep;
        size_t start = 0;
        while (start <= idx.size()) {
            auto comma = idx.find(',', start);
            if (comma == std::string::npos) comma = idx.size();
            cols += sep + sqlIdent(idx.substr(start, comma - start));
            sep = ", ";
            start = comma + 1;
        }
        execSql(db, "CREATE INDEX IF NOT EXISTS " + sqlIdent("I_" + t.name + std::to_string(++n)) + " ON " +
                        sqlIdent(t.name) + "(" + cols + ")");
    }
}

void describeColumn(sqlite3* db, int64_t objn, int colNo, const cat::BaseColumn& c) {
    SqlStmt col(
        db,
        "INSERT INTO \"COL$\"(\"OBJ#\", \"COL#\", \"SEGCOL#\", \"SEGCOLLENGTH\", \"OFFSET\", \"NAME\", "
        "\"TYPE#\", \"LENGTH\", \"FIXEDSTORAGE\", \"PRECISION#\", \"SCALE\", \"NULL$\", \"INTCOL#\", "
        "\"PROPERTY\", \"CHARSETID\", \"CHARSETFORM\") VALUES (?, ?, ?, ?, 0, ?, ?, ?, 0, ?, ?, ?, ?, 0, ?, ?)");
    col.bind(1, objn).bind(2, colNo).bind(3, colNo).bind(4, c.length).bind(5, c.name).bind(6, c.type).bind(7, c.length);
    if (c.precision >= 0)
        col.bind(8, c.precision);
    else
        col.bindNull(8);
    if (c.scale >= 0)
        col.bind(9, c.scale);
    else
        col.bindNull(9);
    col.bind(10, c.notNull ? 1 : 0).bind(11, colNo);
    bool character = c.type == 1 || c.type == 96 || c.type == 8;
    if (character) {
        col.bind(12, 31);
        col.bind(13, 1);
    } else {
        col.bindNull(12);
        col.bindNull(13);
    }
    col.run();
}

// The OBJ$, TAB$ and COL$ rows of a base table.
void describeBaseTable(sqlite3* db, int64_t objn, const cat::BaseTable& t, int64_t now) {
    SqlStmt o(db,
              "INSERT INTO \"OBJ$\"(\"OBJ#\", \"DATAOBJ#\", \"OWNER#\", \"NAME\", \"NAMESPACE\", \"TYPE#\", \"CTIME\", "
              "\"MTIME\", \"STIME\", \"STATUS\", \"FLAGS\") VALUES (?, ?, 0, ?, 1, 2, ?, ?, ?, 1, 0)");
    o.bind(1, objn).bind(2, objn).bind(3, t.name).bind(4, now).bind(5, now).bind(6, now);
    o.run();
    SqlStmt tab(db,
                "INSERT INTO \"TAB$\"(\"OBJ#\", \"DATAOBJ#\", \"TS#\", \"FILE#\", \"BLOCK#\", \"COLS\", \"PCTFREE$\", "
                "\"PCTUSED$\", \"INITRANS\", \"MAXTRANS\", \"FLAGS\", \"INTCOLS\", \"KERNELCOLS\", \"PROPERTY\") "
                "VALUES (?, ?, 0, 1, ?, ?, 10, 40, 1, 255, 0, ?, ?, ?)");
    auto ncols = static_cast<int64_t>(t.cols.size());
    tab.bind(1, objn).bind(2, objn).bind(3, objn).bind(4, ncols).bind(5, ncols).bind(6, ncols).bind(
        7, cat::kPropNamedStorage);
    tab.run();
    int colNo = 0;
    for (const auto& c : t.cols) describeColumn(db, objn, ++colNo, c);
}

// A base table's segment in SYSTEM, like any table's.
void placeBaseTable(sqlite3* db, int64_t objn) {
    auto at = cat::createSegment(db, objn, cat::kSysUserId, 0, 5, cat::SegmentStorage{});
    SqlStmt u(db, "UPDATE \"TAB$\" SET \"FILE#\" = ?, \"BLOCK#\" = ? WHERE \"OBJ#\" = ?");
    u.bind(1, at.file).bind(2, at.block).bind(3, objn);
    u.run();
}

void createBaseTables(sqlite3* db) {
    int64_t objn = 2;
    int64_t now = cat::nowSeconds();
    for (const auto& t : cat::baseTables()) {
        createStoredTable(db, t);
        createStoredIndexes(db, t);
    }
    for (const auto& t : cat::baseTables()) describeBaseTable(db, ++objn, t, now);
    SqlStmt p(db, "INSERT INTO \"PROPS$\" VALUES ('NEXT_OBJECT#', ?, 'internal counter')");
    p.bind(1, std::to_string(std::max<int64_t>(objn + 1, 1000)));
    p.run();
}

// The privilege maps, the DEFAULT profile and what the predefined roles hold.
void createPrivilegesAndProfiles(sqlite3* db) {
    for (const auto& p : cat::systemPrivileges()) {
        SqlStmt s(db, "INSERT INTO \"SYSTEM_PRIVILEGE_MAP\" VALUES (?, ?, 0)");
        s.bind(1, p.number).bind(2, p.name);
        s.run();
    }
    for (int i = 0; i <= cat::kPrivExecute; ++i) {
        SqlStmt s(db, "INSERT INTO \"TABLE_PRIVILEGE_MAP\" VALUES (?, ?)");
        s.bind(1, i).bind(2, cat::objectPrivilegeName(i));
        s.run();
    }
    cat::createProfileTables(db);
    int64_t seq = 100;
    auto grant = [&](int64_t grantee, int privilege, bool admin) {
        SqlStmt s(db, "INSERT INTO \"SYSAUTH$\" VALUES (?, ?, ?, ?)");
        s.bind(1, grantee).bind(2, privilege).bind(3, ++seq);
        if (admin) s.bind(4, 1); else s.bindNull(4);
        s.run();
    };
    for (const char* p : {"CREATE SESSION", "ALTER SESSION", "CREATE CLUSTER", "CREATE DATABASE LINK",
                          "CREATE SEQUENCE", "CREATE SYNONYM", "CREATE TABLE", "CREATE VIEW"})
        grant(cat::kConnectRole, *cat::systemPrivilegeNumber(p), false);
    for (const char* p : {"CREATE CLUSTER", "CREATE INDEXTYPE", "CREATE OPERATOR", "CREATE PROCEDURE",
                          "CREATE SEQUENCE", "CREATE TABLE", "CREATE TRIGGER", "CREATE TYPE"})
        grant(cat::kResourceRole, *cat::systemPrivilegeNumber(p), false);
    for (const auto& p : cat::systemPrivileges())
        if (p.number != -83 && p.number != -84) grant(cat::kDbaRole, p.number, true);
    // Granting RESOURCE gives a user UNLIMITED TABLESPACE directly, as Oracle does.
    grant(5, -15, false);
    grant(21, -15, false);
}

// Data file names live next to the instance file.
std::string dataFileDirectory(sqlite3* db) {
    const char* path = sqlite3_db_filename(db, "main");
    std::string p = path ? path : "";
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

void createTablespacesAndUsers(sqlite3* db) {
    int64_t now = cat::nowSeconds();
    execSql(db,
            "INSERT INTO \"PROPS$\" VALUES ('CATALOG_VERSION', '1', 'changes with every DDL');"
            "INSERT INTO \"PROPS$\" VALUES ('NEXT_CON#', '1000', 'internal counter');"
            "INSERT INTO \"PROPS$\" VALUES ('DICT.BASE', '2', 'dictionary version');"
            "INSERT INTO \"PROPS$\" VALUES ('NLS_LANGUAGE', 'AMERICAN', 'Language');"
            "INSERT INTO \"PROPS$\" VALUES ('NLS_TERRITORY', 'AMERICA', 'Territory');"
            "INSERT INTO \"PROPS$\" VALUES ('NLS_CHARACTERSET', 'UTF8', 'Character set');"
            "INSERT INTO \"PROPS$\" VALUES ('NLS_DATE_FORMAT', 'DD-MON-RR', 'Date format');");
    const struct { int ts; const char* name; int contents; } spaces[] = {
        {0, "SYSTEM", 0}, {1, "RBS", 0}, {2, "USERS", 0}, {3, "TEMP", 1}, {4, "TOOLS", 0}, {5, "INDX", 0}};
    for (const auto& s : spaces) {
        SqlStmt t(db,
                  "INSERT INTO \"TS$\"(\"TS#\", \"NAME\", \"OWNER#\", \"ONLINE$\", \"CONTENTS$\", \"BLOCKSIZE\", \"INC#\", "
                  "\"DFLMINEXT\", \"DFLMAXEXT\", \"DFLINIT\", \"DFLINCR\", \"DFLMINLEN\", \"DFLEXTPCT\", \"DFLOGGING\", "
                  "\"AFFSTRENGTH\", \"BITMAPPED\", \"PLUGGED\", \"DIRECTALLOWED\", \"FLAGS\") "
                  "VALUES (?, ?, 0, 1, ?, 8192, 1, 1, 505, 8, 8, 0, 50, 1, 0, 0, 0, 1, 0)");
        t.bind(1, s.ts).bind(2, s.name).bind(3, s.contents);
        t.run();
        std::string file = s.name;
        for (auto& ch : file) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // SYSTEM and USERS grow on demand; the others keep their size.
        bool grows = s.ts == 0 || s.ts == 2;
        cat::addDataFile(db, s.ts, dataFileDirectory(db) + file + "01.dbf", s.ts == 0 ? 25600 : 12800,
                         grows ? 4194302 : 0, grows ? 1280 : 0);
    }
    // USER# values: SYS 0 and PUBLIC 1 are fixed; roles are USER$ rows of TYPE# 0.
    const struct { int id; const char* name; int type; const char* password; int dataTs; } users[] = {
        {0, "SYS", 1, "CHANGE_ON_INSTALL", 0}, {1, "PUBLIC", 0, nullptr, 0}, {2, "CONNECT", 0, nullptr, 0},
        {3, "RESOURCE", 0, nullptr, 0},        {4, "DBA", 0, nullptr, 0},     {5, "SYSTEM", 1, "MANAGER", 4},
        {6, "SELECT_CATALOG_ROLE", 0, nullptr, 0}, {21, "SCOTT", 1, "TIGER", 2}};
    for (const auto& u : users) {
        SqlStmt s(db,
                  "INSERT INTO \"USER$\"(\"USER#\", \"NAME\", \"TYPE#\", \"PASSWORD\", \"DATATS#\", \"TEMPTS#\", \"CTIME\", "
                  "\"PTIME\", \"RESOURCE$\", \"DEFROLE\", \"ASTATUS\", \"LCOUNT\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 1, 0, 0)");
        s.bind(1, u.id).bind(2, u.name).bind(3, u.type);
        if (u.password) s.bind(4, cat::passwordHash(u.name, u.password)); else s.bindNull(4);
        s.bind(5, u.dataTs).bind(6, u.type == 1 ? 3 : 0).bind(7, now);
        if (u.password) s.bind(8, now); else s.bindNull(8);
        s.run();
    }
    // Role grants: SYS and SYSTEM are DBAs; SCOTT has CONNECT and RESOURCE.
    execSql(db,
            "INSERT INTO \"SYSAUTH$\" VALUES (0, 4, 1, 1);"
            "INSERT INTO \"SYSAUTH$\" VALUES (5, 4, 2, 1);"
            "INSERT INTO \"SYSAUTH$\" VALUES (21, 2, 3, NULL);"
            "INSERT INTO \"SYSAUTH$\" VALUES (21, 3, 4, NULL);"
            "INSERT INTO \"SYSAUTH$\" VALUES (4, 6, 5, 1);"
            "INSERT INTO \"DUAL\" VALUES ('X');");
    createPrivilegesAndProfiles(db);
    // The SYS base tables have their segments in SYSTEM like any table.
    std::vector<int64_t> baseTables;
    {
        SqlStmt t(db, "SELECT \"OBJ#\" FROM \"TAB$\" ORDER BY \"OBJ#\"");
        while (t.step()) baseTables.push_back(t.i64(0));
    }
    for (int64_t objn : baseTables) placeBaseTable(db, objn);
    // Rollback segments: SYSTEM in the SYSTEM tablespace, public RBS0..RBS3
    // in RBS. They are segments without an OBJ$ row; SEG$.HWMINCR holds
    // -(US# + 1) for them.
    for (int us = 0; us <= 4; ++us) {
        cat::SegmentStorage st;
        st.initialBlocks = us == 0 ? 8 : 64;
        st.nextBlocks = us == 0 ? 8 : 64;
        st.minExtents = 2;
        st.maxExtents = 505;
        st.pctIncrease = 0;
        int64_t ts = us == 0 ? 0 : 1;
        int64_t owner = us == 0 ? cat::kSysUserId : cat::kPublicUserId;
        auto at = cat::createSegment(db, -(us + 1), owner, ts, 1, st);
        SqlStmt r(db, "INSERT INTO \"UNDO$\"(\"US#\", \"NAME\", \"USER#\", \"FILE#\", \"BLOCK#\", \"SCNBAS\", "
                      "\"SCNWRP\", \"XACTSQN\", \"UNDOSQN\", \"INST#\", \"STATUS$\", \"TS#\") "
                      "VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 3, ?)");
        r.bind(1, us).bind(2, us == 0 ? std::string("SYSTEM") : "RBS" + std::to_string(us - 1)).bind(3, owner)
            .bind(4, at.file).bind(5, at.block).bind(6, ts);
        r.run();
    }
}

}  // namespace

namespace cat {

void createBaseDictionary(sqlite3* db) {
    createBaseTables(db);
    createTablespacesAndUsers(db);
}

void addMissingBaseTables(sqlite3* db) {
    int64_t now = nowSeconds();
    for (const auto& t : baseTables()) {
        bool stored = false;
        std::set<std::string> columns;
        {
            SqlStmt info(db, "SELECT name FROM pragma_table_info(?)");
            info.bind(1, t.name);
            while (info.step()) {
                stored = true;
                columns.insert(info.text(0));
            }
        }
        if (!stored) {
            createStoredTable(db, t);
            createStoredIndexes(db, t);
            int64_t objn = nextObjectNumber(db);
            describeBaseTable(db, objn, t, now);
            placeBaseTable(db, objn);
            continue;
        }
        SqlStmt o(db,
                  "SELECT o.\"OBJ#\", (SELECT MAX(c.\"COL#\") FROM \"COL$\" c WHERE c.\"OBJ#\" = o.\"OBJ#\") "
                  "FROM \"OBJ$\" o WHERE o.\"OWNER#\" = 0 AND o.\"NAME\" = ? AND o.\"TYPE#\" = 2");
        o.bind(1, t.name);
        if (!o.step()) throw oraError(600, std::string("base table ") + t.name + " not in OBJ$");
        int64_t objn = o.i64(0);
        int colNo = static_cast<int>(o.i64(1));
        for (const auto& c : t.cols) {
            if (columns.count(c.name)) continue;
            execSql(db, "ALTER TABLE " + sqlIdent(t.name) + " ADD COLUMN " + sqlIdent(c.name));
            describeColumn(db, objn, ++colNo, c);
            SqlStmt u(db,
                      "UPDATE \"TAB$\" SET \"COLS\" = ?1, \"INTCOLS\" = ?1, \"KERNELCOLS\" = ?1 WHERE \"OBJ#\" = ?2");
            u.bind(1, colNo).bind(2, objn);
            u.run();
        }
        createStoredIndexes(db, t);
    }
}

}  // namespace cat

}  // namespace orvixdb
