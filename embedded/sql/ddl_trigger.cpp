// CREATE [OR REPLACE] TRIGGER, DROP TRIGGER, ALTER TRIGGER ENABLE | DISABLE |
// COMPILE and ALTER TABLE ... ENABLE | DISABLE ALL TRIGGERS. The header goes
// to TRIGGER$ (with the UPDATE OF columns in TRIGGERCOL$), the whole text
// from TRIGGER on to SOURCE$ as for other stored code.
#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "ddl_support.h"
#include "orvixdb/errors.h"
#include "orvixdb/function_code.h"
#include "parser.h"
#include "plsql_hooks.h"
#include "resolver.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

namespace {

std::string trimmed(std::string_view text) {
    // Whitespace is only space, newline, carriage return and tab; for all-whitespace text b and e
    // meet and the result is empty.
    size_t b = 0, e = text.size();
    auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (b < e && space(text[b])) ++b;
    while (e > b && space(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

// Result of parseHeader: the catalog fields for TRIGGER$, plus the table name and UPDATE OF
// columns, which stay unresolved until the statement runs.
struct TriggerHeader {
    cat::TriggerMeta meta;
    std::vector<std::string> table;
    // Source offset of the table name, used as the error position when the table is resolved at
    // execution.
    int tablePos = 0;
    // Names are mapped to internal column numbers only at execution, by compileCreateTrigger.
    std::vector<std::pair<std::string, int>> updateColumns;  // name, position
};

// From after the trigger's name to the start of its block.
TriggerHeader parseHeader(Parser& p, std::string_view text, int nameStart) {
    TriggerHeader h;
    bool before = false;
    // Timing must come first. INSTEAD OF is recognised only to be rejected with 3001, and anything
    // other than BEFORE or AFTER fails with 969.
    if (p.accept("BEFORE"))
        before = true;
    else if (p.peek().is("INSTEAD"))
        throw oraErrorAt(p.peek().pos, 3001, "INSTEAD OF trigger");
    else
        p.expect("AFTER", 969);
    // Events are joined by OR, e.g. INSERT OR UPDATE OF SAL sets onInsert and onUpdate and records
    // SAL with its position; repeating an event just sets its flag again.
    do {
        if (p.accept("INSERT")) {
            h.meta.onInsert = true;
        } else if (p.accept("DELETE")) {
            h.meta.onDelete = true;
        } else if (p.accept("UPDATE")) {
            h.meta.onUpdate = true;
            if (p.accept("OF")) {
                do {
                    // The position is read before identifier() consumes the token, so an
                    // unknown-column error at execution points at this name.
                    int pos = p.peek().pos;
                    h.updateColumns.emplace_back(p.identifier(904), pos);
                } while (p.acceptOp(","));
            }
        } else {
            // Database and schema events are not kept by this instance.
            if (p.peek().kind == Tok::Ident) throw oraErrorAt(p.peek().pos, 3001, "A trigger on " + p.peek().text);
            // A non-identifier here is a syntax error rather than an unsupported event.
            p.fail(969);
        }
    } while (p.accept("OR"));
    p.expect("ON", 969);
    h.tablePos = p.peek().pos;
    // ON SCHEMA is refused only when no '.' follows, so a table in a schema called SCHEMA, as in
    // ON SCHEMA.T, still parses.
    if (p.peek().is("DATABASE") || (p.peek().is("SCHEMA") && !p.peek(1).isOp(".")))
        throw oraErrorAt(h.tablePos, 3001, "A trigger ON " + p.peek().text);
    h.table = p.qualifiedName();
    bool row = false;
    // Any run of OLD/NEW [AS] name pairs is accepted; a repeated OLD or NEW overwrites the earlier
    // alias, and an empty list fails with 4074.
    if (p.accept("REFERENCING")) {
        bool any = false;
        while (p.peek().is("OLD") || p.peek().is("NEW")) {
            bool old = p.next().is("OLD");
            p.accept("AS");
            (old ? h.meta.refOld : h.meta.refNew) = p.identifier(904);
            any = true;
        }
        if (!any) p.fail(4074);
    }
    if (p.accept("FOR")) {
        p.expect("EACH", 969);
        p.expect("ROW", 969);
        row = true;
    }
    // Taken before WHEN, so the stored definition ends after FOR EACH ROW or the table name and
    // never includes the WHEN clause; WHEN is allowed only on row triggers.
    int headerEnd = p.peek().pos;
    if (p.peek().is("WHEN")) {
        int whenPos = p.next().pos;
        if (!row) throw oraErrorAt(whenPos, 4077);
        if (!p.peek().isOp("(")) p.fail(906);
        int open = p.next().pos;
        // Tokens are skipped while counting parentheses until the one closing the opening
        // parenthesis; running out of tokens leaves depth above zero and fails with 907.
        int depth = 1;
        while (!p.atEnd()) {
            const Token& t = p.peek();
            if (t.isOp("(")) ++depth;
            if (t.isOp(")") && --depth == 0) break;
            p.next();
        }
        if (p.atEnd()) p.fail(907);
        int close = p.next().pos;
        // The condition is cut from the raw text between the outer parentheses, e.g. WHEN (new.sal
        // > (old.sal)) stores new.sal > (old.sal).
        h.meta.when = trimmed(text.substr(static_cast<size_t>(open + 1), static_cast<size_t>(close - open - 1)));
    }
    // The body must open with DECLARE, BEGIN or a << label; at end of text the error points just
    // past the last character.
    if (!(p.peek().is("DECLARE") || p.peek().is("BEGIN") || (p.peek().isOp("<") && p.peek(1).isOp("<"))))
        throw oraErrorAt(p.atEnd() ? static_cast<int>(text.size()) : p.peek().pos, 4079);
    // Timing and level packed together: BEFORE statement 0, BEFORE ROW 1, AFTER statement 2, AFTER
    // ROW 3.
    h.meta.type = (before ? 0 : 2) + (row ? 1 : 0);
    // The definition runs from the trigger name up to headerEnd, trimmed and ending in a newline.
    h.meta.definition =
        trimmed(text.substr(static_cast<size_t>(nameStart), static_cast<size_t>(headerEnd - nameStart))) + "\n";
    // Everything from the block's first token to the end of the text becomes the action; the
    // parser is not advanced through the body.
    std::string action(text.substr(static_cast<size_t>(p.peek().pos)));
    h.meta.action = trimmed(action);
    return h;
}

// Compiles a stored trigger's body, recording its errors and status; false
// when it has errors.
bool compileStoredTrigger(SessionContext& s, int64_t objn) {
    sqlite3* db = s.db();
    auto def = cat::loadTrigger(db, objn);
    // A trigger with no TRIGGER$ row counts as compiled without errors, and its errors and status
    // are left untouched.
    if (!def) return true;
    std::vector<cat::CompilationError> rows;
    // When the base table no longer exists the body is not checked, so rows stays empty, earlier
    // errors are cleared and the status becomes 1.
    if (auto table = cat::objectById(db, def->meta.baseObjn)) {
        auto obj = cat::objectById(db, objn);
        if (obj) {
            // The loaded definition is given the trigger's current owner and name from its object
            // row before the body is checked.
            def->owner = obj->owner;
            def->name = obj->name;
        }
        for (auto& e : checkTrigger(s, *def, table->owner, table->name)) rows.push_back({e.line, e.position, e.text});
    }
    cat::replaceErrors(db, objn, rows);
    // Status 1 when the check found nothing, 5 otherwise.
    cat::setObjectStatus(db, objn, rows.empty() ? 1 : 5);
    return rows.empty();
}

// An ActionStatement whose error flag is shared with its action, so compiledWithErrors reports the
// outcome of the action's last compile.
class TriggerStatement : public ActionStatement {
public:
    // ALTER TRIGGER is reported as an ALTER statement; every other function code is reported as
    // CREATE.
    TriggerStatement(FunctionCode fn, std::vector<std::string> binds, std::shared_ptr<bool> errors, Action action)
        : ActionStatement(fn == kFnAlterTrigger ? kStmtAlter : kStmtCreate, fn, std::move(binds), std::move(action)),
          errors_(std::move(errors)) {}
    bool compiledWithErrors() const override { return *errors_; }

private:
    std::shared_ptr<bool> errors_;
};

// [schema.]name of an existing trigger the session may change.
cat::ObjectMeta existingTrigger(SessionContext& s, const std::vector<std::string>& parts, int pos,
                                const char* anyPrivilege) {
    // An unqualified name is looked up in the session's current schema.
    std::string owner = parts.size() > 1 ? parts[0] : s.currentSchema();
    const std::string& name = parts.back();
    sqlite3* db = s.db();
    auto ownerId = cat::userIdByName(db, owner);
    std::optional<cat::ObjectMeta> obj;
    if (ownerId) obj = cat::findTrigger(db, *ownerId, name);
    // An unknown owner, a missing object and an object of another type all give 4080 with the
    // trigger name; privilege is checked only after that.
    if (!obj || obj->type != cat::kObjTrigger) throw oraErrorAt(pos, 4080, name);
    requireOwnerOr(s, obj->ownerId, anyPrivilege, pos);
    return *obj;
}

std::unique_ptr<Statement> compileCreateTrigger(SessionContext& s, Parser& p, std::string_view text,
                                                const std::vector<std::string>& binds) {
    p.next();  // CREATE
    bool orReplace = false;
    if (p.accept("OR")) {
        p.expect("REPLACE", 922);
        orReplace = true;
    }
    // Taken at TRIGGER, so the stored source begins with TRIGGER rather than CREATE [OR REPLACE].
    const int start = p.peek().pos;
    p.next();  // TRIGGER
    const int nameStart = p.peek().pos;
    auto target = targetName(s, p, "TRIGGER");
    auto header = parseHeader(p, text, nameStart);
    std::string source = trimmed(text.substr(static_cast<size_t>(start)));
    // Shared with the TriggerStatement; the action sets it after compiling the stored body.
    auto errors = std::make_shared<bool>(false);
    // :NEW and :OLD in the body are the trigger's, not placeholders of the
    // statement.
    (void)binds;
    // The statement gets no bind names, and s is captured by reference, so the session must
    // outlive the statement.
    return std::make_unique<TriggerStatement>(
        kFnCreateTrigger, std::vector<std::string>{}, errors,
        [&s, target, header, source, orReplace, errors](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                Resolver r(db, s.userName(), s.userId(), s.currentSchema(), {});
                // The table is resolved when the statement runs, not when it is parsed.
                auto table = r.lookupObject(header.table, header.tablePos);
                // Checked in order: a view gives 25001, any other non-table 942, a table owned by
                // SYS 4089.
                if (table.type == cat::kObjView) throw oraErrorAt(header.tablePos, 25001);
                if (table.type != cat::kObjTable) throw oraErrorAt(header.tablePos, 942);
                if (table.ownerId == cat::kSysUserId) throw oraErrorAt(header.tablePos, 4089);
                // A trigger in a schema other than the table owner's needs CREATE ANY TRIGGER.
                if (table.ownerId != target.ownerId) requireSystemPrivilege(s, "CREATE ANY TRIGGER", header.tablePos);
                cat::TriggerMeta meta = header.meta;
                meta.baseObjn = table.objn;
                if (!header.updateColumns.empty()) {
                    auto t = cat::loadTable(db, table);
                    // Each UPDATE OF name is matched exactly against the table's columns; intColNo
                    // 0 means no match and raises 904 at that name's position.
                    for (const auto& [name, pos] : header.updateColumns) {
                        int intcol = 0;
                        for (const auto& c : t.cols)
                            if (c.name == name) intcol = c.intColNo;
                        if (!intcol) throw oraErrorAt(pos, 904);
                        meta.updateColumns.push_back(intcol);
                    }
                }
                int64_t objn;
                auto existing = cat::findTrigger(db, target.ownerId, target.name);
                // Under OR REPLACE an existing trigger keeps its object number; without it the
                // name conflict raises 4081.
                if (existing) {
                    if (!orReplace) throw oraErrorAt(target.pos, 4081, target.name);
                    objn = existing->objn;
                    cat::touchObject(db, objn);
                } else {
                    objn = cat::createObject(db, target.ownerId, target.name, cat::kObjTrigger);
                }
                // Header and source are replaced before compiling, so the new text is stored even
                // if the body has errors.
                cat::replaceTrigger(db, objn, meta);
                cat::replaceSource(db, objn, source);
                *errors = !compileStoredTrigger(s, objn);
            });
        });
}

}  // namespace

std::unique_ptr<Statement> compileTriggerDdl(SessionContext& s, Parser& p, std::string_view text,
                                             const std::vector<std::string>& binds) {
    const Token& first = p.peek();
    if (first.is("CREATE")) {
        // Looks past an optional OR REPLACE; a CREATE of anything but TRIGGER returns nullptr with
        // no token consumed, leaving it to other compilers.
        int k = p.peek(1).is("OR") && p.peek(2).is("REPLACE") ? 3 : 1;
        if (p.peek(k).is("TRIGGER")) return compileCreateTrigger(s, p, text, binds);
        return nullptr;
    }
    if (first.is("DROP") && p.peek(1).is("TRIGGER")) {
        p.next();
        p.next();
        int pos = p.peek().pos;
        auto parts = p.qualifiedName();
        p.expectEnd();
        return std::make_unique<ActionStatement>(kStmtDrop, kFnDropTrigger, binds,
                                                 [&s, parts, pos](std::vector<Value>&) {
                                                     runDdl(s, [&] {
                                                         auto obj = existingTrigger(s, parts, pos, "DROP ANY TRIGGER");
                                                         cat::deleteTrigger(s.db(), obj.objn);
                                                     });
                                                 });
    }
    if (first.is("ALTER") && p.peek(1).is("TRIGGER")) {
        p.next();
        p.next();
        int namePos = p.peek().pos;
        auto parts = p.qualifiedName();
        int pos = p.peek().pos;
        // Action codes: 1 ENABLE, 0 DISABLE, 2 COMPILE; -1 when none follows the name, raising 940
        // at that token. DEBUG after COMPILE is accepted and has no effect.
        int action = p.accept("ENABLE") ? 1 : p.accept("DISABLE") ? 0 : p.accept("COMPILE") ? 2 : -1;
        if (action < 0) throw oraErrorAt(pos, 940);
        if (action == 2) p.accept("DEBUG");
        p.expectEnd();
        auto errors = std::make_shared<bool>(false);
        return std::make_unique<TriggerStatement>(
            kFnAlterTrigger, binds, errors, [&s, parts, namePos, action, errors](std::vector<Value>&) {
                runDdl(s, [&] {
                    auto obj = existingTrigger(s, parts, namePos, "ALTER ANY TRIGGER");
                    // Enable and disable only set the flag; only COMPILE rechecks the body and
                    // updates the shared error flag.
                    if (action != 2)
                        cat::setTriggerEnabled(s.db(), obj.objn, action == 1);
                    else
                        *errors = !compileStoredTrigger(s, obj.objn);
                });
            });
    }
    if (first.is("ALTER") && p.peek(1).is("TABLE")) {
        // The keyword sits at token 3 after ALTER TABLE t, or at token 5 after ALTER TABLE s . t.
        int k = p.peek(3).isOp(".") ? 5 : 3;
        // All three keywords are checked before anything is consumed, so other ALTER TABLE forms
        // return nullptr with the parser untouched.
        if (!(p.peek(k).is("ENABLE") || p.peek(k).is("DISABLE")) || !p.peek(k + 1).is("ALL") ||
            !p.peek(k + 2).is("TRIGGERS"))
            return nullptr;
        p.next();
        p.next();
        int pos = p.peek().pos;
        auto name = p.qualifiedName();
        bool enable = p.next().is("ENABLE");
        p.next();
        p.next();
        p.expectEnd();
        return std::make_unique<ActionStatement>(
            kStmtAlter, kFnAlterTable, binds, [&s, name, pos, enable](std::vector<Value>&) {
                runDdl(s, [&] {
                    sqlite3* db = s.db();
                    Resolver r(db, s.userName(), s.userId(), s.currentSchema(), {});
                    auto obj = r.lookupObject(name, pos);
                    // Only tables qualify; the owner or a holder of ALTER ANY TABLE may change
                    // their triggers.
                    if (obj.type != cat::kObjTable) throw oraErrorAt(pos, 942);
                    requireOwnerOr(s, obj.ownerId, "ALTER ANY TABLE", pos);
                    cat::setTableTriggersEnabled(db, obj.objn, enable);
                });
            });
    }
    return nullptr;
}

}  // namespace orvixdb::sql
