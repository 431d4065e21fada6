// DML, DDL, transaction control and PL/SQL blocks through compile(), each
// test on a fresh instance.
#include <gtest/gtest.h>

#include "case_name.h"
#include "test_session.h"

using namespace orvixdb;
using namespace orvixdb::test;

namespace {

// Fixture whose `db` member is built anew for every test, so each test starts from the same SCOTT
// sample data and nothing it changes leaks into another test.
class Sql : public ::testing::Test {
protected:
    TestSession& scott() { return db.scott(); }
    // Runs the statement in SCOTT's session and flattens the result set: columns are joined by
    // commas and rows by "|". For example, two one-column rows come back as "101|102".
    std::string one(const std::string& sql, std::vector<Value> binds = {}) { return flat(run(scott(), sql, std::move(binds))); }
    // Turns an OraError into a gtest failure that shows both the statement and the error text.
    // FAIL() only returns from exec itself, so the calling test goes on to its next step.
    void exec(const std::string& sql, std::vector<Value> binds = {}) {
        try {
            run(scott(), sql, std::move(binds));
        } catch (const OraError& e) {
            FAIL() << sql << "\n  -> " << e.what();
        }
    }
    Instance db;
};

// ---- constraints and column fitting ----

struct DmlErrorCase {
    // Statement that must fail.
    const char* sql;
    // Full error text that the statement must produce, compared exactly.
    const char* error;
};

class DmlErrors : public Sql, public ::testing::WithParamInterface<DmlErrorCase> {};

// Several cases fail only on some rows. The division fails only where deptno is 20, and TO_NUMBER
// fails only for empno 7934. Any rows changed before the failing row must therefore be undone, and
// the before/after fingerprints of emp and dept must match.
TEST_P(DmlErrors, FailWithOracleErrorAndChangeNothing) {
    const auto& c = GetParam();
    // Fingerprint of both tables: row counts plus sums of the key, salary, manager and department
    // columns, joined by "/".
    std::string before = one("SELECT COUNT(*), SUM(empno), SUM(sal), SUM(NVL(mgr, 0)), SUM(deptno) FROM emp") + "/" +
                         one("SELECT COUNT(*), SUM(deptno) FROM dept");
    EXPECT_EQ(fails(scott(), c.sql).text, c.error) << c.sql;
    std::string after = one("SELECT COUNT(*), SUM(empno), SUM(sal), SUM(NVL(mgr, 0)), SUM(deptno) FROM emp") + "/" +
                        one("SELECT COUNT(*), SUM(deptno) FROM dept");
    EXPECT_EQ(before, after) << c.sql;
}

// Each entry breaks exactly one rule: a key, NOT NULL, foreign key, column width, precision,
// conversion, value count, column name, or the trailing semicolon that a single statement may not
// carry. The INSERT ... SELECT case duplicates every existing emp key.
const DmlErrorCase kDmlErrors[] = {
    {"INSERT INTO emp (empno, ename) VALUES (7839, 'X')", "ORA-00001: unique constraint (SCOTT.PK_EMP) violated"},
    {"INSERT INTO emp (ename) VALUES ('X')", "ORA-01400: cannot insert NULL into (\"SCOTT\".\"EMP\".\"EMPNO\")"},
    {"INSERT INTO emp (empno, deptno) VALUES (1, 99)",
     "ORA-02291: integrity constraint (SCOTT.FK_DEPTNO) violated - parent key not found"},
    {"DELETE FROM dept WHERE deptno = 10",
     "ORA-02292: integrity constraint (SCOTT.FK_DEPTNO) violated - child record found"},
    {"UPDATE dept SET deptno = deptno + 1", "ORA-02292: integrity constraint (SCOTT.FK_DEPTNO) violated - child record found"},
    {"UPDATE emp SET empno = NULL WHERE deptno = 10", "ORA-01407: cannot update (\"SCOTT\".\"EMP\".\"EMPNO\") to NULL"},
    {"UPDATE emp SET ename = 'ABCDEFGHIJK' WHERE empno = 7369", "ORA-01401: inserted value too large for column"},
    {"INSERT INTO emp (empno) VALUES (12345)", "ORA-01438: value larger than specified precision allowed for this column"},
    {"UPDATE emp SET sal = sal / (deptno - 20)", "ORA-01476: divisor is equal to zero"},
    {"UPDATE emp SET sal = TO_NUMBER(DECODE(empno, 7934, 'x', '1'))", "ORA-01722: invalid number"},
    {"INSERT INTO emp (empno, hiredate) VALUES (1, 'not a date')", "ORA-01858: a non-numeric character was found where a numeric was expected"},
    {"INSERT INTO emp SELECT * FROM emp", "ORA-00001: unique constraint (SCOTT.PK_EMP) violated"},
    {"INSERT INTO dept VALUES (50, 'X')", "ORA-00947: not enough values"},
    {"INSERT INTO dept VALUES (50, 'X', 'Y', 'Z')", "ORA-00913: too many values"},
    {"INSERT INTO emp (nosuch) VALUES (1)", "ORA-00904: invalid column name"},
    {"UPDATE emp SET sal = 1 WHERE empno = 7369;", "ORA-00911: invalid character"},
};
// Each generated test is named from its index and its SQL text through caseName.
INSTANTIATE_TEST_SUITE_P(Scott, DmlErrors, ::testing::ValuesIn(kDmlErrors),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.sql); });

// Values are fitted on the way in. 1234.567 is rounded to scale 2, giving 1234.57. '12' becomes
// the number 12. CHAR(4) pads 'ab' to 'ab  ', and the appended '|' makes the padding visible. The
// number 42 becomes the text '42', and '01-JAN-99' is read as 1999-01-01.
TEST_F(Sql, ColumnsAreFittedToTheirDeclaredTypes) {
    exec("CREATE TABLE fit (n NUMBER(7,2), i NUMBER(3), c CHAR(4), v VARCHAR2(5), d DATE)");
    exec("INSERT INTO fit VALUES (1234.567, '12', 'ab', 42, '01-JAN-99')");
    EXPECT_EQ(one("SELECT n, i, c || '|', v, TO_CHAR(d, 'YYYY-MM-DD') FROM fit"), "1234.57,12,ab  |,42,1999-01-01");
    // Confirms the stored types: v matches a string comparison and i matches a numeric one.
    EXPECT_EQ(one("SELECT COUNT(*) FROM fit WHERE v = '42' AND i = 12"), "1");
}

// An empty string becomes NULL, whether it comes as a literal or as a text bind, so each update
// adds one row to the IS NULL count.
TEST_F(Sql, EmptyStringIsNull) {
    exec("UPDATE emp SET job = '' WHERE empno = 7369");
    EXPECT_EQ(one("SELECT COUNT(*) FROM emp WHERE job IS NULL"), "1");
    exec("UPDATE emp SET job = :j WHERE empno = 7499", {Value::text("")});
    EXPECT_EQ(one("SELECT COUNT(*) FROM emp WHERE job IS NULL"), "2");
}

// Department 10 has three employees, so rowCount reports 3 after the bound update.
TEST_F(Sql, RowCountsAndReturningInto) {
    auto st = compile(scott(), "UPDATE emp SET sal = sal * 2 WHERE deptno = :d");
    std::vector<Value> b{Value::integer(10)};
    st->execute(b);
    EXPECT_EQ(st->rowCount(), 3u);
    EXPECT_EQ(st->statementType(), kStmtUpdate);
    EXPECT_EQ(st->functionCode(), kFnUpdate);

    // Bind names come back upper-cased in order of appearance, including the RETURNING INTO
    // targets. Execute writes the returned ROWID and dname back into the same vector, at v[2] and
    // v[3].
    auto ins = compile(scott(), "INSERT INTO dept VALUES (:no, :name, 'X') RETURNING ROWID, dname INTO :rid, :n");
    ASSERT_EQ(ins->bindNames(), (std::vector<std::string>{"NO", "NAME", "RID", "N"}));
    std::vector<Value> v{Value::integer(50), Value::text("HR"), Value::null(), Value::null()};
    ins->execute(v);
    EXPECT_EQ(ins->rowCount(), 1u);
    EXPECT_EQ(render(v[3]), "HR");
    ASSERT_EQ(v[2].kind, Value::Text);
    // A ROWID is returned as 18 characters of text, and lastRowid reports the same string.
    EXPECT_EQ(v[2].s.size(), 18u);
    EXPECT_EQ(ins->lastRowid(), v[2].s);
    // The ROWID finds the row again.
    EXPECT_EQ(one("SELECT dname FROM dept WHERE ROWID = :r", {v[2]}), "HR");
    // A well-formed ROWID that matches no row yields an empty result rather than an error.
    EXPECT_EQ(one("SELECT COUNT(*) FROM dept WHERE ROWID = 'AAAAAAAAAAAAAAAAAA'"), "0");
}

// The second argument of fetch receives the ROWID of the fetched row. That ROWID matches SELECT
// ROWID and works as a key in later queries and updates.
TEST_F(Sql, FetchHandsOutRowidsOfSingleTableQueries) {
    auto st = compile(scott(), "SELECT ename FROM emp WHERE empno = 7839");
    std::vector<Value> none, row;
    st->execute(none);
    Value rid;
    ASSERT_TRUE(st->fetch(row, &rid));
    ASSERT_EQ(rid.kind, Value::Text);
    EXPECT_EQ(one("SELECT ename FROM emp WHERE ROWID = :r", {rid}), "KING");
    EXPECT_EQ(one("SELECT ROWID FROM emp WHERE empno = 7839"), rid.s);
    exec("UPDATE emp SET sal = 1 WHERE ROWID = :r", {rid});
    EXPECT_EQ(one("SELECT sal FROM emp WHERE empno = 7839"), "1");
}

// ON DELETE CASCADE removes kid_c's row (1,1) but keeps (2,2), so the count is 1. ON DELETE SET
// NULL clears kid_n's p, which NVL shows as -1.
TEST_F(Sql, DeleteRules) {
    exec("CREATE TABLE parent (id NUMBER PRIMARY KEY)");
    exec("CREATE TABLE kid_c (id NUMBER, p NUMBER REFERENCES parent ON DELETE CASCADE)");
    exec("CREATE TABLE kid_n (id NUMBER, p NUMBER, CONSTRAINT fk_n FOREIGN KEY (p) REFERENCES parent (id) ON DELETE SET NULL)");
    // ROWNUM over the first three emp rows gives parent ids 1, 2 and 3.
    exec("INSERT INTO parent SELECT ROWNUM FROM emp WHERE ROWNUM <= 3");
    exec("INSERT INTO kid_c VALUES (1, 1)");
    exec("INSERT INTO kid_c VALUES (2, 2)");
    exec("INSERT INTO kid_n VALUES (1, 1)");
    exec("DELETE FROM parent WHERE id = 1");
    EXPECT_EQ(one("SELECT COUNT(*) FROM kid_c"), "1");
    EXPECT_EQ(one("SELECT id, NVL(p, -1) FROM kid_n"), "1,-1");
    // A plain DROP is refused while foreign keys still point at the table. CASCADE CONSTRAINTS
    // drops those keys together with the table.
    EXPECT_EQ(fails(scott(), "DROP TABLE parent").text,
              "ORA-02449: unique/primary keys in table referenced by foreign keys");
    exec("DROP TABLE parent CASCADE CONSTRAINTS");
    // Because this insert succeeds with p = 99, which has no parent, no foreign key remains on
    // kid_c.
    exec("INSERT INTO kid_c VALUES (3, 99)");  // the foreign key went with the parent
}

TEST_F(Sql, UpdateForms) {
    // Correlated subquery: the highest salary in employee 7369's department is 3000.
    exec("UPDATE emp e SET sal = (SELECT MAX(sal) FROM emp x WHERE x.deptno = e.deptno) WHERE empno = 7369");
    EXPECT_EQ(one("SELECT sal FROM emp WHERE empno = 7369"), "3000");
    // A multi-column SET takes its values from one subquery row. The stored sal comes back as 1.01
    // and comm as 2.
    exec("UPDATE emp SET (sal, comm) = (SELECT 1.005, 2 FROM dual) WHERE empno = 7499");
    EXPECT_EQ(one("SELECT sal, comm FROM emp WHERE empno = 7499"), "1.01,2");
    // The column list names two targets but the subquery supplies one value, so the statement is
    // rejected.
    EXPECT_EQ(fails(scott(), "UPDATE emp SET (sal, comm) = (SELECT 1 FROM dual)").text, "ORA-00947: not enough values");
    // DELETE without FROM is accepted. Only one department-10 employee whose name starts with M
    // exists, so 13 of the 14 rows remain.
    exec("DELETE emp WHERE empno IN (SELECT empno FROM emp WHERE ename LIKE 'M%') AND deptno = 10");
    EXPECT_EQ(one("SELECT COUNT(*) FROM emp"), "13");
}

// The cascade follows the chain 1→2→3→4 through the self-reference, so only the unrelated root 5
// survives.
TEST_F(Sql, CascadesFollowSelfReferences) {
    exec("CREATE TABLE tree (id NUMBER PRIMARY KEY, parent NUMBER REFERENCES tree ON DELETE CASCADE)");
    exec("INSERT INTO tree VALUES (1, NULL)");
    exec("INSERT INTO tree VALUES (2, 1)");
    exec("INSERT INTO tree VALUES (3, 2)");
    exec("INSERT INTO tree VALUES (4, 3)");
    exec("INSERT INTO tree VALUES (5, NULL)");
    exec("DELETE FROM tree WHERE id = 1");
    EXPECT_EQ(one("SELECT id FROM tree"), "5");
}

// Client session settings are accepted without error. Only current_schema is checked for an
// effect. Keywords are matched without regard to case, and the schema name is upper-cased.
TEST_F(Sql, SessionSettingsOfTheClientAreAccepted) {
    exec("ALTER SESSION SET SQL_TRACE = TRUE");
    exec("ALTER SESSION SET OPTIMIZER_GOAL = CHOOSE");
    exec("ALTER SESSION SET ISOLATION_LEVEL = READ COMMITTED");
    exec("ALTER SESSION SET NLS_LANGUAGE = AMERICAN NLS_TERRITORY = AMERICA");
    exec("Alter session set current_schema = SYSTEM");
    EXPECT_EQ(scott().currentSchema(), "SYSTEM");
    // SET with no option after it is rejected.
    EXPECT_EQ(fails(scott(), "ALTER SESSION SET").text, "ORA-02248: invalid option for ALTER SESSION");
}

// Taking a table lock opens a transaction even though no row changes.
TEST_F(Sql, LockTable) {
    exec("LOCK TABLE emp IN EXCLUSIVE MODE NOWAIT");
    EXPECT_TRUE(scott().inTransaction());
    EXPECT_EQ(fails(scott(), "LOCK TABLE nosuch IN SHARE MODE").text, "ORA-00942: table or view does not exist");
}

TEST_F(Sql, CheckAndUniqueConstraints) {
    exec("CREATE TABLE t (a NUMBER CONSTRAINT a_pos CHECK (a > 0), b VARCHAR2(3) UNIQUE, "
         "c NUMBER NOT NULL, CONSTRAINT ab CHECK (a < 100 OR b IS NULL))");
    exec("INSERT INTO t VALUES (1, 'x', 0)");
    EXPECT_EQ(fails(scott(), "INSERT INTO t VALUES (-1, 'y', 0)").text,
              "ORA-02290: check constraint (SCOTT.A_POS) violated");
    // With a = 200 and b = 'z', neither "a < 100" nor "b IS NULL" holds, so constraint AB fails.
    // Constraint A_POS passes.
    EXPECT_EQ(fails(scott(), "INSERT INTO t VALUES (200, 'z', 0)").text, "ORA-02290: check constraint (SCOTT.AB) violated");
    Failure dup = fails(scott(), "INSERT INTO t VALUES (2, 'x', 0)");
    // The unnamed UNIQUE constraint gets a generated name beginning "SY". Only the 38-character
    // prefix up to that point is compared, because the rest of the name is not fixed.
    EXPECT_EQ(dup.text.substr(0, 38), "ORA-00001: unique constraint (SCOTT.SY") << dup.text;
    exec("INSERT INTO t VALUES (NULL, NULL, 0)");  // NULL passes CHECK
    exec("INSERT INTO t VALUES (3, NULL, 0)");     // NULLs are not duplicates
    EXPECT_EQ(fails(scott(), "INSERT INTO t (a) VALUES (4)").text,
              "ORA-01400: cannot insert NULL into (\"SCOTT\".\"T\".\"C\")");
    // Existing rows all have c = 0, so the new CHECK cannot be validated against them and is
    // refused.
    EXPECT_EQ(fails(scott(), "ALTER TABLE t ADD CONSTRAINT c_big CHECK (c > 5)").text,
              "ORA-02293: cannot validate (SCOTT.C_BIG) - check constraint violated");
}

// Binds in the select list keep their bound types. The date bind is returned and formatted as a
// date. The real 2.25 is rounded by the '9990.0' format to 2.3, with leading blanks filling the
// format width and sign position.
TEST_F(Sql, SelectListBindsKeepTheirTypes) {
    Value when = Value::date(1000000000);  // 2001-09-09 01:46:40
    auto r = run(scott(), "SELECT :d, TO_CHAR(:d, 'YYYY-MM-DD HH24:MI'), TO_CHAR(:n, '9990.0') FROM dual",
                 {when, Value::real(2.25)});
    EXPECT_EQ(flat(r), "2001-09-09 01:46:40,2001-09-09 01:46,    2.3");
}

TEST_F(Sql, RownumBoundsScansAndCountsBeforeSorting) {
    exec("CREATE TABLE big (n NUMBER)");
    // Three-way cross join of emp with itself: 14 × 14 × 14 rows, numbered by ROWNUM.
    exec("INSERT INTO big SELECT ROWNUM FROM emp a, emp b, emp c");  // 2744 rows
    EXPECT_EQ(one("SELECT COUNT(*) FROM big"), "2744");
    // ROWNUM counts only rows that pass the other predicate, so the first two rows above 100 come
    // back.
    EXPECT_EQ(one("SELECT n FROM big WHERE ROWNUM < 3 AND n > 100"), "101|102");
    // ROWNUM cuts the scan before ORDER BY, so rows 1 to 3 are taken first and then sorted
    // descending.
    EXPECT_EQ(one("SELECT n FROM big WHERE ROWNUM <= 3 ORDER BY n DESC"), "3|2|1");
    // Sorting inside the inline view before applying ROWNUM gives the top two values instead.
    EXPECT_EQ(one("SELECT n FROM (SELECT n FROM big ORDER BY n DESC) WHERE ROWNUM <= 2"), "2744|2743");
    // ROWNUM = 2 never matches: the first candidate row gets ROWNUM 1 and is rejected, so no row
    // ever reaches 2.
    EXPECT_EQ(one("SELECT COUNT(*) FROM big WHERE ROWNUM = 2"), "0");
    // ROWNUM also limits DELETE. The first 10 rows go, leaving 11 as the smallest value.
    exec("DELETE FROM big WHERE ROWNUM <= 10");
    EXPECT_EQ(one("SELECT MIN(n) FROM big"), "11");
}

// ---- DDL ----

TEST_F(Sql, CreateTableWithDefaultsAndStorageClauses) {
    // Storage clauses are accepted and recorded in user_tables: 64K becomes 65536 and 128K becomes
    // 131072. The primary key makes ID non-nullable.
    exec("CREATE TABLE t1 (id NUMBER(6) CONSTRAINT t1_pk PRIMARY KEY, name VARCHAR2(20) DEFAULT 'none' NOT NULL, "
         "created DATE DEFAULT SYSDATE) TABLESPACE users PCTFREE 20 STORAGE (INITIAL 64K NEXT 128K PCTINCREASE 0)");
    exec("INSERT INTO t1 (id) VALUES (1)");
    // Defaults fill the omitted columns: name becomes 'none' and created becomes SYSDATE, so
    // COUNT(created) is 1.
    EXPECT_EQ(one("SELECT name, COUNT(created) FROM t1 GROUP BY name"), "none,1");
    EXPECT_EQ(one("SELECT pct_free, initial_extent, next_extent, pct_increase, tablespace_name FROM user_tables "
                  "WHERE table_name = 'T1'"),
              "20,65536,131072,0,USERS");
    EXPECT_EQ(one("SELECT column_name, nullable, data_default FROM user_tab_columns WHERE table_name = 'T1' "
                  "ORDER BY column_id"),
              "ID,N,NULL|NAME,N,'none'|CREATED,Y,SYSDATE");
    EXPECT_EQ(fails(scott(), "CREATE TABLE t1 (x NUMBER)").text, "ORA-00955: name is already used by an existing object");
    EXPECT_EQ(fails(scott(), "CREATE TABLE t2 (x NUMBER, x DATE)").text, "ORA-00957: duplicate column name");
    EXPECT_EQ(fails(scott(), "CREATE TABLE t3 (x FOO)").text, "ORA-00902: invalid datatype");
}

TEST_F(Sql, CreateTableAsSelectAndAlterTable) {
    // The three department-10 salaries sum to 8750, so the doubled column sums to 17500.
    exec("CREATE TABLE e2 AS SELECT empno, ename, sal * 2 doubled FROM emp WHERE deptno = 10");
    EXPECT_EQ(one("SELECT COUNT(*), SUM(doubled) FROM e2"), "3,17500");
    // A column added with a DEFAULT fills every existing row, so three rows × 10 gives 30.
    exec("ALTER TABLE e2 ADD (bonus NUMBER(5) DEFAULT 10, note VARCHAR2(10))");
    EXPECT_EQ(one("SELECT SUM(bonus) FROM e2"), "30");
    exec("ALTER TABLE e2 MODIFY (note VARCHAR2(30) DEFAULT 'x')");
    // Existing rows have a NULL note, so NOT NULL cannot be enabled. Only a 30-character prefix is
    // compared because the rest names a constraint. After the UPDATE gives every row a value, the
    // same change succeeds.
    EXPECT_EQ(fails(scott(), "ALTER TABLE e2 MODIFY (note NOT NULL)").text.substr(0, 30), "ORA-02296: cannot enable (SCOT");
    exec("UPDATE e2 SET note = 'y'");
    exec("ALTER TABLE e2 MODIFY (note NOT NULL)");
    EXPECT_EQ(one("SELECT nullable FROM user_tab_columns WHERE table_name = 'E2' AND column_name = 'NOTE'"), "N");
    exec("ALTER TABLE e2 MODIFY note NULL");
    EXPECT_EQ(one("SELECT nullable FROM user_tab_columns WHERE table_name = 'E2' AND column_name = 'NOTE'"), "Y");
    // Note is already nullable after the previous statement, so the second item of the list fails
    // the whole MODIFY.
    EXPECT_EQ(fails(scott(), "ALTER TABLE e2 MODIFY (ename NOT NULL, note NULL)").text,
              "ORA-01451: column to be modified to NULL cannot be modified to NULL");
    exec("ALTER TABLE e2 RENAME COLUMN doubled TO twice");
    exec("ALTER TABLE e2 DROP COLUMN ename");
    EXPECT_EQ(one("SELECT column_name FROM user_tab_columns WHERE table_name = 'E2' ORDER BY column_id"),
              "EMPNO|TWICE|BONUS|NOTE");
    // The new row takes the defaults: note gets 'x' from the MODIFY and bonus gets 10.
    exec("INSERT INTO e2 (empno, twice) VALUES (1, 2)");
    EXPECT_EQ(one("SELECT note, bonus FROM e2 WHERE empno = 1"), "x,10");
    exec("ALTER TABLE e2 ADD CONSTRAINT e2_pk PRIMARY KEY (empno)");
    EXPECT_EQ(fails(scott(), "INSERT INTO e2 (empno) VALUES (1)").text, "ORA-00001: unique constraint (SCOTT.E2_PK) violated");
    exec("ALTER TABLE e2 DROP CONSTRAINT e2_pk");
    // Once the constraint is dropped, a second empno 1 is accepted. The table then holds 3 + 1 + 1
    // = 5 rows, and RENAME carries them to e3.
    exec("INSERT INTO e2 (empno) VALUES (1)");
    exec("RENAME e2 TO e3");
    EXPECT_EQ(one("SELECT COUNT(*) FROM e3"), "5");
    exec("TRUNCATE TABLE e3");
    EXPECT_EQ(one("SELECT COUNT(*) FROM e3"), "0");
    exec("DROP TABLE e3");
    EXPECT_EQ(fails(scott(), "SELECT * FROM e3").text, "ORA-00942: table or view does not exist");
}

TEST_F(Sql, IndexesViewsSequencesSynonymsComments) {
    exec("CREATE INDEX emp_ename ON emp (ename)");
    // A second index on the same column list is refused.
    EXPECT_EQ(fails(scott(), "CREATE INDEX emp_ename2 ON emp (ename)").text, "ORA-01408: such column list already indexed");
    exec("CREATE UNIQUE INDEX dept_dname ON dept (dname)");
    // A unique index enforces uniqueness on its own, and the error names the index.
    EXPECT_EQ(fails(scott(), "INSERT INTO dept VALUES (50, 'SALES', 'X')").text,
              "ORA-00001: unique constraint (SCOTT.DEPT_DNAME) violated");
    // The index behind a primary key cannot be dropped directly.
    EXPECT_EQ(fails(scott(), "DROP INDEX pk_emp").text,
              "ORA-02429: cannot drop index used for enforcement of unique/primary key");
    exec("DROP INDEX emp_ename");

    exec("CREATE VIEW v_emp AS SELECT ename, sal * 12 annual FROM emp WHERE deptno = 10");
    // Only one department-10 row has twelve times its salary above 50000.
    EXPECT_EQ(one("SELECT ename FROM v_emp WHERE annual > 50000"), "KING");
    EXPECT_EQ(fails(scott(), "CREATE VIEW v_emp AS SELECT * FROM dept").text,
              "ORA-00955: name is already used by an existing object");
    // OR REPLACE swaps the definition, and the column list renames the output column to n.
    exec("CREATE OR REPLACE VIEW v_emp (n) AS SELECT dname FROM dept WHERE deptno = 40");
    EXPECT_EQ(one("SELECT n FROM v_emp"), "OPERATIONS");
    EXPECT_EQ(fails(scott(), "CREATE VIEW v_bad AS SELECT * FROM nosuch").text, "ORA-00942: table or view does not exist");
    // FORCE creates the view despite the missing table. The view is marked INVALID and fails when
    // queried.
    exec("CREATE FORCE VIEW v_bad AS SELECT * FROM nosuch");
    EXPECT_EQ(one("SELECT status FROM user_objects WHERE object_name = 'V_BAD'"), "INVALID");
    EXPECT_EQ(fails(scott(), "SELECT * FROM v_bad").text, "ORA-04063: view \"SCOTT.V_BAD\" has errors");
    // A view column made from an expression must have an alias.
    EXPECT_EQ(fails(scott(), "CREATE VIEW v2 AS SELECT sal * 2 FROM emp").text,
              "ORA-00998: must name this expression with a column alias");

    // CURRVAL is undefined until NEXTVAL has been called in the session. The sequence starts at 60
    // and steps by 5. NEXTVAL advances once per row, so NEXTVAL and CURRVAL in one row are both
    // 65. The insert then uses 70, and CURRVAL keeps 70.
    exec("CREATE SEQUENCE s1 START WITH 60 INCREMENT BY 5");
    EXPECT_EQ(fails(scott(), "SELECT s1.CURRVAL FROM dual").text,
              "ORA-08002: sequence S1.CURRVAL is not yet defined in this session");
    EXPECT_EQ(one("SELECT s1.NEXTVAL FROM dual"), "60");
    EXPECT_EQ(one("SELECT s1.NEXTVAL, s1.CURRVAL FROM dual"), "65,65");
    exec("INSERT INTO dept VALUES (s1.NEXTVAL, 'SEQ', NULL)");
    EXPECT_EQ(one("SELECT dname FROM dept WHERE deptno = s1.CURRVAL"), "SEQ");
    EXPECT_EQ(one("SELECT deptno FROM dept WHERE dname = 'SEQ'"), "70");
    // With MAXVALUE 2, the two calls use 1 and 2, and the third call exceeds the limit.
    exec("CREATE SEQUENCE s2 MAXVALUE 2 NOCACHE");
    one("SELECT s2.NEXTVAL FROM dual");
    one("SELECT s2.NEXTVAL FROM dual");
    EXPECT_EQ(fails(scott(), "SELECT s2.NEXTVAL FROM dual").text,
              "ORA-08004: sequence S2.NEXTVAL exceeds MAXVALUE and cannot be instantiated");
    exec("DROP SEQUENCE s2");

    exec("CREATE SYNONYM workers FOR emp");
    EXPECT_EQ(one("SELECT COUNT(*) FROM workers"), "14");
    // SCOTT may create private synonyms but not public ones.
    EXPECT_EQ(fails(scott(), "CREATE PUBLIC SYNONYM workers FOR scott.emp").text, "ORA-01031: insufficient privileges");
    exec("DROP SYNONYM workers");
    // Once the synonym is dropped, dropping it again fails.
    EXPECT_EQ(fails(scott(), "DROP SYNONYM workers").text, "ORA-01434: private synonym to be dropped does not exist");

    // Comments are accepted; nothing reads them back here.
    exec("COMMENT ON TABLE emp IS 'Employees'");
    exec("COMMENT ON COLUMN emp.sal IS 'Monthly'");
}

// SYSTEM sets up a committed table with a public synonym. SCOTT resolves the name but has no
// privilege on the table, so it gets the same error as for a missing table. SYSTEM reads SCOTT's
// tables freely.
TEST_F(Sql, PublicSynonymsOfSystemReachOtherUsers) {
    TestSession& system = db.connect("SYSTEM");
    run(system, "CREATE TABLE system.shared (x NUMBER)");
    run(system, "INSERT INTO shared VALUES (7)");
    run(system, "COMMIT");
    run(system, "CREATE PUBLIC SYNONYM shared FOR system.shared");
    // SCOTT resolves the name but has no privilege on the table.
    EXPECT_EQ(fails(scott(), "SELECT * FROM shared").text, "ORA-00942: table or view does not exist");
    EXPECT_EQ(flat(run(system, "SELECT x FROM shared")), "7");
    EXPECT_EQ(flat(run(system, "SELECT COUNT(*) FROM scott.emp")), "14");
    // CURRENT_SCHEMA changes how unqualified names resolve, so dept now means scott.dept. The
    // schema must name an existing user.
    run(system, "ALTER SESSION SET CURRENT_SCHEMA = scott");
    EXPECT_EQ(flat(run(system, "SELECT COUNT(*) FROM dept")), "4");
    EXPECT_EQ(fails(system, "ALTER SESSION SET CURRENT_SCHEMA = nobody").text, "ORA-01435: user does not exist");
    EXPECT_EQ(fails(scott(), "DROP TABLE system.shared").text, "ORA-00942: table or view does not exist");
    EXPECT_EQ(fails(scott(), "CREATE TABLE system.mine (x NUMBER)").text, "ORA-01031: insufficient privileges");
    // SYSTEM may drop a table in another schema.
    run(system, "DROP TABLE scott.bonus");
}

// A table that one SCOTT session creates is visible to the other at once. A statement compiled
// before the DROP fails when executed, so compiling does not keep the table alive.
TEST_F(Sql, AnotherSessionsDdlIsSeenAtOnce) {
    TestSession& other = db.connect("SCOTT");
    exec("CREATE TABLE shared (x NUMBER)");
    EXPECT_EQ(flat(run(other, "SELECT COUNT(*) FROM shared")), "0");
    auto prepared = compile(other, "SELECT x FROM shared");
    exec("DROP TABLE shared");
    std::vector<Value> none;
    try {
        prepared->execute(none);
        FAIL() << "dropped table still readable";
    } catch (const OraError& e) {
        EXPECT_EQ(std::string(e.what()), "ORA-00942: table or view does not exist");
    }
    EXPECT_EQ(fails(other, "SELECT x FROM shared").text, "ORA-00942: table or view does not exist");
}

// DDL commits the open transaction before doing its work, so the failed CREATE still makes the
// salary update permanent and the ROLLBACK finds nothing to undo. The failed CREATE adds no object
// of its own.
TEST_F(Sql, DdlCommitsAndFailedDdlChangesNothing) {
    exec("UPDATE emp SET sal = 0 WHERE empno = 7369");
    EXPECT_TRUE(scott().inTransaction());
    EXPECT_EQ(fails(scott(), "CREATE TABLE emp (x NUMBER)").text, "ORA-00955: name is already used by an existing object");
    exec("ROLLBACK");
    // The DDL committed the update before it failed, as Oracle does.
    EXPECT_EQ(one("SELECT sal FROM emp WHERE empno = 7369"), "0");
    // Four tables and the two primary key indexes.
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_objects"), "6");
}

// Department 10 has 3 rows and department 20 has 5, so the counts are 14 − 3 − 5 = 6. Rolling back
// to the savepoint restores 11, and a full ROLLBACK restores 14. COMMIT WORK ends the transaction.
TEST_F(Sql, TransactionStatements) {
    exec("DELETE FROM emp WHERE deptno = 10");
    exec("SAVEPOINT a");
    exec("DELETE FROM emp WHERE deptno = 20");
    EXPECT_EQ(one("SELECT COUNT(*) FROM emp"), "6");
    exec("ROLLBACK TO SAVEPOINT a");
    EXPECT_EQ(one("SELECT COUNT(*) FROM emp"), "11");
    exec("ROLLBACK");
    EXPECT_EQ(one("SELECT COUNT(*) FROM emp"), "14");
    exec("DELETE FROM bonus");
    exec("COMMIT WORK");
    EXPECT_FALSE(scott().inTransaction());
}

// ---- statement kinds ----

struct KindCase {
    // Statement to compile without executing.
    const char* sql;
    // Expected statementType value.
    int type;
    // Expected functionCode value.
    FunctionCode fnCode;
};

class StatementKinds : public Sql, public ::testing::WithParamInterface<KindCase> {};

TEST_P(StatementKinds, ReportTypeAndFunctionCode) {
    auto st = compile(scott(), GetParam().sql);
    EXPECT_EQ(st->statementType(), GetParam().type) << GetParam().sql;
    EXPECT_EQ(st->functionCode(), GetParam().fnCode) << GetParam().sql;
}

// Each CREATE, DROP and ALTER form shares one statement type but has its own function code. BEGIN
// and DECLARE blocks differ in type but share the PL/SQL function code. COMMIT has no statement
// type of its own, only a function code.
const KindCase kKinds[] = {
    {"SELECT * FROM dual", kStmtSelect, kFnSelect},
    {"INSERT INTO bonus VALUES ('A', 'B', 1, 2)", kStmtInsert, kFnInsert},
    {"UPDATE bonus SET sal = 1", kStmtUpdate, kFnUpdate},
    {"DELETE FROM bonus", kStmtDelete, kFnDelete},
    {"CREATE TABLE x (a NUMBER)", kStmtCreate, kFnCreateTable},
    {"CREATE INDEX x ON emp (job)", kStmtCreate, kFnCreateIndex},
    {"CREATE VIEW x AS SELECT * FROM dual", kStmtCreate, kFnCreateView},
    {"DROP TABLE bonus", kStmtDrop, kFnDropTable},
    {"ALTER TABLE bonus ADD (x NUMBER)", kStmtAlter, kFnAlterTable},
    {"BEGIN NULL; END;", kStmtBegin, kFnPlsqlExecute},
    {"DECLARE BEGIN NULL; END;", kStmtDeclare, kFnPlsqlExecute},
    {"COMMIT", kStmtUnknown, kFnCommit},
};
INSTANTIATE_TEST_SUITE_P(Scott, StatementKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.sql); });

// ---- PL/SQL blocks ----

TEST_F(Sql, DbmsOutputRoundTrip) {
    // Output is buffered across blocks. put adds 'a1' without ending the line, put_line called
    // with a named parameter appends 'b' and ends it, and the bound 42 forms a second line.
    exec("BEGIN DBMS_OUTPUT.ENABLE(1000000); END;");
    exec("BEGIN dbms_output.put('a' || 1); dbms_output.put_line(a => 'b'); DBMS_OUTPUT.PUT_LINE(:x); END;",
         {Value::integer(42)});
    auto get = compile(scott(), "BEGIN DBMS_OUTPUT.GET_LINE(:line, :status); END;");
    std::vector<Value> v(2);
    // GET_LINE writes the first buffered line and status 0 into the bind vector.
    get->execute(v);
    EXPECT_EQ(render(v[0]), "a1b");
    EXPECT_EQ(render(v[1]), "0");
    // With named notation the arguments appear in swapped order, so w[0] receives the status and
    // w[1] the line.
    auto named = compile(scott(), "BEGIN DBMS_OUTPUT.GET_LINE(status => :s, line => :l); END;");
    std::vector<Value> w(2);
    named->execute(w);
    EXPECT_EQ(render(w[0]), "0");
    EXPECT_EQ(render(w[1]), "42");
    // Both lines are now consumed, so a further GET_LINE reports status 1.
    get->execute(v);
    EXPECT_EQ(render(v[1]), "1");
}

TEST_F(Sql, BlockAssignsBinds) {
    // Assignments to binds write back into the vector: 21 × 2 gives 42, SYSDATE gives a Date
    // value, and USER gives the session user.
    auto st = compile(scott(), "BEGIN :out := :in * 2; :when := SYSDATE; :name := USER; END;");
    std::vector<Value> v{Value::null(), Value::integer(21), Value::null(), Value::null()};
    st->execute(v);
    EXPECT_EQ(render(v[0]), "42");
    EXPECT_EQ(v[2].kind, Value::Date);
    EXPECT_EQ(render(v[3]), "SCOTT");
}

TEST_F(Sql, BlockErrors) {
    // An unknown procedure gives two ORA-06550 messages at column 7, the position just after
    // "BEGIN ".
    Failure f = fails(scott(), "BEGIN no_such_proc(1); END;");
    EXPECT_EQ(f.text, "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'NO_SUCH_PROC' must be declared\n"
                      "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored");
    // A missing semicolon before END is a compile error; only the ORA-06550 prefix is checked.
    f = fails(scott(), "BEGIN DBMS_OUTPUT.PUT_LINE('x') END;");
    EXPECT_EQ(f.text.substr(0, 10), "ORA-06550:") << f.text;
    // A literal passed where GET_LINE writes its line output is rejected with PLS-00363.
    f = fails(scott(), "BEGIN DBMS_OUTPUT.GET_LINE('x', :s); END;");
    EXPECT_NE(f.text.find("PLS-00363"), std::string::npos) << f.text;
}

}  // namespace
