// CREATE, DROP and ALTER INDEX.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/dictionary.h"
#include "ddl_support.h"
#include "orvixdb/statement.h"
#include "parser.h"

namespace orvixdb::sql {

// After CREATE [UNIQUE | BITMAP] INDEX.
std::unique_ptr<Statement> compileCreateIndex(SessionContext& s, Parser& p, const std::vector<std::string>& binds,
                                              bool unique, bool bitmap = false);
// The index object on the table's columns (INTCOL#s in key order) and its
// SQLite index: ORA-00955 for a name in use, ORA-01408 for a column list
// already indexed, ORA-01452 (ORA-02299 naming the constraint when it is made
// for one) for duplicate keys.
int64_t createIndexObject(sqlite3* db, const cat::TableMeta& t, int64_t ownerId, const std::string& name,
                          const std::vector<int>& cols, bool unique, const PhysicalAttributes& attrs, int pos,
                          const std::string& constraintName = {});
// Drops an index object (ORA-02429 when it enforces a key and force is false).
void dropIndex(SessionContext& s, int64_t indexObjn, bool force, int pos);
// The unique index of the table on exactly these columns, if any.
std::optional<int64_t> uniqueIndexOn(sqlite3* db, int64_t tableObjn, const std::vector<int>& cols);
// Whether the index was created for a key (and goes with it).
bool madeForConstraint(sqlite3* db, int64_t indexObjn);

// After ALTER INDEX: the name and its physical attributes.
std::unique_ptr<Statement> compileAlterIndex(SessionContext& s, Parser& p, const std::vector<std::string>& binds);

}  // namespace orvixdb::sql
