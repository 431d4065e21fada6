// GRANT and REVOKE of system privileges, roles and object privileges.
#include <set>

#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "catalog/privileges.h"
#include "ddl_support.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "resolver.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

namespace {

// One entry of the privilege list. It holds its words joined by single spaces, its position for
// error messages, and an optional column list with each column's position.
struct PrivilegeItem {
    std::string name;  // "CREATE TABLE", "SELECT", a role name, "ALL"
    int pos = 0;
    std::vector<std::pair<std::string, int>> columns;
};

// A GRANT or REVOKE as parsed. For system privileges and roles, onObject stays false and object
// stays empty.
struct GrantStmt {
    bool grant = true;
    std::vector<PrivilegeItem> privileges;
    bool onObject = false;
    std::vector<std::string> object;
    int objectPos = 0;
    std::vector<std::pair<std::string, int>> grantees;
    bool withOption = false;
};

// Parses without touching the catalog. Names are resolved only when the statement runs.
GrantStmt parseGrant(Parser& p) {
    GrantStmt g;
    g.grant = p.next().is("GRANT");
    const char* toWord = g.grant ? "TO" : "FROM";
    do {
        PrivilegeItem item;
        item.pos = p.peek().pos;
        // A privilege name is the run of identifiers up to a comma, a column list, ON or the
        // TO/FROM keyword, so "CREATE ANY TABLE" becomes one item. A non-identifier token fails
        // with 990, and so does an empty run such as in ", ,".
        while (!p.atEnd() && !p.peek().isOp(",") && !p.peek().isOp("(") && !p.peek().is("ON") &&
               !p.peek().is(toWord)) {
            const Token& t = p.next();
            if (t.kind != Tok::Ident && t.kind != Tok::QuotedIdent) p.failAt(990, t.pos);
            item.name += (item.name.empty() ? "" : " ") + t.text;
        }
        if (item.name.empty()) p.fail(990);
        // Folding ALL PRIVILEGES to ALL lets both spellings take the same path later.
        if (item.name == "ALL PRIVILEGES") item.name = "ALL";
        if (p.acceptOp("(")) {
            do {
                int pos = p.peek().pos;
                item.columns.emplace_back(p.identifier(), pos);
            } while (p.acceptOp(","));
            p.expectOp(")", 907);
        }
        g.privileges.push_back(std::move(item));
    } while (p.acceptOp(","));
    if (p.accept("ON")) {
        g.onObject = true;
        g.objectPos = p.peek().pos;
        g.object = p.qualifiedName();
    }
    // The missing-keyword error differs: 941 for GRANT, 987 with its own message for REVOKE.
    p.expect(toWord, g.grant ? oraError(941) : oraError(987, "missing FROM keyword"));
    do {
        int pos = p.peek().pos;
        if (p.accept("PUBLIC")) g.grantees.emplace_back("PUBLIC", pos);
        else
            g.grantees.emplace_back(p.identifier(987), pos);
    } while (p.acceptOp(","));
    if (g.grant && p.accept("WITH")) {
        // WITH GRANT OPTION is accepted only after an object grant, and WITH ADMIN OPTION only
        // after a system grant. The other word fails with 905.
        if (!p.accept(g.onObject ? "GRANT" : "ADMIN")) p.fail(905);
        p.expect("OPTION", 905);
        g.withOption = true;
    }
    // CASCADE CONSTRAINTS is accepted on REVOKE and otherwise has no effect.
    if (!g.grant && p.accept("CASCADE")) p.expect("CONSTRAINTS", 905);
    p.expectEnd();
    return g;
}

// Maps a grantee name to its USER# through the catalog. An unknown name fails with 1917, naming it
// at its position.
int64_t granteeId(sqlite3* db, const std::string& name, int pos) {
    auto id = cat::userIdByName(db, name);
    if (!id) throw oraErrorAt(pos, 1917, name);
    return *id;
}

// A USER$ row with TYPE# 0 is treated as a role, both here and in systemGrant's role lookup.
bool isRole(sqlite3* db, int64_t id) {
    SqlStmt s(db, "SELECT 1 FROM \"USER$\" WHERE \"USER#\" = ? AND \"TYPE#\" = 0");
    s.bind(1, id);
    return s.step();
}

// May the session pass on this system privilege or role? Held WITH ADMIN
// OPTION (directly or through a role), or GRANT ANY PRIVILEGE / GRANT ANY ROLE.
bool mayAdminister(SessionContext& s, const cat::Rights& rights, int64_t privilege, bool role) {
    // SYS and holders of the matching GRANT ANY privilege pass without the SYSAUTH$ lookup.
    if (rights.isSys() || rights.has(role ? "GRANT ANY ROLE" : "GRANT ANY PRIVILEGE")) return true;
    std::string ids;
    // Every id from rights.grantees() goes into the IN list, so an admin-option row held by any of
    // them counts.
    for (auto id : rights.grantees()) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    SqlStmt a(s.db(), "SELECT 1 FROM \"SYSAUTH$\" WHERE \"PRIVILEGE#\" = ? AND \"OPTION$\" = 1 AND \"GRANTEE#\" IN (" +
                          ids + ")");
    a.bind(1, privilege);
    return a.step();
}

// Every item is resolved and every admin right is checked before the first grant or revoke is
// written here. An unknown name or a missing right therefore fails before this function changes
// the catalog.
void systemGrant(SessionContext& s, const GrantStmt& g) {
    sqlite3* db = s.db();
    cat::Rights rights(db, s.userId());
    struct Item { int64_t number; bool role; std::string name; int pos; };
    std::vector<Item> items;
    for (const auto& p : g.privileges) {
        if (!p.columns.empty()) throw oraErrorAt(p.pos, 990);
        if (p.name == "ALL") {
            for (const auto& sp : cat::systemPrivileges())
                if (sp.number != -83 && sp.number != -84) items.push_back({sp.number, false, sp.name, p.pos});
            continue;
        }
        // A known system privilege name is taken before any role lookup, so it wins over a role of
        // the same name.
        if (auto n = cat::systemPrivilegeNumber(p.name)) { items.push_back({*n, false, p.name, p.pos}); continue; }
        // Otherwise the name must be a role. USER# 1 is excluded from the lookup.
        SqlStmt r(db, "SELECT \"USER#\" FROM \"USER$\" WHERE \"NAME\" = ? AND \"TYPE#\" = 0 AND \"USER#\" <> 1");
        r.bind(1, p.name);
        if (!r.step()) {
            // An unknown single word fails with 1919, naming it as a role. An unknown phrase of
            // several words fails with 990. For example, "CLERK" gives 1919 and "CREATE TABLES"
            // gives 990.
            if (p.name.find(' ') == std::string::npos) throw oraErrorAt(p.pos, 1919, p.name);
            throw oraErrorAt(p.pos, 990);
        }
        items.push_back({r.i64(0), true, p.name, p.pos});
    }
    for (const auto& it : items)
        if (!mayAdminister(s, rights, it.number, it.role)) throw oraErrorAt(it.pos, 1031);
    for (const auto& [name, pos] : g.grantees) {
        int64_t grantee = granteeId(db, name, pos);
        for (const auto& it : items) {
            // A role granted to, or revoked from, itself fails with 1934. This check and the one
            // below run for REVOKE as well as GRANT.
            if (it.role && grantee == it.number) throw oraErrorAt(pos, 1934);
            if (it.role && isRole(db, grantee)) {
                // A role must not end up granted to itself through others.
                for (auto reach : cat::granteesOf(db, it.number))
                    if (reach == grantee) throw oraErrorAt(pos, 1934);
            }
            if (g.grant) {
                // On this path, withOption is set only by WITH ADMIN OPTION.
                cat::grantSystemPrivilege(db, grantee, it.number, g.withOption);
                // Granting RESOURCE to a user brings UNLIMITED TABLESPACE.
                if (it.role && it.number == cat::kResourceRole && !isRole(db, grantee)) {
                    // This grant is added without the admin option and only if missing. The revoke
                    // branch does not take it away again when RESOURCE is revoked.
                    cat::addSystemGrantIfMissing(db, grantee, *cat::systemPrivilegeNumber("UNLIMITED TABLESPACE"), false);
                }
            } else {
                // A revoke that removes nothing fails with 1951 (role and grantee) or 1952
                // (grantee). Grantees earlier in the list have been processed by then.
                if (!cat::revokeSystemPrivilege(db, grantee, it.number)) {
                    if (it.role) throw oraErrorAt(pos, 1951, it.name, name);
                    throw oraErrorAt(pos, 1952, name);
                }
                if (it.role) {
                    // Revoking a role also removes it from the grantee's default roles.
                    cat::deleteDefaultRole(db, grantee, it.number);
                }
            }
        }
    }
}

// Resolves the object, then turns each item into privilege numbers with per-item column lists. It
// checks the grant option, then grants, or revokes with a cascade.
void objectGrant(SessionContext& s, const GrantStmt& g) {
    sqlite3* db = s.db();
    Resolver r(db, s.userName(), s.userId(), s.currentSchema(), {});
    auto obj = r.lookupObject(g.object, g.objectPos, true);
    // A sequence has no columns, so it gets empty table metadata.
    auto table = obj.type == cat::kObjSequence ? cat::TableMeta{} : cat::loadTable(db, obj);
    std::vector<std::pair<int, int>> privs;  // privilege#, position
    std::vector<std::vector<int>> columns;
    for (const auto& p : g.privileges) {
        if (p.name == "ALL") {
            // ALL expands by object type, with no column lists: two privileges for a sequence,
            // four for a view and seven for any other object.
            std::vector<int> all = obj.type == cat::kObjSequence ? std::vector<int>{cat::kPrivAlter, cat::kPrivSelect}
                                 : obj.type == cat::kObjView
                                     ? std::vector<int>{cat::kPrivDelete, cat::kPrivInsert, cat::kPrivSelect, cat::kPrivUpdate}
                                     : std::vector<int>{cat::kPrivAlter, cat::kPrivDelete, cat::kPrivIndex, cat::kPrivInsert,
                                                        cat::kPrivSelect, cat::kPrivUpdate, cat::kPrivReferences};
            for (int a : all) { privs.emplace_back(a, p.pos); columns.emplace_back(); }
            continue;
        }
        auto n = cat::objectPrivilegeNumber(p.name);
        if (!n) throw oraErrorAt(p.pos, 990);
        // Sequences take only SELECT and ALTER, views anything but ALTER and INDEX, and other
        // objects anything but EXECUTE. A mismatch fails with 2224.
        bool fits = obj.type == cat::kObjSequence ? (*n == cat::kPrivSelect || *n == cat::kPrivAlter)
                  : obj.type == cat::kObjView ? *n != cat::kPrivAlter && *n != cat::kPrivIndex
                  : *n != cat::kPrivExecute;
        if (!fits) throw oraErrorAt(p.pos, 2224);
        // Column lists: INSERT, UPDATE and REFERENCES only, and only when
        // granting; a revoke always takes the privilege from the whole table.
        if (!p.columns.empty() && !g.grant) throw oraErrorAt(p.pos, 1750);
        if (!p.columns.empty() && *n != cat::kPrivUpdate && *n != cat::kPrivInsert && *n != cat::kPrivReferences)
            throw oraErrorAt(p.pos, 969);
        std::vector<int> cols;
        for (const auto& [name, pos] : p.columns) {
            int found = 0;
            // Names compare exactly as stored. The last match wins, and a colNo of 0 counts as not
            // found (904).
            for (const auto& c : table.cols) if (c.name == name) found = c.colNo;
            if (!found) throw oraErrorAt(pos, 904);
            cols.push_back(found);
        }
        privs.emplace_back(*n, p.pos);
        // columns stays index-aligned with privs: one entry per privilege, where an empty entry
        // means the whole object.
        columns.push_back(cols);
    }
    cat::Rights rights(db, s.userId());
    for (size_t k = 0; k < privs.size(); ++k) {
        auto [priv, pos] = privs[k];
        // The owner, SYS and every revoke skip the grant-option check.
        if (obj.ownerId == s.userId() || !g.grant || rights.isSys()) continue;
        // Passed on only with the grant option on the whole object, or on
        // each of the columns named.
        std::vector<int> cols = columns[k];
        // Column 0 stands for the whole object. The IN (0, ?) test lets a whole-object option
        // cover any column, so an UPDATE option row with a NULL COL# permits GRANT UPDATE (c2).
        if (cols.empty()) cols.push_back(0);
        for (int col : cols) {
            SqlStmt a(db, "SELECT 1 FROM \"OBJAUTH$\" WHERE \"OBJ#\" = ? AND \"PRIVILEGE#\" = ? AND \"GRANTEE#\" = ? "
                          "AND \"OPTION$\" = 1 AND IFNULL(\"COL#\", 0) IN (0, ?)");
            a.bind(1, obj.objn).bind(2, priv).bind(3, s.userId()).bind(4, col);
            if (!a.step()) throw oraErrorAt(pos, 1031);
        }
    }
    for (const auto& [name, gpos] : g.grantees) {
        int64_t grantee = granteeId(db, name, gpos);
        // Granting to the object's owner fails with 1749. A revoke does not check this.
        if (g.grant && grantee == obj.ownerId) throw oraErrorAt(gpos, 1749);
        for (size_t k = 0; k < privs.size(); ++k) {
            int priv = privs[k].first;
            if (g.grant) {
                std::vector<int> cols = columns[k];
                if (cols.empty()) cols.push_back(0);
                // One row per named column, or a single row with column 0 for the whole object.
                for (int col : cols) cat::grantObjectPrivilege(db, obj.objn, s.userId(), grantee, priv, col, g.withOption);
                continue;
            }
            // Only rows granted by the current user are revoked. If none is found, the statement
            // fails with 1927 at the privilege's position.
            if (!cat::revokeObjectPrivilege(db, obj.objn, s.userId(), grantee, priv))
                throw oraErrorAt(privs[k].second, 1927);
            // What the revokee passed on with the grant option goes too,
            // unless someone else still grants it to him.
            std::set<int64_t> pending{grantee};
            // The loop stops at anyone who still holds the privilege from some grantor. Otherwise
            // it queues whoever they granted it to and deletes their grants. For example, with
            // A→B→C and B holding it only from A, revoking from B deletes B's grant to C, then C's
            // onward grants.
            while (!pending.empty()) {
                int64_t from = *pending.begin();
                pending.erase(pending.begin());
                SqlStmt still(db, "SELECT 1 FROM \"OBJAUTH$\" WHERE \"OBJ#\" = ? AND \"GRANTEE#\" = ? AND \"PRIVILEGE#\" = ?");
                still.bind(1, obj.objn).bind(2, from).bind(3, priv);
                if (still.step()) continue;
                SqlStmt next(db, "SELECT \"GRANTEE#\" FROM \"OBJAUTH$\" WHERE \"OBJ#\" = ? AND \"GRANTOR#\" = ? "
                                 "AND \"PRIVILEGE#\" = ?");
                next.bind(1, obj.objn).bind(2, from).bind(3, priv);
                while (next.step()) pending.insert(next.i64(0));
                cat::deleteObjectGrantsBy(db, obj.objn, from, priv);
            }
        }
    }
}

}  // namespace

// The parsed GrantStmt is copied into the action, which may run many times. The statement type is
// unknown, so only the function code tells GRANT from REVOKE.
std::unique_ptr<Statement> compileGrant(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    GrantStmt g = parseGrant(p);
    bool grant = g.grant;
    return std::make_unique<ActionStatement>(kStmtUnknown, grant ? kFnGrant : kFnRevoke, binds,
                                             [&s, g](std::vector<Value>&) {
                                                 runDdl(s, [&] {
                                                     if (g.onObject)
                                                         objectGrant(s, g);
                                                     else
                                                         systemGrant(s, g);
                                                 });
                                             });
}

}  // namespace orvixdb::sql
