#include "privileges.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "orvixdb/sqlite_util.h"
#include "row_cache.h"

namespace orvixdb::cat {

const std::vector<SystemPrivilege>& systemPrivileges() {
    // Oracle's SYSTEM_PRIVILEGE_MAP numbers.
    static const std::vector<SystemPrivilege> map = {
        {-3, "ALTER SYSTEM"}, {-4, "AUDIT SYSTEM"}, {-5, "CREATE SESSION"}, {-6, "ALTER SESSION"},
        {-7, "RESTRICTED SESSION"}, {-10, "CREATE TABLESPACE"}, {-11, "ALTER TABLESPACE"},
        {-12, "MANAGE TABLESPACE"}, {-13, "DROP TABLESPACE"}, {-15, "UNLIMITED TABLESPACE"},
        {-20, "CREATE USER"}, {-21, "BECOME USER"}, {-22, "ALTER USER"}, {-23, "DROP USER"},
        {-30, "CREATE ROLLBACK SEGMENT"}, {-31, "ALTER ROLLBACK SEGMENT"}, {-32, "DROP ROLLBACK SEGMENT"},
        {-40, "CREATE TABLE"}, {-41, "CREATE ANY TABLE"}, {-42, "ALTER ANY TABLE"}, {-43, "BACKUP ANY TABLE"},
        {-44, "DROP ANY TABLE"}, {-45, "LOCK ANY TABLE"}, {-46, "COMMENT ANY TABLE"}, {-47, "SELECT ANY TABLE"},
        {-48, "INSERT ANY TABLE"}, {-49, "UPDATE ANY TABLE"}, {-50, "DELETE ANY TABLE"},
        {-60, "CREATE CLUSTER"}, {-61, "CREATE ANY CLUSTER"}, {-62, "ALTER ANY CLUSTER"}, {-63, "DROP ANY CLUSTER"},
        {-71, "CREATE ANY INDEX"}, {-72, "ALTER ANY INDEX"}, {-73, "DROP ANY INDEX"},
        {-80, "CREATE SYNONYM"}, {-81, "CREATE ANY SYNONYM"}, {-82, "DROP ANY SYNONYM"}, {-83, "SYSDBA"},
        {-84, "SYSOPER"}, {-85, "CREATE PUBLIC SYNONYM"}, {-86, "DROP PUBLIC SYNONYM"},
        {-90, "CREATE VIEW"}, {-91, "CREATE ANY VIEW"}, {-92, "DROP ANY VIEW"},
        {-105, "CREATE SEQUENCE"}, {-106, "CREATE ANY SEQUENCE"}, {-107, "ALTER ANY SEQUENCE"},
        {-108, "DROP ANY SEQUENCE"}, {-109, "SELECT ANY SEQUENCE"},
        {-115, "CREATE DATABASE LINK"}, {-120, "CREATE PUBLIC DATABASE LINK"}, {-121, "DROP PUBLIC DATABASE LINK"},
        {-125, "CREATE ROLE"}, {-126, "DROP ANY ROLE"}, {-127, "GRANT ANY ROLE"}, {-128, "ALTER ANY ROLE"},
        {-130, "AUDIT ANY"}, {-135, "ALTER DATABASE"}, {-138, "FORCE TRANSACTION"}, {-139, "FORCE ANY TRANSACTION"},
        {-140, "CREATE PROCEDURE"}, {-141, "CREATE ANY PROCEDURE"}, {-142, "ALTER ANY PROCEDURE"},
        {-143, "DROP ANY PROCEDURE"}, {-144, "EXECUTE ANY PROCEDURE"},
        {-151, "CREATE TRIGGER"}, {-152, "CREATE ANY TRIGGER"}, {-153, "ALTER ANY TRIGGER"},
        {-154, "DROP ANY TRIGGER"}, {-160, "CREATE PROFILE"}, {-161, "ALTER PROFILE"}, {-162, "DROP PROFILE"},
        {-163, "ALTER RESOURCE COST"}, {-165, "ANALYZE ANY"}, {-167, "GRANT ANY PRIVILEGE"},
        {-172, "CREATE SNAPSHOT"}, {-173, "CREATE ANY SNAPSHOT"}, {-174, "ALTER ANY SNAPSHOT"},
        {-175, "DROP ANY SNAPSHOT"}, {-180, "CREATE TYPE"}, {-181, "CREATE ANY TYPE"}, {-182, "ALTER ANY TYPE"},
        {-183, "DROP ANY TYPE"}, {-184, "EXECUTE ANY TYPE"}, {-188, "CREATE LIBRARY"},
        {-189, "CREATE ANY LIBRARY"}, {-190, "DROP LIBRARY"}, {-191, "DROP ANY LIBRARY"},
        {-200, "CREATE OPERATOR"}, {-205, "CREATE INDEXTYPE"},
    };
    return map;
}

std::optional<int> systemPrivilegeNumber(const std::string& name) {
    for (const auto& p : systemPrivileges())
        if (name == p.name) return p.number;
    return std::nullopt;
}

namespace {
const char* const kObjectPrivilegeNames[] = {"ALTER", "AUDIT", "COMMENT", "DELETE", "GRANT", "INDEX", "INSERT",
                                             "LOCK", "RENAME", "SELECT", "UPDATE", "REFERENCES", "EXECUTE"};
}

std::optional<int> objectPrivilegeNumber(const std::string& name) {
    for (int i = 0; i < 13; ++i)
        if (name == kObjectPrivilegeNames[i]) return i;
    return std::nullopt;
}

const char* objectPrivilegeName(int number) {
    return number >= 0 && number < 13 ? kObjectPrivilegeNames[number] : "UNKNOWN";
}

namespace {

struct EnabledRoles {
    int64_t userId = -1;
    bool set = false;  // false: the user's default roles
    std::vector<int64_t> roles;
    int64_t epoch = 0;
};

std::mutex& rolesMutex() {
    static std::mutex m;
    return m;
}
std::map<sqlite3*, EnabledRoles>& rolesRegistry() {
    static std::map<sqlite3*, EnabledRoles> r;
    return r;
}
int64_t nextEpoch() {
    static int64_t e = 0;
    return ++e;
}

std::string idList(const std::vector<int64_t>& ids) {
    std::string out;
    for (auto id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

}  // namespace

void setEnabledRoles(sqlite3* db, int64_t userId, std::vector<int64_t> roles) {
    std::lock_guard lock(rolesMutex());
    auto& e = rolesRegistry()[db];
    e.userId = userId;
    e.set = true;
    e.roles = std::move(roles);
    e.epoch = nextEpoch();
}

void forgetEnabledRoles(sqlite3* db) {
    std::lock_guard lock(rolesMutex());
    rolesRegistry().erase(db);
}

int64_t enabledRolesEpoch(sqlite3* db) {
    std::lock_guard lock(rolesMutex());
    auto it = rolesRegistry().find(db);
    return it == rolesRegistry().end() ? 0 : it->second.epoch;
}

std::vector<int64_t> granteesOf(sqlite3* db, int64_t userId) {
    DictionaryRead counted(db, kDcUserGrants);
    std::optional<std::vector<int64_t>> chosen;
    {
        std::lock_guard lock(rolesMutex());
        auto it = rolesRegistry().find(db);
        if (it != rolesRegistry().end() && it->second.set && it->second.userId == userId) chosen = it->second.roles;
    }
    // Which of the user's own role grants count: those chosen by SET ROLE,
    // or else the default roles (USER$.DEFROLE: 0 none, 1 all, 2 those in
    // DEFROLE$, 3 all but those). PUBLIC's and those of roles count in full.
    std::string own = chosen ? "a.\"PRIVILEGE#\" IN (" + (chosen->empty() ? std::string("NULL") : idList(*chosen)) + ")"
                             : "(u.\"TYPE#\" = 0 OR u.\"DEFROLE\" = 1 "
                               "OR (u.\"DEFROLE\" IN (2, 3) AND (u.\"DEFROLE\" = 2) = EXISTS (SELECT 1 FROM \"DEFROLE$\" d "
                               "WHERE d.\"USER#\" = ?1 AND d.\"ROLE#\" = a.\"PRIVILEGE#\")))";
    SqlStmt s(db,
              "WITH RECURSIVE g(id) AS (SELECT ?1 UNION SELECT 1 UNION "
              "SELECT a.\"PRIVILEGE#\" FROM \"SYSAUTH$\" a JOIN \"USER$\" u ON u.\"USER#\" = a.\"GRANTEE#\" "
              "WHERE a.\"GRANTEE#\" = ?1 AND a.\"PRIVILEGE#\" >= 0 AND " + own + " "
              "UNION SELECT a.\"PRIVILEGE#\" FROM \"SYSAUTH$\" a JOIN g ON a.\"GRANTEE#\" = g.id "
              "WHERE g.id <> ?1 AND a.\"PRIVILEGE#\" >= 0) SELECT id FROM g");
    s.bind(1, userId);
    std::vector<int64_t> out;
    while (s.step()) out.push_back(s.i64(0));
    return out;
}

Rights::Rights(sqlite3* db, int64_t userId) : db_(db), userId_(userId), grantees_(granteesOf(db, userId)) {
    SqlStmt s(db, "SELECT DISTINCT \"PRIVILEGE#\" FROM \"SYSAUTH$\" WHERE \"PRIVILEGE#\" < 0 AND \"GRANTEE#\" IN (" +
                      idList(grantees_) + ")");
    while (s.step()) system_.push_back(static_cast<int>(s.i64(0)));
}

bool Rights::has(int systemPrivilege) const {
    return isSys() || std::find(system_.begin(), system_.end(), systemPrivilege) != system_.end();
}

bool Rights::has(const char* name) const {
    auto n = systemPrivilegeNumber(name);
    return n && has(*n);
}

bool Rights::hasOn(int64_t objn, int objectPrivilege) const {
    if (isSys()) return true;
    SqlStmt s(db_, "SELECT 1 FROM \"OBJAUTH$\" WHERE \"OBJ#\" = ? AND \"PRIVILEGE#\" = ? AND \"COL#\" IS NULL "
                   "AND \"GRANTEE#\" IN (" + idList(grantees_) + ")");
    s.bind(1, objn).bind(2, objectPrivilege);
    return s.step();
}

bool Rights::hasOnColumn(int64_t objn, int objectPrivilege, int colNo) const {
    if (isSys()) return true;
    SqlStmt s(db_, "SELECT 1 FROM \"OBJAUTH$\" WHERE \"OBJ#\" = ? AND \"PRIVILEGE#\" = ? AND "
                   "IFNULL(\"COL#\", ?3) = ?3 AND \"GRANTEE#\" IN (" + idList(grantees_) + ")");
    s.bind(1, objn).bind(2, objectPrivilege).bind(3, colNo);
    return s.step();
}

std::vector<int> Rights::systemPrivilegeNumbers() const {
    if (!isSys()) return system_;
    std::vector<int> all;
    for (const auto& p : systemPrivileges()) all.push_back(p.number);
    return all;
}

bool Rights::hasAnyOn(int64_t objn) const {
    if (isSys()) return true;
    SqlStmt s(db_, "SELECT 1 FROM \"OBJAUTH$\" WHERE \"OBJ#\" = ? AND \"GRANTEE#\" IN (" + idList(grantees_) + ")");
    s.bind(1, objn);
    return s.step();
}

bool hasSystemPrivilege(sqlite3* db, int64_t userId, const char* name) { return Rights(db, userId).has(name); }

}  // namespace orvixdb::cat
