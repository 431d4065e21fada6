// A compiled SQL statement or PL/SQL block, as the SQL layer hands it to the
// server and the OCI layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orvixdb/function_code.h"
#include "orvixdb/session_context.h"
#include "orvixdb/types.h"

namespace orvixdb {

// OCI_ATTR_STMT_TYPE values.
enum StatementType : int {
    kStmtUnknown = 0,
    kStmtSelect = 1,
    kStmtUpdate = 2,
    kStmtDelete = 3,
    kStmtInsert = 4,
    kStmtCreate = 5,
    kStmtDrop = 6,
    kStmtAlter = 7,
    kStmtBegin = 8,
    kStmtDeclare = 9,
};

class Statement {
public:
    virtual ~Statement() = default;

    virtual StatementType statementType() const = 0;
    // The statement's SQL function code (OCI_ATTR_SQLFNCODE).
    virtual FunctionCode functionCode() const = 0;

    // Distinct placeholder names in order of first appearance, upper case,
    // without the colon (":1" gives "1"). Binding by position n binds the
    // n-th name of this list.
    virtual const std::vector<std::string>& bindNames() const = 0;

    // Select-list description; empty for statements that return no rows.
    virtual const std::vector<ColumnInfo>& columns() const = 0;

    // Runs the statement with one value per bind name. OUT and IN OUT
    // placeholders (PL/SQL, RETURNING ... INTO) get their values written back.
    // A query is opened and positioned before its first row.
    virtual void execute(std::vector<Value>& binds) = 0;

    // Next row of an executed query; false at the end. rowid, when not null,
    // receives the row's ROWID for single-table queries (null value otherwise).
    virtual bool fetch(std::vector<Value>& row, Value* rowid) = 0;

    // Ends the open execution of a query: the rows not fetched are dropped
    // and the connection no longer reads through it. The next execute opens
    // the query again.
    virtual void close() {}

    // CREATE of stored code that compiled with errors: the statement succeeded
    // with ORA-24344, and the errors are in the dictionary.
    virtual bool compiledWithErrors() const { return false; }

    // Rows fetched so far (queries) or processed by the last execute.
    virtual uint64_t rowCount() const = 0;

    // ROWID of the last row touched by INSERT/UPDATE/DELETE, empty if none.
    virtual std::string lastRowid() const = 0;

    // Object numbers of the tables, views and sequences the statement names
    // (for the library cache views); may repeat.
    virtual const std::vector<int64_t>& objects() const {
        static const std::vector<int64_t> none;
        return none;
    }
};

// Parses, resolves and prepares one statement for the session. Throws
// OraError, with the offset of the offending token when it has one.
std::unique_ptr<Statement> compile(SessionContext& session, std::string_view sql);

// What a compiled statement was checked against: the catalog (every DDL,
// GRANT and REVOKE changes it) and the session's enabled roles (SET ROLE).
// A statement kept for reuse must be compiled again once its stamp differs
// from the session's current one, so that it neither runs against objects
// that changed nor with rights the session no longer has.
struct CompileStamp {
    int64_t catalog = -1;
    int64_t roles = -1;
    bool operator==(const CompileStamp&) const = default;
};
CompileStamp compileStamp(SessionContext& session);

// Finalizes the SQLite statements the SQL layer caches for this connection.
// Call before closing the connection (after destroying its Statements), so
// that sqlite3_close does not fail with SQLITE_BUSY.
void releaseSessionStatements(sqlite3* db);

// Empties the session's global temporary tables whose rows last for the
// transaction (ON COMMIT DELETE ROWS). Call inside the transaction, just
// before it commits.
void deleteTransactionTemporaryRows(sqlite3* db);

}  // namespace orvixdb
