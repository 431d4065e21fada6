// Queries through compile(): results, describe and errors against the
// SCOTT demo schema.
#include <gtest/gtest.h>

#include "case_name.h"
#include "test_session.h"

using namespace orvixdb;
using namespace orvixdb::test;

namespace {

// One query case run as SCOTT, with its expected flattened result.
struct RowsCase {
    const char* sql;
    const char* rows;  // flat(): rows "|"-separated, cells ","-separated
};

// All cases share one Instance made in SetUpTestSuite and deleted in TearDownTestSuite, so the
// SCOTT data is built only once. Every case is a query, and none may change rows that another case
// counts on.
class QueryRows : public ::testing::TestWithParam<RowsCase> {
protected:
    static void SetUpTestSuite() { instance_ = new Instance(); }
    static void TearDownTestSuite() { delete instance_; }
    // Owned by the suite hooks and null outside the suite's run.
    static Instance* instance_;
};
Instance* QueryRows::instance_ = nullptr;

TEST_P(QueryRows, ReturnsOracleRows) {
    const auto& c = GetParam();
    // Declared outside the try, so the comparison below can use it.
    Result r;
    try {
        r = run(instance_->scott(), c.sql);
    } catch (const OraError& e) {
        FAIL() << c.sql << "\n  -> " << e.what();
    }
    // flat() joins rows with "|" and cells with ",", and prints a null cell as NULL.
    EXPECT_EQ(flat(r), c.rows) << c.sql;
}

// Traced values: 7 / 2 gives 3.5 and 10 / 5 prints 2; '' IS NULL holds; 's%' matches nothing
// because LIKE keeps case; the outer join (+) keeps OPERATIONS with 0; NULL sorts last ascending
// and first descending; ROWNUM > 1 never holds, since the first candidate row always gets 1 and is
// dropped; UNION ALL gives 14 + 4 = 18; AVG(DISTINCT deptno) is (10 + 20 + 30) / 3 = 20; 800 = 7 *
// 114 + 2 gives MOD 2, and 800 / 7 = 114.2857 rounds to 114.29.
const RowsCase kRows[] = {
    {"SELECT COUNT(*) FROM emp", "14"},
    {"select dname from dept where deptno = 10", "ACCOUNTING"},
    {"SELECT ename FROM emp WHERE comm IS NULL AND deptno = 10 ORDER BY ename", "CLARK|KING|MILLER"},
    {"SELECT dummy FROM dual", "X"},
    {"SELECT SOUNDEX(ename), RAWTOHEX('AB') FROM emp WHERE empno = 7839", "K520,AB"},
    {"SELECT 1 + 1, 7 / 2, 10 / 5 FROM dual", "2,3.5,2"},
    {"SELECT 'a' || NULL || 'b', NULL || NULL FROM dual", "ab,NULL"},
    {"SELECT COUNT(*) FROM dual WHERE '' IS NULL", "1"},
    {"SELECT ename FROM emp WHERE ename LIKE 'S%' ORDER BY 1", "SCOTT|SMITH"},
    {"SELECT COUNT(*) FROM emp WHERE ename LIKE 's%'", "0"},
    {"SELECT DECODE(comm, NULL, 'none', 0, 'zero', 'some') FROM emp WHERE empno IN (7369, 7844, 7499) ORDER BY empno",
     "none|some|zero"},
    {"SELECT deptno, COUNT(*), SUM(sal) FROM emp GROUP BY deptno HAVING COUNT(*) > 3 ORDER BY deptno",
     "20,5,10875|30,6,9400"},
    {"SELECT e.ename, d.dname FROM emp e, dept d WHERE e.deptno = d.deptno AND e.sal > 2900 ORDER BY e.sal DESC, e.ename",
     "KING,ACCOUNTING|FORD,RESEARCH|SCOTT,RESEARCH|JONES,RESEARCH"},
    {"SELECT d.dname, COUNT(e.empno) FROM dept d, emp e WHERE d.deptno = e.deptno(+) GROUP BY d.dname ORDER BY 1",
     "ACCOUNTING,3|OPERATIONS,0|RESEARCH,5|SALES,6"},
    {"SELECT ename FROM emp WHERE sal = (SELECT MAX(sal) FROM emp)", "KING"},
    {"SELECT ename FROM emp e WHERE sal > (SELECT AVG(sal) FROM emp WHERE deptno = e.deptno) AND deptno = 20 ORDER BY 1",
     "FORD|JONES|SCOTT"},
    {"SELECT dname FROM dept d WHERE NOT EXISTS (SELECT 1 FROM emp WHERE deptno = d.deptno)", "OPERATIONS"},
    {"SELECT dname FROM dept WHERE deptno IN (SELECT deptno FROM emp WHERE job = 'ANALYST')", "RESEARCH"},
    {"SELECT DISTINCT job FROM emp ORDER BY job", "ANALYST|CLERK|MANAGER|PRESIDENT|SALESMAN"},
    {"SELECT deptno FROM dept MINUS SELECT deptno FROM emp", "40"},
    {"SELECT deptno FROM dept INTERSECT SELECT deptno FROM emp ORDER BY 1 DESC", "30|20|10"},
    {"SELECT job FROM emp WHERE deptno = 10 UNION SELECT job FROM emp WHERE deptno = 20 ORDER BY 1",
     "ANALYST|CLERK|MANAGER|PRESIDENT"},
    {"SELECT COUNT(*) FROM (SELECT deptno FROM emp UNION ALL SELECT deptno FROM dept)", "18"},
    {"SELECT ename, comm FROM emp WHERE deptno = 30 ORDER BY comm, ename",
     "TURNER,0|ALLEN,300|WARD,500|MARTIN,1400|BLAKE,NULL|JAMES,NULL"},
    {"SELECT ename, comm FROM emp WHERE deptno = 30 ORDER BY comm DESC, ename",
     "BLAKE,NULL|JAMES,NULL|MARTIN,1400|WARD,500|ALLEN,300|TURNER,0"},
    {"SELECT ename n FROM emp WHERE deptno = 10 ORDER BY n", "CLARK|KING|MILLER"},
    {"SELECT ename FROM emp WHERE deptno = 10 ORDER BY sal * -1", "KING|CLARK|MILLER"},
    {"SELECT ROWNUM, ename FROM emp WHERE ROWNUM <= 3", "1,SMITH|2,ALLEN|3,WARD"},
    {"SELECT COUNT(*) FROM emp WHERE ROWNUM > 1", "0"},
    {"SELECT ename FROM emp WHERE deptno = 20 AND ROWNUM = 1", "SMITH"},
    {"SELECT LPAD(' ', 2 * (LEVEL - 1)) || ename FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr",
     "KING|  JONES|    SCOTT|      ADAMS|    FORD|      SMITH|  BLAKE|    ALLEN|    WARD|    MARTIN|    TURNER|    JAMES|"
     "  CLARK|    MILLER"},
    {"SELECT COUNT(*), MAX(LEVEL) FROM emp START WITH ename = 'JONES' CONNECT BY mgr = PRIOR empno", "5,3"},
    {"SELECT ename, LEVEL FROM emp START WITH empno = 7839 CONNECT BY PRIOR empno = mgr AND LEVEL <= 2 "
     "ORDER BY 2, 1",
     "KING,1|BLAKE,2|CLARK,2|JONES,2"},
    {"SELECT /*+ FULL(emp) */ COUNT(*) FROM emp", "14"},
    {"SELECT TO_CHAR(hiredate, 'YYYY-MM-DD') FROM emp WHERE empno = 7839", "1981-11-17"},
    {"SELECT ename FROM emp WHERE hiredate = '17-NOV-81'", "KING"},
    {"SELECT hiredate + 1 - hiredate, TO_CHAR(hiredate + 1/24, 'HH24:MI') FROM emp WHERE empno = 7839", "1,01:00"},
    {"SELECT COUNT(*) FROM emp WHERE deptno = '20'", "5"},
    {"SELECT NVL(comm, 0) + sal FROM emp WHERE empno = 7369", "800"},
    {"SELECT NVL2(comm, 'Y', 'N') FROM emp WHERE empno = 7844", "Y"},
    {"SELECT CASE WHEN sal > 2000 THEN 'high' ELSE 'low' END FROM emp WHERE empno = 7369", "low"},
    {"SELECT CASE deptno WHEN 10 THEN 'ten' END FROM dept ORDER BY deptno", "ten|NULL|NULL|NULL"},
    {"SELECT grade FROM salgrade, emp WHERE sal BETWEEN losal AND hisal AND ename = 'SCOTT'", "4"},
    {"SELECT AVG(DISTINCT deptno), COUNT(DISTINCT job) FROM emp", "20,5"},
    {"SELECT ename FROM emp WHERE sal > ALL (SELECT sal FROM emp WHERE deptno = 30) ORDER BY 1",
     "FORD|JONES|KING|SCOTT"},
    {"SELECT ename FROM emp WHERE job = ANY ('PRESIDENT', 'NONE')", "KING"},
    {"SELECT x FROM (SELECT ename x, sal FROM emp ORDER BY sal DESC, ename) WHERE ROWNUM <= 2", "KING|FORD"},
    {"SELECT COUNT(*) FROM emp WHERE (deptno, job) IN (SELECT deptno, 'CLERK' FROM dept)", "4"},
    {"SELECT USER FROM dual", "SCOTT"},
    {"SELECT d.deptno, (SELECT MAX(sal) + d.deptno FROM emp) FROM dept d WHERE deptno = 10", "10,5010"},
    {"SELECT SUBSTR(ename, 1, 3), LENGTH(ename), UPPER(LOWER(ename)) FROM emp WHERE empno = 7499", "ALL,5,ALLEN"},
    {"SELECT MOD(sal, 7), ROUND(sal / 7, 2), TRUNC(sal / 7) FROM emp WHERE empno = 7369", "2,114.29,114"},
    {"SELECT empno FROM emp WHERE ename = 'KING' FOR UPDATE", "7839"},
    {"SELECT deptno, dname FROM dept WHERE deptno < 30 ORDER BY 2 DESC", "20,RESEARCH|10,ACCOUNTING"},
    {"SELECT COUNT(*) FROM all_users WHERE username IN ('SYS', 'SYSTEM', 'SCOTT')", "3"},
    {"SELECT object_name FROM user_objects WHERE object_type = 'TABLE' ORDER BY 1", "BONUS|DEPT|EMP|SALGRADE"},
    {"SELECT column_name, data_type, data_length, data_precision, data_scale, nullable FROM user_tab_columns "
     "WHERE table_name = 'EMP' AND column_id IN (1, 2, 6)",
     "EMPNO,NUMBER,22,4,0,N|ENAME,VARCHAR2,10,NULL,NULL,Y|SAL,NUMBER,22,7,2,Y"},
    {"SELECT table_name FROM user_tables ORDER BY 1", "BONUS|DEPT|EMP|SALGRADE"},
    {"SELECT COUNT(*) FROM all_synonyms WHERE synonym_name = 'DUAL' AND owner = 'PUBLIC'", "1"},
};
// Case names come from the index and the SQL.
INSTANTIATE_TEST_SUITE_P(Scott, QueryRows, ::testing::ValuesIn(kRows),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.sql); });

}  // namespace

namespace {

// ---- describe ----

struct DescribeCase {
    const char* sql;
    // Zero-based index into the compiled statement's columns.
    int column;
    const char* name;
    // One of the type constants such as kNumber, compared with ColumnInfo::oraType.
    int type;
    int size;
    int precision;
    // Scale -127 with precision 0 marks a NUMBER with no declared precision or scale, as for
    // sal*12 and COUNT(*).
    int scale;
    bool nullable;
};

// Shares one Instance across the whole suite, like QueryRows.
class Describe : public ::testing::TestWithParam<DescribeCase> {
protected:
    static void SetUpTestSuite() { instance_ = new Instance(); }
    static void TearDownTestSuite() { delete instance_; }
    static Instance* instance_;
};
Instance* Describe::instance_ = nullptr;

TEST_P(Describe, ReportsOracleTypes) {
    const auto& c = GetParam();
    // Only compiles the statement and reads its column descriptions.
    auto st = compile(instance_->scott(), c.sql);
    // This ASSERT guards the index, so columns()[c.column] below never reads past the end.
    ASSERT_GT(st->columns().size(), static_cast<size_t>(c.column)) << c.sql;
    const ColumnInfo& col = st->columns()[c.column];
    EXPECT_EQ(col.name, c.name) << c.sql;
    EXPECT_EQ(col.oraType, c.type) << c.sql;
    EXPECT_EQ(col.dataSize, c.size) << c.sql;
    EXPECT_EQ(col.precision, c.precision) << c.sql;
    EXPECT_EQ(col.scale, c.scale) << c.sql;
    EXPECT_EQ(col.nullable, c.nullable) << c.sql;
}

// EMPNO is NUMBER 22 bytes with precision 4; 'ABC' is a CHAR of 3 and is not nullable; ename ||
// job is 10 + 9 = 19 bytes; NVL(comm, 0) is not nullable although COMM is; a quoted alias keeps
// its case; t.ROWID takes column 0, so EMPNO is at 1 and ENAME at 2; the UNION takes its column
// name from the first branch.
const DescribeCase kDescribe[] = {
    {"SELECT * FROM emp", 0, "EMPNO", kNumber, 22, 4, 0, false},
    {"SELECT * FROM emp", 1, "ENAME", kVarchar2, 10, 0, 0, true},
    {"SELECT * FROM emp", 4, "HIREDATE", kDate, 7, 0, 0, true},
    {"SELECT * FROM emp", 5, "SAL", kNumber, 22, 7, 2, true},
    {"SELECT sal*12 FROM emp", 0, "SAL*12", kNumber, 22, 0, -127, true},
    {"SELECT sal * 12 annual FROM emp", 0, "ANNUAL", kNumber, 22, 0, -127, true},
    {"SELECT COUNT(*) FROM emp", 0, "COUNT(*)", kNumber, 22, 0, -127, false},
    {"SELECT 'ABC' FROM dual", 0, "'ABC'", kChar, 3, 0, 0, false},
    {"SELECT e.ename \"Name\" FROM emp e", 0, "Name", kVarchar2, 10, 0, 0, true},
    {"SELECT SYSDATE FROM dual", 0, "SYSDATE", kDate, 7, 0, 0, false},
    {"SELECT ename || job FROM emp", 0, "ENAME||JOB", kVarchar2, 19, 0, 0, true},
    {"SELECT TO_CHAR(hiredate, 'YYYY') FROM emp", 0, "TO_CHAR(HIREDATE,'YYYY')", kVarchar2, 75, 0, 0, true},
    {"SELECT NVL(comm, 0) FROM emp", 0, "NVL(COMM,0)", kNumber, 22, 0, -127, false},
    {"SELECT MAX(ename) FROM emp", 0, "MAX(ENAME)", kVarchar2, 10, 0, 0, true},
    {"SELECT ROWID FROM emp", 0, "ROWID", kRowid, 18, 0, 0, false},
    {"SELECT t.ROWID, t.* FROM emp t", 0, "ROWID", kRowid, 18, 0, 0, false},
    {"SELECT t.ROWID, t.* FROM emp t", 2, "ENAME", kVarchar2, 10, 0, 0, true},
    {"SELECT 2e3 FROM dual", 0, "2E3", kNumber, 22, 0, -127, false},
    {"SELECT dname FROM dept UNION SELECT ename FROM emp", 0, "DNAME", kVarchar2, 14, 0, 0, true},
    {"SELECT * FROM salgrade", 0, "GRADE", kNumber, 22, 0, -127, true},
    {"SELECT username FROM all_users", 0, "USERNAME", kVarchar2, 30, 0, 0, false},
};
INSTANTIATE_TEST_SUITE_P(Scott, Describe, ::testing::ValuesIn(kDescribe),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.sql, c.param.column); });

// ---- errors and their offsets ----

struct ErrorCase {
    const char* sql;
    const char* error;  // full "ORA-nnnnn: text"
    int offset;         // -1: not checked
};

// Shares one Instance across the whole suite, like the other two.
class QueryErrors : public ::testing::TestWithParam<ErrorCase> {
protected:
    static void SetUpTestSuite() { instance_ = new Instance(); }
    static void TearDownTestSuite() { delete instance_; }
    static Instance* instance_;
};
Instance* QueryErrors::instance_ = nullptr;

TEST_P(QueryErrors, ReportsOracleError) {
    const auto& c = GetParam();
    // fails() runs the statement and returns the error text and its offset, with an empty text
    // when it succeeds.
    Failure f = fails(instance_->scott(), c.sql);
    EXPECT_EQ(f.text, c.error) << c.sql;
    // The text is always checked, but the offset only when the case gives 0 or more.
    if (c.offset >= 0) {
        EXPECT_EQ(f.offset, c.offset) << c.sql;
    }
}

// Offsets are zero-based character positions: in "SELECT * FROM nosuch" 14 is where nosuch starts,
// in "SELECT * FROM emp;" 17 is the semicolon, and in the unterminated string case 36 is the
// opening quote. SCOTT holds no catalog role, so DBA_ views, V$ views and SYS tables are reported
// as not existing. Errors found while rows are computed, such as division by zero, carry -1 and
// skip the offset check.
const ErrorCase kErrors[] = {
    {"SELECT * FROM nosuch", "ORA-00942: table or view does not exist", 14},
    {"SELECT nosuch FROM emp", "ORA-00904: invalid column name", 7},
    {"SELECT ename FROM emp WHERE x.y = 1", "ORA-00904: invalid column name", 28},
    {"SELECT ename emp", "ORA-00923: FROM keyword not found where expected", 16},
    {"SELECT ename, FROM emp", "ORA-00936: missing expression", 14},
    {"SELECT * FROM emp;", "ORA-00911: invalid character", 17},
    {"SELECT * FROM emp WHERE", "ORA-00936: missing expression", 23},
    {"SELECT * FROM emp x y", "ORA-00933: SQL command not properly ended", 20},
    {"FOO BAR", "ORA-00900: invalid SQL statement", 0},
    {"SELECT deptno FROM emp, dept", "ORA-00918: column ambiguously defined", 7},
    {"SELECT deptno, COUNT(*) FROM emp", "ORA-00937: not a single-group group function", 7},
    {"SELECT job, COUNT(*) FROM emp GROUP BY deptno", "ORA-00979: not a GROUP BY expression", 7},
    {"SELECT ename FROM emp WHERE sal = (SELECT sal FROM emp)",
     "ORA-01427: single-row subquery returns more than one row", -1},
    {"SELECT TO_NUMBER('abc') FROM dual", "ORA-01722: invalid number", -1},
    {"SELECT 1 / 0 FROM dual", "ORA-01476: divisor is equal to zero", -1},
    {"SELECT * FROM sys.dba_users", "ORA-00942: table or view does not exist", 14},
    {"SELECT * FROM dba_objects", "ORA-00942: table or view does not exist", 14},
    {"SELECT * FROM v$version", "ORA-00942: table or view does not exist", 14},
    {"SELECT * FROM sys.obj$", "ORA-00942: table or view does not exist", 14},
    {"SELECT ename FROM emp ORDER BY 3", "ORA-01785: ORDER BY item must be the number of a SELECT-list expression", 31},
    {"SELECT ename FROM emp WHERE ename = 'x", "ORA-01756: quoted string not properly terminated", 36},
    {"SELECT nosuchfn(ename) FROM emp", "ORA-00904: invalid column name", 7},
    {"SELECT SUBSTR(ename) FROM emp", "ORA-00909: invalid number of arguments", 7},
    {"SELECT ename FROM emp WHERE COUNT(*) > 1", "ORA-00934: group function is not allowed here", -1},
    {"SELECT empno FROM emp UNION SELECT ename, job FROM emp",
     "ORA-01789: query block has incorrect number of result columns", -1},
    {"SELECT (SELECT ename, job FROM emp) FROM dual", "ORA-00913: too many values", -1},
    {"SELECT nosuch.nextval FROM dual", "ORA-02289: sequence does not exist", 7},
};
// Case names come from the index and the SQL.
INSTANTIATE_TEST_SUITE_P(Scott, QueryErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.sql); });

}  // namespace
