// System and object privileges, roles and what a user may do through them.
// Grants live in SYSAUTH$ (system privileges as negative numbers, roles as
// their USER#) and OBJAUTH$; a user acts with its own grants, PUBLIC's, and
// those of every role reachable from them.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvixdb::cat {

// Fixed role numbers (USER$.USER# of TYPE# 0).
inline constexpr int64_t kConnectRole = 2;
inline constexpr int64_t kResourceRole = 3;
inline constexpr int64_t kDbaRole = 4;
inline constexpr int64_t kSelectCatalogRole = 6;

// SYSAUTH$.PRIVILEGE# of a system privilege, by its name ("CREATE TABLE").
std::optional<int> systemPrivilegeNumber(const std::string& name);
struct SystemPrivilege {
    int number;
    const char* name;
};
const std::vector<SystemPrivilege>& systemPrivileges();

// OBJAUTH$.PRIVILEGE#.
enum ObjectPrivilege : int {
    kPrivAlter = 0,
    kPrivAudit = 1,
    kPrivComment = 2,
    kPrivDelete = 3,
    kPrivGrant = 4,
    kPrivIndex = 5,
    kPrivInsert = 6,
    kPrivLock = 7,
    kPrivRename = 8,
    kPrivSelect = 9,
    kPrivUpdate = 10,
    kPrivReferences = 11,
    kPrivExecute = 12,
};
std::optional<int> objectPrivilegeNumber(const std::string& name);
const char* objectPrivilegeName(int number);

// The user itself, PUBLIC, the user's enabled roles and PUBLIC's roles, and
// every role granted to those. A session runs with its user's default roles
// until it sets its roles with SET ROLE; the choice belongs to the session's
// connection and applies only to that connection's own user.
std::vector<int64_t> granteesOf(sqlite3* db, int64_t userId);

// SET ROLE: the roles granted directly to the user (or to PUBLIC) that are
// now enabled on this connection. Each call bumps the connection's role epoch.
void setEnabledRoles(sqlite3* db, int64_t userId, std::vector<int64_t> roles);
// Back to the default roles (a new logon on a reused connection) and forget
// the connection's state when it closes.
void forgetEnabledRoles(sqlite3* db);
// Changes whenever the connection's set of enabled roles does; statements
// checked against the old set must be checked again.
int64_t enabledRolesEpoch(sqlite3* db);

// A precomputed view of one user's rights, cheap to ask many times while a
// statement is compiled.
class Rights {
public:
    Rights() = default;
    Rights(sqlite3* db, int64_t userId);
    int64_t userId() const { return userId_; }
    bool isSys() const { return userId_ == 0; }
    bool has(int systemPrivilege) const;
    bool has(const char* systemPrivilegeName) const;
    // Holds the privilege on the whole object directly, through PUBLIC or a role.
    bool hasOn(int64_t objn, int objectPrivilege) const;
    // Holds it on the whole object or on the column (COL# of COL$).
    bool hasOnColumn(int64_t objn, int objectPrivilege, int colNo) const;
    // System privileges held (SYSAUTH$ numbers); SYS holds them all.
    std::vector<int> systemPrivilegeNumbers() const;
    // Holds any object privilege on it (the object is visible).
    bool hasAnyOn(int64_t objn) const;
    const std::vector<int64_t>& grantees() const { return grantees_; }

private:
    sqlite3* db_ = nullptr;
    int64_t userId_ = -1;
    std::vector<int64_t> grantees_;
    std::vector<int> system_;
};

bool hasSystemPrivilege(sqlite3* db, int64_t userId, const char* name);

}  // namespace orvixdb::cat
