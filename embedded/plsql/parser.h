// PL/SQL parser: the text of an anonymous block (or later a stored unit) to
// its syntax tree. Errors are ORA-06550 with line, column and PLS-00103.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orvixdb/types.h"
#include "sql/lexer.h"
#include "tree.h"

namespace orvixdb::plsql {

// Line and column (1-based) of a byte offset of text.
void lineColumn(std::string_view text, int pos, int& line, int& column);

// ORA-06550 at pos of text carrying a PLS- message, optionally followed by
// Oracle's second line ("PL/SQL: Statement ignored") at secondPos.
OraError compileError(std::string_view text, int pos, const std::string& message, int secondPos = -1,
                      const std::string& second = {});

// Parses [<<label>>] [DECLARE ...] BEGIN ... END [label]; up to the end of the text.
std::unique_ptr<Block> parseAnonymousBlock(std::string_view text, const std::vector<sql::Token>& tokens);
// Parses PROCEDURE | FUNCTION ... IS | AS ... END [name]; up to the end of the text.
std::shared_ptr<Subprogram> parseStoredUnit(std::string_view text, const std::vector<sql::Token>& tokens);

}  // namespace orvixdb::plsql
