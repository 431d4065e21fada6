// Dictionary rows of users, roles, grants, quotas and profiles.
#include "dictionary.h"
#include "dictionary_writes.h"
#include "orvixdb/sqlite_util.h"
#include "storage.h"

namespace orvixdb::cat {

namespace {

// Returns one past the largest SEQUENCE#: rows 3 and 7 give 8, and an empty table gives 1 through
// IFNULL. table is spliced into the SQL text, so only fixed table names belong here.
int64_t nextGrantSequence(sqlite3* db, const char* table) {
    SqlStmt s(db, std::string("SELECT IFNULL(MAX(\"SEQUENCE#\"), 0) + 1 FROM \"") + table + "\"");
    s.step();
    return s.i64(0);
}

}  // namespace

// Writes TYPE# 1 (a user), tablespace 0 for both default and temporary, CTIME = PTIME = now,
// DEFROLE 1, and ASTATUS and LCOUNT 0. No password is written here.
void insertUser(sqlite3* db, int64_t userId, const std::string& name) {
    int64_t now = nowSeconds();
    runSql(db,
           "INSERT INTO \"USER$\"(\"USER#\", \"NAME\", \"TYPE#\", \"DATATS#\", \"TEMPTS#\", \"CTIME\", "
           "\"PTIME\", \"RESOURCE$\", \"DEFROLE\", \"ASTATUS\", \"LCOUNT\") VALUES (?, ?, 1, 0, 0, ?, ?, 0, 1, 0, 0)",
           userId, name, now, now);
}

// Writes TYPE# 0, the value the role views filter on. The password is bound as text, and PTIME is
// not set.
void insertRole(sqlite3* db, int64_t roleId, const std::string& name, const std::string& password) {
    SqlStmt i(db, "INSERT INTO \"USER$\"(\"USER#\", \"NAME\", \"TYPE#\", \"PASSWORD\", \"DATATS#\", \"TEMPTS#\", "
                  "\"CTIME\", \"RESOURCE$\", \"DEFROLE\", \"ASTATUS\", \"LCOUNT\") VALUES (?, ?, 0, ?, 0, 0, ?, 0, 1, 0, 0)");
    i.bind(1, roleId).bind(2, name).bindText(3, password).bind(4, nowSeconds());
    i.run();
}

// & ~3 clears both bits that expireUser touches, so a new password lifts expiry and its EXPTIME.
// stored is written exactly as given.
void setUserPassword(sqlite3* db, int64_t userId, const std::string& stored, int64_t now) {
    runSql(db,
           "UPDATE \"USER$\" SET \"PASSWORD\" = ?, \"PTIME\" = ?, \"ASTATUS\" = \"ASTATUS\" & ~3, "
           "\"EXPTIME\" = NULL WHERE \"USER#\" = ?",
           stored, now, userId);
}

void setRolePassword(sqlite3* db, int64_t roleId, const std::string& stored) {
    SqlStmt u(db, "UPDATE \"USER$\" SET \"PASSWORD\" = ? WHERE \"USER#\" = ?");
    u.bindText(1, stored).bind(2, roleId);
    u.run();
}

void setDefaultTablespace(sqlite3* db, int64_t userId, int64_t ts) {
    runSql(db, "UPDATE \"USER$\" SET \"DATATS#\" = ? WHERE \"USER#\" = ?", ts, userId);
}

void setTemporaryTablespace(sqlite3* db, int64_t userId, int64_t ts) {
    runSql(db, "UPDATE \"USER$\" SET \"TEMPTS#\" = ? WHERE \"USER#\" = ?", ts, userId);
}

// The old row is deleted first, so each (TS#, USER#) pair has at most one quota row. A bytes value
// of 0 just removes the quota. A negative value stores -1. A positive value is rounded up to whole
// blocks, so one byte over a block size gives 2.
void setQuota(sqlite3* db, int64_t ts, int64_t userId, int64_t grantorId, int64_t bytes) {
    runSql(db, "DELETE FROM \"TSQ$\" WHERE \"TS#\" = ? AND \"USER#\" = ?", ts, userId);
    if (bytes == 0) return;
    SqlStmt i(db, "INSERT INTO \"TSQ$\" VALUES (?, ?, ?, 0, ?, 0, 0, 0)");
    i.bind(1, ts).bind(2, userId).bind(3, grantorId);
    // MAXBLOCKS: -1 for UNLIMITED.
    i.bind(4, bytes < 0 ? int64_t{-1} : (bytes + kBlockSize - 1) / kBlockSize);
    i.run();
}

void setUserProfile(sqlite3* db, int64_t userId, int64_t profile) {
    runSql(db, "UPDATE \"USER$\" SET \"RESOURCE$\" = ? WHERE \"USER#\" = ?", profile, userId);
}

// Sets bit 1, clears bit 2 and stamps EXPTIME; for example, ASTATUS 2 becomes 1 and 8 becomes 9.
void expireUser(sqlite3* db, int64_t userId, int64_t now) {
    runSql(db, "UPDATE \"USER$\" SET \"ASTATUS\" = (\"ASTATUS\" & ~2) | 1, \"EXPTIME\" = ? WHERE \"USER#\" = ?", now,
           userId);
}

// Sets bit 8, clears bit 4 and stamps LTIME; for example, 4 becomes 8 and 1 becomes 9.
void lockUser(sqlite3* db, int64_t userId, int64_t now) {
    runSql(db, "UPDATE \"USER$\" SET \"ASTATUS\" = (\"ASTATUS\" & ~4) | 8, \"LTIME\" = ? WHERE \"USER#\" = ?", now,
           userId);
}

// & ~12 clears only the lock bits 4 and 8, so 9 becomes 1 and expiry survives. The failed-login
// count is reset as well.
void unlockUser(sqlite3* db, int64_t userId) {
    runSql(db,
           "UPDATE \"USER$\" SET \"ASTATUS\" = \"ASTATUS\" & ~12, \"LTIME\" = NULL, \"LCOUNT\" = 0 "
           "WHERE \"USER#\" = ?",
           userId);
}

// Replaces the whole DEFROLE$ list and then records the mode; an empty roles list leaves no rows.
// dba_role_privs reads mode and list together.
void setDefaultRoles(sqlite3* db, int64_t userId, int mode, const std::vector<int64_t>& roles) {
    runSql(db, "DELETE FROM \"DEFROLE$\" WHERE \"USER#\" = ?", userId);
    for (int64_t role : roles) { runSql(db, "INSERT INTO \"DEFROLE$\" VALUES (?, ?)", userId, role); }
    runSql(db, "UPDATE \"USER$\" SET \"DEFROLE\" = ? WHERE \"USER#\" = ?", mode, userId);
}

// ?1 is a numbered parameter, so one bound value serves every repeat in each statement. USER$ goes
// last, after the grants, object grants made or received, default roles, quotas and links.
void deleteUserRows(sqlite3* db, int64_t userId) {
    for (const char* sql : {"DELETE FROM \"SYSAUTH$\" WHERE \"GRANTEE#\" = ?1",
                            "DELETE FROM \"OBJAUTH$\" WHERE \"GRANTEE#\" = ?1 OR \"GRANTOR#\" = ?1",
                            "DELETE FROM \"DEFROLE$\" WHERE \"USER#\" = ?1", "DELETE FROM \"TSQ$\" WHERE \"USER#\" = ?1",
                            "DELETE FROM \"LINK$\" WHERE \"OWNER#\" = ?1", "DELETE FROM \"USER$\" WHERE \"USER#\" = ?1"})
        runSql(db, sql, userId);
}

// Also removes every grant of this role to others (PRIVILEGE#) and every DEFROLE$ entry that names
// it, not just the grants it received.
void deleteRoleRows(sqlite3* db, int64_t roleId) {
    for (const char* sql : {"DELETE FROM \"SYSAUTH$\" WHERE \"GRANTEE#\" = ?1 OR \"PRIVILEGE#\" = ?1",
                            "DELETE FROM \"OBJAUTH$\" WHERE \"GRANTEE#\" = ?1",
                            "DELETE FROM \"DEFROLE$\" WHERE \"ROLE#\" = ?1", "DELETE FROM \"USER$\" WHERE \"USER#\" = ?1"})
        runSql(db, sql, roleId);
}

// Delete then insert: a re-grant gets a fresh SEQUENCE# and replaces the admin option, so granting
// again without admin drops it.
void grantSystemPrivilege(sqlite3* db, int64_t grantee, int64_t privilege, bool withAdmin) {
    runSql(db, "DELETE FROM \"SYSAUTH$\" WHERE \"GRANTEE#\" = ? AND \"PRIVILEGE#\" = ?", grantee, privilege);
    SqlStmt i(db, "INSERT INTO \"SYSAUTH$\" VALUES (?, ?, ?, ?)");
    i.bind(1, grantee).bind(2, privilege).bind(3, nextGrantSequence(db, "SYSAUTH$"));
    if (withAdmin) i.bind(4, 1); else i.bindNull(4);
    i.run();
}

// An existing grant, and its admin option, is left as it is. The sequence is still computed, but
// it is only used if a row is inserted.
void addSystemGrantIfMissing(sqlite3* db, int64_t grantee, int64_t privilege, bool withAdmin) {
    SqlStmt u(db, "INSERT INTO \"SYSAUTH$\" SELECT ?1, ?2, ?3, ?4 WHERE NOT EXISTS "
                  "(SELECT 1 FROM \"SYSAUTH$\" WHERE \"GRANTEE#\" = ?1 AND \"PRIVILEGE#\" = ?2)");
    u.bind(1, grantee).bind(2, privilege).bind(3, nextGrantSequence(db, "SYSAUTH$"));
    if (withAdmin) u.bind(4, 1); else u.bindNull(4);
    u.run();
}

bool revokeSystemPrivilege(sqlite3* db, int64_t grantee, int64_t privilege) {
    runSql(db, "DELETE FROM \"SYSAUTH$\" WHERE \"GRANTEE#\" = ? AND \"PRIVILEGE#\" = ?", grantee, privilege);
    // sqlite3_changes counts rows of the most recent statement on this connection, so it must be
    // read straight after the DELETE.
    return sqlite3_changes(db) != 0;
}

void deleteDefaultRole(sqlite3* db, int64_t userId, int64_t roleId) {
    runSql(db, "DELETE FROM \"DEFROLE$\" WHERE \"USER#\" = ? AND \"ROLE#\" = ?", userId, roleId);
}

// colNo 0 means table-wide. IFNULL(COL#, 0) makes 0 match the NULL column, so a re-grant replaces
// the earlier row and gets a new sequence.
void grantObjectPrivilege(sqlite3* db, int64_t objn, int64_t grantor, int64_t grantee, int privilege, int colNo,
                          bool withGrant) {
    runSql(db,
           "DELETE FROM \"OBJAUTH$\" WHERE \"OBJ#\" = ? AND \"GRANTOR#\" = ? AND \"GRANTEE#\" = ? "
           "AND \"PRIVILEGE#\" = ? AND IFNULL(\"COL#\", 0) = ?",
           objn, grantor, grantee, privilege, colNo);
    SqlStmt i(db, "INSERT INTO \"OBJAUTH$\" VALUES (?, ?, ?, ?, ?, NULL, ?, ?)");
    i.bind(1, objn).bind(2, grantor).bind(3, grantee).bind(4, privilege).bind(5, nextGrantSequence(db, "OBJAUTH$"));
    if (withGrant) i.bind(6, 1); else i.bindNull(6);
    // Column 0 is stored as NULL, which is what the table-privilege views select on.
    if (colNo) i.bind(7, colNo); else i.bindNull(7);
    i.run();
}

// No COL# condition is used, so the table-wide grant and every column grant of this privilege are
// removed together.
bool revokeObjectPrivilege(sqlite3* db, int64_t objn, int64_t grantor, int64_t grantee, int privilege) {
    runSql(db,
           "DELETE FROM \"OBJAUTH$\" WHERE \"OBJ#\" = ? AND \"GRANTOR#\" = ? AND \"GRANTEE#\" = ? "
           "AND \"PRIVILEGE#\" = ?",
           objn, grantor, grantee, privilege);
    return sqlite3_changes(db) != 0;
}

// Removes the grants of this privilege on the object by one grantor to every grantee, whatever the
// column, without reporting a count.
void deleteObjectGrantsBy(sqlite3* db, int64_t objn, int64_t grantor, int privilege) {
    runSql(db, "DELETE FROM \"OBJAUTH$\" WHERE \"OBJ#\" = ? AND \"GRANTOR#\" = ? AND \"PRIVILEGE#\" = ?", objn, grantor,
           privilege);
}

int64_t insertProfile(sqlite3* db, const std::string& name) {
    // The new profile number is one past the largest PROFNAME$ entry.
    SqlStmt n(db, "SELECT MAX(\"PROFILE#\") + 1 FROM \"PROFNAME$\"");
    n.step();
    int64_t id = n.i64(0);
    runSql(db, "INSERT INTO \"PROFNAME$\" VALUES (?, ?)", id, name);
    // Copies every RESOURCE_MAP row with LIMIT# 0, which dba_profiles shows as DEFAULT.
    runSql(db, "INSERT INTO \"PROFILE$\" SELECT ?, \"RESOURCE#\", \"TYPE#\", 0 FROM \"RESOURCE_MAP\"", id);
    return id;
}

// If no PROFILE$ row matches this type and resource, the UPDATE changes nothing and raises no
// error.
void setProfileLimit(sqlite3* db, int64_t profile, int type, int resource, int64_t limit) {
    runSql(db, "UPDATE \"PROFILE$\" SET \"LIMIT#\" = ? WHERE \"PROFILE#\" = ? AND \"TYPE#\" = ? AND \"RESOURCE#\" = ?",
           limit, profile, type, resource);
}

// Users on this profile are moved to profile 0 before its rows are deleted.
void deleteProfile(sqlite3* db, int64_t profile) {
    for (const char* sql : {"UPDATE \"USER$\" SET \"RESOURCE$\" = 0 WHERE \"RESOURCE$\" = ?1",
                            "DELETE FROM \"PROFILE$\" WHERE \"PROFILE#\" = ?1",
                            "DELETE FROM \"PROFNAME$\" WHERE \"PROFILE#\" = ?1"})
        runSql(db, sql, profile);
}

}  // namespace orvixdb::cat
