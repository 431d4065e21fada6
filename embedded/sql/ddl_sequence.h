// CREATE SEQUENCE and ALTER SEQUENCE (NEXTVAL and CURRVAL are runtime.cpp's).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "orvixdb/statement.h"
#include "parser.h"

namespace orvixdb::sql {

// After CREATE SEQUENCE / ALTER SEQUENCE: the name and the options.
std::unique_ptr<Statement> compileCreateSequence(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
std::unique_ptr<Statement> compileAlterSequence(SessionContext& s, Parser& p, const std::vector<std::string>& binds);

}  // namespace orvixdb::sql
