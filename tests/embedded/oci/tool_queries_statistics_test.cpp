// Queries of the statistics, chart, alert and log analysis windows.
#include <gtest/gtest.h>

#include "tool_queries.h"

using namespace ocitest;

namespace {

TEST(ToolQueries, StatisticsWindow) {
    checkToolQueries({
        {"total database statistics",
         "Select STATISTIC#, NAME, CLASS, VALUE\nfrom sys.V_$Sysstat\nWhere Value > 0",
         "STATISTIC#,NAME,CLASS,VALUE", 1},
    });
}

}  // namespace
