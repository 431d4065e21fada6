// Where the SQL front end meets the PL/SQL engine, which sits above it: the
// engine registers its block compiler, and compiles the SQL statements of
// PL/SQL code with its variables as binds.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// A PL/SQL variable in a SQL statement is a bind named kLocalBindMarker
// followed by its dotted, upper-case name ("V_SAL", "R.ENAME").
inline constexpr char kLocalBindMarker = '\x01';

// Compiles a SQL statement of PL/SQL code. A name no column takes is looked
// up among locals; a match is read as a bind, listed after the statement's
// own placeholders in bindNames().
std::unique_ptr<Statement> compileWithLocals(SessionContext& session, std::string_view text,
                                             const std::vector<std::string>& locals);

}  // namespace orvixdb::sql
