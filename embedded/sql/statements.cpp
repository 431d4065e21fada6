// The statement classes compile() hands out: running queries, DML and
// actions, binding and reading values, Oracle errors for SQLite's.
#include "statements.h"

#include "catalog/storage.h"

#include <cstring>

#include "catalog/dictionary.h"
#include "orvixdb/errors.h"
#include "orvixdb/functions.h"
#include "orvixdb/sqlite_util.h"
#include "plsql_hooks.h"
#include "segment_space.h"
#include "temporary_tables.h"

namespace orvixdb::sql {

namespace {

// "UNIQUE constraint failed: T123.C1, T123.C2" -> ORA-00001 naming the
// constraint (or unique index) on exactly those columns.
OraError uniqueViolation(sqlite3* db, const std::string& msg) {
    // Takes the text after the first colon and splits it at commas, so "UNIQUE constraint failed:
    // T123.C1, T123.C2" yields table "T123" and cols {1, 2}; a message without a colon leaves list
    // empty and ends in the plain ORA-00001 below.
    auto colon = msg.find(':');
    std::string list = colon == std::string::npos ? "" : msg.substr(colon + 1);
    std::string table;
    std::vector<int> cols;
    size_t at = 0;
    while (at < list.size()) {
        auto comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        std::string item = list.substr(at, comma - at);
        while (!item.empty() && item.front() == ' ') item.erase(0, 1);
        auto dot = item.find('.');
        if (dot != std::string::npos) {
            table = item.substr(0, dot);
            std::string c = item.substr(dot + 1);
            // Only a column part that starts with C and has more characters adds a number, read by
            // atoi from after the C; any other column part adds nothing.
            if (c.size() > 1 && c[0] == 'C') cols.push_back(std::atoi(c.c_str() + 1));
        }
        at = comma + 1;
    }
    // The object number is only looked up when the table part has the T<number> form; otherwise no
    // constraint or index is named.
    if (table.size() > 1 && table[0] == 'T') {
        int64_t objn = std::atoll(table.c_str() + 1);
        for (const auto& c : cat::tableConstraints(db, objn)) {
            // The columns must match in the same order, since vector equality compares position by
            // position: a key on (C2, C1) does not match {1, 2}.
            if ((c.type == cat::kConPrimaryKey || c.type == cat::kConUnique) && c.cols == cols)
                return oraError(1, c.owner, c.name);
        }
        // A unique index without a constraint.
        SqlStmt s(db,
                  "SELECT u.\"NAME\", o.\"NAME\", o.\"OBJ#\" FROM \"IND$\" i JOIN \"OBJ$\" o ON o.\"OBJ#\" = i.\"OBJ#\" "
                  "JOIN \"USER$\" u ON u.\"USER#\" = o.\"OWNER#\" WHERE i.\"BO#\" = ? AND (i.\"PROPERTY\" & 1) = 1");
        // Rows of IND$ with bit 1 of PROPERTY set; each one's columns are read in POS# order and
        // compared the same way as constraints.
        s.bind(1, objn);
        while (s.step()) {
            std::vector<int> icols;
            SqlStmt c(db, "SELECT \"INTCOL#\" FROM \"ICOL$\" WHERE \"OBJ#\" = ? ORDER BY \"POS#\"");
            c.bind(1, s.i64(2));
            while (c.step()) icols.push_back(static_cast<int>(c.i64(0)));
            if (icols == cols) return oraError(1, s.text(0), s.text(1));
        }
    }
    // No matching constraint or index: the error carries no owner or name.
    return oraError(1);
}

}  // namespace

// Returns the name and CREATE statement of every unique index SQLite keeps on the statement's
// table, not just the one that failed, so all of them can be dropped and rebuilt.
DmlStatement::UniqueIndexes DmlStatement::transientlyViolated(sqlite3* db, int rc, const std::string& msg) const {
    // Only a key of the statement's own (permanent) table.
    std::string prefix = "UNIQUE constraint failed: T" + std::to_string(plan_.objn) + ".";
    // rc & 0xff strips the extended code so any constraint subtype counts; the trailing dot in
    // prefix keeps table T57 from matching a message about T570.
    if ((rc & 0xff) != SQLITE_CONSTRAINT || plan_.objn == 0 || msg.rfind(prefix, 0) != 0) return {};
    UniqueIndexes out;
    SqlStmt s(db,
              "SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ? AND "
              "sql LIKE 'CREATE UNIQUE INDEX %'");
    s.bind(1, "T" + std::to_string(plan_.objn));
    while (s.step()) out.emplace_back(s.text(0), s.text(1));
    return out;
}

// Maps a failed step to an Oracle error: a missing table becomes ORA-00942, a unique failure
// ORA-00001 with the key's name, anything else goes through the general SQLite mapping.
void throwStepError(sqlite3* db, int rc, const std::string& msg) {
    if (msg.rfind("no such table", 0) == 0) throw oraError(942);
    if ((rc & 0xff) == SQLITE_CONSTRAINT && msg.rfind("UNIQUE constraint failed", 0) == 0) throw uniqueViolation(db, msg);
    throw oraErrorFromSqlite(rc, msg);
}

// Reads the message from the connection at the time of the call.
void throwStepError(sqlite3* db, int rc) { throwStepError(db, rc, sqlite3_errmsg(db)); }

// SQLITE_TRANSIENT makes SQLite copy the bytes, so v may go away after the call; dates bind as the
// same integer form as Int.
void bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
    switch (v.kind) {
        case Value::Null: sqlite3_bind_null(stmt, index); break;
        case Value::Int: sqlite3_bind_int64(stmt, index, v.i); break;
        case Value::Real: sqlite3_bind_double(stmt, index, v.r); break;
        case Value::Date: sqlite3_bind_int64(stmt, index, v.i); break;
        case Value::Text:
            // An empty string binds as NULL, as Oracle treats '' as NULL; RAW does the same below.
            if (v.s.empty()) sqlite3_bind_null(stmt, index);
            else sqlite3_bind_text(stmt, index, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
            break;
        case Value::Raw:
            if (v.s.empty()) sqlite3_bind_null(stmt, index);
            else sqlite3_bind_blob(stmt, index, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
            break;
    }
}

// Fills out in place so a fetch loop reuses each cell's text buffer.
void readColumnInto(sqlite3_stmt* stmt, int col, int oraType, Value& out) {
    // Handles only the common storage/type pairs in place (integer for NUMBER or DATE, float for
    // NUMBER, text for non-RAW types); every other pair, such as a float under DATE or a blob,
    // falls through to readColumn, which builds a new value.
    int t = sqlite3_column_type(stmt, col);
    switch (t) {
        case SQLITE_NULL:
            out.kind = Value::Null;
            return;
        case SQLITE_INTEGER:
            if (oraType == kNumber || oraType == kDate) {
                out.kind = oraType == kNumber ? Value::Int : Value::Date;
                out.i = sqlite3_column_int64(stmt, col);
                return;
            }
            break;
        case SQLITE_FLOAT:
            if (oraType == kNumber) {
                out.kind = Value::Real;
                out.r = sqlite3_column_double(stmt, col);
                return;
            }
            break;
        case SQLITE_TEXT:
            if (oraType != kRaw && oraType != kLongRaw) {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
                out.kind = Value::Text;
                // assign reuses out.s's existing capacity when it is large enough, which is the
                // point of filling in place.
                out.s.assign(p, static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
                return;
            }
            break;
        default:
            break;
    }
    out = readColumn(stmt, col, oraType);
}

// Converts by the Oracle type asked for: an integer 42 under VARCHAR2 becomes text "42", a float
// under DATE is truncated to an integer, and RAW reads the bytes as a blob whatever the storage
// class.
Value readColumn(sqlite3_stmt* stmt, int col, int oraType) {
    int t = sqlite3_column_type(stmt, col);
    if (t == SQLITE_NULL) return Value::null();
    switch (oraType) {
        case kNumber:
            if (t == SQLITE_INTEGER) return Value::integer(sqlite3_column_int64(stmt, col));
            if (t == SQLITE_FLOAT) return Value::real(sqlite3_column_double(stmt, col));
            break;
        case kDate:
            if (t == SQLITE_INTEGER) return Value::date(sqlite3_column_int64(stmt, col));
            if (t == SQLITE_FLOAT) return Value::date(static_cast<int64_t>(sqlite3_column_double(stmt, col)));
            break;
        case kRaw:
        case kLongRaw: {
            const void* p = sqlite3_column_blob(stmt, col);
            return Value::raw(std::string(static_cast<const char*>(p), sqlite3_column_bytes(stmt, col)));
        }
        default:
            if (t == SQLITE_INTEGER) return Value::text(std::to_string(sqlite3_column_int64(stmt, col)));
            if (t == SQLITE_FLOAT) return Value::text(numberToText(sqlite3_column_double(stmt, col)));
            break;
    }
    const unsigned char* p = sqlite3_column_text(stmt, col);
    return Value::text(std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt, col)));
}

// ---- queries ----

QueryStatement::QueryStatement(SessionContext& session, std::vector<std::string> binds, QueryPlan plan)
    : StatementBase(kStmtSelect, kFnSelect, std::move(binds)),
      session_(session),
      conn_(connectionState(session.db())),
      plan_(std::move(plan)) {
    // The prepared statement comes from the connection's pool and goes back in the destructor;
    // there is one ROWNUM counter per slot the plan needs.
    columns_ = plan_.columns;
    stmt_ = conn_.acquire(plan_.sql);
    counters_.resize(plan_.rownumSlots);
}

QueryStatement::~QueryStatement() { conn_.release(stmt_); }

void QueryStatement::execute(std::vector<Value>& binds) {
    checkNotMutating(session_.db(), objects_);
    // Queries that lock rows or write open a write transaction first; nowait comes from the plan.
    if (plan_.forUpdate || plan_.writes) session_.beginWrite(plan_.nowait);
    if (!plan_.temporaryTables.empty()) ensureTemporaryCopies(session_.db(), plan_.temporaryTables);
    sqlite3_reset(stmt_);
    bindKinds_.resize(binds.size());
    // The kinds of the bound values are kept for fetch, which uses them to restore bare binds in
    // the select list.
    for (size_t i = 0; i < binds.size(); ++i) bindKinds_[i] = binds[i].kind;
    for (size_t i = 0; i < binds.size(); ++i) bindValue(stmt_, static_cast<int>(i) + 1, binds[i]);
    for (size_t i = 0; i < counters_.size(); ++i) {
        counters_[i].count = 0;
        // Counters bind after the statement's own parameters, at positions binds_.size()+1
        // onwards; the "orvix_rownum" tag is what a SQL function must name to get the pointer back
        // from SQLite.
        sqlite3_bind_pointer(stmt_, static_cast<int>(binds_.size() + i + 1), &counters_[i], "orvix_rownum", nullptr);
    }
    rows_ = 0;
    done_ = false;
    pending_ = false;
    // Step once so that errors of the first row surface here, as Oracle
    // reports them at execute.
    pending_ = step();
}

void QueryStatement::close() {
    sqlite3_reset(stmt_);
    done_ = true;
    pending_ = false;
}

// done_ is set for both end and error; on error the statement is reset before the Oracle error is
// thrown.
bool QueryStatement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    done_ = true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(stmt_);
    throwStepError(session_.db(), rc);
}

bool QueryStatement::fetch(std::vector<Value>& row, Value* rowid) {
    // After the end or close, fetch keeps returning false without stepping.
    if (done_ && !pending_) return false;
    if (!pending_) {
        if (!step()) return false;
    }
    pending_ = false;
    const size_t n = columns_.size();
    row.resize(n);
    for (size_t i = 0; i < n; ++i) readColumnInto(stmt_, static_cast<int>(i), columns_[i].oraType, row[i]);
    if (!plan_.bindColumns.empty()) {
        // A bare bind in the select list returns the value as it was bound.
        for (size_t i = 0; i < n && i < plan_.bindColumns.size(); ++i) {
            int b = plan_.bindColumns[i];
            // Skips columns that are not bare binds (negative), indexes beyond the binds of the
            // last execute, and NULLs.
            if (b < 0 || b >= static_cast<int>(bindKinds_.size()) || row[i].kind == Value::Null) continue;
            Value::Kind k = bindKinds_[b];
            // Example: :1 bound as Int 7 in a VARCHAR2 column reads back as text "7" and is
            // replaced by integer 7; text binds are left as read.
            if (k == Value::Date || k == Value::Int || k == Value::Real)
                row[i] = k == Value::Date ? Value::date(sqlite3_column_int64(stmt_, static_cast<int>(i)))
                       : k == Value::Int ? Value::integer(sqlite3_column_int64(stmt_, static_cast<int>(i)))
                                         : Value::real(sqlite3_column_double(stmt_, static_cast<int>(i)));
        }
    }
    if (rowid) {
        // The rowid is the extra column after the n described ones; with no rowid object or a NULL
        // there it is NULL.
        if (plan_.rowidObjn && sqlite3_column_type(stmt_, static_cast<int>(n)) != SQLITE_NULL)
            *rowid = Value::text(rowidText(plan_.rowidObjn, sqlite3_column_int64(stmt_, static_cast<int>(n))));
        else
            *rowid = Value::null();
    }
    ++rows_;
    return true;
}

// ---- DML ----

DmlStatement::DmlStatement(SessionContext& session, StatementType type, FunctionCode fnCode,
                           std::vector<std::string> binds, DmlPlan plan)
    : StatementBase(type, fnCode, std::move(binds)),
      session_(session),
      conn_(connectionState(session.db())),
      plan_(std::move(plan)),
      space_(conn_, plan_.objn) {
    stmt_ = conn_.acquire(plan_.sql);
    counters_.resize(plan_.rownumSlots);
}

DmlStatement::~DmlStatement() { conn_.release(stmt_); }

void DmlStatement::execute(std::vector<Value>& binds) {
    sqlite3* db = session_.db();
    checkNotMutating(db, objects_);
    // beforeTransaction runs before beginWrite so it sees whether the connection is still in
    // autocommit, which starts the space accounting afresh.
    space_.beforeTransaction();
    session_.beginWrite(false);
    if (!plan_.temporaryTables.empty()) ensureTemporaryCopies(db, plan_.temporaryTables);
    // Only DELETE is known not to add rows, so only it skips the room check.
    space_.beforeRun(type_ != kStmtDelete);
    sqlite3_reset(stmt_);
    for (size_t i = 0; i < binds.size(); ++i) bindValue(stmt_, static_cast<int>(i) + 1, binds[i]);
    for (size_t i = 0; i < counters_.size(); ++i) {
        counters_[i].count = 0;
        sqlite3_bind_pointer(stmt_, static_cast<int>(binds_.size() + i + 1), &counters_[i], "orvix_rownum", nullptr);
    }
    // A statement that may change several rows runs inside a savepoint so
    // that a failure half-way leaves nothing behind.
    if (plan_.multiRow) execSql(db, "SAVEPOINT orvix_stmt");
    std::vector<Value> returned;
    int64_t lastRow = -1;
    // Each RETURNING row overwrites returned, so only the last row's values survive; with
    // returningRowid the last column holds the rowid and the rest are values, typed VARCHAR2
    // beyond returningTypes.
    auto run = [&] {
        int rc;
        while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
            int n = sqlite3_column_count(stmt_);
            int valueCols = plan_.returningRowid ? n - 1 : n;
            returned.resize(valueCols);
            for (int i = 0; i < valueCols; ++i) {
                int oraType = i < static_cast<int>(plan_.returningTypes.size()) ? plan_.returningTypes[i] : kVarchar2;
                returned[i] = readColumn(stmt_, i, oraType);
            }
            if (plan_.returningRowid) lastRow = sqlite3_column_int64(stmt_, n - 1);
        }
        return rc;
    };
    int rc = run();
    if (rc != SQLITE_DONE) {
        // The message is copied before reset and the rollback, which could otherwise replace it.
        std::string msg = sqlite3_errmsg(db);
        sqlite3_reset(stmt_);
        if (plan_.multiRow) {
            sqlite3_exec(db, "ROLLBACK TO orvix_stmt", nullptr, nullptr, nullptr);
            // Oracle checks unique keys when the statement is done, so an
            // UPDATE may pass through keys that are duplicates only half-way
            // (SET id = id + 1). SQLite checks each row: run it again with the
            // table's unique indexes built only afterwards.
            auto indexes = type_ == kStmtUpdate ? transientlyViolated(db, rc, msg) : UniqueIndexes{};
            if (!indexes.empty()) {
                // The second run starts clean: ROWNUM counts, returned values and the last rowid
                // from the failed run are discarded.
                for (size_t i = 0; i < counters_.size(); ++i) counters_[i].count = 0;
                returned.clear();
                lastRow = -1;
                // When an index cannot be dropped now (a cursor of the session
                // is open on the table), the duplicate stands as reported.
                bool dropped = true;
                // The && stops dropping after the first failure.
                for (const auto& [name, sql] : indexes)
                    dropped = dropped && sqlite3_exec(db, ("DROP INDEX " + sqlIdent(name)).c_str(), nullptr, nullptr,
                                                      nullptr) == SQLITE_OK;
                if (dropped) {
                    rc = run();
                    if (rc != SQLITE_DONE) msg = sqlite3_errmsg(db);
                    // The change count is read before reset, for the run that went through.
                    rows_ = static_cast<uint64_t>(sqlite3_changes64(db));
                    sqlite3_reset(stmt_);
                }
                if (rc == SQLITE_DONE) {
                    for (const auto& [name, sql] : indexes) {
                        char* err = nullptr;
                        // Rebuilding a unique index fails when the finished update still leaves
                        // duplicates; that failure becomes the statement's error.
                        int crc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
                        if (crc != SQLITE_OK) {
                            rc = crc;
                            msg = err ? err : sqlite3_errstr(crc);
                        }
                        sqlite3_free(err);
                        if (crc != SQLITE_OK) break;
                    }
                }
                if (dropped && rc == SQLITE_DONE) {
                    finishRun(binds, returned, lastRow);
                    // Returns before the plain path's row count and reset, which the retry has
                    // already done.
                    return;
                }
                // Rolling back to the savepoint puts the indexes back as well.
                sqlite3_exec(db, "ROLLBACK TO orvix_stmt", nullptr, nullptr, nullptr);
            }
            // ROLLBACK TO leaves the savepoint open in SQLite, so it is released to take it off
            // the stack.
            sqlite3_exec(db, "RELEASE orvix_stmt", nullptr, nullptr, nullptr);
        }
        throwStepError(db, rc, msg);
    }
    rows_ = static_cast<uint64_t>(sqlite3_changes64(db));
    // INSERT without RETURNING ROWID takes the rowid of its last inserted row.
    if (type_ == kStmtInsert && rows_ > 0 && !plan_.returningRowid) lastRow = sqlite3_last_insert_rowid(db);
    sqlite3_reset(stmt_);
    finishRun(binds, returned, lastRow);
}

void DmlStatement::finishRun(std::vector<Value>& binds, const std::vector<Value>& returned, int64_t lastRow) {
    sqlite3* db = session_.db();
    // Multi-row statements charge their space at once; single-row executes are charged in batches
    // by the meter.
    space_.afterRun(plan_.multiRow);
    // The savepoint is released after the charge, so the charge is made inside the statement's
    // savepoint.
    if (plan_.multiRow) execSql(db, "RELEASE orvix_stmt");
    // lastRowid_ is empty when no row was identified or the statement has no table of its own.
    lastRowid_ = lastRow >= 0 && plan_.objn ? rowidText(plan_.objn, lastRow) : std::string();
    for (size_t i = 0; i < plan_.intoBinds.size() && i < returned.size(); ++i) {
        int idx = plan_.intoBinds[i];
        if (idx >= 0 && idx < static_cast<int>(binds.size())) binds[idx] = returned[i];
    }
    // When RETURNING produced no row, every INTO bind in range becomes NULL rather than keeping
    // its old value.
    if (!plan_.intoBinds.empty() && returned.empty()) {
        for (int idx : plan_.intoBinds)
            if (idx >= 0 && idx < static_cast<int>(binds.size())) binds[idx] = Value::null();
    }
}

}  // namespace orvixdb::sql
