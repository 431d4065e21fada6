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

namespace {

// CLERK under a profile that locks after three failed logons for a day and
// allows two sessions.
void createGuardedClerk() {
    Connection dba;
    ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.errorText();
    for (const char* sql : {"CREATE PROFILE guarded LIMIT FAILED_LOGIN_ATTEMPTS 3 PASSWORD_LOCK_TIME 1 "
                            "SESSIONS_PER_USER 2",
                            "CREATE USER clerk IDENTIFIED BY Secret1 PROFILE guarded", "GRANT CREATE SESSION TO clerk"})
        dba.ok(sql);
}

int logonCode(const std::string& user, const std::string& password) {
    Connection c;
    return c.logon(user, password) == OCI_SUCCESS ? 0 : c.errorCode();
}

std::string accountStatus(const std::string& user) {
    Connection dba;
    if (dba.logon("SYSTEM", "MANAGER") != OCI_SUCCESS) return dba.errorText();
    auto r = dba.ok("SELECT account_status, DECODE(lock_date, NULL, 'no lock date', 'lock date') FROM dba_users "
                    "WHERE username = '" + user + "'");
    return r.rows.empty() ? "" : r.rows[0][0] + ", " + r.rows[0][1];
}

void asSys(const std::string& sql) {
    Connection sys;
    ASSERT_EQ(sys.logon("SYS", "CHANGE_ON_INSTALL"), OCI_SUCCESS);
    sys.ok(sql);
    ASSERT_EQ(sys.commit(), OCI_SUCCESS);
}

}  // namespace

// Passwords ignore case however they were set: CREATE USER, ALTER USER
// with a plain or a quoted password, and OCIPasswordChange. A wrong password
// is still refused and counted as a failed logon.
TEST(OciAccounts, PasswordsIgnoreCaseWhereverTheyAreSet) {
    freshInstanceDirectory();
    {
        Connection dba;
        ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.errorText();
        dba.ok("CREATE PROFILE twice LIMIT FAILED_LOGIN_ATTEMPTS 2");
        dba.ok("CREATE USER hr IDENTIFIED BY hr PROFILE twice");
        dba.ok("GRANT CREATE SESSION TO hr");
    }
    for (const char* user : {"HR", "hr", "Hr"})
        for (const char* pw : {"HR", "hr", "hR"}) EXPECT_EQ(logonCode(user, pw), 0) << user << "/" << pw;
    {
        Connection dba;
        ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS);
        dba.ok("ALTER USER hr IDENTIFIED BY \"Mixed Case\"");
    }
    EXPECT_EQ(logonCode("HR", "MIXED CASE"), 0);
    EXPECT_EQ(logonCode("hr", "mixed case"), 0);
    EXPECT_EQ(logonCode("HR", "hr"), 1017);  // the old password is gone
    {
        Connection hr;
        ASSERT_EQ(hr.logon("hr", "Mixed Case"), OCI_SUCCESS) << hr.errorText();
        const std::string user = "HR", oldPw = "mixed CASE", newPw = "Tulip7";
        ASSERT_EQ(api().OCIPasswordChange(hr.svc, hr.err, reinterpret_cast<const OraText*>(user.data()), 2,
                                          reinterpret_cast<const OraText*>(oldPw.data()), 10,
                                          reinterpret_cast<const OraText*>(newPw.data()), 6, OCI_DEFAULT),
                  OCI_SUCCESS)
            << hr.errorText();
    }
    EXPECT_EQ(logonCode("HR", "TULIP7"), 0);
    EXPECT_EQ(logonCode("HR", "tulip7"), 0);
    // Two wrong passwords in a row lock the account, whatever their case.
    EXPECT_EQ(logonCode("HR", "tulip8"), 1017);
    EXPECT_EQ(logonCode("hr", "TULIP"), 1017);
    EXPECT_EQ(logonCode("HR", "Tulip7"), 28000);
    EXPECT_EQ(accountStatus("HR"), "LOCKED(TIMED), lock date");
}

TEST(OciProfiles, FailedLogonsLockTheAccountUntilTheLockTimeIsOver) {
    freshInstanceDirectory();
    createGuardedClerk();
    struct Attempt {
        const char* password;
        int code;
    };
    const Attempt attempts[] = {
        {"wrong", 1017}, {"wrong", 1017}, {"Secret1", 0},  // a good logon starts the count again
        {"wrong", 1017}, {"wrong", 1017}, {"wrong", 1017},  // the third in a row locks
        {"Secret1", 28000},
    };
    for (const auto& a : attempts) EXPECT_EQ(logonCode("CLERK", a.password), a.code) << a.password;
    EXPECT_EQ(accountStatus("CLERK"), "LOCKED(TIMED), lock date");
    // Other users are not affected.
    EXPECT_EQ(logonCode("SCOTT", "TIGER"), 0);

    // A day after the lock the account opens again at the next logon.
    asSys("UPDATE user$ SET ltime = ltime - 86401 WHERE name = 'CLERK'");
    EXPECT_EQ(logonCode("CLERK", "Secret1"), 0);
    EXPECT_EQ(accountStatus("CLERK"), "OPEN, no lock date");

    // A lock by the DBA lasts until he unlocks it.
    {
        Connection dba;
        ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS);
        dba.ok("ALTER USER clerk ACCOUNT LOCK");
    }
    asSys("UPDATE user$ SET ltime = ltime - 10 * 86400 WHERE name = 'CLERK'");
    EXPECT_EQ(logonCode("CLERK", "Secret1"), 28000);
    EXPECT_EQ(accountStatus("CLERK"), "LOCKED, lock date");
    {
        Connection dba;
        ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS);
        dba.ok("ALTER USER clerk ACCOUNT UNLOCK");
    }
    EXPECT_EQ(logonCode("CLERK", "Secret1"), 0);
}

TEST(OciProfiles, FailedLogonsCountWhileTheUserHasSessionsOpen) {
    freshInstanceDirectory();
    createGuardedClerk();
    // The count is kept in the catalog, not in the sessions: a rollback of
    // an open session of the user changes nothing.
    Connection clerk;
    ASSERT_EQ(clerk.logon("CLERK", "Secret1"), OCI_SUCCESS) << clerk.errorText();
    EXPECT_EQ(logonCode("CLERK", "wrong"), 1017);
    EXPECT_EQ(logonCode("CLERK", "wrong"), 1017);
    clerk.rollback();
    EXPECT_EQ(logonCode("CLERK", "wrong"), 1017);
    EXPECT_EQ(logonCode("CLERK", "Secret1"), 28000);
    // The session that was logged on keeps working.
    EXPECT_EQ(clerk.value("SELECT COUNT(*) FROM dual"), "1");
}

TEST(OciProfiles, SessionsPerUser) {
    freshInstanceDirectory();
    createGuardedClerk();
    Connection first, second, third;
    ASSERT_EQ(first.logon("CLERK", "Secret1"), OCI_SUCCESS) << first.errorText();
    ASSERT_EQ(second.logon("CLERK", "Secret1"), OCI_SUCCESS) << second.errorText();
    EXPECT_EQ(third.logon("CLERK", "Secret1"), OCI_ERROR);
    EXPECT_EQ(third.errorText().substr(0, 56), "ORA-02391: exceeded simultaneous SESSIONS_PER_USER limit");
    second.logoff();
    Connection again;
    EXPECT_EQ(again.logon("CLERK", "Secret1"), OCI_SUCCESS) << again.errorText();
}

TEST(OciDataFiles, OfflineFileShowsInVDatafile) {
    freshInstanceDirectory();
    Connection dba;
    ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.errorText();
    dba.ok("CREATE TABLESPACE files DATAFILE '/data/files01.dbf' SIZE 1M");
    const std::string status = "SELECT d.status || ',' || d.enabled || ',' || d.bytes FROM v$datafile d "
                               "WHERE d.name = '/data/files01.dbf'";
    EXPECT_EQ(dba.value(status), "ONLINE,READ WRITE,1048576");
    dba.ok("Alter database datafile '/data/files01.dbf' resize 2M");
    dba.ok("Alter database datafile '/data/files01.dbf' offline");
    EXPECT_EQ(dba.value(status), "OFFLINE,DISABLED,2097152");
    // DBA_DATA_FILES keeps reporting the file as AVAILABLE, as Oracle 8i does.
    EXPECT_EQ(dba.value("SELECT status FROM dba_data_files WHERE file_name = '/data/files01.dbf'"), "AVAILABLE");
    dba.ok("Alter database datafile '/data/files01.dbf' online");
    dba.ok("ALTER TABLESPACE files READ ONLY");
    EXPECT_EQ(dba.value(status), "ONLINE,READ ONLY,2097152");
}
