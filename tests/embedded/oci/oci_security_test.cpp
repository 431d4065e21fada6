// What a session may do as its roles and grants change while it runs.
#include <gtest/gtest.h>

#include "oci_client.h"

using namespace ocitest;

namespace {

// SYSTEM sets up CLERK with CONNECT and a role REPORTING holding SELECT on
// SCOTT.EMP.
void createClerk() {
    Connection dba;
    ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.errorText();
    for (const char* sql : {"CREATE USER clerk IDENTIFIED BY Secret1", "GRANT CONNECT TO clerk",
                            "CREATE ROLE reporting"})
        dba.ok(sql);
    Connection scott;
    ASSERT_EQ(scott.logon("SCOTT", "TIGER"), OCI_SUCCESS);
    scott.ok("GRANT SELECT ON emp TO reporting");
    dba.ok("GRANT reporting TO clerk");
}

sword execute(Statement& st) {
    return api().OCIStmtExecute(st.conn.svc, st.stmt, st.conn.err, 1, 0, nullptr, nullptr, OCI_DEFAULT);
}

}  // namespace

TEST(OciRoles, SessionViewsFollowSetRole) {
    freshInstanceDirectory();
    createClerk();
    Connection clerk;
    ASSERT_EQ(clerk.logon("CLERK", "Secret1"), OCI_SUCCESS) << clerk.errorText();
    auto column = [&](const std::string& sql) {
        std::string out;
        for (const auto& row : clerk.ok(sql).rows) out += (out.empty() ? "" : ",") + row[0];
        return out;
    };
    EXPECT_EQ(column("SELECT * FROM session_roles ORDER BY 1"), "CONNECT,REPORTING");
    // CONNECT in Oracle 8i.
    EXPECT_EQ(column("SELECT * FROM session_privs ORDER BY 1"),
              "ALTER SESSION,CREATE CLUSTER,CREATE DATABASE LINK,CREATE SEQUENCE,CREATE SESSION,CREATE SYNONYM,"
              "CREATE TABLE,CREATE VIEW");
    clerk.ok("SET ROLE reporting");
    EXPECT_EQ(column("SELECT role FROM session_roles"), "REPORTING");
    EXPECT_EQ(column("SELECT privilege FROM session_privs"), "");
    clerk.ok("SET ROLE NONE");
    EXPECT_EQ(column("SELECT role FROM session_roles"), "");
    auto r = clerk.run("SET ROLE dba");
    EXPECT_EQ(r.message, "ORA-01924: role 'DBA' not granted or does not exist");
}

TEST(OciRoles, PreparedStatementsAreCheckedAgainAfterRevokeAndSetRole) {
    freshInstanceDirectory();
    createClerk();
    Connection clerk;
    ASSERT_EQ(clerk.logon("CLERK", "Secret1"), OCI_SUCCESS) << clerk.errorText();
    Statement st(clerk, "SELECT COUNT(*) FROM scott.emp");
    ASSERT_EQ(execute(st), OCI_SUCCESS) << clerk.errorText();
    clerk.ok("SET ROLE NONE");
    EXPECT_EQ(execute(st), OCI_ERROR);
    EXPECT_EQ(clerk.errorCode(), 942);
    clerk.ok("SET ROLE ALL");
    EXPECT_EQ(execute(st), OCI_SUCCESS) << clerk.errorText();

    // A revoke by another session takes the privilege away from the
    // statement this session has already prepared and run.
    Connection dba;
    ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS);
    dba.ok("REVOKE reporting FROM clerk");
    EXPECT_EQ(execute(st), OCI_ERROR);
    EXPECT_EQ(clerk.errorCode(), 942);

    Connection scott;
    ASSERT_EQ(scott.logon("SCOTT", "TIGER"), OCI_SUCCESS);
    scott.ok("GRANT UPDATE ON emp TO clerk");
    Statement raise(clerk, "UPDATE scott.emp SET sal = sal + 1 WHERE empno = 7369");
    ASSERT_EQ(execute(raise), OCI_SUCCESS) << clerk.errorText();
    clerk.rollback();
    scott.ok("REVOKE UPDATE ON emp FROM clerk");
    EXPECT_EQ(execute(raise), OCI_ERROR);
    EXPECT_EQ(clerk.errorCode(), 942);
}
