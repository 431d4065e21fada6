// CREATE and DROP [PUBLIC] DATABASE LINK: rows of LINK$. The instance keeps
// the definition (name, user, password, connect string) for the dictionary;
// statements do not reach through a link.
#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "ddl_support.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

namespace {

// A link name: an identifier with optional .domain parts and an @qualifier.
std::string linkName(Parser& p) {
    // A missing or invalid first identifier fails with 2010.
    std::string name = p.identifier(2010);
    for (;;) {
        // A dot or @ continues the name only when an identifier follows, so "a.b@c" reads as one
        // name, while a lone trailing dot is left for expectEnd.
        if (p.peek().isOp(".") && (p.peek(1).kind == Tok::Ident || p.peek(1).kind == Tok::QuotedIdent)) {
            p.next();
            name += "." + p.next().text;
        } else if (p.peek().isOp("@") && (p.peek(1).kind == Tok::Ident || p.peek(1).kind == Tok::QuotedIdent)) {
            p.next();
            name += "@" + p.next().text;
        } else {
            return name;
        }
    }
}

// A user or password after CONNECT TO / IDENTIFIED BY: unquoted words are
// kept as the server folds them, quoted ones as written.
std::string credential(Parser& p, OraCode code) {
    const Token& t = p.peek();
    // Numbers are accepted too, so IDENTIFIED BY 123 works. Other tokens fail with the caller's
    // code: 1935 for the user, 988 for the password.
    if (t.kind != Tok::Ident && t.kind != Tok::QuotedIdent && t.kind != Tok::Number) p.fail(code);
    return p.next().text;
}

// The name compares exactly as linkName built it.
bool linkExists(sqlite3* db, int64_t owner, const std::string& name) {
    SqlStmt s(db, "SELECT 1 FROM \"LINK$\" WHERE \"OWNER#\" = ? AND \"NAME\" = ?");
    s.bind(1, owner).bind(2, name);
    return s.step();
}

}  // namespace

// Returns nullptr, having consumed nothing, when the text is not CREATE or DROP ... DATABASE LINK,
// because only peek is used until the whole prefix matches.
std::unique_ptr<Statement> compileLinkDdl(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    bool create = p.peek().is("CREATE");
    if (!create && !p.peek().is("DROP")) return nullptr;
    int at = 1;
    // SHARED is skipped only on CREATE and otherwise has no effect. CREATE SHARED PUBLIC DATABASE
    // LINK consumes five tokens before the name.
    if (create && p.peek(at).is("SHARED")) ++at;
    bool isPublic = p.peek(at).is("PUBLIC");
    if (isPublic) ++at;
    if (!p.peek(at).is("DATABASE") || !p.peek(at + 1).is("LINK")) return nullptr;
    for (int i = 0; i < at + 2; ++i) p.next();
    int pos = p.peek().pos;
    std::string name = linkName(p);

    if (!create) {
        p.expectEnd();
        return std::make_unique<ActionStatement>(
            kStmtDrop, kFnDropDatabaseLink, binds, [&s, name, pos, isPublic](std::vector<Value>&) {
                runDdl(s, [&] {
                    sqlite3* db = s.db();
                    // A private link needs no privilege to drop, only that it exists under the
                    // session's user. A public one needs this system privilege.
                    if (isPublic) requireSystemPrivilege(s, "DROP PUBLIC DATABASE LINK", pos);
                    // A public link is owned by kPublicUserId and a private one by the session's
                    // user, so the same name can exist both ways.
                    int64_t owner = isPublic ? cat::kPublicUserId : s.userId();
                    if (!linkExists(db, owner, name)) throw oraErrorAt(pos, 2024);
                    cat::deleteDatabaseLink(db, owner, name);
                });
            });
    }

    bool hasUser = false;
    std::string user, password, host;
    if (p.accept("CONNECT")) {
        p.expect("TO", 905);
        // CONNECT TO CURRENT_USER leaves hasUser false, so no credentials are stored.
        if (!p.accept("CURRENT_USER")) {
            hasUser = true;
            user = credential(p, 1935);
            p.expect("IDENTIFIED", 905);
            p.expect("BY", 905);
            password = credential(p, 988);
        }
    }
    if (p.accept("USING")) {
        // USING needs a string literal, whose text is stored as the connect string. Anything else
        // fails with 2010.
        if (p.peek().kind != Tok::String) p.fail(2010);
        host = p.next().text;
    }
    p.expectEnd();
    return std::make_unique<ActionStatement>(
        kStmtCreate, kFnCreateDatabaseLink, binds,
        [&s, name, pos, isPublic, hasUser, user, password, host](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                // The privilege is checked at execution, not while parsing.
                requireSystemPrivilege(s, isPublic ? "CREATE PUBLIC DATABASE LINK" : "CREATE DATABASE LINK", pos);
                int64_t owner = isPublic ? cat::kPublicUserId : s.userId();
                // A link with the same owner and name fails with 2011. Without CONNECT TO, the
                // credentials stay empty.
                if (linkExists(db, owner, name)) throw oraErrorAt(pos, 2011);
                std::optional<std::pair<std::string, std::string>> credentials;
                if (hasUser) credentials.emplace(user, password);
                cat::insertDatabaseLink(db, owner, name, host, credentials);
            });
        });
}

}  // namespace orvixdb::sql
