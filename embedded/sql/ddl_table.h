// Tables, their columns, constraints and indexes: CREATE/ALTER/DROP TABLE,
// CREATE/DROP INDEX and TRUNCATE.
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
std::unique_ptr<Statement> compileCreateIndex(SessionContext& s, Parser& p, const std::vector<std::string>& binds,
                                              bool unique, bool bitmap = false);
std::unique_ptr<Statement> compileAlterTable(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
std::unique_ptr<Statement> compileTruncate(SessionContext& s, Parser& p, const std::vector<std::string>& binds);
// Drops a table with its indexes, constraints and storage.
void dropTable(SessionContext& s, int64_t objn, bool cascadeConstraints, int pos);
// Drops an index object (ORA-02429 when it enforces a key and force is false).
void dropIndex(SessionContext& s, int64_t indexObjn, bool force, int pos);

}  // namespace orvixdb::sql
