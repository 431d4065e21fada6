// The statement classes compile() hands out: queries, DML, and actions
// (DDL, transaction control, session settings, PL/SQL blocks).
#pragma once

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "connection_state.h"
#include "orvixdb/statement.h"
#include "segment_space.h"

namespace orvixdb::sql {

// Binds one value to a SQLite parameter; empty text binds NULL as Oracle does.
void bindValue(sqlite3_stmt* stmt, int index, const Value& v);
// The error of a failed step of a user's statement: ORA-00942 for a table
// that is gone, ORA-00001 naming the constraint for SQLite's unique failures,
// else oraErrorFromSqlite. message is SQLite's text (read before a reset or
// rollback replaces it).
[[noreturn]] void throwStepError(sqlite3* db, int rc, const std::string& message);
[[noreturn]] void throwStepError(sqlite3* db, int rc);

class StatementBase : public Statement {
public:
    StatementBase(StatementType type, FunctionCode fnCode, std::vector<std::string> binds)
        : type_(type), fnCode_(fnCode), binds_(std::move(binds)) {}
    StatementType statementType() const override { return type_; }
    FunctionCode functionCode() const override { return fnCode_; }
    const std::vector<std::string>& bindNames() const override { return binds_; }
    const std::vector<ColumnInfo>& columns() const override { return columns_; }
    bool fetch(std::vector<Value>&, Value*) override { return false; }
    uint64_t rowCount() const override { return rows_; }
    std::string lastRowid() const override { return lastRowid_; }
    const std::vector<int64_t>& objects() const override { return objects_; }
    void setObjects(std::vector<int64_t> objects) { objects_ = std::move(objects); }
    // The SQLite text a query or DML statement runs; nullptr for the others.
    virtual const std::string* sqliteText() const { return nullptr; }

protected:
    std::vector<int64_t> objects_;
    StatementType type_;
    FunctionCode fnCode_;
    std::vector<std::string> binds_;
    std::vector<ColumnInfo> columns_;
    uint64_t rows_ = 0;
    std::string lastRowid_;
};

struct QueryPlan {
    std::string sql;
    std::vector<ColumnInfo> columns;
    int rownumSlots = 0;
    int64_t rowidObjn = 0;     // appended row id column belongs to this object (0: none)
    bool forUpdate = false;
    bool nowait = false;
    bool writes = false;       // NEXTVAL
    std::vector<int> bindColumns;  // per column: bind index when the item is a bare bind, else -1
    std::vector<int64_t> temporaryTables;  // global temporary tables read
};

class QueryStatement : public StatementBase {
public:
    QueryStatement(SessionContext& session, std::vector<std::string> binds, QueryPlan plan);
    ~QueryStatement() override;
    void execute(std::vector<Value>& binds) override;
    bool fetch(std::vector<Value>& row, Value* rowid) override;
    void close() override;
    const std::string* sqliteText() const override { return &plan_.sql; }

private:
    bool step();
    SessionContext& session_;
    ConnectionState& conn_;
    QueryPlan plan_;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<RownumCounter> counters_;
    std::vector<Value::Kind> bindKinds_;  // kinds of the last execute's binds
    bool pending_ = false;   // a row is stepped but not yet fetched
    bool done_ = true;
};

struct DmlPlan {
    std::string sql;
    int64_t objn = 0;            // target table (ROWIDs)
    bool returningRowid = false; // last RETURNING column is the row id
    std::vector<int> intoBinds;  // RETURNING ... INTO: bind index per returned column
    std::vector<int> returningTypes;  // Oracle type per returned column
    bool multiRow = true;        // needs a statement savepoint
    int rownumSlots = 0;
    std::vector<int64_t> temporaryTables;  // global temporary tables read or changed
};

class DmlStatement : public StatementBase {
public:
    DmlStatement(SessionContext& session, StatementType type, FunctionCode fnCode, std::vector<std::string> binds,
                 DmlPlan plan);
    ~DmlStatement() override;
    void execute(std::vector<Value>& binds) override;
    const std::string* sqliteText() const override { return &plan_.sql; }

private:
    // The unique indexes of the statement's table, as (name, CREATE
    // statement), when its failure is a duplicate key of that table.
    using UniqueIndexes = std::vector<std::pair<std::string, std::string>>;
    UniqueIndexes transientlyViolated(sqlite3* db, int rc, const std::string& msg) const;
    // What follows a run that succeeded: space accounting, the savepoint,
    // ROWID and RETURNING values.
    void finishRun(std::vector<Value>& binds, const std::vector<Value>& returned, int64_t lastRow);
    SessionContext& session_;
    ConnectionState& conn_;
    DmlPlan plan_;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<RownumCounter> counters_;
    SpaceMeter space_;  // the pages the statement adds are charged to its table's segments
};

// A statement whose work is a C++ action run at execute time.
class ActionStatement : public StatementBase {
public:
    using Action = std::function<void(std::vector<Value>&)>;
    ActionStatement(StatementType type, FunctionCode fnCode, std::vector<std::string> binds, Action action)
        : StatementBase(type, fnCode, std::move(binds)), action_(std::move(action)) {}
    void execute(std::vector<Value>& binds) override { action_(binds); }

private:
    Action action_;
};

// Reads one SQLite result column as the Value of an Oracle type.
Value readColumn(sqlite3_stmt* stmt, int col, int oraType);
void readColumnInto(sqlite3_stmt* stmt, int col, int oraType, Value& out);

}  // namespace orvixdb::sql
