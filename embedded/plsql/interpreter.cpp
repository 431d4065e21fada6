// The PL/SQL interpreter: frames, statements, expressions, cursors and
// exceptions. Runtime errors travel as PlError until a handler takes them or
// they leave the block as ORA- errors with their "ORA-06512: at line n" lines.
#include <sqlite3.h>

#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "orvixdb/errors.h"
#include "orvixdb/functions.h"
#include "orvixdb/statement.h"
#include "program.h"
#include "sql/plsql_hooks.h"

namespace orvixdb::plsql {

namespace {

// Subprogram calls nested deeper than this raise STORAGE_ERROR, and so does
// a call that finds the stack of the client's thread (which the interpreter
// runs on) nearly used up.
constexpr int kMaxCallDepth = 1000;

// The lowest frame address a call may start at: a quarter of the thread's
// stack (at most 512 KiB) is kept free. Null when the stack is unknown.
const char* stackFloor() {
    // Uses the glibc pthread_getattr_np extension. addr is the lowest address of the stack. For an
    // 8 MiB stack, size/4 is 2 MiB, which is capped at 512 KiB, so the floor lies 512 KiB above
    // addr. callSubprogram treats frame addresses below the floor as too deep.
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
    void* addr = nullptr;
    size_t size = 0;
    int rc = pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
    if (rc != 0 || !addr) return nullptr;
    return static_cast<const char*>(addr) + std::min<size_t>(size / 4, 512 * 1024);
}
// Dynamic blocks (EXECUTE IMMEDIATE of a block) nested deeper than this.
constexpr int kMaxProgramDepth = 16;
// Counts nested runProgram calls on this thread; the guard in runProgram decrements it on every
// exit, so a failed block does not leave it raised.
thread_local int g_programDepth = 0;

// A PL/SQL exception in flight.
struct PlError {
    int64_t id = 0;                  // ORA- code, or a user exception's id
    int code = 0;                    // the ORA- code reported (6510 for a user exception)
    std::string message;             // without "ORA-nnnnn: "
    std::vector<std::string> lines;  // where it passed: "line 3", "\"SCOTT.P\", line 3"
    // True while the next exec or declaration that sees the error should append its own position.
    // It is cleared once one position has been added, so each frame contributes one line.
    bool needLine = true;
    // Marks a user-defined exception: SQLCODE then gives 1 and SQLERRM gives the fixed user text.
    bool user = false;
};

// A cancel (OCIBreak) ends the call; no handler takes it.
struct Cancelled {};

// The message keeps everything after the first ": " in what(); without one, the whole text is
// kept. id and code are both the ORA code.
PlError fromOra(const OraError& e) {
    PlError p;
    p.id = e.code();
    p.code = e.code();
    const char* w = e.what();
    const char* colon = std::strstr(w, ": ");
    p.message = colon ? std::string(colon + 2) : std::string(w);
    return p;
}

// fetched is what lets %FOUND and %NOTFOUND be NULL before the first fetch. rowcount counts only
// fetches that returned a row.
struct CursorState {
    std::shared_ptr<Statement> st;
    bool open = false;
    bool fetched = false;
    bool found = false;
    int64_t rowcount = 0;
};

// slots are indexed by the slot numbers in Expr and Decl, with record fields in consecutive slots.
// up links to the lexically enclosing frame, and level is what frameAt walks by. ret and returned
// are set by RETURN.
struct Frame {
    std::vector<Value> slots;
    std::vector<CursorState> cursors;
    Frame* up = nullptr;
    int level = 0;
    Value ret;
    bool returned = false;
};

struct Flow {
    enum Kind { Next, Exit, Return, Goto };
    Kind kind = Next;
    // For Exit this holds the loop id being left; for Goto it holds the label id being jumped to.
    int loop = 0;
};

// Only a nonzero Int counts as true, so NULL, text and reals are all treated as not true by IF,
// WHILE and EXIT WHEN.
bool truth(const Value& v) { return v.kind == Value::Int && v.i != 0; }
Value boolean(bool b) { return Value::integer(b ? 1 : 0); }

class Runner {
public:
    // The date format is taken from the session only when it is a FunctionEnvironment; otherwise
    // kDefaultDateFormat stays. The stack floor is read once per runner.
    Runner(SessionContext& s, Program& p) : s_(s), prog_(&p) {
        if (auto* env = dynamic_cast<FunctionEnvironment*>(&s)) dateFormat_ = env->dateFormat();
        stackFloor_ = stackFloor();
    }

    void run(std::vector<Value>& binds) {
        Frame root;
        root.level = 0;
        root.slots.resize(static_cast<size_t>(prog_->rootSlots));
        root.cursors.resize(static_cast<size_t>(prog_->rootCursors));
        // Binds fill the first root slots in order; binds beyond rootSlots are neither read nor
        // written back.
        for (size_t i = 0; i < binds.size() && i < root.slots.size(); ++i) root.slots[i] = binds[i];
        try {
            runBlock(*prog_->root, root);
        } catch (PlError& e) {
            // Cursors of the root frame are closed on every exit path. A PlError becomes an
            // OraError here, while Cancelled and other exceptions pass through unchanged.
            closeAll(root);
            throw toOraError(e);
        } catch (...) {
            closeAll(root);
            throw;
        }
        closeAll(root);
        // Write-back happens only after a normal finish, so a failed block leaves the host binds
        // as they were.
        for (size_t i = 0; i < binds.size() && i < root.slots.size(); ++i) binds[i] = root.slots[i];
    }

    static OraError toOraError(const PlError& e) {
        int code = e.code;
        std::string msg = e.message;
        for (const auto& where : e.lines) msg += "\n" + oraErrorText(6512, where);
        return OraError(code, msg);
    }

private:
    // ---- frames and variables ----

    static Frame& frameAt(Frame& f, int level) {
        // Walks up until the frame's level is at most the requested one, or no parent remains.
        // Stored-code frames have no parent, so a walk never leaves the called unit.
        Frame* x = &f;
        while (x->level > level && x->up) x = x->up;
        return *x;
    }
    Value& slot(Frame& f, const Expr& e) {
        // A field index of 0 or more selects that field's slot after the record's base slot; -1
        // selects the base slot itself.
        return frameAt(f, e.level).slots[static_cast<size_t>(e.slot + (e.field >= 0 ? e.field : 0))];
    }

    void store(Frame& f, const Expr& target, const Value& v) {
        // fitValue converts the value to the target's declared type and applies its NOT NULL flag
        // before it is stored.
        slot(f, target) = fitValue(v, target.type, target.type.notNull, dateFormat_);
    }
    void storeRecord(Frame& f, const Expr& target, const std::vector<Value>& row) {
        // Fields are stored in consecutive slots starting at target.slot. If the row and the
        // record differ in length, the shorter one decides how many fields are written. Fields are
        // fitted without a NOT NULL check.
        const RecordType& r = *target.type.record;
        Frame& fr = frameAt(f, target.level);
        for (size_t i = 0; i < r.fields.size() && i < row.size(); ++i)
            fr.slots[static_cast<size_t>(target.slot) + i] = fitValue(row[i], r.types[i], false, dateFormat_);
    }
    // INTO targets from a row: one record, or one variable per column.
    void storeRow(Frame& f, std::vector<ExprP>& into, const std::vector<Value>& row) {
        // A whole-record target takes the row field by field; otherwise the targets are paired
        // with columns in order, and any extra targets or columns are left alone.
        if (into.size() == 1 && into[0]->type.base == DataType::Record && into[0]->field < 0) {
            storeRecord(f, *into[0], row);
            return;
        }
        for (size_t i = 0; i < into.size() && i < row.size(); ++i) store(f, *into[i], row[i]);
    }

    void checkBreak() {
        // Cancelled is not a PlError, so no exception handler in the block can take it; it travels
        // out to runProgram or runTriggerProgram.
        if (s_.breakRequested()) throw Cancelled{};
    }

    [[noreturn]] void raise(int64_t id, int code, std::string message, bool user = false) {
        PlError e;
        e.id = id;
        e.code = code;
        e.message = std::move(message);
        e.user = user;
        throw e;
    }

    // ---- blocks ----

    void closeAll(Frame& f) {
        // Errors from close are swallowed so that every cursor is tried and the exception already
        // in flight is the one that propagates.
        for (auto& c : f.cursors)
            if (c.open && c.st) {
                try {
                    c.st->close();
                } catch (...) {}
                c.open = false;
            }
    }

    Flow runBlock(Block& b, Frame& f) {
        // The destructor runs however runBlock is left: normally, by EXIT or RETURN flow, or by an
        // exception. It closes each cursor declared in this block and resets its state, so a later
        // run of the block finds it closed with zeroed attributes.
        struct CloseCursors {  // the block's own cursors close however it is left
            Frame& f;
            Block& b;
            ~CloseCursors() {
                for (size_t i = 0; i < b.decls.size(); ++i) {
                    if (b.decls[i].kind != Decl::Cursor) continue;
                    auto& def = *progCursors[static_cast<size_t>(b.slots[i])];
                    CursorState& c = frameAt(f, def.level).cursors[static_cast<size_t>(def.index)];
                    if (c.open && c.st) {
                        try {
                            c.st->close();
                        } catch (...) {}
                    }
                    c = CursorState();
                }
            }
            std::vector<std::unique_ptr<CursorDef>>& progCursors;
        } closer{f, b, prog_->cursors};
        // Declarations: an exception here goes to the enclosing block.
        for (size_t i = 0; i < b.decls.size(); ++i) {
            Decl& d = b.decls[i];
            if (d.kind != Decl::Variable) continue;
            Expr target;
            target.level = f.level;
            target.slot = b.slots[i];
            try {
                const DataType& t = d.resolvedType;
                target.type = t;
                // A record variable has each field set to NULL and its initializer is not
                // evaluated.
                if (t.base == DataType::Record) {
                    for (size_t k = 0; k < t.record->fields.size(); ++k)
                        f.slots[static_cast<size_t>(target.slot) + k] = Value();
                    continue;
                }
                Value v = d.init ? eval(*d.init, f) : Value();
                f.slots[static_cast<size_t>(target.slot)] = fitValue(v, t, d.notNull, dateFormat_);
            } catch (const OraError& e) {
                PlError pe = fromOra(e);
                pe.lines.push_back(prog_->where(d.pos));
                pe.needLine = false;
                throw pe;
            } catch (PlError& e) {
                if (e.needLine) {
                    e.lines.push_back(prog_->where(d.pos));
                    e.needLine = false;
                }
                throw;
            }
        }
        // Without handlers, no try is needed, and every error propagates to the caller of
        // runBlock.
        if (b.handlers.empty()) return runList(b.body, f);
        try {
            return runList(b.body, f);
        } catch (PlError& e) {
            for (auto& h : b.handlers) {
                bool match = false;
                // Handlers are tried in order, and the first match wins. An id of 0 in a handler's
                // list matches any error.
                for (int64_t id : h.ids) match = match || id == 0 || id == e.id;
                if (!match) continue;
                // The copy is pushed on handling_ so that SQLCODE, SQLERRM and a bare RAISE inside
                // the handler see it. Pop removes it even if the handler itself raises; such an
                // error leaves the block without being offered to the other handlers.
                PlError handled = e;
                handling_.push_back(&handled);
                struct Pop {
                    std::vector<PlError*>& v;
                    ~Pop() { v.pop_back(); }
                } pop{handling_};
                return runList(h.body, f);
            }
            throw;
        }
    }

    // Runs the statements of one list in order. Any flow other than Next and Goto ends the list
    // and is returned to the caller.
    Flow runList(StmtList& list, Frame& f) {
        size_t i = 0;
        while (i < list.size()) {
            Flow fl = exec(*list[i], f);
            if (fl.kind == Flow::Next) {
                ++i;
                continue;
            }
            if (fl.kind != Flow::Goto) return fl;
            // A GOTO to a label of this list goes on from there.
            size_t target = list.size();
            // The search does not stop at the first match, so if two statements carried the same
            // gotoId the later one would be chosen. An unknown label returns the Goto upward so
            // that enclosing lists can search for it.
            for (size_t k = 0; k < list.size(); ++k)
                if (list[k]->gotoId == fl.loop) target = k;
            if (target == list.size()) return fl;
            i = target;
        }
        return {};
    }

    Flow exec(Stmt& st, Frame& f) {
        // The cancel check comes before each statement, so a long sequence of statements can be
        // interrupted between any two of them.
        checkBreak();
        try {
            return execInner(st, f);
        } catch (PlError& e) {
            if (e.needLine) {
                // Only the innermost statement that sees the error records its line.
                // callSubprogram sets needLine again, so the call site in the caller adds the next
                // line.
                e.lines.push_back(prog_->where(st.pos));
                e.needLine = false;
            }
            throw;
        } catch (const OraError& e) {
            // 1013 is the code a cancel is reported with (runProgram throws it for Cancelled), so
            // it is turned back into Cancelled rather than becoming a catchable PL/SQL error.
            if (e.code() == 1013) throw Cancelled{};
            PlError pe = fromOra(e);
            pe.lines.push_back(prog_->where(st.pos));
            pe.needLine = false;
            throw pe;
        }
    }

    // leave is set when the loop must stop: on any Exit, Return or Goto. An Exit naming this loop
    // is consumed and becomes Next, while an Exit naming an outer loop is passed upward.
    Flow loopBody(Stmt& st, Frame& f, bool& leave) {
        leave = false;
        Flow fl = runList(st.body, f);
        if (fl.kind == Flow::Exit) {
            leave = true;
            if (fl.loop == st.loopId) return {};
            return fl;
        }
        if (fl.kind == Flow::Return || fl.kind == Flow::Goto) leave = true;
        return fl;
    }

    Flow execInner(Stmt& st, Frame& f) {
        switch (st.kind) {
            case Stmt::Null: return {};
            case Stmt::Goto: return {Flow::Goto, st.loopId};
            case Stmt::Assign: {
                // A whole-record assignment copies the source record's consecutive slots from the
                // frame at the source's level. The number of fields copied comes from the source's
                // record type.
                if (st.target->type.base == DataType::Record && st.target->field < 0) {
                    const Expr& from = *st.value;
                    Frame& src = frameAt(f, from.level);
                    std::vector<Value> row(
                        src.slots.begin() + from.slot,
                        src.slots.begin() + from.slot + static_cast<long>(from.type.record->fields.size()));
                    storeRecord(f, *st.target, row);
                    return {};
                }
                Value v = eval(*st.value, f);
                store(f, *st.target, v);
                return {};
            }
            case Stmt::If: {
                for (size_t i = 0; i < st.conditions.size(); ++i)
                    if (truth(eval(*st.conditions[i], f))) return runList(st.branches[i], f);
                if (st.branches.size() > st.conditions.size()) return runList(st.branches.back(), f);
                return {};
            }
            case Stmt::Loop:
                for (;;) {
                    checkBreak();
                    bool leave;
                    Flow fl = loopBody(st, f, leave);
                    if (leave) return fl;
                }
            case Stmt::While:
                for (;;) {
                    checkBreak();
                    // The condition is checked before each pass, and a NULL condition ends the
                    // loop just as FALSE does.
                    if (!truth(eval(*st.low, f))) return {};
                    bool leave;
                    Flow fl = loopBody(st, f, leave);
                    if (leave) return fl;
                }
            case Stmt::ForRange: {
                // Both bounds are evaluated once, before the first pass, and fitted to an integer
                // with the NOT NULL flag set. With lo greater than hi the body never runs. REVERSE
                // 1..3 gives the loop variable the values 3, 2 and 1.
                Value lo = fitValue(eval(*st.low, f), integerType(), true, dateFormat_);
                Value hi = fitValue(eval(*st.high, f), integerType(), true, dateFormat_);
                Value& var = f.slots[static_cast<size_t>(st.slot)];
                if (!st.reverse) {
                    for (int64_t i = lo.i; i <= hi.i; ++i) {
                        checkBreak();
                        var = Value::integer(i);
                        bool leave;
                        Flow fl = loopBody(st, f, leave);
                        if (leave) return fl;
                    }
                } else {
                    for (int64_t i = hi.i; i >= lo.i; --i) {
                        checkBreak();
                        var = Value::integer(i);
                        bool leave;
                        Flow fl = loopBody(st, f, leave);
                        if (leave) return fl;
                    }
                }
                return {};
            }
            case Stmt::ForCursor: return cursorLoop(st, f);
            case Stmt::Exit:
                // EXIT WHEN with a false or NULL condition does nothing.
                if (st.value && !truth(eval(*st.value, f))) return {};
                return {Flow::Exit, st.loopId};
            case Stmt::Return:
                if (st.value) {
                    // The value is stored in frame f; nested blocks share their subprogram's
                    // frame, so it reaches the frame that callSubprogram reads. The Return flow
                    // then unwinds every list and loop up to runBlock.
                    f.ret = eval(*st.value, f);
                    f.returned = true;
                }
                return {Flow::Return, 0};
            case Stmt::Raise: {
                if (st.exceptionId == -1) {
                    // A bare RAISE rethrows the error being handled with its positions cleared, so
                    // the line of the RAISE statement is recorded afresh.
                    PlError again = *handling_.back();
                    again.lines.clear();
                    again.needLine = true;
                    throw again;
                }
                // raiseId never returns, so control never falls into the next case.
                raiseId(st.exceptionId);
            }
            case Stmt::Call: callProcedure(*st.value, f); return {};
            case Stmt::Nested: return runBlock(*st.block, f);
            case Stmt::Sql: {
                auto& q = *st.sql;
                // Binds are read from variables before the statement is fetched from the cache,
                // and current may recompile it if the catalog or roles have changed.
                std::vector<Value> binds = bindValues(q, f);
                Statement& stmt = current(q);
                if (st.into.empty()) {
                    stmt.execute(binds);
                } else {
                    // RETURNING INTO variables takes one row: a statement that
                    // changed more is undone and fails with TOO_MANY_ROWS.
                    s_.beginWrite(false);
                    sqlite3* db = s_.db();
                    // The savepoint lets a multi-row change be undone. If execute throws, the
                    // savepoint is only released and the error propagates. If more than one row
                    // changed, the work is rolled back to the savepoint before 1422 is raised.
                    sqlite3_exec(db, "SAVEPOINT orvix_returning", nullptr, nullptr, nullptr);
                    try {
                        stmt.execute(binds);
                    } catch (...) {
                        sqlite3_exec(db, "RELEASE orvix_returning", nullptr, nullptr, nullptr);
                        throw;
                    }
                    if (stmt.rowCount() > 1) sqlite3_exec(db, "ROLLBACK TO orvix_returning", nullptr, nullptr, nullptr);
                    sqlite3_exec(db, "RELEASE orvix_returning", nullptr, nullptr, nullptr);
                    if (stmt.rowCount() > 1) raiseOra(oraError(1422));
                }
                // The implicit cursor attributes reflect the rows this statement reported as
                // affected.
                sqlFound_ = stmt.rowCount() > 0;
                sqlRows_ = static_cast<int64_t>(stmt.rowCount());
                sqlUsed_ = true;
                for (size_t k = 0; k < q.returning.size() && k < binds.size(); ++k)
                    if (q.returning[k] >= 0) store(f, *st.into[static_cast<size_t>(q.returning[k])], binds[k]);
                return {};
            }
            case Stmt::SelectInto: {
                auto& q = *st.sql;
                std::vector<Value> binds = bindValues(q, f);
                Statement& stmt = current(q);
                stmt.execute(binds);
                std::vector<Value> row, extra;
                // Closer closes the statement on every exit from this case, including when 1403 or
                // 1422 is raised.
                struct Closer {
                    Statement& s;
                    ~Closer() {
                        try {
                            s.close();
                        } catch (...) {}
                    }
                } closer{stmt};
                sqlUsed_ = true;
                // Exactly one row is required. No row raises 1403 with %ROWCOUNT 0. A second row
                // raises 1422 with %ROWCOUNT 2, and no further rows are counted.
                if (!stmt.fetch(row, nullptr)) {
                    sqlFound_ = false;
                    sqlRows_ = 0;
                    raiseOra(oraError(1403));
                }
                if (stmt.fetch(extra, nullptr)) {
                    sqlFound_ = true;
                    sqlRows_ = 2;
                    raiseOra(oraError(1422));
                }
                sqlFound_ = true;
                sqlRows_ = 1;
                storeRow(f, st.into, row);
                return {};
            }
            case Stmt::Open: {
                auto& def = *prog_->cursors[static_cast<size_t>(st.cursor->cursor)];
                openCursor(def, *st.cursor, f);
                return {};
            }
            case Stmt::Fetch: {
                CursorState& c = cursorState(*st.cursor, f);
                // Fetching from a closed cursor raises 1001. Fetching past the last row sets found
                // to false without an error and leaves the INTO targets unchanged.
                if (!c.open) raiseOra(oraError(1001));
                std::vector<Value> row;
                c.fetched = true;
                c.found = c.st->fetch(row, nullptr);
                if (c.found) {
                    ++c.rowcount;
                    storeRow(f, st.into, row);
                }
                return {};
            }
            case Stmt::Close: {
                CursorState& c = cursorState(*st.cursor, f);
                if (!c.open) raiseOra(oraError(1001));
                c.st->close();
                c.open = false;
                return {};
            }
            case Stmt::ExecuteImmediate: executeImmediate(st, f); return {};
        }
        return {};
    }

    static DataType integerType() {
        DataType t;
        t.base = DataType::Integer;
        return t;
    }

    [[noreturn]] void raiseOra(const OraError& e) { throw fromOra(e); }

    [[noreturn]] void raiseId(int64_t id) {
        // Ids at or above kUserExceptionBase are user exceptions, reported as 6510. Other ids are
        // reported with their catalog message, and every "%s" in it is dropped, so "a %s b"
        // becomes "a  b".
        if (id >= kUserExceptionBase) raise(id, 6510, oraMessage(6510), true);
        const char* text = oraMessageText(static_cast<int>(id));
        std::string msg;
        if (text) {
            for (const char* p = text; *p; ++p) {
                if (p[0] == '%' && p[1] == 's') {
                    ++p;
                    continue;
                }
                msg += *p;
            }
        }
        raise(id, static_cast<int>(id), msg);
    }

    // ---- SQL ----

    std::vector<Value> bindValues(SqlStatement& q, Frame& f) {
        std::vector<Value> v;
        v.reserve(q.binds.size());
        for (auto& b : q.binds) {
            // RETURNING INTO placeholders are compiled as literals and are sent as NULL. BOOLEAN
            // variables are also sent as NULL.
            if (b->kind == Expr::Literal) {  // a RETURNING INTO placeholder
                v.push_back(Value());
                continue;
            }
            Value x = slot(f, *b);
            if (b->type.base == DataType::Boolean) x = Value();
            v.push_back(std::move(x));
        }
        return v;
    }

    // The statement compiled for the catalog as it is now.
    Statement& current(SqlStatement& q) {
        // The cached statement is recompiled when it has never been compiled or when the catalog
        // or roles stamp has moved since it was compiled. Holders of the old statement keep it
        // through their own shared_ptr.
        auto stamp = compileStamp(s_);
        if (stamp.catalog != q.catalogStamp || stamp.roles != q.rolesStamp || !q.compiled) {
            q.compiled = sql::compileWithLocals(s_, q.sql, q.locals);
            q.catalogStamp = stamp.catalog;
            q.rolesStamp = stamp.roles;
        }
        return *q.compiled;
    }

    CursorState& cursorState(const Expr& e, Frame& f) {
        auto& def = *prog_->cursors[static_cast<size_t>(e.cursor)];
        return frameAt(f, def.level).cursors[static_cast<size_t>(def.index)];
    }

    void openCursor(CursorDef& def, Expr& call, Frame& f) {
        CursorState& c = frameAt(f, def.level).cursors[static_cast<size_t>(def.index)];
        // 6511 is raised before any parameter is evaluated, so opening a cursor that is already
        // open has no side effects.
        if (c.open) raiseOra(oraError(6511));
        Frame& home = frameAt(f, def.level);
        for (size_t i = 0; i < def.paramSlots.size(); ++i) {
            // Each parameter takes the given argument, else its default, else NULL. It is written
            // into the defining frame's slots, where the cursor query's binds read it.
            Value v = i < call.args.size() && call.args[i] ? eval(*call.args[i], f)
                      : def.params[i]->defaultValue        ? eval(*def.params[i]->defaultValue, f)
                                                           : Value();
            home.slots[static_cast<size_t>(def.paramSlots[i])] = fitValue(v, def.paramTypes[i], false, dateFormat_);
        }
        std::vector<Value> binds = bindValues(def.query, f);
        current(def.query);
        // The same cursor open in another frame (recursion) runs its own statement.
        std::shared_ptr<Statement> st = def.query.compiled;
        // The cache entry and st account for a count of 2, plus 1 when this cursor's own state
        // still holds the same statement. A higher count means another holder, such as the same
        // cursor open in a recursive frame, so a private statement is compiled.
        if (st.use_count() > 2 + (c.st == st ? 1 : 0)) st = sql::compileWithLocals(s_, def.query.sql, def.query.locals);
        st->execute(binds);
        c.st = st;
        c.open = true;
        c.fetched = false;
        c.found = false;
        c.rowcount = 0;
    }

    Flow cursorLoop(Stmt& st, Frame& f) {
        std::shared_ptr<Statement> stmt;
        CursorState* named = nullptr;
        if (st.sql) {
            std::vector<Value> binds = bindValues(*st.sql, f);
            current(*st.sql);
            stmt = st.sql->compiled;
            // The cache entry and stmt count as 2, so a third holder means the query is already
            // running elsewhere, and a separate statement is compiled.
            if (stmt.use_count() > 2) stmt = sql::compileWithLocals(s_, st.sql->sql, st.sql->locals);
            stmt->execute(binds);
        } else {
            auto& def = *prog_->cursors[static_cast<size_t>(st.cursor->cursor)];
            // A named cursor goes through openCursor, so a cursor FOR loop over a cursor that is
            // already open raises 6511.
            openCursor(def, *st.cursor, f);
            named = &cursorState(*st.cursor, f);
            stmt = named->st;
        }
        struct Done {
            std::shared_ptr<Statement> st;
            CursorState* named;
            // Done closes the statement and marks a named cursor closed however the loop ends,
            // whether by running out of rows, by EXIT, RETURN or GOTO, or by an exception.
            ~Done() {
                try {
                    st->close();
                } catch (...) {}
                if (named) named->open = false;
            }
        } done{stmt, named};
        Expr rec;
        rec.level = f.level;
        rec.slot = st.slot;
        rec.type.base = DataType::Record;
        rec.type.record = st.rowType;
        std::vector<Value> row;
        for (;;) {
            checkBreak();
            bool found = stmt->fetch(row, nullptr);
            // A named cursor's attributes are updated on every fetch, so %ROWCOUNT and %FOUND
            // inside the body reflect the current row.
            if (named) {
                named->fetched = true;
                named->found = found;
                if (found) ++named->rowcount;
            }
            if (!found) break;
            storeRecord(f, rec, row);
            bool leave;
            Flow fl = loopBody(st, f, leave);
            if (leave) return fl;
        }
        return {};
    }

    void executeImmediate(Stmt& st, Frame& f) {
        Value text = eval(*st.value, f);
        std::string sqlText = toText(text, dateFormat_);
        // Text that converts to an empty string raises 900 before anything is compiled. The
        // statement is compiled anew on every execution.
        if (sqlText.empty()) raiseOra(oraError(900));
        auto stmt = compile(s_, sqlText);
        const auto& names = stmt->bindNames();
        // The USING list must supply exactly one value per bind name, or 1008 is raised.
        if (names.size() != st.usingArgs.size()) raiseOra(oraError(1008));
        std::vector<Value> binds;
        for (size_t i = 0; i < st.usingArgs.size(); ++i)
            binds.push_back(st.usingModes[i] == 2 ? Value() : eval(*st.usingArgs[i], f));
        stmt->execute(binds);
        sqlUsed_ = true;
        if (!st.into.empty()) {
            // INTO needs a query, and 1007 is raised otherwise. At most two rows are fetched, and
            // the statement is closed before 1403 or 1422 is raised.
            if (stmt->columns().empty()) raiseOra(oraError(1007));
            std::vector<Value> row, extra;
            bool one = stmt->fetch(row, nullptr);
            bool two = one && stmt->fetch(extra, nullptr);
            stmt->close();
            if (!one) raiseOra(oraError(1403));
            if (two) raiseOra(oraError(1422));
            // A column count that differs from the INTO count raises 913 when there are more
            // columns and 947 when there are fewer. A single record target is exempt from this
            // check.
            if (row.size() != st.into.size() && !(st.into.size() == 1 && st.into[0]->type.base == DataType::Record)) {
                if (row.size() > st.into.size()) raiseOra(oraError(913));
                raiseOra(oraError(947));
            }
            storeRow(f, st.into, row);
            sqlRows_ = 1;
            sqlFound_ = true;
        } else {
            // A query without INTO is closed without fetching, and %ROWCOUNT is read from the
            // statement afterwards.
            if (!stmt->columns().empty()) stmt->close();
            sqlRows_ = static_cast<int64_t>(stmt->rowCount());
            sqlFound_ = sqlRows_ > 0;
        }
        for (size_t i = 0; i < st.usingArgs.size(); ++i)
            if (st.usingModes[i] != 1) store(f, *st.usingArgs[i], binds[i]);
    }

    // ---- calls ----

    void callProcedure(Expr& e, Frame& f) {
        // A call with a callee runs user code. Otherwise e.op names a built-in, and a name that
        // matches none of the branches below does nothing.
        if (e.callee) {
            callSubprogram(e, f);
            return;
        }
        std::vector<Value> args(e.args.size());
        for (size_t i = 0; i < e.args.size(); ++i) {
            if (!e.args[i]) continue;
            // Both GET_LINE arguments are outputs only, so they are not evaluated.
            if (e.op == "DBMS_OUTPUT.GET_LINE") continue;  // OUT only
            args[i] = eval(*e.args[i], f);
        }
        DbmsOutput& out = s_.dbmsOutput();
        const std::string& p = e.op;
        if (p == "DBMS_OUTPUT.ENABLE") {
            // Without an argument the buffer size is 20000; a NULL argument gives 1000000, and a
            // real value is truncated toward zero.
            int64_t size = 20000;
            if (e.args[0]) {
                Value n = toNumber(args[0]);
                size = n.isNull() ? 1000000 : n.kind == Value::Int ? n.i : static_cast<int64_t>(n.r);
            }
            out.enable(size);
        } else if (p == "DBMS_OUTPUT.DISABLE") {
            out.disable();
        } else if (p == "DBMS_OUTPUT.PUT") {
            out.put(toText(args[0], dateFormat_));
        } else if (p == "DBMS_OUTPUT.PUT_LINE") {
            out.put(toText(args[0], dateFormat_));
            out.newLine();
        } else if (p == "DBMS_OUTPUT.NEW_LINE") {
            out.newLine();
        } else if (p == "DBMS_OUTPUT.GET_LINE") {
            std::string line;
            bool ok = out.getLine(line);
            // A missing or empty line is stored as NULL. The status is 0 when a line was read and
            // 1 otherwise.
            store(f, *e.args[0], ok && !line.empty() ? Value::text(line) : Value());
            store(f, *e.args[1], Value::integer(ok ? 0 : 1));
        } else if (p == "RAISE_APPLICATION_ERROR") {
            Value n = toNumber(args[0]);
            int64_t code = n.isNull() ? 0 : n.kind == Value::Int ? n.i : static_cast<int64_t>(n.r);
            // The code must lie in -20999..-20000; anything else, including NULL (read as 0),
            // raises 21000 with the code. For -20001, the error carries id and code 20001, and its
            // message is cut to 2048 bytes.
            if (code > -20000 || code < -20999) raiseOra(oraError(21000, std::to_string(code)));
            std::string msg = toText(args[1], dateFormat_);
            if (msg.size() > 2048) msg.resize(2048);
            raise(-code, static_cast<int>(-code), msg);
        }
    }

    Value callSubprogram(Expr& e, Frame& f) {
        // A declaration that has a separate definition is run through that definition. A
        // subprogram without a body raises 6508.
        Subprogram& sp = e.callee->definition ? *e.callee->definition : *e.callee;
        if (!sp.body) raiseOra(oraError(6508));
        if (depth_ >= kMaxCallDepth ||
            (stackFloor_ && static_cast<const char*>(__builtin_frame_address(0)) < stackFloor_))
            raiseOra(oraError(6500, "call depth"));
        Frame nf;
        nf.level = sp.level;
        // Stored code starts a chain of frames of its own.
        nf.up = e.program ? nullptr : &frameAt(f, sp.level - 1);
        nf.slots.resize(static_cast<size_t>(sp.frameSize));
        nf.cursors.resize(static_cast<size_t>(sp.cursorCount));
        // Parameters occupy the first slots in declaration order. An OUT-only parameter starts as
        // NULL even when an argument is given, a missing argument takes the default, and record
        // parameters raise 3001.
        for (size_t i = 0; i < sp.params.size(); ++i) {
            const Param& p = sp.params[i];
            Value v;
            if (i < e.args.size() && e.args[i]) {
                if (p.in) v = eval(*e.args[i], f);
            } else if (p.defaultValue) {
                v = eval(*p.defaultValue, f);
            }
            if (p.resolved.base == DataType::Record) { raiseOra(oraError(3001, "record parameters")); }
            nf.slots[i] = p.in ? fitValue(v, p.resolved, false, dateFormat_) : Value();
        }
        // depth_ is raised only after the arguments have been evaluated. The guard restores depth_
        // and prog_ on every exit, and prog_ is switched to the callee's program only after the
        // arguments are evaluated under the caller's.
        ++depth_;
        struct Depth {
            int& d;
            Program*& prog;
            Program* saved;
            ~Depth() {
                --d;
                prog = saved;
            }
        } depthGuard{depth_, prog_, prog_};
        if (e.program) prog_ = e.program;
        try {
            runBlock(*sp.body, nf);
        } catch (PlError& err) {
            closeAll(nf);
            // needLine is set again so that the caller's exec records the call site after the
            // callee's own lines.
            err.needLine = true;  // the caller's line follows
            throw;
        } catch (...) {
            closeAll(nf);
            throw;
        }
        closeAll(nf);
        if (sp.function && !nf.returned) {
            // Reported at the function's END, then at the caller's line.
            PlError err = fromOra(oraError(6503));
            // This is thrown while prog_ is still the callee's, so the END position is resolved in
            // the callee's program. fromOra leaves needLine set, so the caller's line follows.
            err.lines.push_back(prog_->where(sp.body->endPos));
            throw err;
        }
        // prog_ is restored here, ahead of the guard, so the rest of the call runs against the
        // caller's program.
        prog_ = depthGuard.saved;
        for (size_t i = 0; i < sp.params.size(); ++i) {
            const Param& p = sp.params[i];
            // OUT values are copied back only to arguments that were actually supplied.
            if (p.out && i < e.args.size() && e.args[i]) store(f, *e.args[i], nf.slots[i]);
        }
        if (sp.function) return fitValue(nf.ret, sp.returnType, false, dateFormat_);
        return Value();
    }

    // ---- expressions ----

    Value eval(Expr& e, Frame& f) {
        switch (e.kind) {
            case Expr::Literal: return e.value;
            case Expr::Var: {
                // A whole record cannot be used as a scalar value, so 6502 is raised.
                if (e.type.base == DataType::Record && e.field < 0) raiseOra(oraError(6502));
                return slot(f, e);
            }
            case Expr::Negate: {
                Value v = number(eval(*e.args[0], f));
                // INT64_MIN has no int64 negation, so it becomes a negated real.
                if (v.kind == Value::Int && v.i != INT64_MIN) return Value::integer(-v.i);
                if (v.kind == Value::Int) return Value::real(-static_cast<double>(v.i));
                if (v.kind == Value::Real) return Value::real(-v.r);
                return v;
            }
            case Expr::Arith: return arith(e.op, eval(*e.args[0], f), eval(*e.args[1], f));
            case Expr::Concat: {
                Value a = eval(*e.args[0], f), b = eval(*e.args[1], f);
                std::string s = toText(a, dateFormat_) + toText(b, dateFormat_);
                // Results over 32767 bytes raise 6502. An empty result is NULL, so NULL || NULL is
                // NULL while NULL || 'a' is 'a'.
                if (s.size() > 32767) raiseOra(oraError(6502, "character string buffer too small"));
                return s.empty() ? Value() : Value::text(std::move(s));
            }
            case Expr::Compare: {
                Value a = eval(*e.args[0], f), b = eval(*e.args[1], f);
                if (a.isNull() || b.isNull()) return Value();
                int c = compare(a, b, *e.args[0], *e.args[1]);
                const std::string& op = e.op;
                bool r = op == "="    ? c == 0
                         : op == "<>" ? c != 0
                         : op == "<"  ? c < 0
                         : op == ">"  ? c > 0
                         : op == "<=" ? c <= 0
                                      : c >= 0;
                return boolean(r);
            }
            case Expr::And: {
                Value a = eval(*e.args[0], f);
                // This is three-valued logic in which FALSE beats NULL: NULL AND FALSE is FALSE,
                // while NULL AND TRUE is NULL. The second operand is skipped when the first is
                // FALSE.
                if (!a.isNull() && !truth(a)) return boolean(false);
                Value b = eval(*e.args[1], f);
                if (!b.isNull() && !truth(b)) return boolean(false);
                if (a.isNull() || b.isNull()) return Value();
                return boolean(true);
            }
            case Expr::Or: {
                Value a = eval(*e.args[0], f);
                // TRUE beats NULL, so NULL OR TRUE is TRUE. The second operand is skipped when the
                // first is TRUE.
                if (truth(a)) return boolean(true);
                Value b = eval(*e.args[1], f);
                if (truth(b)) return boolean(true);
                if (a.isNull() || b.isNull()) return Value();
                return boolean(false);
            }
            case Expr::Not: {
                Value a = eval(*e.args[0], f);
                if (a.isNull()) return a;
                return boolean(!truth(a));
            }
            case Expr::IsNull: {
                bool n = eval(*e.args[0], f).isNull();
                return boolean(e.negated ? !n : n);
            }
            case Expr::Like: {
                Value a = eval(*e.args[0], f), p = eval(*e.args[1], f);
                Value esc = e.args.size() > 2 ? eval(*e.args[2], f) : Value();
                if (a.isNull() || p.isNull()) return Value();
                std::string escText = toText(esc, dateFormat_);
                // An escape longer than one character raises 1425; a NULL or empty escape means no
                // escape character is used.
                if (escText.size() > 1) raiseOra(oraError(1425));
                bool m = like(toText(a, dateFormat_), toText(p, dateFormat_), escText.empty() ? 0 : escText[0]);
                return boolean(e.negated ? !m : m);
            }
            case Expr::Between: {
                Value x = eval(*e.args[0], f), lo = eval(*e.args[1], f), hi = eval(*e.args[2], f);
                // The test is split into x >= lo and x <= hi. Either side being FALSE makes the
                // result FALSE, so 5 BETWEEN NULL AND 3 is FALSE. Otherwise any NULL makes it
                // NULL, and NOT inverts only a non-NULL result.
                Value ge = x.isNull() || lo.isNull() ? Value() : boolean(compare(x, lo, *e.args[0], *e.args[1]) >= 0);
                Value le = x.isNull() || hi.isNull() ? Value() : boolean(compare(x, hi, *e.args[0], *e.args[2]) <= 0);
                Value r;
                if ((!ge.isNull() && !truth(ge)) || (!le.isNull() && !truth(le)))
                    r = boolean(false);
                else if (ge.isNull() || le.isNull())
                    r = Value();
                else
                    r = boolean(true);
                if (e.negated && !r.isNull()) r = boolean(!truth(r));
                return r;
            }
            case Expr::In: {
                Value x = eval(*e.args[0], f);
                bool sawNull = x.isNull();
                bool hit = false;
                // The scan stops at the first match. A NULL on either side is noted, so 1 IN (2,
                // NULL) is NULL, and so is 1 NOT IN (2, NULL).
                for (size_t i = 1; i < e.args.size() && !hit; ++i) {
                    Value y = eval(*e.args[i], f);
                    if (x.isNull() || y.isNull()) {
                        sawNull = true;
                        continue;
                    }
                    hit = compare(x, y, *e.args[0], *e.args[i]) == 0;
                }
                if (hit) return boolean(!e.negated);
                if (sawNull) return Value();
                return boolean(e.negated);
            }
            case Expr::SqlFunction: return sqlFunction(e, f);
            case Expr::Call: return callSubprogram(e, f);
            case Expr::CursorAttr: {
                CursorState& c = cursorState(e, f);
                // %ISOPEN is the only attribute allowed on a closed cursor; the others raise 1001
                // there. %FOUND and %NOTFOUND are NULL until the first fetch.
                if (e.op == "ISOPEN") return boolean(c.open);
                if (!c.open) raiseOra(oraError(1001));
                if (e.op == "ROWCOUNT") return Value::integer(c.rowcount);
                if (!c.fetched) return Value();
                return boolean(e.op == "FOUND" ? c.found : !c.found);
            }
            case Expr::SqlAttr: {
                // %ISOPEN of the implicit cursor is always false. The other attributes are NULL
                // until a SQL statement has run in this runner.
                if (e.op == "ISOPEN") return boolean(false);
                if (!sqlUsed_) return Value();
                if (e.op == "ROWCOUNT") return Value::integer(sqlRows_);
                return boolean(e.op == "FOUND" ? sqlFound_ : !sqlFound_);
            }
            case Expr::TriggerPredicate: {
                const TriggerFiring* firing = currentFiring();
                // Outside a trigger firing, every predicate is false. UPDATING with a column name
                // upper-cases the name and looks it up in the list of updated columns.
                if (!firing) return boolean(false);
                if (e.op == "INSERTING") return boolean(firing->event == 1);
                if (e.op == "DELETING") return boolean(firing->event == 4);
                if (firing->event != 2) return boolean(false);
                if (e.args.empty()) return boolean(true);
                std::string column = toText(eval(*e.args[0], f), dateFormat_);
                for (auto& c : column) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                return boolean(std::find(firing->updated.begin(), firing->updated.end(), column) !=
                               firing->updated.end());
            }
            case Expr::SqlCode: {
                // Outside a handler the result is 0; a user exception gives 1; 1403 gives 100; any
                // other error gives its negated id, so ORA-01476 gives -1476.
                if (handling_.empty()) return Value::integer(0);
                const PlError& h = *handling_.back();
                if (h.user) return Value::integer(1);
                if (h.id == 1403) return Value::integer(100);
                return Value::integer(-h.id);
            }
            case Expr::SqlErrm: {
                if (!e.args.empty()) {
                    Value n = toNumber(eval(*e.args[0], f));
                    int64_t code = n.isNull() ? 0 : n.kind == Value::Int ? n.i : static_cast<int64_t>(n.r);
                    return Value::text(errorText(code));
                }
                // Outside a handler, SQLERRM without an argument gives the text for code 0.
                if (handling_.empty()) return Value::text(oraErrorText(0));
                const PlError& h = *handling_.back();
                if (h.user) return Value::text("User-Defined Exception");
                return Value::text(OraError::format(h.code, h.message));
            }
            default: break;
        }
        // Expression kinds not handled above raise 6501.
        raiseOra(oraError(6501));
    }

    // 0 gives the code-0 text and 1 gives the user text. 100 is read as -1403. Other positive
    // codes give the non-ORACLE text. A negative code gives its catalog message with each "%s"
    // dropped, or a not-found text when the catalog has none.
    static std::string errorText(int64_t code) {
        if (code == 0) return oraErrorText(0);
        if (code == 1) return "User-Defined Exception";
        if (code == 100) code = -1403;
        if (code > 0) return "-" + std::to_string(code) + ": non-ORACLE exception ";
        const char* text = oraMessageText(static_cast<int>(-code));
        std::string msg;
        if (text)
            for (const char* p = text; *p; ++p) {
                if (p[0] == '%' && p[1] == 's') {
                    ++p;
                    continue;
                }
                msg += *p;
            }
        else
            msg = "Message " + std::to_string(-code) + " not found";
        return OraError::format(static_cast<int>(-code), msg);
    }

    // Arguments are bound by position, and text given for a numeric-typed argument is converted to
    // a number first. One row is fetched and the statement is closed; no row, or an empty row,
    // gives NULL.
    Value sqlFunction(Expr& e, Frame& f) {
        std::vector<Value> binds;
        binds.reserve(e.args.size());
        for (auto& a : e.args) {
            Value v = eval(*a, f);
            if (a->type.isNumeric() && v.kind == Value::Text) v = toNumber(v);
            binds.push_back(std::move(v));
        }
        Statement& st = *e.sql;
        st.execute(binds);
        std::vector<Value> row;
        bool got = st.fetch(row, nullptr);
        st.close();
        if (!got || row.empty()) return Value();
        // An integer result of a DATE-typed function is returned as a date.
        if (e.type.base == DataType::Date && row[0].kind == Value::Int) return Value::date(row[0].i);
        return row[0];
    }

    Value number(const Value& v) {
        // A date can never be used as a number here, so 6502 is raised.
        if (v.kind == Value::Date) raiseOra(oraError(6502));
        return toNumber(v);
    }

    Value arith(const std::string& op, Value a, Value b) {
        if (a.isNull() || b.isNull()) return Value();
        // DATE arithmetic: date +/- days, date - date.
        if (a.kind == Value::Date || b.kind == Value::Date) {
            // date - date gives days: a difference of 129600 seconds gives 1.5. date ± n turns n
            // days into rounded seconds, so 0.5 adds 43200. n + date is also allowed; any other
            // mix with a date raises 6502.
            if (a.kind == Value::Date && b.kind == Value::Date && op == "-")
                return numberOf(static_cast<double>(a.i - b.i) / 86400.0);
            if (a.kind == Value::Date && b.kind != Value::Date && (op == "+" || op == "-")) {
                double d = asDouble(number(b));
                double secs = std::round(d * 86400.0);
                return Value::date(op == "+" ? a.i + static_cast<int64_t>(secs) : a.i - static_cast<int64_t>(secs));
            }
            if (b.kind == Value::Date && a.kind != Value::Date && op == "+") {
                double d = asDouble(number(a));
                return Value::date(b.i + static_cast<int64_t>(std::round(d * 86400.0)));
            }
            raiseOra(oraError(6502));
        }
        a = number(a);
        b = number(b);
        if (a.kind == Value::Int && b.kind == Value::Int) {
            int64_t r;
            // Integer results are kept while they do not overflow. An overflowing sum, difference
            // or product falls through to the double path below.
            if (op == "+" && !__builtin_add_overflow(a.i, b.i, &r)) return Value::integer(r);
            if (op == "-" && !__builtin_sub_overflow(a.i, b.i, &r)) return Value::integer(r);
            if (op == "*" && !__builtin_mul_overflow(a.i, b.i, &r)) return Value::integer(r);
            if (op == "/") {
                if (b.i == 0) raiseOra(oraError(1476));
                // Only exact division stays integer: 6/3 gives 2, while 7/2 goes to the double
                // path and gives 3.5. A divisor of -1 also goes to doubles, which keeps INT64_MIN
                // / -1 out of integer division.
                if (b.i != -1 && a.i % b.i == 0) return Value::integer(a.i / b.i);
            }
            if (op == "MOD") {
                // MOD by 0 returns the dividend unchanged. MOD by -1 is 0, and any other result
                // takes the dividend's sign through %, so MOD(-7,3) is -1.
                if (b.i == 0) return a;
                if (b.i == -1) return Value::integer(0);
                return Value::integer(a.i % b.i);
            }
        }
        double x = asDouble(a), y = asDouble(b), r = 0;
        if (op == "+")
            r = x + y;
        else if (op == "-")
            r = x - y;
        else if (op == "*")
            r = x * y;
        else if (op == "/") {
            if (y == 0) raiseOra(oraError(1476));
            r = x / y;
        } else if (op == "MOD") {
            if (y == 0) return a;
            // MOD on reals truncates the quotient, matching the integer rule above. ** is computed
            // only on this path, even for two integers.
            r = x - y * std::trunc(x / y);
        } else if (op == "**") {
            r = std::pow(x, y);
        }
        // Infinite or NaN results raise 1426 instead of being stored.
        if (!std::isfinite(r)) raiseOra(oraError(1426));
        return numberOf(r);
    }

    static double asDouble(const Value& v) { return v.kind == Value::Int ? static_cast<double>(v.i) : v.r; }
    static Value numberOf(double r) {
        // Whole values below 9e15 in magnitude become integers, so 10/4*2 ends as the integer 5
        // rather than 5.0.
        if (r == std::floor(r) && std::fabs(r) < 9.0e15) return Value::integer(static_cast<int64_t>(r));
        return Value::real(r);
    }

    // Oracle's comparison: numbers as numbers (text converted), dates as
    // dates (text read with the date format), else text.
    int compare(const Value& a, const Value& b, const Expr& ea, const Expr& eb) {
        auto numeric = [](const Value& v, const Expr& e) {
            return v.kind == Value::Int || v.kind == Value::Real || e.type.isNumeric();
        };
        // If either value is a number, or either expression has a numeric type, both sides are
        // converted to numbers. Otherwise, if either side is a date, the text side is parsed with
        // the session's date format.
        if (numeric(a, ea) || numeric(b, eb)) {
            Value x = number(a), y = number(b);
            if (x.kind == Value::Int && y.kind == Value::Int) return x.i < y.i ? -1 : x.i > y.i ? 1 : 0;
            double p = asDouble(x), q = asDouble(y);
            return p < q ? -1 : p > q ? 1 : 0;
        }
        if (a.kind == Value::Date || b.kind == Value::Date) {
            int64_t x = a.kind == Value::Date ? a.i : parseDate(toText(a, dateFormat_), dateFormat_);
            int64_t y = b.kind == Value::Date ? b.i : parseDate(toText(b, dateFormat_), dateFormat_);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        std::string x = toText(a, dateFormat_), y = toText(b, dateFormat_);
        // CHAR against CHAR (or a literal) compares blank-padded.
        bool padded = (ea.type.base == DataType::Char || ea.kind == Expr::Literal) &&
                      (eb.type.base == DataType::Char || eb.kind == Expr::Literal);
        // Trailing blanks are stripped only when both sides are CHAR-typed or literals, so 'a ' =
        // 'a' holds between two literals but not against a VARCHAR variable.
        if (padded) {
            while (!x.empty() && x.back() == ' ') x.pop_back();
            while (!y.empty() && y.back() == ' ') y.pop_back();
        }
        int c = x.compare(y);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }

    // On a mismatch, the matcher returns to the pattern position just after the most recent '%'
    // and lets that '%' absorb one more character of s. For example, "abcbc" against "a%bc"
    // retries after the first "bc" fails to end the string.
    static bool like(const std::string& s, const std::string& p, char esc) {
        // Iterative matcher with backtracking on the last '%'.
        size_t si = 0, pi = 0, starP = std::string::npos, starS = 0;
        while (si < s.size()) {
            // An escape character followed by another pattern character matches that character
            // literally. If the literal differs from s, the attempt falls to backtracking. An
            // escape at the very end of the pattern is treated as an ordinary character.
            if (pi < p.size() && esc && p[pi] == esc && pi + 1 < p.size()) {
                if (p[pi + 1] == s[si]) {
                    pi += 2;
                    ++si;
                    continue;
                }
            } else if (pi < p.size() && p[pi] == '%') {
                starP = pi++;
                starS = si;
                continue;
            } else if (pi < p.size() && (p[pi] == '_' || p[pi] == s[si])) {
                ++pi;
                ++si;
                continue;
            }
            if (starP == std::string::npos) return false;
            pi = starP + 1;
            si = ++starS;
        }
        while (pi < p.size() && p[pi] == '%') ++pi;
        return pi == p.size();
    }

    SessionContext& s_;
    Program* prog_;
    std::string dateFormat_ = kDefaultDateFormat;
    // Errors currently being handled, innermost last. Each entry points at a local in runBlock and
    // is popped before that local goes out of scope.
    std::vector<PlError*> handling_;
    // Counts the subprogram calls in progress on this runner; it is compared with kMaxCallDepth.
    int depth_ = 0;
    const char* stackFloor_ = nullptr;
    // The implicit cursor attributes, shared by every frame of this runner and overwritten by each
    // SQL statement.
    bool sqlUsed_ = false, sqlFound_ = false;
    int64_t sqlRows_ = 0;
};

}  // namespace

namespace {
// The firing that trigger predicates read. It is per thread and set through setCurrentFiring.
thread_local const TriggerFiring* g_firing = nullptr;
}  // namespace

const TriggerFiring* currentFiring() { return g_firing; }
void setCurrentFiring(const TriggerFiring* firing) { g_firing = firing; }

// Runs a trigger body without the nested-block depth count that runProgram keeps. A cancel is
// reported as 1013.
void runTriggerProgram(SessionContext& session, Program& program, std::vector<Value>& binds) {
    Runner r(session, program);
    try {
        r.run(binds);
    } catch (Cancelled&) { throw oraError(1013); }
}

void runProgram(SessionContext& session, Program& program, std::vector<Value>& binds) {
    // More than 16 nested program runs on one thread raise 6500. The guard undoes the increment on
    // every exit, and a cancel is reported as 1013.
    if (g_programDepth >= kMaxProgramDepth) throw oraError(6500, "nested blocks");
    ++g_programDepth;
    struct Depth {
        ~Depth() { --g_programDepth; }
    } guard;
    Runner r(session, program);
    try {
        r.run(binds);
    } catch (Cancelled&) { throw oraError(1013); }
}

}  // namespace orvixdb::plsql
