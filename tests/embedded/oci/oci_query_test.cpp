// Statements through OCI: describe, rows, statement types and function codes,
// errors with their parse offsets, array fetches.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "oci_client.h"
#include "case_name.h"

using namespace ocitest;

namespace {

class OciQuery : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        // A fatal ASSERT in SetUp skips the test body; the streamed errorText() tells why the
        // logon failed.
        ASSERT_EQ(conn.logon("SCOTT", "TIGER"), OCI_SUCCESS) << conn.errorText();
    }
    Connection conn;
};

// Flattens fetched rows into the text the cases compare against: "|" between values and "\n" after
// every row, so {{"KING", "5000"}} becomes "KING|5000\n" and no rows give an empty string.
std::string joined(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& r : rows) {
        for (size_t i = 0; i < r.size(); ++i) out += (i ? "|" : "") + r[i];
        out += "\n";
    }
    return out;
}

}  // namespace

TEST_F(OciQuery, DescribesEmpLikeOracle) {
    Result r = conn.ok("SELECT * FROM EMP");
    struct Expect {
        const char* name;
        int type, size, precision, scale;
        bool nullable;
    };
    // EMPNO is the only column expected as not nullable; the NUMBER columns give size 22 with
    // their declared precision and scale, such as 7 and 2 for SAL.
    const Expect expected[] = {
        {"EMPNO", 2, 22, 4, 0, false}, {"ENAME", 1, 10, 0, 0, true}, {"JOB", 1, 9, 0, 0, true},
        {"MGR", 2, 22, 4, 0, true},    {"HIREDATE", 12, 7, 0, 0, true}, {"SAL", 2, 22, 7, 2, true},
        {"COMM", 2, 22, 7, 2, true},   {"DEPTNO", 2, 22, 2, 0, true},
    };
    // ASSERT rather than EXPECT: the loop indexes expected[] by the fetched column count, which
    // would run past the table if the counts differed.
    ASSERT_EQ(r.columns.size(), std::size(expected));
    for (size_t i = 0; i < r.columns.size(); ++i) {
        // Names the column in every failure message from this iteration.
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(r.columns[i].name, expected[i].name);
        EXPECT_EQ(r.columns[i].type, expected[i].type);
        EXPECT_EQ(r.columns[i].size, expected[i].size);
        EXPECT_EQ(r.columns[i].precision, expected[i].precision);
        EXPECT_EQ(r.columns[i].scale, expected[i].scale);
        EXPECT_EQ(r.columns[i].nullable, expected[i].nullable);
    }
    // Both the fetched rows and the statement's row count reach 14, the size of EMP.
    EXPECT_EQ(r.rows.size(), 14u);
    EXPECT_EQ(r.rowCount, 14u);
}

struct QueryCase {
    const char* sql;
    const char* rows;  // rows joined by "|" and "\n"
};

// Runs each parameter on the SCOTT fixture, with its own logon from SetUp.
class OciQueryRows : public OciQuery, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(OciQueryRows, ReturnsOraclesRows) {
    Result r = conn.ok(GetParam().sql);
    EXPECT_EQ(joined(r.rows), GetParam().rows) << GetParam().sql;
}

// Each case is named by testnames::caseName from its index and SQL. The rownum case expects rownum
// to apply before ORDER BY, and the CONNECT BY case indents by level − 1 spaces, so KING at level
// 1 gets none and his reports one, which also sorts them ahead of him.
INSTANTIATE_TEST_SUITE_P(
    Cases, OciQueryRows,
    ::testing::Values(
        QueryCase{"SELECT * FROM DUAL", "X\n"},
        QueryCase{"select ename, sal, comm from emp where empno = 7839", "KING|5000|<null>\n"},
        QueryCase{"select deptno, dname, loc from dept order by deptno",
                  "10|ACCOUNTING|NEW YORK\n20|RESEARCH|DALLAS\n30|SALES|CHICAGO\n40|OPERATIONS|BOSTON\n"},
        QueryCase{"select count(*), sum(sal), min(hiredate) from emp", "14|29025|17-DEC-80\n"},
        QueryCase{"select grade, losal, hisal from salgrade where grade = 3", "3|1401|2000\n"},
        QueryCase{"select nvl(comm, -1) from emp where ename = 'SMITH'", "-1\n"},
        QueryCase{"select 'a' || null || 'b', nvl('', 'empty') from dual", "ab|empty\n"},
        QueryCase{"select decode(null, null, 'same', 'diff') from dual", "same\n"},
        QueryCase{"select to_char(to_date('10-1-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual union all "
                  "select to_char(to_date('10-12-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual",
                  "10-JAN-99\n10-DEC-99\n"},
        QueryCase{"select count(*) from emp where ename like 'S%'", "2\n"},
        QueryCase{"select count(*) from emp where ename like 's%'", "0\n"},
        QueryCase{"select username from all_users where username = 'SCOTT'", "SCOTT\n"},
        QueryCase{"select e.ename, d.dname from emp e, dept d where e.deptno = d.deptno(+) and e.empno = 7369",
                  "SMITH|RESEARCH\n"},
        QueryCase{"Select 'Function' Object_type from dual union select 'Procedure' from dual",
                  "Function\nProcedure\n"},
        QueryCase{"select ename from emp where rownum <= 2 order by empno", "SMITH\nALLEN\n"},
        QueryCase{"select deptno from dept minus select deptno from emp", "40\n"},
        QueryCase{"select lpad(' ', level - 1) || ename from emp start with mgr is null "
                  "connect by prior empno = mgr and level <= 2 order by 1",
                  " BLAKE\n CLARK\n JONES\nKING\n"}),
    [](const auto& c) { return testnames::caseName(c.index, c.param.sql); });

// NEXTVAL never waits for another session's transaction: sequences are
// outside transactions in Oracle.
TEST_F(OciQuery, SequencesAcrossSessions) {
    // conn draws 10 here, which fixes its own CURRVAL for the last check.
    conn.ok("create sequence s_test start with 10");
    EXPECT_EQ(conn.value("select s_test.nextval from dual"), "10");
    Connection other;
    ASSERT_EQ(other.logon("SCOTT", "TIGER"), OCI_SUCCESS);
    // The second session's NEXTVAL runs on another thread so the test can time it out instead of
    // hanging if it blocks.
    auto next = std::async(std::launch::async, [&] { return other.run("select s_test.nextval from dual"); });
    // After 3 seconds the call is interrupted with OCIBreak on the other session's handles, so
    // next.get() below can return, and the wait is recorded as a failure.
    if (next.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        api().OCIBreak(other.svc, other.err);
        ADD_FAILURE() << "NEXTVAL waited for the other session's open transaction";
    }
    Result r = next.get();
    ASSERT_EQ(r.rows.size(), 1u) << r.message;
    // The other session gets 11 while conn's CURRVAL stays 10: CURRVAL is per session and another
    // session's NEXTVAL does not move it.
    EXPECT_EQ(r.rows[0][0], "11");
    EXPECT_EQ(conn.value("select s_test.currval from dual"), "10");
}

TEST_F(OciQuery, ReturningIntoWritesTheBindBack) {
    // The placeholders are named ":S" and ":N" while the SQL writes :s and :n, so the names must
    // match regardless of case. Both start with values the RETURNING clause overwrites.
    std::vector<Bind> binds{Bind::integer(":S", 0), Bind::text(":N", "", 20)};
    Result r = conn.ok("update emp set sal = sal + 1 where empno = 7839 returning sal, ename into :s, :n", &binds);
    EXPECT_EQ(r.rowCount, 1u);
    // KING's salary 5000 plus 1.
    EXPECT_EQ(binds[0].asInt(), 5001);
    EXPECT_EQ(binds[1].str(), "KING");
}

TEST_F(OciQuery, DbaViewsNeedDbaRights) {
    std::vector<Bind> binds{Bind::text(":USERNAME", "SCOTT")};
    // The same bound query runs twice: as SCOTT it must fail, checked by the ORA-00942 prefix
    // alone, then a separate SYSTEM session returns SCOTT's row.
    Result denied = conn.run("Select * from SYS.DBA_USERS where username = :username", &binds);
    EXPECT_EQ(denied.message.substr(0, 9), "ORA-00942");
    Connection dba;
    ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.errorText();
    Result r = dba.ok("Select * from SYS.DBA_USERS where username = :username", &binds);
    ASSERT_EQ(r.rows.size(), 1u);
    ASSERT_FALSE(r.columns.empty());
    EXPECT_EQ(r.columns[0].name, "USERNAME");
    EXPECT_EQ(r.rows[0][0], "SCOTT");
    // The SYSTEM session also reads two dynamic views, expecting the Partitioning option on and
    // exactly one Oracle8i banner line.
    EXPECT_EQ(dba.value("select value from v$option where parameter = 'Partitioning'"), "TRUE");
    EXPECT_EQ(dba.value("select count(*) from v$version where banner like 'Oracle8i%'"), "1");
}

struct TypeCase {
    const char* sql;
    int statementType;  // after the prepare
    int functionCode;   // after the execute
};

class OciStatementKinds : public OciQuery, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(OciStatementKinds, ReportTypeAndFunctionCode) {
    Result r = conn.ok(GetParam().sql);
    EXPECT_EQ(r.statementType, GetParam().statementType) << GetParam().sql;
    EXPECT_EQ(r.functionCode, GetParam().functionCode) << GetParam().sql;
}

// The cases cover select, insert, update, delete, create table and an anonymous PL/SQL block, each
// with its own type and function code.
INSTANTIATE_TEST_SUITE_P(Cases, OciStatementKinds,
                         ::testing::Values(TypeCase{"select * from dept", 1, 4},
                                           TypeCase{"insert into dept values (50, 'X', 'Y')", 4, 3},
                                           TypeCase{"update emp set sal = sal where empno = 7839", 2, 5},
                                           TypeCase{"delete from bonus", 3, 9},
                                           TypeCase{"create table t1 (a number)", 5, 1},
                                           TypeCase{"begin null; end;", 8, 34}),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.sql); });

struct ErrorCase {
    const char* sql;
    int code;
    int offset;  // -1: not checked
};

class OciErrors : public OciQuery, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(OciErrors, GiveOracleNumbersAndOffsets) {
    Result r = conn.run(GetParam().sql);
    EXPECT_EQ(r.rc, OCI_ERROR);
    EXPECT_EQ(r.code, GetParam().code) << GetParam().sql << "\n" << r.message;
    // The message must begin with the code padded to five digits: 942 gives "ORA-00942: " and 1
    // gives "ORA-00001: ", 11 characters for codes of up to five digits.
    EXPECT_EQ(r.message.substr(0, 11), "ORA-" + std::string(5 - std::to_string(GetParam().code).size(), '0') +
                                           std::to_string(GetParam().code) + ": ");
    if (GetParam().offset >= 0) {
        EXPECT_EQ(r.offset, GetParam().offset) << GetParam().sql;
    }
}

// Offsets count from 0 to the start of the offending token: "select * from " is 14 characters, so
// nosuch in the first case starts at 14, and the semicolon in "select * from dual;" sits at 18.
INSTANTIATE_TEST_SUITE_P(Cases, OciErrors,
                         ::testing::Values(ErrorCase{"select * from nosuch", 942, 14},
                                           ErrorCase{"select nosuch from dual", 904, 7},
                                           ErrorCase{"select * from dual;", 911, 18},
                                           ErrorCase{"select * form dual", 923, 9},
                                           ErrorCase{"select 1 from dual where", 936, -1},
                                           ErrorCase{"select to_number('abc') from dual", 1722, -1},
                                           ErrorCase{"insert into dept values (10, 'DUP', 'X')", 1, -1},
                                           ErrorCase{"insert into emp (empno) values (null)", 1400, -1},
                                           ErrorCase{"select * from sys.dba_users", 942, -1}),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.sql); });

TEST_F(OciQuery, ParseErrorOffsetIsOnTheStatementTooAndBothAttributeNumbers) {
    Statement st(conn, "select ename from emp where nosuch = 1");
    EXPECT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
    ub2 a = 0, b = 0;
    // The offset is read twice, from the error handle and from the statement handle under the
    // older attribute number; both must give 28, where nosuch starts after "select ename from emp
    // where ".
    api().OCIAttrGet(conn.err, OCI_HTYPE_ERROR, &a, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET, conn.err);
    api().OCIAttrGet(st.stmt, OCI_HTYPE_STMT, &b, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET_V80, conn.err);
    EXPECT_EQ(a, 28);
    EXPECT_EQ(b, 28);
}

TEST_F(OciQuery, StatementTypeIsKnownRightAfterPrepare) {
    // The leading blanks and comment must be skipped when the type is read, and no execute runs
    // before the OCIAttrGet.
    Statement st(conn, "  /* note */ SELECT * FROM DEPT");
    ub2 type = 0;
    EXPECT_EQ(api().OCIAttrGet(st.stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, conn.err), OCI_SUCCESS);
    EXPECT_EQ(type, OCI_STMT_SELECT);
}

TEST_F(OciQuery, DescribeOnlyReportsColumnsWithoutRunning) {
    // With OCI_DESCRIBE_ONLY the statement is described, not executed: the columns come back,
    // DEPTNO with precision 2, but no rows.
    Result r = conn.run("select dname, deptno from dept", nullptr, OCI_DESCRIBE_ONLY);
    ASSERT_EQ(r.code, 0) << r.message;
    ASSERT_EQ(r.columns.size(), 2u);
    EXPECT_EQ(r.columns[0].name, "DNAME");
    EXPECT_EQ(r.columns[1].precision, 2);
    EXPECT_TRUE(r.rows.empty());
}

TEST_F(OciQuery, ArrayFetchInBatches) {
    conn.ok("create table sixty (n number(5))");
    // Sixty single-row inserts give the numbers 1 to 60, fetched below 25 at a time.
    for (int i = 1; i <= 60; ++i) conn.ok("insert into sixty values (" + std::to_string(i) + ")");
    Statement st(conn, "select n from sixty order by n");
    int32_t values[25];
    sb2 ind[25];
    OCIDefine* d = nullptr;
    ASSERT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
        << conn.errorText();
    // The define is made after execute and before the first fetch; values and ind hold 25 slots
    // each, one per row of a batch.
    api().OCIDefineByPos(st.stmt, &d, conn.err, 1, values, sizeof(int32_t), SQLT_INT, ind, nullptr, nullptr,
                         OCI_DEFAULT);
    // Per call: rows 1–25, rows 26–50, then rows 51–60, the short last batch returning OCI_NO_DATA
    // while the row count still reaches 60.
    const sword expectedRc[] = {OCI_SUCCESS, OCI_SUCCESS, OCI_NO_DATA};
    const ub4 expectedTotal[] = {25, 50, 60};
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(api().OCIStmtFetch(st.stmt, conn.err, 25, OCI_FETCH_NEXT, OCI_DEFAULT), expectedRc[call]);
        ub4 total = 0;
        api().OCIAttrGet(st.stmt, OCI_HTYPE_STMT, &total, nullptr, OCI_ATTR_ROW_COUNT, conn.err);
        EXPECT_EQ(total, expectedTotal[call]);
        // Slot 0 holds the first row of each batch: 1, 26, then 51.
        EXPECT_EQ(values[0], call * 25 + 1);
    }
    // The last batch wrote slots 0 to 9 with 51 to 60; the later slots keep the previous batch and
    // are not checked.
    EXPECT_EQ(values[9], 60);
    // The OCI_NO_DATA from the last fetch leaves 1403 as the connection's error code.
    EXPECT_EQ(conn.errorCode(), 1403);
}

// Return codes and row counts at the end of a result: a last batch one row
// short, a result that fills its last batch exactly, and an empty result.
TEST_F(OciQuery, FetchEndsAtBatchBoundaries) {
    conn.ok("create table fifty (n number(5))");
    // The emp-by-emp product has 196 rows, enough for rownum to number 1 to 50.
    conn.ok("insert into fifty select rownum from emp, emp where rownum <= 50");
    struct Call {
        sword rc;
        ub4 total;  // OCI_ATTR_ROW_COUNT after the call
        int first;  // value in the first slot, 0: not checked
    };
    struct Case {
        int rows;
        std::vector<Call> calls;
    };
    // 49 rows: the second call delivers 24 and already returns OCI_NO_DATA. 50 rows: the second
    // call fills its batch exactly and succeeds, so only the third reports OCI_NO_DATA, with no
    // new row, and a fourth stays there. One row comes with OCI_NO_DATA at once; an empty result
    // gives it on every call.
    const Case cases[] = {
        {49, {{OCI_SUCCESS, 25, 1}, {OCI_NO_DATA, 49, 26}, {OCI_NO_DATA, 49, 0}}},
        {50, {{OCI_SUCCESS, 25, 1}, {OCI_SUCCESS, 50, 26}, {OCI_NO_DATA, 50, 0}, {OCI_NO_DATA, 50, 0}}},
        {25, {{OCI_SUCCESS, 25, 1}, {OCI_NO_DATA, 25, 0}}},
        {1, {{OCI_NO_DATA, 1, 1}}},
        {0, {{OCI_NO_DATA, 0, 0}, {OCI_NO_DATA, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        Statement st(conn, "select n from fifty where n <= " + std::to_string(c.rows) + " order by n");
        int32_t values[25] = {};
        sb2 ind[25];
        OCIDefine* d = nullptr;
        ASSERT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
            << conn.errorText();
        api().OCIDefineByPos(st.stmt, &d, conn.err, 1, values, sizeof(int32_t), SQLT_INT, ind, nullptr, nullptr,
                             OCI_DEFAULT);
        ub4 before = 0;
        for (size_t call = 0; call < c.calls.size(); ++call) {
            SCOPED_TRACE("call " + std::to_string(call + 1));
            // Zeroing before each call shows which slots the fetch wrote, since every stored value
            // is 1 or more.
            std::fill(std::begin(values), std::end(values), 0);
            EXPECT_EQ(api().OCIStmtFetch(st.stmt, conn.err, 25, OCI_FETCH_NEXT, OCI_DEFAULT), c.calls[call].rc);
            if (c.calls[call].rc == OCI_NO_DATA) { EXPECT_EQ(conn.errorCode(), 1403); }
            ub4 total = 0;
            api().OCIAttrGet(st.stmt, OCI_HTYPE_STMT, &total, nullptr, OCI_ATTR_ROW_COUNT, conn.err);
            EXPECT_EQ(total, c.calls[call].total);
            // Every row this call delivered holds its own value; no slot past them was written.
            for (ub4 i = 0; i < 25; ++i) {
                // A delivered row's value is its position in the result. In the 49-row case's
                // second call before is 25 and total 49, so slots 0 to 23 expect 26 to 49 and slot
                // 24 expects 0. A call that delivers nothing leaves total equal to before, so
                // every slot expects 0.
                const int32_t expected = i < total - before ? static_cast<int32_t>(before + i + 1) : 0;
                EXPECT_EQ(values[i], expected) << "slot " << i;
            }
            if (c.calls[call].first) { EXPECT_EQ(values[0], c.calls[call].first); }
            // Carries the running total to the next call, so the slot check counts only that
            // call's rows.
            before = total;
        }
    }
}

TEST_F(OciQuery, ExecuteWithIterationsFetchesTheFirstRows) {
    Statement st(conn, "select empno from emp order by empno");
    int32_t values[3] = {};
    OCIDefine* d = nullptr;
    api().OCIDefineByPos(st.stmt, &d, conn.err, 1, values, sizeof(int32_t), SQLT_INT, nullptr, nullptr, nullptr,
                         OCI_DEFAULT);
    // With iters 3 on a query, execute itself fetches the first three rows into the array defined
    // above, the lowest empnos 7369, 7499 and 7521.
    EXPECT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 3, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
    EXPECT_EQ(values[0], 7369);
    EXPECT_EQ(values[2], 7521);
}

// DECODE converts the expression and every search value to the type of the
// first search value before comparing (character when that is NULL), and every
// result to the type of the first result.
TEST_F(OciQuery, DecodeComparesAsTheFirstSearchValuesType) {
    struct Case {
        const char* expr;
        const char* value;  // "<null>" for NULL, or the error text
        int type;           // column type of the result, 0 when an error is expected
    };
    // In decode('02', 1, 'one', 2, 'two') the first search value is a number, so '02' becomes 2
    // and matches the second search. In decode(2, '2.0', 'text', 'no') it is text, so 2 becomes
    // '2', which differs from '2.0'. decode(2, 1, 10, 2, 'x') fails because the matched 'x' must
    // become a number like the first result 10.
    const Case cases[] = {
        {"decode(2, 1, 'one', 2, 'two', 'other')", "two", 1},
        {"decode(3, 1, 'one', 2, 'two', 'other')", "other", 1},
        {"decode(3, 1, 'one')", "<null>", 1},
        {"decode(null, 1, 'one', null, 'null', 'other')", "null", 1},
        {"decode('', null, 'null')", "null", 1},
        {"decode(1, null, 'null', 'other')", "other", 1},
        {"decode('2', 2, 'num')", "num", 1},
        {"decode('2.0', 2, 'num', 'no')", "num", 1},
        {"decode('02', 1, 'one', 2, 'two')", "two", 1},
        {"decode(2, '2.0', 'text', 'no')", "no", 1},
        {"decode(2, '2', 'text', 'no')", "text", 1},
        {"decode(2.50, '2.5', 'text', 'no')", "text", 1},
        {"decode('x', 2, 'num')", "ORA-01722: invalid number", 0},
        {"decode(2, 1, 'one', 'x', 'text')", "ORA-01722: invalid number", 0},
        {"decode(2, null, 'null', '2.0', 'text', 'no')", "no", 1},
        {"decode(2, null, 'null', '2', 'text', 'no')", "text", 1},
        {"decode(1, 1, 10, 2, 'x')", "10", 2},
        {"decode(2, 1, 10, 2, 'x')", "ORA-01722: invalid number", 0},
        {"decode(2, 1, 10, 2, '7')", "7", 2},
        {"decode(2, 1, 'a', 2, 5)", "5", 1},
        {"decode(2, 1, null, 2, 5)", "5", 1},
        {"decode(empno, '7839', 'king', 'other')", "king", 1},
        {"decode(to_char(empno), 7839.0, 'king', 'other')", "king", 1},
        {"decode(hiredate, '17-NOV-81', 'hired', 'other')", "hired", 1},
        {"decode(to_char(hiredate, 'YYYY'), 1981, 'hired', 'other')", "hired", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        // Every expression runs against KING's row, 7839, so exactly one row is expected.
        Result r = conn.run(std::string("select ") + c.expr + " from emp where empno = 7839");
        // Type 0 marks an error case; value then holds the whole expected message.
        if (c.type == 0) {
            EXPECT_EQ(r.message, c.value);
            continue;
        }
        ASSERT_EQ(r.rc, OCI_SUCCESS) << r.message;
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][0], c.value);
        // The result type follows the first result: 2 where that is a number, 1 where it is text
        // or NULL.
        EXPECT_EQ(r.columns[0].type, c.type);
    }
    // A bind compares as the other side's type.
    std::vector<Bind> binds = {Bind::text(":x", "2.0")};
    // The text bind '2.0' is compared as the number 2, the other side's type, so it matches.
    EXPECT_EQ(conn.value("select decode(:x, 2, 'num', 'no') from dual", &binds), "num");
    binds = {Bind::text(":x", "2.0")};
    // Here the other side is the text '2.00', so '2.0' is compared as text and does not match.
    EXPECT_EQ(conn.value("select decode('2.00', :x, 'same', 'no') from dual", &binds), "no");
}
