// SET ROLE: which of the roles granted to the session's user are enabled.
//   SET ROLE role [IDENTIFIED BY password] [, ...]
//   SET ROLE ALL [EXCEPT role [, ...]]
//   SET ROLE NONE
// Only roles granted directly to the user or to PUBLIC can be named; a role
// created IDENTIFIED BY needs its password, and ALL leaves such roles out.
// The choice is the session's, not a change to the catalog: nothing commits.
#include <algorithm>

#include "catalog/accounts.h"
#include "catalog/dictionary.h"
#include "catalog/privileges.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

namespace {

struct NamedRole {
    std::string name;
    int pos = 0;
    bool passwordGiven = false;
    std::string password;
};

struct SetRoleStmt {
    enum Mode { kNone, kAll, kListed } mode = kListed;
    std::vector<NamedRole> roles;  // listed, or EXCEPT for ALL
};

std::string rolePasswordText(Parser& p) {
    const Token& t = p.peek();
    if (t.kind == Tok::QuotedIdent || t.kind == Tok::String) return p.next().text;
    if (t.kind != Tok::Ident && t.kind != Tok::Number) p.fail(988);
    int from = t.pos;
    p.next();
    return p.textBetween(from, p.peek().kind == Tok::End ? static_cast<int>(p.text().size()) : p.peek().pos);
}

// Role names may be reserved words (CONNECT, RESOURCE).
std::string roleName(Parser& p) {
    const Token& t = p.peek();
    if (t.kind != Tok::Ident && t.kind != Tok::QuotedIdent) p.fail(1937);
    return p.next().text;
}

SetRoleStmt parseSetRole(Parser& p) {
    SetRoleStmt st;
    p.next();  // SET
    p.next();  // ROLE
    if (p.accept("NONE")) {
        st.mode = SetRoleStmt::kNone;
    } else if (p.accept("ALL")) {
        st.mode = SetRoleStmt::kAll;
        if (p.accept("EXCEPT")) {
            do {
                NamedRole r;
                r.pos = p.peek().pos;
                r.name = roleName(p);
                st.roles.push_back(r);
            } while (p.acceptOp(","));
        }
    } else {
        do {
            NamedRole r;
            r.pos = p.peek().pos;
            r.name = roleName(p);
            if (p.accept("IDENTIFIED")) {
                p.expect("BY", 905);
                r.passwordGiven = true;
                r.password = rolePasswordText(p);
            }
            st.roles.push_back(r);
        } while (p.acceptOp(","));
    }
    p.expectEnd();
    return st;
}

struct RoleGrant {
    int64_t id;
    std::string name;
    std::string password;  // USER$.PASSWORD: empty when none is needed
};

// Roles granted directly to the user or to PUBLIC.
std::vector<RoleGrant> directRoles(sqlite3* db, int64_t userId) {
    SqlStmt s(db, "SELECT DISTINCT r.\"USER#\", r.\"NAME\", IFNULL(r.\"PASSWORD\", '') FROM \"SYSAUTH$\" a "
                  "JOIN \"USER$\" r ON r.\"USER#\" = a.\"PRIVILEGE#\" AND r.\"TYPE#\" = 0 "
                  "WHERE a.\"GRANTEE#\" IN (?, 1) ORDER BY r.\"USER#\"");
    s.bind(1, userId);
    std::vector<RoleGrant> out;
    while (s.step()) out.push_back({s.i64(0), s.text(1), s.text(2)});
    return out;
}

bool needsPassword(const RoleGrant& r) {
    return !r.password.empty() && r.password != "EXTERNAL" && r.password != "GLOBAL";
}

const RoleGrant& grantedRole(const std::vector<RoleGrant>& granted, const NamedRole& named) {
    for (const auto& g : granted)
        if (g.name == named.name) return g;
    throw oraErrorAt(named.pos, 1924, named.name);
}

void runSetRole(SessionContext& s, const SetRoleStmt& st) {
    sqlite3* db = s.db();
    auto granted = directRoles(db, s.userId());
    std::vector<int64_t> enabled;
    if (st.mode == SetRoleStmt::kListed) {
        for (const auto& named : st.roles) {
            const RoleGrant& g = grantedRole(granted, named);
            if (needsPassword(g) && (!named.passwordGiven || !cat::passwordMatches(g.name, named.password, g.password)))
                throw oraErrorAt(named.pos, 1979, g.name);
            enabled.push_back(g.id);
        }
    } else if (st.mode == SetRoleStmt::kAll) {
        std::vector<int64_t> excluded;
        for (const auto& named : st.roles) excluded.push_back(grantedRole(granted, named).id);
        for (const auto& g : granted)
            if (!needsPassword(g) && std::find(excluded.begin(), excluded.end(), g.id) == excluded.end())
                enabled.push_back(g.id);
    }
    cat::setEnabledRoles(db, s.userId(), std::move(enabled));
}

}  // namespace

std::unique_ptr<Statement> compileSetRole(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    SetRoleStmt st = parseSetRole(p);
    // TODO: reports ROLLBACK's function code; SET ROLE's own is kFnSetRole.
    return std::make_unique<ActionStatement>(kStmtUnknown, kFnRollback, binds,
                                             [&s, st](std::vector<Value>&) { runSetRole(s, st); });
}

}  // namespace orvixdb::sql
