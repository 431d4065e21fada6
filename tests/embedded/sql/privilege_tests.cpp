// Users, roles, profiles and grants: who may do what, what the dictionary
// shows each user, and how logons see expiry and locks.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "case_name.h"
#include "catalog/accounts.h"
#include "test_session.h"

using namespace orvixdb;
using namespace orvixdb::test;

namespace {

// Runs SQL straight on the SQLite handle, bypassing any session, so none of the privilege rules
// tested here apply; the tests use it to rewrite catalog rows such as USER$.PTIME. Because
// ASSERT_EQ sits in a void helper, a failure ends only this helper and the calling test goes on.
void execSqlForTest(sqlite3* db, const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK); }

// Expected text when the user holds some privilege on the object, but not the one the statement
// needs.
const char* kInsufficient = "ORA-01031: insufficient privileges";
// Expected text when the user holds no privilege at all on the object, so its existence is not
// revealed. Compare UPDATE on EMP, which is insufficient because CLERK may select it, with SELECT
// on SALGRADE, which does not exist for him.
const char* kNoTable = "ORA-00942: table or view does not exist";

// SYSTEM creates a clerk with CONNECT only, a reporting role and a few
// grants of SCOTT's tables:
//   CLERK   CONNECT, SELECT on EMP (through role REPORTING), INSERT on DEPT directly
//   AUDITOR CREATE SESSION and SELECT_CATALOG_ROLE
class Privileges : public ::testing::Test {
protected:
    // Runs SYSTEM's statements first, then SCOTT's object grants, then REPORTING to CLERK;
    // REPORTING must exist before SCOTT can grant to it. The object grants go through SCOTT's
    // session because only the owner or a grant-option holder may grant them, and GrantErrors
    // shows SYSTEM being refused. The CLERK and AUDITOR sessions are opened last, once every grant
    // is in place.
    void SetUp() override {
        system_ = &db.connect("SYSTEM");
        for (const char* sql : {
                 "CREATE USER clerk IDENTIFIED BY Secret1 DEFAULT TABLESPACE users TEMPORARY TABLESPACE temp "
                 "QUOTA 1M ON users",
                 "GRANT CONNECT TO clerk",
                 "CREATE ROLE reporting",
                 "CREATE USER auditor IDENTIFIED BY \"Mixed Case\"",
                 "GRANT CREATE SESSION, SELECT_CATALOG_ROLE TO auditor",
             })
            exec(*system_, sql);
        exec(db.scott(), "GRANT SELECT ON emp TO reporting");
        // WITH GRANT OPTION lets CLERK pass INSERT on DEPT on to AUDITOR, which kRights and the
        // revoke test rely on.
        exec(db.scott(), "GRANT INSERT ON dept TO clerk WITH GRANT OPTION");
        exec(*system_, "GRANT reporting TO clerk");
        clerk_ = &db.connect("CLERK");
        auditor_ = &db.connect("AUDITOR");
    }
    // Runs a statement that must succeed: fails() yields an empty text on success, and the failing
    // SQL is streamed into the assertion message. A failed ASSERT returns only from this helper,
    // so the caller keeps running.
    static void exec(SessionContext& s, const std::string& sql) {
        Failure f = fails(s, sql);
        ASSERT_EQ(f.text, "") << sql;
    }
    // Maps a case's user name to its session; any other name, SYSTEM included, gets the SYSTEM
    // session.
    TestSession& session(const std::string& who) {
        if (who == "SCOTT") return db.scott();
        if (who == "CLERK") return *clerk_;
        if (who == "AUDITOR") return *auditor_;
        return *system_;
    }
    // Built anew with each fixture object, and gtest makes one per test, so a statement in one
    // case, such as CREATE TABLE t1, never reaches another.
    Instance db;
    // These sessions are owned by db and stay null until SetUp connects them.
    TestSession* system_ = nullptr;
    TestSession* clerk_ = nullptr;
    TestSession* auditor_ = nullptr;
};

struct RightCase {
    const char* user;
    const char* sql;
    // A non-empty value must match the error text exactly.
    const char* error;  // "" when the statement must succeed
};

// The two error texts separate "holds some privilege on the object" from "holds none". CLERK reads
// EMP through REPORTING, so UPDATE, DELETE and DROP on EMP are insufficient, while SALGRADE and
// BONUS, on which he holds nothing, do not exist for him. AUDITOR's SELECT_CATALOG_ROLE opens the
// DBA_ and V$ views but not SCOTT's tables, and he lacks CREATE TABLE since he has no CONNECT.
const RightCase kRights[] = {
    // Object privileges, direct and through a role.
    {"CLERK", "SELECT COUNT(*) FROM scott.emp", ""},
    {"CLERK", "UPDATE scott.emp SET sal = sal", kInsufficient},
    {"CLERK", "DELETE FROM scott.emp", kInsufficient},
    {"CLERK", "INSERT INTO scott.dept VALUES (50, 'X', 'Y')", ""},
    {"CLERK", "SELECT * FROM scott.dept", kInsufficient},
    {"CLERK", "SELECT * FROM scott.salgrade", kNoTable},
    {"CLERK", "INSERT INTO scott.bonus VALUES ('A', 'B', 1, 2)", kNoTable},
    // System privileges: CONNECT may create a table in its own schema, not elsewhere.
    {"CLERK", "CREATE TABLE t1 (a NUMBER)", ""},
    {"CLERK", "CREATE TABLE scott.t1 (a NUMBER)", kInsufficient},
    {"CLERK", "CREATE PUBLIC SYNONYM pubemp FOR scott.emp", kInsufficient},
    {"CLERK", "CREATE USER x IDENTIFIED BY y", kInsufficient},
    {"CLERK", "GRANT SELECT ON scott.emp TO auditor", kInsufficient},
    {"CLERK", "GRANT INSERT ON scott.dept TO auditor", ""},
    {"CLERK", "GRANT CREATE TABLE TO auditor", kInsufficient},
    {"CLERK", "DROP TABLE scott.emp", kInsufficient},
    {"CLERK", "DROP TABLE scott.salgrade", kNoTable},
    // The dictionary: DBA_ and V$ views need DBA or SELECT_CATALOG_ROLE.
    {"CLERK", "SELECT COUNT(*) FROM dba_users", kNoTable},
    {"CLERK", "SELECT COUNT(*) FROM v$version", kNoTable},
    {"SCOTT", "SELECT COUNT(*) FROM dba_sys_privs", kNoTable},
    {"AUDITOR", "SELECT COUNT(*) FROM dba_users", ""},
    {"AUDITOR", "SELECT COUNT(*) FROM dba_tab_privs", ""},
    {"AUDITOR", "SELECT COUNT(*) FROM v$version", ""},
    {"AUDITOR", "SELECT COUNT(*) FROM scott.emp", kNoTable},
    {"AUDITOR", "CREATE TABLE t2 (a NUMBER)", kInsufficient},
    {"SYSTEM", "SELECT COUNT(*) FROM sys.obj$", ""},
    {"SYSTEM", "UPDATE scott.emp SET sal = sal", ""},
    {"SYSTEM", "CREATE TABLE scott.t3 (a NUMBER)", ""},
};

// Each RightCase runs in a fresh Privileges fixture, so cases that succeed, like the INSERT into
// DEPT, cannot change the outcome of the others.
class Rights : public Privileges, public ::testing::WithParamInterface<RightCase> {};

TEST_P(Rights, AreEnforcedOnEveryStatement) {
    const auto& c = GetParam();
    // Compares only the error text; an empty expected text means the statement must succeed.
    EXPECT_EQ(fails(session(c.user), c.sql).text, c.error) << c.user << ": " << c.sql;
}
// Test names are built by caseName from the case index, the user and the SQL.
INSTANTIATE_TEST_SUITE_P(Users, Rights, ::testing::ValuesIn(kRights),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.user, c.param.sql); });

// CLERK first passes his grant-option INSERT on to AUDITOR, so that SCOTT's revoke can be checked
// to take the derived grant with it.
TEST_F(Privileges, RevokeTakesEffectAtOnceAndCascadesGrantOption) {
    exec(*clerk_, "GRANT INSERT ON scott.dept TO auditor");
    exec(db.scott(), "REVOKE INSERT ON dept FROM clerk");
    // With INSERT gone CLERK holds nothing on DEPT, so the error becomes "does not exist" instead
    // of insufficient privileges.
    EXPECT_EQ(fails(*clerk_, "INSERT INTO scott.dept VALUES (60, 'X', 'Y')").text, kNoTable);
    // What CLERK passed on went with his grant.
    EXPECT_EQ(flat(run(*system_, "SELECT COUNT(*) FROM dba_tab_privs WHERE table_name = 'DEPT'")), "0");
    // Revoking the same grant twice fails, since no matching grant by SCOTT remains.
    EXPECT_EQ(fails(db.scott(), "REVOKE INSERT ON dept FROM clerk").text,
              "ORA-01927: cannot REVOKE privileges you did not grant");
    exec(*system_, "REVOKE reporting FROM clerk");
    // CLERK's open session sees the role revoke at once; the same statement succeeded before
    // through REPORTING.
    EXPECT_EQ(fails(*clerk_, "SELECT COUNT(*) FROM scott.emp").text, kNoTable);
    EXPECT_EQ(fails(*system_, "REVOKE reporting FROM clerk").text, "ORA-01951: ROLE 'REPORTING' not granted to 'CLERK'");
}

// Each statement must fail with exactly this text; they run in order on one fixture.
TEST_F(Privileges, GrantErrors) {
    EXPECT_EQ(fails(db.scott(), "GRANT SELECT ON emp TO nobody").text, "ORA-01917: user or role 'NOBODY' does not exist");
    // Only the owner and holders of the grant option pass on object privileges; DBA is no exception.
    EXPECT_EQ(fails(*system_, "GRANT SELECT ON scott.emp TO clerk").text, kInsufficient);
    EXPECT_EQ(fails(*system_, "GRANT nosuchrole TO clerk").text, "ORA-01919: role 'NOSUCHROLE' does not exist");
    EXPECT_EQ(fails(*system_, "GRANT CREATE WIDGET TO clerk").text, "ORA-00990: missing or invalid privilege");
    EXPECT_EQ(fails(db.scott(), "GRANT EXECUTE ON emp TO clerk").text, "ORA-02224: EXECUTE privilege not allowed for tables");
    // Granting a role to itself is the smallest cycle the check must catch.
    EXPECT_EQ(fails(*system_, "GRANT reporting TO reporting").text, "ORA-01934: circular role grant detected");
    EXPECT_EQ(fails(*system_, "CREATE USER clerk IDENTIFIED BY x").text,
              "ORA-01920: user name 'CLERK' conflicts with another user or role name");
    EXPECT_EQ(fails(*system_, "CREATE USER y IDENTIFIED BY x DEFAULT TABLESPACE nowhere").text,
              "ORA-00959: tablespace 'NOWHERE' does not exist");
    // SCOTT owns the demo tables, so a plain DROP USER is refused.
    EXPECT_EQ(fails(*system_, "DROP USER scott").text, "ORA-01922: CASCADE must be specified to drop 'SCOTT'");
}

// Rows of the privilege views as each user sees them.
struct RowsCase {
    const char* user;
    const char* sql;
    // Expected result in flat() form, with rows joined by "|" and cells by ","; an empty string
    // means no rows.
    const char* rows;
};

// Some derived values: QUOTA 1M shows as 1048576 bytes and 128 blocks with 0 used. CLERK's
// user_sys_privs is empty because CREATE SESSION reaches him through the CONNECT role, not a
// direct grant. SYSTEM is listed as a grantee of REPORTING with admin option because it created
// the role. The ALL_ views hide SCOTT's grants and objects from AUDITOR, who holds nothing on
// them.
const RowsCase kRows[] = {
    {"SYSTEM", "SELECT grantee, owner, table_name, grantor, privilege, grantable FROM dba_tab_privs "
               "WHERE owner = 'SCOTT' ORDER BY 1, 3",
     "CLERK,SCOTT,DEPT,SCOTT,INSERT,YES|REPORTING,SCOTT,EMP,SCOTT,SELECT,NO"},
    {"CLERK", "SELECT * FROM all_tab_privs WHERE table_schema = 'SCOTT' ORDER BY table_name",
     "SCOTT,CLERK,SCOTT,DEPT,INSERT,YES|SCOTT,REPORTING,SCOTT,EMP,SELECT,NO"},
    {"AUDITOR", "SELECT COUNT(*) FROM all_tab_privs WHERE table_schema = 'SCOTT'", "0"},
    {"CLERK", "SELECT * FROM user_role_privs ORDER BY 2", "CLERK,CONNECT,NO,YES,NO|CLERK,REPORTING,NO,YES,NO"},
    {"CLERK", "SELECT privilege FROM user_sys_privs", ""},
    {"SYSTEM", "SELECT privilege, admin_option FROM dba_sys_privs WHERE grantee = 'AUDITOR'", "CREATE SESSION,NO"},
    {"SYSTEM", "SELECT * FROM dba_roles WHERE role IN ('REPORTING', 'DBA') ORDER BY 1", "DBA,NO|REPORTING,NO"},
    {"SYSTEM", "SELECT grantee, granted_role, admin_option, default_role FROM dba_role_privs "
               "WHERE granted_role = 'REPORTING' ORDER BY 1",
     "CLERK,REPORTING,NO,YES|SYSTEM,REPORTING,YES,YES"},
    {"CLERK", "SELECT object_name FROM all_objects WHERE owner = 'SCOTT' ORDER BY 1", "DEPT|EMP"},
    {"AUDITOR", "SELECT COUNT(*) FROM all_objects WHERE owner = 'SCOTT'", "0"},
    {"SYSTEM", "SELECT tablespace_name, username, bytes, max_bytes, blocks, max_blocks FROM dba_ts_quotas "
               "WHERE username = 'CLERK'",
     "USERS,CLERK,0,1048576,0,128"},
    {"CLERK", "SELECT username, account_status, default_tablespace, temporary_tablespace FROM user_users",
     "CLERK,OPEN,USERS,TEMP"},
    {"SYSTEM", "SELECT profile FROM dba_users WHERE username = 'CLERK'", "DEFAULT"},
};

// Each case gets a fresh fixture, and every statement here is a query.
class Rows : public Privileges, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(Rows, ShowWhatEachUserMaySee) {
    const auto& c = GetParam();
    // The whole result set is flattened and compared as one string.
    EXPECT_EQ(flat(run(session(c.user), c.sql)), c.rows) << c.user << ": " << c.sql;
}
INSTANTIATE_TEST_SUITE_P(Users, Rows, ::testing::ValuesIn(kRows),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.user, c.param.sql); });

// AUDITOR was created with no DEFAULT TABLESPACE and the error names SYSTEM, so his table is
// placed there; the quota that counts is the owner's, not that of SYSTEM, who runs the statement.
TEST_F(Privileges, SegmentsNeedQuota) {
    // AUDITOR has neither a quota nor UNLIMITED TABLESPACE; CLERK has 1M on USERS.
    EXPECT_EQ(fails(*system_, "CREATE TABLE auditor.t (a NUMBER)").text,
              "ORA-01950: no privileges on tablespace 'SYSTEM'");
    // 2M is over CLERK's 1M (1048576 bytes) quota on USERS.
    EXPECT_EQ(fails(*clerk_, "CREATE TABLE big (a NUMBER) STORAGE (INITIAL 2M)").text,
              "ORA-01536: space quota exceeded for tablespace 'USERS'");
    // 512K is 524288 bytes; it fits and leaves 524288 bytes of quota.
    exec(*clerk_, "CREATE TABLE small (a NUMBER) STORAGE (INITIAL 512K)");
    // 600K is 614400 bytes, more than the 524288 left, so this table is refused even though on its
    // own it would fit.
    EXPECT_EQ(fails(*clerk_, "CREATE TABLE second (a NUMBER) STORAGE (INITIAL 600K)").text,
              "ORA-01536: space quota exceeded for tablespace 'USERS'");
    exec(*system_, "ALTER USER clerk QUOTA UNLIMITED ON users");
    // With UNLIMITED the same statement now succeeds.
    exec(*clerk_, "CREATE TABLE second (a NUMBER) STORAGE (INITIAL 600K)");
    // Used bytes are 524288 + 614400 = 1138688, and max_bytes -1 stands for UNLIMITED, as it also
    // does for PROBE further down.
    EXPECT_EQ(flat(run(*system_, "SELECT bytes, max_bytes FROM dba_ts_quotas WHERE username = 'CLERK'")),
              "1138688,-1");
}

// DEFAULT ROLE changes act on CLERK's already open session, as the SELECTs after each ALTER show.
TEST_F(Privileges, DefaultRoles) {
    // ALL EXCEPT keeps CONNECT as a default role and drops REPORTING, CLERK's only source of
    // SELECT on EMP.
    exec(*system_, "ALTER USER clerk DEFAULT ROLE ALL EXCEPT reporting");
    EXPECT_EQ(flat(run(*clerk_, "SELECT granted_role, default_role FROM user_role_privs ORDER BY 1")),
              "CONNECT,YES|REPORTING,NO");
    // A role that is not a default role gives nothing.
    EXPECT_EQ(fails(*clerk_, "SELECT COUNT(*) FROM scott.emp").text, kNoTable);
    // Naming one role makes it the only default role, so CONNECT turns to NO.
    exec(*system_, "ALTER USER clerk DEFAULT ROLE reporting");
    EXPECT_EQ(flat(run(*clerk_, "SELECT granted_role, default_role FROM user_role_privs ORDER BY 1")),
              "CONNECT,NO|REPORTING,YES");
    EXPECT_EQ(fails(*clerk_, "SELECT COUNT(*) FROM scott.emp").text, "");
    // Without CONNECT enabled CLERK loses CREATE TABLE, which kRights shows he holds through
    // CONNECT.
    EXPECT_EQ(fails(*clerk_, "CREATE TABLE t5 (a NUMBER)").text, kInsufficient);
    // Only a role granted to the user can become a default role, and CLERK never got DBA.
    EXPECT_EQ(fails(*system_, "ALTER USER clerk DEFAULT ROLE dba").text,
              "ORA-01955: DEFAULT ROLE 'DBA' not granted to user");
}

// SCOTT grants CLERK column privileges on EMP (with the grant option) and
// REFERENCES on DEPT's key.
class ColumnPrivileges : public Privileges {
protected:
    // Calls the base SetUp first, so the users, REPORTING and the sessions exist before SCOTT
    // grants column privileges to CLERK.
    void SetUp() override {
        Privileges::SetUp();
        exec(db.scott(), "GRANT UPDATE (sal, comm), INSERT (empno, ename) ON emp TO clerk WITH GRANT OPTION");
        exec(db.scott(), "GRANT REFERENCES (deptno) ON dept TO clerk");
    }
};

const RightCase kColumnRights[] = {
    {"CLERK", "UPDATE scott.emp SET sal = sal + 1 WHERE empno = 7369", ""},
    {"CLERK", "UPDATE scott.emp SET sal = 1, comm = 2", ""},
    {"CLERK", "UPDATE scott.emp SET ename = 'X'", kInsufficient},
    {"CLERK", "UPDATE scott.emp SET sal = 1, job = 'X'", kInsufficient},
    {"CLERK", "INSERT INTO scott.emp (empno, ename) VALUES (1, 'A')", ""},
    {"CLERK", "INSERT INTO scott.emp (ename, empno) VALUES ('A', 1)", ""},
    {"CLERK", "INSERT INTO scott.emp (empno, ename, sal) VALUES (1, 'A', 1)", kInsufficient},
    {"CLERK", "INSERT INTO scott.emp VALUES (1, 'A', 'B', NULL, NULL, 1, NULL, 10)", kInsufficient},
    {"CLERK", "DELETE FROM scott.emp", kInsufficient},
    {"CLERK", "CREATE TABLE kids (d NUMBER(2) REFERENCES scott.dept)", ""},
    {"CLERK", "CREATE TABLE kids (e NUMBER(4) REFERENCES scott.emp)", kInsufficient},
    // The grant option covers the granted columns only.
    {"CLERK", "GRANT UPDATE (sal) ON scott.emp TO auditor", ""},
    {"CLERK", "GRANT UPDATE (job) ON scott.emp TO auditor", kInsufficient},
    {"CLERK", "GRANT UPDATE ON scott.emp TO auditor", kInsufficient},
    {"SCOTT", "REVOKE UPDATE (sal) ON emp FROM clerk",
     "ORA-01750: UPDATE/REFERENCES may only be REVOKEd from the whole table, not by column"},
    {"SCOTT", "GRANT DELETE (sal) ON emp TO clerk", "ORA-00969: missing ON keyword"},
    {"SCOTT", "GRANT UPDATE (nosuch) ON emp TO clerk", "ORA-00904: invalid column name"},
};

// Each case gets a fresh ColumnPrivileges fixture, so rows changed by the UPDATE and INSERT cases
// are not seen by the others.
class ColumnRights : public ColumnPrivileges, public ::testing::WithParamInterface<RightCase> {};

TEST_P(ColumnRights, AreEnforcedColumnByColumn) {
    const auto& c = GetParam();
    EXPECT_EQ(fails(session(c.user), c.sql).text, c.error) << c.user << ": " << c.sql;
}
INSTANTIATE_TEST_SUITE_P(Users, ColumnRights, ::testing::ValuesIn(kColumnRights),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.user, c.param.sql); });

// Five column grants in all: UPDATE on SAL and COMM, INSERT on EMPNO and ENAME, REFERENCES on
// DEPTNO, which are the counts of 5 below. Table-level views list only whole-table grants, so
// CLERK's dba_tab_privs shows just INSERT on DEPT, and SCOTT's all_tab_privs_made counts 2: DEPT
// to CLERK and EMP to REPORTING. CLERK made no column grants, so his user_col_privs_made is 0.
const RowsCase kColumnRows[] = {
    {"SYSTEM", "SELECT * FROM dba_col_privs ORDER BY table_name, privilege, column_name",
     "CLERK,SCOTT,DEPT,DEPTNO,SCOTT,REFERENCES,NO|CLERK,SCOTT,EMP,EMPNO,SCOTT,INSERT,YES|"
     "CLERK,SCOTT,EMP,ENAME,SCOTT,INSERT,YES|CLERK,SCOTT,EMP,COMM,SCOTT,UPDATE,YES|CLERK,SCOTT,EMP,SAL,SCOTT,UPDATE,YES"},
    // Column grants are not table grants.
    {"SYSTEM", "SELECT privilege FROM dba_tab_privs WHERE grantee = 'CLERK' ORDER BY 1", "INSERT"},
    {"CLERK", "SELECT * FROM user_col_privs_recd WHERE privilege = 'UPDATE' ORDER BY column_name",
     "SCOTT,EMP,COMM,SCOTT,UPDATE,YES|SCOTT,EMP,SAL,SCOTT,UPDATE,YES"},
    {"CLERK", "SELECT * FROM all_col_privs WHERE table_name = 'DEPT'", "SCOTT,CLERK,SCOTT,DEPT,DEPTNO,REFERENCES,NO"},
    {"CLERK", "SELECT COUNT(*) FROM all_col_privs_recd", "5"},
    {"CLERK", "SELECT COUNT(*) FROM user_col_privs_made", "0"},
    {"SCOTT", "SELECT grantee, table_name, column_name FROM user_col_privs_made WHERE privilege = 'REFERENCES'",
     "CLERK,DEPT,DEPTNO"},
    {"SCOTT", "SELECT COUNT(*) FROM all_col_privs_made", "5"},
    {"SCOTT", "SELECT COUNT(*) FROM user_col_privs", "5"},
    {"AUDITOR", "SELECT COUNT(*) FROM all_col_privs", "0"},
    {"CLERK", "SELECT * FROM user_tab_privs_recd", "SCOTT,DEPT,SCOTT,INSERT,YES"},
    {"SCOTT", "SELECT * FROM user_tab_privs_made ORDER BY 1", "CLERK,DEPT,SCOTT,INSERT,YES|REPORTING,EMP,SCOTT,SELECT,NO"},
    {"CLERK", "SELECT * FROM all_tab_privs_recd WHERE owner = 'SCOTT' ORDER BY table_name",
     "CLERK,SCOTT,DEPT,SCOTT,INSERT,YES|REPORTING,SCOTT,EMP,SCOTT,SELECT,NO"},
    {"SCOTT", "SELECT COUNT(*) FROM all_tab_privs_made", "2"},
};

// Runs the same kind of queries, each on a fresh fixture.
class ColumnRows : public ColumnPrivileges, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(ColumnRows, ShowTheColumnGrants) {
    const auto& c = GetParam();
    EXPECT_EQ(flat(run(session(c.user), c.sql)), c.rows) << c.user << ": " << c.sql;
}
INSTANTIATE_TEST_SUITE_P(Users, ColumnRows, ::testing::ValuesIn(kColumnRows),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.user, c.param.sql); });

TEST_F(ColumnPrivileges, RevokeTakesTheColumnGrantsAlong) {
    // CLERK passes on one of his grant-option column privileges, so the revoke can be checked to
    // take it along.
    exec(*clerk_, "GRANT UPDATE (sal) ON scott.emp TO auditor");
    // UPDATE can only be revoked for the whole table, and that also removes the SAL and COMM
    // column grants.
    exec(db.scott(), "REVOKE UPDATE ON emp FROM clerk");
    EXPECT_EQ(fails(*clerk_, "UPDATE scott.emp SET sal = 1").text, kInsufficient);
    // What CLERK passed on goes too.
    EXPECT_EQ(flat(run(*system_, "SELECT grantee, column_name FROM dba_col_privs WHERE privilege = 'UPDATE'")), "");
    // The INSERT column grants were not revoked and still work.
    EXPECT_EQ(fails(*clerk_, "INSERT INTO scott.emp (empno) VALUES (2)").text, "");
}

// Dropping B must remove only B's grant; C's grant keeps working, and A was never granted.
TEST_F(ColumnPrivileges, GrantsFollowTheirColumnWhenAnotherIsDropped) {
    exec(db.scott(), "CREATE TABLE t (a NUMBER, b NUMBER, c NUMBER)");
    exec(db.scott(), "GRANT UPDATE (b), UPDATE (c) ON t TO clerk");
    exec(db.scott(), "ALTER TABLE t DROP COLUMN b");
    EXPECT_EQ(flat(run(*system_, "SELECT column_name FROM dba_col_privs WHERE table_name = 'T'")), "C");
    EXPECT_EQ(fails(*clerk_, "UPDATE scott.t SET c = 1").text, "");
    EXPECT_EQ(fails(*clerk_, "UPDATE scott.t SET a = 1").text, kInsufficient);
}

// CLERK holds CONNECT and REPORTING (SELECT on EMP) as default roles, and
// SECURE (SELECT on SALGRADE), which is created with a password.
struct SetRoleCase {
    const char* statement;
    // Expected error text of the SET ROLE statement itself; empty when it must succeed.
    const char* error;
    bool emp, salgrade, createTable;  // what CLERK may do afterwards
};

// SECURE, once granted, counts as a default role, as the new-session check shows, so after a
// failed SET ROLE the reads of EMP and SALGRADE and CREATE TABLE all work. A successful SET ROLE
// enables exactly the roles listed: reporting alone drops CONNECT, so CREATE TABLE fails. The role
// password matches whether it is given quoted or unquoted and in any case. A list with one bad
// role fails entirely.
const SetRoleCase kSetRole[] = {
    {"SET ROLE NONE", "", false, false, false},
    {"SET ROLE ALL", "", true, false, true},  // ALL leaves out roles with a password
    {"SET ROLE ALL EXCEPT reporting", "", false, false, true},
    {"SET ROLE reporting", "", true, false, false},
    {"SET ROLE secure IDENTIFIED BY Pw1, connect", "", false, true, true},
    {"SET ROLE secure IDENTIFIED BY \"Pw1\"", "", false, true, false},
    {"SET ROLE secure IDENTIFIED BY pw1", "", false, true, false},  // role passwords ignore case too
    // A failed SET ROLE leaves the roles as they were: the default roles.
    {"SET ROLE secure", "ORA-01979: missing or invalid password for role 'SECURE'", true, true, true},
    {"SET ROLE secure IDENTIFIED BY Pw2", "ORA-01979: missing or invalid password for role 'SECURE'", true, true, true},
    {"SET ROLE reporting, dba", "ORA-01924: role 'DBA' not granted or does not exist", true, true, true},
    {"SET ROLE nosuchrole", "ORA-01924: role 'NOSUCHROLE' not granted or does not exist", true, true, true},
    {"SET ROLE ALL EXCEPT dba", "ORA-01924: role 'DBA' not granted or does not exist", true, true, true},
};

// The roles under test are set up inside the test body, on a fresh fixture for each case.
class SetRole : public Privileges, public ::testing::WithParamInterface<SetRoleCase> {};

TEST_P(SetRole, EnablesOnlyTheChosenRoles) {
    const auto& c = GetParam();
    // SECURE has a password, so SET ROLE ALL skips it and only IDENTIFIED BY enables it.
    exec(*system_, "CREATE ROLE secure IDENTIFIED BY Pw1");
    exec(db.scott(), "GRANT SELECT ON salgrade TO secure");
    exec(*system_, "GRANT secure TO clerk");
    // Checks the SET ROLE error first, then probes each of the three abilities in the same
    // session.
    EXPECT_EQ(fails(*clerk_, c.statement).text, c.error) << c.statement;
    EXPECT_EQ(fails(*clerk_, "SELECT COUNT(*) FROM scott.emp").text, c.emp ? "" : kNoTable) << c.statement;
    EXPECT_EQ(fails(*clerk_, "SELECT COUNT(*) FROM scott.salgrade").text, c.salgrade ? "" : kNoTable) << c.statement;
    EXPECT_EQ(fails(*clerk_, "CREATE TABLE mine (a NUMBER)").text, c.createTable ? "" : kInsufficient) << c.statement;
    // Other sessions of the same user keep their own roles.
    EXPECT_EQ(fails(db.connect("CLERK"), "SELECT COUNT(*) FROM scott.salgrade").text, "") << c.statement;
}
INSTANTIATE_TEST_SUITE_P(Statements, SetRole, ::testing::ValuesIn(kSetRole),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.statement); });

// SET ROLE does not keep a role alive: after the revoke CLERK loses SELECT on EMP in the same
// session and cannot enable REPORTING again.
TEST_F(Privileges, RolesRevokedAfterSetRoleNoLongerCount) {
    exec(*clerk_, "SET ROLE reporting");
    exec(*system_, "REVOKE reporting FROM clerk");
    EXPECT_EQ(fails(*clerk_, "SELECT COUNT(*) FROM scott.emp").text, kNoTable);
    EXPECT_EQ(fails(*clerk_, "SET ROLE reporting").text, "ORA-01924: role 'REPORTING' not granted or does not exist");
}

TEST_F(Privileges, PasswordsIgnoreCaseAndAccountsLockAndExpire) {
    // The cat:: calls below work on the catalog through the SYSTEM session's SQLite handle, not
    // through SQL statements.
    sqlite3* h = system_->db();
    auto clerk = cat::findUser(h, "CLERK");
    ASSERT_TRUE(clerk);
    // Passwords compare without regard to case, even AUDITOR's, which was created quoted, mixed
    // case and with a space.
    EXPECT_TRUE(cat::checkPassword(h, clerk->userId, "Secret1"));
    EXPECT_TRUE(cat::checkPassword(h, clerk->userId, "SECRET1"));
    EXPECT_FALSE(cat::checkPassword(h, clerk->userId, "Secret2"));
    EXPECT_TRUE(cat::checkPassword(h, cat::findUser(h, "AUDITOR")->userId, "Mixed Case"));
    EXPECT_TRUE(cat::checkPassword(h, cat::findUser(h, "AUDITOR")->userId, "mixed CASE"));
    EXPECT_TRUE(cat::checkPassword(h, cat::findUser(h, "SCOTT")->userId, "TIGER"));
    EXPECT_TRUE(cat::checkPassword(h, cat::findUser(h, "SYSTEM")->userId, "MANAGER"));

    // One ALTER USER can lock and expire together; dba_users then joins both states in
    // account_status.
    exec(*system_, "ALTER USER clerk ACCOUNT LOCK PASSWORD EXPIRE");
    // The user is looked up again after each change instead of reusing the earlier result.
    clerk = cat::findUser(h, "CLERK");
    EXPECT_TRUE(clerk->locked);
    EXPECT_TRUE(clerk->expired);
    EXPECT_EQ(flat(run(*system_, "SELECT account_status FROM dba_users WHERE username = 'CLERK'")), "EXPIRED & LOCKED");
    // Unlocking together with a new password clears both flags.
    exec(*system_, "ALTER USER clerk ACCOUNT UNLOCK IDENTIFIED BY other");
    clerk = cat::findUser(h, "CLERK");
    EXPECT_FALSE(clerk->locked);
    EXPECT_FALSE(clerk->expired);
    // A user may change his own password without ALTER USER, but nothing else.
    exec(*clerk_, "ALTER USER clerk IDENTIFIED BY mine");
    // The userId read before the password change still names CLERK.
    EXPECT_TRUE(cat::checkPassword(h, clerk->userId, "mine"));
    // Changing his own quota still needs ALTER USER.
    EXPECT_EQ(fails(*clerk_, "ALTER USER clerk QUOTA UNLIMITED ON users").text, kInsufficient);
    // AUDITOR got CREATE SESSION directly in SetUp, while NOLOGON is created with no grant at all
    // and so may not log on.
    EXPECT_TRUE(cat::findUser(h, "AUDITOR")->mayCreateSession);
    exec(*system_, "CREATE USER nologon IDENTIFIED BY x");
    EXPECT_FALSE(cat::findUser(h, "NOLOGON")->mayCreateSession);
}

// PASSWORD_LIFE_TIME 1/24 of a day is one hour and shows as .0416666666666667, and grace is 3
// days. Moving PTIME back 7200 seconds puts the last change two hours ago: past the hour, inside
// grace. Another 4 days back makes it 4 days and 2 hours, beyond 1 hour plus 3 days, so the
// password is expired.
TEST_F(Privileges, ProfilesLimitPasswordLife) {
    exec(*system_, "CREATE PROFILE short LIMIT PASSWORD_LIFE_TIME 1/24 PASSWORD_GRACE_TIME 3 SESSIONS_PER_USER 2");
    // Limits not named in CREATE PROFILE read as DEFAULT, and resource_type sorts them into KERNEL
    // and PASSWORD.
    EXPECT_EQ(flat(run(*system_, "SELECT resource_name, resource_type, limit FROM dba_profiles WHERE profile = 'SHORT' "
                                 "AND resource_name IN ('PASSWORD_LIFE_TIME', 'PASSWORD_GRACE_TIME', "
                                 "'SESSIONS_PER_USER', 'IDLE_TIME', 'PASSWORD_VERIFY_FUNCTION') ORDER BY 1")),
              "IDLE_TIME,KERNEL,DEFAULT|PASSWORD_GRACE_TIME,PASSWORD,3|PASSWORD_LIFE_TIME,PASSWORD,.0416666666666667|"
              "PASSWORD_VERIFY_FUNCTION,PASSWORD,DEFAULT|SESSIONS_PER_USER,KERNEL,2");
    // In the DEFAULT profile itself the verify-function limit reads NULL rather than DEFAULT.
    EXPECT_EQ(flat(run(*system_, "SELECT limit FROM dba_profiles WHERE profile = 'DEFAULT' AND resource_name = "
                                 "'PASSWORD_VERIFY_FUNCTION'")),
              "NULL");
    exec(*system_, "ALTER USER clerk PROFILE short");
    sqlite3* h = system_->db();
    // Just after the assignment the password is fresh, so there is no grace period yet.
    EXPECT_FALSE(cat::findUser(h, "CLERK")->inGrace);
    // Two hours after the last password change: past the life time, inside the grace time.
    execSqlForTest(h, "UPDATE \"USER$\" SET \"PTIME\" = \"PTIME\" - 7200 WHERE \"NAME\" = 'CLERK'");
    auto clerk = cat::findUser(h, "CLERK");
    EXPECT_TRUE(clerk->inGrace);
    EXPECT_FALSE(clerk->expired);
    // graceDays reports the profile's PASSWORD_GRACE_TIME of 3.
    EXPECT_EQ(clerk->graceDays, 3);
    // Four days later the grace time is over too.
    execSqlForTest(h, "UPDATE \"USER$\" SET \"PTIME\" = \"PTIME\" - 4 * 86400 WHERE \"NAME\" = 'CLERK'");
    clerk = cat::findUser(h, "CLERK");
    EXPECT_TRUE(clerk->expired);
    // A profile in use cannot be dropped plainly; CASCADE moves its users back to DEFAULT.
    EXPECT_EQ(fails(*system_, "DROP PROFILE short").text,
              "ORA-02382: profile SHORT has users assigned, cannot drop without CASCADE");
    exec(*system_, "DROP PROFILE short CASCADE");
    EXPECT_EQ(flat(run(*system_, "SELECT profile FROM dba_users WHERE username = 'CLERK'")), "DEFAULT");
}

// Statements as the user, role and profile editors and the user DDL
// extraction write them, in the order a DBA would run them.
const char* const kEditorStatements[] = {
    "Create User probe Identified By probe\n  Default   Tablespace USERS\n  Temporary Tablespace TEMP\n  Profile DEFAULT",
    "GRANT CREATE SESSION TO PROBE WITH admin OPTION",
    "GRANT CONNECT TO PROBE",
    "GRANT RESOURCE TO PROBE",
    "Alter User probe\n  QUOTA UNLIMITED on USERS\n  QUOTA 1048576 on TOOLS",
    "Alter user probe default role CONNECT ,RESOURCE",
    "Alter user probe Default role all except CONNECT",
    "Alter User probe identified globally as 'cn=probe'",
    "Alter User probe identified by newpw",
    "Alter User probe default tablespace TOOLS",
    "Create Role prole identified by pw",
    "Create Role grole identified globally",
    "Create Profile pp Limit\n     sessions_per_user 5\n     cpu_per_session 100\n     idle_time 30\n"
    "     composite_limit UNLIMITED\n     private_sga 10K",
    "Alter Profile pp Limit\n     idle_time 60",
    "Alter User probe profile pp",
};

// The statements run in order, so later ones override earlier ones: DEFAULT TABLESPACE ends as
// TOOLS, IDLE_TIME as 60, and "default role all except CONNECT" replaces the earlier CONNECT,
// RESOURCE list. CREATE SESSION is a system privilege, so it does not appear in dba_role_privs.
// PRIVATE_SGA 10K reads back as 10240 bytes, and QUOTA UNLIMITED as -1.
TEST_F(Privileges, EditorStatementsAreAccepted) {
    for (const char* sql : kEditorStatements) exec(*system_, sql);
    EXPECT_EQ(flat(run(*system_, "SELECT default_tablespace, temporary_tablespace, profile FROM dba_users "
                                 "WHERE username = 'PROBE'")),
              "TOOLS,TEMP,PP");
    EXPECT_EQ(flat(run(*system_, "SELECT tablespace_name, max_bytes FROM dba_ts_quotas WHERE username = 'PROBE' "
                                 "ORDER BY 1")),
              "TOOLS,1048576|USERS,-1");
    EXPECT_EQ(flat(run(*system_, "SELECT granted_role, default_role FROM dba_role_privs WHERE grantee = 'PROBE' "
                                 "ORDER BY 1")),
              "CONNECT,NO|RESOURCE,YES");
    EXPECT_EQ(flat(run(*system_, "SELECT resource_name, limit FROM dba_profiles WHERE profile = 'PP' AND resource_name "
                                 "IN ('IDLE_TIME', 'PRIVATE_SGA', 'SESSIONS_PER_USER') ORDER BY 1")),
              "IDLE_TIME,60|PRIVATE_SGA,10240|SESSIONS_PER_USER,5");
    EXPECT_EQ(flat(run(*system_, "SELECT role, password_required FROM dba_roles WHERE role IN ('PROLE', 'GROLE') "
                                 "ORDER BY 1")),
              "GROLE,GLOBAL|PROLE,YES");
}

// CLERK creates a table, a view on it and a grant to SCOTT; CASCADE must remove all three as well
// as his own role grants.
TEST_F(Privileges, DropUserCascadeRemovesHisObjectsAndGrants) {
    exec(*clerk_, "CREATE TABLE notes (n NUMBER PRIMARY KEY)");
    exec(*clerk_, "CREATE VIEW v_notes AS SELECT * FROM notes");
    exec(*clerk_, "GRANT SELECT ON notes TO scott");
    exec(*system_, "DROP USER clerk CASCADE");
    EXPECT_EQ(flat(run(*system_, "SELECT COUNT(*) FROM dba_objects WHERE owner = 'CLERK'")), "0");
    EXPECT_EQ(flat(run(*system_, "SELECT COUNT(*) FROM dba_tab_privs WHERE grantee = 'CLERK' OR grantor = 'CLERK'")), "0");
    EXPECT_EQ(flat(run(*system_, "SELECT COUNT(*) FROM dba_role_privs WHERE grantee = 'CLERK'")), "0");
    // After the cascade the user is gone, so a second DROP reports that he does not exist.
    EXPECT_EQ(fails(*system_, "DROP USER clerk").text, "ORA-01918: user 'CLERK' does not exist");
}

}  // namespace
