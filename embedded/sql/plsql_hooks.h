// Where the SQL front end meets the PL/SQL engine, which sits above it: the
// engine registers its block compiler, and compiles the SQL statements of
// PL/SQL code with its variables as binds.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/dictionary_writes.h"
#include "lexer.h"
#include "orvixdb/statement.h"

namespace orvixdb::sql {
class Parser;
}

namespace orvixdb::sql {

// Compiles an anonymous block: text is the whole statement, tokens its
// tokens, binds its placeholders in order of first appearance.
using BlockCompiler = std::unique_ptr<Statement> (*)(SessionContext& session, std::string_view text,
                                                     const std::vector<Token>& tokens,
                                                     const std::vector<std::string>& binds);
void setBlockCompiler(BlockCompiler compiler);
// ORA-06550 when no engine is registered.
std::unique_ptr<Statement> compileBlock(SessionContext& session, std::string_view text,
                                        const std::vector<Token>& tokens, const std::vector<std::string>& binds);

// Compiles the source of a stored procedure or function ("PROCEDURE p ...",
// as SOURCE$ keeps it) whose names resolve in the owner's schema. Returns
// its errors as the dictionary records them (line and position in the
// source, the PLS- or PL/SQL: text), none when it compiled.
struct UnitError {
    int line = 1, position = 1;
    std::string text;
};
using UnitChecker = std::vector<UnitError> (*)(SessionContext& session, std::string_view source,
                                               const std::string& owner);
void setUnitChecker(UnitChecker checker);
std::vector<UnitError> checkUnit(SessionContext& session, std::string_view source, const std::string& owner);

// CREATE [OR REPLACE] PROCEDURE | FUNCTION: the source is stored line by
// line, compiled, and its errors recorded; p is at CREATE.
std::unique_ptr<Statement> compileCreateCode(SessionContext& session, Parser& p, std::string_view text,
                                             const std::vector<std::string>& binds);

// CREATE [OR REPLACE] TRIGGER, DROP TRIGGER, ALTER TRIGGER and ALTER TABLE
// ... ENABLE | DISABLE ALL TRIGGERS; null for any other statement. p is at
// its first word.
std::unique_ptr<Statement> compileTriggerDdl(SessionContext& session, Parser& p, std::string_view text,
                                             const std::vector<std::string>& binds);

// ---- Triggers ----

// The events of a DML statement, as TRIGGER$ names them.
enum TriggerEvent : int { kTriggerInsert = 1, kTriggerUpdate = 2, kTriggerDelete = 4 };

// The enabled triggers of one table for one DML statement, compiled by the
// PL/SQL engine. A row is the table's columns in order, as SELECT * lists
// them. Errors leave as the trigger's error followed by ORA-04088.
class TableTriggers {
public:
    virtual ~TableTriggers() = default;
    virtual bool hasRowTriggers() const = 0;
    virtual void fireStatement(bool before) = 0;
    // BEFORE row triggers may change newRow.
    virtual void fireRow(bool before, const std::vector<Value>& oldRow, std::vector<Value>& newRow) = 0;
};

// What a statement hands the engine: the triggers that may fire (enabled,
// on its event), its table, and for UPDATE the INTCOL# of the columns it sets.
struct TriggerRequest {
    std::vector<cat::TriggerDef> triggers;
    std::string tableOwner, table;
    std::vector<cat::ColumnMeta> columns;  // the rows' columns
    int event = 0;
    std::vector<int> updated;
};
using TriggerLoader = std::unique_ptr<TableTriggers> (*)(SessionContext& session, const TriggerRequest& request);
void setTriggerLoader(TriggerLoader loader);
// ORA-04098 for a trigger that does not compile.
std::unique_ptr<TableTriggers> loadTriggers(SessionContext& session, const TriggerRequest& request);

// Compiles a trigger's body (and WHEN) as CREATE and ALTER ... COMPILE do;
// the errors' lines count from the body's first line.
using TriggerChecker = std::vector<UnitError> (*)(SessionContext& session, const cat::TriggerDef& trigger,
                                                  const std::string& tableOwner, const std::string& table);
void setTriggerChecker(TriggerChecker checker);
std::vector<UnitError> checkTrigger(SessionContext& session, const cat::TriggerDef& trigger,
                                    const std::string& tableOwner, const std::string& table);

// While a trigger body runs. Nesting deeper than the instance allows gives
// ORA-00036; COMMIT, ROLLBACK, SAVEPOINT and DDL give ORA-04092 inside.
class TriggerBody {
public:
    TriggerBody();
    ~TriggerBody();
    TriggerBody(const TriggerBody&) = delete;
    TriggerBody& operator=(const TriggerBody&) = delete;
};
bool inTriggerBody();
// ORA-04092 naming what (COMMIT, ROLLBACK, SET SAVEPOINT) inside a trigger.
void refuseInTrigger(const char* what);

// While the row triggers of a table run, the table is mutating: a statement
// that reads or changes it gives ORA-04091.
class MutatingTable {
public:
    explicit MutatingTable(int64_t objn);
    ~MutatingTable();
    MutatingTable(const MutatingTable&) = delete;
    MutatingTable& operator=(const MutatingTable&) = delete;
};
void checkNotMutating(sqlite3* db, const std::vector<int64_t>& objects);

// A PL/SQL variable in a SQL statement is a bind named kLocalBindMarker
// followed by its dotted, upper-case name ("V_SAL", "R.ENAME").
inline constexpr char kLocalBindMarker = '\x01';

// Compiles a SQL statement of PL/SQL code. A name no column takes is looked
// up among locals; a match is read as a bind, listed after the statement's
// own placeholders in bindNames().
std::unique_ptr<Statement> compileWithLocals(SessionContext& session, std::string_view text,
                                             const std::vector<std::string>& locals);

}  // namespace orvixdb::sql
