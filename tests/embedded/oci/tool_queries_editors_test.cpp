// Queries of the table, index, constraint, trigger, code, user, role,
// profile, storage, link and job editors, and of the backup script writer.
#include <gtest/gtest.h>

#include "tool_queries.h"

using namespace ocitest;

namespace {

TEST(ToolQueries, TableEditor) {
    checkToolQueries({
        {"tablespaces offered for a new table",
         "select tablespace_name from sys.dba_tablespaces order by tablespace_name", "TABLESPACE_NAME", 6},
    });
}

}  // namespace
