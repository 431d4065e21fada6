// Tables, their columns and constraints: CREATE/ALTER/DROP TABLE and
// TRUNCATE (the indexes are in ddl_index.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "orvixdb/statement.h"
#include "parser.h"

namespace orvixdb::sql {

// temporary: CREATE GLOBAL TEMPORARY TABLE.
std::unique_ptr<Statement> compileCreateTable(SessionContext& s, Parser& p, const std::vector<std::string>& binds,
                                              bool temporary = false);
std::unique_ptr<Statement> compileAlterTable(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
std::unique_ptr<Statement> compileTruncate(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
// Drops a table with its indexes, constraints and storage.
void dropTable(SessionContext& s, int64_t objn, bool cascadeConstraints, int pos);

}  // namespace orvixdb::sql
