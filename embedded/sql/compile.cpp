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
#include "triggered_dml.h"

namespace orvixdb {

namespace sql {

namespace {

// Returns each distinct bind name once, in order of first appearance, so a bind's position in this
// vector is its index everywhere else in compilation. Example: bind tokens with texts a, b, a give
// [a, b], so the second a reuses index 0.
std::vector<std::string> collectBinds(const std::vector<Token>& toks) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& t : toks) {
        if (t.kind == Tok::Bind && seen.insert(t.text).second) out.push_back(t.text);
    }
    return out;
}

// Linear search by exact name; returns -1 when an INTO name is not among the statement's binds.
int bindIndexOf(const std::vector<std::string>& binds, const std::string& name) {
    for (size_t i = 0; i < binds.size(); ++i) if (binds[i] == name) return static_cast<int>(i);
    return -1;
}

// Builds the FromItem for a DML target so that RETURNING, WHERE and SET expressions can be
// resolved against the table under the given alias.
std::unique_ptr<FromItem> targetItem(Resolver& r, const cat::TableMeta& t, const std::string& alias) {
    auto f = std::make_unique<FromItem>();
    f->alias = alias;
    r.bindTable(*f, t);
    return f;
}

// Matches by exact name; a name that matches no column throws 904 at the name's own token
// position.
const cat::ColumnMeta& findColumn(const cat::TableMeta& t, const std::string& name, int pos) {
    for (const auto& c : t.cols) if (c.name == name) return c;
    throw oraErrorAt(pos, 904);
}

// Each branch parses its whole statement now and returns an ActionStatement whose lambda does the
// work only when executed. The lambdas capture the session by reference, so the SessionContext
// must outlive the returned statement. refuseInTrigger runs at execution, not at compile time.
std::unique_ptr<Statement> compileTransaction(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    const Token& t = p.next();
    if (t.is("COMMIT")) {
        p.accept("WORK");
        // COMMENT and an optional string literal after it are consumed and discarded.
        if (p.accept("COMMENT")) { if (p.peek().kind == Tok::String) p.next(); }
        p.expectEnd();
        return std::make_unique<ActionStatement>(kStmtUnknown, kFnCommit, binds, [&s](std::vector<Value>&) {
            refuseInTrigger("COMMIT");
            s.commit();
        });
    }
    if (t.is("ROLLBACK")) {
        p.accept("WORK");
        // ROLLBACK TO [SAVEPOINT] name: the name is captured by value, so the parser's tokens need
        // not outlive the statement.
        if (p.accept("TO")) {
            p.accept("SAVEPOINT");
            // Error 911 is raised when the savepoint name is not an identifier.
            std::string name = p.identifier(911);
            p.expectEnd();
            return std::make_unique<ActionStatement>(kStmtUnknown, kFnRollback, binds, [&s, name](std::vector<Value>&) {
                refuseInTrigger("ROLLBACK");
                s.rollbackToSavepoint(name);
            });
        }
        p.expectEnd();
        return std::make_unique<ActionStatement>(kStmtUnknown, kFnRollback, binds, [&s](std::vector<Value>&) {
            refuseInTrigger("ROLLBACK");
            s.rollback();
        });
    }
    if (t.is("SAVEPOINT")) {
        std::string name = p.identifier(911);
        p.expectEnd();
        return std::make_unique<ActionStatement>(kStmtUnknown, kFnSavepoint, binds, [&s, name](std::vector<Value>&) {
            refuseInTrigger("SET SAVEPOINT");
            s.savepoint(name);
        });
    }
    // SET TRANSACTION READ ONLY | READ WRITE | USE ROLLBACK SEGMENT x | ISOLATION LEVEL ...
    p.expect("TRANSACTION", 900);
    while (!p.atEnd() && !p.peek().isOp(";")) p.next();
    // Every SET TRANSACTION option is skipped unchecked, and the resulting statement does nothing
    // when executed.
    p.expectEnd();
    return std::make_unique<ActionStatement>(kStmtUnknown, kFnSetTransaction, binds, [](std::vector<Value>&) {});
}

// LOCK TABLE t [, t] IN mode MODE [NOWAIT]: the session takes the
// instance's write lock, which covers every table.
std::unique_ptr<Statement> compileLockTable(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    p.next();  // LOCK
    p.expect("TABLE", 905);
    // Each table name is paired with the position of its first token so that a later lookup
    // failure points at that name.
    std::vector<std::pair<std::vector<std::string>, int>> tables;
    do {
        int pos = p.peek().pos;
        tables.emplace_back(p.qualifiedName(), pos);
    } while (p.acceptOp(","));
    p.expect("IN", 905);
    while (!p.atEnd() && !p.peek().is("MODE")) p.next();
    p.expect("MODE", 905);
    // The lock mode words are skipped unchecked; only NOWAIT reaches the run-time action.
    bool nowait = p.accept("NOWAIT");
    p.expectEnd();
    // The resolver is used here only to check that every named object exists and is a table; no
    // table-specific lock is taken.
    Resolver r(s.db(), s.userName(), s.userId(), s.currentSchema(), binds);
    for (const auto& [name, pos] : tables) {
        auto obj = r.lookupObject(name, pos);
        // A name that resolves to something other than a table fails with 942 at that name's
        // position, before any lock is requested.
        if (obj.type != cat::kObjTable) throw oraErrorAt(pos, 942);
    }
    return std::make_unique<ActionStatement>(kStmtUnknown, kFnLockTable, binds,
                                             [&s, nowait](std::vector<Value>&) { s.beginWrite(nowait); });
}

// Only CURRENT_SCHEMA has an effect. Every other parameter is parsed as name = value and ignored.
// When CURRENT_SCHEMA appears twice, the last value wins.
std::unique_ptr<Statement> compileAlterSession(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    p.next();  // ALTER
    p.next();  // SESSION
    if (p.accept("SET")) {
        std::string schema;
        bool setSchema = false;
        // SET with nothing after it fails with 2248 rather than producing an empty action.
        if (p.atEnd()) p.fail(2248);
        while (!p.atEnd() && !p.peek().isOp(";")) {
            std::string param = p.identifier(2248);
            p.expectOp("=", 2248);
            if (param == "CURRENT_SCHEMA") {
                // The schema name is only read here. Whether the user exists is checked at
                // execution, so a schema dropped between compile and run still fails.
                schema = p.identifier(1435);
                setSchema = true;
            } else {
                // SQL_TRACE, OPTIMIZER_GOAL, ISOLATION_LEVEL = READ COMMITTED, NLS_...:
                // accepted; the value runs up to the next "name =".
                if (p.atEnd()) p.fail(2248);
                // Consumes at least one value token, then stops before a token followed by "=".
                // Example: in "SQL_TRACE = TRUE OPTIMIZER_GOAL = ALL_ROWS", TRUE is consumed and
                // the loop stops at OPTIMIZER_GOAL.
                do p.next(); while (!p.atEnd() && !p.peek().isOp(";") && !(p.peek(1).isOp("=")));
            }
        }
        p.expectEnd();
        return std::make_unique<ActionStatement>(kStmtAlter, kFnAlterSession, binds,
                                                 [&s, schema, setSchema](std::vector<Value>&) {
                                                     // With no CURRENT_SCHEMA in the list, the statement
                                                     // runs as a no-op.
                                                     if (!setSchema) return;
                                                     // The existence check runs at execution time and
                                                     // raises 1435, the same code the parser uses for a
                                                     // missing schema identifier.
                                                     if (!cat::userIdByName(s.db(), schema)) throw oraError(1435);
                                                     s.setCurrentSchema(schema);
                                                 });
    }
    // ALTER SESSION ENABLE/DISABLE ..., CLOSE DATABASE LINK ...: accepted.
    while (!p.atEnd() && !p.peek().isOp(";")) p.next();
    // Other ALTER SESSION forms are skipped up to the end and compile to a no-op action.
    p.expectEnd();
    return std::make_unique<ActionStatement>(kStmtAlter, kFnAlterSession, binds, [](std::vector<Value>&) {});
}

}  // namespace

// Parses a query, resolves names against the session's schema and privileges, generates the SQLite
// text and collects the run-time facts the QueryStatement needs into one QueryPlan.
std::unique_ptr<Statement> compileQuery(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    auto sel = p.select();
    p.expectEnd();
    Resolver r(s.db(), s.userName(), s.userId(), s.currentSchema(), binds);
    r.resolveSelect(*sel);
    const QueryBlock& first = *sel->blocks.front();
    const FromItem* rowidOf = nullptr;
    // The generator is given the table only for a single-block, single-table query over an object
    // with a number, without GROUP BY or DISTINCT. Every other shape gets no row ids, and
    // rowidObjn stays 0.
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
    // For each select item of the first block, records the bind index when the item is a bare bind
    // reference, and -1 otherwise. Example: SELECT :x, a FROM t gives [0, -1].
    for (const auto& item : first.items) {
        int b = item.expr->kind == Expr::BindRef ? item.expr->bindIndex : -1;
        anyBind = anyBind || b >= 0;
        plan.bindColumns.push_back(b);
    }
    // An empty list means that no item is a bind, so consumers need not scan for -1 entries.
    if (!anyBind) plan.bindColumns.clear();
    auto q = std::make_unique<QueryStatement>(s, binds, std::move(plan));
    // Attaches the objects the resolver touched, so the statement knows what it depends on.
    q->setObjects(r.referencedObjects());
    return q;
}

namespace {

// The enabled triggers of a table that a statement fires: those on its
// event, and of UPDATE OF triggers those naming a column it sets.
TriggerRequest firingTriggers(sqlite3* db, const cat::TableMeta& t, int event, const std::vector<int>& updated) {
    TriggerRequest req;
    req.tableOwner = t.owner;
    req.table = t.name;
    req.event = event;
    req.updated = updated;
    req.columns = t.cols;
    // Disabled triggers are skipped here, so the request lists only triggers that will actually
    // run.
    for (auto& d : cat::loadTableTriggers(db, t.objn)) {
        if (!d.enabled) continue;
        bool on = event == kTriggerInsert   ? d.meta.onInsert
                  : event == kTriggerUpdate ? d.meta.onUpdate
                                            : d.meta.onDelete;
        if (!on) continue;
        // An UPDATE OF trigger fires only when one of its columns is among those being set; UPDATE
        // triggers without a column list fire on every update. Example: a trigger on columns {3,
        // 5} fires for updated {5} but not for {2}.
        if (event == kTriggerUpdate && !d.meta.updateColumns.empty()) {
            bool named = false;
            for (int c : d.meta.updateColumns)
                for (int u : updated) named = named || c == u;
            if (!named) continue;
        }
        req.triggers.push_back(std::move(d));
    }
    return req;
}

// A trigger counts as row-level here when the low bit of its type is set; statement-level triggers
// alone leave this false.
bool anyRowTrigger(const TriggerRequest& req) {
    for (const auto& d : req.triggers)
        if (d.meta.type & 1) return true;
    return false;
}

// The start of a triggered plan: the table's columns and the parameters of
// one row's change.
TriggeredPlan triggeredPlan(const cat::TableMeta& t, TriggerRequest req, size_t binds, int rownumSlots) {
    // applyBase is the count of parameters already used by the binds and rownum slots, so a row's
    // column values are numbered after them. Example: 2 binds and 1 rownum slot give applyBase 3,
    // and column i is then ?(4+i).
    TriggeredPlan tp;
    tp.objn = t.objn;
    tp.rowTriggers = anyRowTrigger(req);
    tp.request = std::move(req);
    for (const auto& c : t.cols) tp.oraTypes.push_back(c.type);
    tp.applyBase = static_cast<int>(binds) + rownumSlots;
    return tp;
}

// SQLite numbered-parameter text. Example: 4 gives "?4".
std::string param(int n) { return "?" + std::to_string(n); }

}  // namespace

// INSERT and UPDATE are recognised by their first token, and anything else is parsed as DELETE.
// The resolver, generator and plan are shared across the branch, and the resolver's rownum slots
// and temporary tables are read only after all expressions are resolved.
std::unique_ptr<Statement> compileDml(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    sqlite3* db = s.db();
    Resolver r(db, s.userName(), s.userId(), s.currentSchema(), binds);
    Generator g(static_cast<int>(binds.size()));
    DmlPlan plan;
    const Token& first = p.peek();

    // Resolves each RETURNING expression in the target scope, records its type, and maps each INTO
    // name to a bind index (-1 when unknown). The target's row id, either "rowid" or the "R"
    // column, is always appended last. UPDATE and DELETE call this even without a RETURNING
    // clause, so their SQL always returns the row id.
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
    // When column numbers are given, the check is a column-level grant; otherwise it is a table
    // grant. Views are rejected with 1732 only after the privilege check. SYS tables with named
    // storage are writable only by the SYS user (1031).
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
        // A view target is routed through checkTarget here, so it fails after its privilege check
        // and before any column work.
        if (t.type == cat::kObjView) checkTarget(t, ins.tablePos, cat::kPrivInsert);
        plan.objn = t.objn;
        // Checks that the table is writable before any SQL is built.
        cat::checkWritable(db, t.objn);
        // INSERT INTO object_table VALUES (type(a, b, ...)): the constructor's
        // arguments are the row's attributes.
        if ((t.property & kPropObjectTable) && ins.columns.empty() && ins.values.size() == 1 &&
            ins.values[0]->kind == Expr::Func && ins.values[0]->names.size() <= 1 &&
            ins.values[0]->op == objectTableType(db, t.objn)) {
            // The constructor's arguments replace the single VALUES item, so the usual count and
            // type checks below apply to each attribute.
            auto args = std::move(ins.values[0]->args);
            ins.values = std::move(args);
        }
        std::vector<const cat::ColumnMeta*> cols;
        // Without a column list, every table column is used in table order.
        if (ins.columns.empty()) {
            for (const auto& c : t.cols) cols.push_back(&c);
        } else {
            for (const auto& [name, pos] : ins.columns) {
                const auto* c = &findColumn(t, name, pos);
                // A column named twice fails with 957 at the second occurrence.
                for (auto* other : cols)
                    if (other == c) throw oraErrorAt(pos, 957);
                cols.push_back(c);
            }
        }
        // With column grants only, the insert may name only those columns.
        std::vector<int> colNos;
        for (auto* c : cols) colNos.push_back(c->colNo);
        // The privilege check uses the numbers of exactly the named columns (or all columns), so
        // an insert with only column grants must name only granted columns.
        checkTarget(t, ins.tablePos, cat::kPrivInsert, &colNos);
        QueryBlock empty;
        std::string colList, valueList;
        for (auto* c : cols) colList += (colList.empty() ? "" : ", ") + sqlIdent(c->sqlName);
        // Columns not named get their DEFAULT.
        std::vector<std::string> defaults;
        // Per column of the table, the value a new row takes.
        std::vector<std::string> colText(t.cols.size(), "NULL");
        // Valid only because every pointer in cols points into t.cols.
        auto colIndex = [&](const cat::ColumnMeta* c) { return static_cast<size_t>(c - t.cols.data()); };
        // Unnamed columns that have a DEFAULT get the translated default appended to both the
        // column list and the values. Unnamed columns without a default are left out of the SQL,
        // and their colText stays "NULL".
        for (const auto& c : t.cols) {
            bool named = false;
            for (auto* x : cols) named = named || x == &c;
            if (named || c.defaultText.empty()) continue;
            SqlType ty;
            std::string v = translateStoredExpr(db, c.defaultText, nullptr, "", &ty);
            colList += ", " + sqlIdent(c.sqlName);
            defaults.push_back(g.fitSql(v, ty, false, c));
            colText[colIndex(&c)] = defaults.back();
        }
        std::string querySql, returningSql;
        std::string sql = "INSERT INTO " + sqlIdent(t.sqlName) + "(" + colList + ") ";
        // INSERT ... SELECT wraps the query as subquery q and refers to its outputs as q.c1, q.c2
        // and so on, each fitted to its target column, followed by the defaults. Example: two
        // columns give "SELECT fit(q.c1), fit(q.c2) FROM (...) q".
        if (ins.query) {
            r.resolveSelect(*ins.query);
            size_t n = ins.query->blocks.front()->outTypes.size();
            // A column count mismatch is reported at the query: too few outputs give 947, too many
            // give 913.
            if (n < cols.size()) throw oraErrorAt(ins.query->pos, 947);
            if (n > cols.size()) throw oraErrorAt(ins.query->pos, 913);
            std::string items;
            for (size_t i = 0; i < cols.size(); ++i) {
                const SqlType& ty = ins.query->blocks.front()->outTypes[i];
                items += (i ? ", " : "") + g.fitSql("q.c" + std::to_string(i + 1), ty, false, *cols[i]);
                // colText receives the same fitted expression, so the trigger source computes the
                // same row values.
                colText[colIndex(cols[i])] = g.fitSql("q.c" + std::to_string(i + 1), ty, false, *cols[i]);
            }
            for (auto& d : defaults) items += ", " + d;
            querySql = g.select(*ins.query, true);
            sql += "SELECT " + items + " FROM (" + querySql + ") q";
            plan.multiRow = true;
        } else {
            // Too few values raise 947 at the table; too many raise 913 at the first extra value.
            if (ins.values.size() < cols.size()) throw oraErrorAt(ins.tablePos, 947);
            if (ins.values.size() > cols.size()) throw oraErrorAt(ins.values[cols.size()]->pos, 913);
            for (size_t i = 0; i < cols.size(); ++i) {
                // Values are resolved in an empty scope, so they cannot refer to the target's
                // columns.
                r.resolveExpr(*ins.values[i], empty);
                colText[colIndex(cols[i])] = g.fit(*ins.values[i], *cols[i]);
                valueList += (i ? ", " : "") + colText[colIndex(cols[i])];
            }
            for (auto& d : defaults) valueList += ", " + d;
            sql += "VALUES (" + valueList + ")";
            plan.multiRow = false;
            // Only the single-row VALUES form adds a RETURNING clause here.
            if (!ins.returning.empty()) {
                QueryBlock scope;
                scope.from.push_back(targetItem(r, t, ins.alias));
                addReturning(ins.returning, ins.into, scope, scope.from.front().get(), returningSql);
                sql += returningSql;
            }
        }
        plan.sql = std::move(sql);
        plan.rownumSlots = r.rownumSlots();
        plan.temporaryTables = r.temporaryTables();
        // INSERT triggers take no updated-column list.
        auto req = firingTriggers(db, t, kTriggerInsert, {});
        if (!req.triggers.empty()) {
            auto tp = triggeredPlan(t, std::move(req), binds.size(), plan.rownumSlots);
            // A query-fed insert is marked as mutating; a VALUES insert is not.
            tp.mutates = ins.query != nullptr;
            std::string items, names, values;
            // source computes every column's new value, and apply inserts one row from parameters
            // applyBase+1 onward. Example: 3 columns with 1 bind and no rownum slots use ?2, ?3
            // and ?4.
            for (size_t i = 0; i < t.cols.size(); ++i) {
                const char* sep = i ? ", " : "";
                items += sep + colText[i];
                names += sep + sqlIdent(t.cols[i].sqlName);
                values += sep + g.fitSql(param(tp.applyBase + static_cast<int>(i) + 1), SqlType{}, true, t.cols[i]);
            }
            // For VALUES, source has no FROM and so yields exactly one row.
            tp.source = "SELECT " + items + (ins.query ? " FROM (" + querySql + ") q" : std::string());
            tp.apply = "INSERT INTO " + sqlIdent(t.sqlName) + "(" + names + ") VALUES (" + values + ")" + returningSql;
            auto d = std::make_unique<TriggeredDmlStatement>(s, kStmtInsert, kFnInsert, binds, std::move(plan),
                                                             std::move(tp));
            d->setObjects(r.referencedObjects());
            return d;
        }
        auto d = std::make_unique<DmlStatement>(s, kStmtInsert, kFnInsert, binds, std::move(plan));
        d->setObjects(r.referencedObjects());
        return d;
    }

    if (first.is("UPDATE")) {
        UpdateStmt up = p.update();
        p.expectEnd();
        auto t = r.lookupRelation(up.table, up.tablePos);
        // A view target is rejected here after its UPDATE privilege check.
        if (t.type == cat::kObjView) checkTarget(t, up.tablePos, cat::kPrivUpdate);
        {
            // The privilege check covers every column on the left of each SET item, so column
            // grants limit which columns can be set.
            std::vector<int> colNos;
            for (const auto& a : up.sets)
                for (const auto& [name, pos] : a.columns) colNos.push_back(findColumn(t, name, pos).colNo);
            checkTarget(t, up.tablePos, cat::kPrivUpdate, &colNos);
        }
        plan.objn = t.objn;
        cat::checkWritable(db, t.objn);
        std::vector<int> updated;
        for (const auto& a : up.sets)
            for (const auto& [name, pos] : a.columns) updated.push_back(findColumn(t, name, pos).intColNo);
        auto req = firingTriggers(db, t, kTriggerUpdate, updated);
        // byRow is computed before the SET items are compiled, because multi-column SET is refused
        // when it is true.
        const bool byRow = anyRowTrigger(req);
        QueryBlock scope;
        scope.from.push_back(targetItem(r, t, up.alias));
        FromItem* target = scope.from.front().get();
        std::string sets;
        std::vector<std::pair<size_t, std::string>> setValues;  // column index, value
        for (auto& a : up.sets) {
            std::vector<const cat::ColumnMeta*> cols;
            for (const auto& [name, pos] : a.columns) cols.push_back(&findColumn(t, name, pos));
            // A multi-column SET resolves its subquery with the target scope as the outer scope,
            // so it can refer to the row being updated.
            if (cols.size() > 1) r.resolveSelect(*a.value->sub, &scope);  // (a, b) = (SELECT x, y ...)
            else r.resolveExpr(*a.value, scope);
            if (cols.size() == 1) {
                // A single-column SET from a subquery needs exactly one output column, otherwise
                // it raises 913.
                if (a.value->kind == Expr::Subquery && a.value->sub->blocks.front()->outTypes.size() != 1)
                    throw oraErrorAt(a.value->pos, 913);
                std::string value = g.fit(*a.value, *cols[0]);
                sets += (sets.empty() ? "" : ", ") + sqlIdent(cols[0]->sqlName) + " = " + value;
                // Keeps the column index and value SQL, so the triggered source can compute each
                // new value per row.
                setValues.emplace_back(static_cast<size_t>(cols[0] - t.cols.data()), value);
                continue;
            }
            // The (columns) = (subquery) form has no per-column value text for setValues, so it is
            // refused when any row trigger would need new values.
            if (byRow) throw oraErrorAt(a.value->pos, 3001, "SET (columns) = (subquery) on a table with row triggers");
            auto& outTypes = a.value->sub->blocks.front()->outTypes;
            if (outTypes.size() < cols.size()) throw oraErrorAt(a.value->pos, 947);
            if (outTypes.size() > cols.size()) throw oraErrorAt(a.value->pos, 913);
            std::string names;
            for (auto* c : cols) names += (names.empty() ? "" : ", ") + sqlIdent(c->sqlName);
            // Converts subquery output item i to the type of column i as the subquery is
            // generated.
            g.setItemWrapper([&](size_t i, Expr& e, const std::string& sqlText) {
                return g.fitSql(sqlText, e.type, e.kind == Expr::BindRef, *cols[i]);
            });
            sets += (sets.empty() ? "" : ", ") + std::string("(") + names + ") = (" + g.select(*a.value->sub) + ")";
        }
        // The alias makes the target's columns addressable from the WHERE and RETURNING SQL built
        // against the same scope.
        std::string sql = "UPDATE " + sqlIdent(t.sqlName) + " AS " + sqlIdent(target->sqlAlias) + " SET " + sets;
        std::string where, returningSql;
        if (up.where) {
            r.resolveExpr(*up.where, scope);
            where = " WHERE " + g.dmlWhere(scope, *up.where);
            sql += where;
        }
        // Always called, so the row id is returned even when RETURNING is absent.
        addReturning(up.returning, up.into, scope, target, returningSql);
        sql += returningSql;
        plan.sql = std::move(sql);
        plan.multiRow = true;
        plan.rownumSlots = r.rownumSlots();
        plan.temporaryTables = r.temporaryTables();
        // source selects the row id, every current column value, and then each SET value in SET
        // order. apply rewrites all columns from parameters and matches the row id in the last
        // parameter. Example: 2 columns with applyBase 1 give "SET c1 = ?2, c2 = ?3 WHERE rowid =
        // ?4".
        if (!req.triggers.empty()) {
            auto tp = triggeredPlan(t, std::move(req), binds.size(), plan.rownumSlots);
            const std::string alias = sqlIdent(target->sqlAlias);
            std::string items = alias + "." + (target->namedStorage ? "rowid" : "\"R\""), assigns;
            for (size_t i = 0; i < t.cols.size(); ++i) {
                items += ", " + alias + "." + sqlIdent(t.cols[i].sqlName);
                assigns += std::string(i ? ", " : "") + sqlIdent(t.cols[i].sqlName) + " = " +
                           g.fitSql(param(tp.applyBase + static_cast<int>(i) + 1), SqlType{}, true, t.cols[i]);
            }
            for (const auto& [col, value] : setValues) {
                items += ", " + value;
                // setColumns[k] names the column whose new value is the k-th extra source item
                // after the old values.
                tp.setColumns.push_back(static_cast<int>(col));
            }
            tp.source = "SELECT " + items + " FROM " + sqlIdent(t.sqlName) + " AS " + alias + where;
            tp.apply = "UPDATE " + sqlIdent(t.sqlName) + " SET " + assigns + " WHERE " +
                       (target->namedStorage ? "rowid" : "\"R\"") + " = " +
                       param(tp.applyBase + static_cast<int>(t.cols.size()) + 1) + returningSql;
            auto d = std::make_unique<TriggeredDmlStatement>(s, kStmtUpdate, kFnUpdate, binds, std::move(plan),
                                                             std::move(tp));
            d->setObjects(r.referencedObjects());
            return d;
        }
        auto d = std::make_unique<DmlStatement>(s, kStmtUpdate, kFnUpdate, binds, std::move(plan));
        d->setObjects(r.referencedObjects());
        return d;
    }

    DeleteStmt del = p.remove();
    p.expectEnd();
    auto t = r.lookupRelation(del.table, del.tablePos);
    // DELETE checks the table privilege without a column list, and views are rejected.
    checkTarget(t, del.tablePos, cat::kPrivDelete);
    plan.objn = t.objn;
    cat::checkWritable(db, t.objn);
    QueryBlock scope;
    scope.from.push_back(targetItem(r, t, del.alias));
    FromItem* target = scope.from.front().get();
    std::string sql = "DELETE FROM " + sqlIdent(t.sqlName) + " AS " + sqlIdent(target->sqlAlias);
    std::string where, returningSql;
    if (del.where) {
        r.resolveExpr(*del.where, scope);
        where = " WHERE " + g.dmlWhere(scope, *del.where);
        sql += where;
    }
    addReturning(del.returning, del.into, scope, target, returningSql);
    sql += returningSql;
    plan.sql = std::move(sql);
    plan.multiRow = true;
    plan.rownumSlots = r.rownumSlots();
    plan.temporaryTables = r.temporaryTables();
    // source selects the row id and every column of each matching row. apply deletes one row by
    // the row id in parameter applyBase+1. Example: applyBase 2 uses ?3.
    if (auto req = firingTriggers(db, t, kTriggerDelete, {}); !req.triggers.empty()) {
        auto tp = triggeredPlan(t, std::move(req), binds.size(), plan.rownumSlots);
        const std::string alias = sqlIdent(target->sqlAlias);
        const std::string rowid = target->namedStorage ? "rowid" : "\"R\"";
        std::string items = alias + "." + rowid;
        for (const auto& c : t.cols) items += ", " + alias + "." + sqlIdent(c.sqlName);
        tp.source = "SELECT " + items + " FROM " + sqlIdent(t.sqlName) + " AS " + alias + where;
        tp.apply =
            "DELETE FROM " + sqlIdent(t.sqlName) + " WHERE " + rowid + " = " + param(tp.applyBase + 1) + returningSql;
        auto d =
            std::make_unique<TriggeredDmlStatement>(s, kStmtDelete, kFnDelete, binds, std::move(plan), std::move(tp));
        d->setObjects(r.referencedObjects());
        return d;
    }
    auto d = std::make_unique<DmlStatement>(s, kStmtDelete, kFnDelete, binds, std::move(plan));
    d->setObjects(r.referencedObjects());
    return d;
}

}  // namespace sql

namespace {

// Local names are appended after the statement's own binds with a marker prefix, so their indexes
// follow the user binds. The catalog version is checked before parsing, so a changed catalog drops
// cached statements first.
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
    // A leading "(" is treated as a parenthesised query.
    if (t.is("SELECT") || t.isOp("(")) return compileQuery(session, p, binds);
    if (t.is("INSERT") || t.is("UPDATE") || t.is("DELETE")) return compileDml(session, p, binds);
    // "<<" begins a labelled block.
    if (t.is("BEGIN") || t.is("DECLARE") || (t.isOp("<") && p.peek(1).isOp("<")))
        return compileBlock(session, text, toks, binds);
    // SET TRANSACTION is tested here and SET ROLE below, so SET is routed by its second token.
    if (t.is("COMMIT") || t.is("ROLLBACK") || t.is("SAVEPOINT") || (t.is("SET") && p.peek(1).is("TRANSACTION")))
        return compileTransaction(session, p, binds);
    // ALTER SESSION is matched before the general ALTER DDL below.
    if (t.is("ALTER") && p.peek(1).is("SESSION")) return compileAlterSession(session, p, binds);
    if (t.is("LOCK")) return compileLockTable(session, p, binds);
    if (t.is("GRANT") || t.is("REVOKE")) return compileGrant(session, p, binds);
    if (t.is("SET") && p.peek(1).is("ROLE")) return compileSetRole(session, p, binds);
    if (t.is("ANALYZE")) return compileAnalyze(session, p, binds);
    if (t.is("EXPLAIN")) return compileExplainPlan(session, p, text);
    if (t.is("CREATE")) {
        // k skips OR REPLACE, so the object kind is read at the right token.
        int k = p.peek(1).is("OR") && p.peek(2).is("REPLACE") ? 3 : 1;
        if (p.peek(k).is("PROCEDURE") || p.peek(k).is("FUNCTION")) return compileCreateCode(session, p, text, binds);
    }
    if (t.is("CREATE") || t.is("DROP") || t.is("ALTER"))
        if (auto st = compileTriggerDdl(session, p, text, binds)) return st;
    if (t.is("CREATE") || t.is("DROP") || t.is("ALTER") || t.is("TRUNCATE") || t.is("RENAME") || t.is("COMMENT"))
        return compileDdl(session, p, binds);
    // Unrecognised text fails with 900; empty text reports position 0.
    throw oraErrorAt(t.kind == Tok::End ? 0 : t.pos, 900);
}

}  // namespace

std::unique_ptr<Statement> compile(SessionContext& session, std::string_view text) {
    // Plain compilation has no local names, so binds come from the text alone.
    return compileText(session, text, nullptr);
}

std::unique_ptr<Statement> sql::compileWithLocals(SessionContext& session, std::string_view text,
                                                  const std::vector<std::string>& locals) {
    return compileText(session, text, &locals);
}

CompileStamp compileStamp(SessionContext& session) {
    // Pairs the catalog version with the enabled-roles epoch, so a caller can compare both later
    // with one value.
    return {cat::catalogVersion(session.db()), cat::enabledRolesEpoch(session.db())};
}

void releaseSessionStatements(sqlite3* db) {
    // Empties the connection's statement cache and then drops its remembered enabled roles.
    sql::releaseConnection(db);
    cat::forgetEnabledRoles(db);
}

}  // namespace orvixdb
