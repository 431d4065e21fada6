// The query text scan behind datasets and sortable grids: which table a
// query's changes go to, and which sort clause a title click replaces.
#include "orvix/access/sqlscan.h"

#include <gtest/gtest.h>

using namespace orvix;

TEST(SqlScan, UpdatingTableAndAlias)
{
    struct Case {
        const char *sql;
        const char *table;
        const char *alias;
    };
    const Case cases[] = {
        {"select * from emp", "EMP", ""},
        {"SELECT e.rowid, e.* FROM scott.emp e WHERE e.deptno = 10", "SCOTT.EMP", "E"},
        {"select * from emp where sal > 0", "EMP", ""},
        {"select * from emp order by 1", "EMP", ""},
        {"select * from emp for update", "EMP", ""},
        {"select * from emp start with mgr is null connect by prior empno = mgr", "EMP", ""},
        {"select deptno from emp group by deptno", "EMP", ""},
        {"select * from emp minus select * from emp", "EMP", ""},
        {"select * from emp, dept", "EMP", ""},
        // An inline view sends the search inside it.
        {"select * from (select * from dept d) v where v.deptno = 10", "DEPT", "D"},
        {"select x.* from(select * from (select * from bonus) b) x", "BONUS", ""},
        // Quoted names keep their case.
        {"select * from \"Mixed Tab\" m", "\"Mixed Tab\"", "M"},
        {"select * from scott.\"emp\"", "SCOTT.\"emp\"", ""},
        {"select * from \"EMP\" \"e\"", "EMP", "\"e\""},
        // FROM inside literals, comments and select-list subqueries is not it.
        {"select 'from x' a, /* from y */ b -- from z\n from dept", "DEPT", ""},
        {"select (select max(sal) from emp) m, d.* from dept d", "DEPT", "D"},
        {"select sysdate from dual", "DUAL", ""},
        {"select sysdate", "", ""},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const sqlscan::UpdatingTable t = sqlscan::updatingTable(QString::fromUtf8(c.sql));
        EXPECT_EQ(t.table, QString::fromUtf8(c.table));
        EXPECT_EQ(t.alias, QString::fromUtf8(c.alias));
    }
}

TEST(SqlScan, SortReplacesOnlyTheOuterTrailingOrderBy)
{
    struct Case {
        const char *sql;
        int position;
        bool descending;
        const char *expected;
        const char *previous;
    };
    const Case cases[] = {
        {"select * from emp", 2, false, "select * from emp\norder by 2", ""},
        {"select * from emp\nORDER BY ename",
         3,
         true,
         "select * from emp\norder by 3 desc",
         "order by ename"},
        {"select * from emp order by 1 desc\n",
         1,
         false,
         "select * from emp\norder by 1",
         "order by 1 desc"},
        // Inside a subquery, a literal or a comment: kept.
        {"select * from (select * from emp order by sal)",
         1,
         false,
         "select * from (select * from emp order by sal)\norder by 1",
         ""},
        {"select 'order by x' t from dual",
         1,
         false,
         "select 'order by x' t from dual\norder by 1",
         ""},
        {"select a from t -- order by a",
         1,
         true,
         "select a from t -- order by a\norder by 1 desc",
         ""},
        {"select a /* order by a */ from t",
         1,
         false,
         "select a /* order by a */ from t\norder by 1",
         ""},
        {"select a from t where b in (select c from u order by c) order by a",
         1,
         false,
         "select a from t where b in (select c from u order by c)\norder by 1",
         "order by a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        QString previous = QStringLiteral("unset");
        EXPECT_EQ(
            sqlscan::replaceOrderBy(QString::fromUtf8(c.sql), c.position, c.descending, &previous),
            QString::fromUtf8(c.expected));
        EXPECT_EQ(previous, QString::fromUtf8(c.previous));
    }
}

TEST(SqlScan, IdentifiersAreQuotedUnlessPlain)
{
    EXPECT_EQ(sqlscan::quoteIdentifier(QStringLiteral("ENAME")), QStringLiteral("ENAME"));
    EXPECT_EQ(sqlscan::quoteIdentifier(QStringLiteral("SYS$X#1")), QStringLiteral("SYS$X#1"));
    EXPECT_EQ(sqlscan::quoteIdentifier(QStringLiteral("Mixed Name")),
              QStringLiteral("\"Mixed Name\""));
    EXPECT_EQ(sqlscan::quoteIdentifier(QStringLiteral("ename")), QStringLiteral("\"ename\""));
    EXPECT_EQ(sqlscan::quoteIdentifier(QStringLiteral("SELECT")), QStringLiteral("\"SELECT\""));
    EXPECT_EQ(sqlscan::quoteIdentifier(QStringLiteral("1ST")), QStringLiteral("\"1ST\""));
}
