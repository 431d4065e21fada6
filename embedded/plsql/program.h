// A compiled PL/SQL unit as the interpreter runs it, and the value rules
// (conversions, assignment checks) the compiler and interpreter share.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sql/lexer.h"
#include "tree.h"

namespace orvixdb {
class SessionContext;
}

namespace orvixdb::plsql {

// Identity of an exception: the ORA- code it stands for, or for a
// user-defined exception without EXCEPTION_INIT an id from this base on.
inline constexpr int64_t kUserExceptionBase = 1000000000;

struct CursorDef {
    std::string name;
    SqlStatement query;
    std::vector<int> paramSlots;
    std::vector<DataType> paramTypes;
    std::vector<const Param*> params;
    std::shared_ptr<RecordType> row;
    int level = 0;
    int index = 0;  // its place among the cursors of its unit's frame
};

struct Program {
    std::string text;
    std::vector<sql::Token> tokens;
    std::vector<int> lineStarts;
    std::unique_ptr<Block> root;
    std::vector<std::string> binds;
    std::vector<std::unique_ptr<CursorDef>> cursors;
    std::vector<std::string> exceptionNames;  // user-defined, by id - kUserExceptionBase
    int rootSlots = 0;
    int rootCursors = 0;
    // Stored code: the procedure or function, and OWNER.NAME.
    std::shared_ptr<Subprogram> unit;
    std::string unitName;
    // The stored units a top-level program calls, compiled once each and
    // owned here; nested compiles register theirs in the top-level's map.
    std::map<int64_t, std::shared_ptr<Program>> units;
    std::map<int64_t, std::shared_ptr<Program>>* unitCache = nullptr;

    int line(int pos) const;
    // How ORA-06512 names a position: "line 3" or "\"SCOTT.P\", line 3".
    std::string where(int pos) const;
};

std::shared_ptr<Program> compileProgram(SessionContext& session, std::string_view text,
                                        const std::vector<sql::Token>& tokens, const std::vector<std::string>& binds);

// Compiles stored code (its source as SOURCE$ keeps it) with names resolved
// in owner's schema. cache: where the units it calls are kept (null: its own).
std::shared_ptr<Program> compileStoredProgram(SessionContext& session, std::string_view source,
                                              const std::string& owner, const std::string& name,
                                              std::map<int64_t, std::shared_ptr<Program>>* cache, int64_t objn = 0);

// Runs the program with the host binds (read and written back).
void runProgram(SessionContext& session, Program& program, std::vector<Value>& binds);

// ---- triggers ----

// A trigger's row as its body sees it: the record names (:OLD, :NEW or
// their REFERENCING names) and the table's columns.
struct TriggerNames {
    std::string oldName = "OLD", newName = "NEW";
    std::shared_ptr<RecordType> row;  // null for a statement trigger
    bool newWritable = false;         // BEFORE row trigger on INSERT or UPDATE
    std::vector<int> blanked;         // compiler's: where the colon of :NEW or :OLD was
};
// Compiles a trigger's body (its text from DECLARE or BEGIN on) in owner's
// schema. Its frame holds the OLD record, then the NEW record, first.
std::shared_ptr<Program> compileTriggerBody(SessionContext& session, std::string_view body, const std::string& owner,
                                            const std::string& name, const TriggerNames& names);
// The WHEN condition as a program that sets the slot after both records to 1
// when the trigger fires.
std::shared_ptr<Program> compileTriggerWhen(SessionContext& session, std::string_view condition,
                                            const std::string& owner, const std::string& name,
                                            const TriggerNames& names);

// What the trigger predicates see while a trigger runs on this thread.
struct TriggerFiring {
    int event = 0;                     // 1 INSERT, 2 UPDATE, 4 DELETE
    std::vector<std::string> updated;  // UPDATE: the names of the columns set
};
const TriggerFiring* currentFiring();
void setCurrentFiring(const TriggerFiring* firing);

// Runs a trigger's program: as runProgram, but nesting is bounded by the
// trigger depth rather than by the depth of dynamic blocks.
void runTriggerProgram(SessionContext& session, Program& program, std::vector<Value>& binds);

// ---- values ----

// A NUMBER from a value: text is converted (ORA-06502 when it is no number).
Value toNumber(const Value& v);
// Text of a value as TO_CHAR without a model gives it; dateFormat for DATEs.
std::string toText(const Value& v, const std::string& dateFormat);
// The value converted to the declared type and checked against its limits
// (length, precision, range, NOT NULL): ORA-06502 when it does not fit.
Value fitValue(const Value& v, const DataType& type, bool notNull, const std::string& dateFormat);
// The DataType of a column as describe reports it.
DataType typeOfColumn(int oraType, int size, int precision, int scale);

}  // namespace orvixdb::plsql
