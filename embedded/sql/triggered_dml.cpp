// INSERT, UPDATE and DELETE that fire triggers. The rows a statement changes
// are read first (as Oracle's statement sees the table as it was when it
// began); then each row passes the BEFORE row triggers, which may change its
// new values, is written, and passes the AFTER row triggers.
#include "triggered_dml.h"

#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "temporary_tables.h"

namespace orvixdb::sql {

namespace {

// Deleter for the row values duplicated from SQLite, so each is freed with sqlite3_value_free when
// its RawValue is reset or destroyed.
struct ValueFree {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};
using RawValue = std::unique_ptr<sqlite3_value, ValueFree>;

// A row as read: the values the triggers see, and as stored (written back
// unchanged when no trigger changed them, so nothing is converted twice).
struct RowImage {
    // The row id read as the source's first column; stays -1 for INSERT, which has no old row.
    int64_t r = -1;
    // For INSERT oldRow keeps default Values; for DELETE every newRow entry is an empty Value.
    std::vector<Value> oldRow, newRow;
    // Duplicates of the stored new values, kept because the source statement's column values do
    // not outlive its next step or release.
    std::vector<RawValue> rawNew;
};

// Compares kind first, then only the payload that kind uses: Int and Date by i, Real by r, every
// other kind by s.
bool sameValue(const Value& a, const Value& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Value::Null: return true;
        case Value::Int:
        case Value::Date: return a.i == b.i;
        case Value::Real: return a.r == b.r;
        default: return a.s == b.s;
    }
}

// A cached statement handed back however its user leaves.
struct Acquired {
    // Returns the statement to the connection's cache in its destructor, even when an exception
    // leaves the scope.
    ConnectionState& conn;
    sqlite3_stmt* stmt;
    Acquired(ConnectionState& c, const std::string& sql) : conn(c), stmt(c.acquire(sql)) {}
    ~Acquired() { conn.release(stmt); }
    Acquired(const Acquired&) = delete;
    Acquired& operator=(const Acquired&) = delete;
};

}  // namespace

// The binds are copied, not moved, into the base here because the body later moves them into
// fast_; fast is likewise copied into fastPlan_ before being moved.
TriggeredDmlStatement::TriggeredDmlStatement(SessionContext& session, StatementType type, FunctionCode fnCode,
                                             std::vector<std::string> binds, DmlPlan fast, TriggeredPlan plan)
    : StatementBase(type, fnCode, binds),
      session_(session),
      conn_(connectionState(session.db())),
      fastPlan_(fast),
      plan_(std::move(plan)),
      space_(conn_, plan_.objn) {
    fast_ = std::make_unique<DmlStatement>(session, type, fnCode, std::move(binds), std::move(fast));
    // One counter per ROWNUM slot of the plan, bound after the statement's own binds.
    counters_.resize(static_cast<size_t>(fastPlan_.rownumSlots));
}

TriggeredDmlStatement::~TriggeredDmlStatement() = default;

void TriggeredDmlStatement::execute(std::vector<Value>& binds) {
    sqlite3* db = session_.db();
    checkNotMutating(db, objects_);
    // Compiled on first use, not with the statement: a trigger's own DML
    // may name this table again.
    if (!triggers_) triggers_ = loadTriggers(session_, plan_.request);
    // Space accounting and the write start come before the savepoint so that the savepoint sits
    // inside the transaction.
    space_.beforeTransaction();
    session_.beginWrite(false);
    // One savepoint spans the statement triggers and every row, so a failure anywhere undoes the
    // trigger work as well.
    execSql(db, "SAVEPOINT orvix_trg");
    try {
        triggers_->fireStatement(true);
        // Rows are run one at a time only when the plan has row triggers and the loaded triggers
        // really have them; otherwise the plain DmlStatement runs between the statement triggers.
        if (plan_.rowTriggers && triggers_->hasRowTriggers()) {
            runRows(binds);
        } else {
            fast_->execute(binds);
            rows_ = fast_->rowCount();
            lastRowid_ = fast_->lastRowid();
        }
        triggers_->fireStatement(false);
    } catch (...) {
        // The return codes are ignored so that the original exception is the one rethrown; RELEASE
        // then removes the savepoint.
        sqlite3_exec(db, "ROLLBACK TO orvix_trg", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE orvix_trg", nullptr, nullptr, nullptr);
        throw;
    }
    execSql(db, "RELEASE orvix_trg");
}

void TriggeredDmlStatement::runRows(std::vector<Value>& binds) {
    sqlite3* db = session_.db();
    // Makes missing session copies first, so neither the source nor the apply statement falls
    // through to the shared table.
    if (!fastPlan_.temporaryTables.empty()) ensureTemporaryCopies(db, fastPlan_.temporaryTables);
    // INSERT and UPDATE can add pages; DELETE cannot.
    space_.beforeRun(type_ != kStmtDelete);
    const size_t ncols = plan_.oraTypes.size();
    const bool hasOld = type_ != kStmtInsert;

    // The statement's rows, read in full before the first change.
    std::vector<RowImage> rows;
    {
        // The source is read in its own scope, so its cached statement is released before the
        // first change is applied.
        Acquired src(conn_, plan_.source);
        for (size_t i = 0; i < binds.size(); ++i) bindValue(src.stmt, static_cast<int>(i) + 1, binds[i]);
        // Counters restart at zero on each execute and are bound as pointers just after the
        // statement's binds.
        for (size_t i = 0; i < counters_.size(); ++i) {
            counters_[i].count = 0;
            sqlite3_bind_pointer(src.stmt, static_cast<int>(binds_.size() + i + 1), &counters_[i], "orvix_rownum",
                                 nullptr);
        }
        int rc;
        while ((rc = sqlite3_step(src.stmt)) == SQLITE_ROW) {
            if (session_.breakRequested()) throw oraError(1013);
            RowImage row;
            int c = 0;
            // Source column layout: for UPDATE with 3 columns and one SET on column 1, column 0 is
            // R, columns 1–3 are the old values, and column 4 is the new value of column 1.
            if (hasOld) row.r = sqlite3_column_int64(src.stmt, c++);
            row.rawNew.resize(ncols);
            row.oldRow.resize(ncols);
            row.newRow.resize(ncols);
            for (size_t i = 0; i < ncols; ++i, ++c) {
                Value v = readColumn(src.stmt, c, plan_.oraTypes[i]);
                row.rawNew[i].reset(sqlite3_value_dup(sqlite3_column_value(src.stmt, c)));
                if (hasOld) row.oldRow[i] = v;
                row.newRow[i] = type_ == kStmtDelete ? Value() : std::move(v);
            }
            for (int col : plan_.setColumns) {
                auto i = static_cast<size_t>(col);
                row.newRow[i] = readColumn(src.stmt, c, plan_.oraTypes[i]);
                row.rawNew[i].reset(sqlite3_value_dup(sqlite3_column_value(src.stmt, c)));
                ++c;
            }
            rows.push_back(std::move(row));
        }
        // Any error from the read ends the statement before a single row has changed.
        if (rc != SQLITE_DONE) throwStepError(db, rc);
    }

    Acquired apply(conn_, plan_.apply);
    std::vector<Value> returned;
    int64_t lastRow = -1;
    uint64_t count = 0;
    for (auto& row : rows) {
        if (session_.breakRequested()) throw oraError(1013);
        // Kept before the BEFORE triggers run, so that a column a trigger changed can be detected.
        std::vector<Value> proposed = row.newRow;
        {
            std::unique_ptr<MutatingTable> mutating;
            if (plan_.mutates) mutating = std::make_unique<MutatingTable>(plan_.objn);
            triggers_->fireRow(true, row.oldRow, row.newRow);
        }
        sqlite3_stmt* st = apply.stmt;
        // Reset and cleared so the previous row's values never carry over.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        for (size_t i = 0; i < binds.size(); ++i) bindValue(st, static_cast<int>(i) + 1, binds[i]);
        // Apply parameters start after applyBase: with one bind and one counter, applyBase is 2
        // and the first new column is parameter 3.
        int p = plan_.applyBase + 1;
        if (type_ != kStmtDelete) {
            for (size_t i = 0; i < ncols; ++i, ++p) {
                // A column the trigger left unchanged is written back from its stored SQLite
                // value, avoiding a second conversion.
                if (sameValue(proposed[i], row.newRow[i]) && row.rawNew[i])
                    sqlite3_bind_value(st, p, row.rawNew[i].get());
                else
                    bindValue(st, p, row.newRow[i]);
            }
        }
        if (hasOld) sqlite3_bind_int64(st, p, row.r);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            int n = sqlite3_column_count(st);
            // When the row id is returned, it is the last column and is not copied into the INTO
            // values.
            int valueCols = fastPlan_.returningRowid ? n - 1 : n;
            returned.resize(static_cast<size_t>(valueCols));
            for (int i = 0; i < valueCols; ++i) {
                // Returned columns beyond the known types default to VARCHAR2.
                int oraType =
                    i < static_cast<int>(fastPlan_.returningTypes.size()) ? fastPlan_.returningTypes[i] : kVarchar2;
                returned[static_cast<size_t>(i)] = readColumn(st, i, oraType);
            }
            if (fastPlan_.returningRowid) lastRow = sqlite3_column_int64(st, n - 1);
        }
        if (rc != SQLITE_DONE) {
            // The message is copied first because the reset replaces SQLite's error text.
            std::string msg = sqlite3_errmsg(db);
            sqlite3_reset(st);
            throwStepError(db, rc, msg);
        }
        int changed = sqlite3_changes(db);
        sqlite3_reset(st);
        count += static_cast<uint64_t>(changed);
        if (type_ == kStmtInsert && !fastPlan_.returningRowid) lastRow = sqlite3_last_insert_rowid(db);
        // A row already gone is still counted as zero changes but gets no AFTER row triggers.
        if (changed == 0) continue;  // a DELETE cascade took the row already
        {
            std::unique_ptr<MutatingTable> mutating;
            if (plan_.mutates) mutating = std::make_unique<MutatingTable>(plan_.objn);
            triggers_->fireRow(false, row.oldRow, row.newRow);
        }
    }
    rows_ = count;
    space_.afterRun(true);
    lastRowid_ = lastRow >= 0 && plan_.objn ? rowidText(plan_.objn, lastRow) : std::string();
    // returned holds only the last applied row's RETURNING values.
    for (size_t i = 0; i < fastPlan_.intoBinds.size() && i < returned.size(); ++i) {
        int idx = fastPlan_.intoBinds[i];
        if (idx >= 0 && idx < static_cast<int>(binds.size())) binds[static_cast<size_t>(idx)] = returned[i];
    }
    // When no row returned anything, every INTO bind is set to NULL.
    if (!fastPlan_.intoBinds.empty() && returned.empty()) {
        for (int idx : fastPlan_.intoBinds)
            if (idx >= 0 && idx < static_cast<int>(binds.size())) binds[static_cast<size_t>(idx)] = Value::null();
    }
}

}  // namespace orvixdb::sql
