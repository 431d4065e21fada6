// compile(): tokenizes, picks the statement family and builds the Statement.
// Queries and DML are planned here; DDL and PL/SQL blocks have their own
// modules.
#include <set>

#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "catalog/storage.h"
#include "connection_state.h"
#include "ddl_types.h"
#include "generator.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "plsql_hooks.h"
#include "resolver.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb {

namespace sql {

namespace {

std::vector<std::string> collectBinds(const std::vector<Token>& toks) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& t : toks) {
        if (t.kind == Tok::Bind && seen.insert(t.text).second) out.push_back(t.text);
    }
    return out;
}

int bindIndexOf(const std::vector<std::string>& binds, const std::string& name) {
    for (size_t i = 0; i < binds.size(); ++i) if (binds[i] == name) return static_cast<int>(i);
    return -1;
}

std::unique_ptr<FromItem> targetItem(Resolver& r, const cat::TableMeta& t, const std::string& alias) {
    auto f = std::make_unique<FromItem>();
    f->alias = alias;
    r.bindTable(*f, t);
    return f;
}

const cat::ColumnMeta& findColumn(const cat::TableMeta& t, const std::string& name, int pos) {
    for (const auto& c : t.cols) if (c.name == name) return c;
    throw oraErrorAt(pos, 904);
}

std::unique_ptr<Statement> compileTransaction(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    const Token& t = p.next();
    if (t.is("COMMIT")) {
        p.accept("WORK");
        if (p.accept("COMMENT")) { if (p.peek().kind == Tok::String) p.next(); }
        p.expectEnd();
        return std::make_unique<ActionStatement>(kStmtUnknown, kFnCommit, binds,
                                                 [&s](std::vector<Value>&) { s.commit(); });
    }
    if (t.is("ROLLBACK")) {
        p.accept("WORK");
        if (p.accept("TO")) {
            p.accept("SAVEPOINT");
            std::string name = p.identifier(911);
            p.expectEnd();
            return std::make_unique<ActionStatement>(kStmtUnknown, kFnRollback, binds,
                                                     [&s, name](std::vector<Value>&) { s.rollbackToSavepoint(name); });
        }
        p.expectEnd();
        return std::make_unique<ActionStatement>(kStmtUnknown, kFnRollback, binds,
                                                 [&s](std::vector<Value>&) { s.rollback(); });
    }
    if (t.is("SAVEPOINT")) {
        std::string name = p.identifier(911);
        p.expectEnd();
        return std::make_unique<ActionStatement>(kStmtUnknown, kFnSavepoint, binds,
                                                 [&s, name](std::vector<Value>&) { s.savepoint(name); });
    }
    // SET TRANSACTION READ ONLY | READ WRITE | USE ROLLBACK SEGMENT x | ISOLATION LEVEL ...
    p.expect("TRANSACTION", 900);
    while (!p.atEnd() && !p.peek().isOp(";")) p.next();
    p.expectEnd();
    return std::make_unique<ActionStatement>(kStmtUnknown, kFnSetTransaction, binds, [](std::vector<Value>&) {});
}

// LOCK TABLE t [, t] IN mode MODE [NOWAIT]: the session takes the
// instance's write lock, which covers every table.
std::unique_ptr<Statement> compileLockTable(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    p.next();  // LOCK
    p.expect("TABLE", 905);
    std::vector<std::pair<std::vector<std::string>, int>> tables;
    do {
        int pos = p.peek().pos;
        tables.emplace_back(p.qualifiedName(), pos);
    } while (p.acceptOp(","));
    p.expect("IN", 905);
    while (!p.atEnd() && !p.peek().is("MODE")) p.next();
    p.expect("MODE", 905);
    bool nowait = p.accept("NOWAIT");
    p.expectEnd();
    Resolver r(s.db(), s.userName(), s.userId(), s.currentSchema(), binds);
    for (const auto& [name, pos] : tables) {
        auto obj = r.lookupObject(name, pos);
        if (obj.type != cat::kObjTable) throw oraErrorAt(pos, 942);
    }
    return std::make_unique<ActionStatement>(kStmtUnknown, kFnLockTable, binds,
                                             [&s, nowait](std::vector<Value>&) { s.beginWrite(nowait); });
}

std::unique_ptr<Statement> compileAlterSession(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    p.next();  // ALTER
    p.next();  // SESSION
    if (p.accept("SET")) {
        std::string schema;
        bool setSchema = false;
        if (p.atEnd()) p.fail(2248);
        while (!p.atEnd() && !p.peek().isOp(";")) {
            std::string param = p.identifier(2248);
            p.expectOp("=", 2248);
            if (param == "CURRENT_SCHEMA") {
                schema = p.identifier(1435);
                setSchema = true;
            } else {
                // SQL_TRACE, OPTIMIZER_GOAL, ISOLATION_LEVEL = READ COMMITTED, NLS_...:
                // accepted; the value runs up to the next "name =".
                if (p.atEnd()) p.fail(2248);
                do p.next(); while (!p.atEnd() && !p.peek().isOp(";") && !(p.peek(1).isOp("=")));
            }
        }
        p.expectEnd();
        return std::make_unique<ActionStatement>(kStmtAlter, kFnAlterSession, binds,
                                                 [&s, schema, setSchema](std::vector<Value>&) {
                                                     if (!setSchema) return;
                                                     if (!cat::userIdByName(s.db(), schema)) throw oraError(1435);
                                                     s.setCurrentSchema(schema);
                                                 });
    }
    // ALTER SESSION ENABLE/DISABLE ..., CLOSE DATABASE LINK ...: accepted.
    while (!p.atEnd() && !p.peek().isOp(";")) p.next();
    p.expectEnd();
    return std::make_unique<ActionStatement>(kStmtAlter, kFnAlterSession, binds, [](std::vector<Value>&) {});
}

}  // namespace

std::unique_ptr<Statement> compileQuery(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    auto sel = p.select();
    p.expectEnd();
    Resolver r(s.db(), s.userName(), s.userId(), s.currentSchema(), binds);
    r.resolveSelect(*sel);
    const QueryBlock& first = *sel->blocks.front();
    const FromItem* rowidOf = nullptr;
    if (sel->blocks.size() == 1 && first.from.size() == 1 && first.from.front()->objn && !first.grouped &&
        !first.distinct)
        rowidOf = first.from.front().get();
    Generator g(static_cast<int>(binds.size()));
    QueryPlan plan;
    plan.sql = g.select(*sel, false, rowidOf);
    plan.columns = r.describe(*sel);
    plan.rownumSlots = r.rownumSlots();
    plan.rowidObjn = rowidOf ? rowidOf->objn : 0;
    plan.forUpdate = sel->forUpdate;
    plan.nowait = sel->nowait;
    plan.writes = r.usesNextval();
    plan.temporaryTables = r.temporaryTables();
    bool anyBind = false;
    for (const auto& item : first.items) {
        int b = item.expr->kind == Expr::BindRef ? item.expr->bindIndex : -1;
        anyBind = anyBind || b >= 0;
        plan.bindColumns.push_back(b);
    }
    if (!anyBind) plan.bindColumns.clear();
    auto q = std::make_unique<QueryStatement>(s, binds, std::move(plan));
    q->setObjects(r.referencedObjects());
    return q;
}

namespace {

// Triggers are kept but not yet run: a change to a table with an enabled
// trigger is refused rather than made without it.
void refuseTriggeredTable(sqlite3* db, int64_t objn, int pos) {
    if (cat::hasEnabledTriggers(db, objn)) throw oraErrorAt(pos, 3001, "Firing a trigger");
}

}  // namespace

std::unique_ptr<Statement> compileDml(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    sqlite3* db = s.db();
    Resolver r(db, s.userName(), s.userId(), s.currentSchema(), binds);
    Generator g(static_cast<int>(binds.size()));
    DmlPlan plan;
    const Token& first = p.peek();

    auto addReturning = [&](std::vector<ExprPtr>& exprs, const std::vector<std::string>& into, QueryBlock& scope,
                            FromItem* target, std::string& sql) {
        g.setUnqualified(target);
        std::string list;
        for (auto& e : exprs) {
            r.resolveExpr(*e, scope);
            list += (list.empty() ? "" : ", ") + g.expr(*e);
            plan.returningTypes.push_back(e->type.ora);
        }
        for (const auto& name : into) plan.intoBinds.push_back(bindIndexOf(binds, name));
        list += (list.empty() ? "" : ", ") + std::string(target->namedStorage ? "rowid" : "\"R\"");
        plan.returningRowid = true;
        sql += " RETURNING " + list;
        g.setUnqualified(nullptr);
    };
    auto checkTarget = [&](const cat::TableMeta& t, int pos, int privilege, const std::vector<int>* colNos = nullptr) {
        if (colNos) r.requireColumnPrivilege(t, privilege, *colNos, pos);
        else r.requirePrivilege(t, privilege, pos);
        if (t.type == cat::kObjView) throw oraErrorAt(pos, 1732);
        if (t.owner == "SYS" && t.namedStorage && s.userId() != cat::kSysUserId) throw oraErrorAt(pos, 1031);
    };

    if (first.is("INSERT")) {
        InsertStmt ins = p.insert();
        p.expectEnd();
        auto t = r.lookupRelation(ins.table, ins.tablePos);
        if (t.type == cat::kObjView) checkTarget(t, ins.tablePos, cat::kPrivInsert);
        plan.objn = t.objn;
        cat::checkWritable(db, t.objn);
        refuseTriggeredTable(db, t.objn, ins.tablePos);
        // INSERT INTO object_table VALUES (type(a, b, ...)): the constructor's
        // arguments are the row's attributes.
        if ((t.property & kPropObjectTable) && ins.columns.empty() && ins.values.size() == 1 &&
            ins.values[0]->kind == Expr::Func && ins.values[0]->names.size() <= 1 &&
            ins.values[0]->op == objectTableType(db, t.objn)) {
            auto args = std::move(ins.values[0]->args);
            ins.values = std::move(args);
        }
        std::vector<const cat::ColumnMeta*> cols;
        if (ins.columns.empty()) {
            for (const auto& c : t.cols) cols.push_back(&c);
        } else {
            for (const auto& [name, pos] : ins.columns) {
                const auto* c = &findColumn(t, name, pos);
                for (auto* other : cols)
                    if (other == c) throw oraErrorAt(pos, 957);
                cols.push_back(c);
            }
        }
        // With column grants only, the insert may name only those columns.
        std::vector<int> colNos;
        for (auto* c : cols) colNos.push_back(c->colNo);
        checkTarget(t, ins.tablePos, cat::kPrivInsert, &colNos);
        QueryBlock empty;
        std::string colList, valueList;
        for (auto* c : cols) colList += (colList.empty() ? "" : ", ") + sqlIdent(c->sqlName);
        // Columns not named get their DEFAULT.
        std::vector<std::string> defaults;
        for (const auto& c : t.cols) {
            bool named = false;
            for (auto* x : cols) named = named || x == &c;
            if (named || c.defaultText.empty()) continue;
            SqlType ty;
            std::string v = translateStoredExpr(db, c.defaultText, nullptr, "", &ty);
            colList += ", " + sqlIdent(c.sqlName);
            defaults.push_back(g.fitSql(v, ty, false, c));
        }
        std::string sql = "INSERT INTO " + sqlIdent(t.sqlName) + "(" + colList + ") ";
        if (ins.query) {
            r.resolveSelect(*ins.query);
            size_t n = ins.query->blocks.front()->outTypes.size();
            if (n < cols.size()) throw oraErrorAt(ins.query->pos, 947);
            if (n > cols.size()) throw oraErrorAt(ins.query->pos, 913);
            std::string items;
            for (size_t i = 0; i < cols.size(); ++i) {
                const SqlType& ty = ins.query->blocks.front()->outTypes[i];
                items += (i ? ", " : "") + g.fitSql("q.c" + std::to_string(i + 1), ty, false, *cols[i]);
            }
            for (auto& d : defaults) items += ", " + d;
            sql += "SELECT " + items + " FROM (" + g.select(*ins.query, true) + ") q";
            plan.multiRow = true;
        } else {
            if (ins.values.size() < cols.size()) throw oraErrorAt(ins.tablePos, 947);
            if (ins.values.size() > cols.size()) throw oraErrorAt(ins.values[cols.size()]->pos, 913);
            for (size_t i = 0; i < cols.size(); ++i) {
                r.resolveExpr(*ins.values[i], empty);
                valueList += (i ? ", " : "") + g.fit(*ins.values[i], *cols[i]);
            }
            for (auto& d : defaults) valueList += ", " + d;
            sql += "VALUES (" + valueList + ")";
            plan.multiRow = false;
            if (!ins.returning.empty()) {
                QueryBlock scope;
                scope.from.push_back(targetItem(r, t, ins.alias));
                addReturning(ins.returning, ins.into, scope, scope.from.front().get(), sql);
            }
        }
        plan.sql = std::move(sql);
        plan.rownumSlots = r.rownumSlots();
        plan.temporaryTables = r.temporaryTables();
        auto d = std::make_unique<DmlStatement>(s, kStmtInsert, kFnInsert, binds, std::move(plan));
        d->setObjects(r.referencedObjects());
        return d;
    }

    if (first.is("UPDATE")) {
        UpdateStmt up = p.update();
        p.expectEnd();
        auto t = r.lookupRelation(up.table, up.tablePos);
        if (t.type == cat::kObjView) checkTarget(t, up.tablePos, cat::kPrivUpdate);
        {
            std::vector<int> colNos;
            for (const auto& a : up.sets)
                for (const auto& [name, pos] : a.columns) colNos.push_back(findColumn(t, name, pos).colNo);
            checkTarget(t, up.tablePos, cat::kPrivUpdate, &colNos);
        }
        plan.objn = t.objn;
        cat::checkWritable(db, t.objn);
        refuseTriggeredTable(db, t.objn, up.tablePos);
        QueryBlock scope;
        scope.from.push_back(targetItem(r, t, up.alias));
        FromItem* target = scope.from.front().get();
        std::string sets;
        for (auto& a : up.sets) {
            std::vector<const cat::ColumnMeta*> cols;
            for (const auto& [name, pos] : a.columns) cols.push_back(&findColumn(t, name, pos));
            if (cols.size() > 1) r.resolveSelect(*a.value->sub, &scope);  // (a, b) = (SELECT x, y ...)
            else r.resolveExpr(*a.value, scope);
            if (cols.size() == 1) {
                if (a.value->kind == Expr::Subquery && a.value->sub->blocks.front()->outTypes.size() != 1)
                    throw oraErrorAt(a.value->pos, 913);
                sets += (sets.empty() ? "" : ", ") + sqlIdent(cols[0]->sqlName) + " = " + g.fit(*a.value, *cols[0]);
                continue;
            }
            auto& outTypes = a.value->sub->blocks.front()->outTypes;
            if (outTypes.size() < cols.size()) throw oraErrorAt(a.value->pos, 947);
            if (outTypes.size() > cols.size()) throw oraErrorAt(a.value->pos, 913);
            std::string names;
            for (auto* c : cols) names += (names.empty() ? "" : ", ") + sqlIdent(c->sqlName);
            g.setItemWrapper([&](size_t i, Expr& e, const std::string& sqlText) {
                return g.fitSql(sqlText, e.type, e.kind == Expr::BindRef, *cols[i]);
            });
            sets += (sets.empty() ? "" : ", ") + std::string("(") + names + ") = (" + g.select(*a.value->sub) + ")";
        }
        std::string sql = "UPDATE " + sqlIdent(t.sqlName) + " AS " + sqlIdent(target->sqlAlias) + " SET " + sets;
        if (up.where) {
            r.resolveExpr(*up.where, scope);
            sql += " WHERE " + g.dmlWhere(scope, *up.where);
        }
        addReturning(up.returning, up.into, scope, target, sql);
        plan.sql = std::move(sql);
        plan.multiRow = true;
        plan.rownumSlots = r.rownumSlots();
        plan.temporaryTables = r.temporaryTables();
        auto d = std::make_unique<DmlStatement>(s, kStmtUpdate, kFnUpdate, binds, std::move(plan));
        d->setObjects(r.referencedObjects());
        return d;
    }

    DeleteStmt del = p.remove();
    p.expectEnd();
    auto t = r.lookupRelation(del.table, del.tablePos);
    checkTarget(t, del.tablePos, cat::kPrivDelete);
    plan.objn = t.objn;
    cat::checkWritable(db, t.objn);
    refuseTriggeredTable(db, t.objn, del.tablePos);
    QueryBlock scope;
    scope.from.push_back(targetItem(r, t, del.alias));
    FromItem* target = scope.from.front().get();
    std::string sql = "DELETE FROM " + sqlIdent(t.sqlName) + " AS " + sqlIdent(target->sqlAlias);
    if (del.where) {
        r.resolveExpr(*del.where, scope);
        sql += " WHERE " + g.dmlWhere(scope, *del.where);
    }
    addReturning(del.returning, del.into, scope, target, sql);
    plan.sql = std::move(sql);
    plan.multiRow = true;
    plan.rownumSlots = r.rownumSlots();
    plan.temporaryTables = r.temporaryTables();
    auto d = std::make_unique<DmlStatement>(s, kStmtDelete, kFnDelete, binds, std::move(plan));
    d->setObjects(r.referencedObjects());
    return d;
}

}  // namespace sql

namespace {

std::unique_ptr<Statement> compileText(SessionContext& session, std::string_view text,
                                       const std::vector<std::string>* locals) {
    using namespace sql;
    auto toks = tokenize(text);
    auto binds = collectBinds(toks);
    if (locals) {
        for (const auto& name : *locals) binds.push_back(std::string(1, kLocalBindMarker) + name);
    }
    connectionState(session.db()).checkCatalogVersion();
    Parser p(text, toks);
    const Token& t = p.peek();
    if (t.is("SELECT") || t.isOp("(")) return compileQuery(session, p, binds);
    if (t.is("INSERT") || t.is("UPDATE") || t.is("DELETE")) return compileDml(session, p, binds);
    if (t.is("BEGIN") || t.is("DECLARE") || (t.isOp("<") && p.peek(1).isOp("<")))
        return compileBlock(session, text, toks, binds);
    if (t.is("COMMIT") || t.is("ROLLBACK") || t.is("SAVEPOINT") || (t.is("SET") && p.peek(1).is("TRANSACTION")))
        return compileTransaction(session, p, binds);
    if (t.is("ALTER") && p.peek(1).is("SESSION")) return compileAlterSession(session, p, binds);
    if (t.is("LOCK")) return compileLockTable(session, p, binds);
    if (t.is("GRANT") || t.is("REVOKE")) return compileGrant(session, p, binds);
    if (t.is("SET") && p.peek(1).is("ROLE")) return compileSetRole(session, p, binds);
    if (t.is("ANALYZE")) return compileAnalyze(session, p, binds);
    if (t.is("EXPLAIN")) return compileExplainPlan(session, p, text);
    if (t.is("CREATE")) {
        int k = p.peek(1).is("OR") && p.peek(2).is("REPLACE") ? 3 : 1;
        if (p.peek(k).is("PROCEDURE") || p.peek(k).is("FUNCTION")) return compileCreateCode(session, p, text, binds);
    }
    if (t.is("CREATE") || t.is("DROP") || t.is("ALTER"))
        if (auto st = compileTriggerDdl(session, p, text, binds)) return st;
    if (t.is("CREATE") || t.is("DROP") || t.is("ALTER") || t.is("TRUNCATE") || t.is("RENAME") || t.is("COMMENT"))
        return compileDdl(session, p, binds);
    throw oraErrorAt(t.kind == Tok::End ? 0 : t.pos, 900);
}

}  // namespace

std::unique_ptr<Statement> compile(SessionContext& session, std::string_view text) {
    return compileText(session, text, nullptr);
}

std::unique_ptr<Statement> sql::compileWithLocals(SessionContext& session, std::string_view text,
                                                  const std::vector<std::string>& locals) {
    return compileText(session, text, &locals);
}

CompileStamp compileStamp(SessionContext& session) {
    return {cat::catalogVersion(session.db()), cat::enabledRolesEpoch(session.db())};
}

void releaseSessionStatements(sqlite3* db) {
    sql::releaseConnection(db);
    cat::forgetEnabledRoles(db);
}

}  // namespace orvixdb
