// Oracle 8i's analytic functions through OCI, on the SCOTT tables: each
// expected value worked out by hand from the demo rows, and the errors Oracle
// gives where the window clause or the place of the call is wrong.
#include <gtest/gtest.h>

#include <string>

#include "oci_client.h"
#include "sql_case_table.h"

using namespace ocitest;

namespace {

class OciAnalytic : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
    }
    Connection c;
};

}  // namespace

TEST_F(OciAnalytic, RankingFunctions) {
    const SqlCase cases[] = {
        {"SELECT ename, ROW_NUMBER() OVER (PARTITION BY deptno ORDER BY sal DESC, ename) rn FROM emp "
         "WHERE deptno = 30 ORDER BY rn",
         "BLAKE|1\nALLEN|2\nTURNER|3\nMARTIN|4\nWARD|5\nJAMES|6\n"},
        {"SELECT ename, RANK() OVER (ORDER BY sal DESC), DENSE_RANK() OVER (ORDER BY sal DESC) FROM emp "
         "WHERE deptno = 20 ORDER BY sal DESC, ename",
         "FORD|1|1\nSCOTT|1|1\nJONES|3|2\nADAMS|4|3\nSMITH|5|4\n"},
        {"SELECT ename, PERCENT_RANK() OVER (ORDER BY sal) FROM emp WHERE deptno = 10 ORDER BY sal",
         "MILLER|0\nCLARK|.5\nKING|1\n"},
        {"SELECT ename, CUME_DIST() OVER (ORDER BY sal) FROM emp WHERE deptno = 20 ORDER BY sal, ename",
         "SMITH|.2\nADAMS|.4\nJONES|.6\nFORD|1\nSCOTT|1\n"},
        {"SELECT t, COUNT(*) FROM (SELECT NTILE(4) OVER (ORDER BY sal, ename) t FROM emp) GROUP BY t ORDER BY t",
         "1|4\n2|4\n3|3\n4|3\n"},
        {"SELECT ename, NTILE(2) OVER (PARTITION BY deptno ORDER BY sal) FROM emp WHERE deptno = 10 ORDER BY sal",
         "MILLER|1\nCLARK|1\nKING|2\n"},
        // NULLs sort high: last ascending, first descending.
        {"SELECT ename, RANK() OVER (ORDER BY comm DESC) FROM emp WHERE deptno = 30 ORDER BY 2, 1",
         "BLAKE|1\nJAMES|1\nMARTIN|3\nWARD|4\nALLEN|5\nTURNER|6\n"},
        {"SELECT ename, RANK() OVER (ORDER BY comm) FROM emp WHERE deptno = 30 ORDER BY 2, 1",
         "TURNER|1\nALLEN|2\nWARD|3\nMARTIN|4\nBLAKE|5\nJAMES|5\n"},
        {"SELECT ename, RANK() OVER (ORDER BY comm NULLS FIRST) FROM emp WHERE deptno = 30 ORDER BY 2, 1",
         "BLAKE|1\nJAMES|1\nTURNER|3\nALLEN|4\nWARD|5\nMARTIN|6\n"},
        {"SELECT ename, ROUND(RATIO_TO_REPORT(sal) OVER (PARTITION BY deptno), 4) FROM emp WHERE deptno = 10 "
         "ORDER BY sal DESC",
         "KING|.5714\nCLARK|.28\nMILLER|.1486\n"},
        {"SELECT ename, LAG(ename) OVER (ORDER BY hiredate), LEAD(sal, 1, 0) OVER (ORDER BY hiredate), "
         "LAG(sal, 2) OVER (ORDER BY hiredate) FROM emp WHERE deptno = 10 ORDER BY hiredate",
         "CLARK|<null>|5000|<null>\nKING|CLARK|1300|<null>\nMILLER|KING|0|2450\n"},
        {"SELECT ename, FIRST_VALUE(ename) OVER (PARTITION BY deptno ORDER BY sal), "
         "LAST_VALUE(ename) OVER (ORDER BY sal), "
         "LAST_VALUE(ename) OVER (ORDER BY sal ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) "
         "FROM emp WHERE deptno = 10 ORDER BY sal",
         "MILLER|MILLER|MILLER|KING\nCLARK|MILLER|CLARK|KING\nKING|MILLER|KING|KING\n"},
    };
    expectCases(c, cases);
}

TEST_F(OciAnalytic, AggregatesOverWindows) {
    const SqlCase cases[] = {
        {"SELECT DISTINCT deptno, COUNT(*) OVER (PARTITION BY deptno), MAX(sal) OVER (PARTITION BY deptno), "
         "MIN(ename) OVER (PARTITION BY deptno) FROM emp ORDER BY 1",
         "10|3|5000|CLARK\n20|5|3000|ADAMS\n30|6|2850|ALLEN\n"},
        {"SELECT ename, SUM(sal) OVER (ORDER BY empno) FROM emp WHERE deptno = 10 ORDER BY empno",
         "CLARK|2450\nKING|7450\nMILLER|8750\n"},
        // The default window is RANGE: peers of the current row count in.
        {"SELECT ename, SUM(sal) OVER (ORDER BY sal) FROM emp WHERE deptno = 20 ORDER BY sal, ename",
         "SMITH|800\nADAMS|1900\nJONES|4875\nFORD|10875\nSCOTT|10875\n"},
        {"SELECT ename, SUM(sal) OVER (ORDER BY sal, ename ROWS UNBOUNDED PRECEDING) FROM emp WHERE deptno = 20 "
         "ORDER BY sal, ename",
         "SMITH|800\nADAMS|1900\nJONES|4875\nFORD|7875\nSCOTT|10875\n"},
        {"SELECT ename, SUM(sal) OVER (ORDER BY empno ROWS BETWEEN 1 PRECEDING AND 1 FOLLOWING) FROM emp "
         "WHERE deptno = 10 ORDER BY empno",
         "CLARK|7450\nKING|8750\nMILLER|6300\n"},
        {"SELECT ename, COUNT(*) OVER (ORDER BY empno ROWS BETWEEN CURRENT ROW AND UNBOUNDED FOLLOWING) FROM emp "
         "WHERE deptno = 10 ORDER BY empno",
         "CLARK|3\nKING|2\nMILLER|1\n"},
        {"SELECT ename, SUM(sal) OVER (ORDER BY sal RANGE 500 PRECEDING) FROM emp WHERE deptno = 30 "
         "ORDER BY sal, ename",
         "JAMES|950\nMARTIN|3450\nWARD|3450\nTURNER|4000\nALLEN|5600\nBLAKE|2850\n"},
        {"SELECT ename, SUM(sal) OVER (ORDER BY sal RANGE BETWEEN 100 FOLLOWING AND 300 FOLLOWING) FROM emp "
         "WHERE deptno = 30 ORDER BY sal, ename",
         "JAMES|2500\nMARTIN|1500\nWARD|1500\nTURNER|1600\nALLEN|<null>\nBLAKE|<null>\n"},
        // RANGE over a DATE counts days.
        {"SELECT ename, COUNT(*) OVER (ORDER BY hiredate RANGE 90 PRECEDING) FROM emp WHERE deptno = 30 "
         "ORDER BY hiredate",
         "ALLEN|1\nWARD|2\nBLAKE|3\nTURNER|1\nMARTIN|2\nJAMES|3\n"},
        {"SELECT DISTINCT job, AVG(sal) OVER (PARTITION BY job) FROM emp WHERE job IN ('CLERK', 'SALESMAN') "
         "ORDER BY 1",
         "CLERK|1037.5\nSALESMAN|1400\n"},
        {"SELECT v, s FROM (SELECT empno, ROUND(VARIANCE(sal) OVER (PARTITION BY deptno)) v, "
         "ROUND(STDDEV(sal) OVER (PARTITION BY deptno), 2) s FROM emp) WHERE empno = 7839",
         "3585833|1893.63\n"},
        // A sliding window takes rows out of the variance again.
        {"SELECT ename, VARIANCE(sal) OVER (ORDER BY empno ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM emp "
         "WHERE deptno = 10 ORDER BY empno",
         "CLARK|0\nKING|3251250\nMILLER|6845000\n"},
        // Over groups: the aggregate belongs to the group, the window runs over the groups.
        {"SELECT deptno, SUM(sal), RANK() OVER (ORDER BY SUM(sal) DESC) FROM emp GROUP BY deptno ORDER BY 3",
         "20|10875|1\n30|9400|2\n10|8750|3\n"},
        {"SELECT deptno, SUM(SUM(sal)) OVER (ORDER BY deptno) FROM emp GROUP BY deptno ORDER BY 1",
         "10|8750\n20|19625\n30|29025\n"},
        {"SELECT SUM(SUM(sal)) OVER () FROM emp", "29025\n"},
        {"SELECT ename FROM emp WHERE deptno = 10 ORDER BY ROW_NUMBER() OVER (ORDER BY sal DESC)",
         "KING\nCLARK\nMILLER\n"},
    };
    expectCases(c, cases);
}

TEST_F(OciAnalytic, TopNAndPagingInInlineViews) {
    const SqlCase cases[] = {
        {"SELECT ename, sal FROM (SELECT ename, sal, RANK() OVER (ORDER BY sal DESC) r FROM emp) WHERE r <= 3 "
         "ORDER BY sal DESC, ename",
         "KING|5000\nFORD|3000\nSCOTT|3000\n"},
        {"SELECT deptno, ename FROM (SELECT deptno, ename, ROW_NUMBER() OVER (PARTITION BY deptno ORDER BY sal DESC, "
         "ename) rn FROM emp) WHERE rn = 1 ORDER BY deptno",
         "10|KING\n20|FORD\n30|BLAKE\n"},
        {"SELECT ename FROM (SELECT ename, ROW_NUMBER() OVER (ORDER BY empno) rn FROM emp) WHERE rn BETWEEN 4 AND 6 "
         "ORDER BY rn",
         "JONES\nMARTIN\nBLAKE\n"},
        {"SELECT ename, rnum FROM (SELECT a.*, ROWNUM rnum FROM (SELECT ename FROM emp ORDER BY empno) a "
         "WHERE ROWNUM <= 6) WHERE rnum >= 4",
         "JONES|4\nMARTIN|5\nBLAKE|6\n"},
        {"SELECT COUNT(*) FROM (SELECT ename, DENSE_RANK() OVER (ORDER BY sal DESC) dr FROM emp) WHERE dr <= 3", "4\n"},
    };
    expectCases(c, cases);
}

TEST_F(OciAnalytic, MisplacedAndMalformedWindowsAreRefused) {
    const SqlCase cases[] = {
        {"SELECT ename FROM emp WHERE ROW_NUMBER() OVER (ORDER BY sal) = 1", 30483},
        {"SELECT COUNT(*) FROM emp GROUP BY RANK() OVER (ORDER BY deptno)", 30483},
        {"SELECT deptno FROM emp GROUP BY deptno HAVING RANK() OVER (ORDER BY deptno) = 1", 30483},
        {"SELECT SUM(SUM(sal) OVER ()) OVER () FROM emp", 30483},
        {"SELECT ename FROM emp START WITH RANK() OVER (ORDER BY sal) = 1 CONNECT BY PRIOR empno = mgr", 30483},
        {"UPDATE emp SET sal = RANK() OVER (ORDER BY sal)", 30483},
        {"DELETE FROM emp WHERE ROW_NUMBER() OVER (ORDER BY sal) = 1", 30483},
        {"SELECT ROW_NUMBER() FROM emp", 30484},
        {"SELECT ename FROM emp WHERE LAG(sal) = 1", 30484},
        {"SELECT RANK() OVER (PARTITION BY deptno) FROM emp", 30485},
        {"SELECT LAG(sal) OVER () FROM emp", 30485},
        {"SELECT SUM(sal) OVER (ROWS UNBOUNDED PRECEDING) FROM emp", 30485},
        {"SELECT RATIO_TO_REPORT(sal) OVER (ORDER BY sal) FROM emp", 30487},
        {"SELECT SUM(sal) OVER (ORDER BY sal ROWS BETWEEN UNBOUNDED FOLLOWING AND CURRENT ROW) FROM emp", 30486},
        {"SELECT SUM(sal) OVER (ORDER BY sal ROWS BETWEEN CURRENT ROW AND 1 PRECEDING) FROM emp", 30486},
        {"SELECT SUM(sal) OVER (ORDER BY sal ROWS BETWEEN 1 FOLLOWING AND CURRENT ROW) FROM emp", 30486},
        {"SELECT SUM(sal) OVER (ORDER BY sal ROWS 1 FOLLOWING) FROM emp", 30486},
        {"SELECT SUM(sal) OVER (ORDER BY sal, empno RANGE 1 PRECEDING) FROM emp", 30486},
        {"SELECT SUM(sal) OVER (ORDER BY ename RANGE 1 PRECEDING) FROM emp", 902},
        {"SELECT SUM(sal) OVER (ORDER BY sal ROWS -1 PRECEDING) FROM emp", 1428},
        {"SELECT RANK() OVER (ORDER BY sal ROWS UNBOUNDED PRECEDING) FROM emp", 907},
        {"SELECT deptno, SUM(sal) OVER () FROM emp GROUP BY deptno", 979},
        {"SELECT LAG() OVER (ORDER BY sal) FROM emp", 909},
        {"SELECT NTILE(2, 3) OVER (ORDER BY sal) FROM emp", 909},
        {"SELECT NTILE(0) OVER (ORDER BY sal) FROM emp", 1428},
        {"SELECT NOSUCH(sal) OVER (ORDER BY sal) FROM emp", 904},
        {"SELECT SUM(sal) OVER (ORDER BY nosuch) FROM emp", 904},
        {"SELECT SUM(sal) OVER (ORDER BY FROM emp", 936},
        {"SELECT SUM(sal) OVER (ORDER sal) FROM emp", 924},
        {"SELECT SUM(sal) OVER (PARTITION deptno) FROM emp", 924},
        {"SELECT SUM(sal) OVER (ORDER BY sal ROWS BETWEEN 1 PRECEDING) FROM emp", 905},
        {"SELECT SUM(sal) OVER (ORDER BY sal ROWS UNBOUNDED) FROM emp", 905},
        {"SELECT SUM(sal) OVER (ORDER BY sal ROWS BETWEEN 1 PRECEDING AND) FROM emp", 936},
        {"SELECT SUM(sal) OVER (ORDER BY sal FROM emp", 907},
        {"SELECT SUM(sal) OVER ( FROM emp", 907},
    };
    expectCases(c, cases);
    // Deeply nested windows and window arguments end in an error, not a crash.
    std::string deep = "SELECT ";
    for (int i = 0; i < 3000; ++i) deep += "SUM(";
    deep += "sal";
    for (int i = 0; i < 3000; ++i) deep += ") OVER (ORDER BY sal)";
    deep += " FROM emp";
    EXPECT_EQ(c.run(deep).code, 3095);
    std::string order = "SELECT SUM(sal) OVER (ORDER BY ";
    for (int i = 0; i < 50000; ++i) order += "(";
    order += "sal";
    for (int i = 0; i < 50000; ++i) order += ")";
    order += ") FROM emp";
    EXPECT_EQ(c.run(order).code, 3095);
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM emp"), "14");
}
