// The library as a loader sees it, logons, instances and the orvixdb command.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "oci_client.h"
#include "case_name.h"

using namespace ocitest;
namespace fs = std::filesystem;

namespace {

// Reads the whole file into one string. A file that cannot be opened yields an empty string, so
// the find() checks that use it report npos instead of throwing.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the ORVIXDB_TOOL command through the shell with the given arguments and returns its exit
// code. "2>&1" merges stderr into the captured text, so messages such as "already exists" or "in
// use" can be searched. The result is -1 when popen fails or the child did not exit normally.
int runTool(const std::string& args, std::string* output = nullptr) {
    std::string cmd = std::string(ORVIXDB_TOOL) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    // pclose returns the raw wait status, which WIFEXITED and WEXITSTATUS decode below. -1 marks a
    // pipe that never opened.
    int status = p ? pclose(p) : -1;
    // The captured text is handed back even when the command failed, so callers can stream it into
    // assertion messages.
    if (output) *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The ternary keeps front() from being called on an empty oci.missing. Only the first unresolved
// name is printed.
TEST(OciLibrary, ExportsTheWholeRelease8GroupAndOerhms) {
    const Api& oci = api();
    EXPECT_TRUE(oci.missing.empty()) << "missing: " << (oci.missing.empty() ? "" : oci.missing.front());
}

// The handle argument is null here, and the message text is fetched for error number 1017. The
// 2001-byte buffer is zeroed so the text is always terminated. The comparison takes exactly 50
// characters, the length of the expected ORA-01017 text, so anything after it is tolerated.
TEST(OciLibrary, OerhmsGivesOracleTexts) {
    char buf[2001] = {};
    sword n = api().oerhms(nullptr, 1017, reinterpret_cast<OraText*>(buf), sizeof buf);
    EXPECT_GT(n, 0);
    EXPECT_EQ(std::string(buf).substr(0, 50), "ORA-01017: invalid username/password; logon denied");
}

// One logon attempt: user, password, and a database given as alias, file path or empty string.
struct LogonCase {
    const char* user;
    const char* password;
    const char* database;
    // The expected ORA error number is 1017 for bad credentials and 12154 for an unresolvable
    // database.
    int expectedCode;  // 0: success
};

class OciLogon : public ::testing::TestWithParam<LogonCase> {};

// Every case runs twice: through OCIServerAttach and OCISessionBegin, and
// through OCILogon, the two ways clients log on.
TEST_P(OciLogon, AnswersAsOracleDoes) {
    // Each case starts from a new instance directory. Copying orcl.odb to demo.odb gives the cases
    // that name "demo" in any case a second database to reach.
    fs::path dir = freshInstanceDirectory();
    fs::copy_file(dir / "orcl.odb", dir / "demo.odb");
    const LogonCase& c = GetParam();
    std::string user = c.user;
    // SELECT USER is expected to come back upper-cased, e.g. "sCOTT" gives "SCOTT". Casting to
    // unsigned char keeps std::toupper defined for bytes above 127.
    for (char& ch : user) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    {
        // conn lives only in this block, so it is gone before the OCILogon pass below starts.
        Connection conn;
        sword rc = conn.logon(c.user, c.password, c.database);
        if (c.expectedCode == 0) {
            EXPECT_EQ(rc, OCI_SUCCESS) << conn.errorText();
            EXPECT_EQ(conn.value("SELECT USER FROM DUAL"), user);
        } else {
            EXPECT_EQ(rc, OCI_ERROR);
            EXPECT_EQ(conn.errorCode(), c.expectedCode) << conn.errorText();
        }
    }
    Connection holder;  // an environment and an error handle for OCILogon
    OCISvcCtx* svc = nullptr;
    // These helpers cast C strings to OraText and measure them with strlen. The empty database ""
    // therefore goes in with length 0.
    auto ora = [](const char* s) { return reinterpret_cast<const OraText*>(s); };
    auto len = [](const char* s) { return static_cast<ub4>(std::strlen(s)); };
    sword rc = api().OCILogon(holder.env, holder.err, &svc, ora(c.user), len(c.user), ora(c.password), len(c.password),
                              ora(c.database), len(c.database));
    if (c.expectedCode == 0) {
        EXPECT_EQ(rc, OCI_SUCCESS) << holder.errorText();
        // Logoff is attempted only after a successful logon, since svc is not a usable context
        // otherwise.
        if (rc == OCI_SUCCESS) { EXPECT_EQ(api().OCILogoff(svc, holder.err), OCI_SUCCESS); }
    } else {
        EXPECT_EQ(rc, OCI_ERROR);
        EXPECT_EQ(holder.errorCode(), c.expectedCode) << holder.errorText();
    }
}

// User names, passwords and database aliases are not case sensitive.
INSTANTIATE_TEST_SUITE_P(
    Cases, OciLogon,
    ::testing::Values(LogonCase{"SCOTT", "TIGER", "ORCL", 0}, LogonCase{"scott", "tiger", "orcl", 0},
                      LogonCase{"Scott", "Tiger", "demo", 0}, LogonCase{"sCOTT", "tIGER", "DeMo", 0},
                      LogonCase{"scott", "TIGER", "Orcl", 0}, LogonCase{"SCOTT", "tiger", "DEMO", 0},
                      LogonCase{"SYSTEM", "manager", "", 0}, LogonCase{"sys", "Change_On_Install", "Orcl", 0},
                      LogonCase{"SCOTT", "tigers", "ORCL", 1017}, LogonCase{"scott", "TIGE", "demo", 1017},
                      LogonCase{"SCOTT", "WRONG", "ORCL", 1017}, LogonCase{"NOBODY", "X", "ORCL", 1017},
                      LogonCase{"SCOTT", "TIGER", "NOSUCHDB", 12154},
                      LogonCase{"SCOTT", "TIGER", "/no/such/file.odb", 12154},
                      // Operating-system logon needs an OPS$ user identified externally.
                      LogonCase{"", "", "ORCL", 1017}),
    [](const auto& c) { return testnames::caseName(c.index, c.param.user, c.param.password, c.param.database); });

// The two-argument logon uses the default database. The exact texts of ORA-01017 and ORA-12154 are
// compared, and a lowercase user name must come back as SCOTT.
TEST(OciSession, LogonErrorTextsAndUser) {
    freshInstanceDirectory();
    Connection conn;
    ASSERT_EQ(conn.logon("SCOTT", "nope"), OCI_ERROR);
    EXPECT_EQ(conn.errorText(), "ORA-01017: invalid username/password; logon denied");
    Connection bad;
    ASSERT_EQ(bad.logon("SCOTT", "TIGER", "NOWHERE"), OCI_ERROR);
    EXPECT_EQ(bad.errorText(), "ORA-12154: TNS:could not resolve service name");
    Connection good;
    ASSERT_EQ(good.logon("scott", "TIGER"), OCI_SUCCESS) << good.errorText();
    EXPECT_EQ(good.value("SELECT USER FROM DUAL"), "SCOTT");
}

TEST(OciSession, ServerVersionIsAnOracle8iBanner) {
    freshInstanceDirectory();
    Connection conn;
    ASSERT_EQ(conn.logon("SCOTT", "TIGER"), OCI_SUCCESS);
    // The zeroed 501-byte buffer guarantees a terminator, which EXPECT_STREQ relies on.
    char buf[501] = {};
    ASSERT_EQ(api().OCIServerVersion(conn.srv, conn.err, reinterpret_cast<OraText*>(buf), sizeof buf, OCI_HTYPE_SERVER),
              OCI_SUCCESS);
    EXPECT_STREQ(buf, "Oracle8i Enterprise Edition Release 8.1.7.0.0 - Production");
}

TEST(OciSession, EmptyDatabaseCreatesTheSidInstanceAndListsItInTnsnames) {
    // The process id in the directory name keeps concurrent runs apart. remove_all clears anything
    // left by an earlier run that had the same pid.
    fs::path dir = fs::temp_directory_path() / ("orvix-sid-" + std::to_string(getpid()));
    fs::remove_all(dir);
    // ORVIX_DB_DIR points the library at this empty directory and ORVIX_SID names the instance
    // DEVDB. The empty database string at logon must then create devdb.odb, with the demo EMP
    // table of 14 rows, and a DEVDB entry in tnsnames.ora.
    setenv("ORVIX_DB_DIR", dir.c_str(), 1);
    setenv("ORVIX_SID", "DEVDB", 1);
    {
        Connection conn;
        ASSERT_EQ(conn.logon("SCOTT", "TIGER", ""), OCI_SUCCESS) << conn.errorText();
        EXPECT_EQ(conn.value("SELECT COUNT(*) FROM EMP"), "14");
    }
    // The SID is unset before the alias and path logons, so those must succeed from the tnsnames
    // entry and the file alone. ORVIX_DB_DIR stays set.
    unsetenv("ORVIX_SID");
    EXPECT_TRUE(fs::exists(dir / "devdb.odb"));
    EXPECT_NE(readFile(dir / "tnsnames.ora").find("DEVDB ="), std::string::npos);
    Connection byAlias;
    EXPECT_EQ(byAlias.logon("SCOTT", "TIGER", "devdb"), OCI_SUCCESS) << byAlias.errorText();
    Connection byPath;
    EXPECT_EQ(byPath.logon("SCOTT", "TIGER", (dir / "devdb.odb").string()), OCI_SUCCESS) << byPath.errorText();
    // Both sessions end before remove_all deletes the files they opened.
    byAlias.logoff();
    byPath.logoff();
    fs::remove_all(dir);
}

TEST(OciSession, PasswordChange) {
    freshInstanceDirectory();
    {
        Connection conn;
        ASSERT_EQ(conn.logon("SCOTT", "TIGER"), OCI_SUCCESS);
        const std::string user = "SCOTT", oldPw = "TIGER", newPw = "LION";
        // Lengths are passed explicitly: 5 for SCOTT and for WRONG, 4 for LION. A wrong old
        // password must be refused with 1017 before the correct one is accepted.
        EXPECT_EQ(api().OCIPasswordChange(conn.svc, conn.err, reinterpret_cast<const OraText*>(user.data()), 5,
                                          reinterpret_cast<const OraText*>("WRONG"), 5,
                                          reinterpret_cast<const OraText*>(newPw.data()), 4, OCI_DEFAULT),
                  OCI_ERROR);
        EXPECT_EQ(conn.errorCode(), 1017);
        EXPECT_EQ(api().OCIPasswordChange(conn.svc, conn.err, reinterpret_cast<const OraText*>(user.data()), 5,
                                          reinterpret_cast<const OraText*>(oldPw.data()), 5,
                                          reinterpret_cast<const OraText*>(newPw.data()), 4, OCI_DEFAULT),
                  OCI_SUCCESS)
            << conn.errorText();
    }
    // After conn's block has ended, TIGER is refused and LION accepted, which shows the change was
    // stored in the database, not only in the session.
    Connection oldOne;
    EXPECT_EQ(oldOne.logon("SCOTT", "TIGER"), OCI_ERROR);
    Connection newOne;
    EXPECT_EQ(newOne.logon("SCOTT", "LION"), OCI_SUCCESS) << newOne.errorText();
}

TEST(OciSession, OCILogonAndLogoff) {
    freshInstanceDirectory();
    Connection holder;  // just for an environment and error handle
    OCISvcCtx* svc = nullptr;
    ASSERT_EQ(api().OCILogon(holder.env, holder.err, &svc, reinterpret_cast<const OraText*>("SCOTT"), 5,
                             reinterpret_cast<const OraText*>("TIGER"), 5, reinterpret_cast<const OraText*>("ORCL"), 4),
              OCI_SUCCESS)
        << holder.errorText();
    // OCILogon must hand back a service context through the out parameter.
    ASSERT_NE(svc, nullptr);
    EXPECT_EQ(api().OCILogoff(svc, holder.err), OCI_SUCCESS);
    // svc is reused as the out parameter after logoff. Password "X" with length 1 must fail and
    // leave 1017 on the shared error handle.
    EXPECT_EQ(api().OCILogon(holder.env, holder.err, &svc, reinterpret_cast<const OraText*>("SCOTT"), 5,
                             reinterpret_cast<const OraText*>("X"), 1, reinterpret_cast<const OraText*>("ORCL"), 4),
              OCI_ERROR);
    EXPECT_EQ(holder.errorCode(), 1017);
}

TEST(OciSession, UnsupportedCallsFailWithAMessage) {
    freshInstanceDirectory();
    Connection conn;
    ASSERT_EQ(conn.logon("SCOTT", "TIGER"), OCI_SUCCESS);
    // OCILobRead is given a null locator and must fail with a message that names the call.
    // OCIHandleFree gets the address of a plain ub4 labelled as a statement handle, and the
    // library is expected to answer OCI_INVALID_HANDLE rather than act on it.
    ub4 amount = 10;
    char buf[10];
    EXPECT_EQ(api().OCILobRead(conn.svc, conn.err, nullptr, &amount, 1, buf, sizeof buf, nullptr, nullptr, 0, 0),
              OCI_ERROR);
    EXPECT_NE(conn.errorText().find("OCILobRead"), std::string::npos) << conn.errorText();
    EXPECT_EQ(api().OCIDirPathPrepare(nullptr, conn.svc, conn.err), OCI_ERROR);
    EXPECT_EQ(api().OCIHandleFree(reinterpret_cast<void*>(&amount), OCI_HTYPE_STMT), OCI_INVALID_HANDLE);
}

// The tool's exit codes as this test expects them: 0 for success, 1 for a refused request (an
// existing alias, a database in use, an unknown alias) and 2 for an unknown command.
TEST(OrvixdbCommand, CreateListDrop) {
    std::string dir = freshInstanceDirectory();
    std::string out;
    EXPECT_EQ(runTool("create Sales", &out), 0) << out;
    EXPECT_EQ(runTool("create SALES", &out), 1) << out;  // aliases ignore case
    EXPECT_NE(out.find("already exists"), std::string::npos) << out;
    EXPECT_EQ(runTool("list", &out), 0);
    EXPECT_NE(out.find("SALES"), std::string::npos) << out;
    EXPECT_NE(out.find("ORCL"), std::string::npos) << out;
    // create also registers the alias in tnsnames.ora inside the instance directory.
    EXPECT_NE(readFile(fs::path(dir) / "tnsnames.ora").find("SALES ="), std::string::npos);
    {
        Connection conn;
        ASSERT_EQ(conn.logon("SCOTT", "TIGER", "sales"), OCI_SUCCESS) << conn.errorText();
        EXPECT_EQ(conn.value("SELECT COUNT(*) FROM DEPT"), "4");
        EXPECT_EQ(runTool("drop sales", &out), 1) << out;  // a session has it open
        EXPECT_NE(out.find("in use"), std::string::npos) << out;
        // The refused drop must leave the open session intact; EMP still reads 14 rows.
        EXPECT_EQ(conn.value("SELECT COUNT(*) FROM EMP"), "14");
    }
    // A path argument creates the file at that path, including the "other" directory that does not
    // yet exist.
    std::string file = (fs::path(dir) / "other" / "x.odb").string();
    EXPECT_EQ(runTool("create " + file, &out), 0) << out;
    EXPECT_TRUE(fs::exists(file));
    // With conn gone the drop succeeds. It removes the tnsnames entry, after which logon to SALES
    // fails with 12154 and a repeated drop exits with 1.
    EXPECT_EQ(runTool("drop sales", &out), 0) << out;
    EXPECT_EQ(readFile(fs::path(dir) / "tnsnames.ora").find("SALES ="), std::string::npos);
    Connection gone;
    EXPECT_EQ(gone.logon("SCOTT", "TIGER", "SALES"), OCI_ERROR);
    EXPECT_EQ(gone.errorCode(), 12154);
    EXPECT_EQ(runTool("drop sales", &out), 1);
    EXPECT_EQ(runTool("frobnicate", &out), 2);
}

TEST(OciSession, ExpiredPasswordIsChangedBeforeTheSessionBegins) {
    freshInstanceDirectory();
    {
        // Account status 1 in USER$ is an expired password.
        Connection dba;
        ASSERT_EQ(dba.logon("SYS", "CHANGE_ON_INSTALL"), OCI_SUCCESS);
        // SYS edits USER$ directly, and the commit makes the change visible to the next session's
        // logon.
        dba.ok("update user$ set astatus = 1 where name = 'SCOTT'");
        ASSERT_EQ(dba.commit(), OCI_SUCCESS);
    }
    Connection conn;
    ASSERT_EQ(conn.logon("SCOTT", "TIGER"), OCI_ERROR);
    // The logon is refused with 28001 but conn stays attached. That is why OCIPasswordChange can
    // be called on conn.svc next.
    ASSERT_EQ(conn.errorCode(), 28001) << conn.errorText();
    // Still attached, with the session handle on the service context: the
    // change authenticates with the old password and begins the session.
    ASSERT_EQ(api().OCIPasswordChange(conn.svc, conn.err, reinterpret_cast<const OraText*>("SCOTT"), 5,
                                      reinterpret_cast<const OraText*>("TIGER"), 5,
                                      reinterpret_cast<const OraText*>("PUMA"), 4, OCI_DEFAULT),
              OCI_SUCCESS)
        << conn.errorText();
    // Set by hand because conn.logon returned an error; the session was begun inside
    // OCIPasswordChange.
    conn.loggedOn = true;
    EXPECT_EQ(conn.value("select user from dual"), "SCOTT");
    conn.logoff();
    Connection again;
    // The new password PUMA works for a fresh logon.
    EXPECT_EQ(again.logon("SCOTT", "PUMA"), OCI_SUCCESS) << again.errorText();
}

TEST(OciSession, GracePeriodLogsOnWithAWarning) {
    freshInstanceDirectory();
    {
        Connection dba;
        ASSERT_EQ(dba.logon("SYS", "CHANGE_ON_INSTALL"), OCI_SUCCESS);
        // Status 2 with an expiry five days ahead must give OCI_SUCCESS_WITH_INFO and ORA-28002.
        // The 44 characters compared end exactly at the day count "5", so the rest of the text is
        // not checked.
        dba.ok("update user$ set astatus = 2, exptime = sysdate + 5 where name = 'SCOTT'");
        ASSERT_EQ(dba.commit(), OCI_SUCCESS);
    }
    Connection conn;
    // A warning is not a failure: the session is usable, as the SELECT below shows.
    EXPECT_EQ(conn.logon("SCOTT", "TIGER"), OCI_SUCCESS_WITH_INFO);
    EXPECT_EQ(conn.errorCode(), 28002);
    EXPECT_EQ(conn.errorText().substr(0, 44), "ORA-28002: the password will expire within 5");
    EXPECT_EQ(conn.value("select user from dual"), "SCOTT");
}

// A user created without any grant must be refused with ORA-01045, which names the user. After
// SYSTEM grants CREATE SESSION, the same mixed-case password Secret1 logs on.
TEST(OciSession, UserWithoutCreateSessionIsDenied) {
    freshInstanceDirectory();
    {
        Connection dba;
        ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.errorText();
        dba.ok("create user nosession identified by Secret1");
    }
    Connection conn;
    ASSERT_EQ(conn.logon("NOSESSION", "Secret1"), OCI_ERROR);
    EXPECT_EQ(conn.errorText(), "ORA-01045: user NOSESSION lacks CREATE SESSION privilege; logon denied");
    {
        Connection dba;
        ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.errorText();
        dba.ok("grant create session to nosession");
    }
    Connection again;
    EXPECT_EQ(again.logon("NOSESSION", "Secret1"), OCI_SUCCESS) << again.errorText();
}
