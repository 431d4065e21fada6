// Performance views over the instance's live state: their columns, the
// sessions, locks, cached statements and statistics they show, and who may
// read them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "oci_client.h"

using namespace ocitest;

namespace {

// Fixture with two sessions. dba, logged on as SYSTEM, reads the views, and scott, as SCOTT, does
// the work being watched, so view queries run in a different session from the one measured.
class OciPerfViews : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.errorText();
        ASSERT_EQ(scott.logon("SCOTT", "TIGER"), OCI_SUCCESS) << scott.errorText();
    }
    // Reads SCOTT's SID as text. The query expects exactly one SCOTT session, as the fixture
    // opens.
    std::string scottSid() { return dba.value("select sid from v$session where username = 'SCOTT'"); }
    // Reads one instance-wide statistic by name. The name is pasted into the SQL as a literal, and
    // the value is parsed with stoll.
    int64_t sysstat(const std::string& name) {
        return std::stoll(dba.value("select value from v$sysstat where name = '" + name + "'"));
    }
    // V$SESSTAT has no name column, so this joins it to V$STATNAME on statistic# to look up one
    // session's statistic by name.
    int64_t sesstat(const std::string& sid, const std::string& name) {
        return std::stoll(dba.value("select s.value from v$sesstat s, v$statname n where s.sid = " + sid +
                                    " and s.statistic# = n.statistic# and n.name = '" + name + "'"));
    }
    Connection dba, scott;
};

// A view's name as written in SQL, and its columns in order, comma-joined without spaces.
struct ViewColumns {
    const char* view;
    const char* columns;
};

class OciPerfViewColumns : public OciPerfViews, public ::testing::WithParamInterface<ViewColumns> {};

// Columns SID and SERIAL# give "SID,SERIAL#", and an empty list gives "".
std::string joined(const std::vector<Column>& cols) {
    std::string out;
    for (const auto& c : cols) out += (out.empty() ? "" : ",") + c.name;
    return out;
}

// Kills and waits for a forked child still running when a test ends, so a
// failed check never leaves it waiting.
struct ChildReaper {
    // A pid of 0 disarms the reaper. Tests set it after they have waited for the child themselves.
    pid_t pid;
    ~ChildReaper() {
        // With WNOHANG, waitpid returns 0 only while the child is still running. Only then is it
        // killed and waited for.
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Returns this process's name from Linux's /proc/self/comm, which v$session's PROGRAM column is
// expected to show.
std::string processName() {
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace

TEST_P(OciPerfViewColumns, HaveOraclesColumnsInOrder) {
    const auto& p = GetParam();
    Result r = dba.ok(std::string("select * from ") + p.view);
    EXPECT_EQ(joined(r.columns), p.columns);
    // The SYS view and its public synonym are the same thing.
    std::string sysName = std::string("sys.v_$") + (p.view + 2);
    EXPECT_EQ(joined(dba.ok("select * from " + sysName).columns), p.columns);
}

// Test names also skip the "v$", so the v$session case is named "session".
INSTANTIATE_TEST_SUITE_P(
    Views, OciPerfViewColumns,
    ::testing::Values(
        ViewColumns{"v$instance",
                    "INSTANCE_NUMBER,INSTANCE_NAME,HOST_NAME,VERSION,STARTUP_TIME,STATUS,PARALLEL,"
                    "THREAD#,ARCHIVER,LOG_SWITCH_WAIT,LOGINS,SHUTDOWN_PENDING,DATABASE_STATUS,"
                    "INSTANCE_ROLE"},
        ViewColumns{"v$database",
                    "DBID,NAME,CREATED,RESETLOGS_CHANGE#,RESETLOGS_TIME,PRIOR_RESETLOGS_CHANGE#,"
                    "PRIOR_RESETLOGS_TIME,LOG_MODE,CHECKPOINT_CHANGE#,ARCHIVE_CHANGE#,CONTROLFILE_TYPE,"
                    "CONTROLFILE_CREATED,CONTROLFILE_SEQUENCE#,CONTROLFILE_CHANGE#,CONTROLFILE_TIME,"
                    "OPEN_RESETLOGS,VERSION_TIME,OPEN_MODE"},
        ViewColumns{"v$parameter",
                    "NUM,NAME,TYPE,VALUE,ISDEFAULT,ISSES_MODIFIABLE,ISSYS_MODIFIABLE,ISMODIFIED,"
                    "ISADJUSTED,DESCRIPTION"},
        ViewColumns{"v$session",
                    "SADDR,SID,SERIAL#,AUDSID,PADDR,USER#,USERNAME,COMMAND,OWNERID,TADDR,LOCKWAIT,STATUS,SERVER,"
                    "SCHEMA#,SCHEMANAME,OSUSER,PROCESS,MACHINE,TERMINAL,PROGRAM,TYPE,SQL_ADDRESS,SQL_HASH_VALUE,"
                    "PREV_SQL_ADDR,PREV_HASH_VALUE,MODULE,MODULE_HASH,ACTION,ACTION_HASH,CLIENT_INFO,"
                    "FIXED_TABLE_SEQUENCE,ROW_WAIT_OBJ#,ROW_WAIT_FILE#,ROW_WAIT_BLOCK#,ROW_WAIT_ROW#,LOGON_TIME,"
                    "LAST_CALL_ET,PDML_ENABLED,FAILOVER_TYPE,FAILOVER_METHOD,FAILED_OVER,RESOURCE_CONSUMER_GROUP,"
                    "PDML_STATUS,PDDL_STATUS,PQ_STATUS"},
        ViewColumns{"v$process", "ADDR,PID,SPID,USERNAME,SERIAL#,TERMINAL,PROGRAM,BACKGROUND,LATCHWAIT,LATCHSPIN"},
        ViewColumns{"v$lock", "ADDR,KADDR,SID,TYPE,ID1,ID2,LMODE,REQUEST,CTIME,BLOCK"},
        ViewColumns{"v$sql",
                    "SQL_TEXT,SHARABLE_MEM,PERSISTENT_MEM,RUNTIME_MEM,SORTS,LOADED_VERSIONS,OPEN_VERSIONS,"
                    "USERS_OPENING,EXECUTIONS,USERS_EXECUTING,LOADS,FIRST_LOAD_TIME,INVALIDATIONS,PARSE_CALLS,"
                    "DISK_READS,BUFFER_GETS,ROWS_PROCESSED,COMMAND_TYPE,OPTIMIZER_MODE,OPTIMIZER_COST,"
                    "PARSING_USER_ID,PARSING_SCHEMA_ID,KEPT_VERSIONS,ADDRESS,TYPE_CHK_HEAP,HASH_VALUE,CHILD_NUMBER,"
                    "MODULE,MODULE_HASH,ACTION,ACTION_HASH,SERIALIZABLE_ABORTS,OUTLINE_CATEGORY"},
        ViewColumns{"v$sqlarea",
                    "SQL_TEXT,SHARABLE_MEM,PERSISTENT_MEM,RUNTIME_MEM,SORTS,VERSION_COUNT,LOADED_VERSIONS,"
                    "OPEN_VERSIONS,USERS_OPENING,EXECUTIONS,USERS_EXECUTING,LOADS,FIRST_LOAD_TIME,INVALIDATIONS,"
                    "PARSE_CALLS,DISK_READS,BUFFER_GETS,ROWS_PROCESSED,COMMAND_TYPE,OPTIMIZER_MODE,PARSING_USER_ID,"
                    "PARSING_SCHEMA_ID,KEPT_VERSIONS,ADDRESS,HASH_VALUE,MODULE,MODULE_HASH,ACTION,ACTION_HASH,"
                    "SERIALIZABLE_ABORTS"},
        ViewColumns{"v$sqltext", "ADDRESS,HASH_VALUE,COMMAND_TYPE,PIECE,SQL_TEXT"},
        ViewColumns{"v$statname", "STATISTIC#,NAME,CLASS"}, ViewColumns{"v$sysstat", "STATISTIC#,NAME,CLASS,VALUE"},
        ViewColumns{"v$sesstat", "SID,STATISTIC#,VALUE"},
        ViewColumns{"v$datafile",
                    "FILE#,CREATION_CHANGE#,CREATION_TIME,TS#,RFILE#,STATUS,ENABLED,CHECKPOINT_CHANGE#,"
                    "CHECKPOINT_TIME,UNRECOVERABLE_CHANGE#,UNRECOVERABLE_TIME,LAST_CHANGE#,LAST_TIME,"
                    "OFFLINE_CHANGE#,ONLINE_CHANGE#,ONLINE_TIME,BYTES,BLOCKS,CREATE_BYTES,BLOCK_SIZE,NAME,"
                    "PLUGGED_IN,BLOCK1_OFFSET,AUX_NAME"},
        ViewColumns{"v$filestat",
                    "FILE#,PHYRDS,PHYWRTS,PHYBLKRD,PHYBLKWRT,READTIM,WRITETIM,AVGIOTIM,LSTIOTIM,"
                    "MINIOTIM,MAXIORTM,MAXIOWTM"},
        ViewColumns{"v$log", "GROUP#,THREAD#,SEQUENCE#,BYTES,MEMBERS,ARCHIVED,STATUS,FIRST_CHANGE#,FIRST_TIME"},
        ViewColumns{"v$logfile", "GROUP#,STATUS,MEMBER"},
        ViewColumns{"v$system_parameter",
                    "NUM,NAME,TYPE,VALUE,ISDEFAULT,ISSES_MODIFIABLE,ISSYS_MODIFIABLE,"
                    "ISMODIFIED,ISADJUSTED,DESCRIPTION"},
        ViewColumns{"v$access", "SID,OWNER,OBJECT,TYPE"},
        ViewColumns{"v$open_cursor", "SADDR,SID,USER_NAME,ADDRESS,HASH_VALUE,SQL_TEXT"},
        ViewColumns{"v$db_object_cache",
                    "OWNER,NAME,DB_LINK,NAMESPACE,TYPE,SHARABLE_MEM,LOADS,EXECUTIONS,LOCKS,"
                    "PINS,KEPT"},
        ViewColumns{"v$librarycache",
                    "NAMESPACE,GETS,GETHITS,GETHITRATIO,PINS,PINHITS,PINHITRATIO,RELOADS,"
                    "INVALIDATIONS,DLM_LOCK_REQUESTS,DLM_PIN_REQUESTS,DLM_PIN_RELEASES,"
                    "DLM_INVALIDATION_REQUESTS,DLM_INVALIDATIONS"},
        ViewColumns{"v$rowcache",
                    "CACHE#,TYPE,SUBORDINATE#,PARAMETER,COUNT,USAGE,FIXED,GETS,GETMISSES,SCANS,"
                    "SCANMISSES,SCANCOMPLETES,MODIFICATIONS,FLUSHES,DLM_REQUESTS,DLM_CONFLICTS,"
                    "DLM_RELEASES"},
        ViewColumns{"v$sess_io", "SID,BLOCK_GETS,CONSISTENT_GETS,PHYSICAL_READS,BLOCK_CHANGES,CONSISTENT_CHANGES"},
        ViewColumns{"v$sgastat", "POOL,NAME,BYTES"},
        ViewColumns{"v$latch",
                    "ADDR,LATCH#,LEVEL#,NAME,GETS,MISSES,SLEEPS,IMMEDIATE_GETS,IMMEDIATE_MISSES,"
                    "WAITERS_WOKEN,WAITS_HOLDING_LATCH,SPIN_GETS,SLEEP1,SLEEP2,SLEEP3,SLEEP4,SLEEP5,"
                    "SLEEP6,SLEEP7,SLEEP8,SLEEP9,SLEEP10,SLEEP11"},
        ViewColumns{"v$latchname", "LATCH#,NAME"}, ViewColumns{"v$latchholder", "PID,SID,LADDR,NAME"},
        ViewColumns{"v$bgprocess", "PADDR,NAME,DESCRIPTION,ERROR"}, ViewColumns{"v$waitstat", "CLASS,COUNT,TIME"},
        ViewColumns{"v$rollname", "USN,NAME"},
        ViewColumns{"v$rollstat",
                    "USN,EXTENTS,RSSIZE,WRITES,XACTS,GETS,WAITS,OPTSIZE,HWMSIZE,SHRINKS,WRAPS,"
                    "EXTENDS,AVESHRINK,AVEACTIVE,STATUS,CUREXT,CURBLK"},
        ViewColumns{"v$log_history", "RECID,STAMP,THREAD#,SEQUENCE#,FIRST_CHANGE#,FIRST_TIME,NEXT_CHANGE#"},
        ViewColumns{"v$logmnr_logs",
                    "LOG_ID,FILENAME,LOW_TIME,HIGH_TIME,DB_ID,DB_NAME,RESET_SCN,RESET_SCN_TIME,"
                    "THREAD_ID,THREAD_SQN,LOW_SCN,NEXT_SCN,INFO,STATUS"},
        ViewColumns{"v$logmnr_contents",
                    "SCN,TIMESTAMP,THREAD#,LOG_ID,XIDUSN,XIDSLOT,XIDSQN,RBASQN,RBABLK,RBABYTE,UBAFIL,UBABLK,UBAREC,"
                    "UBASQN,ABS_FILE#,REL_FILE#,DATA_BLK#,DATA_OBJ#,DATA_DOBJ#,SEG_OWNER,SEG_NAME,SEG_TYPE,"
                    "TABLE_SPACE_NAME,ROW_ID,SESSION#,SERIAL#,USER_NAME,SESSION_INFO,ROLLBACK,OPERATION,SQL_REDO,"
                    "SQL_UNDO,RS_ID,SSN,CSF,INFO,STATUS"}),
    [](const auto& c) { return std::string(c.param.view + 2); });

TEST_F(OciPerfViews, DescribeGivesOracleTypes) {
    // rownum < 1 returns no rows, but the statement still describes its columns.
    Result r = dba.ok("select saddr, sid, username, logon_time, program from v$session where rownum < 1");
    ASSERT_EQ(r.columns.size(), 5u);
    // Expected descriptions: SADDR is a 4-byte RAW, SID a NUMBER, USERNAME 30-byte text,
    // LOGON_TIME a DATE and PROGRAM 48 bytes.
    EXPECT_EQ(r.columns[0].type, SQLT_BIN);
    EXPECT_EQ(r.columns[0].size, 4);
    EXPECT_EQ(r.columns[1].type, SQLT_NUM);
    EXPECT_EQ(r.columns[2].type, SQLT_CHR);
    EXPECT_EQ(r.columns[2].size, 30);
    EXPECT_EQ(r.columns[3].type, SQLT_DAT);
    EXPECT_EQ(r.columns[4].size, 48);
}

TEST_F(OciPerfViews, SessionsShowTheirUserProgramAndStatus) {
    // Ordering by username puts SCOTT before SYSTEM. Both sessions run in this process, so both
    // show its name as PROGRAM.
    Result r = dba.ok("select username, schemaname, program, status, type from v$session order by username");
    ASSERT_EQ(r.rows.size(), 2u);
    const std::string program = processName();
    EXPECT_EQ(r.rows[0], (std::vector<std::string>{"SCOTT", "SCOTT", program, "INACTIVE", "USER"}));
    // The session asking is in a call.
    EXPECT_EQ(r.rows[1], (std::vector<std::string>{"SYSTEM", "SYSTEM", program, "ACTIVE", "USER"}));
    // A session finds its own row through its audit session id.
    EXPECT_EQ(dba.value("select username from v$session where audsid = userenv('SESSIONID')"), "SYSTEM");
    // Each of the two session rows joins to a process row through PADDR.
    EXPECT_EQ(dba.value("select count(*) from v$process p, v$session s where p.addr = s.paddr"), "2");

    // Changing SCOTT's current schema changes SCHEMANAME, while USERNAME stays SCOTT.
    scott.ok("alter session set current_schema = system");
    EXPECT_EQ(dba.value("select schemaname from v$session where username = 'SCOTT'"), "SYSTEM");

    // A session that logs off leaves; its SID is given again with a new serial number.
    std::string sid = scottSid();
    std::string serial = dba.value("select serial# from v$session where username = 'SCOTT'");
    // After logoff SCOTT's row is gone. A new SCOTT logon takes the same SID, with a serial number
    // N + 1 where the old one was N.
    scott.logoff();
    EXPECT_EQ(dba.value("select count(*) from v$session where username = 'SCOTT'"), "0");
    Connection again;
    ASSERT_EQ(again.logon("SCOTT", "TIGER"), OCI_SUCCESS);
    EXPECT_EQ(scottSid(), sid);
    EXPECT_EQ(dba.value("select serial# from v$session where username = 'SCOTT'"), std::to_string(std::stoi(serial) + 1));
}

TEST_F(OciPerfViews, LocksOfAnOpenTransaction) {
    const std::string sid = scottSid();
    const std::string emp = dba.value("select object_id from dba_objects where owner = 'SCOTT' and object_name = 'EMP'");
    // Shows only the TM and TX locks of SCOTT's session, as type:id1:lmode. Sorting by type puts
    // TM first.
    const std::string locks = "select type || ':' || id1 || ':' || lmode from v$lock where sid = " + sid +
                              " and type in ('TM', 'TX') order by type";
    // Before any change SCOTT holds no such locks, and TADDR is NULL, which conn.value prints as
    // "<null>".
    EXPECT_TRUE(dba.ok(locks).rows.empty());
    EXPECT_EQ(dba.value("select taddr from v$session where sid = " + sid), "<null>");

    // One update takes a TM lock on EMP, with id1 equal to EMP's object id, in mode 3, and a TX
    // lock in mode 6. The TX id1 varies, so only its type and mode are checked. TADDR is now set.
    scott.ok("update emp set sal = sal + 1 where empno = 7839");
    Result held = dba.ok(locks);
    ASSERT_EQ(held.rows.size(), 2u);
    EXPECT_EQ(held.rows[0][0], "TM:" + emp + ":3");
    EXPECT_EQ(held.rows[1][0].substr(0, 3), "TX:");
    EXPECT_EQ(held.rows[1][0].substr(held.rows[1][0].size() - 2), ":6");
    EXPECT_NE(dba.value("select taddr from v$session where sid = " + sid), "<null>");

    // Commit releases both locks. An insert into BONUS takes the pair again, and rollback releases
    // them too.
    ASSERT_EQ(scott.commit(), OCI_SUCCESS);
    EXPECT_TRUE(dba.ok(locks).rows.empty());

    scott.ok("insert into bonus (ename) values ('X')");
    EXPECT_EQ(dba.ok(locks).rows.size(), 2u);
    ASSERT_EQ(scott.rollback(), OCI_SUCCESS);
    EXPECT_TRUE(dba.ok(locks).rows.empty());
}

TEST_F(OciPerfViews, AWaitingWriterRequestsTheHoldersLock) {
    // A second SCOTT session writes while scott's transaction is open. It runs on another thread
    // because its update is expected to wait until the holder commits.
    Connection other;
    ASSERT_EQ(other.logon("SCOTT", "TIGER"), OCI_SUCCESS);
    scott.ok("update emp set sal = sal + 1 where empno = 7839");
    // With exactly one open transaction in the instance, the session whose TADDR is set is the
    // holder.
    const std::string holder = dba.value("select sid from v$session where taddr is not null");
    auto waiter = std::async(std::launch::async, [&] { return other.run("update dept set loc = loc").code; });
    std::string request;
    // Polls for up to 200 × 10 ms = 2 s for a session requesting mode 6 on the same id1 and id2
    // the holder has in mode 6. The row reads as the waiter's SID and the holder's BLOCK flag.
    for (int i = 0; i < 200 && request.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Result r = dba.ok("select w.sid || ':' || h.block from v$lock w, v$lock h where w.request = 6 "
                          "and h.lmode = 6 and h.id1 = w.id1 and h.id2 = w.id2 and h.sid = " + holder);
        if (!r.rows.empty()) request = r.rows[0][0];
    }
    // The holder's BLOCK flag is 1, and the waiting SID differs from the holder's.
    EXPECT_EQ(request.substr(request.find(':')), ":1");
    EXPECT_NE(request.substr(0, request.find(':')), holder);
    EXPECT_EQ(dba.value("select count(*) from v$session where lockwait is not null"), "1");
    // Commit releases the lock, so the waiting update finishes with code 0. After its rollback, no
    // TX lock remains in the instance.
    scott.commit();
    EXPECT_EQ(waiter.get(), 0);
    other.rollback();
    EXPECT_EQ(dba.value("select count(*) from v$lock where type = 'TX'"), "0");
}

TEST_F(OciPerfViews, CachedStatementsCountTheirExecutions) {
    const std::string sqlText = "select ename from emp where deptno = 10";
    // Three runs of the same text return 3 rows each, so one cursor counts 3 executions, 3 parse
    // calls and 3 × 3 = 9 rows processed.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scott.ok(sqlText).rows.size(), 3u);
    const std::string scottId = dba.value("select user_id from dba_users where username = 'SCOTT'");
    Result r = dba.ok(
        "select executions, rows_processed, parse_calls, command_type, parsing_user_id, child_number "
        "from v$sql where sql_text = '" +
        sqlText + "'");
    ASSERT_EQ(r.rows.size(), 1u);
    // Expected: 3 executions, 9 rows, 3 parse calls, command type 3, SCOTT's user id as parsing
    // user, and child number 0.
    EXPECT_EQ(r.rows[0], (std::vector<std::string>{"3", "9", "3", "3", scottId, "0"}));
    EXPECT_GT(std::stoll(dba.value("select buffer_gets from v$sql where sql_text = '" + sqlText + "'")), 0);

    // The same text parsed by another user is a second child of one parent.
    dba.ok("alter session set current_schema = scott");
    dba.ok(sqlText);
    dba.ok("alter session set current_schema = system");
    EXPECT_EQ(dba.value("select version_count || '/' || executions from v$sqlarea where sql_text = '" + sqlText + "'"),
              "2/4");
    EXPECT_EQ(dba.value("select count(distinct address) || '/' || max(child_number) from v$sql where sql_text = '" +
                        sqlText + "'"),
              "1/1");

    // Department 30 has 6 employees, so the update's ROWS_PROCESSED is 6.
    scott.ok("update emp set comm = comm where deptno = 30");
    EXPECT_EQ(dba.value("select rows_processed from v$sql where sql_text = "
                        "'update emp set comm = comm where deptno = 30'"),
              "6");

    // V$SQLTEXT cuts the text into 64-character pieces.
    std::string longText = "select ename, job, mgr, hiredate, sal, comm, deptno from emp\nwhere empno = 7839 and ename = 'KING'";
    scott.ok(longText);
    // The text is 98 characters with one newline, so V$SQLTEXT holds pieces of 64 and 34
    // characters, with the newline as a blank. Because the text has quotes and a newline, its
    // parent is found with LIKE on its start rather than an equality literal.
    Result pieces = dba.ok("select t.piece, t.sql_text from v$sqltext t, v$sqlarea a where t.address = a.address "
                           "and t.hash_value = a.hash_value and a.sql_text like 'select ename, job, mgr%' "
                           "order by t.piece");
    ASSERT_EQ(pieces.rows.size(), 2u);
    std::string rebuilt = pieces.rows[0][1] + pieces.rows[1][1];
    std::string flat = longText;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    EXPECT_EQ(rebuilt, flat);
    EXPECT_EQ(pieces.rows[0][1].size(), 64u);
}

TEST_F(OciPerfViews, StatisticsMoveWithTheWork) {
    const std::string sid = scottSid();
    struct Stat {
        const char* name;
        int64_t before;
    };
    // Seven instance-wide statistics are recorded first. A select, an insert and a commit by SCOTT
    // must then raise each one.
    std::vector<Stat> stats{{"execute count", 0}, {"session logical reads", 0}, {"user commits", 0},
                            {"user calls", 0},    {"parse count (total)", 0},  {"table scan rows gotten", 0},
                            {"db block changes", 0}};
    for (auto& s : stats) s.before = sysstat(s.name);
    const int64_t commitsBefore = sesstat(sid, "user commits");
    scott.ok("select * from emp");
    scott.ok("insert into bonus values ('X', 'Y', 1, 2)");
    ASSERT_EQ(scott.commit(), OCI_SUCCESS);
    for (const auto& s : stats) EXPECT_GT(sysstat(s.name), s.before) << s.name;
    // SCOTT's own commit count rises by exactly one.
    EXPECT_EQ(sesstat(sid, "user commits"), commitsBefore + 1);
    // V$SYSSTAT is the sum over the sessions (no session has ended here).
    EXPECT_EQ(dba.value("select count(*) from v$sysstat y where y.value < (select sum(s.value) from v$sesstat s "
                        "where s.statistic# = y.statistic#)"),
              "0");
    // The numbers client tools read by position.
    EXPECT_EQ(dba.value("select name from v$statname where statistic# = 39"), "physical reads");
    EXPECT_EQ(dba.value("select name from v$statname where statistic# = 141"), "sorts (rows)");
}

TEST_F(OciPerfViews, InstanceDatabaseFilesAndParameters) {
    EXPECT_EQ(dba.value("select instance_name || ' ' || status || ' ' || version from v$instance"), "ORCL OPEN 8.1.7.0.0");
    EXPECT_EQ(dba.value("select name || ' ' || log_mode || ' ' || open_mode from v$database"),
              "ORCL NOARCHIVELOG READ WRITE");
    // V$DATAFILE must list the same files as DBA_DATA_FILES: the same count, and every row
    // matching on number, name and size.
    EXPECT_EQ(dba.value("select count(*) from v$datafile"), dba.value("select count(*) from dba_data_files"));
    EXPECT_EQ(dba.value("select count(*) from v$datafile d, dba_data_files f where d.file# = f.file_id "
                        "and d.name = f.file_name and d.bytes = f.bytes"),
              dba.value("select count(*) from dba_data_files"));
    // There is one V$FILESTAT row per data file. The db_block_size parameter equals file 1's block
    // size, and exactly one log group is CURRENT.
    EXPECT_EQ(dba.value("select count(*) from v$filestat"), dba.value("select count(*) from v$datafile"));
    EXPECT_EQ(dba.value("select value from v$parameter where name = 'db_block_size'"),
              dba.value("select block_size from v$datafile where file# = 1"));
    EXPECT_EQ(dba.value("select count(*) from v$log l, v$logfile f where l.group# = f.group# and l.status = 'CURRENT'"),
              "1");
}

TEST_F(OciPerfViews, OnlyCatalogReadersSeeThem) {
    struct Case {
        const char* user;
        const char* password;
        const char* sql;
        int code;
    };
    // Each case logs on afresh. Code 0 means the read succeeded; 942 is what each refused read
    // gives here, whether it goes through the synonym, the SYS view or an X$ table.
    const Case cases[] = {
        {"SCOTT", "TIGER", "select count(*) from v$session", 942},
        {"SCOTT", "TIGER", "select count(*) from sys.v_$lock", 942},
        {"SCOTT", "TIGER", "select count(*) from v$sql", 942},
        {"SCOTT", "TIGER", "select count(*) from v$sysstat", 942},
        {"SYSTEM", "MANAGER", "select count(*) from v$session", 0},
        {"SYSTEM", "MANAGER", "select count(*) from sys.v_$sql", 0},
        // The fixed tables under the views are SYS's alone.
        {"SYSTEM", "MANAGER", "select count(*) from sys.x$session", 942},
        {"SYS", "CHANGE_ON_INSTALL", "select count(*) from sys.x$session", 0},
    };
    for (const auto& c : cases) {
        Connection conn;
        ASSERT_EQ(conn.logon(c.user, c.password), OCI_SUCCESS) << c.user;
        EXPECT_EQ(conn.run(c.sql).code, c.code) << c.user << ": " << c.sql;
    }
    // A role grant opens them.
    dba.ok("grant select_catalog_role to scott");
    Connection later;
    ASSERT_EQ(later.logon("SCOTT", "TIGER"), OCI_SUCCESS);
    EXPECT_EQ(later.run("select count(*) from v$session").code, 0);
}

TEST_F(OciPerfViews, HeldCursorsStayWhileOldOnesAgeOut) {
    const std::string sid = scottSid();
    const std::string sqlText = "select dname from dept where deptno = 10";
    // Baseline of SCOTT's open-cursor count. Holding one executed statement raises it by one and
    // sets USERS_OPENING to 1.
    const int64_t openBefore = sesstat(sid, "opened cursors current");
    {
        Statement held(scott, sqlText);
        ASSERT_EQ(api().OCIStmtExecute(scott.svc, held.stmt, scott.err, 0, 0, nullptr, nullptr, OCI_DEFAULT),
                  OCI_SUCCESS);
        EXPECT_EQ(sesstat(sid, "opened cursors current"), openBefore + 1);
        EXPECT_EQ(dba.value("select users_opening from v$sql where sql_text = '" + sqlText + "'"), "1");
        // Statements with literals fill the cache; the oldest unheld ones go.
        for (int i = 0; i < 4200; ++i) scott.ok("select " + std::to_string(i) + " from dual");
        EXPECT_LE(std::stoi(dba.value("select count(*) from v$sql")), 4096);
        EXPECT_EQ(dba.value("select count(*) from v$sql where sql_text = 'select 0 from dual'"), "0");
        EXPECT_EQ(dba.value("select count(*) from v$sql where sql_text = 'select 4199 from dual'"), "1");
        EXPECT_EQ(dba.value("select executions from v$sql where sql_text = '" + sqlText + "'"), "1");
    }
    // Leaving the block destroys the Statement, so the count returns to the baseline and no user
    // has the cursor open.
    EXPECT_EQ(sesstat(sid, "opened cursors current"), openBefore);
    EXPECT_EQ(dba.value("select users_opening from v$sql where sql_text = '" + sqlText + "'"), "0");
}

TEST_F(OciPerfViews, SessionsOfAnotherProcessShowWithTheirOwnSid) {
    // The ready pipe carries the child's logon result to the parent, and the done pipe tells the
    // child to leave. Each carries a single byte.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    // The child logs on as SCOTT, reports 'y' or 'n', and waits for the parent. It then leaves
    // through _exit, which skips exit handlers and static destructors copied from the parent.
    if (pid == 0) {
        Connection c;
        char byte = c.logon("SCOTT", "TIGER") == OCI_SUCCESS ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        if (read(done[0], &byte, 1) != 1) _exit(1);
        _exit(0);
    }
    // If an ASSERT below ends the test early, the reaper kills the child and waits for it.
    ChildReaper reap{pid};
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    // Three sessions are expected: SYSTEM and SCOTT from this process, and the child's SCOTT,
    // whose PROCESS column holds the child's pid.
    Result r = dba.ok("select sid, username, process from v$session order by sid");
    ASSERT_EQ(r.rows.size(), 3u);
    std::set<std::string> sids;
    int childRows = 0;
    for (const auto& row : r.rows) {
        sids.insert(row[0]);
        if (row[2] == std::to_string(pid)) {
            ++childRows;
            EXPECT_EQ(row[1], "SCOTT");
        }
    }
    EXPECT_EQ(sids.size(), 3u);  // SIDs are unique across processes
    EXPECT_EQ(childRows, 1);
    // A session opened here now takes a SID neither process uses.
    Connection third;
    ASSERT_EQ(third.logon("SCOTT", "TIGER"), OCI_SUCCESS);
    EXPECT_EQ(dba.value("select count(distinct sid) || '/' || count(*) from v$session"), "4/4");
    // Any byte lets the child exit. After this waitpid, reap.pid = 0 keeps the destructor from
    // acting again.
    byte = 'x';
    ASSERT_EQ(write(done[1], &byte, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    reap.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A process that is gone leaves no session behind.
    EXPECT_EQ(dba.value("select count(*) from v$session where process = '" + std::to_string(pid) + "'"), "0");
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(OciPerfViews, EachStatisticMovesWithItsWorkload) {
    const std::string sid = scottSid();
    // Exactly means the statistic must move by the given amount; AtLeast means by that amount or
    // more.
    enum Move { AtLeast, Exactly };
    struct Case {
        const char* setup;      // run first, not measured (nullptr: none)
        const char* statement;  // run by SCOTT; "COMMIT"/"ROLLBACK" end the transaction
        const char* statistic;
        Move move;
        int64_t by;
    };
    const Case cases[] = {
        {nullptr, "select ename from emp where deptno = 20", "execute count", Exactly, 1},
        {nullptr, "select ename from emp where deptno = 30", "parse count (total)", Exactly, 1},
        {nullptr, "select ename from emp where deptno = 40", "parse count (hard)", Exactly, 1},
        // The same text again finds its cursor in the cache.
        {"select dname from dept where deptno = 10", "select dname from dept where deptno = 10", "parse count (hard)",
         Exactly, 0},
        {nullptr, "select ename from emp where empno = 7839", "user calls", AtLeast, 2},
        {nullptr, "select ename from emp where empno = 7566", "opened cursors cumulative", Exactly, 1},
        {nullptr, "select ename, sal from emp order by sal", "sorts (memory)", AtLeast, 1},
        {nullptr, "select job, count(*) from emp group by job", "sorts (memory)", AtLeast, 1},
        {nullptr, "select * from emp", "table scan rows gotten", AtLeast, 14},
        {nullptr, "select * from dept", "table scans (short tables)", AtLeast, 1},
        {nullptr, "select * from emp", "consistent gets", AtLeast, 1},
        {nullptr, "select * from emp", "session logical reads", AtLeast, 1},
        {nullptr, "select * from emp", "bytes sent via SQL*Net to client", AtLeast, 14 * 8},
        {nullptr, "select * from emp where ename = 'KING'", "bytes received via SQL*Net from client", AtLeast, 30},
        {nullptr, "select * from salgrade", "recursive calls", AtLeast, 1},
        {nullptr, "update emp set sal = sal where deptno = 10", "db block changes", AtLeast, 3},
        {nullptr, "update emp set sal = sal where deptno = 10", "db block gets", AtLeast, 1},
        {"update emp set sal = sal where deptno = 10", "COMMIT", "user commits", Exactly, 1},
        {"update emp set sal = sal where deptno = 10", "COMMIT", "redo entries", AtLeast, 3},
        {"update emp set sal = sal + 1 where deptno = 10", "COMMIT", "redo size", AtLeast, 512},
        {"update emp set sal = sal - 1 where deptno = 10", "COMMIT", "redo writes", Exactly, 1},
        {"update emp set sal = sal where deptno = 20", "ROLLBACK", "user rollbacks", Exactly, 1},
        // Nothing committed, nothing logged.
        {"update emp set sal = sal where deptno = 20", "ROLLBACK", "redo entries", Exactly, 0},
        {nullptr, "select count(*) from emp", "redo size", Exactly, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + " / " + c.statistic);
        // The setup runs before the baseline is read, so only the statement's own work is
        // measured. In the COMMIT and ROLLBACK cases, the setup's update gives the transaction
        // something to end. For the repeated dept query, the setup puts the cursor in the cache
        // first.
        if (c.setup) scott.ok(c.setup);
        // Readings come through the dba session, so the view queries themselves do not count in
        // SCOTT's statistics.
        const int64_t before = sesstat(sid, c.statistic);
        const std::string st = c.statement;
        if (st == "COMMIT") ASSERT_EQ(scott.commit(), OCI_SUCCESS);
        else if (st == "ROLLBACK") ASSERT_EQ(scott.rollback(), OCI_SUCCESS);
        else scott.ok(st);
        // If "execute count" reads 100 before and 101 after, moved is 1, which matches the case's
        // Exactly 1.
        const int64_t moved = sesstat(sid, c.statistic) - before;
        if (c.move == Exactly) EXPECT_EQ(moved, c.by);
        else EXPECT_GE(moved, c.by);
    }
    // Ends any transaction a case left open before the memory checks.
    scott.rollback();
    // Memory is the session's now, not a count.
    EXPECT_GT(sesstat(sid, "session pga memory"), 0);
    // The peak PGA figure must not be below the current one.
    EXPECT_GE(sesstat(sid, "session pga memory max"), sesstat(sid, "session pga memory"));
    // V$SESS_IO reads the same counters.
    EXPECT_EQ(dba.value("select block_gets || '/' || consistent_gets from v$sess_io where sid = " + sid),
              std::to_string(sesstat(sid, "db block gets")) + "/" + std::to_string(sesstat(sid, "consistent gets")));
}

TEST_F(OciPerfViews, OpenStatementsShowTheirCursorsAndObjects) {
    const std::string sid = scottSid();
    const std::string sqlText = "select d.dname, e.ename from dept d, emp e where d.deptno = e.deptno";
    // Lists the SCOTT-owned objects used by SCOTT's session as OWNER.OBJECT:TYPE, sorted.
    const std::string access = "select owner || '.' || object || ':' || type from v$access where sid = " + sid +
                               " and owner = 'SCOTT' order by 1";
    EXPECT_TRUE(dba.ok(access).rows.empty());
    {
        Statement held(scott, sqlText);
        ASSERT_EQ(api().OCIStmtExecute(scott.svc, held.stmt, scott.err, 0, 0, nullptr, nullptr, OCI_DEFAULT),
                  OCI_SUCCESS);
        // The query text is 68 characters, and V$OPEN_CURSOR is matched on its first 60, the start
        // of the text the view holds.
        EXPECT_EQ(dba.value("select count(*) from v$open_cursor where sid = " + sid + " and sql_text = '" +
                            sqlText.substr(0, 60) + "'"),
                  "1");
        // While the join is open, SCOTT's session is listed as using both DEPT and EMP.
        Result used = dba.ok(access);
        ASSERT_EQ(used.rows.size(), 2u);
        EXPECT_EQ(used.rows[0][0], "SCOTT.DEPT:TABLE");
        EXPECT_EQ(used.rows[1][0], "SCOTT.EMP:TABLE");
        // The library cache holds the objects, locked while the cursor is open.
        EXPECT_EQ(dba.value("select namespace || ':' || type || ':' || sign(locks) from v$db_object_cache "
                            "where owner = 'SCOTT' and name = 'DEPT'"),
                  "TABLE/PROCEDURE:TABLE:1");
        // The cursor itself is cached with no owner, type CURSOR and its full text as its name.
        EXPECT_EQ(dba.value("select count(*) from v$db_object_cache where owner is null and type = 'CURSOR' "
                            "and name = '" +
                            sqlText + "'"),
                  "1");
    }
    // Closing the statement clears its V$ACCESS and V$OPEN_CURSOR rows.
    EXPECT_TRUE(dba.ok(access).rows.empty());
    EXPECT_EQ(dba.value("select count(*) from v$open_cursor where sid = " + sid + " and sql_text = '" +
                        sqlText.substr(0, 60) + "'"),
              "0");
    // The statement ran, so its objects stay cached, unlocked.
    EXPECT_EQ(dba.value("select locks from v$db_object_cache where owner = 'SCOTT' and name = 'EMP'"), "0");
}

TEST_F(OciPerfViews, LibraryAndDictionaryCachesCountTheirWork) {
    const std::string sqlArea = "select gets || '/' || gethits || '/' || pins from v$librarycache "
                                "where namespace = 'SQL AREA'";
    // Splits slash-joined numbers, so "12/10/15" gives {12, 10, 15}. For the last part, find
    // returns npos and substr runs to the end of the string before the loop breaks.
    auto counts = [&](const std::string& sql) {
        std::string v = dba.value(sql);
        std::vector<int64_t> out;
        size_t at = 0;
        while (at <= v.size()) {
            size_t end = v.find('/', at);
            out.push_back(std::stoll(v.substr(at, end - at)));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return out;
    };
    const std::string objects = "select gets || '/' || pins from v$librarycache where namespace = 'TABLE/PROCEDURE'";
    const std::string dcObjects = "select gets from v$rowcache where parameter = 'dc_objects'";
    auto area0 = counts(sqlArea);
    auto obj0 = counts(objects);
    const int64_t dc0 = std::stoll(dba.value(dcObjects));
    scott.ok("select ename from emp where sal > 2900");  // new text: a miss
    scott.ok("select ename from emp where sal > 2900");  // parsed again: a hit
    auto area1 = counts(sqlArea);
    auto obj1 = counts(objects);
    // Besides SCOTT's two parses and executions, DBA's own queries of the views count.
    EXPECT_GE(area1[0] - area0[0], 2);
    EXPECT_GE(area1[1] - area0[1], 1);
    EXPECT_GE(area1[2] - area0[2], 2);
    // Gets and pins in the TABLE/PROCEDURE namespace rise by at least two, and dc_objects gets in
    // the dictionary cache rise too.
    EXPECT_GE(obj1[0] - obj0[0], 2);
    EXPECT_GE(obj1[1] - obj0[1], 2);
    EXPECT_GT(std::stoll(dba.value(dcObjects)), dc0);
    // No reloads without aging out; ratios are fractions.
    EXPECT_EQ(dba.value("select count(*) from v$librarycache where gethitratio > 1 or pinhitratio > 1"), "0");
    EXPECT_EQ(dba.value("select count(*) from v$rowcache where getmisses > gets"), "0");
}

TEST_F(OciPerfViews, RollbackSegmentsCountTheirTransactions) {
    // V$ROLLNAME lists exactly as many segments as DBA_ROLLBACK_SEGS has online.
    EXPECT_EQ(dba.value("select count(*) from v$rollname"),
              dba.value("select count(*) from dba_rollback_segs where status = 'ONLINE'"));
    scott.ok("update dept set loc = loc where deptno = 10");
    const std::string sid = scottSid();
    // Dividing SCOTT's TX id1 by 65536 and truncating keeps the part above the low 16 bits. The
    // test takes that part as the USN of the segment holding the transaction.
    const std::string usn = dba.value("select trunc(id1 / 65536) from v$lock where type = 'TX' and sid = " + sid);
    // That segment must be a PUBLIC one in DBA_ROLLBACK_SEGS, with the same name as in V$ROLLNAME.
    EXPECT_EQ(dba.value("select n.name from v$rollname n, dba_rollback_segs r where n.usn = " + usn +
                        " and r.segment_id = n.usn and r.owner = 'PUBLIC'"),
              dba.value("select name from v$rollname where usn = " + usn));
    // While the update is open, the segment counts one active transaction and some gets. After
    // commit, no segment has any.
    EXPECT_EQ(dba.value("select xacts || '/' || sign(gets) from v$rollstat where usn = " + usn), "1/1");
    ASSERT_EQ(scott.commit(), OCI_SUCCESS);
    EXPECT_EQ(dba.value("select sum(xacts) from v$rollstat"), "0");
}

TEST_F(OciPerfViews, FacilitiesTheInstanceLacksShowFixedRowsWithoutActivity) {
    struct Case {
        const char* sql;
        const char* expected;
    };
    // Latches, latch holders, background processes and the log and LogMiner views show rows with
    // no activity or none at all. All 30 latch rows join to V$LATCHNAME by number and name. With
    // db_block_buffers at 200 and db_block_size at 8192, the buffer-cache row would read 1638400
    // bytes.
    const Case cases[] = {
        {"select count(*) from v$latch where gets + misses + sleeps + immediate_gets > 0", "0"},
        {"select count(*) from v$latch l, v$latchname n where l.latch# = n.latch# and l.name = n.name", "30"},
        {"select count(*) from v$latch where name in ('cache buffers chains', 'library cache', 'redo allocation')",
         "3"},
        {"select count(*) from v$latchholder", "0"},
        {"select count(*) || '/' || max(rawtohex(paddr)) from v$bgprocess where name in ('PMON', 'SMON', 'LGWR')",
         "3/00"},
        // Block waits are not measured: the counts are NULL, not zeros.
        {"select count(*) || '/' || count(count) || '/' || count(time) from v$waitstat", "14/0/0"},
        {"select count(*) from v$log_history", "0"},
        {"select count(*) from v$logmnr_logs", "0"},
        {"select count(*) from v$logmnr_contents", "0"},
        // The SGA: the buffer cache as configured, the shared pool's parts.
        {"select count(*) from v$sgastat where pool = 'shared pool' and name in ('free memory', 'sql area', "
         "'library cache', 'dictionary cache') and bytes >= 0",
         "4"},
        {"select count(*) from v$sgastat s, v$parameter b, v$parameter z where s.name = 'db_block_buffers' and "
         "b.name = 'db_block_buffers' and z.name = 'db_block_size' and s.bytes = b.value * z.value",
         "1"},
        {"select count(*) from v$system_parameter s, v$parameter p where s.name = p.name "
         "and nvl(s.value, '-') = nvl(p.value, '-')",
         nullptr},
    };
    // A case whose expected value is nullptr is compared with V$PARAMETER's row count instead.
    // Every parameter must then match its V$SYSTEM_PARAMETER row, with NULL values matched through
    // nvl.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        if (c.expected) EXPECT_EQ(dba.value(c.sql), c.expected);
        else EXPECT_EQ(dba.value(c.sql), dba.value("select count(*) from v$parameter"));
    }
}

TEST_F(OciPerfViews, AnotherProcesssLocksStatementsAndStatisticsShow) {
    const std::string sqlText = "update emp set sal = sal where empno = 7839";
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    // The child opens a SCOTT session, runs a select and then the update, and reports 'y' only if
    // all three succeed. It keeps the update's transaction open until the parent writes to done,
    // then rolls back.
    if (pid == 0) {
        Connection c;
        char byte = 'n';
        if (c.logon("SCOTT", "TIGER") == OCI_SUCCESS && c.run("select ename from emp where empno = 7566").code == 0 &&
            c.run(sqlText).code == 0)
            byte = 'y';
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        if (read(done[0], &byte, 1) != 1) _exit(1);
        c.rollback();
        _exit(0);
    }
    ChildReaper reap{pid};
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    // The child's SID is found through its PROCESS column; "<null>" would mean no session has that
    // pid.
    const std::string sid = dba.value("select sid from v$session where process = '" + std::to_string(pid) + "'");
    ASSERT_NE(sid, "<null>");
    const std::string emp = dba.value("select object_id from dba_objects where owner = 'SCOTT' and object_name = 'EMP'");
    // Its transaction and the table it changes, read while it holds the write lock.
    Result locks = dba.ok("select type || ':' || id1 || ':' || lmode from v$lock where sid = " + sid + " order by type");
    ASSERT_EQ(locks.rows.size(), 2u);
    EXPECT_EQ(locks.rows[0][0], "TM:" + emp + ":3");
    EXPECT_EQ(locks.rows[1][0].substr(0, 3), "TX:");
    EXPECT_NE(dba.value("select taddr from v$session where sid = " + sid), "<null>");
    // Its current statement, through its session row, and the one before.
    EXPECT_EQ(dba.value("select t.sql_text from v$sqltext t, v$session s where s.sid = " + sid +
                        " and t.address = s.sql_address and t.hash_value = s.sql_hash_value"),
              sqlText);
    EXPECT_EQ(dba.value("select a.sql_text from v$sqlarea a, v$session s where s.sid = " + sid +
                        " and a.address = s.prev_sql_addr and a.hash_value = s.prev_hash_value"),
              "select ename from emp where empno = 7566");
    EXPECT_EQ(dba.value("select executions || '/' || rows_processed from v$sql where sql_text = '" + sqlText + "'"),
              "1/1");
    // Its statistics, in V$SESSTAT and in the instance's totals.
    EXPECT_GE(sesstat(sid, "execute count"), 2);
    EXPECT_GE(sesstat(sid, "db block changes"), 1);
    // The instance totals must still be at least the sum over sessions, now including the other
    // process's session.
    EXPECT_EQ(dba.value("select count(*) from v$sysstat y where y.value < (select sum(s.value) from v$sesstat s "
                        "where s.statistic# = y.statistic#)"),
              "0");
    byte = 'x';
    ASSERT_EQ(write(done[1], &byte, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    reap.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Once the child has exited, its SID holds no locks.
    EXPECT_EQ(dba.value("select count(*) from v$lock where sid = " + sid), "0");
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(OciPerfViews, ValidatingAnIndexFillsTheSessionsIndexStats) {
    // The extra index on deptno gives a second case with repeated keys next to the unique PK_EMP.
    scott.ok("create index emp_deptno_ix on emp (deptno)");
    struct Case {
        const char* index;
        const char* figures;    // name/lf_rows/distinct_keys/most_repeated_key/del_lf_rows
        const char* histogram;  // repeat_count:keys, ...
    };
    // EMP's 14 rows give PK_EMP 14 distinct keys, each occurring once, so its histogram is 1:14.
    // The deptno index has 3 distinct values occurring 3, 5 and 6 times (3 + 5 + 6 = 14), so
    // most_repeated_key is 6.
    const Case cases[] = {
        {"PK_EMP", "PK_EMP/14/14/1/0", "1:14"},
        {"EMP_DEPTNO_IX", "EMP_DEPTNO_IX/14/3/6/0", "3:1,5:1,6:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Validation refills the session's INDEX_STATS, which must hold this index's figures in a
        // single row, and its INDEX_HISTOGRAM.
        scott.ok(std::string("analyze index ") + c.index + " validate structure");
        EXPECT_EQ(scott.value("select name || '/' || lf_rows || '/' || distinct_keys || '/' || most_repeated_key || "
                              "'/' || del_lf_rows from index_stats"),
                  c.figures);
        // A sanity check on the remaining figures: height at least 1, used space within the B-tree
        // space, and pct_used a percentage.
        EXPECT_EQ(scott.value("select count(*) from index_stats where height >= 1 and used_space <= btree_space "
                              "and pct_used between 0 and 100"),
                  "1");
        Result h = scott.ok("select repeat_count || ':' || keys_with_repeat_count from index_histogram "
                            "order by repeat_count");
        std::string joinedRows;
        // Joins the histogram rows with commas, so repeat counts 3, 5 and 6 with one key each read
        // "3:1,5:1,6:1".
        for (const auto& row : h.rows) joinedRows += (joinedRows.empty() ? "" : ",") + row[0];
        EXPECT_EQ(joinedRows, c.histogram);
    }
    // They belong to the session that validated.
    EXPECT_EQ(dba.value("select count(*) from index_stats"), "0");
    scott.ok("drop index emp_deptno_ix");
}
