// Users, roles, profiles and grants: CREATE/ALTER/DROP USER, ROLE and
// PROFILE, GRANT and REVOKE. They write USER$, SYSAUTH$, OBJAUTH$, DEFROLE$,
// TSQ$, PROFNAME$ and PROFILE$.
#include <cmath>

#include "catalog/accounts.h"
#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "catalog/privileges.h"
#include "catalog/profiles.h"
#include "ddl_index.h"
#include "ddl_support.h"
#include "ddl_table.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "resolver.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

namespace {

using Action = std::function<void(SessionContext&)>;

// Turns a security action into a statement that runs it inside runDdl with the session. The
// session is captured by reference, so the statement must not outlive it.
std::unique_ptr<Statement> ddlStatement(SessionContext& s, StatementType type, FunctionCode fn,
                                        const std::vector<std::string>& binds, Action action) {
    return std::make_unique<ActionStatement>(type, fn, binds, [&s, action](std::vector<Value>&) {
        runDdl(s, [&] { action(s); });
    });
}

// A password as typed: quoted or not, its case is kept.
std::string password(Parser& p) {
    // Quoted identifiers and string literals are returned as their token text.
    const Token& t = p.peek();
    // An unquoted word or number is copied from the source text instead, so its case is kept.
    if (t.kind == Tok::QuotedIdent || t.kind == Tok::String) return p.next().text;
    if (t.kind != Tok::Ident && t.kind != Tok::Number) p.fail(988);
    int from = t.pos;
    p.next();
    // The raw text runs from this token's start to the next token's start, or to the end of the
    // text when no token follows.
    std::string raw = p.textBetween(from, p.peek().kind == Tok::End ? static_cast<int>(p.text().size()) : p.peek().pos);
    return raw;
}

// Looks up a tablespace number by exact name. Unknown names and tablespaces whose ONLINE$ is 3
// both raise 959 with the name.
int64_t tablespaceByName(sqlite3* db, const std::string& name, int pos) {
    SqlStmt s(db, "SELECT \"TS#\" FROM \"TS$\" WHERE \"NAME\" = ? AND \"ONLINE$\" <> 3");
    s.bind(1, name);
    if (!s.step()) throw oraErrorAt(pos, 959, name);
    return s.i64(0);
}

// One QUOTA clause: the tablespace, its source position for errors, and a byte limit.
struct Quota {
    std::string tablespace;
    int pos = 0;
    int64_t bytes = -1;  // -1 unlimited
};

// The parsed clauses of CREATE or ALTER USER. Empty strings and zero flags mean the clause was
// absent.
struct UserOptions {
    // external covers both IDENTIFIED EXTERNALLY and IDENTIFIED GLOBALLY.
    bool identified = false, external = false, byValues = false;
    std::string password;  // with byValues: the stored hash
    std::string defaultTs, tempTs, profile;
    int defaultTsPos = 0, tempTsPos = 0, profilePos = 0;
    std::vector<Quota> quotas;
    int expire = 0;  // 1: PASSWORD EXPIRE
    int lock = 0;    // 1 lock, -1 unlock
    // ALTER USER ... DEFAULT ROLE
    bool defaultRoles = false;
    int defaultRoleMode = 1;  // 0 none, 1 all, 2 listed, 3 all except listed
    std::vector<std::pair<std::string, int>> roles;
};

// Reads clauses in any order until the end of the statement. A repeated clause overwrites the
// earlier one, except QUOTA, which adds entries. Any unknown word raises 922.
UserOptions userOptions(Parser& p, bool alter) {
    UserOptions o;
    while (!p.atEnd()) {
        if (p.accept("IDENTIFIED")) {
            o.identified = true;
            if (p.accept("EXTERNALLY")) o.external = true;
            else if (p.accept("GLOBALLY")) {
                p.accept("AS");
                if (p.peek().kind == Tok::String) p.next();
                o.external = true;
            } else {
                p.expect("BY", 905);
                // IDENTIFIED BY VALUES 'hash': the hash as USER$ stores it,
                // as scripts that recreate an account write it.
                if (p.peek().is("VALUES") && p.peek(1).kind == Tok::String) {
                    p.next();
                    o.byValues = true;
                    o.password = p.next().text;
                } else {
                    o.password = password(p);
                }
            }
        } else if (p.peek().is("DEFAULT") && p.peek(1).is("TABLESPACE")) {
            p.next(); p.next();
            o.defaultTsPos = p.peek().pos;
            o.defaultTs = p.identifier(959);
        } else if (p.peek().is("TEMPORARY") && p.peek(1).is("TABLESPACE")) {
            p.next(); p.next();
            o.tempTsPos = p.peek().pos;
            o.tempTs = p.identifier(959);
        } else if (p.accept("QUOTA")) {
            Quota q;
            // ORA-02187's text, written in two pieces.
            if (!p.accept("UNLIMITED")) q.bytes = sizeInBytes(p, 2187);
            p.expect("ON", 905);
            q.pos = p.peek().pos;
            q.tablespace = p.identifier(959);
            o.quotas.push_back(q);
        } else if (p.accept("PROFILE")) {
            o.profilePos = p.peek().pos;
            // PROFILE DEFAULT is stored as the name "DEFAULT" and looked up like any other
            // profile.
            o.profile = p.accept("DEFAULT") ? std::string("DEFAULT") : p.identifier(2380);
        } else if (p.accept("PASSWORD")) {
            p.expect("EXPIRE", 905);
            o.expire = 1;
        } else if (p.accept("ACCOUNT")) {
            // The last ACCOUNT clause wins: LOCK sets 1 and UNLOCK sets -1.
            if (p.accept("LOCK")) o.lock = 1;
            else {
                p.expect("UNLOCK", 905);
                o.lock = -1;
            }
        } else if (alter && p.peek().is("DEFAULT") && p.peek(1).is("ROLE")) {
            p.next(); p.next();
            o.defaultRoles = true;
            // DEFAULT ROLE is only parsed for ALTER, so for CREATE it falls through to 922. NONE
            // gives mode 0, ALL gives 1, ALL EXCEPT gives 3, and a plain list gives 2. For
            // example, ALL EXCEPT R1, R2 gives mode 3 with roles R1 and R2.
            if (p.accept("NONE")) o.defaultRoleMode = 0;
            else {
                o.defaultRoleMode = 2;
                if (p.accept("ALL")) o.defaultRoleMode = p.accept("EXCEPT") ? 3 : 1;
                if (o.defaultRoleMode != 1) {
                    do {
                        // Role names may be reserved words (CONNECT, RESOURCE).
                        int pos = p.peek().pos;
                        // Each role name must be an identifier token, quoted or not. Anything else
                        // raises 1919.
                        if (p.peek().kind != Tok::Ident && p.peek().kind != Tok::QuotedIdent) p.fail(1919);
                        o.roles.emplace_back(p.next().text, pos);
                    } while (p.acceptOp(","));
                }
            }
        } else {
            p.fail(922);
        }
    }
    return o;
}

// Finds a role by exact name in USER$ rows with TYPE# 0. It raises 1919 with the name when there
// is none.
int64_t roleId(sqlite3* db, const std::string& name, int pos) {
    SqlStmt s(db, "SELECT \"USER#\" FROM \"USER$\" WHERE \"NAME\" = ? AND \"TYPE#\" = 0");
    s.bind(1, name);
    if (!s.step()) throw oraErrorAt(pos, 1919, name);
    return s.i64(0);
}

// Finds a user by exact name in USER$ rows with TYPE# 1. It raises 1918 with the name when there
// is none.
int64_t userId(sqlite3* db, const std::string& name, int pos) {
    SqlStmt s(db, "SELECT \"USER#\" FROM \"USER$\" WHERE \"NAME\" = ? AND \"TYPE#\" = 1");
    s.bind(1, name);
    if (!s.step()) throw oraErrorAt(pos, 1918, name);
    return s.i64(0);
}

// Writes the parsed options in a fixed order: password, tablespaces, quotas, profile, expiry,
// lock, then default roles. A failure at any step throws inside runDdl, so the earlier writes are
// rolled back.
void applyUserOptions(SessionContext& s, int64_t uid, const std::string& name, const UserOptions& o) {
    sqlite3* db = s.db();
    int64_t now = cat::nowSeconds();
    // The stored value is "EXTERNAL" for external accounts, the given text for BY VALUES, and
    // otherwise passwordHash of the user name and password.
    if (o.identified) {
        cat::setUserPassword(db, uid,
                             o.external   ? std::string("EXTERNAL")
                             : o.byValues ? o.password
                                          : cat::passwordHash(name, o.password),
                             now);
    }
    if (!o.defaultTs.empty()) {
        int64_t ts = tablespaceByName(db, o.defaultTs, o.defaultTsPos);
        cat::setDefaultTablespace(db, uid, ts);
    }
    if (!o.tempTs.empty()) {
        int64_t ts = tablespaceByName(db, o.tempTs, o.tempTsPos);
        cat::setTemporaryTablespace(db, uid, ts);
    }
    // Each quota clause is checked against the tablespaces and written on its own. The current
    // user's id is passed along with it.
    for (const auto& q : o.quotas) {
        int64_t ts = tablespaceByName(db, q.tablespace, q.pos);
        cat::setQuota(db, ts, uid, s.userId(), q.bytes);
    }
    if (!o.profile.empty()) {
        auto prof = cat::profileByName(db, o.profile);
        if (!prof) throw oraErrorAt(o.profilePos, 2380, o.profile);
        cat::setUserProfile(db, uid, *prof);
    }
    if (o.expire) {
        cat::expireUser(db, uid, now);
    }
    if (o.lock > 0) {
        cat::lockUser(db, uid, now);
    } else if (o.lock < 0) {
        cat::unlockUser(db, uid);
    }
    // Each listed default role must be granted directly to this user through a SYSAUTH$ row.
    // Otherwise it raises 1955 with the role name. Modes 0 and 1 pass an empty list.
    if (o.defaultRoles) {
        std::vector<int64_t> roles;
        for (const auto& [role, pos] : o.roles) {
            int64_t rid = roleId(db, role, pos);
            SqlStmt g(db, "SELECT 1 FROM \"SYSAUTH$\" WHERE \"GRANTEE#\" = ? AND \"PRIVILEGE#\" = ?");
            g.bind(1, uid).bind(2, rid);
            if (!g.step()) throw oraErrorAt(pos, 1955, role);
            roles.push_back(rid);
        }
        cat::setDefaultRoles(db, uid, o.defaultRoleMode, roles);
    }
}

// Returns one more than the largest USER$ number, but never less than 30. For example, a maximum
// of 45 gives 46 and a maximum of 12 gives 30.
int64_t nextUserNumber(sqlite3* db) {
    SqlStmt s(db, "SELECT MAX(\"USER#\") FROM \"USER$\"");
    s.step();
    return std::max<int64_t>(s.i64(0) + 1, 30);
}

// CREATE USER requires IDENTIFIED to follow the name directly, or it raises 1938. The CREATE USER
// privilege is checked only when the statement runs.
std::unique_ptr<Statement> createUser(SessionContext& session, Parser& p, const std::vector<std::string>& binds) {
    int pos = p.peek().pos;
    std::string name = p.identifier(1935);
    if (!p.peek().is("IDENTIFIED")) p.fail(1938);
    auto o = userOptions(p, false);
    return ddlStatement(session, kStmtCreate, kFnCreateUser, binds, [name, pos, o](SessionContext& s) {
        sqlite3* db = s.db();
        requireSystemPrivilege(s, "CREATE USER", pos);
        // Roles and users share USER$ names, so an existing role of that name also raises 1920.
        if (cat::userIdByName(db, name)) throw oraErrorAt(pos, 1920, name);
        int64_t uid = nextUserNumber(db);
        cat::insertUser(db, uid, name);
        applyUserOptions(s, uid, name, o);
    });
}

std::unique_ptr<Statement> alterUser(SessionContext& session, Parser& p, const std::vector<std::string>& binds) {
    int pos = p.peek().pos;
    std::string name = p.identifier(1935);
    auto o = userOptions(p, true);
    return ddlStatement(session, kStmtAlter, kFnAlterUser, binds, [name, pos, o](SessionContext& s) {
        sqlite3* db = s.db();
        int64_t uid = userId(db, name, pos);
        // A user may change his own password and nothing else without ALTER USER.
        bool onlyPassword = o.identified && !o.external && !o.byValues && o.defaultTs.empty() && o.tempTs.empty() &&
                            o.quotas.empty() && o.profile.empty() && !o.expire && !o.lock && !o.defaultRoles;
        // Without ALTER USER, a user may only change his own password (not externally and not by
        // VALUES) or only his own default roles. For example, adding a QUOTA to his own account
        // still needs the privilege.
        bool ownDefaultRoles = !o.identified && o.defaultTs.empty() && o.tempTs.empty() && o.quotas.empty() &&
                               o.profile.empty() && !o.expire && !o.lock && o.defaultRoles;
        if (!(uid == s.userId() && (onlyPassword || ownDefaultRoles))) requireSystemPrivilege(s, "ALTER USER", pos);
        applyUserOptions(s, uid, name, o);
    });
}

// DROP USER needs the DROP USER privilege. It refuses SYS and the current user, and refuses any
// user who owns objects unless CASCADE is given.
std::unique_ptr<Statement> dropUser(SessionContext& session, Parser& p, const std::vector<std::string>& binds) {
    int pos = p.peek().pos;
    std::string name = p.identifier(1935);
    bool cascade = p.accept("CASCADE");
    p.expectEnd();
    return ddlStatement(session, kStmtDrop, kFnDropUser, binds, [name, pos, cascade](SessionContext& s) {
        sqlite3* db = s.db();
        requireSystemPrivilege(s, "DROP USER", pos);
        int64_t uid = userId(db, name, pos);
        if (uid == cat::kSysUserId || uid == s.userId()) throw oraErrorAt(pos, 1940);
        std::vector<std::pair<int64_t, int>> owned;
        {
            // The objects are read once, up front, in descending TYPE# order, which fixes the
            // order they are dropped in.
            SqlStmt o(db, "SELECT \"OBJ#\", \"TYPE#\" FROM \"OBJ$\" WHERE \"OWNER#\" = ? ORDER BY \"TYPE#\" DESC");
            o.bind(1, uid);
            while (o.step()) owned.emplace_back(o.i64(0), static_cast<int>(o.i64(1)));
        }
        if (!owned.empty() && !cascade) throw oraErrorAt(pos, 1922, name);
        // Views, synonyms and sequences first, then tables (which take their
        // indexes along), then indexes left over.
        for (auto [objn, type] : owned) {
            // Objects already removed along with an earlier table, such as its indexes, are
            // skipped.
            if (!cat::objectById(db, objn)) continue;
            if (type == cat::kObjTable)
                dropTable(s, objn, true, pos);
            else if (type == cat::kObjIndex)
                dropIndex(s, objn, true, pos);
            else
                cat::deleteObjectRows(db, objn);
        }
        // The user's own rows are deleted only after every owned object is gone.
        cat::deleteUserRows(db, uid);
    });
}

// CREATE ROLE name [NOT IDENTIFIED | IDENTIFIED BY pw | IDENTIFIED EXTERNALLY]
std::string rolePassword(Parser& p, const std::string& role, bool& given) {
    // given reports whether any identification clause was present. NOT IDENTIFIED returns an empty
    // password with given true, and no clause returns empty with given false.
    given = false;
    if (p.accept("NOT")) {
        p.expect("IDENTIFIED", 905);
        given = true;
        return {};
    }
    if (!p.accept("IDENTIFIED")) return {};
    given = true;
    if (p.accept("EXTERNALLY")) return "EXTERNAL";
    if (p.accept("GLOBALLY")) return "GLOBAL";
    p.expect("BY", 905);
    // A role password is stored as passwordHash of the role name and the typed password.
    return cat::passwordHash(role, password(p));
}

std::unique_ptr<Statement> roleStatement(SessionContext& session, Parser& p, const std::vector<std::string>& binds,
                                         const std::string& verb) {
    int pos = p.peek().pos;
    std::string name = p.identifier(1937);
    bool given = false;
    // DROP ROLE reads no identification clause, so any trailing words raise the end-of-statement
    // error.
    std::string pw = verb == "DROP" ? std::string() : rolePassword(p, name, given);
    p.expectEnd();
    FunctionCode fn = verb == "CREATE" ? kFnCreateRole : verb == "DROP" ? kFnDropRole : kFnAlterRole;
    auto type = verb == "CREATE" ? kStmtCreate : verb == "DROP" ? kStmtDrop : kStmtAlter;
    return ddlStatement(session, type, fn, binds, [name, pos, pw, given, verb](SessionContext& s) {
        sqlite3* db = s.db();
        if (verb == "CREATE") {
            requireSystemPrivilege(s, "CREATE ROLE", pos);
            if (cat::userIdByName(db, name)) throw oraErrorAt(pos, 1921, name);
            int64_t id = nextUserNumber(db);
            cat::insertRole(db, id, name, pw);
            // The creator holds the new role WITH ADMIN OPTION.
            if (s.userId() != cat::kSysUserId) {
                // Unless the creator is SYS, the creator gets a SYSAUTH$ grant of the new role,
                // passed with the flag set to true.
                cat::grantSystemPrivilege(db, s.userId(), id, true);
            }
            return;
        }
        int64_t id = roleId(db, name, pos);
        if (verb == "DROP") {
            // Dropping a role needs DROP ANY ROLE or a direct grant of that role with OPTION$ 1.
            // Otherwise it raises 1031.
            if (!cat::Rights(db, s.userId()).has("DROP ANY ROLE")) {
                SqlStmt a(db, "SELECT 1 FROM \"SYSAUTH$\" WHERE \"GRANTEE#\" = ? AND \"PRIVILEGE#\" = ? AND \"OPTION$\" = 1");
                a.bind(1, s.userId()).bind(2, id);
                if (!a.step()) throw oraErrorAt(pos, 1031);
            }
            cat::deleteRoleRows(db, id);
            return;
        }
        // ALTER ROLE needs ALTER ANY ROLE and an identification clause. Without the clause it
        // raises 922.
        requireSystemPrivilege(s, "ALTER ANY ROLE", pos);
        if (!given) throw oraErrorAt(pos, 922);
        cat::setRolePassword(db, id, pw);
    });
}

// CREATE/ALTER PROFILE name LIMIT resource value ...
struct ProfileLimit {
    // The resource as looked up by resourceByName, its limit value or one of the special
    // constants, and the source position for errors.
    cat::ResourceName resource;
    int64_t limit;
    int pos;
};

// Reads LIMIT followed by pairs of resource name and value until the end of the statement. An
// unknown resource name raises 2376 at its position.
std::vector<ProfileLimit> profileLimits(Parser& p) {
    std::vector<ProfileLimit> out;
    p.expect("LIMIT", 905);
    while (!p.atEnd()) {
        int pos = p.peek().pos;
        std::string word = p.identifier(2376);
        auto r = cat::resourceByName(word);
        if (!r) p.failAt(2376, pos);
        int64_t limit;
        // UNLIMITED and DEFAULT map to special constants before any resource-specific parsing.
        if (p.accept("UNLIMITED")) limit = cat::kUnlimited;
        else if (p.accept("DEFAULT")) limit = cat::kDefaultLimit;
        else if (r->type == 0 && r->number == 8) {
            // PRIVATE_SGA n [K | M]
            limit = sizeInBytes(p, 2377);
            // The size must be positive, or it raises 2377 at the resource word.
            if (limit <= 0) p.failAt(2377, pos);
        } else if (r->type == 1 && r->number == 4) {
            // PASSWORD_VERIFY_FUNCTION name | NULL
            if (p.accept("NULL")) limit = cat::kUnlimited;
            else { p.qualifiedName(); limit = cat::kUnlimited; }
        } else {
            // The expression is parsed only to check its form and move past it. Only a number or a
            // binary expression is accepted, and the value is then read from the raw text.
            auto e = p.expression();
            if (e->kind != Expr::Num && e->kind != Expr::Binary) p.failAt(2377, pos);
            // Limits are plain numbers or simple fractions of days (1/24).
            std::string text = p.textBetween(pos, p.peek().kind == Tok::End ? static_cast<int>(p.text().size()) : p.peek().pos);
            // The text starts at the resource word, so its length is cut off. For
            // PASSWORD_LIFE_TIME 1/24 this leaves " 1/24".
            text = text.substr(word.size());
            double v = 0;
            auto slash = text.find('/');
            try {
                // A slash splits the text into numerator and denominator. Text stod cannot read,
                // and a zero or negative result, both raise 2377.
                v = slash == std::string::npos ? std::stod(text) : std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
            } catch (...) { p.failAt(2377, pos); }
            if (v <= 0) p.failAt(2377, pos);
            // Time limits are fractions of a day, rounded to seconds: 1/24 gives 3600. Other
            // limits are truncated: 2.9 gives 2.
            limit = cat::isTimeLimit(*r) ? static_cast<int64_t>(std::llround(v * 86400)) : static_cast<int64_t>(v);
        }
        out.push_back({*r, limit, pos});
    }
    return out;
}

// Writes the limits in the order they were parsed, so a resource named twice ends with its later
// value.
void writeLimits(sqlite3* db, int64_t profile, const std::vector<ProfileLimit>& limits) {
    for (const auto& l : limits) cat::setProfileLimit(db, profile, l.resource.type, l.resource.number, l.limit);
}

// CREATE, ALTER and DROP PROFILE. Each needs the system privilege named after the verb, such as
// ALTER PROFILE.
std::unique_ptr<Statement> profileStatement(SessionContext& session, Parser& p, const std::vector<std::string>& binds,
                                            const std::string& verb) {
    int pos = p.peek().pos;
    std::string name = p.identifier(2379);
    std::vector<ProfileLimit> limits;
    bool cascade = false;
    // Only DROP reads CASCADE, and only CREATE and ALTER read a LIMIT list.
    if (verb == "DROP") cascade = p.accept("CASCADE");
    else limits = profileLimits(p);
    p.expectEnd();
    FunctionCode fn = verb == "CREATE" ? kFnCreateProfile : verb == "DROP" ? kFnDropProfile : kFnAlterProfile;
    auto type = verb == "CREATE" ? kStmtCreate : verb == "DROP" ? kStmtDrop : kStmtAlter;
    return ddlStatement(session, type, fn, binds, [name, pos, limits, cascade, verb](SessionContext& s) {
        sqlite3* db = s.db();
        requireSystemPrivilege(s, (verb + " PROFILE").c_str(), pos);
        auto existing = cat::profileByName(db, name);
        if (verb == "CREATE") {
            if (existing) throw oraErrorAt(pos, 2379, name);
            writeLimits(db, cat::insertProfile(db, name), limits);
            return;
        }
        if (!existing) throw oraErrorAt(pos, 2380, name);
        if (verb == "ALTER") {
            writeLimits(db, *existing, limits);
            return;
        }
        // Profile number 0 cannot be dropped; trying raises 2381.
        if (*existing == 0) throw oraErrorAt(pos, 2381);
        SqlStmt used(db, "SELECT 1 FROM \"USER$\" WHERE \"RESOURCE$\" = ?");
        used.bind(1, *existing);
        // A profile still assigned to any user in USER$.RESOURCE$ can only be dropped with
        // CASCADE.
        if (used.step() && !cascade) throw oraErrorAt(pos, 2382, name);
        cat::deleteProfile(db, *existing);
    });
}

}  // namespace

// Handles only CREATE, ALTER or DROP followed by USER, ROLE or PROFILE. For anything else it
// returns null and has consumed no tokens, so compileDdl can try the other compilers.
std::unique_ptr<Statement> compileSecurityDdl(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    const Token& verbTok = p.peek();
    if (!verbTok.is("CREATE") && !verbTok.is("ALTER") && !verbTok.is("DROP")) return nullptr;
    const Token& what = p.peek(1);
    std::string verb = verbTok.text;
    if (what.is("USER")) {
        // Both the verb and the object word are consumed before the specific compiler reads the
        // name.
        p.next(); p.next();
        if (verb == "CREATE") return createUser(s, p, binds);
        if (verb == "ALTER") return alterUser(s, p, binds);
        return dropUser(s, p, binds);
    }
    if (what.is("ROLE")) {
        p.next(); p.next();
        return roleStatement(s, p, binds, verb);
    }
    if (what.is("PROFILE")) {
        p.next(); p.next();
        return profileStatement(s, p, binds, verb);
    }
    return nullptr;
}

}  // namespace orvixdb::sql
