// Query forms users type into a worksheet, through OCI on the SCOTT tables:
// ANSI joins, COALESCE and NULLIF, ROLLUP and CUBE with GROUPING, NULLS
// FIRST/LAST, CASE in every clause, scalar subqueries, quantified and
// multi-column comparisons, set operators ordered by position, SAMPLE.
#include <gtest/gtest.h>

#include <string>

#include "oci_client.h"
#include "sql_case_table.h"

using namespace ocitest;

namespace {

class OciQueryForms : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        // A fatal failure in SetUp makes gtest skip the test body, and the streamed errorText()
        // shows why the logon failed.
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
    }
    Connection c;
};

}  // namespace

// The outer-join cases count e.empno rather than rows, so OPERATIONS shows 0: its one
// NULL-extended row has no empno. LEFT and RIGHT forms list the same four departments because dept
// is the preserved side in both. In the FULL join KING matches 10, SMITH's department 20 is
// missing from the right input and 40 has no employee; ORDER BY 1 puts the NULL name last.
TEST_F(OciQueryForms, AnsiJoins) {
    // Each case pairs a statement with either its expected rows, written with "|" between columns,
    // "\n" after each row and <null> for NULL, or the Oracle error number it must raise. CROSS
    // JOIN gives 14 × 4 = 56 rows. In the mixed comma and JOIN form salgrade joins dept first,
    // each department number matching grade × 10, and the WHERE then keeps each of the 14
    // employees once. Qualifying a USING or NATURAL column is expected to fail, as is USING empno,
    // which dept lacks.
    const SqlCase cases[] = {
        {"SELECT e.ename, d.dname FROM emp e INNER JOIN dept d ON e.deptno = d.deptno WHERE e.sal > 2900 "
         "ORDER BY e.sal DESC, e.ename",
         "KING|ACCOUNTING\nFORD|RESEARCH\nSCOTT|RESEARCH\nJONES|RESEARCH\n"},
        {"SELECT d.dname, COUNT(e.empno) FROM dept d LEFT OUTER JOIN emp e ON d.deptno = e.deptno "
         "GROUP BY d.dname ORDER BY 1",
         "ACCOUNTING|3\nOPERATIONS|0\nRESEARCH|5\nSALES|6\n"},
        {"SELECT d.dname, COUNT(e.empno) FROM emp e RIGHT JOIN dept d ON d.deptno = e.deptno GROUP BY d.dname "
         "ORDER BY 1",
         "ACCOUNTING|3\nOPERATIONS|0\nRESEARCH|5\nSALES|6\n"},
        {"SELECT e.ename, d.deptno FROM (SELECT ename, deptno FROM emp WHERE empno IN (7839, 7369)) e "
         "FULL OUTER JOIN (SELECT deptno FROM dept WHERE deptno IN (10, 40)) d ON e.deptno = d.deptno ORDER BY 1",
         "KING|10\nSMITH|<null>\n<null>|40\n"},
        // A condition in ON of an outer join filters the joined rows, not the result.
        {"SELECT d.dname, e.ename FROM dept d LEFT JOIN emp e ON e.deptno = d.deptno AND e.job = 'PRESIDENT' "
         "ORDER BY 1",
         "ACCOUNTING|KING\nOPERATIONS|<null>\nRESEARCH|<null>\nSALES|<null>\n"},
        {"SELECT e.ename, m.ename FROM emp e LEFT JOIN emp m ON e.mgr = m.empno WHERE e.deptno = 10 ORDER BY 1",
         "CLARK|KING\nKING|<null>\nMILLER|CLARK\n"},
        {"SELECT e.ename, d.dname, s.grade FROM emp e JOIN dept d ON e.deptno = d.deptno "
         "JOIN salgrade s ON e.sal BETWEEN s.losal AND s.hisal WHERE e.ename = 'SCOTT'",
         "SCOTT|RESEARCH|4\n"},
        {"SELECT deptno, dname, COUNT(*) FROM emp JOIN dept USING (deptno) GROUP BY deptno, dname ORDER BY deptno",
         "10|ACCOUNTING|3\n20|RESEARCH|5\n30|SALES|6\n"},
        // The USING column comes first in *, once.
        {"SELECT * FROM emp JOIN dept USING (deptno) WHERE empno = 7839",
         "10|7839|KING|PRESIDENT|<null>|17-NOV-81|5000|<null>|ACCOUNTING|NEW YORK\n"},
        // A FULL join's USING column is the value of whichever side has one.
        {"SELECT deptno, e.ename FROM (SELECT ename, deptno FROM emp WHERE empno IN (7839, 7369)) e "
         "FULL JOIN (SELECT deptno FROM dept WHERE deptno IN (10, 40)) d USING (deptno) ORDER BY deptno",
         "10|KING\n20|SMITH\n40|<null>\n"},
        {"SELECT dname, ename FROM emp NATURAL JOIN dept WHERE empno = 7839", "ACCOUNTING|KING\n"},
        {"SELECT COUNT(*) FROM emp NATURAL LEFT JOIN dept", "14\n"},
        {"SELECT COUNT(*) FROM emp CROSS JOIN dept", "56\n"},
        {"SELECT COUNT(*) FROM emp e, dept d JOIN salgrade s ON d.deptno = s.grade * 10 WHERE e.deptno = d.deptno",
         "14\n"},
        {"SELECT e.deptno FROM emp e JOIN dept d USING (deptno)", 25154},
        {"SELECT emp.deptno FROM emp NATURAL JOIN dept", 25155},
        {"SELECT ename FROM emp JOIN dept USING (nosuch)", 904},
        {"SELECT ename FROM emp JOIN dept USING (empno)", 904},
        {"SELECT deptno FROM emp JOIN dept ON emp.deptno = dept.deptno", 918},
        {"SELECT ename FROM emp JOIN dept WHERE 1 = 1", 905},
        {"SELECT ename FROM emp JOIN dept USING deptno", 906},
        {"SELECT ename FROM emp JOIN", 903},
        {"SELECT e.ename FROM emp e LEFT JOIN dept d ON e.deptno = d.deptno WHERE e.mgr = d.deptno(+)", 25156},
    };
    expectCases(c, cases);
}

// COALESCE returns its first non-NULL argument: SMITH (7369) has no comm, so his mgr 7902 comes
// back, ALLEN (7499) has comm 300, and KING (7839) has neither, giving 0. An empty string counts
// as NULL, so COALESCE('', NULL, 'y') is y. COUNT(NULLIF(job, 'CLERK')) skips the four clerks, 14
// − 4 = 10.
TEST_F(OciQueryForms, CoalesceAndNullif) {
    const SqlCase cases[] = {
        {"SELECT COALESCE(comm, mgr, 0) FROM emp WHERE empno IN (7369, 7499, 7839) ORDER BY empno", "7902\n300\n0\n"},
        {"SELECT COALESCE(NULL, 'x'), COALESCE('', NULL, 'y') FROM dual", "x|y\n"},
        {"SELECT NULLIF(deptno, 10), NULLIF('a', 'b') FROM dept ORDER BY deptno", "<null>|a\n20|a\n30|a\n40|a\n"},
        {"SELECT COUNT(NULLIF(job, 'CLERK')) FROM emp", "10\n"},
        {"SELECT COALESCE(1) FROM dual", 938},
        {"SELECT NULLIF(1) FROM dual", 909},
    };
    expectCases(c, cases);
}

// ROLLUP(deptno, job) adds a subtotal per department, with job NULL, and a grand total with both
// NULL: 8750 + 10875 = 19625 for departments 10 and 20. CUBE over department 10 also totals each
// job, so its three jobs give 3 detail rows, 1 department subtotal, 3 job totals and 1 grand
// total, eight rows in all.
TEST_F(OciQueryForms, RollupCubeAndGrouping) {
    // GROUPING(x) is 1 only where x was rolled up. The DECODE labels the grand total All this way
    // (8750 + 10875 + 9400 = 29025), and the mgr case tells KING's real NULL manager, GROUPING 0,
    // from the subtotal of both rows, GROUPING 1 with count 2. RANK over SUM(sal) ranks the total
    // row too, last at 4.
    const SqlCase cases[] = {
        {"SELECT deptno, job, SUM(sal) FROM emp WHERE deptno IN (10, 20) GROUP BY ROLLUP(deptno, job) "
         "ORDER BY deptno, job",
         "10|CLERK|1300\n10|MANAGER|2450\n10|PRESIDENT|5000\n10|<null>|8750\n"
         "20|ANALYST|6000\n20|CLERK|1900\n20|MANAGER|2975\n20|<null>|10875\n<null>|<null>|19625\n"},
        {"SELECT deptno, job, COUNT(*) FROM emp WHERE deptno = 10 GROUP BY CUBE(deptno, job) ORDER BY 1, 2",
         "10|CLERK|1\n10|MANAGER|1\n10|PRESIDENT|1\n10|<null>|3\n"
         "<null>|CLERK|1\n<null>|MANAGER|1\n<null>|PRESIDENT|1\n<null>|<null>|3\n"},
        {"SELECT DECODE(GROUPING(deptno), 1, 'All', deptno), SUM(sal) FROM emp GROUP BY ROLLUP(deptno) "
         "ORDER BY GROUPING(deptno), deptno",
         "10|8750\n20|10875\n30|9400\nAll|29025\n"},
        {"SELECT deptno, job, GROUPING(deptno), GROUPING(job) FROM emp WHERE deptno = 10 "
         "GROUP BY CUBE(deptno, job) HAVING GROUPING(job) = 1 ORDER BY 1",
         "10|<null>|0|1\n<null>|<null>|1|1\n"},
        {"SELECT deptno, job, SUM(sal) FROM emp WHERE deptno = 10 GROUP BY deptno, ROLLUP(job) ORDER BY 2",
         "10|CLERK|1300\n10|MANAGER|2450\n10|PRESIDENT|5000\n10|<null>|8750\n"},
        // A group whose key is NULL in the data is told apart from the subtotal by GROUPING.
        {"SELECT mgr, GROUPING(mgr), COUNT(*) FROM emp WHERE mgr IS NULL OR mgr = 7782 GROUP BY ROLLUP(mgr) "
         "ORDER BY 2, 1",
         "7782|0|1\n<null>|0|1\n<null>|1|2\n"},
        {"SELECT deptno, SUM(sal), RANK() OVER (ORDER BY SUM(sal)) FROM emp GROUP BY ROLLUP(deptno) ORDER BY 3",
         "10|8750|1\n30|9400|2\n20|10875|3\n<null>|29025|4\n"},
        {"SELECT GROUPING(deptno) FROM emp GROUP BY deptno", 30481},
        {"SELECT deptno, ename, SUM(sal) FROM emp GROUP BY ROLLUP(deptno)", 979},
        {"SELECT deptno FROM emp GROUP BY ROLLUP()", 936},
        {"SELECT deptno FROM emp GROUP BY CUBE(deptno", 907},
    };
    expectCases(c, cases);
}

// In department 30 BLAKE and JAMES have no comm, so NULLS FIRST puts them ahead of TURNER, ALLEN,
// WARD and MARTIN in ascending comm order, with ename ordering the two NULLs; DESC NULLS LAST
// reverses the commissions and moves the NULLs to the end.
TEST_F(OciQueryForms, OrderingAndCaseEverywhere) {
    // Six employees earn at least 2000, leaving eight low. The department 10 salaries sum to 8750,
    // and COUNT of a CASE without ELSE counts only the four clerks, since every other row yields
    // NULL.
    const SqlCase cases[] = {
        {"SELECT ename FROM emp WHERE deptno = 30 ORDER BY comm NULLS FIRST, ename",
         "BLAKE\nJAMES\nTURNER\nALLEN\nWARD\nMARTIN\n"},
        {"SELECT ename FROM emp WHERE deptno = 30 ORDER BY comm DESC NULLS LAST, ename",
         "MARTIN\nWARD\nALLEN\nTURNER\nBLAKE\nJAMES\n"},
        {"SELECT ename FROM emp WHERE CASE WHEN sal > 2900 THEN 1 ELSE 0 END = 1 ORDER BY 1",
         "FORD\nJONES\nKING\nSCOTT\n"},
        {"SELECT ename FROM emp WHERE deptno = 10 ORDER BY CASE job WHEN 'PRESIDENT' THEN 0 ELSE 1 END, ename",
         "KING\nCLARK\nMILLER\n"},
        {"SELECT CASE WHEN sal >= 2000 THEN 'high' ELSE 'low' END, COUNT(*) FROM emp "
         "GROUP BY CASE WHEN sal >= 2000 THEN 'high' ELSE 'low' END ORDER BY 1",
         "high|6\nlow|8\n"},
        {"SELECT SUM(CASE WHEN deptno = 10 THEN sal END), COUNT(CASE job WHEN 'CLERK' THEN 1 END) FROM emp",
         "8750|4\n"},
        {"SELECT deptno FROM emp GROUP BY deptno HAVING SUM(CASE WHEN job = 'CLERK' THEN 1 ELSE 0 END) > 1 "
         "ORDER BY 1",
         "20\n"},
        {"UPDATE emp SET comm = CASE WHEN comm IS NULL THEN 0 ELSE comm END WHERE deptno = 10", ""},
        {"INSERT INTO bonus (ename, sal) VALUES (CASE WHEN 1 = 1 THEN 'CASE' END, CASE 2 WHEN 2 THEN 2 END)", ""},
        {"SELECT (SELECT SUM(comm) FROM emp WHERE deptno = 10), sal FROM bonus", "0|2\n"},
        {"SELECT ename FROM emp WHERE deptno = 10 AND CASE WHEN sal > 9000 THEN 1 END IS NULL ORDER BY 1",
         "CLARK\nKING\nMILLER\n"},
    };
    // Later cases read what earlier ones wrote, so their order matters: the UPDATE turns
    // department 10's NULL commissions into 0, so the scalar subquery sums to 0, and the INSERT
    // puts sal 2 into bonus, whose only row then gives 0|2.
    expectCases(c, cases);
}

// A scalar subquery in ORDER BY sorts departments by head count, 6, 5, 3 and 0. The bonus cases
// run in the listed order: KING and the top salary 5000 go in, then comm becomes the number of
// employees named KING, which is 1.
TEST_F(OciQueryForms, SubqueriesAndQuantifiedComparisons) {
    // With an empty subquery, as for department 40, < ALL holds for all 14 rows and > ANY for
    // none. NOT IN over a list holding KING's NULL mgr is never true, giving 0; dropping NULLs
    // leaves six managers and 14 − 6 = 8 others. > SOME against department 10's lowest salary,
    // 1300, keeps JONES, SCOTT and FORD of department 20.
    const SqlCase cases[] = {
        {"SELECT dname FROM dept d ORDER BY (SELECT COUNT(*) FROM emp e WHERE e.deptno = d.deptno) DESC, dname",
         "SALES\nRESEARCH\nACCOUNTING\nOPERATIONS\n"},
        {"INSERT INTO bonus (ename, sal) VALUES ((SELECT ename FROM emp WHERE empno = 7839), "
         "(SELECT MAX(sal) FROM emp))",
         ""},
        {"SELECT ename, sal FROM bonus", "KING|5000\n"},
        {"UPDATE bonus SET comm = (SELECT COUNT(*) FROM emp WHERE emp.ename = bonus.ename)", ""},
        {"SELECT comm FROM bonus", "1\n"},
        {"SELECT ename FROM emp WHERE sal = (SELECT sal FROM emp WHERE deptno = 10)", 1427},
        {"SELECT ename FROM emp WHERE sal > SOME (SELECT sal FROM emp WHERE deptno = 10) AND deptno = 20 ORDER BY 1",
         "FORD\nJONES\nSCOTT\n"},
        {"SELECT COUNT(*) FROM emp WHERE deptno = ANY (10, 20)", "8\n"},
        {"SELECT COUNT(*) FROM emp WHERE job <> ALL ('CLERK', 'SALESMAN')", "6\n"},
        {"SELECT COUNT(*) FROM emp WHERE sal >= ALL (SELECT sal FROM emp)", "1\n"},
        {"SELECT COUNT(*) FROM emp WHERE sal < ALL (SELECT sal FROM emp WHERE deptno = 40)", "14\n"},
        {"SELECT COUNT(*) FROM emp WHERE sal > ANY (SELECT sal FROM emp WHERE deptno = 40)", "0\n"},
        {"SELECT COUNT(*) FROM emp WHERE empno NOT IN (SELECT mgr FROM emp)", "0\n"},
        {"SELECT COUNT(*) FROM emp WHERE empno NOT IN (SELECT mgr FROM emp WHERE mgr IS NOT NULL)", "8\n"},
        {"SELECT ename FROM emp WHERE (deptno, job) IN ((10, 'CLERK'), (20, 'ANALYST')) ORDER BY 1",
         "FORD\nMILLER\nSCOTT\n"},
        {"SELECT COUNT(*) FROM emp WHERE (deptno, job) NOT IN ((10, 'CLERK'), (20, 'ANALYST'))", "11\n"},
        {"SELECT COUNT(*) FROM emp WHERE (deptno, job) NOT IN (SELECT deptno, job FROM emp WHERE deptno = 10)", "11\n"},
        {"SELECT ename FROM emp WHERE (deptno, sal) = (SELECT deptno, MAX(sal) FROM emp WHERE deptno = 30 "
         "GROUP BY deptno)",
         "BLAKE\n"},
        {"SELECT ename FROM emp WHERE (deptno, job) IN ((10, 'CLERK', 1))", 913},
        {"SELECT ename FROM emp WHERE (deptno, job) IN (SELECT deptno FROM dept)", 947},
    };
    // Row values compare column by column: (10, CLERK) and (20, ANALYST) pick MILLER, SCOTT and
    // FORD, leaving 11 for NOT IN. A three-value row, a one-column subquery against a pair, and =
    // against department 10's three salaries are expected to fail.
    expectCases(c, cases);
}

// With UNION ALL, position 2 sorts salaries and department numbers together: 5000, 2450, 1300,
// then 40. ORDER BY n uses the first branch's alias. INTERSECT keeps the (job, 10) pairs that also
// occur among employees earning over 2000, MANAGER and PRESIDENT; MINUS leaves 40, the department
// without employees.
TEST_F(OciQueryForms, SetOperatorsAndSample) {
    // SAMPLE returns a random subset, so these cases only check that the count stays within 0 to
    // 14. Percentages of 100 and 0 are both expected to fail, as is a percentage without
    // parentheses; ORDER BY 3 over a two-column union fails too.
    const SqlCase cases[] = {
        {"SELECT ename, sal FROM emp WHERE deptno = 10 UNION ALL SELECT dname, deptno FROM dept WHERE deptno = 40 "
         "ORDER BY 2 DESC",
         "KING|5000\nCLARK|2450\nMILLER|1300\nOPERATIONS|40\n"},
        {"SELECT ename n FROM emp WHERE deptno = 10 UNION SELECT dname FROM dept WHERE deptno = 10 ORDER BY n",
         "ACCOUNTING\nCLARK\nKING\nMILLER\n"},
        {"SELECT job, deptno FROM emp WHERE deptno = 10 INTERSECT SELECT job, deptno FROM emp WHERE sal > 2000 "
         "ORDER BY 1 DESC",
         "PRESIDENT|10\nMANAGER|10\n"},
        {"SELECT deptno FROM dept MINUS SELECT deptno FROM emp ORDER BY 1", "40\n"},
        {"SELECT ename, sal FROM emp UNION SELECT dname, deptno FROM dept ORDER BY 3", 1785},
        {"SELECT CASE WHEN COUNT(*) BETWEEN 0 AND 14 THEN 'ok' END FROM emp SAMPLE (50)", "ok\n"},
        {"SELECT CASE WHEN COUNT(*) BETWEEN 0 AND 14 THEN 'ok' END FROM emp SAMPLE BLOCK (10) e WHERE e.sal > 0",
         "ok\n"},
        {"SELECT COUNT(*) FROM emp SAMPLE (100)", 30562},
        {"SELECT COUNT(*) FROM emp SAMPLE (0)", 30562},
        {"SELECT COUNT(*) FROM emp SAMPLE 10", 933},
    };
    expectCases(c, cases);
}
