// Object types (CREATE [OR REPLACE] TYPE ... AS OBJECT, DROP TYPE) and the
// object tables made of them (CREATE TABLE ... OF type). An object table is
// stored as a relational table whose columns are the type's attributes; the
// catalog marks it typed (TAB$.PROPERTY bit 1) and records that it depends
// on its type.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ddl_support.h"
#include "orvixdb/statement.h"
#include "parser.h"

namespace orvixdb::sql {

inline constexpr int64_t kPropObjectTable = 1;  // TAB$.PROPERTY

std::unique_ptr<Statement> compileCreateType(SessionContext& s, Parser& p, const std::vector<std::string>& binds,
                                             bool orReplace);
std::unique_ptr<Statement> compileDropType(SessionContext& s, Parser& p, const std::vector<std::string>& binds);

// The columns of an object table of the named type: its attributes in
// order, with the NOT NULL and DEFAULT of the matching entries of
// declared (ORA-00904 for an entry that names no attribute). ORA-00902
// when the type is unknown.
std::vector<ColumnSpec> objectTableColumns(SessionContext& s, const std::vector<std::string>& typeName, int pos,
                                           const std::vector<ColumnSpec>& declared, int64_t& typeObjn);
// Marks a new table as an object table of typeObjn.
void recordObjectTable(sqlite3* db, int64_t tableObjn, int64_t ownerId, int64_t typeObjn);
// The (unqualified) name of an object table's type; empty for other tables.
std::string objectTableType(sqlite3* db, int64_t tableObjn);

}  // namespace orvixdb::sql
