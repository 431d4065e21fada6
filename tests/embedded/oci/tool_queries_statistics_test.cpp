// Queries of the statistics, chart, alert and structure analysis windows.
// Values the windows splice in (a session's SID, its process address, a lock
// id) are read from the instance first, as the windows read them from the
// row the user picked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_queries.h"

using namespace ocitest;

namespace {

// A table of queries whose text depends on values read at run time.
struct Spliced {
    // The label and SQL text are owned here as std::string because the text is built at run time,
    // for example by appending a SID read from the instance.
    std::string label, sql;
    // A comma-separated list of upper-case result column names, or nullptr for entries that give
    // no list. Quoted aliases keep their case, as in "Process ID".
    const char* columns;
    // Each spliced table passes 0 only for queries whose result may be empty on a quiet instance,
    // such as blocking locks or redo history in a date range.
    int minRows;
};

// Copies each Spliced entry, in the same order, into the ToolQuery layout {label, sql, columns,
// minRows} and hands the whole table to checkToolQueries in one call.
void checkSpliced(const std::vector<Spliced>& queries) {
    std::vector<ToolQuery> table;
    // The pointers taken with c_str() point into the strings held by queries. The table is
    // therefore valid only while queries is alive and unchanged. It must not be kept or used after
    // checkSpliced returns.
    for (const auto& q : queries) table.push_back({q.label.c_str(), q.sql.c_str(), q.columns, q.minRows});
    checkToolQueries(table);
}

// Returns the SID of the tool session itself, as text. v$session is filtered to the row whose
// audit session id matches the caller's own userenv('SESSIONID'). The text is spliced straight
// into SQL, as a number after "sid = ".
std::string ownSid() { return toolQuerySession().value("select sid from v$session where audsid = userenv('SESSIONID')"); }

// The statistic names the "Sessions by Resource" page lists in its short form.
const char* const kMinimalStatNames =
    "'table scans (long tables)', 'bytes received via SQL*Net from client', "
    "'bytes received via SQL*Net from dblink', 'consistent changes', 'consistent gets', "
    "'CPU used by this session', 'physical reads', 'physical writes', 'session pga memory', "
    "'session pga memory max', 'session uga memory', 'session uga memory max', 'sorts (disk)', "
    "'table fetch continued row', 'opened cursors cumulative', 'opened cursors current', 'parse time cpu', "
    "'redo blocks written', 'redo buffer allocation retries', 'redo entries', 'redo log space requests', "
    "'redo size', 'redo synch time', 'redo synch writes', 'redo wastage', 'redo write time', "
    "'redo writer latching time', 'redo writes'";

// The session pages read the tool session's own SID and splice it into each query. A picked
// session row supplies it the same way in the window.
TEST(ToolQueries, StatisticsWindowSessionsAndTotals) {
    const std::string sid = ownSid();
    // An empty SID would leave texts ending in "S.SID = " with no operand. The test stops here
    // rather than run malformed SQL.
    ASSERT_FALSE(sid.empty());
    // The short statistic-name list asks for 28 rows because kMinimalStatNames quotes exactly 28
    // names. The "current/previous SQL of a session" entries also filter on username 'SYSTEM' with
    // this SID. They match that row only when the tool session is logged on as SYSTEM. The
    // hit-ratio entry divides by the session's consistent plus db block gets.
    checkSpliced({
        {"start-up time",
         "Select 'Database was Started at ' ||  TO_CHAR(STARTUP_TIME, 'HH:MI:SS AM, Mon DD YYYY.') From SYS.V_$INSTANCE",
         nullptr, 1},
        {"total database statistics", "Select STATISTIC#, NAME, CLASS, VALUE\nfrom sys.V_$Sysstat\nWhere Value > 0",
         "STATISTIC#,NAME,CLASS,VALUE", 5},
        {"total database statistics sorted", "Select STATISTIC#, NAME, CLASS, VALUE\nfrom sys.V_$Sysstat\nOrder by 4 Desc",
         "STATISTIC#,NAME,CLASS,VALUE", 30},
        {"session list",
         "SELECT SID, USERNAME, STATUS, OSUSER, TERMINAL, PROGRAM, LOGON_TIME, serial#, sysdate - (LAST_CALL_ET / "
         "86400) last_call, FIXED_TABLE_SEQUENCE\nFROM   SYS.V_$SESSION\nWHERE  TYPE = 'USER'\nAND    USERNAME IS "
         "NOT NULL",
         "SID,USERNAME,STATUS,OSUSER,TERMINAL,PROGRAM,LOGON_TIME,SERIAL#,LAST_CALL,FIXED_TABLE_SEQUENCE", 1},
        {"statistics of one session",
         "select SS.NAME,\n       S.VALUE\nFROM   SYS.V_$SYSSTAT SS, SYS.V_$SESSTAT S\nWHERE  S.STATISTIC# = "
         "SS.STATISTIC#\n AND S.VALUE > 0\nAND    S.SID = " + sid,
         "NAME,VALUE", 5},
        {"buffer cache hit ratio of one session",
         "select round(100 * (sum(decode(n.name, 'consistent gets', s.value, 0)) + sum(decode(n.name, 'db block "
         "gets', s.value, 0)) - sum(decode(n.name, 'physical reads', s.value, 0))) / (sum(decode(n.name, "
         "'consistent gets', s.value, 0)) + sum(decode(n.name, 'db block gets', s.value, 0))), 2) hit_ratio\n"
         "from sys.v_$sesstat s, sys.v_$statname n\nwhere s.statistic# = n.statistic#\nand s.sid = " + sid,
         "HIT_RATIO", 1},
        {"current SQL of a session",
         "select sql_text\nfrom sys.v_$sqltext\nwhere address = (select sql_address\n                 from   "
         "sys.v_$session\n                 where username = 'SYSTEM'\n                 and sid = " + sid +
             ")\nORDER BY piece",
         "SQL_TEXT", 1},
        {"previous SQL of a session",
         "select sql_text\nfrom sys.v_$sqltext\nwhere address = (select prev_sql_addr\n                 from   "
         "sys.v_$session\n                 where username = 'SYSTEM'\n                 and sid = " + sid +
             ")\nORDER BY piece",
         "SQL_TEXT", 1},
        {"current SQLs of a user",
         "-- Current SQL by User SYSTEM\nselect v1.sql_text, v2.sid, v2.machine, v2.program\nfrom  sys.v_$sql v1, "
         "sys.v_$session v2\nwhere (v1.address = v2.sql_address or\n       v1.address = v2.prev_sql_addr)\nand "
         "v2.username = 'SYSTEM'",
         "SQL_TEXT,SID,MACHINE,PROGRAM", 1},
        {"statistic names, short list",
         std::string("select name from sys.v_$statname\nwhere name in ( ") + kMinimalStatNames +
             ")\norder by upper(name)",
         "NAME", 28},
        {"statistic names like a pattern", "select name from sys.v_$statname where upper(name) like '%' order by upper(name)",
         "NAME", 30},
        {"sessions by a statistic",
         "select t.value, s.sid, s.username, s.Program, s.machine\nfrom   sys.v_$session s, sys.v_$sesstat t, "
         "sys.v_$statname sn\nwhere  s.sid = t.sid\nand    t.statistic# = sn.statistic#\nand    s.user# > 0\nand    "
         "sn.name = 'consistent gets'\norder by 1 desc",
         "VALUE,SID,USERNAME,PROGRAM,MACHINE", 1},
    });
}

// None of these texts depend on run-time values, so they go straight to checkToolQueries without
// the Spliced copy step.
TEST(ToolQueries, StatisticsWindowVariousStatistics) {
    // In the per-session hit ratio, greatest(1, …) keeps the divisor at least 1. A session with no
    // gets gives 100*(0+0-0)/1 = 0 instead of a division by zero. The two latch queries may find
    // no latch held or awaited at that moment, so they pass 0. Rollback segment contention groups
    // by w.class over four listed undo classes, giving at most one row per class, hence 4. Next
    // extent failure compares each segment's next extent with the largest free piece of its
    // tablespace.
    checkToolQueries({
        {"buffer cache hit ratio",
         "select round(100 * (cg.value + bg.value - pr.value) / (cg.value + bg.value), 2) \"** Buffer Cache Hit "
         "Ratio **\"\nfrom   sys.v_$sysstat cg, sys.v_$sysstat bg, sys.v_$sysstat pr\nwhere  cg.name = 'consistent "
         "gets'\nand    bg.name = 'db block gets'\nand    pr.name = 'physical reads'",
         nullptr, 1},
        {"buffer cache hit ratio by session",
         "select round(100 * (sum(decode(sn.name, 'consistent gets', t.value, 0)) + sum(decode(sn.name, 'db block "
         "gets', t.value, 0)) - sum(decode(sn.name, 'physical reads', t.value, 0))) / greatest(1, sum(decode(sn.name, "
         "'consistent gets', t.value, 0)) + sum(decode(sn.name, 'db block gets', t.value, 0))), 2) \"Hit Ratio\",\n"
         "       s.sid, s.username, s.Program, s.machine\nfrom   sys.v_$session s, sys.v_$sesstat t, sys.v_$statname "
         "sn\nwhere  s.sid = t.sid\nand    t.statistic# = sn.statistic#\nand    s.username is not null\ngroup by "
         "s.sid, s.username, s.program, s.machine\norder by 1",
         nullptr, 1},
        {"current SQL per session",
         "select s.sid, s.username, s.machine, s.program, q.sql_text\nfrom   sys.v_$session s, sys.v_$sql q\nwhere "
         " (q.address = s.sql_address or q.address = s.prev_sql_addr)\nand    s.username is not null\norder by 1",
         "SID,USERNAME,MACHINE,PROGRAM,SQL_TEXT", 1},
        {"dictionary cache miss ratio",
         "select round(100 * sum(GetMisses) / sum(Gets), 2) \"** Dictionary Cache Miss Ratio\"\nfrom   "
         "sys.V_$rowcache",
         nullptr, 1},
        {"dictionary cache miss ratio by item",
         "select Parameter, Gets, Getmisses, round(100 * GetMisses / Gets, 2) \"** DC Miss Ratio (%) **\"\nfrom   "
         "sys.V_$rowcache\nwhere  gets <> 0\norder by parameter",
         nullptr, 2},
        {"disk I/O by session",
         "select s.username \"Oracle User\", s.sid \"Session\", i.block_gets \"Block Gets\", i.consistent_gets "
         "\"Consistent Gets\", i.physical_reads \"Physical Reads\", i.block_changes \"Block Changes\", "
         "i.consistent_changes \"Consistent Changes\", s.machine \"Computer\", s.program \"Program\", s.logon_time "
         "\"Logon Time\"\nfrom   sys.v_$sess_io i, sys.v_$session s\nwhere  i.sid = s.sid\norder by 1, 2",
         nullptr, 1},
        {"disk sorts by session",
         "select t.value, s.sid, s.username, s.program\nfrom   sys.v_$session s, sys.v_$sesstat t, sys.v_$statname "
         "n\nwhere  s.sid = t.sid\nand    t.statistic# = n.statistic#\nand    n.name = 'sorts (disk)'\nand    "
         "s.user# > 0\norder by 1 desc",
         "VALUE,SID,USERNAME,PROGRAM", 1},
        {"free list wait ratio",
         "select round(100 * sum(w.count) / (select sum(value) from sys.V_$SYSSTAT where name in ('db block gets', "
         "'consistent gets')), 2) \"Free List Wait Ratio\"\nfrom   sys.V_$WAITSTAT w\nwhere  w.class = 'free list'",
         nullptr, 1},
        {"full table scans by session",
         "select s.username || '(' || s.sid || ')' \"User (Session)\", s.program \"Program\",\n       "
         "sum(decode(n.name, 'table scans (long tables)', t.value, 'table scans (short tables)', t.value, 0)) "
         "\"Table Scans\",\n       sum(decode(n.name, 'table scan rows gotten', t.value, 0)) \"Rows Retrieved\"\n"
         "from   sys.V_$session s, sys.V_$sesstat t, sys.v_$statname n\nwhere  s.sid = t.sid\nand    t.statistic# "
         "= n.statistic#\nand    s.username is not null\ngroup by s.username, s.sid, s.program\norder by 3 desc",
         nullptr, 1},
        {"full table scans of long tables by session",
         "select s.username || '(' || s.sid || ')' \"User (Session)\", s.program \"Program\", t.value \"Long Table "
         "Scans\"\nfrom   sys.V_$session s, sys.V_$sesstat t, sys.v_$statname n\nwhere  s.sid = t.sid\nand    "
         "t.statistic# = n.statistic#\nand    n.name = 'table scans (long tables)'\nand    s.username is not "
         "null\norder by 3 desc",
         nullptr, 1},
        {"library cache miss ratio",
         "select round(100 * sum(Reloads) / sum(Pins), 2) \"* Library Cache Miss Ratio *\"\nfrom   "
         "sys.V_$Librarycache",
         nullptr, 1},
        {"latch wait ratios",
         "select h.pid \"Process ID\", n.name \"Latch Name\", round(100 * l.misses / l.gets, 2) \"***** Wait Ratio "
         "*****\"\nfrom   sys.v_$latchholder h, sys.v_$latchname n, sys.v_$latch l\nwhere  h.laddr = l.addr\nand    "
         "l.latch# = n.latch#",
         "Process ID,Latch Name,***** Wait Ratio *****", 0},
        {"latch wait ratios with process",
         "select p.pid \"Process ID\", n.name \"Latch Name\", round(100 * l.misses / l.gets, 2) \"***** Wait Ratio "
         "*****\"\nfrom   sys.v_$process p, sys.v_$latchname n, sys.v_$latch l\nwhere  p.latchwait is not null\nand "
         "   p.latchwait = rawtohex(l.addr)\nand    l.latch# = n.latch#",
         "Process ID,Latch Name,***** Wait Ratio *****", 0},
        {"next extent failure",
         "select s.tablespace_name \"Tablespace\", s.segment_name \"Object\", s.extents, s.next_extent \"next\", "
         "f.available_bytes\nfrom   sys.dba_segments s, (select tablespace_name, max(bytes) available_bytes from "
         "sys.dba_free_space group by tablespace_name) f\nwhere  s.tablespace_name = f.tablespace_name\nand    "
         "s.next_extent > f.available_bytes\norder by 1, 2",
         "Tablespace,Object,EXTENTS,next,AVAILABLE_BYTES", 0},
        {"objects almost out of extents",
         "select owner, segment_name, segment_type, tablespace_name, max_extents, extents total_extents\nfrom   "
         "sys.dba_segments\nwhere  segment_type <> 'CACHE'\nand    extents >= max_extents - 5",
         "OWNER,SEGMENT_NAME,SEGMENT_TYPE,TABLESPACE_NAME,MAX_EXTENTS,TOTAL_EXTENTS", 0},
        {"open cursors", "Select * from Sys.v_$OPEN_CURSOR", "SADDR,SID,USER_NAME,ADDRESS,HASH_VALUE,SQL_TEXT", 1},
        {"rollback segment contention",
         "select w.class \"RBS Block Type\", round(100 * sum(w.count) / (select sum(value) from sys.v_$sysstat "
         "where name in ('db block gets', 'consistent gets')), 2) \"Wait Ratio\"\nfrom   sys.V_$WAITSTAT w\nwhere  "
         "w.class in ('system undo header', 'system undo block', 'undo header', 'undo block')\ngroup by w.class",
         nullptr, 4},
        {"SGA statistics",
         "select * from sys.v_$sgastat\nwhere name in ('free memory', 'db_block_buffers', 'log_buffer', "
         "'dictionary cache', 'sql area', 'library cache')",
         "POOL,NAME,BYTES", 5},
    });
}

// Reads the tool session's own process address, previous statement hash and the object id of
// APP.EMP2. A second session then holds a row lock so the lock pages have something to show.
TEST(ToolQueries, StatisticsWindowCachesLocksAndObjects) {
    Connection& system = toolQuerySession();
    const std::string sid = ownSid();
    // rawtohex turns the RAW address into hex text. It can then be spliced between quotes in the
    // v$bgprocess lookup below.
    const std::string paddr = system.value("select rawtohex(paddr) from v$session where sid = " + sid);
    // This is the hash of the statement the tool session ran before this one. The "statement of a
    // lock's session" entry looks it up in v$sqlarea.
    const std::string hash = system.value("select prev_hash_value from v$session where sid = " + sid);
    // Used as the object_id in the "object of a DML lock" entry. That entry asks for one row, so
    // APP.EMP2 has to exist.
    const std::string emp2 = system.value("select object_id from dba_objects where owner = 'APP' and object_name = 'EMP2'");
    // Each predicate is the window's filter at its widest setting: "> -1" for counts and "like
    // '%'" for kept. Rows with non-null values in those columns pass them all. The trailing
    // newline lets the variants append "and owner …" or "order by" directly.
    const std::string lcache =
        "Select *\nfrom SYS.V_$DB_OBJECT_CACHE\nWhere sharable_mem > -1\nand loads > -1\nand executions > -1\nand "
        "locks > -1\nand pins > -1\nand kept like '%'\n";
    // The library cache queries use "Select *", so this list is the full column set of
    // V_$DB_OBJECT_CACHE as the check expects it.
    const char* const lcacheCols = "OWNER,NAME,DB_LINK,NAMESPACE,TYPE,SHARABLE_MEM,LOADS,EXECUTIONS,LOCKS,PINS,KEPT";
    // A session of APP holds a row lock on EMP2 while the lock pages are read.
    Connection holder;
    // The assertion stops the test and shows the OCI error text if APP cannot log on. Without this
    // second session the "locks" entry would lack its rows.
    ASSERT_EQ(holder.logon("APP", "APP"), OCI_SUCCESS) << holder.errorText();
    // Setting sal to itself changes no data but still locks the row and starts a transaction. That
    // is what produces the TX and TM locks the lock pages list.
    holder.ok("update emp2 set sal = sal where empno = 7839");
    // Same order as the outer select list of locks. The decode there is aliased SQL_HASH_VALUE, so
    // it keeps that name.
    const char* const kLockCols =
        "SESSION_ID,DBUSER,LOCK_TYPE,MODE_HELD,MODE_REQUESTED,LOCK_ID1,BLOCKING_OTHERS,LOCK_ID2,USER#,STATUS,"
        "SCHEMANAME,OSUSER,MACHINE,PROGRAM,TYPE,LOGON_TIME,SERIAL#,PADDR,SQL_HASH_VALUE";
    // The inner query turns lock codes into labels. For example, type 'TX' becomes 'Transaction',
    // lmode 6 becomes 'Exclusive' and lmode 3 becomes 'Row-X (SX)'. A code outside the lists falls
    // back to to_char, so 7 shows as '7'. l.block is also carried through unlabeled for the
    // "L.Block = 1" filter. The hash column takes PREV_HASH_VALUE when SQL_HASH_VALUE is 0. The
    // text ends with its WHERE clause and a newline, so every suffix must begin with And.
    const std::string locks =
        "select L.session_id, L.DBUser, L.lock_type, L.mode_held, L.mode_requested, L.lock_id1, "
        "L.blocking_others, L.lock_id2, S.User#, S.status, S.schemaname, S.osuser, S.machine, S.Program, S.type, "
        "S.logon_time, S.Serial#, S.paddr, decode(S.SQL_HASH_VALUE, 0, S.PREV_HASH_VALUE, S.SQL_HASH_VALUE) "
        "SQL_HASH_VALUE\nfrom (select l.sid session_id, substr(s.username, 1, 10) DBUser,\n       decode(l.type, 'MR', "
        "'Media Recovery', 'RT', 'Redo Thread', 'UN', 'User Name', 'TX', 'Transaction', 'TM', 'DML', 'UL', "
        "'PL/SQL User Lock', 'DX', 'Distributed Xaction', 'CF', 'Control File', 'IS', 'Instance State', 'FS', "
        "'File Set', 'IR', 'Instance Recovery', 'ST', 'Disk Space Transaction', 'TS', 'Temp Segment', 'IV', "
        "'Library Cache Invalidation', 'LS', 'Log Start or Switch', 'RW', 'Row Wait', 'SQ', 'Sequence Number', "
        "'TE', 'Extend Table', 'TT', 'Temp Table', l.type) lock_type,\n       decode(l.lmode, 0, 'None', 1, 'Null', "
        "2, 'Row-S (SS)', 3, 'Row-X (SX)', 4, 'Share', 5, 'S/Row-X (SSX)', 6, 'Exclusive', to_char(l.lmode)) "
        "mode_held,\n       decode(l.request, 0, 'None', 1, 'Null', 2, 'Row-S (SS)', 3, 'Row-X (SX)', 4, 'Share', "
        "5, 'S/Row-X (SSX)', 6, 'Exclusive', to_char(l.request)) mode_requested,\n       l.id1 lock_id1, "
        "decode(l.block, 0, 'Not Blocking', 1, 'Blocking', 2, 'Global', to_char(l.block)) blocking_others, l.id2 "
        "lock_id2, l.block\n       from sys.v_$lock l, sys.v_$session s where l.sid = s.sid) L, sys.v_$session S\n"
        "where L.session_id = S.sid\n";
    // Ends inside the WHERE clause, so each suffix adds conditions starting with "And" and then
    // its own Order by.
    const char* const accessHead =
        "SELECT A.OWNER, A.OBJECT, A.TYPE, A.SID, S.USERNAME, S.PROGRAM, TERMINAL\nFROM  SYS.V_$ACCESS A, "
        "SYS.V_$SESSION S\nWHERE A.SID = S.SID\n";
    // The tool session is a user session, so its process address matches no background process and
    // that entry passes 0. No session waits on APP's lock, so blocking locks and locks on common
    // objects pass 0 too. The rollback segment lookup computes usn = trunc(131073/65536) =
    // trunc(2.00002) = 2 and expects that segment's name.
    checkSpliced({
        {"library cache, all owners", lcache + "order by 1", lcacheCols, 1},
        {"library cache, one owner", lcache + "and owner = 'SYS'\norder by 1", lcacheCols, 1},
        {"library cache, statements", lcache + "and owner is null\norder by 1", lcacheCols, 1},
        // APP's session holds its transaction's TX lock and a TM lock on EMP2 (see above).
        {"locks", locks + "And S.type <> 'BACKGROUND'", kLockCols, 2},
        {"locks on common objects",
         locks + "    and   L.lock_id1 in\n    (select id1 from sys.v_$lock group by id1 having count(*)>1)", kLockCols,
         0},
        {"blocking locks", locks + "and L.Block = 1", kLockCols, 0},
        {"background process of a lock's session",
         "select name, description from sys.v_$bgprocess\nwhere  paddr = '" + paddr + "'", "NAME,DESCRIPTION", 0},
        {"rollback segment of a transaction lock", "select name from v$rollname where usn = trunc(131073/65536)",
         "NAME", 1},
        {"object of a DML lock",
         "select owner, object_name, object_type\nfrom   sys.dba_objects\nwhere  object_id = " + emp2,
         "OWNER,OBJECT_NAME,OBJECT_TYPE", 1},
        {"statement of a lock's session", "select sql_text from sys.v_$sqlarea\nwhere hash_value = " + hash, "SQL_TEXT",
         1},
        {"objects in use", std::string(accessHead) + "And A.OWNER <> 'SYS'\nAnd  A.TYPE <> 'CURSOR'\nOrder by 1,2,3",
         "OWNER,OBJECT,TYPE,SID,USERNAME,PROGRAM,TERMINAL", 0},
        {"objects in use by owner, type and user",
         std::string(accessHead) +
             "And A.OWNER = 'SYS'\nAnd A.TYPE = 'VIEW'\nAnd S.USERNAME = 'SYSTEM'\nOrder by 1,2,3",
         "OWNER,OBJECT,TYPE,SID,USERNAME,PROGRAM,TERMINAL", 1},
        {"system parameters",
         "Select Name, Value, isdefault, isses_modifiable, issys_modifiable, ismodified, isadjusted, description\n"
         "from sys.v_$system_parameter\nwhere isdefault like '%'\nand (isses_modifiable like '%'\nor "
         "issys_modifiable like '%')\nand (ismodified like '%'\nor isadjusted like '%')\nOrder by Name",
         "NAME,VALUE,ISDEFAULT,ISSES_MODIFIABLE,ISSYS_MODIFIABLE,ISMODIFIED,ISADJUSTED,DESCRIPTION", 10},
        {"system parameters, modifiable immediately",
         "Select Name, Value, isdefault, isses_modifiable, issys_modifiable, ismodified, isadjusted, description\n"
         "from sys.v_$system_parameter\nwhere isdefault like 'FALSE'\nand (isses_modifiable like 'IMMEDIATE'\nor "
         "issys_modifiable like 'IMMEDIATE')\nand (ismodified like '%'\nor isadjusted like '%')\nOrder by Name",
         nullptr, 1},
    });
}

// The same inner and outer texts are combined in two ways, one per session-matching option of the
// window.
TEST(ToolQueries, StatisticsWindowCachedStatements) {
    // The "Offensive SQLs" query: cached statements with their parsing user
    // and, through an outer join, the session running each.
    const std::string inner =
        "( select  c.SQL_text,c.Executions, \n"
        "          decode(nvl(c.executions, 0), 0, 0, round(c.buffer_gets / c.executions)) buffergets,\n"
        "          decode(nvl(c.executions, 0), 0, 0, round(c.disk_reads / c.executions)) diskreads,\n"
        "          decode(nvl(c.executions, 0), 0, 0, round(c.rows_processed / c.executions)) rowsprocd,\n"
        "          decode(nvl(c.executions, 0), 0, 0, round(c.sorts / c.executions)) sorts,\n"
        "          c.optimizer_cost, c.first_load_time, c.optimizer_mode, u.username parsing_user, c.address\n"
        "  from    sys.V_$SQL c, sys.all_users u\n"
        "  where   c.parsing_user_id = u.user_id\n"
        " and      c.Executions > -1\n"
        " and      to_date(first_load_time, 'YYYY-MM-DD/HH24:MI:SS') > sysdate - 7\n"
        " and      c.sorts > -1\n"
        ") s";
    // Per-row cost is (diskreads + buffergets) / rowsprocd, rounded. For example, 10 reads plus 90
    // gets over 5 rows gives 20. The decode returns 0 when rowsprocd is 0. nvl fills osuser for
    // statements no session is running. The text ends in "from " so the inner subquery follows it
    // directly.
    const std::string outer =
        "select s.sql_text \"Text\", s.executions \"Exec Count\", s.buffergets BufferGets, s.diskreads, "
        "s.diskreads + s.buffergets ReadsGets, decode(s.rowsprocd, 0, 0, round((s.diskreads + s.buffergets) / "
        "s.rowsprocd)) ReadsGetsPerRow, s.rowsprocd, s.sorts, s.optimizer_cost, s.first_load_time, "
        "s.optimizer_mode, s.parsing_user, s.address,\n       v.sid, v.username, nvl(v.osuser, 'Session Info "
        "Unknown') osuser, v.program, v.machine, v.serial#\nfrom ";
    // "Where 1=1" lets every later condition, including the ones appended per variant, start
    // uniformly with "and".
    const std::string filters =
        "\nWhere 1=1\nand      (s.buffergets > -1 and s.diskreads  > -1)\nand (s.diskreads + s.buffergets) > -1\n"
        "and      s.rowsprocd > -1";
    // The first variant outer-joins on sql_address with (+). Statements no session is running
    // still appear, with null session columns. The second matches current or previous statements
    // without an outer join and keeps only texts containing SELECT. Both sort by the fourth
    // column, diskreads, descending. Inside the inner query, averages are 0 when executions is 0
    // or null; 1000 buffer gets over 4 executions gives 250. Only statements first loaded in the
    // last 7 days are kept, after parsing first_load_time as 'YYYY-MM-DD/HH24:MI:SS'.
    checkSpliced({
        {"cached statements, current statement's session",
         outer + inner + ", sys.v_$session v" + filters + "\nand s.address = v.sql_address (+)\norder by 4 Desc", nullptr,
         1},
        {"cached statements, current or previous statement's session",
         outer + inner + ", sys.v_$session v" + filters + "\nand s.address in (v.sql_address, v.prev_sql_addr)" +
             "\nand upper(s.sql_text) like '%SELECT%'\norder by 4 Desc",
         nullptr, 1},
        {"count of cached statements", "Select Count(*) from sys.V_$SQL", nullptr, 1},
        {"whole text of a cached statement",
         "select sql_text\n  from sys.v_$sqltext\n  where address = (select address from sys.v_$sqlarea where "
         "rownum = 1)\n  ORDER BY piece",
         "SQL_TEXT", 1},
    });
}

// Reads the lowest data file id of tablespace USERS. The segment map below splices it into both
// halves of its union.
TEST(ToolQueries, StatisticsWindowStorageAndRedo) {
    const std::string relfile = toolQuerySession().value("select min(file_id) from dba_data_files where tablespace_name = 'USERS'");
    // In the rollback segment entry, decode(s.gets, 0, 1, s.gets) makes the divisor 1 for segments
    // with no gets. The outer join on s.usn keeps segments absent from V_$Rollstat, and their null
    // usn adds " (Offline)". In the fragmentation entry, sign(length - 5) = -1 counts pieces under
    // 5 blocks as unusable; pieces of 3 and 8 blocks give 3. The segment map orders by block_id,
    // then name, giving extents and free space in file order. Redo change counts are also shown
    // scaled, so 12345 changes appear as 12.345 thousand. The redo entries pass 0 because
    // v$log_history may hold nothing for their periods.
    checkSpliced({
        {"rollback segments",
         "select r.segment_name || decode(s.usn, null, ' (Offline)', '') name, t.extents \"Segment Count\", "
         "s.hwmsize \"High Water Mark\", s.optsize \"Optimal Size\", s.shrinks \"Shrinks\", s.aveshrink \"Average "
         "Shrink\", s.aveactive \"Avg Active Size\", s.wraps \"Wraps\", s.extends \"Extends\", s.gets \"Gets\", "
         "s.waits \"Waits\", round(s.waits * 100 / decode(s.gets, 0, 1, s.gets), 2) \"Wait Ratio (%)\", "
         "r.tablespace_name \"Tablespace\", t.bytes / t.extents \"Extent Size\"\nfrom   sys.V_$Rollstat s, "
         "sys.dba_rollback_segs r, sys.dba_segments t\nwhere  r.segment_id = s.usn (+)\nand    t.segment_name = "
         "r.segment_name\nand    t.segment_type = 'ROLLBACK'\norder by 3",
         nullptr, 5},
        {"tablespace fragmentation per tablespace",
         "select t.name \"Tablespace\", f.files \"# of Files\", f.blocks \"Total Blocks\", nvl(e.empty, 0) \"Empty "
         "Blocks\", round(100 * nvl(e.empty, 0) / f.blocks, 2) \"Percent Empty\", nvl(e.pieces, 0) \"# of "
         "Pieces\", e.biggest \"Biggest Piece\", e.smallest \"Smallest Piece\", round(e.average) \"Average "
         "Piece\", nvl(e.unusable, 0) \"Unusable Pieces\"\nfrom   sys.ts$ t,\n       (select ts#, count(*) files, "
         "sum(blocks) blocks from sys.file$ group by ts#) f,\n       (select ts#, sum(length) empty, count(*) "
         "pieces, max(length) biggest, min(length) smallest, avg(length) average, sum(decode(sign(length - 5), -1, "
         "length, 0)) unusable from sys.fet$ group by ts#) e\nwhere  t.ts# = f.ts#\nand    t.ts# = e.ts# (+)\norder "
         "by 1",
         nullptr, 3},
        {"tablespace fragmentation per data file",
         "select t.name \"Tablespace\", f.relfile# \"File ID\", f.blocks \"Total Blocks\", sum(e.length) \"Empty "
         "Blocks\", count(e.length) \"# of Pieces\", max(e.length) \"Biggest Piece\", min(e.length) \"Smallest "
         "Piece\"\nfrom   sys.fet$ e, sys.file$ f, sys.ts$ t\nwhere  e.file# (+) = f.file#\nand    t.ts# = f.ts#\n"
         "group by t.name, f.relfile#, f.blocks\norder by 1, 2",
         nullptr, 3},
        {"segments of a tablespace",
         "Select owner segment_owner, Segment_name, Block_ID, File_id, Blocks, segment_type\nfrom sys.DBA_Extents\n"
         "where tablespace_name ='USERS'\nand file_id =" +
             relfile +
             "\nunion\nSelect null, 'Free Space', Block_ID, "
             "File_id, Blocks, null\nfrom sys.DBA_FREE_SPACE\nwhere tablespace_name ='USERS'\nand file_id =" +
             relfile + "\norder by 3, 2",
         "SEGMENT_OWNER,SEGMENT_NAME,BLOCK_ID,FILE_ID,BLOCKS,SEGMENT_TYPE", 1},
        {"redo log activity, current day",
         "select to_char(first_time, 'YYYY-MM-DD (Day)') \"Transaction Period\", sum(next_change# - first_change#) "
         "\"Number of Changes\", round(sum(next_change# - first_change#) / 1000, 3) \"Thousands of Changes\", "
         "round(sum(next_change# - first_change#) / 1000000, 3) \"Millions of Changes\"\nFROM v$log_history\nwhere "
         "first_time >= trunc(sysdate)\ngroup by to_char(first_time, 'YYYY-MM-DD (Day)')\norder by 1",
         "Transaction Period,Number of Changes,Thousands of Changes,Millions of Changes", 0},
        {"redo log activity, last week by hour",
         "select to_char(first_time, 'YYYY-MM-DD, \"Hour\" HH24') \"Transaction Period\", sum(next_change# - "
         "first_change#) \"Number of Changes\"\nFROM v$log_history\nWhere first_time >= sysdate - 7\ngroup by "
         "to_char(first_time, 'YYYY-MM-DD, \"Hour\" HH24')\norder by 1",
         "Transaction Period,Number of Changes", 0},
        {"redo log activity, dates",
         "select to_char(first_time, 'YYYY-MM') \"Transaction Period\", sum(next_change# - first_change#) \"Number "
         "of Changes\"\nFROM v$log_history\nWhere first_time between to_date('01/01/2000 00:00:00', 'MM/DD/YYYY "
         "HH24:MI:SS') and to_date('12/31/2030 23:59:59', 'MM/DD/YYYY HH24:MI:SS')\ngroup by to_char(first_time, "
         "'YYYY-MM')\norder by 1",
         "Transaction Period,Number of Changes", 0},
    });
}

// The chart window's pick lists and single-value queries. A file name and the tool session's SID
// are read first and spliced in.
TEST(ToolQueries, GraphWindow) {
    const std::string sid = ownSid();
    // The name is spliced between quotes into the "one data file" entry. That entry expects its
    // single row back.
    const std::string file = toolQuerySession().value("select name from v$datafile where file# = 1");
    // Ends inside the WHERE clause with a newline, so the one-file variant appends an "and vd.name
    // = …" condition.
    const std::string fileQuery =
        "Select vd.File#,vd.status ,vd.enabled,vd.checkpoint_change#,\n       vd.name,vf.phyrds ,vf.phywrts,"
        "vf.readtim,vf.writetim\nFrom   SYS.V_$DATAFILE vd, sys.v_$filestat vf\nwhere  vf.file# = vd.file#\n";
    const char* const fileCols = "FILE#,STATUS,ENABLED,CHECKPOINT_CHANGE#,NAME,PHYRDS,PHYWRTS,READTIM,WRITETIM";
    // A session's statistic joins v_$sesstat to v_$sysstat on statistic# only to filter by name.
    // The chart thus reads the tool session's own 'user calls' value.
    checkSpliced({
        {"data files", fileQuery, fileCols, 3},
        {"one data file", fileQuery + "and vd.name = '" + file + "'", fileCols, 1},
        {"statistic names", "select name from sys.v_$sysstat\norder by name", "NAME", 30},
        {"a statistic", "select value from sys.v_$sysstat where name ='user calls'", "VALUE", 1},
        {"a session's statistic",
         "select v2.Value\nfrom   sys.v_$sesstat v2, sys.v_$sysstat v1\nwhere  v1.statistic# = v2.statistic#\nand "
         "   v2.sid = " + sid + "\nand    v1.name = 'user calls'",
         "VALUE", 1},
        {"sessions to pick",
         "SELECT SID, USERNAME, STATUS, OSUSER, TERMINAL, PROGRAM, LOGON_TIME, serial# FROM   SYS.V_$SESSION "
         "WHERE  TYPE = 'USER' AND    USERNAME IS NOT NULL",
         "SID,USERNAME,STATUS,OSUSER,TERMINAL,PROGRAM,LOGON_TIME,SERIAL#", 1},
    });
}

// Texts are fixed against schema APP, so the row counts asked for depend on the APP tables and
// indexes, such as EMP2, DEPTNO and PK_EMP2.
TEST(ToolQueries, StructureAnalysisPages) {
    // In column statistics, data_type is rebuilt with its size. NUMBER with precision 7 and scale
    // 2 gives 'NUMBER(7,2)', and VARCHAR2 of length 10 gives 'VARCHAR2(10)'. DATE stays plain
    // because its decode branch appends null. not_null is 'Y' only when nullable is 'N', and null
    // otherwise. "having count(*) > 0" in the extents entry keeps every group. The redo-files
    // entry has only aggregates and no GROUP BY, so it returns one row even when no logs are
    // added.
    checkToolQueries({
        {"tables of an owner",
         "select Table_name, Num_rows, Blocks, Empty_blocks, avg_space, chain_cnt, avg_row_len, NUM_FREELIST_BLOCKS, "
         "LAST_ANALYZED\nfrom sys.DBA_tables\nwhere owner = 'APP'\nand table_name like '%'",
         "TABLE_NAME,NUM_ROWS,BLOCKS,EMPTY_BLOCKS,AVG_SPACE,CHAIN_CNT,AVG_ROW_LEN,NUM_FREELIST_BLOCKS,LAST_ANALYZED",
         3},
        {"indexes of an owner",
         "SELECT TABLE_NAME, INDEX_NAME, UNIQUENESS, BLEVEL, LEAF_BLOCKS, DISTINCT_KEYS, AVG_LEAF_BLOCKS_PER_KEY, "
         "AVG_DATA_BLOCKS_PER_KEY, CLUSTERING_FACTOR, NUM_ROWS, SAMPLE_SIZE, LAST_ANALYZED\nFROM sys.DBA_INDEXES\n"
         "where owner ='APP' and index_name like '%' and table_name like '%'\nOrder by 1",
         "TABLE_NAME,INDEX_NAME,UNIQUENESS,BLEVEL,LEAF_BLOCKS,DISTINCT_KEYS,AVG_LEAF_BLOCKS_PER_KEY,"
         "AVG_DATA_BLOCKS_PER_KEY,CLUSTERING_FACTOR,NUM_ROWS,SAMPLE_SIZE,LAST_ANALYZED",
         5},
        {"column statistics",
         "select TABLE_NAME, column_id, column_name, data_type || decode(data_type, 'NUMBER', '(' || "
         "data_precision || ',' || data_scale || ')', 'DATE', null, '(' || data_length || ')') data_type, "
         "decode(nullable, 'N', 'Y', null) not_null, num_distinct, round(density, 5) density, num_nulls, "
         "num_buckets, last_analyzed, sample_size\nfrom sys.DBA_tab_columns\nwhere owner = 'APP'\nand table_name "
         "like '%'\norder by table_name, column_id",
         "TABLE_NAME,COLUMN_ID,COLUMN_NAME,DATA_TYPE,NOT_NULL,NUM_DISTINCT,DENSITY,NUM_NULLS,NUM_BUCKETS,"
         "LAST_ANALYZED,SAMPLE_SIZE",
         10},
        {"segments with many extents",
         "select segment_name \"Name\", segment_type \"Type\", owner, sum(bytes) \"Size\", count(*) \"Extents\"\n"
         "from sys.dba_extents\nwhere owner = 'APP'\nand segment_type = 'TABLE'\nand segment_name like '%'\ngroup by "
         "segment_name, segment_type, owner\nhaving count(*) > 0\norder by 5 desc",
         nullptr, 2},
        {"column definitions shared by tables",
         "select column_name, data_type, data_length, data_scale, data_precision, nullable, count(*)\nfrom "
         "sys.dba_tab_columns\nwhere owner not in ('SYS', 'SYSTEM')\ngroup by column_name, data_type, data_length, "
         "data_scale, data_precision, nullable\nhaving count(*) > 1",
         nullptr, 1},
        {"tables having a column definition",
         "select owner, table_name\nfrom sys.dba_tab_columns\nwhere column_name = 'DEPTNO'\nand data_type = "
         "'NUMBER'\nand owner not in ('SYS', 'SYSTEM')\norder by 1, 2",
         "OWNER,TABLE_NAME", 2},
        {"indexes to validate", "Select Index_name\nfrom all_indexes\nwhere owner = 'APP'\norder by index_name",
         "INDEX_NAME", 5},
        {"indexes for the usage count",
         "Select    Index_name\nfrom      sys.dba_indexes\nWhere     owner = 'APP'\norder by  index_name", "INDEX_NAME",
         5},
        {"table of an index", "select distinct table_name\nfrom   sys.dba_indexes\nwhere  index_name = 'PK_EMP2'",
         "TABLE_NAME", 1},
        {"tables to track", "Select Table_name from SYS.DBA_TABLES where owner = 'APP' Order by 1", "TABLE_NAME", 3},
        {"data file free space",
         "select f.file_id, sysdate, f.tablespace_name, f.file_name, count(s.bytes) free_pieces, nvl(sum(s.bytes), "
         "0) free_bytes, nvl(sum(s.blocks), 0) free_blocks\nfrom sys.dba_data_files f, sys.dba_free_space s\nwhere "
         "s.file_id (+) = f.file_id\ngroup by f.file_id, f.tablespace_name, f.file_name",
         nullptr, 3},
        {"redo files being mined",
         "select min(low_time),  max(high_time), \n       min(low_scn),   max(next_scn) -1 \nfrom "
         "sys.v_$logmnr_logs",
         nullptr, 1},
        {"mined redo",
         "Select scn, timestamp, log_id, seg_owner, seg_name, session#, user_name, operation, sql_redo, sql_undo\n"
         "From SYS.V_$LOGMNR_CONTENTS\nOrder by 1",
         "SCN,TIMESTAMP,LOG_ID,SEG_OWNER,SEG_NAME,SESSION#,USER_NAME,OPERATION,SQL_REDO,SQL_UNDO", 0},
    });
}

// index_stats and index_histogram hold the result of the last ANALYZE INDEX … VALIDATE STRUCTURE
// in a session. The analyze must run before they are read.
TEST(ToolQueries, IndexStoragePage) {
    // The page validates the index's structure first, then reads what that left.
    toolQuerySession().ok("Analyze Index APP.PK_EMP2 validate structure");
    // index_stats is filtered to PK_EMP2, the index just analyzed. index_histogram has no filter
    // because it describes only that last analyzed index.
    checkToolQueries({
        {"index statistics", "Select * from sys.index_stats\nwhere name = 'PK_EMP2'",
         "HEIGHT,BLOCKS,NAME,PARTITION_NAME,LF_ROWS,LF_BLKS,LF_ROWS_LEN,LF_BLK_LEN,BR_ROWS,BR_BLKS,BR_ROWS_LEN,"
         "BR_BLK_LEN,DEL_LF_ROWS,DEL_LF_ROWS_LEN,DISTINCT_KEYS,MOST_REPEATED_KEY,BTREE_SPACE,USED_SPACE,PCT_USED,"
         "ROWS_PER_KEY,BLKS_GETS_PER_ACCESS,PRE_ROWS,PRE_ROWS_LEN",
         1},
        {"index histogram", "Select * from sys.index_histogram", "REPEAT_COUNT,KEYS_WITH_REPEAT_COUNT", 1},
    });
}

}  // namespace
