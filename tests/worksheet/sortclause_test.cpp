// Re-sorting by a grid column rewrites only the query's own top-level
// ORDER BY and keeps the rest of the user's text.
#include "worksheet/sortclause.h"

#include "case_name.h"

#include <gtest/gtest.h>

using namespace orvix;

namespace {

// One row of the table: add picks addToOrderBy over newOrderBy, position is the column number
// written into the clause, descending picks Desc over Asc, and expected is the whole text that
// must come back.
struct SortCase {
    const char *name;
    bool add;
    const char *sql;
    int position;
    bool descending;
    const char *expected;
};

// Only the top-level trailing ORDER BY is replaced. An ORDER BY inside a subquery or a comment is
// left alone, and so is the word inside the table name orders; in those cases a new clause goes on
// its own line. FOR UPDATE and a typed semicolon stay after the clause. Adding puts ", 3 Desc"
// after the last key, even across lines. Adding with no clause drops the trailing newline and puts
// the clause before the semicolon.
const SortCase kSorts[] = {
    {"replaces the trailing clause",
     false,
     "select * from emp\norder by ename",
     2,
     true,
     "select * from emp\nOrder by 2 Desc"},
    {"ORDERS names and a subquery sort stay",
     false,
     "select order_id from orders\nwhere x in (select a from b order by a)",
     1,
     false,
     "select order_id from orders\nwhere x in (select a from b order by a)\nOrder by 1 Asc"},
    {"a comment mentioning order by stays",
     false,
     "select * from emp -- order by sal\nwhere deptno = 10",
     3,
     false,
     "select * from emp -- order by sal\nwhere deptno = 10\nOrder by 3 Asc"},
    {"for update stays last",
     false,
     "select * from emp order by 1 for update",
     2,
     false,
     "select * from emp Order by 2 Asc for update"},
    {"a typed semicolon stays last",
     false,
     "select * from emp order by 1;",
     2,
     false,
     "select * from emp Order by 2 Asc;"},
    {"sort of the last block of a union",
     false,
     "select a from t union select b from u order by 1",
     1,
     true,
     "select a from t union select b from u Order by 1 Desc"},
    {"add goes after the last key of a two line clause",
     true,
     "select * from emp order by deptno,\n  ename",
     3,
     true,
     "select * from emp order by deptno,\n  ename, 3 Desc"},
    {"add without a clause starts one",
     true,
     "select * from emp;\n",
     1,
     false,
     "select * from emp\nOrder by 1 Asc;"},
};

class Sort : public ::testing::TestWithParam<SortCase> { };

TEST_P(Sort, RewritesOnlyTheClause)
{
    const SortCase &c = GetParam();
    const QString sql = QString::fromUtf8(c.sql);
    // The same position and direction go to whichever rewrite the case names, so one test body
    // covers both.
    const QString out = c.add ? addToOrderBy(sql, c.position, c.descending)
                              : newOrderBy(sql, c.position, c.descending);
    EXPECT_EQ(out.toStdString(), c.expected);
}

// Test names are built from the case index and its name, so each generated test reads as the
// behaviour it checks.
INSTANTIATE_TEST_SUITE_P(Queries, Sort, ::testing::ValuesIn(kSorts),
                         [](const auto &c) { return testnames::caseName(c.index, c.param.name); });

} // namespace
