// Queries of the schema browser, comparison, search, privilege and tree
// explorer windows.
#include <gtest/gtest.h>

#include "tool_queries.h"

using namespace ocitest;

namespace {

TEST(ToolQueries, SchemaBrowser) {
    checkToolQueries({
        {"object list of one type",
         "SELECT OBJECT_NAME, STATUS\nFROM   SYS.DBA_OBJECTS\nWHERE  OWNER ='APP'\nAND    OBJECT_TYPE ='TABLE'",
         "OBJECT_NAME,STATUS", 3},
    });
}

}  // namespace
