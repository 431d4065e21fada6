// DDL for views, synonyms, comments and renames, the DROP family, and the
// dispatcher of every DDL statement.
#include <algorithm>
#include <cmath>
#include <functional>

#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "catalog/privileges.h"
#include "constraints.h"
#include "ddl_index.h"
#include "ddl_sequence.h"
#include "ddl_support.h"
#include "ddl_table.h"
#include "ddl_types.h"
#include "generator.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "plsql_hooks.h"
#include "resolver.h"
#include "statement_compilers.h"
#include "statements.h"
#include "temporary_tables.h"

namespace orvixdb::sql {

// Wraps one DDL action in its own write transaction. The work the session had open is committed
// before the DDL starts, so a later failure rolls back only the DDL and never that earlier work.
void runDdl(SessionContext& s, const std::function<void()>& action) {
    // The commit on the next line is not allowed inside a trigger, so this check has to come
    // before any state changes.
    refuseInTrigger("COMMIT");
    s.commit();
    // Temporary copies are set aside from here until this object goes out of scope. That covers
    // both the normal return and the rethrow below.
    TemporaryCopiesAside aside(s.db());
    s.beginWrite(false);
    // Any exception from the action, the version bump or the final commit rolls back the whole DDL
    // transaction and is then passed on unchanged.
    try {
        action();
        // The catalog version is bumped inside the same transaction as the catalog writes. A
        // rolled-back DDL therefore leaves the version as it was.
        cat::bumpCatalogVersion(s.db());
        s.commit();
    } catch (...) {
        s.rollback();
        throw;
    }
}

// Parses text as exactly one expression, resolves it against table (if given) under alias, and
// returns the generated SQL text. If typeOut is given it receives the resolved type. If both table
// and referencedIntCols are given, the internal column numbers the expression reads are appended
// to the vector, each once; entries already in the vector are kept and never repeated.
std::string translateStoredExpr(sqlite3* db, const std::string& text, const cat::TableMeta* table,
                                const std::string& alias, SqlType* typeOut, const std::string& schema, int64_t userId,
                                std::vector<int>* referencedIntCols) {
    Parser p(text, tokenize(text));
    auto e = p.expression();
    // Anything left after the expression, such as a second expression or trailing words, is
    // rejected here.
    p.expectEnd();
    Resolver r(db, schema, userId, schema, {});
    QueryBlock scope;
    Generator g(0);
    if (table) {
        auto f = std::make_unique<FromItem>();
        r.bindTable(*f, *table);
        f->sqlAlias = alias;
        scope.from.push_back(std::move(f));
        // With no alias, the generator is told to emit this table's columns without a qualifier.
        if (alias.empty()) g.setUnqualified(scope.from.front().get());
    }
    r.resolveExpr(*e, scope);
    if (typeOut) *typeOut = e->type;
    // The walk visits every node of the tree. Only column references bound to this table's
    // FromItem count, so columns from any other source are skipped.
    if (referencedIntCols && table) {
        std::function<void(const Expr&)> walk = [&](const Expr& x) {
            if (x.kind == Expr::Column && x.source == scope.from.front().get()) {
                int ic = table->cols[x.colIndex].intColNo;
                if (std::find(referencedIntCols->begin(), referencedIntCols->end(), ic) == referencedIntCols->end())
                    referencedIntCols->push_back(ic);
            }
            for (const auto& a : x.args) walk(*a);
        };
        walk(*e);
    }
    // The returned text is whatever the generator produces for the resolved tree, not the original
    // text.
    return g.expr(*e);
}

namespace {

// Accepts 1 to 30 characters that start with a letter and use only upper-case letters, digits, _,
// $ and #. The first character must also pass the upper-case test in the loop, so "a1" fails even
// though isalpha accepts 'a'. "SUM(X)" fails on the parenthesis, and a 31-character name fails on
// length.
bool validIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 30 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_' ||
              c == '$' || c == '#'))
            return false;
    return true;
}

// Builds a view column description from a resolved expression type. It sets the type code, length,
// optional precision and scale, and NOT NULL from the type's nullability.
ColumnSpec columnOfType(const std::string& name, const SqlType& t) {
    ColumnSpec c;
    c.name = name;
    // Each listed kind gets its own type code; any other kind falls through to 1.
    c.type.type = t.ora == kChar ? 96 : t.ora == kNumber ? 2 : t.ora == kDate ? 12 : t.ora == kLong ? 8
                : t.ora == kRaw ? 23 : t.ora == kRowid ? 69 : 1;
    // NUMBER columns always get length 22 and DATE columns length 7. Every other kind keeps the
    // size from the resolved type.
    c.type.length = t.ora == kNumber ? 22 : t.ora == kDate ? 7 : t.size;
    // The pair precision 0, scale -127 leaves precision and scale unset. Any other NUMBER copies
    // its precision, and a scale of -127 on its own is stored as -1.
    if (t.ora == kNumber && !(t.precision == 0 && t.scale == -127)) {
        c.type.precision = t.precision;
        c.type.scale = t.scale == -127 ? -1 : t.scale;
    }
    c.notNull = !t.nullable;
    return c;
}

// Parsing happens now, but resolution happens when the statement runs. The SELECT text is stored
// and parsed again inside the DDL transaction.
std::unique_ptr<Statement> compileCreateView(SessionContext& s, Parser& p, const std::vector<std::string>& binds,
                                             bool orReplace, bool force) {
    auto target = targetName(s, p, "VIEW");
    std::vector<std::pair<std::string, int>> names;
    // An optional column alias list. Each name is kept with its source position, and a CONSTRAINT
    // clause inside the list is refused.
    if (p.acceptOp("(")) {
        do {
            int pos = p.peek().pos;
            names.emplace_back(p.identifier(904), pos);
            if (p.peek().is("CONSTRAINT")) p.fail(2253);
        } while (p.acceptOp(","));
        p.expectOp(")", 907);
    }
    p.expect("AS", 905);
    // The stored view text runs from the first token of the query up to the token after it. A
    // trailing WITH READ ONLY or WITH CHECK OPTION clause is therefore never part of the stored
    // text.
    int start = p.peek().pos;
    if (!p.peek().is("SELECT") && !p.peek().isOp("(")) p.fail(928);
    p.select();
    int end = p.peek().pos;
    // The positions are offsets into the whole statement. Later errors raised while parsing text
    // again are shifted back by start.
    std::string text = p.textBetween(start, end);
    bool readOnly = false;
    if (p.accept("WITH")) {
        if (p.accept("READ")) {
            p.expect("ONLY", 905);
            readOnly = true;
        } else {
            p.expect("CHECK", 905);
            p.expect("OPTION", 905);
            if (p.accept("CONSTRAINT")) p.identifier();
        }
    }
    p.expectEnd();
    // Bind variables are refused after the full syntax check, at the position of the query.
    if (!binds.empty()) throw oraErrorAt(start, 1027);
    return std::make_unique<ActionStatement>(
        kStmtCreate, kFnCreateView, binds,
        [&s, target, names, text, orReplace, force, readOnly, start](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                std::vector<ColumnSpec> cols;
                std::vector<int64_t> uses;
                bool valid = true;
                try {
                    // The query is parsed from the stored text, so offsets in errors raised here
                    // are relative to start.
                    Parser vp(text, tokenize(text));
                    auto sel = vp.select();
                    // Names are resolved in the view owner's schema and with the owner's id, not
                    // the current session's.
                    Resolver r(db, target.owner, target.ownerId, target.owner, {});
                    r.resolveSelect(*sel);
                    uses = r.referencedObjects();
                    const auto& first = *sel->blocks.front();
                    // An explicit name list must match the number of select items exactly. For
                    // example, two names for a three-item query raise 1730.
                    if (!names.empty() && names.size() != first.outTypes.size()) throw oraErrorAt(start, 1730);
                    for (size_t i = 0; i < first.outTypes.size(); ++i) {
                        std::string n = names.empty() ? first.outNames[i] : names[i].first;
                        // With no name list, a select item needs an alias, or must be a plain
                        // column, or must have an output name that validIdentifier accepts.
                        // Otherwise it raises 998 at the item's own position shifted by start.
                        if (names.empty() && !validIdentifier(n) && first.items[i].alias.empty() &&
                            first.items[i].expr->kind != Expr::Column)
                            throw oraErrorAt(first.items[i].pos + start, 998);
                        // A duplicate column name raises 957, whether it comes from the name list
                        // or from the query.
                        for (const auto& c : cols)
                            if (c.name == n) throw oraErrorAt(start, 957);
                        cols.push_back(columnOfType(n, first.outTypes[i]));
                    }
                } catch (const OraError& e) {
                    // Errors 1730, 998 and 957 are always raised, even with FORCE. Any other error
                    // is swallowed only under FORCE, and then the view is created invalid with no
                    // columns.
                    if (!force || e.code() == 1730 || e.code() == 998 || e.code() == 957) {
                        // Positioned errors other than 998 and 1730 are rebuilt with their offset
                        // shifted by start. The message keeps only the text after its first 11
                        // characters.
                        if (e.offset() >= 0 && e.code() != 998 && e.code() != 1730)
                            throw OraError(e.code(), std::string(e.what()).substr(11), e.offset() + start);
                        throw;
                    }
                    valid = false;
                    cols.clear();
                }
                int64_t objn;
                auto existing = cat::findObject(db, target.ownerId, target.name);
                if (existing) {
                    // An existing object of the same name is replaced only under OR REPLACE and
                    // only if it is a view. A table with that name raises 955 even with OR
                    // REPLACE.
                    if (!orReplace || existing->type != cat::kObjView) throw oraErrorAt(target.pos, 955);
                    objn = existing->objn;
                    cat::clearViewDefinition(db, objn);
                    cat::touchObject(db, objn);
                } else {
                    objn = cat::createObject(db, target.ownerId, target.name, cat::kObjView);
                }
                // Status 1 marks a view that resolved, and status 5 one created under FORCE that
                // did not.
                cat::setObjectStatus(db, objn, valid ? 1 : 5);
                for (size_t i = 0; i < cols.size(); ++i)
                    insertColumn(db, objn, static_cast<int>(i) + 1, static_cast<int>(i) + 1, cols[i]);
                cat::insertViewText(db, objn, static_cast<int64_t>(cols.size()), readOnly, text);
                // DEPENDENCY$: the objects the view reads.
                cat::replaceViewDependencies(db, objn, target.ownerId, uses);
            });
        });
}

// A public synonym takes a one-part name and needs CREATE PUBLIC SYNONYM. That check runs while
// compiling, before anything executes. A private synonym goes through ownedName instead.
std::unique_ptr<Statement> compileSynonym(SessionContext& s, Parser& p, const std::vector<std::string>& binds,
                                          bool orReplace, bool isPublic) {
    int pos = p.peek().pos;
    auto parts = p.qualifiedName();
    p.expect("FOR", 905);
    auto target = p.qualifiedName();
    std::string link;
    // After @, only the last part of the qualified link name is kept.
    if (p.acceptOp("@")) link = p.qualifiedName().back();
    p.expectEnd();
    SchemaObjectName n;
    if (isPublic) {
        if (parts.size() > 1) throw oraErrorAt(pos, 933);
        requireSystemPrivilege(s, "CREATE PUBLIC SYNONYM", pos);
        n.ownerId = cat::kPublicUserId;
        n.owner = "PUBLIC";
        n.name = parts.back();
        n.pos = pos;
    } else {
        n = ownedName(s, parts, pos, "SYNONYM");
    }
    // A target without an owner is bound to the current schema at compile time, not at execution.
    std::string tOwner = target.size() > 1 ? target[0] : s.currentSchema();
    std::string tName = target.back();
    return std::make_unique<ActionStatement>(
        kStmtCreate, kFnCreateSynonym, binds, [&s, n, tOwner, tName, link, orReplace](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                // A private synonym whose target is itself and which has no link is refused with
                // 1471. For example, SYNONYM S FOR S in the owner's own schema.
                if (n.ownerId != cat::kPublicUserId && n.owner == tOwner && n.name == tName && link.empty())
                    throw oraErrorAt(n.pos, 1471);
                auto existing = cat::findObject(db, n.ownerId, n.name);
                int64_t objn;
                if (existing) {
                    if (!orReplace || existing->type != cat::kObjSynonym) throw oraErrorAt(n.pos, 955);
                    objn = existing->objn;
                    cat::touchObject(db, objn);
                } else {
                    objn = cat::createObject(db, n.ownerId, n.name, cat::kObjSynonym);
                }
                cat::setSynonymTarget(db, objn, link, tOwner, tName);
            });
        });
}

// Parses DROP [PUBLIC] kind name with the few clauses each kind allows. At run time it checks
// existence, type and privilege, then removes the object.
std::unique_ptr<Statement> compileDrop(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    p.next();  // DROP
    bool isPublic = p.accept("PUBLIC");
    const Token& kind = p.next();
    std::string what = kind.text;
    if (kind.kind != Tok::Ident) throw oraErrorAt(kind.pos, 950);
    int pos = p.peek().pos;
    auto parts = p.qualifiedName();
    bool cascade = false;
    // CASCADE CONSTRAINTS is only parsed for TABLE. FORCE for SYNONYM and CASCADE for VIEW are
    // accepted and then ignored.
    if (what == "TABLE" && p.accept("CASCADE")) {
        p.expect("CONSTRAINTS", 905);
        cascade = true;
    }
    if (what == "SYNONYM") p.accept("FORCE");
    if (what == "VIEW") p.accept("CASCADE");
    p.expectEnd();
    FunctionCode fn = what == "TABLE"       ? kFnDropTable
                      : what == "VIEW"      ? kFnDropView
                      : what == "INDEX"     ? kFnDropIndex
                      : what == "SEQUENCE"  ? kFnDropSequence
                      : what == "SYNONYM"   ? kFnDropSynonym
                      : what == "PROCEDURE" ? kFnDropProcedure
                      : what == "FUNCTION"  ? kFnDropFunction
                                            : kFnNone;
    // An object kind not in the table above, or PUBLIC with anything but SYNONYM, raises 950 at
    // the kind word.
    if (fn == kFnNone || (isPublic && what != "SYNONYM")) throw oraErrorAt(kind.pos, 950);
    return std::make_unique<ActionStatement>(kStmtDrop, fn, binds, [&s, what, parts, pos, cascade, isPublic](std::vector<Value>&) {
        // The temporary table and index checks run before runDdl, so they run before the implicit
        // commit.
        if (what == "TABLE") precheckTemporaryTable(s, parts, pos);
        if (what == "INDEX") precheckTemporaryIndex(s, parts, pos);
        runDdl(s, [&] {
            sqlite3* db = s.db();
            SchemaObjectName n;
            if (isPublic) {
                requireSystemPrivilege(s, "DROP PUBLIC SYNONYM", pos);
                n.ownerId = cat::kPublicUserId;
                n.name = parts.back();
            } else {
                // An unknown owner becomes owner id -1. No object matches it, so the usual
                // not-found error is raised.
                n.owner = parts.size() > 1 ? parts[0] : s.currentSchema();
                n.name = parts.back();
                auto id = cat::userIdByName(db, n.owner);
                n.ownerId = id ? *id : -1;
            }
            // The matching ANY privilege is named after the object kind, with FUNCTION mapped to
            // PROCEDURE. For example, DROP FUNCTION F in another schema needs DROP ANY PROCEDURE.
            std::string anyDrop = "DROP ANY " + (what == "FUNCTION" ? std::string("PROCEDURE") : what);
            bool mayDrop = isPublic || n.ownerId == s.userId() || cat::hasSystemPrivilege(db, s.userId(), anyDrop.c_str());
            // Indexes are looked up with findIndex. A missing index raises 1418 before the
            // privilege check raises 1031.
            if (what == "INDEX") {
                auto idx = cat::findIndex(db, n.ownerId, n.name);
                if (!idx) throw oraErrorAt(pos, 1418);
                if (!mayDrop) throw oraErrorAt(pos, 1031);
                dropIndex(s, idx->objn, false, pos);
                return;
            }
            auto obj = cat::findObject(db, n.ownerId, n.name);
            // Builds the not-found error for the kind being dropped. The last two parts of the
            // code differ in error number, and PROCEDURE and FUNCTION carry the qualified name.
            auto missing = [&]() -> OraError {
                if (what == "PROCEDURE" || what == "FUNCTION") return oraErrorAt(pos, 4043, n.owner + "." + n.name);
                if (what == "SEQUENCE") return oraErrorAt(pos, 2289);
                if (what == "SYNONYM") return isPublic ? oraErrorAt(pos, 1432) : oraErrorAt(pos, 1434);
                return oraErrorAt(pos, 942);
            };
            int want = what == "TABLE"       ? cat::kObjTable
                       : what == "VIEW"      ? cat::kObjView
                       : what == "SEQUENCE"  ? cat::kObjSequence
                       : what == "PROCEDURE" ? cat::kObjProcedure
                       : what == "FUNCTION"  ? cat::kObjFunction
                                             : cat::kObjSynonym;
            // An object of the wrong type is reported as not found, using the error of the
            // requested kind.
            if (!obj || obj->type != want) {
                if (obj && what == "TABLE" && obj->type == cat::kObjView) throw oraErrorAt(pos, 942);
                throw missing();
            }
            // Without the right to drop, an object the user cannot access raises the not-found
            // error, not 1031.
            if (!mayDrop) {
                // Objects the user cannot even see do not exist for him.
                Resolver r(db, s.userName(), s.userId(), s.currentSchema(), {});
                if (!r.canAccess(*obj)) throw missing();
                throw oraErrorAt(pos, 1031);
            }
            // Tables go through dropTable, which receives the CASCADE flag. Tables with named
            // storage are refused. All other kinds only have their catalog rows deleted.
            if (want == cat::kObjTable) {
                if (cat::loadTable(db, *obj).namedStorage) throw oraErrorAt(pos, 1031);
                dropTable(s, obj->objn, cascade, pos);
            } else {
                cat::deleteObjectRows(db, obj->objn);
            }
        });
    });
}

// COMMENT ON TABLE name IS 'text' or COMMENT ON COLUMN table.column IS 'text'. The comment must be
// a string literal.
std::unique_ptr<Statement> compileComment(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    p.next();  // COMMENT
    p.expect("ON", 969);
    bool column = false;
    if (p.accept("COLUMN")) column = true;
    else if (!p.accept("TABLE"))
        p.fail(905);
    int pos = p.peek().pos;
    auto parts = p.qualifiedName();
    p.expect("IS", 905);
    if (p.peek().kind != Tok::String) p.fail(1780);
    std::string text = p.next().text;
    p.expectEnd();
    std::string colName;
    // For COLUMN, the last name part is the column and the rest names the table. For example,
    // A.B.C gives table A.B and column C. A single-part name raises 904.
    if (column) {
        if (parts.size() < 2) throw oraErrorAt(pos, 904);
        colName = parts.back();
        parts.pop_back();
    }
    return std::make_unique<ActionStatement>(
        kStmtUnknown, kFnComment, binds, [&s, parts, colName, text, pos, column](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                Resolver r(db, s.userName(), s.userId(), s.currentSchema(), {});
                // The object is found through the resolver under the session's schema and user,
                // not by a direct catalog lookup.
                auto obj = r.lookupObject(parts, pos);
                requireOwnerOr(s, obj.ownerId, "COMMENT ANY TABLE", pos);
                int64_t colNo = 0;
                if (column) {
                    auto t = cat::loadTable(db, obj);
                    // Column names are matched exactly. A colNo of 0 after the loop means no
                    // column matched.
                    for (const auto& c : t.cols)
                        if (c.name == colName) colNo = c.colNo;
                    if (!colNo) throw oraErrorAt(pos, 904);
                }
                // A table comment is written with no column number, and a column comment with that
                // column's number.
                cat::setComment(db, obj.objn, column ? std::optional<int64_t>(colNo) : std::nullopt, text);
            });
        });
}

// RENAME old TO new only looks in the current schema. It renames tables, views, sequences and
// synonyms; any other kind raises 2076.
std::unique_ptr<Statement> compileRename(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    p.next();  // RENAME
    int pos = p.peek().pos;
    std::string from = p.identifier(903);
    p.expect("TO", 905);
    int toPos = p.peek().pos;
    std::string to = p.identifier(903);
    p.expectEnd();
    return std::make_unique<ActionStatement>(
        kStmtUnknown, kFnRename, binds, [&s, from, to, pos, toPos](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                auto schema = cat::userIdByName(db, s.currentSchema());
                auto obj = schema ? cat::findObject(db, *schema, from) : std::nullopt;
                if (!obj) throw oraErrorAt(pos, 942);
                if (obj->type != cat::kObjTable && obj->type != cat::kObjView && obj->type != cat::kObjSequence &&
                    obj->type != cat::kObjSynonym)
                    throw oraErrorAt(pos, 2076);
                checkNameFree(db, obj->ownerId, to, toPos);
                // A table is also checked against temporary copies before the rename.
                if (obj->type == cat::kObjTable) checkTemporaryTableFree(s, obj->objn, pos);
                cat::renameObject(db, obj->objn, to);
                // Triggers tied to the table are rebuilt after the rename, inside the same
                // transaction.
                if (obj->type == cat::kObjTable) rebuildRelatedTriggers(db, obj->objn);
            });
        });
}

}  // namespace

// Sends a DDL statement to the compiler for its first words.
std::unique_ptr<Statement> compileDdl(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    const Token& first = p.peek();
    // The security, tablespace and link compilers each return null for statements they do not
    // handle, so they get the first look in this order.
    if (auto st = compileSecurityDdl(s, p, binds)) return st;
    if (auto st = compileTablespaceDdl(s, p, binds)) return st;
    if (auto st = compileLinkDdl(s, p, binds)) return st;
    // DROP TYPE must be recognised before the general DROP handler, which would reject TYPE.
    if (first.is("DROP") && p.peek(1).is("TYPE")) return compileDropType(s, p, binds);
    if (first.is("DROP")) return compileDrop(s, p, binds);
    if (first.is("TRUNCATE")) return compileTruncate(s, p, binds);
    if (first.is("COMMENT")) return compileComment(s, p, binds);
    if (first.is("RENAME")) return compileRename(s, p, binds);
    if (first.is("ALTER")) {
        p.next();
        if (p.accept("TABLE")) return compileAlterTable(s, p, binds);
        if (p.accept("SEQUENCE")) return compileAlterSequence(s, p, binds);
        if (p.accept("INDEX")) return compileAlterIndex(s, p, binds);
        if (p.accept("VIEW")) {
            // COMPILE: views are always valid here.
            while (!p.atEnd() && !p.peek().isOp(";")) p.next();
            p.expectEnd();
            return std::make_unique<ActionStatement>(kStmtAlter, kFnAlterIndex, binds, [](std::vector<Value>&) {});
        }
        throw oraErrorAt(p.peek().pos, 940);
    }
    // CREATE
    p.next();
    bool orReplace = false;
    // The CREATE prefixes are read in a fixed order: OR REPLACE, then FORCE or NO FORCE, then
    // GLOBAL TEMPORARY. Each object branch below uses only the flags it needs.
    if (p.accept("OR")) {
        p.expect("REPLACE", 922);
        orReplace = true;
    }
    bool force = false;
    // NO FORCE is read and dropped, which leaves force false.
    if (p.accept("FORCE")) force = true;
    else if (p.peek().is("NO") && p.peek(1).is("FORCE")) { p.next(); p.next(); }
    bool temporary = false;
    if (p.accept("GLOBAL")) {
        p.expect("TEMPORARY", 905);
        temporary = true;
    }
    // CREATE OR REPLACE TABLE is refused with 922 at the CREATE token.
    if (p.accept("TABLE")) {
        if (orReplace) throw oraErrorAt(first.pos, 922);
        return compileCreateTable(s, p, binds, temporary);
    }
    if (p.accept("VIEW")) return compileCreateView(s, p, binds, orReplace, force);
    // TYPE is not accepted after GLOBAL TEMPORARY, so that combination falls through to the final
    // 901.
    if (!temporary && p.accept("TYPE")) return compileCreateType(s, p, binds, orReplace);
    // UNIQUE and BITMAP must be followed by INDEX, and each passes its own flag to
    // compileCreateIndex.
    if (p.accept("UNIQUE")) {
        p.expect("INDEX", 901);
        return compileCreateIndex(s, p, binds, true);
    }
    if (p.accept("BITMAP")) {
        p.expect("INDEX", 901);
        return compileCreateIndex(s, p, binds, false, true);
    }
    if (p.accept("INDEX")) return compileCreateIndex(s, p, binds, false);
    if (p.accept("SEQUENCE")) return compileCreateSequence(s, p, binds);
    // PUBLIC is read only here, so it only takes effect before SYNONYM. Any other word leads to
    // 901.
    bool isPublic = p.accept("PUBLIC");
    if (p.accept("SYNONYM")) return compileSynonym(s, p, binds, orReplace, isPublic);
    throw oraErrorAt(p.peek().pos, 901);
}

}  // namespace orvixdb::sql
