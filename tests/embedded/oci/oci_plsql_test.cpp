// PL/SQL blocks through the OCI entry points: each language feature as a
// table of blocks with the DBMS_OUTPUT lines they print or the error they
// end with (ORA- text and its "ORA-06512: at line n" lines), host binds read
// and written, the transaction scope of handled and unhandled exceptions,
// cancel with OCIBreak, and malformed blocks that must fail cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "case_name.h"
#include "oci_client.h"

using namespace ocitest;

namespace {

// Runs a block with DBMS_OUTPUT enabled; returns its lines, one per line,
// followed by the error text when the block fails.
std::string runBlock(Connection& c, const std::string& block) {
    // DBMS_OUTPUT is enabled with a large buffer before each block, so every line the block prints
    // can be read back below.
    c.ok("BEGIN DBMS_OUTPUT.ENABLE(1000000); END;");
    // run rather than ok, because the block may fail; its code and message are used after the
    // output has been drained.
    Result r = c.run(block);
    std::string out;
    // GET_LINE sets :S to nonzero once no line is left, which ends the loop. The 10000 cap stops
    // the loop even if the status never changes.
    for (int i = 0; i < 10000; ++i) {
        // A new bind vector for every call: :L is a text bind with room for 4001 bytes, :S an
        // integer.
        std::vector<Bind> b{Bind::text(":L", "", 4001), Bind::integer(":S", 0)};
        c.ok("BEGIN DBMS_OUTPUT.GET_LINE(:L, :S); END;", &b);
        if (b[1].asInt() != 0) break;
        // Lines are joined with "\n". An indicator of -1 means GET_LINE returned a null line,
        // which is kept as an empty line.
        out += (out.empty() ? "" : "\n") + (b[0].indicator == -1 ? std::string() : b[0].str());
    }
    // The error text is appended last. A block that prints "a" and then divides by zero yields
    // "a\nORA-01476: divisor is equal to zero\nORA-06512: at line n".
    if (r.code != 0) out += (out.empty() ? "" : "\n") + r.message;
    return out;
}

// Each test gets a fresh instance directory and a SCOTT session held in c.
class Plsql : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
    }
    Connection c;
};

// A named block and the exact text runBlock must return for it.
struct BlockCase {
    const char* name;
    const char* block;
    const char* expected;  // the lines printed, then the error
};

// Same setup as Plsql, but each instance of the test receives one BlockCase.
class PlsqlBlocks : public ::testing::TestWithParam<BlockCase> {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
    }
    Connection c;
};

// The block text goes into the failure message so a mismatch shows which code ran.
TEST_P(PlsqlBlocks, PrintOrFail) { EXPECT_EQ(runBlock(c, GetParam().block), GetParam().expected) << GetParam().block; }

// The test name is built from the case's index and its name through testnames::caseName.
std::string caseLabel(const ::testing::TestParamInfo<BlockCase>& info) {
    return testnames::caseName(info.index, info.param.name);
}

// ---- declarations, expressions, conversions ----

const BlockCase kExpressions[] = {
    {"scalars with constraints and defaults",
     "DECLARE x NUMBER := 10; y NUMBER(5,2) := 3.14159; s VARCHAR2(20) DEFAULT 'ab'; c CHAR(3) := 'z';\n"
     "  k CONSTANT PLS_INTEGER := 7; d DATE := TO_DATE('2001-02-03', 'YYYY-MM-DD');\n"
     "BEGIN\n"
     "  DBMS_OUTPUT.PUT_LINE(x * 2 || ' ' || y || ' ' || s || 'c [' || c || '] ' || k);\n"
     "  DBMS_OUTPUT.PUT_LINE(TO_CHAR(d + 1, 'YYYY-MM-DD') || ' ' || (d - TO_DATE('2001-01-01', 'YYYY-MM-DD')));\n"
     "END;",
     "20 3.14 abc [z  ] 7\n2001-02-04 33"},
    {"arithmetic and integer division",
     "BEGIN DBMS_OUTPUT.PUT_LINE(7 / 2 || ' ' || 2 ** 10 || ' ' || -(3 - 5) || ' ' || MOD(17, 5) || ' ' || "
     "(1 + 2) * 3); END;",
     "3.5 1024 2 2 9"},
    {"three-valued logic",
     "DECLARE b BOOLEAN; n NUMBER;\n"
     "BEGIN\n"
     "  IF NOT (b AND FALSE) THEN DBMS_OUTPUT.PUT_LINE('null and false is false'); END IF;\n"
     "  IF b OR TRUE THEN DBMS_OUTPUT.PUT_LINE('null or true is true'); END IF;\n"
     "  IF NOT b THEN DBMS_OUTPUT.PUT_LINE('wrong'); ELSE DBMS_OUTPUT.PUT_LINE('not null is null'); END IF;\n"
     "  IF n = n THEN NULL; ELSIF n IS NULL THEN DBMS_OUTPUT.PUT_LINE('null = null is null'); END IF;\n"
     "  IF 5 BETWEEN 1 AND 9 AND 'abc' LIKE 'a%c' AND 3 IN (1, 2, 3) AND 4 NOT IN (1, 2) THEN\n"
     "    DBMS_OUTPUT.PUT_LINE('between like in');\n"
     "  END IF;\n"
     "  IF 4 NOT IN (1, NULL) THEN NULL; ELSE DBMS_OUTPUT.PUT_LINE('not in with null is null'); END IF;\n"
     "END;",
     "null and false is false\nnull or true is true\nnot null is null\nnull = null is null\nbetween like in\n"
     "not in with null is null"},
    {"undeclared name inside an expression",
     "DECLARE n NUMBER; s VARCHAR2(10);\n"
     "BEGIN n := '12' + 1; s := 5 * 2; DBMS_OUTPUT.PUT_LINE(n || ' ' || s || ' ' || CASE_TEST_OFF); END;",
     "ORA-06550: line 2, column 79:\nPLS-00201: identifier 'CASE_TEST_OFF' must be declared\n"
     "ORA-06550: line 2, column 34:\nPL/SQL: Statement ignored"},
    {"numbers from text and text from numbers",
     "DECLARE n NUMBER; s VARCHAR2(10);\n"
     "BEGIN n := '12' + 1; s := 5 * 2; IF '10' = 10 THEN DBMS_OUTPUT.PUT_LINE(n || ' ' || s); END IF; END;",
     "13 10"},
    {"SQL functions in expressions",
     "DECLARE s VARCHAR2(20) := 'Hello'; n NUMBER;\n"
     "BEGIN\n"
     "  DBMS_OUTPUT.PUT_LINE(UPPER(s) || SUBSTR(s, 2, 3) || LENGTH(s) || NVL(n, -1) || ROUND(2.567, 1));\n"
     "  DBMS_OUTPUT.PUT_LINE(TO_CHAR(TO_DATE('1999-12-31', 'YYYY-MM-DD'), 'DD.MM.YYYY') || ' ' || USER);\n"
     "END;",
     "HELLOell5-12.6\n31.12.1999 SCOTT"},
    {"string too long for its variable", "DECLARE\n  s VARCHAR2(3);\nBEGIN\n  s := 'abcd';\nEND;",
     "ORA-06502: PL/SQL: numeric or value error: character string buffer too small\nORA-06512: at line 4"},
    {"number too wide for its precision", "DECLARE n NUMBER(3); BEGIN n := 1000; END;",
     "ORA-06502: PL/SQL: numeric or value error: number precision too large\nORA-06512: at line 1"},
    {"text that is no number", "DECLARE n NUMBER; BEGIN n := 'x1'; END;",
     "ORA-06502: PL/SQL: numeric or value error: character to number conversion error\nORA-06512: at line 1"},
    {"NOT NULL variable set to null", "DECLARE n NUMBER NOT NULL := 1; BEGIN n := NULL; END;",
     "ORA-06502: PL/SQL: numeric or value error\nORA-06512: at line 1"},
    {"division by zero", "DECLARE\n  x NUMBER;\nBEGIN\n  x := 1;\n  x := x / 0;\nEND;",
     "ORA-01476: divisor is equal to zero\nORA-06512: at line 5"},
    {"error in a declaration", "DECLARE\n  n NUMBER(2) := 100;\nBEGIN\n  NULL;\nEND;",
     "ORA-06502: PL/SQL: numeric or value error: number precision too large\nORA-06512: at line 2"},
};
INSTANTIATE_TEST_SUITE_P(Expressions, PlsqlBlocks, ::testing::ValuesIn(kExpressions), caseLabel);

// ---- control structures, nested blocks, local subprograms ----

const BlockCase kControl[] = {
    {"loops with exit, while, for and reverse",
     "DECLARE i NUMBER := 0; s VARCHAR2(100);\n"
     "BEGIN\n"
     "  LOOP i := i + 1; EXIT WHEN i >= 3; END LOOP;\n"
     "  WHILE i < 6 LOOP i := i + 1; END LOOP;\n"
     "  FOR j IN 1 .. 3 LOOP s := s || j; END LOOP;\n"
     "  FOR j IN REVERSE 1 .. 3 LOOP s := s || j; END LOOP;\n"
     "  FOR j IN 5 .. 1 LOOP s := s || 'never'; END LOOP;\n"
     "  DBMS_OUTPUT.PUT_LINE(i || ' ' || s);\n"
     "END;",
     "6 123321"},
    {"exit from an outer labelled loop",
     "DECLARE s VARCHAR2(100);\n"
     "BEGIN\n"
     "  <<outer>> FOR i IN 1 .. 3 LOOP\n"
     "    FOR j IN 1 .. 3 LOOP\n"
     "      EXIT outer WHEN i = 2 AND j = 2;\n"
     "      s := s || i || j || ',';\n"
     "    END LOOP;\n"
     "  END LOOP outer;\n"
     "  DBMS_OUTPUT.PUT_LINE(s);\n"
     "END;",
     "11,12,13,21,"},
    {"nested blocks, shadowing and labels",
     "<<outer>> DECLARE x NUMBER := 1;\n"
     "BEGIN\n"
     "  DECLARE x NUMBER := 2;\n"
     "  BEGIN DBMS_OUTPUT.PUT_LINE(x || outer.x); outer.x := 5; END;\n"
     "  DBMS_OUTPUT.PUT_LINE(x);\n"
     "END;",
     "21\n5"},
    {"local procedures with OUT parameters, named notation and defaults",
     "DECLARE\n"
     "  total NUMBER := 0;\n"
     "  PROCEDURE add(a NUMBER, b NUMBER DEFAULT 10, r OUT NUMBER) IS\n"
     "  BEGIN r := a + b; total := total + 1; END;\n"
     "  PROCEDURE twice(v IN OUT NUMBER) IS BEGIN v := v * 2; END twice;\n"
     "  n NUMBER;\n"
     "BEGIN\n"
     "  add(1, 2, n); DBMS_OUTPUT.PUT_LINE(n);\n"
     "  add(r => n, a => 5); DBMS_OUTPUT.PUT_LINE(n);\n"
     "  twice(n); DBMS_OUTPUT.PUT_LINE(n || ' ' || total);\n"
     "END;",
     "3\n15\n30 2"},
    {"recursive local function",
     "DECLARE\n"
     "  FUNCTION fact(n PLS_INTEGER) RETURN NUMBER IS\n"
     "  BEGIN IF n <= 1 THEN RETURN 1; END IF; RETURN n * fact(n - 1); END;\n"
     "BEGIN DBMS_OUTPUT.PUT_LINE(fact(10)); END;",
     "3628800"},
    {"function without a return value",
     "DECLARE\n  FUNCTION f RETURN NUMBER IS\n  BEGIN\n    NULL;\n  END;\nBEGIN\n  DBMS_OUTPUT.PUT_LINE(f);\nEND;",
     "ORA-06503: PL/SQL: Function returned without value\nORA-06512: at line 5\nORA-06512: at line 7"},
    {"error stack through local calls",
     "DECLARE\n"
     "  PROCEDURE inner IS\n"
     "  BEGIN\n"
     "    RAISE_APPLICATION_ERROR(-20001, 'deep');\n"
     "  END;\n"
     "  PROCEDURE outer IS BEGIN inner; END;\n"
     "BEGIN\n"
     "  outer;\n"
     "END;",
     "ORA-20001: deep\nORA-06512: at line 4\nORA-06512: at line 6\nORA-06512: at line 8"},
    {"GOTO forward, backward and out of a loop",
     "DECLARE i NUMBER := 0;\n"
     "BEGIN\n"
     "  <<again>> i := i + 1;\n"
     "  IF i < 3 THEN GOTO again; END IF;\n"
     "  GOTO skip;\n"
     "  DBMS_OUTPUT.PUT_LINE('skipped');\n"
     "  <<skip>> DBMS_OUTPUT.PUT_LINE('i ' || i);\n"
     "  LOOP i := i + 1; IF i > 5 THEN GOTO done; END IF; END LOOP;\n"
     "  <<done>> DBMS_OUTPUT.PUT_LINE('done ' || i);\n"
     "END;",
     "i 3\ndone 6"},
    {"RETURN leaves the block", "BEGIN DBMS_OUTPUT.PUT_LINE('a'); RETURN; DBMS_OUTPUT.PUT_LINE('b'); END;", "a"},
    {"records declared and assigned",
     "DECLARE TYPE pt IS RECORD (x NUMBER, y VARCHAR2(5)); p pt; q pt;\n"
     "BEGIN p.x := 1; p.y := 'a'; q := p; q.x := q.x + 1; DBMS_OUTPUT.PUT_LINE(p.x || p.y || q.x || q.y); END;",
     "1a2a"},
};
INSTANTIATE_TEST_SUITE_P(Control, PlsqlBlocks, ::testing::ValuesIn(kControl), caseLabel);

// ---- SQL inside PL/SQL, cursors ----

const BlockCase kSql[] = {
    {"SELECT INTO variables and a %ROWTYPE record",
     "DECLARE n emp.ename%TYPE; s NUMBER; r dept%ROWTYPE; deptno NUMBER := 20;\n"
     "BEGIN\n"
     "  SELECT ename, sal INTO n, s FROM emp WHERE empno = 7839;\n"
     "  SELECT * INTO r FROM dept WHERE deptno = 10;\n"
     "  DBMS_OUTPUT.PUT_LINE(n || ' ' || s || ' ' || r.dname || ' ' || r.loc || ' ' || SQL%ROWCOUNT);\n"
     "  SELECT COUNT(*) INTO s FROM emp WHERE deptno = deptno;\n"
     "  DBMS_OUTPUT.PUT_LINE('column before variable: ' || s);\n"
     "END;",
     "KING 5000 ACCOUNTING NEW YORK 1\ncolumn before variable: 14"},
    {"variables as binds in queries",
     "DECLARE d NUMBER := 10; j VARCHAR2(9) := 'MANAGER'; n NUMBER;\n"
     "BEGIN SELECT COUNT(*) INTO n FROM emp WHERE deptno = d OR job = j; DBMS_OUTPUT.PUT_LINE(n); END;",
     "5"},
    {"SELECT INTO without rows", "DECLARE\n  n NUMBER;\nBEGIN\n  SELECT sal INTO n FROM emp WHERE empno = 1;\nEND;",
     "ORA-01403: no data found\nORA-06512: at line 4"},
    {"SELECT INTO with many rows", "DECLARE n NUMBER;\nBEGIN\n  SELECT sal INTO n FROM emp;\nEND;",
     "ORA-01422: exact fetch returns more than requested number of rows\nORA-06512: at line 3"},
    {"SELECT INTO errors caught by name",
     "DECLARE n NUMBER := 7;\n"
     "BEGIN\n"
     "  BEGIN SELECT sal INTO n FROM emp WHERE empno = 1;\n"
     "  EXCEPTION WHEN NO_DATA_FOUND THEN DBMS_OUTPUT.PUT_LINE('none ' || n || ' ' || SQLCODE); END;\n"
     "  BEGIN SELECT sal INTO n FROM emp;\n"
     "  EXCEPTION WHEN TOO_MANY_ROWS THEN DBMS_OUTPUT.PUT_LINE(SQLERRM); END;\n"
     "END;",
     "none 7 100\nORA-01422: exact fetch returns more than requested number of rows"},
    {"insert, update and delete",
     "DECLARE d NUMBER := 20; n NUMBER; nm VARCHAR2(14) := 'QA';\n"
     "BEGIN\n"
     "  UPDATE emp SET sal = sal + 1 WHERE deptno = d;\n"
     "  DBMS_OUTPUT.PUT_LINE(SQL%ROWCOUNT);\n"
     "  INSERT INTO dept (deptno, dname, loc) VALUES (50, nm, 'X' || d);\n"
     "  SELECT loc INTO nm FROM dept WHERE deptno = 50;\n"
     "  DBMS_OUTPUT.PUT_LINE(nm);\n"
     "  DELETE FROM emp WHERE deptno = 99;\n"
     "  IF SQL%NOTFOUND THEN DBMS_OUTPUT.PUT_LINE('nothing deleted ' || SQL%ROWCOUNT); END IF;\n"
     "END;",
     "5\nX20\nnothing deleted 0"},
    {"DML RETURNING INTO variables",
     "DECLARE n emp.ename%TYPE; s NUMBER; r NUMBER;\n"
     "BEGIN\n"
     "  UPDATE emp SET sal = sal + 100 WHERE empno = 7839 RETURNING ename, sal INTO n, s;\n"
     "  DBMS_OUTPUT.PUT_LINE(n || ' ' || s);\n"
     "  INSERT INTO dept VALUES (50, 'QA', 'X') RETURNING deptno * 2 INTO r;\n"
     "  DELETE FROM dept WHERE deptno = 50 RETURNING dname INTO n;\n"
     "  DBMS_OUTPUT.PUT_LINE(r || ' ' || n);\n"
     "END;",
     "KING 5100\n100 QA"},
    {"duplicate key caught as DUP_VAL_ON_INDEX",
     "BEGIN INSERT INTO dept VALUES (10, 'X', 'Y');\n"
     "EXCEPTION WHEN DUP_VAL_ON_INDEX THEN DBMS_OUTPUT.PUT_LINE('dup ' || SQLCODE); END;",
     "dup -1"},
    {"explicit cursor with parameters and attributes",
     "DECLARE\n"
     "  CURSOR c(d NUMBER, minsal NUMBER DEFAULT 0) IS\n"
     "    SELECT ename, sal FROM emp WHERE deptno = d AND sal > minsal ORDER BY ename;\n"
     "  n VARCHAR2(10); s NUMBER;\n"
     "BEGIN\n"
     "  IF NOT c%ISOPEN THEN OPEN c(10, 1500); END IF;\n"
     "  LOOP\n"
     "    FETCH c INTO n, s;\n"
     "    EXIT WHEN c%NOTFOUND;\n"
     "    DBMS_OUTPUT.PUT_LINE(c%ROWCOUNT || ' ' || n || ' ' || s);\n"
     "  END LOOP;\n"
     "  CLOSE c;\n"
     "  OPEN c(30);\n"
     "  FETCH c INTO n, s;\n"
     "  DBMS_OUTPUT.PUT_LINE(n);\n"
     "  CLOSE c;\n"
     "END;",
     "1 CLARK 2450\n2 KING 5000\nALLEN"},
    {"cursor FOR loops",
     "DECLARE CURSOR c IS SELECT dname FROM dept ORDER BY deptno; s VARCHAR2(200);\n"
     "BEGIN\n"
     "  FOR r IN c LOOP s := s || r.dname || ','; END LOOP;\n"
     "  FOR r IN (SELECT empno, ename FROM emp WHERE deptno = 10 ORDER BY empno) LOOP\n"
     "    s := s || r.ename;\n"
     "  END LOOP;\n"
     "  DBMS_OUTPUT.PUT_LINE(s);\n"
     "END;",
     "ACCOUNTING,RESEARCH,SALES,OPERATIONS,CLARKKINGMILLER"},
    {"fetch into a record",
     "DECLARE CURSOR c IS SELECT * FROM dept WHERE deptno = 40; r c%ROWTYPE;\n"
     "BEGIN OPEN c; FETCH c INTO r; DBMS_OUTPUT.PUT_LINE(r.deptno || r.dname); CLOSE c; END;",
     "40OPERATIONS"},
    {"cursor opened twice", "DECLARE\n  CURSOR c IS SELECT * FROM dept;\nBEGIN\n  OPEN c;\n  OPEN c;\nEND;",
     "ORA-06511: PL/SQL: cursor already open\nORA-06512: at line 5"},
    {"fetch from a closed cursor",
     "DECLARE CURSOR c IS SELECT * FROM dept; r c%ROWTYPE;\nBEGIN\n  FETCH c INTO r;\nEXCEPTION\n"
     "  WHEN INVALID_CURSOR THEN DBMS_OUTPUT.PUT_LINE('invalid ' || SQLCODE);\nEND;",
     "invalid -1001"},
    {"EXECUTE IMMEDIATE with INTO, USING and DDL",
     "DECLARE n NUMBER; s VARCHAR2(20);\n"
     "BEGIN\n"
     "  EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM emp WHERE deptno = :d' INTO n USING 30;\n"
     "  DBMS_OUTPUT.PUT_LINE(n);\n"
     "  EXECUTE IMMEDIATE 'CREATE TABLE t_dyn (a NUMBER)';\n"
     "  EXECUTE IMMEDIATE 'INSERT INTO t_dyn VALUES (:1)' USING 42;\n"
     "  DBMS_OUTPUT.PUT_LINE(SQL%ROWCOUNT);\n"
     "  EXECUTE IMMEDIATE 'BEGIN :o := :i || ''!''; END;' USING OUT s, 'hi';\n"
     "  DBMS_OUTPUT.PUT_LINE(s);\n"
     "END;",
     "6\n1\nhi!"},
    {"SQL statement with an unknown table",
     "DECLARE n NUMBER;\nBEGIN\n  SELECT COUNT(*) INTO n FROM no_such_table;\nEND;",
     "ORA-06550: line 3, column 31:\nPL/SQL: ORA-00942: table or view does not exist\n"
     "ORA-06550: line 3, column 3:\nPL/SQL: SQL Statement ignored"},
};
// Worked values. In "deptno = deptno" the column name wins over the variable, so the count covers
// all 14 rows. Department 10 OR job MANAGER gives the three department-10 rows plus the two
// managers elsewhere, 5 in total. The cursor with minsal 1500 in department 10 returns CLARK and
// KING in name order. OPEN c(30) uses minsal's default 0, and ALLEN comes first.
INSTANTIATE_TEST_SUITE_P(Sql, PlsqlBlocks, ::testing::ValuesIn(kSql), caseLabel);

// ---- exceptions ----

const BlockCase kExceptions[] = {
    {"user-defined exception handled",
     "DECLARE e EXCEPTION;\nBEGIN RAISE e;\nEXCEPTION WHEN e THEN DBMS_OUTPUT.PUT_LINE(SQLCODE || ' ' || SQLERRM); "
     "END;",
     "1 User-Defined Exception"},
    {"user-defined exception unhandled", "DECLARE\n  e EXCEPTION;\nBEGIN\n  RAISE e;\nEND;",
     "ORA-06510: PL/SQL: unhandled user-defined exception\nORA-06512: at line 4"},
    {"RAISE_APPLICATION_ERROR caught by OTHERS",
     "BEGIN RAISE_APPLICATION_ERROR(-20042, 'custom text');\n"
     "EXCEPTION WHEN OTHERS THEN DBMS_OUTPUT.PUT_LINE(SQLCODE || ' ' || SQLERRM); END;",
     "-20042 ORA-20042: custom text"},
    {"RAISE_APPLICATION_ERROR out of range", "BEGIN RAISE_APPLICATION_ERROR(-1, 'x'); END;",
     "ORA-21000: error number argument to raise_application_error of -1 is out of range\nORA-06512: at line 1"},
    {"EXCEPTION_INIT names an Oracle error",
     "DECLARE bad_date EXCEPTION; PRAGMA EXCEPTION_INIT(bad_date, -20100);\n"
     "BEGIN RAISE_APPLICATION_ERROR(-20100, 'late');\n"
     "EXCEPTION WHEN bad_date THEN DBMS_OUTPUT.PUT_LINE('caught ' || SQLERRM); END;",
     "caught ORA-20100: late"},
    {"handlers pick by name, OTHERS last, re-raise",
     "BEGIN\n"
     "  BEGIN\n"
     "    RAISE ZERO_DIVIDE;\n"
     "  EXCEPTION\n"
     "    WHEN NO_DATA_FOUND OR VALUE_ERROR THEN DBMS_OUTPUT.PUT_LINE('wrong');\n"
     "    WHEN ZERO_DIVIDE THEN DBMS_OUTPUT.PUT_LINE('zero'); RAISE;\n"
     "  END;\n"
     "EXCEPTION WHEN OTHERS THEN DBMS_OUTPUT.PUT_LINE('outer ' || SQLCODE);\n"
     "END;",
     "zero\nouter -1476"},
    {"re-raised exception reports the RAISE line",
     "BEGIN\n  RAISE VALUE_ERROR;\nEXCEPTION\n  WHEN VALUE_ERROR THEN\n    RAISE;\nEND;",
     "ORA-06502: PL/SQL: numeric or value error\nORA-06512: at line 5"},
    {"exception in a handler goes outward",
     "BEGIN\n"
     "  BEGIN RAISE NO_DATA_FOUND;\n"
     "  EXCEPTION WHEN NO_DATA_FOUND THEN RAISE TOO_MANY_ROWS; END;\n"
     "EXCEPTION WHEN TOO_MANY_ROWS THEN DBMS_OUTPUT.PUT_LINE('outer took it'); END;",
     "outer took it"},
    {"SQLCODE outside a handler", "BEGIN DBMS_OUTPUT.PUT_LINE(SQLCODE || SQLERRM); END;",
     "0ORA-00000: normal, successful completion"},
    {"VALUE_ERROR from a conversion caught",
     "DECLARE n NUMBER;\nBEGIN n := 'abc';\nEXCEPTION WHEN VALUE_ERROR THEN DBMS_OUTPUT.PUT_LINE('ve ' || SQLCODE); "
     "END;",
     "ve -6502"},
};
// Worked values. A handled user-defined exception has SQLCODE 1. A re-raise reports the line of
// RAISE (5), not the line of the original RAISE (2). ZERO_DIVIDE re-raised to OTHERS shows -1476.
// Outside any handler SQLCODE is 0 and SQLERRM is the ORA-00000 text.
INSTANTIATE_TEST_SUITE_P(Exceptions, PlsqlBlocks, ::testing::ValuesIn(kExceptions), caseLabel);

// ---- compile errors ----

const BlockCase kCompileErrors[] = {
    {"undeclared identifier", "BEGIN x := 1; END;",
     "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'X' must be declared\n"
     "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored"},
    {"missing semicolon", "BEGIN\n  NULL\nEND;",
     "ORA-06550: line 3, column 1:\nPLS-00103: Encountered the symbol \"END\" when expecting one of the following: ;"},
    {"unknown procedure", "BEGIN no_such_proc(1); END;",
     "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'NO_SUCH_PROC' must be declared\n"
     "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored"},
    {"assignment to a constant", "DECLARE c CONSTANT NUMBER := 1; BEGIN c := 2; END;",
     "ORA-06550: line 1, column 39:\nPLS-00363: expression 'C' cannot be used as an assignment target\n"
     "ORA-06550: line 1, column 39:\nPL/SQL: Statement ignored"},
    {"condition that is no boolean", "DECLARE n NUMBER; BEGIN IF n THEN NULL; END IF; END;",
     "ORA-06550: line 1, column 28:\nPLS-00382: expression is of wrong type\n"
     "ORA-06550: line 1, column 25:\nPL/SQL: Statement ignored"},
    {"EXIT outside a loop", "BEGIN EXIT; END;",
     "ORA-06550: line 1, column 7:\nPLS-00376: illegal EXIT statement; it must appear inside a loop\n"
     "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored"},
    {"wrong arguments to a local procedure", "DECLARE PROCEDURE p(a NUMBER) IS BEGIN NULL; END; BEGIN p(1, 2); END;",
     "ORA-06550: line 1, column 57:\nPLS-00306: wrong number or types of arguments in call to 'P'\n"
     "ORA-06550: line 1, column 57:\nPL/SQL: Statement ignored"},
    {"GOTO into an IF", "BEGIN GOTO inside; IF TRUE THEN <<inside>> NULL; END IF; END;",
     "ORA-06550: line 1, column 7:\nPLS-00375: illegal GOTO statement; this GOTO cannot branch to label 'INSIDE'\n"
     "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored"},
    {"SELECT without INTO", "BEGIN SELECT 1 FROM dual; END;",
     "ORA-06550: line 1, column 7:\nPLS-00428: an INTO clause is expected in this SELECT statement\n"
     "ORA-06550: line 1, column 7:\nPL/SQL: SQL Statement ignored"},
    {"NOT NULL without a value", "DECLARE n NUMBER NOT NULL; BEGIN NULL; END;",
     "ORA-06550: line 1, column 9:\nPLS-00218: a variable declared NOT NULL must have an initialization "
     "assignment\nORA-06550: line 1, column 9:\nPL/SQL: Statement ignored"},
};
INSTANTIATE_TEST_SUITE_P(CompileErrors, PlsqlBlocks, ::testing::ValuesIn(kCompileErrors), caseLabel);

}  // namespace

// Host binds are PL/SQL variables: read, and written back (IN OUT).
TEST_F(Plsql, HostBindsAreReadAndWritten) {
    // :X starts at 21, :S is an empty text bind with room for 30, and :N starts null as SQLT_STR
    // of size 10. The names here are upper case while the block uses lower case.
    std::vector<Bind> b{Bind::integer(":X", 21), Bind::text(":S", "", 30), Bind::null(":N", SQLT_STR, 10)};
    // :x is doubled before 'v' || :x is evaluated, so :s becomes "v42", not "v21".
    c.ok("BEGIN :x := :x * 2; :s := 'v' || :x; IF :n IS NULL THEN :n := 'was null'; END IF; END;", &b);
    EXPECT_EQ(b[0].asInt(), 42);
    EXPECT_EQ(b[1].str(), "v42");
    EXPECT_EQ(b[2].str(), "was null");
    // A host bind inside SQL of the block.
    std::vector<Bind> q{Bind::integer(":D", 10), Bind::text(":N", "", 30)};
    // MIN(ename) over department 10 is CLARK, the first name alphabetically.
    c.ok("BEGIN SELECT MIN(ename) INTO :n FROM emp WHERE deptno = :d; END;", &q);
    EXPECT_EQ(q[1].str(), "CLARK");
}

// An unhandled exception undoes everything the block changed; a handled one
// keeps the statements before it and undoes only the failing statement.
TEST_F(Plsql, ExceptionsScopeTheRollback) {
    // An uncommitted change made before the block; it must survive the block's failure.
    c.ok("UPDATE dept SET loc = 'KEPT' WHERE deptno = 10");
    // The unhandled NO_DATA_FOUND undoes the block's own UPDATE, so salary 7839 reads 5000 again,
    // while loc 'KEPT' remains.
    Result r = c.run("BEGIN UPDATE emp SET sal = 1 WHERE empno = 7839; RAISE NO_DATA_FOUND; END;");
    EXPECT_EQ(r.code, 1403);
    EXPECT_EQ(c.value("SELECT sal FROM emp WHERE empno = 7839"), "5000");
    EXPECT_EQ(c.value("SELECT loc FROM dept WHERE deptno = 10"), "KEPT");  // work before the block stays

    // The outer UPDATE is kept. The inner UPDATE divides by zero on employee 7900, and the whole
    // statement is undone even though the handler swallows the error. Had any row kept comm 100 +
    // 1 / (7900 - empno), it would fall between 99 and 101.
    c.ok(
        "BEGIN\n"
        "  UPDATE emp SET sal = 1 WHERE empno = 7839;\n"
        "  BEGIN\n"
        "    UPDATE emp SET comm = 100 + 1 / (7900 - empno);\n"
        "  EXCEPTION WHEN ZERO_DIVIDE THEN NULL;\n"
        "  END;\n"
        "END;");
    EXPECT_EQ(c.value("SELECT sal FROM emp WHERE empno = 7839"), "1");
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM emp WHERE comm BETWEEN 99 AND 101"), "0");
    // Nothing was committed, so rollback returns both the salary and the department location to
    // their seeded values.
    c.rollback();
    EXPECT_EQ(c.value("SELECT sal FROM emp WHERE empno = 7839"), "5000");
    EXPECT_EQ(c.value("SELECT loc FROM dept WHERE deptno = 10"), "NEW YORK");
}

// RETURNING INTO variables takes one row: an UPDATE of several rows fails
// with TOO_MANY_ROWS and changes nothing, even when the error is handled.
TEST_F(Plsql, ReturningIntoManyRowsIsUndone) {
    // The UPDATE matches three rows in department 10, so RETURNING INTO a scalar raises
    // TOO_MANY_ROWS. s stays null and the line printed is "too many " with a trailing space.
    EXPECT_EQ(runBlock(c,
                       "DECLARE s NUMBER;\nBEGIN\n  UPDATE emp SET sal = 0 WHERE deptno = 10 RETURNING sal INTO s;\n"
                       "EXCEPTION WHEN TOO_MANY_ROWS THEN DBMS_OUTPUT.PUT_LINE('too many ' || s);\nEND;"),
              "too many ");
    // No salary became 0: the failed statement was undone as a whole.
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM emp WHERE sal = 0"), "0");
}

// A block's COMMIT makes its work permanent even when the block fails later.
TEST_F(Plsql, CommitInsideABlockStays) {
    Result r = c.run(
        "BEGIN INSERT INTO dept VALUES (60, 'A', 'B'); COMMIT;\n"
        "  INSERT INTO dept VALUES (70, 'C', 'D'); RAISE_APPLICATION_ERROR(-20000, 'stop'); END;");
    EXPECT_EQ(r.message, "ORA-20000: stop\nORA-06512: at line 2");
    c.rollback();
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM dept WHERE deptno IN (60, 70)"), "1");
}

// SELECT INTO leaves its targets alone when no row or several rows come.
TEST_F(Plsql, SelectIntoErrorsKeepTheTargets) {
    std::vector<Bind> b{Bind::text(":N", "before", 30)};
    // run is used because these calls are expected to fail, with 1422 for several rows and 1403
    // for none.
    EXPECT_EQ(c.run("BEGIN SELECT ename INTO :n FROM emp; END;", &b).code, 1422);
    EXPECT_EQ(c.run("BEGIN SELECT ename INTO :n FROM emp WHERE 1 = 0; END;", &b).code, 1403);
    std::vector<Bind> ok{Bind::text(":N", "before", 30)};
    c.ok(
        "BEGIN BEGIN SELECT ename INTO :n FROM emp WHERE empno = 1; EXCEPTION WHEN NO_DATA_FOUND THEN NULL; END; "
        "END;",
        &ok);
    // The handled NO_DATA_FOUND must leave the OUT bind holding its initial "before".
    EXPECT_EQ(ok[0].str(), "before");
}

// An endless loop ends with ORA-01013 when the client breaks, and no
// handler of the block can swallow the cancel.
TEST_F(Plsql, BreakEndsAnEndlessLoop) {
    // The endless block runs on another thread through std::async while this thread sends the
    // break. The WHEN OTHERS handler inside the loop is there to show that it must not catch the
    // cancel.
    auto run = std::async(std::launch::async, [&] {
        return c.run(
            "DECLARE n NUMBER := 0; BEGIN LOOP BEGIN n := n + 1; EXCEPTION WHEN OTHERS THEN NULL; END; "
            "END LOOP; END;");
    });
    // The pause lets the loop start running before OCIBreak is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(api().OCIBreak(c.svc, c.err), OCI_SUCCESS);
    // The ten-second bound turns a lost break into a failure instead of a hung test. ASSERT keeps
    // get() from blocking on a future that is not ready.
    ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    Result r = run.get();
    EXPECT_EQ(r.code, 1013);
    // After ORA-01013 the same session must run statements again.
    EXPECT_EQ(c.value("SELECT 1 FROM dual"), "1");
}

// Deep recursion ends with an error, not a crash.
TEST_F(Plsql, RunawayRecursionIsAnError) {
    // f calls itself with no end, so only the engine's own limit stops it.
    Result r = c.run(
        "DECLARE FUNCTION f(n NUMBER) RETURN NUMBER IS BEGIN RETURN f(n + 1); END; "
        "BEGIN DBMS_OUTPUT.PUT_LINE(f(1)); END;");
    EXPECT_EQ(r.code, 6500) << r.message;
    // rfind(..., 0) == 0 is a starts-with test on the message.
    EXPECT_EQ(r.message.rfind("ORA-06500: PL/SQL: storage error", 0), 0u) << r.message;
}

// Malformed blocks: every one fails with an ORA- error and leaves the
// session usable. Every prefix of a valid block and random corruptions of
// it are tried too.
TEST_F(Plsql, MalformedBlocksFailCleanly) {
    const char* bad[] = {
        "BEGIN",
        "BEGIN END;",
        "DECLARE BEGIN END;",
        "BEGIN NULL; END; garbage",
        "BEGIN IF THEN END IF; END;",
        "BEGIN LOOP END LOOP; END;",
        "BEGIN FOR i IN 1 .. LOOP NULL; END LOOP; END;",
        "BEGIN x := ; END;",
        "BEGIN :x := 1 END;",
        "DECLARE x NUMBER(; BEGIN NULL; END;",
        "DECLARE x VARCHAR2; BEGIN NULL; END;",
        "DECLARE x NO_TYPE; BEGIN NULL; END;",
        "DECLARE CURSOR c IS; BEGIN NULL; END;",
        "DECLARE CURSOR c IS SELECT * FROM nothing_here; BEGIN NULL; END;",
        "DECLARE e EXCEPTION; PRAGMA EXCEPTION_INIT(f, -1); BEGIN NULL; END;",
        "BEGIN RAISE; END;",
        "BEGIN RAISE no_such_exception; END;",
        "BEGIN EXIT missing_label; END;",
        "BEGIN SELECT INTO FROM dual; END;",
        "BEGIN UPDATE SET x = 1; END;",
        "BEGIN EXECUTE IMMEDIATE; END;",
        "BEGIN EXECUTE IMMEDIATE 'garbage'; END;",
        "BEGIN EXECUTE IMMEDIATE NULL; END;",
        "BEGIN DBMS_OUTPUT.PUT_LINE(TRUE); END;",
        "BEGIN DBMS_OUTPUT.PUT_LINE(1, 2); END;",
        "BEGIN 'abc'; END;",
        "BEGIN NULL; EXCEPTION END;",
        "BEGIN NULL; EXCEPTION WHEN OTHERS THEN NULL; WHEN NO_DATA_FOUND THEN NULL; END;",
        "DECLARE PROCEDURE p IS BEGIN NULL; END; BEGIN p(1); END;",
        "DECLARE FUNCTION f RETURN NUMBER IS BEGIN RETURN; END; BEGIN NULL; END;",
        "DECLARE n NUMBER; BEGIN n := n(1); END;",
        "DECLARE r dept%ROWTYPE; BEGIN r.nothing := 1; END;",
        "DECLARE r dept%ROWTYPE; BEGIN r := 1; END;",
        "BEGIN GOTO somewhere; END;",
        "BEGIN GOTO; END;",
        "DECLARE PROCEDURE p IS BEGIN GOTO outside; END; BEGIN <<outside>> NULL; END;",
        "BEGIN DECLARE BEGIN NULL; END; END",
        "BEGIN\n  FOR r IN (SELECT * FROM dept LOOP NULL; END LOOP;\nEND;",
        "BEGIN NULL; END; /",
        "DECLARE x NUMBER := 'a' +; BEGIN NULL; END;",
        "BEGIN 'unterminated; END;",
        "BEGIN \"unterminated; END;",
        "BEGIN NULL; END;;",
    };
    // Every malformed block must fail with a message starting with "ORA-".
    for (const char* block : bad) {
        Result r = c.run(block);
        EXPECT_NE(r.code, 0) << block;
        EXPECT_EQ(r.message.rfind("ORA-", 0), 0u) << block << "\n" << r.message;
    }
    // Nesting far deeper than any real code.
    std::string deep = "BEGIN ";
    // 5000 nested BEGINs and 5000 open parentheses test that very deep nesting is reported as an
    // error.
    for (int i = 0; i < 5000; ++i) deep += "BEGIN ";
    Result r = c.run(deep);
    EXPECT_NE(r.code, 0);
    std::string parens = "DECLARE n NUMBER := ";
    for (int i = 0; i < 5000; ++i) parens += "(";
    r = c.run(parens + "1; BEGIN NULL; END;");
    EXPECT_NE(r.code, 0);
    std::string chain = "DECLARE s VARCHAR2(10); BEGIN s := 'a'";
    // A 100001-term concatenation is expected to be rejected with ORA-06550. Only the first 200
    // characters of the message are printed on failure.
    for (int i = 0; i < 100000; ++i) chain += " || 'a'";
    r = c.run(chain + "; END;");
    EXPECT_EQ(r.code, 6550) << r.message.substr(0, 200);

    // The block reaches every feature it declares and ends by raising e, which its own handler
    // catches, so ok succeeds on it.
    const std::string valid =
        "DECLARE CURSOR c(p NUMBER) IS SELECT ename FROM emp WHERE deptno = p; n VARCHAR2(20); e EXCEPTION;\n"
        "  FUNCTION f(x NUMBER) RETURN NUMBER IS BEGIN RETURN x * 2; END;\n"
        "BEGIN\n"
        "  FOR r IN c(10) LOOP n := r.ename; END LOOP;\n"
        "  IF f(2) = 4 AND n IS NOT NULL THEN SELECT dname INTO n FROM dept WHERE deptno = 10; END IF;\n"
        "  WHILE FALSE LOOP NULL; END LOOP;\n"
        "  RAISE e;\n"
        "EXCEPTION WHEN e THEN NULL; WHEN OTHERS THEN RAISE;\n"
        "END;";
    c.ok(valid.c_str());
    // Prefixes of length 1, 4, 7 and so on, always shorter than the whole block, must each fail.
    for (size_t cut = 1; cut < valid.size(); cut += 3) {
        Result p = c.run(valid.substr(0, cut));
        EXPECT_NE(p.code, 0) << valid.substr(0, cut);
    }
    // The fixed seed makes the same 300 corruptions every run.
    std::mt19937 rng(1234);
    // sizeof noise - 1 leaves out the terminating NUL, so only printable characters and the
    // newline are drawn.
    const char noise[] = ";:=()'.,%<>|*-+ ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\n";
    for (int i = 0; i < 300; ++i) {
        std::string s = valid;
        // Between one and four edits, each a replace, an insert or a delete at a random position.
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < edits; ++k) {
            size_t at = rng() % s.size();
            char ch = noise[rng() % (sizeof noise - 1)];
            switch (rng() % 3) {
                case 0: s[at] = ch; break;
                case 1: s.insert(at, 1, ch); break;
                default: s.erase(at, 1); break;
            }
        }
        Result m = c.run(s);
        // A corruption can leave a block that still runs, so only failures are checked for the
        // ORA- prefix.
        if (m.code != 0) { EXPECT_EQ(m.message.rfind("ORA-", 0), 0u) << s; }
        // Rolling back after every attempt discards whatever a corrupted run changed. The final
        // count confirms EMP still has 14 rows.
        c.rollback();
    }
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM emp"), "14");
}

// ---- stored procedures and functions ----

// Rows of a query as "a,b|c,d".
std::string rows(Connection& c, const std::string& sql) {
    Result r = c.ok(sql);
    std::string out;
    for (const auto& row : r.rows) {
        if (!out.empty()) out += "|";
        for (size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + row[i];
    }
    return out;
}

TEST_F(Plsql, StoredProcedureIsKeptAndCalled) {
    Result r = c.run(
        "CREATE OR REPLACE PROCEDURE raise_sal(p_empno NUMBER, p_pct NUMBER DEFAULT 10) IS\n"
        "BEGIN\n"
        "  UPDATE emp SET sal = sal * (1 + p_pct / 100) WHERE empno = p_empno;\n"
        "END raise_sal;");
    // A clean compile gives code 0 with empty info.
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(r.info, "");
    EXPECT_EQ(r.functionCode, 24);
    // user_source keeps the text from PROCEDURE on, without CREATE OR REPLACE, one row per line.
    // Each line keeps its newline except the last.
    EXPECT_EQ(rows(c, "SELECT line, text FROM user_source WHERE name = 'RAISE_SAL' ORDER BY line"),
              "1,PROCEDURE raise_sal(p_empno NUMBER, p_pct NUMBER DEFAULT 10) IS\n|2,BEGIN\n|"
              "3,  UPDATE emp SET sal = sal * (1 + p_pct / 100) WHERE empno = p_empno;\n|4,END raise_sal;");
    EXPECT_EQ(rows(c, "SELECT object_type, status FROM user_objects WHERE object_name = 'RAISE_SAL'"),
              "PROCEDURE,VALID");
    // raise_sal(7839) uses the default 10%: 5000 * 1.1 = 5500. Named notation gives 7900 50%: 950
    // * 1.5 = 1425.
    c.ok("BEGIN raise_sal(7839); raise_sal(p_pct => 50, p_empno => 7900); END;");
    EXPECT_EQ(rows(c, "SELECT sal FROM emp WHERE empno IN (7839, 7900) ORDER BY empno"), "5500|1425");

    // Functions, recursion, and the error stack through stored code.
    c.ok(
        "CREATE FUNCTION dept_total(d NUMBER) RETURN NUMBER IS t NUMBER;\n"
        "BEGIN SELECT SUM(sal) INTO t FROM emp WHERE deptno = d; RETURN t; END;");
    c.ok(
        "CREATE FUNCTION fib(n PLS_INTEGER) RETURN NUMBER AS\n"
        "BEGIN IF n < 2 THEN RETURN n; END IF; RETURN fib(n - 1) + fib(n - 2); END;");
    c.ok(
        "CREATE PROCEDURE check_sal(e NUMBER) IS s NUMBER;\n"
        "BEGIN\n"
        "  SELECT sal INTO s FROM emp WHERE empno = e;\n"
        "END;");
    // Department 30's salaries sum to 9400 before the raises; JAMES (7900) gained 475 above, hence
    // 9875. fib(15) is 610, and the SCOTT. prefix reaches the same stored function.
    EXPECT_EQ(runBlock(c, "BEGIN DBMS_OUTPUT.PUT_LINE(dept_total(30) || ' ' || scott.fib(15)); END;"), "9875 610");
    // The stack shows the line inside the stored procedure, quoted with its owner, before the line
    // of the calling block.
    EXPECT_EQ(runBlock(c, "BEGIN\n  check_sal(1);\nEND;"),
              "ORA-01403: no data found\nORA-06512: at \"SCOTT.CHECK_SAL\", line 3\nORA-06512: at line 2");

    // Replaced, then dropped.
    c.ok("CREATE OR REPLACE FUNCTION fib(n PLS_INTEGER) RETURN NUMBER AS BEGIN RETURN -1; END;");
    EXPECT_EQ(runBlock(c, "BEGIN DBMS_OUTPUT.PUT_LINE(fib(15)); END;"), "-1");
    // Without OR REPLACE an existing name fails with 955. So does OR REPLACE when the existing
    // object is of another kind.
    EXPECT_EQ(c.run("CREATE FUNCTION fib(n NUMBER) RETURN NUMBER AS BEGIN RETURN 1; END;").code, 955);
    EXPECT_EQ(c.run("CREATE OR REPLACE PROCEDURE fib AS BEGIN NULL; END;").code, 955);
    Result drop = c.run("DROP FUNCTION fib");
    EXPECT_EQ(drop.code, 0) << drop.message;
    EXPECT_EQ(drop.functionCode, 93);
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM user_source WHERE name = 'FIB'"), "0");
    // A second drop of the same name fails with ORA-04043.
    EXPECT_EQ(c.run("DROP FUNCTION fib").message, "ORA-04043: object SCOTT.FIB does not exist");
    // Once dropped, fib is an undeclared identifier to any block that calls it.
    EXPECT_EQ(runBlock(c, "BEGIN DBMS_OUTPUT.PUT_LINE(fib(15)); END;"),
              "ORA-06550: line 1, column 28:\nPLS-00201: identifier 'FIB' must be declared\n"
              "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored");
}

TEST_F(Plsql, CompileErrorsAreStoredWithSuccessWithInfo) {
    Result r = c.run(
        "CREATE OR REPLACE FUNCTION bad(n NUMBER) RETURN NUMBER IS\n"
        "BEGIN\n"
        "  RETURN n + undefined_thing;\n"
        "END;");
    // The faulty function is still stored: code 0, info 24344, status INVALID. Its two errors go
    // to user_errors with line and position.
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(r.info, "ORA-24344: success with compilation error");
    EXPECT_EQ(rows(c, "SELECT status FROM user_objects WHERE object_name = 'BAD'"), "INVALID");
    EXPECT_EQ(rows(c, "SELECT sequence, line, position, text FROM user_errors WHERE name = 'BAD' ORDER BY sequence"),
              "1,3,14,PLS-00201: identifier 'UNDEFINED_THING' must be declared|2,3,3,PL/SQL: Statement ignored");
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM user_source WHERE name = 'BAD'"), "4");
    // Calling an invalid stored function fails at compile time of the caller with PLS-00905.
    EXPECT_EQ(runBlock(c, "BEGIN DBMS_OUTPUT.PUT_LINE(bad(1)); END;"),
              "ORA-06550: line 1, column 28:\nPLS-00905: object SCOTT.BAD is invalid\n"
              "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored");
    // A syntax error, and then the repaired text: the errors go, the function is valid.
    r = c.run("CREATE OR REPLACE FUNCTION bad(n NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN n +;\nEND;");
    EXPECT_EQ(r.info, "ORA-24344: success with compilation error");
    EXPECT_EQ(rows(c, "SELECT line, position, text FROM user_errors WHERE name = 'BAD'"),
              "3,13,PLS-00103: Encountered the symbol \";\" when expecting one of the following: ( - + case mod "
              "new not null <an identifier> <a double-quoted delimited-identifier> <a bind variable> <a number> "
              "<a single-quoted SQL string>");
    // Once the text compiles, info is empty, the errors are cleared, the status is VALID, and
    // bad(1) returns 2.
    r = c.run("CREATE OR REPLACE FUNCTION bad(n NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN n + 1;\nEND;");
    EXPECT_EQ(r.info, "");
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM user_errors WHERE name = 'BAD'"), "0");
    EXPECT_EQ(rows(c, "SELECT status FROM user_objects WHERE object_name = 'BAD'"), "VALID");
    EXPECT_EQ(runBlock(c, "BEGIN DBMS_OUTPUT.PUT_LINE(bad(1)); END;"), "2");
}
