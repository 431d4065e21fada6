// Queries of the logon, main window, preferences, worksheet and DDL
// extraction windows.
#include <gtest/gtest.h>

#include "tool_queries.h"

using namespace ocitest;

namespace {

TEST(ToolQueries, MainWindow) {
    checkToolQueries({
        {"banner, clock and partitioning option",
         "Select banner, sysdate, o.pcnt\nfrom sys.v_$version v, (select count(parameter) pcnt\n"
         "from sys.v_$option where parameter = 'Partitioning'\nand value = 'TRUE') o",
         "BANNER,SYSDATE,PCNT", 1},
    });
}

}  // namespace
