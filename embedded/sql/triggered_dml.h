// INSERT, UPDATE and DELETE on a table with enabled triggers: the statement
// triggers around the change and, with row triggers, the change made one row
// at a time between the BEFORE and AFTER row triggers. The whole statement
// (its rows and the triggers' work) is undone when any part fails.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plsql_hooks.h"
#include "statements.h"

namespace orvixdb::sql {

struct TriggeredPlan {
    TriggerRequest request;
    int64_t objn = 0;
    bool rowTriggers = false;  // some trigger fires for each row
    bool mutates = true;       // false for INSERT ... VALUES, whose row triggers may read the table
    // SQLite: the rows of the statement, read before any changes. INSERT:
    // the new rows' columns; UPDATE: "R", the old columns, the SET values;
    // DELETE: "R", the old columns.
    std::string source;
    std::vector<int> oraTypes;    // per column of the table
    std::vector<int> setColumns;  // UPDATE: per SET value, the column it sets
    // SQLite: one row's change. Its parameters follow the statement's binds
    // and ROWNUM counters (applyBase): INSERT the new columns; UPDATE the new
    // columns and "R"; DELETE "R". It ends with the statement's RETURNING.
    std::string apply;
    int applyBase = 0;
};

class TriggeredDmlStatement : public StatementBase {
public:
    // fast: the statement as it runs when no row trigger fires.
    TriggeredDmlStatement(SessionContext& session, StatementType type, FunctionCode fnCode,
                          std::vector<std::string> binds, DmlPlan fast, TriggeredPlan plan);
    ~TriggeredDmlStatement() override;
    void execute(std::vector<Value>& binds) override;
    const std::string* sqliteText() const override { return &fastPlan_.sql; }

private:
    void runRows(std::vector<Value>& binds);

    SessionContext& session_;
    ConnectionState& conn_;
    DmlPlan fastPlan_;
    TriggeredPlan plan_;
    std::unique_ptr<DmlStatement> fast_;
    std::unique_ptr<TableTriggers> triggers_;
    std::vector<RownumCounter> counters_;
    SpaceMeter space_;
};

}  // namespace orvixdb::sql
