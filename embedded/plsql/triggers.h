// Database triggers in the PL/SQL engine, registered with the SQL front end.
#pragma once

#include <string_view>
#include <vector>

#include "orvixdb/types.h"
#include "sql/plsql_hooks.h"

namespace orvixdb::plsql {

// Registers the firing and the compile check of triggers.
void installTriggers();

// The errors of a failed compile as the dictionary keeps them: each
// "line L, column C:" part of an ORA-06550 text is one error; any other
// error is placed at its offset.
std::vector<sql::UnitError> unitErrorsOf(std::string_view source, const OraError& e);

}  // namespace orvixdb::plsql
