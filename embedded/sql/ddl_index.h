// ALTER INDEX (CREATE and DROP INDEX are with the tables, in ddl_table.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "orvixdb/statement.h"
#include "parser.h"

namespace orvixdb::sql {

// After ALTER INDEX: the name and its physical attributes.
std::unique_ptr<Statement> compileAlterIndex(SessionContext& s, Parser& p, const std::vector<std::string>& binds);

}  // namespace orvixdb::sql
