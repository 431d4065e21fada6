// Queries of the schema browser, comparison, search, privilege and tree
// explorer windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tool_queries.h"

using namespace ocitest;

namespace {

// Rows of a query run as SYSTEM, failing the test when it does not run.
std::vector<std::vector<std::string>> rowsOf(const char* sql) {
    // Runs on the shared SYSTEM session, building it on first use; the rows are returned even when
    // the check fails, so the caller's comparisons still run and report.
    Result r = toolQuerySession().run(sql);
    EXPECT_TRUE(r.rc == OCI_SUCCESS || r.rc == OCI_NO_DATA) << r.message << "\n  " << sql;
    return r.rows;
}

// The first column of every row.
std::vector<std::string> firstColumn(const char* sql) {
    // Each row adds exactly one entry, an empty string for a row without cells, so the vector's
    // size is the row count.
    std::vector<std::string> out;
    for (const auto& row : rowsOf(sql)) out.push_back(row.empty() ? "" : row[0]);
    return out;
}

// The column list of DBA_TAB_COLUMNS and ALL_TAB_COLUMNS under select *, in order; the blanks
// after the commas are stripped by withoutBlanks before it is compared with the described names.
const char* const kTabColumnsCols =
    "OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_TYPE_MOD, DATA_TYPE_OWNER, DATA_LENGTH, DATA_PRECISION, "
    "DATA_SCALE, NULLABLE, COLUMN_ID, DEFAULT_LENGTH, DATA_DEFAULT, NUM_DISTINCT, LOW_VALUE, HIGH_VALUE, "
    "DENSITY, NUM_NULLS, NUM_BUCKETS, LAST_ANALYZED, SAMPLE_SIZE, CHARACTER_SET_NAME, CHAR_COL_DECL_LENGTH, "
    "GLOBAL_STATS, USER_STATS, AVG_COL_LEN";

// The column list of DBA_CONSTRAINTS and ALL_CONSTRAINTS under select *, shared by the comparison
// and explorer tables below.
const char* const kConstraintsCols =
    "OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, "
    "DELETE_RULE, STATUS, DEFERRABLE, DEFERRED, VALIDATED, GENERATED, BAD, RELY, LAST_CHANGE";

// ---------------------------------------------------------------------------
// The object list by type, its filters and orders; opening an object in the
// editor; the reports and space statements of the context menu.

TEST(ToolQueries, SchemaBrowserObjectLists) {
    // Row minimums follow from the fixture: tables named like '%2' are DEPT2 and EMP2, giving 2;
    // EMP2_SEQ is the one sequence; APP_DEPT, made in the SYSTEM statements after the APP setup,
    // is the public synonym starting with APP; EMP2_DEPT_IX and EMP2_NAME_UX match 'EMP2%';
    // PK_DEPT2, PK_EMP2 and PK_CODES match 'PK%'; and the enabled-constraint list needs the eight
    // named constraints of DEPT2, EMP2 and CODES.
    checkToolQueries({
        {"browser: object list query as designed",
         "SELECT OBJECT_NAME, STATUS\nFROM   SYS.DBA_OBJECTS\nWHERE  OWNER ='APP'\nAND    OBJECT_TYPE ='TABLE'",
         "OBJECT_NAME,STATUS", 3},
        {"browser: tables without overflow segments, by name",
         "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = 'APP'\nand object_type = 'TABLE'\n"
         "and object_name not like 'SYS_IOT_OVER_%'\nOrder By object_name Asc",
         "OBJECT_NAME,STATUS", 3},
        {"browser: tables (ALL_), like filter, by edit date",
         "Select Object_name, Status\nFrom sys.ALL_objects\nwhere owner = 'APP'\nand object_type = 'TABLE'\n"
         "and object_name not like 'SYS_IOT_OVER_%'\nAnd object_name like '%2'\nOrder By last_ddl_time Desc",
         "OBJECT_NAME,STATUS", 2},
        {"browser: views, not like filter",
         "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = 'APP'\nand object_type = 'VIEW'\n"
         "And object_name not like 'X%'\nOrder By object_name Desc",
         "OBJECT_NAME,STATUS", 1},
        {"browser: invalid packages",
         "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = 'APP'\nand object_type = 'PACKAGE'\n"
         "And Status = 'INVALID'\nOrder By object_name Asc",
         "OBJECT_NAME,STATUS", 0},
        {"browser: sequences edited recently (day count 0)",
         "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = 'APP'\nand object_type = 'SEQUENCE'\n"
         "And last_ddl_time >= trunc(sysdate - 0)\nOrder By last_ddl_time Asc",
         "OBJECT_NAME,STATUS", 1},
        {"browser: synonyms edited long ago",
         "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = 'APP'\nand object_type = 'SYNONYM'\n"
         "And last_ddl_time <= trunc(sysdate - 30)\nOrder By object_name Asc",
         "OBJECT_NAME,STATUS", 0},
        {"browser: public synonyms",
         "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = 'PUBLIC'\nand object_type = 'SYNONYM'\n"
         "And object_name like 'APP%'\nOrder By object_name Asc",
         "OBJECT_NAME,STATUS", 1},
        {"browser: database links of an owner",
         "Select  l.name, u.name owner_name, l.userid, l.host, l.password\nFrom sys.link$ l, sys.user$ u\n"
         "Where u.name = 'APP'\nand l.owner# = u.user#\nOrder By 1 Desc",
         "NAME, OWNER_NAME, USERID, HOST, PASSWORD", 0},
        {"browser: indexes",
         "select i.index_name name, i.status\nFrom SYS.DBA_indexes i\nwhere i.owner = 'APP'\n"
         "And i.index_name like 'EMP2%'\nOrder By i.index_name Asc",
         "NAME, STATUS", 2},
        {"browser: unusable indexes (ALL_)",
         "select i.index_name name, i.status\nFrom SYS.ALL_indexes i\nwhere i.owner = 'APP'\n"
         "And i.Status <> 'VALID'\nOrder By i.index_name Desc",
         "NAME, STATUS", 0},
        {"browser: indexes by edit date",
         "select i.index_name name,\n       i.status, o.last_ddl_time\nFrom SYS.DBA_indexes i, SYS.DBA_objects o\n"
         "where  o.object_name = i.index_name\nand    o.owner = i.owner\nand  o.owner = 'APP'\n"
         "And i.Status = 'VALID'\nAnd o.last_ddl_time >= trunc(sysdate - 0)\nOrder By o.last_ddl_time Desc",
         "NAME, STATUS, LAST_DDL_TIME", 3},
        {"browser: snapshots",
         "Select D.NAME, D.TABLE_NAME, D.MASTER_VIEW, D.MASTER_OWNER,\n"
         "D.MASTER, D.MASTER_LINK, D.CAN_USE_LOG, D.UPDATABLE, D.LAST_REFRESH,\nD.NEXT\nFrom sys.DBA_SNAPSHOTS D\n"
         "Where owner = 'APP'\nOrder By 9 Desc",
         "NAME, TABLE_NAME, MASTER_VIEW, MASTER_OWNER, MASTER, MASTER_LINK, CAN_USE_LOG, UPDATABLE, LAST_REFRESH, NEXT",
         0},
        {"browser: snapshots (ALL_)",
         "Select D.NAME, D.TABLE_NAME, D.MASTER_VIEW, D.MASTER_OWNER,\n"
         "D.MASTER, D.MASTER_LINK, D.CAN_USE_LOG, D.UPDATABLE, D.LAST_REFRESH,\nD.NEXT\nFrom sys.ALL_SNAPSHOTS D\n"
         "Where owner = 'APP'\nOrder By 9",
         "NAME, TABLE_NAME, MASTER_VIEW, MASTER_OWNER, MASTER, MASTER_LINK, CAN_USE_LOG, UPDATABLE, LAST_REFRESH, NEXT",
         0},
        {"browser: users (DBA_)",
         "Select username \"User Name\", user_id \"User ID\", default_tablespace \"Default Tablespace\",\n"
         "       temporary_tablespace \"Temporary Tablespace\", created \"Created\", profile \"Profile\"\n"
         "From   sys.DBA_users\nOrder By CREATED Desc",
         "User Name, User ID, Default Tablespace, Temporary Tablespace, Created, Profile", 4},
        {"browser: users (ALL_)",
         "Select username \"User Name\", user_id \"User ID\", created \"Created\"\nFrom   sys.ALL_users\nOrder By 1",
         "User Name, User ID, Created", 4},
        {"browser: roles", "Select * from sys.DBA_roles\nOrder By Role Desc", "ROLE, PASSWORD_REQUIRED", 4},
        {"browser: rollback segments",
         "Select\n segment_name, owner, tablespace_name, block_id, initial_extent, next_extent, min_extents, "
         "max_extents, status\nFrom SYS.DBA_ROLLBACK_SEGS D\nOrder By 1",
         "SEGMENT_NAME, OWNER, TABLESPACE_NAME, BLOCK_ID, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, STATUS",
         1},
        {"browser: triggers, enabled, by edit date",
         "select o.object_name, o.status, t.status enabled,\n       t.triggering_event, o.created, o.last_ddl_time\n"
         "from sys.DBA_objects o, sys.DBA_triggers t\nwhere  o.object_name = t.trigger_name\n"
         "and    o.owner = t.owner\nand    o.owner = 'APP'\nAnd t.Status = 'ENABLED'\nOrder By 6 Desc",
         "OBJECT_NAME, STATUS, ENABLED, TRIGGERING_EVENT, CREATED, LAST_DDL_TIME", 0},
        {"browser: triggers (ALL_), invalid, like filter",
         "select o.object_name, o.status, t.status enabled,\n       t.triggering_event, o.created, o.last_ddl_time\n"
         "from sys.ALL_objects o, sys.ALL_triggers t\nwhere  o.object_name = t.trigger_name\n"
         "and    o.owner = t.owner\nand    o.owner = 'APP'\nAnd o.object_name like 'EMP%'\n"
         "And o.Status = 'INVALID'\nOrder By o.object_name",
         "OBJECT_NAME, STATUS, ENABLED, TRIGGERING_EVENT, CREATED, LAST_DDL_TIME", 0},
        {"browser: tablespaces online",
         "Select tablespace_name, initial_extent, next_extent, min_extents, max_extents, pct_increase,\n"
         "       status, contents\nFrom   Sys.DBA_TABLESPACES\nWhere 1=1\nand status = 'ONLINE'\n"
         "and tablespace_name not like 'T%'\nOrder By 1 Desc",
         "TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, STATUS, CONTENTS", 3},
        {"browser: constraints by last change",
         "Select   constraint_name, table_name,\n"
         "         decode(constraint_type, 'C', 'Check', 'R', 'Foreign Key', 'P', 'Primary Key', 'U', 'Unique',\n"
         "                'Other') constraint_type,\n         status, last_change\n"
         "From     sys.DBA_constraints\nwhere    owner = 'APP'\nAnd Status = 'ENABLED'\n"
         "And last_change >= trunc(sysdate - 0)\nOrder By 5 Desc",
         "CONSTRAINT_NAME, TABLE_NAME, CONSTRAINT_TYPE, STATUS, LAST_CHANGE", 8},
        {"browser: constraints (ALL_), like filter",
         "Select   constraint_name, table_name,\n"
         "         decode(constraint_type, 'C', 'Check', 'R', 'Foreign Key', 'P', 'Primary Key', 'U', 'Unique',\n"
         "                'Other') constraint_type,\n         status, last_change\n"
         "From     sys.ALL_constraints\nwhere    owner = 'APP'\nAnd constraint_name like 'PK%'\n"
         "Order By constraint_name",
         "CONSTRAINT_NAME, TABLE_NAME, CONSTRAINT_TYPE, STATUS, LAST_CHANGE", 3},
    });
}

TEST(ToolQueries, SchemaBrowserOpenObject) {
    // The trigger query expects no rows because the fixture creates no trigger named EMP2_BIR; it
    // still has to parse against obj$ and trigger$ and describe NAME.
    checkToolQueries({
        {"open object: table of an index",
         "select distinct table_name\nfrom   sys.DBA_ind_columns\nwhere  index_name = 'EMP2_DEPT_IX'", "TABLE_NAME",
         1},
        {"open object: table of a constraint",
         "Select Table_name from sys.DBA_constraints\nWhere owner = 'APP'\nand constraint_name = 'FK_MGR'",
         "TABLE_NAME", 1},
        {"open object: table of a trigger",
         "Select o1.name\nfrom   sys.obj$ o1, sys.obj$ o2, sys.trigger$ t\nwhere  t.baseobject = o1.obj#\n"
         "and    t.obj# = o2.obj#\nand    o2.name = 'EMP2_BIR'",
         "NAME", 0},
    });
    // EMP2_DEPT_IX covers DEPTNO and MGR, two rows in DBA_IND_COLUMNS; DISTINCT folds them into
    // the single table name EMP2.
    EXPECT_EQ(firstColumn("select distinct table_name from sys.DBA_ind_columns where index_name = 'EMP2_DEPT_IX'"),
              std::vector<std::string>{"EMP2"});
}

TEST(ToolQueries, SchemaBrowserReports) {
    // Minimums from the fixture: APP's unlimited quota on USERS gives a quota row; LOOKUPS is the
    // table created with CACHE; APP holds CONNECT and RESOURCE as default roles, giving 2; SCOTT's
    // SELECT and UPDATE on DEPT2 give two GRANT lines; DEPT2_V depends on DEPT2 and references it.
    // The queries over DEPT2 that use only aggregates return one row whatever the table holds.
    checkToolQueries({
        {"report: all objects in a tablespace",
         "select s.owner, s.segment_name, s.segment_type,\n       sum(s.bytes) size_in_bytes,\n"
         "       round(sum(s.bytes) / 1024 / 1024, 2) size_in_m,\n       f.file_name\n"
         "from   sys.dba_segments s, sys.dba_data_files f\nwhere  f.tablespace_name = s.tablespace_name\n"
         "and    f.file_id = s.header_file\nand    s.tablespace_name = 'USERS'\n"
         "-- A good thing to check is for objects in the SYSTEM tablespace that have s.owner <> 'SYS'\n"
         "group by s.owner, s.segment_name, s.segment_type, f.file_name\nOrder by s.owner, s.segment_name",
         "OWNER, SEGMENT_NAME, SEGMENT_TYPE, SIZE_IN_BYTES, SIZE_IN_M, FILE_NAME", 4},
        {"report: users with a default tablespace",
         "select * from dba_users\nwhere    default_tablespace = 'USERS'\norder by username",
         "USERNAME, USER_ID, PASSWORD, ACCOUNT_STATUS, LOCK_DATE, EXPIRY_DATE, DEFAULT_TABLESPACE, "
         "TEMPORARY_TABLESPACE, CREATED, PROFILE, INITIAL_RSRC_CONSUMER_GROUP, EXTERNAL_NAME",
         1},
        {"report: users with a temporary tablespace",
         "select * from dba_users\nwhere    temporary_tablespace = 'TEMP'\norder by username", nullptr, 1},
        {"report: quotas of a tablespace",
         "select   USERNAME,\n         BYTES,\n         DECODE(MAX_BYTES, -1, 'Unlimited', MAX_BYTES) MAX_BYTES,\n"
         "         BLOCKS,\n         DECODE(MAX_BLOCKS, -1, 'Unlimited', MAX_BLOCKS) MAX_BLOCKS\n"
         "from     sys.dba_ts_quotas\nwhere    tablespace_name = 'USERS'\norder by USERNAME",
         "USERNAME, BYTES, MAX_BYTES, BLOCKS, MAX_BLOCKS", 1},
        {"report: object summary of a tablespace",
         "select owner, segment_type \"Object Type\",\n       count(owner) \"Number of Objects\",\n"
         "       round(sum(bytes) / 1024 / 1024, 2) \"Total Size in MB\"\nfrom   sys.dba_segments\n"
         "where  tablespace_name = 'USERS'\ngroup by owner, segment_type\nOrder by owner, segment_type",
         "OWNER, Object Type, Number of Objects, Total Size in MB", 2},
        {"report: cached tables of a user",
         "select   *\nfrom     Sys.DBA_TABLES\nwhere    owner = 'APP'\nand      rtrim(ltrim(cache)) = 'Y'",
         kDbaTablesCols, 1},
        {"report: invalid objects of a user",
         "select   *\nfrom     Sys.DBA_OBJECTS\nwhere    owner = 'APP'\nand      status = 'INVALID'",
         "OWNER, OBJECT_NAME, SUBOBJECT_NAME, OBJECT_ID, DATA_OBJECT_ID, OBJECT_TYPE, CREATED, LAST_DDL_TIME, "
         "TIMESTAMP, STATUS, TEMPORARY, GENERATED, SECONDARY",
         0},
        {"report: object counts of a user",
         "select   OBJECT_TYPE, count(OWNER) OBJECT_COUNT\nfrom     DBA_OBJECTS\nwhere    OWNER = 'APP'\n"
         "group by OBJECT_TYPE",
         "OBJECT_TYPE, OBJECT_COUNT", 5},
        {"report: objects being used by a user",
         "select   s.SID,\n         a.TYPE || ' ' || a.OWNER || '.' || a.OBJECT \"Object\",\n"
         "         s.OSUSER,   s.machine,  s.program\nfrom     sys.v_$session s, sys.v_$access a\n"
         "where    s.SID = a.SID\nand      s.USERNAME = 'APP'\n--Comment Next line to Exclude System Objects\n"
         "and   a.OWNER not in ('SYS','SYSTEM')\norder by a.OWNER, a.TYPE, A.OBJECT, s.USERNAME",
         "SID, Object, OSUSER, MACHINE, PROGRAM", 0},
        {"report: buffer cache hit ratio of a user",
         "-- this query sums all sessions for the selected user and shows the avg hit ratio\n"
         "select   USERNAME,\n         sum(CONSISTENT_GETS) consistent_gets,\n         sum(BLOCK_GETS) block_gets,\n"
         "         sum(PHYSICAL_READS) physical_reads,\n"
         "         round(((sum(CONSISTENT_GETS) + sum(BLOCK_GETS) - sum(PHYSICAL_READS)) / "
         "(sum(CONSISTENT_GETS) + sum(BLOCK_GETS))) * 100, 2) as Hit_ratio\n"
         "from     sys.v_$session a, sys.v_$sess_io b\nwhere    a.SID = b.SID\n"
         "and      (CONSISTENT_GETS+BLOCK_GETS) > 0\nand      USERNAME = 'SYSTEM'\ngroup by username",
         "USERNAME, CONSISTENT_GETS, BLOCK_GETS, PHYSICAL_READS, HIT_RATIO", 1},
        {"report: buffer cache hit ratios of a user's sessions",
         "select   a.sid, a.osuser, a.machine,a.program,\n"
         "         round(((CONSISTENT_GETS+BLOCK_GETS-PHYSICAL_READS) / (CONSISTENT_GETS+BLOCK_GETS))* 100, 2) "
         "hit_ratio\nfrom     sys.v_$session a, sys.v_$sess_io b\nwhere    a.SID = b.SID\n"
         "and      (CONSISTENT_GETS+BLOCK_GETS) > 0\nand      USERNAME = 'SYSTEM'\norder by 5",
         "SID, OSUSER, MACHINE, PROGRAM, HIT_RATIO", 1},
        {"report: tables by index count",
         "select   T.TABLE_NAME, COUNT(I.TABLE_NAME) INDEX_COUNT\nfrom     ALL_TABLES T, ALL_INDEXES I\n"
         "where    T.OWNER = I.TABLE_OWNER (+)\nand      T.TABLE_NAME = I.TABLE_NAME (+)\n"
         "and      T.OWNER = 'APP'\n-- next line can be used for min/max requirements on index counts\n"
         "-- having   count(I.TABLE_NAME) = 0\ngroup by T.TABLE_NAME\norder by 2,1",
         "TABLE_NAME, INDEX_COUNT", 3},
        {"report: tables by index count and uniqueness",
         "select   T.TABLE_NAME,\n         NVL(I.UNIQUENESS, '*** No Indexes! ***') UNIQUENESS,\n"
         "         COUNT(I.TABLE_NAME) INDEX_COUNT\nfrom     ALL_TABLES T, ALL_INDEXES I\n"
         "where    T.OWNER = I.TABLE_OWNER (+)\nand      T.TABLE_NAME = I.TABLE_NAME (+)\n"
         "and      T.OWNER = 'APP'\n-- next line can be used for min/max requirements on index counts\n"
         "-- having   count(I.TABLE_NAME) = 0\ngroup by T.TABLE_NAME, I.UNIQUENESS\norder by 3,1",
         "TABLE_NAME, UNIQUENESS, INDEX_COUNT", 3},
        {"report: space usage of a tablespace",
         "select a.TABLESPACE_NAME \"TableSpace Name\",\n       a.BYTES \"Bytes Allocated\",\n"
         "       a.BYTES-b.BYTES \"Bytes Used\",\n       round(((a.BYTES-b.BYTES)/a.BYTES)*100,2) \"Percent Used\",\n"
         "       b.BYTES \"Bytes Free\",\n       round((1-((a.BYTES-b.BYTES)/a.BYTES))*100,2) \"Precent Free\"\n"
         "from   (select   TABLESPACE_NAME,\n                 sum(BYTES) BYTES\n        from     sys.dba_data_files\n"
         "        group by TABLESPACE_NAME) a,\n       (select   TABLESPACE_NAME,\n                 sum(BYTES) BYTES\n"
         "        from     sys.dba_free_space\n        group by TABLESPACE_NAME) b\n"
         "where  a.TABLESPACE_NAME=b.TABLESPACE_NAME\n-- Comment out the next line to see info for all tablespaces\n"
         "And    a.tablespace_name = 'USERS'\norder  by ((a.BYTES-b.BYTES)/a.BYTES) desc",
         "TableSpace Name, Bytes Allocated, Bytes Used, Percent Used, Bytes Free, Precent Free", 1},
        {"report: space usage of a table",
         "-- \n-- Note : This query will not work with Oracle 7\n-- \n"
         "SELECT S.BLOCKS \"Blocks Allocated\",\n"
         "       COUNT(DISTINCT(DBMS_ROWID.ROWID_BLOCK_NUMBER(T.ROWID))) \"Blocks Used\",\n"
         "       ROUND(COUNT(DISTINCT(DBMS_ROWID.ROWID_BLOCK_NUMBER(T.ROWID))) / s.blocks * 100, 2) "
         "\"% Blocks Used\"\nFROM APP.DEPT2 T,\n    (SELECT SUM(BLOCKS) BLOCKS\n     FROM SYS.DBA_SEGMENTS\n"
         "     WHERE OWNER = 'APP'\n     AND SEGMENT_NAME = 'DEPT2') S\nGROUP BY S.BLOCKS",
         "Blocks Allocated, Blocks Used, % Blocks Used", 1},
        {"report: dependents to recompile",
         "Select AD.OWNER, AD.NAME, AD.TYPE\nFrom sys.DBA_DEPENDENCIES AD, SYS.DBA_OBJECTS AO\n"
         "where  AD.REFERENCED_OWNER = 'APP'\nAND    AD.REFERENCED_NAME = 'DEPT2'\nAND    AO.OWNER = AD.OWNER\n"
         "AND    AO.OBJECT_NAME = AD.NAME\nAND    AO.OBJECT_TYPE = AD.TYPE\nORDER BY AD.TYPE, AD.NAME",
         "OWNER, NAME, TYPE", 1},
        {"report: objects depending on a table",
         "select owner, name, type, dependency_type\nfrom   sys.DBA_dependencies\n"
         "where  referenced_owner = 'APP'\nand    referenced_name = 'DEPT2'\nand    referenced_type = 'TABLE'\n"
         "order by owner, name",
         "OWNER, NAME, TYPE, DEPENDENCY_TYPE", 1},
        {"report: objects a view references (ALL_)",
         "select referenced_owner, referenced_name, referenced_type, referenced_link_name\n"
         "from   sys.ALL_dependencies\nwhere  owner = 'APP'\nand    name = 'DEPT2_V'\nand    type = 'VIEW'\n"
         "order by referenced_owner, referenced_name",
         "REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE, REFERENCED_LINK_NAME", 1},
        {"report: grant statements of a grantee",
         "select 'GRANT ' || privilege || ' ON ' || owner || '.' || table_name || ' TO ' || grantee ||\n"
         "       decode(grantable, 'YES', ' WITH GRANT OPTION') || chr(13) || chr(10) || '/' || chr(13) || chr(10)\n"
         "from   sys.DBA_TAB_PRIVS\nwhere  grantee = 'SCOTT'\nunion all\n"
         "select 'GRANT ' || privilege || ' TO ' || grantee ||\n"
         "       decode(admin_option, 'YES', ' WITH admin OPTION') || chr(13) || chr(10) || '/' || chr(13) || chr(10)\n"
         "from   sys.DBA_sys_PRIVS\nwhere  grantee = 'SCOTT'\nunion all\n"
         "select 'GRANT ' || granted_role || ' TO ' || grantee || chr(13) || chr(10) || '/' || chr(13) || chr(10)\n"
         "from   sys.DBA_ROLE_PRIVS\nwhere  grantee = 'SCOTT'",
         nullptr, 2},
        {"report: default roles of a user",
         "select GRANTED_ROLE from sys.dba_role_privs\nwhere grantee = 'APP'\nAND DEFAULT_ROLE = 'YES'", "GRANTED_ROLE",
         2},
        {"report: max column sizes of a table",
         "Select Max(length(DEPTNO)) DEPTNO, Max(length(DNAME)) DNAME, Max(length(BUDGET)) BUDGET,\n"
         "       Max(length(LOC)) LOC\nFrom APP.DEPT2",
         "DEPTNO, DNAME, BUDGET, LOC", 1},
        {"report: row statistics of a table",
         "select avg(nvl(vsize(DEPTNO), 0) + nvl(vsize(DNAME), 0) + nvl(vsize(BUDGET), 0) + nvl(vsize(LOC), 0)) "
         "avg_row_length,\n"
         "       max(nvl(vsize(DEPTNO), 0) + nvl(vsize(DNAME), 0) + nvl(vsize(BUDGET), 0) + nvl(vsize(LOC), 0)) "
         "max_row_length,\n"
         "       min(nvl(vsize(DEPTNO), 0) + nvl(vsize(DNAME), 0) + nvl(vsize(BUDGET), 0) + nvl(vsize(LOC), 0)) "
         "min_row_length,\n"
         "       variance(nvl(vsize(DEPTNO), 0) + nvl(vsize(DNAME), 0) + nvl(vsize(BUDGET), 0) + nvl(vsize(LOC), 0)) "
         "variance,\n"
         "       stddev(nvl(vsize(DEPTNO), 0) + nvl(vsize(DNAME), 0) + nvl(vsize(BUDGET), 0) + nvl(vsize(LOC), 0)) "
         "std_deviation,\n       count(*) row_count\nfrom APP.DEPT2",
         "AVG_ROW_LENGTH, MAX_ROW_LENGTH, MIN_ROW_LENGTH, VARIANCE, STD_DEVIATION, ROW_COUNT", 1},
    });
}

// "Show Next Value" moves the sequence, so it runs on one of its own rather
// than on the application's.
TEST(ToolQueries, SchemaBrowserSequenceValues) {
    // The sequence lives in SYSTEM's schema, so EMP2_SEQ, whose properties the explorer checks
    // read, is left untouched.
    Result made = toolQuerySession().run("CREATE SEQUENCE system.browser_seq START WITH 7");
    // Any result other than success or code 955 stops the test here, since the two queries below
    // need the sequence.
    ASSERT_TRUE(made.rc == OCI_SUCCESS || made.code == 955) << made.message;
    // The order matters: both queries run on the same SYSTEM session, and CURRVAL has a value in a
    // session only after NEXTVAL has been taken there.
    checkToolQueries({
        {"sequence: next value", "Select SYSTEM.BROWSER_SEQ.Nextval From Dual", "NEXTVAL", 1},
        {"sequence: current value", "Select SYSTEM.BROWSER_SEQ.Currval From Dual", "CURRVAL", 1},
    });
}

// The values the browser acts on: constraint kinds drive the drawing and the
// commands, the index count report sorts by its count.
TEST(ToolQueries, SchemaBrowserValues) {
    // Only EMP2's constraints, ordered by name so both foreign keys come before PK_EMP2; DECODE
    // maps the type letters to the words the browser shows.
    auto rows = rowsOf(
        "Select constraint_name, table_name,\n"
        "       decode(constraint_type, 'C', 'Check', 'R', 'Foreign Key', 'P', 'Primary Key', 'U', 'Unique',\n"
        "              'Other') constraint_type, status\n"
        "From   sys.DBA_constraints\nwhere  owner = 'APP'\nand    table_name = 'EMP2'\nOrder By 1");
    std::vector<std::string> seen;
    // Each entry joins name, decoded kind and status; the table name in r[1] is left out because
    // it is EMP2 for every row.
    for (const auto& r : rows) seen.push_back(r[0] + " " + r[2] + " " + r[3]);
    // EMP2 declares no NOT NULL column, so no generated check constraint joins the three named
    // ones.
    EXPECT_EQ(seen, (std::vector<std::string>{"FK_EMP2_DEPT Foreign Key ENABLED", "FK_MGR Foreign Key ENABLED",
                                              "PK_EMP2 Primary Key ENABLED"}));

    // The IN list keeps only three tables whose indexes the fixture fully defines; ordering by
    // count then name gives CODES with PK_CODES, DEPT2 with PK_DEPT2 and UQ_DNAME, and EMP2 with
    // PK_EMP2, EMP2_DEPT_IX and EMP2_NAME_UX.
    rows = rowsOf(
        "select   T.TABLE_NAME, COUNT(I.TABLE_NAME) INDEX_COUNT\nfrom     ALL_TABLES T, ALL_INDEXES I\n"
        "where    T.OWNER = I.TABLE_OWNER (+)\nand      T.TABLE_NAME = I.TABLE_NAME (+)\n"
        "and      T.OWNER = 'APP'\nand      T.TABLE_NAME in ('CODES', 'DEPT2', 'EMP2')\n"
        "group by T.TABLE_NAME\norder by 2,1");
    // seen is reused, so it is emptied before the second query's entries.
    seen.clear();
    // Joins name and count as "NAME=count", e.g. "DEPT2=2".
    for (const auto& r : rows) seen.push_back(r[0] + "=" + r[1]);
    // CODES is index-organized: its primary key index is its only index.
    EXPECT_EQ(seen, (std::vector<std::string>{"CODES=1", "DEPT2=2", "EMP2=3"}));

    // APP was created with QUOTA UNLIMITED ON users; the DECODE turns the -1 limit into the word
    // the quota report shows.
    rows = rowsOf(
        "select   USERNAME, DECODE(MAX_BYTES, -1, 'Unlimited', MAX_BYTES) MAX_BYTES\n"
        "from     sys.dba_ts_quotas\nwhere    tablespace_name = 'USERS'\nand username = 'APP'");
    // ASSERT stops the test before rows[0] would be read from an empty result.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "Unlimited");

    // Three blocks' worth of rows cannot use more blocks than are allocated.
    rows = rowsOf(
        "SELECT S.BLOCKS, COUNT(DISTINCT(DBMS_ROWID.ROWID_BLOCK_NUMBER(T.ROWID))) used\n"
        "FROM APP.DEPT2 T, (SELECT SUM(BLOCKS) BLOCKS FROM SYS.DBA_SEGMENTS\n"
        "                   WHERE OWNER = 'APP' AND SEGMENT_NAME = 'DEPT2') S\nGROUP BY S.BLOCKS");
    // The subquery sums DEPT2's segment blocks into one value, so grouping by it yields exactly
    // one row.
    ASSERT_EQ(rows.size(), 1u);
    // DEPT2 holds two rows, so at least one distinct block number is counted; std::stoi parses the
    // cells, which come back as text.
    EXPECT_GE(std::stoi(rows[0][1]), 1);
    // Used and allocated blocks are compared as integers; compared as strings, "10" would rank
    // below "9".
    EXPECT_LE(std::stoi(rows[0][1]), std::stoi(rows[0][0]));
}

// ---------------------------------------------------------------------------
// The estimate and duplicate-value dialogs read the table's and index's shape.

TEST(ToolQueries, BrowserSpaceTools) {
    // Minimums from the fixture: DEPT2 has four columns and EMP2 six; EMP2_DEPT_IX indexes two;
    // the two DEPT2 rows come back with their row ids; the UNION of two counts gives one row per
    // table name. The duplicate checks expect none, because EMP2's two rows differ in their
    // (DEPTNO, MGR) pair and in salary.
    checkToolQueries({
        {"estimate: block size", "select value\nfrom   sys.v_$parameter\nwhere  name = 'db_block_size'", "VALUE", 1},
        {"estimate: table transaction slots and free space",
         "select ini_trans, pct_free\nfrom   sys.DBA_tables\nwhere  owner = 'APP'\nand    table_name = 'DEPT2'",
         "INI_TRANS, PCT_FREE", 1},
        {"estimate: table column sizes",
         "select data_type, data_length, data_precision\nfrom   sys.DBA_tab_columns\nwhere  owner = 'APP'\n"
         "and    table_name = 'DEPT2'\norder by column_id",
         "DATA_TYPE, DATA_LENGTH, DATA_PRECISION", 4},
        {"estimate: index transaction slots and free space",
         "select ini_trans, pct_free\nfrom   sys.DBA_indexes\nwhere  owner = 'APP'\nand    index_name = 'EMP2_DEPT_IX'",
         "INI_TRANS, PCT_FREE", 1},
        {"estimate: index column sizes",
         "select column_length\nfrom   sys.DBA_ind_columns\nwhere  index_owner = 'APP'\n"
         "and    index_name = 'EMP2_DEPT_IX'\norder by column_position",
         "COLUMN_LENGTH", 2},
        {"duplicates: columns to choose from",
         "select column_id, column_name, data_type\nfrom   sys.dba_tab_columns\nwhere  owner = 'APP'\n"
         "and    table_name = 'EMP2'\norder by column_id",
         "COLUMN_ID, COLUMN_NAME, DATA_TYPE", 6},
        {"duplicates: grouped values",
         "Select DEPTNO, MGR, count(*)\nfrom APP.EMP2\nGroup By DEPTNO, MGR\nHaving count(*) > 1", "DEPTNO, MGR, COUNT(*)",
         0},
        {"duplicates: whole rows",
         "Select T1.EMPNO, T1.ENAME, T1.HIRED, T1.SAL, T1.DEPTNO, T1.MGR, T1.ROWID\nfrom APP.EMP2 T1\n"
         "Where Exists (Select 'x' from APP.EMP2 T2\nWhere T1.SAL = T2.SAL\nAnd T1.ROWID <> T2.ROWID)\n"
         "-- To delete all but one of each duplicate row, \n-- change the first line to 'Delete'\n"
         "-- and change the '<>' to '>' (keeps first duplicate)\n--                     or '<' (keeps last duplicate)",
         "EMPNO, ENAME, HIRED, SAL, DEPTNO, MGR, ROWID", 0},
        {"edit data: all columns with the row id",
         "Select DEPTNO, DNAME, BUDGET, LOC, Rowid\nFrom APP.DEPT2", "DEPTNO, DNAME, BUDGET, LOC, ROWID", 2},
        {"count records with an index hint",
         "-- The hints tell the optimizer to do index scans instead of table scans\n"
         "Select /*+ INDEX (DEPT2 PK_DEPT2) */ 'DEPT2' Table_name, count(*) Record_count From APP.DEPT2\nUnion\n"
         "Select /*+ INDEX (EMP2 PK_EMP2) */ 'EMP2' Table_name, count(*) Record_count From APP.EMP2",
         "TABLE_NAME, RECORD_COUNT", 2},
    });
    // The estimate dialog computes with the block size, so the instance must run with 8192-byte
    // blocks; the cell is compared as text.
    EXPECT_EQ(firstColumn("select value from sys.v_$parameter where name = 'db_block_size'"),
              std::vector<std::string>{"8192"});
}

// ---------------------------------------------------------------------------
// Schema comparison: each side's datasets with the side's view prefix.

TEST(ToolQueries, SchemaComparison) {
    // Minimums from the fixture: DEPT2, EMP2, CODES and SALES give 4 + 6 + 2 + 2 = 14 columns; the
    // six named indexes cover the five asked for; the eight named constraints pass the SYS_
    // filter, and the ALL_ list keeps the generated NOT NULL on DNAME too, making 9. The doubled
    // backslashes reach Oracle as single ones, so the underscore after SYS matches only itself.
    checkToolQueries({
        {"compare: schema list", "select distinct owner\nFrom Sys.DBA_Objects\norder by 1", "OWNER", 4},
        {"compare: schema list (ALL_)", "select distinct owner\nFrom Sys.ALL_Objects\norder by 1", "OWNER", 4},
        {"compare: objects",
         "select object_type, Object_name\nFrom Sys.DBA_Objects\nwhere owner ='APP'\norder by object_type, object_name",
         "OBJECT_TYPE, OBJECT_NAME", 10},
        {"compare: columns", "select *\nFrom Sys.DBA_Tab_Columns\nwhere owner ='APP'\norder by table_name, column_id",
         kTabColumnsCols, 14},
        {"compare: columns (ALL_)",
         "select *\nFrom Sys.ALL_Tab_columns\nwhere owner ='APP'\norder by table_name, column_id", kTabColumnsCols, 14},
        {"compare: tables", "select *\nFrom Sys.DBA_Tables\nwhere owner ='APP'\norder by table_name", nullptr, 3},
        {"compare: indexes", "select *\nFrom Sys.ALL_Indexes\nwhere owner ='APP'\norder by index_name", nullptr, 5},
        {"compare: constraints without generated names",
         "select *\nFrom Sys.DBA_Constraints\nwhere owner ='APP'\nAnd Constraint_name not like 'SYS\\_%' escape '\\'\n"
         "order by table_name",
         kConstraintsCols, 8},
        {"compare: constraints (ALL_)",
         "select *\nFrom Sys.ALL_Constraints\nwhere owner ='APP'\n\norder by table_name", kConstraintsCols, 9},
        {"compare: source of a package",
         "select text, line\nFrom Sys.DBA_Source\nwhere  owner = 'APP'\nand    name = 'EMP2_PKG'\n"
         "and    type = 'PACKAGE BODY'\norder by line",
         "TEXT, LINE", 0},
        {"compare: views", "select *\nFrom Sys.DBA_Views\nwhere owner ='APP'\norder by view_name",
         "OWNER, VIEW_NAME, TEXT_LENGTH, TEXT, TYPE_TEXT_LENGTH, TYPE_TEXT, OID_TEXT_LENGTH, OID_TEXT, "
         "VIEW_TYPE_OWNER, VIEW_TYPE",
         1},
    });
}

// Generated constraint names are left out, a user's name that merely starts
// with SYS and one more character is not.
TEST(ToolQueries, SchemaComparisonExcludesOnlyGeneratedNames) {
    // Without the escape the underscore would match any character, and SYSX_CODE_CK, a user-chosen
    // name, would be dropped with the generated ones.
    auto kept = firstColumn(
        "select constraint_name\nFrom Sys.DBA_Constraints\nwhere owner ='APP'\n"
        "And Constraint_name not like 'SYS\\_%' escape '\\'\norder by 1");
    // SYSX_CODE_CK must survive the filter.
    EXPECT_NE(std::find(kept.begin(), kept.end(), "SYSX_CODE_CK"), kept.end());
    // substr(0, 4) of a name shorter than four characters returns the whole name, so the check
    // does not throw.
    for (const auto& name : kept) EXPECT_NE(name.substr(0, 4), "SYS_") << name;
    // The NOT NULL check on DNAME has a generated name.
    auto generated = firstColumn(
        "select constraint_name from Sys.DBA_Constraints where owner = 'APP' and table_name = 'DEPT2' "
        "and constraint_name like 'SYS\\_%' escape '\\'");
    // ASSERT before indexing; exactly one generated name may exist on DEPT2.
    ASSERT_EQ(generated.size(), 1u);
    // Only the SYS_C prefix is checked, since the rest of a generated name is chosen by the
    // database.
    EXPECT_EQ(generated[0].substr(0, 5), "SYS_C");
}

// ---------------------------------------------------------------------------
// Database search: source text and column names.

TEST(ToolQueries, DatabaseSearch) {
    // DEPTNO appears in DEPT2, EMP2 and DEPT2_V, giving the three rows of the '%dept%' search; the
    // fixture creates no code objects, so the source searches only have to run and describe OWNER,
    // NAME, TYPE, LINE, TEXT.
    checkToolQueries({
        {"search: source, case-insensitive",
         "SELECT * FROM SYS.DBA_SOURCE\nWHERE OWNER like  'APP'\nand lower(text) like '%emp%'\n"
         "And type in ('FUNCTION','PROCEDURE','PACKAGE','PACKAGE BODY','TYPE','TYPE BODY')\norder by 1",
         "OWNER, NAME, TYPE, LINE, TEXT", 0},
        {"search: source (ALL_), every schema, sorted",
         "SELECT * FROM SYS.ALL_SOURCE\nWHERE OWNER like  '%'\nand text like '%Emp%'\n"
         "And type in ('PACKAGE','PACKAGE BODY')\nOrder by 4 Desc",
         "OWNER, NAME, TYPE, LINE, TEXT", 0},
        {"search: column names",
         "select tc.owner, tc.table_name, o.OBJECT_TYPE, \n       tc.COLUMN_NAME, tc.data_type, tc.column_id,\n"
         "       tc.data_length, tc.data_precision, tc.nullable\n"
         "from sys.DBA_tab_columns tc, sys.DBA_objects o\nwhere  o.owner = tc.owner\n"
         "and    o.object_name = tc.table_name\nand    o.owner like 'APP'\n"
         "and lower(tc.column_name) like '%dept%'\nAnd o.object_type in ('TABLE','VIEW')\norder by tc.column_id",
         "OWNER, TABLE_NAME, OBJECT_TYPE, COLUMN_NAME, DATA_TYPE, COLUMN_ID, DATA_LENGTH, DATA_PRECISION, NULLABLE",
         3},
        {"search: column names (ALL_), case-sensitive, sorted",
         "select tc.owner, tc.table_name, o.OBJECT_TYPE, \n       tc.COLUMN_NAME, tc.data_type, tc.column_id,\n"
         "       tc.data_length, tc.data_precision, tc.nullable\n"
         "from sys.ALL_tab_columns tc, sys.ALL_objects o\nwhere  o.owner = tc.owner\n"
         "and    o.object_name = tc.table_name\nand    o.owner like '%'\nand tc.column_name like 'EMPNO'\n"
         "And o.object_type in ('TABLE')\nOrder by 2 Desc",
         "OWNER, TABLE_NAME, OBJECT_TYPE, COLUMN_NAME, DATA_TYPE, COLUMN_ID, DATA_LENGTH, DATA_PRECISION, NULLABLE",
         2},
    });
    // Case: an upper-case dictionary never matches a lower-case pattern.
    EXPECT_TRUE(rowsOf("select tc.column_name from sys.DBA_tab_columns tc, sys.DBA_objects o\n"
                       "where o.owner = tc.owner and o.object_name = tc.table_name and o.owner like 'APP'\n"
                       "and tc.column_name like 'deptno' And o.object_type in ('TABLE')")
                    .empty());
    // lower() on the dictionary side with a lower-case pattern and no wildcards matches exactly
    // DEPTNO; ordered by name, the two tables and the view come back as DEPT2, DEPT2_V, EMP2.
    auto rows = rowsOf(
        "select tc.table_name, o.object_type from sys.DBA_tab_columns tc, sys.DBA_objects o\n"
        "where o.owner = tc.owner and o.object_name = tc.table_name and o.owner like 'APP'\n"
        "and lower(tc.column_name) like 'deptno' And o.object_type in ('TABLE','VIEW')\norder by 1");
    std::vector<std::string> seen;
    // Each entry is table name and object type, e.g. "DEPT2_V VIEW".
    for (const auto& r : rows) seen.push_back(r[0] + " " + r[1]);
    EXPECT_EQ(seen, (std::vector<std::string>{"DEPT2 TABLE", "DEPT2_V VIEW", "EMP2 TABLE"}));
}

// ---------------------------------------------------------------------------
// Object privileges: lists of grantees and objects, the grants of an object
// and of a grantee.

TEST(ToolQueries, ObjectPrivileges) {
    // Minimums from the fixture: SCOTT's SELECT and UPDATE on DEPT2 give two grants; APP_READER
    // holds only SELECT on EMP2; the listed object types give at least six APP objects. The
    // trailing newlines some statements carry are sent as they are and must still parse.
    checkToolQueries({
        {"privileges: users", "Select username from sys.DBA_users order by username", "USERNAME", 4},
        {"privileges: users (ALL_)", "Select username from sys.ALL_users order by username", "USERNAME", 4},
        {"privileges: roles", "Select * from sys.DBA_roles order by 1", "ROLE, PASSWORD_REQUIRED", 4},
        {"privileges: objects of a schema",
         "Select Object_name from sys.DBA_objects\n"
         "Where object_type in ('TABLE','VIEW','SYNONYM','LIBRARY','FUNCTION','PROCEDURE','PACKAGE')\n"
         "And Owner = 'APP'",
         "OBJECT_NAME", 5},
        {"privileges: grants on an object",
         "Select * from sys.dba_tab_privs\nwhere owner = 'APP'\nand table_name = 'DEPT2'\n\n\n\n\n\n",
         "GRANTEE, OWNER, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE", 2},
        {"privileges: grants on an object, sorted",
         "Select * from sys.dba_tab_privs\nwhere owner = 'APP'\nand table_name = 'DEPT2'\nOrder by 5 desc", nullptr, 2},
        {"privileges: objects to grant on",
         "Select owner, object_name, object_type\nfrom sys.dba_objects\nwhere owner LIKE 'APP'\n"
         "and object_type in ('FUNCTION','LIBRARY','PACKAGE','PROCEDURE','SYNONYM','SEQUENCE','TABLE','VIEW')\n"
         "order by owner, object_type, object_name\n\n\n",
         "OWNER, OBJECT_NAME, OBJECT_TYPE", 6},
        {"privileges: objects to grant on, sorted",
         "Select owner, object_name, object_type\nfrom sys.dba_objects\nwhere owner LIKE 'APP'\n"
         "and object_type in ('TABLE')\nOrder by 2 Desc",
         "OWNER, OBJECT_NAME, OBJECT_TYPE", 3},
        {"privileges: grants to a grantee",
         "Select owner, table_name, privilege, Grantor\nfrom sys.dba_tab_privs\nwhere grantee = 'APP_READER'\n"
         "order by owner, table_name, privilege\n\n",
         "OWNER, TABLE_NAME, PRIVILEGE, GRANTOR", 1},
    });
    // Order by 5 sorts on PRIVILEGE, the fifth column of DBA_TAB_PRIVS, so SELECT comes before
    // UPDATE.
    auto rows = rowsOf(
        "Select * from sys.dba_tab_privs\nwhere owner = 'APP'\nand table_name = 'DEPT2'\nOrder by 5");
    std::vector<std::string> seen;
    // Cells 0, 3, 4 and 5 are grantee, grantor, privilege and grantable, following the column list
    // checked above; OWNER and TABLE_NAME are fixed by the WHERE clause.
    for (const auto& r : rows) seen.push_back(r[0] + " " + r[3] + " " + r[4] + " " + r[5]);
    // APP is the grantor because APP issued both grants, and WITH GRANT OPTION shows as YES.
    EXPECT_EQ(seen, (std::vector<std::string>{"SCOTT APP SELECT YES", "SCOTT APP UPDATE YES"}));
    // Of APP's objects, PUBLIC holds only SELECT on DEPT2_V.
    rows = rowsOf("Select owner, table_name, privilege, Grantor from sys.dba_tab_privs where grantee = 'PUBLIC' "
                  "and owner = 'APP' order by owner, table_name, privilege");
    // ASSERT before rows[0] is compared.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"APP", "DEPT2_V", "SELECT", "APP"}));
}

// ---------------------------------------------------------------------------
// Tree explorer: the level-by-level statements with the explorer's prefix.

TEST(ToolQueries, TreeExplorer) {
    // Minimums from the fixture: DEPT2 has two check-type constraints, CK_BUDGET and the generated
    // NOT NULL on DNAME; EMP2 has two foreign keys and three indexes; PK_DEPT2 covers DEPTNO
    // alone; FK_MGR is the one key referring to EMP2; DEPT2 has four columns. The
    // column-with-comment query selects * from two views, so its expected list is the column
    // view's list followed by the comment view's four. Trigger and source queries expect no rows
    // because the fixture creates no trigger or package.
    checkToolQueries({
        {"explorer: objects of a kind",
         "select object_name synonym_name, object_name, owner object_owner, status\nFrom sys.DBA_objects\n"
         "where owner = 'APP'\nand object_type = 'TABLE'\norder by 1",
         "SYNONYM_NAME, OBJECT_NAME, OBJECT_OWNER, STATUS", 3},
        {"explorer: constraints of a kind",
         "select constraint_name\nFrom sys.DBA_Constraints\nwhere table_name = 'DEPT2'\nand owner = 'APP'\n"
         "and constraint_type = 'C'\norder by constraint_name",
         "CONSTRAINT_NAME", 2},
        {"explorer: foreign keys with their parents",
         "select c2.table_name r_table_name, c1.constraint_name\n"
         "From sys.DBA_Constraints c1, sys.DBA_Constraints c2\nwhere c1.table_name = 'EMP2'\nand c1.owner = 'APP'\n"
         "and c1.constraint_type = 'R'\nand c2.owner = c1.r_owner\nand c2.constraint_name = c1.r_constraint_name\n"
         "and c2.constraint_type in ('P', 'U')\norder by c2.table_name, c1.constraint_name",
         "R_TABLE_NAME, CONSTRAINT_NAME", 2},
        {"explorer: constraint columns",
         "select column_name\nFrom sys.ALL_Cons_Columns\nwhere owner = 'APP'\nand table_name = 'DEPT2'\n"
         "and constraint_name = 'PK_DEPT2'\norder by position",
         "COLUMN_NAME", 1},
        {"explorer: triggers of a table",
         "select t.owner trigger_owner, t.trigger_name , t.trigger_type, t.triggering_event, 'VALID' status\n"
         "From sys.DBA_triggers t\nwhere t.table_name = 'EMP2'\nand t.table_owner = 'APP'\norder by trigger_name",
         "TRIGGER_OWNER, TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, STATUS", 0},
        {"explorer: what an object references",
         "select distinct referenced_type, referenced_owner, referenced_name\nFrom sys.DBA_dependencies\n"
         "where owner = 'APP'\nand name = 'DEPT2_V'\nand type ='VIEW'\n"
         "and referenced_type in ('TABLE', 'VIEW', 'FUNCTION', 'PROCEDURE', 'PACKAGE', 'PACKAGE BODY', 'SEQUENCE', "
         "'TRIGGER', 'TYPE', 'TYPE BODY')\norder by referenced_type, referenced_owner, referenced_name",
         "REFERENCED_TYPE, REFERENCED_OWNER, REFERENCED_NAME", 1},
        {"explorer: what references an object",
         "select distinct type, owner, name\nFrom sys.ALL_dependencies\nwhere referenced_owner = 'APP'\n"
         "and referenced_name = 'DEPT2'\nand referenced_type ='TABLE'\norder by type, owner, name",
         "TYPE, OWNER, NAME", 1},
        {"explorer: indexes of a table",
         "select owner, index_name\nFrom sys.DBA_Indexes\nwhere table_name = 'EMP2'\nand table_owner = 'APP'\n"
         "order by index_name",
         "OWNER, INDEX_NAME", 3},
        {"explorer: index columns",
         "select column_name\nFrom sys.DBA_Ind_columns\nwhere table_owner = 'APP'\nand table_name = 'EMP2'\n"
         "and index_owner = 'APP'\nand index_name = 'EMP2_DEPT_IX'\norder by column_position",
         "COLUMN_NAME", 2},
        {"explorer: foreign keys referring to a table",
         "select table_name, constraint_name\nFrom sys.DBA_Constraints\nwhere r_owner = 'APP'\n"
         "and constraint_type = 'R'\nand r_constraint_name in\n(\n"
         "   select constraint_name from sys.DBA_constraints\n   where constraint_type in ('P', 'U')\n"
         "   and table_name = 'EMP2'\n   and owner = 'APP'\n )\norder by table_name, constraint_name",
         "TABLE_NAME, CONSTRAINT_NAME", 1},
        {"explorer: columns of a table",
         "select *\nFrom sys.DBA_tab_columns\nwhere table_name = 'DEPT2'\nand owner = 'APP'\norder by column_id",
         kTabColumnsCols, 4},
        {"explorer: sequence properties",
         "select * from sys.DBA_sequences\nwhere sequence_owner = 'APP'\nand sequence_name = 'EMP2_SEQ'",
         "SEQUENCE_OWNER, SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, "
         "LAST_NUMBER",
         1},
        {"explorer: index properties",
         "select * from sys.DBA_indexes\nwhere owner = 'APP'\nand index_name = 'EMP2_DEPT_IX'", nullptr, 1},
        {"explorer: constraint properties",
         "select * from sys.DBA_constraints\nwhere owner = 'APP'\nand constraint_name = 'PK_DEPT2'", kConstraintsCols,
         1},
        {"explorer: object properties",
         "select * from sys.DBA_objects\nwhere owner = 'APP'\nand object_name = 'DEPT2_V'\nand object_type = 'VIEW'",
         nullptr, 1},
        {"explorer: column with its comment",
         "select * from sys.DBA_tab_columns c,  sys.DBA_col_comments m\nwhere c.owner = 'APP'\n"
         "and c.table_name = 'DEPT2'\nand c.column_name = 'BUDGET'\nand m.owner = c.owner\n"
         "and m.table_name = c.table_name\nand m.column_name = c.column_name",
         (std::string(kTabColumnsCols) + ", OWNER, TABLE_NAME, COLUMN_NAME, COMMENTS").c_str(), 1},
        {"explorer: source of a code object",
         "select text from sys.DBA_source\nwhere owner = 'APP'\nand name = 'EMP2_PKG'\nand type = 'PACKAGE'\n"
         "order by line",
         "TEXT", 0},
        {"explorer: trigger text",
         "select description, when_clause, trigger_body from sys.DBA_triggers\nwhere owner = 'APP'\n"
         "and trigger_name = 'EMP2_BIR'",
         "DESCRIPTION, WHEN_CLAUSE, TRIGGER_BODY", 0},
        {"explorer: check condition",
         "select search_condition from sys.DBA_constraints\nwhere owner = 'APP'\nand constraint_name = 'CK_BUDGET'",
         "SEARCH_CONDITION", 1},
    });
    // Two foreign keys of EMP2: one to DEPT2, one to itself.
    auto rows = rowsOf(
        "select c2.table_name r_table_name, c1.constraint_name\n"
        "From sys.DBA_Constraints c1, sys.DBA_Constraints c2\nwhere c1.table_name = 'EMP2'\nand c1.owner = 'APP'\n"
        "and c1.constraint_type = 'R'\nand c2.owner = c1.r_owner\nand c2.constraint_name = c1.r_constraint_name\n"
        "and c2.constraint_type in ('P', 'U')\norder by c2.table_name, c1.constraint_name");
    std::vector<std::string> seen;
    // Shown as the explorer labels a foreign key, key name then parent table in brackets; ordering
    // by parent table puts DEPT2 before EMP2.
    for (const auto& r : rows) seen.push_back(r[1] + "  (" + r[0] + ")");
    EXPECT_EQ(seen, (std::vector<std::string>{"FK_EMP2_DEPT  (DEPT2)", "FK_MGR  (EMP2)"}));
    // SEARCH_CONDITION holds the check as written in the CREATE TABLE, lower case included.
    EXPECT_EQ(firstColumn("select search_condition from sys.DBA_constraints where owner = 'APP' "
                          "and constraint_name = 'CK_BUDGET'"),
              std::vector<std::string>{"budget >= 0"});
    // A view's references and the table's dependents, both ways round.
    rows = rowsOf(
        "select distinct referenced_type, referenced_owner, referenced_name\nFrom sys.DBA_dependencies\n"
        "where owner = 'APP'\nand name = 'DEPT2_V'\nand type ='VIEW'\n"
        "and referenced_type in ('TABLE', 'VIEW', 'FUNCTION', 'PROCEDURE', 'PACKAGE', 'PACKAGE BODY', 'SEQUENCE', "
        "'TRIGGER', 'TYPE', 'TYPE BODY')\norder by referenced_type, referenced_owner, referenced_name");
    // DEPT2_V selects from DEPT2 only, so exactly one referenced object is listed.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"TABLE", "APP", "DEPT2"}));
    rows = rowsOf("select distinct type, owner, name\nFrom sys.DBA_dependencies\nwhere referenced_owner = 'APP'\n"
                  "and referenced_name = 'DEPT2'\nand referenced_type ='TABLE'\norder by type, owner, name");
    // Other dependents of DEPT2 may be listed too, so the test only requires DEPT2_V among them.
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::vector<std::string>{"VIEW", "APP", "DEPT2_V"}), rows.end());
    // The comparison strips blanks from the text and then compares lengths.
    rows = rowsOf("select text, text_length from sys.DBA_views where owner = 'APP' and view_name = 'DEPT2_V'");
    ASSERT_EQ(rows.size(), 1u);
    // TEXT_LENGTH must equal the length of the TEXT cell as returned; to_string makes the count
    // comparable with the text cell.
    EXPECT_EQ(rows[0][1], std::to_string(rows[0][0].size()));
    rows = rowsOf("select c.column_name, m.comments from sys.DBA_tab_columns c,  sys.DBA_col_comments m\n"
                  "where c.owner = 'APP' and c.table_name = 'DEPT2' and c.column_name = 'BUDGET'\n"
                  "and m.owner = c.owner and m.table_name = c.table_name and m.column_name = c.column_name");
    // Joined on owner, table and column, the single BUDGET row carries the COMMENT ON COLUMN text.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "Yearly budget");
}

}  // namespace

namespace {

// A grantee without DBA rights: the windows fall back to the ALL_ views on
// ORA-00942 and see only what was granted (SCOTT holds SELECT and UPDATE on
// APP.DEPT2, PUBLIC holds SELECT on APP.DEPT2_V).
TEST(ToolQueries, SchemaToolsAsGranteeWithoutDba) {
    // Called for its side effect only: the instance and the APP schema, with its grants to SCOTT
    // and PUBLIC, must exist before SCOTT logs on.
    toolQuerySession();
    Connection scott;
    // ASSERT, because every later check runs on this session.
    ASSERT_EQ(scott.logon("SCOTT", "TIGER"), OCI_SUCCESS) << scott.errorText();
    // firstOf runs on SCOTT's session, not the shared SYSTEM one, and returns the first cell of
    // each row.
    auto firstOf = [&scott](const char* sql) {
        Result r = scott.run(sql);
        EXPECT_TRUE(r.rc == OCI_SUCCESS || r.rc == OCI_NO_DATA) << r.message << "\n  " << sql;
        std::vector<std::string> out;
        for (const auto& row : r.rows) out.push_back(row[0]);
        return out;
    };
    for (const char* sql : {"SELECT OBJECT_NAME, STATUS FROM SYS.DBA_OBJECTS WHERE OWNER ='APP'",
                            "Select * from sys.dba_tab_privs where owner = 'APP' and table_name = 'DEPT2'",
                            "SELECT * FROM SYS.DBA_SOURCE WHERE OWNER like '%'"}) {
        // Each DBA_ view must be refused with code 942 rather than return an empty list, since
        // only that code sends the windows to the ALL_ views.
        EXPECT_EQ(scott.run(sql).code, 942) << sql;
    }
    // Of APP's tables SCOTT sees only DEPT2, the one granted to him.
    EXPECT_EQ(firstOf("Select Object_name, Status\nFrom sys.ALL_objects\nwhere owner = 'APP'\n"
                      "and object_type = 'TABLE'\nand object_name not like 'SYS_IOT_OVER_%'\nOrder By object_name Asc"),
              std::vector<std::string>{"DEPT2"});
    // DEPT2 through SCOTT's grant and DEPT2_V through the PUBLIC grant; EMP2 has a DEPTNO column
    // but stays hidden.
    EXPECT_EQ(firstOf("select tc.table_name, o.OBJECT_TYPE\nfrom sys.ALL_tab_columns tc, sys.ALL_objects o\n"
                      "where  o.owner = tc.owner\nand    o.object_name = tc.table_name\nand    o.owner like 'APP'\n"
                      "and lower(tc.column_name) like '%dept%'\nAnd o.object_type in ('TABLE','VIEW')\n"
                      "order by 1"),
              (std::vector<std::string>{"DEPT2", "DEPT2_V"}));
    // PK_EMP2 and PK_CODES belong to tables SCOTT cannot see, so only PK_DEPT2 is listed.
    EXPECT_EQ(firstOf("Select constraint_name From sys.ALL_constraints where owner = 'APP' "
                      "and constraint_name like 'PK%' Order By constraint_name"),
              std::vector<std::string>{"PK_DEPT2"});
    // EMP2's foreign key to DEPT2 is on a table SCOTT may not see.
    EXPECT_TRUE(firstOf("select table_name, constraint_name\nFrom sys.ALL_Constraints\nwhere r_owner = 'APP'\n"
                        "and constraint_type = 'R'\nand r_constraint_name in\n(\n"
                        "   select constraint_name from sys.ALL_constraints\n   where constraint_type in ('P', 'U')\n"
                        "   and table_name = 'DEPT2'\n   and owner = 'APP'\n )\norder by table_name, constraint_name")
                    .empty());
    // Constraint columns of a visible table are listed; UQ_DNAME covers DNAME alone.
    EXPECT_EQ(firstOf("select column_name from sys.ALL_Cons_Columns where owner = 'APP' and table_name = 'DEPT2' "
                      "and constraint_name = 'UQ_DNAME' order by position"),
              std::vector<std::string>{"DNAME"});
    // No privilege on EMP2, so its three indexes stay hidden and the list is empty rather than an
    // error.
    EXPECT_EQ(firstOf("select owner, index_name from sys.ALL_Indexes where table_name = 'EMP2' "
                      "and table_owner = 'APP' order by index_name"),
              std::vector<std::string>{});
    // Both users come back from ALL_USERS although SCOTT holds no grant tied to either account.
    EXPECT_EQ(firstOf("Select username \"User Name\" From sys.ALL_users where username in ('APP', 'SCOTT') "
                      "Order By 1"),
              (std::vector<std::string>{"APP", "SCOTT"}));
}

}  // namespace

namespace {

// The windows' designed statements as they are sent: with their bind
// variables, bound as strings (the export's row count as an integer).
TEST(ToolQueries, SchemaToolsWithBoundValues) {
    // Every case runs on the shared SYSTEM session.
    Connection& c = toolQuerySession();
    // label names the case in failures; values holds name-value pairs bound as text, each name
    // with its colon as in the statement; rows is an exact count, unlike the lower bounds of
    // ToolQuery.
    struct Case {
        const char* label;
        const char* sql;
        std::vector<std::pair<std::string, std::string>> values;
        size_t rows;  // exactly
    };
    // Exact counts from the fixture: APP's one SEQUENCE is EMP2_SEQ; '%2' matches DEPT2 and EMP2;
    // EMP2_NAME_UX belongs to EMP2; DEPT2_V depends on DEPT2; APP_READER is a role with no default
    // roles; EMP2's only grant is to APP_READER; APP's one sequence and one view make two;
    // FK_EMP2_DEPT is the one key referring to DEPT2. :r_owner appears twice in its statement but
    // is listed once.
    const Case cases[] = {
        {"browser object list", "SELECT OBJECT_NAME, STATUS\nFROM   SYS.DBA_OBJECTS\nWHERE  OWNER =:OWN\nAND    OBJECT_TYPE =:OT",
         {{":OWN", "APP"}, {":OT", "SEQUENCE"}}, 1},
        {"browser like filter",
         "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = :owner\nand object_type = :object_type\n"
         "and object_name not like 'SYS_IOT_OVER_%'\nAnd object_name like :object_name\nOrder By object_name Asc",
         {{":owner", "APP"}, {":object_type", "TABLE"}, {":object_name", "%2"}}, 2},
        {"browser links", "Select  l.name, u.name owner_name, l.userid, l.host, l.password\n"
                          "From sys.link$ l, sys.user$ u\nWhere u.name = :uname\nand l.owner# = u.user#\nOrder By 1",
         {{":uname", "APP"}}, 0},
        {"open index", "select distinct table_name\nfrom   sys.DBA_ind_columns\nwhere  index_name = :ind_name",
         {{":ind_name", "EMP2_NAME_UX"}}, 1},
        {"open trigger", "Select o1.name\nfrom   sys.obj$ o1, sys.obj$ o2, sys.trigger$ t\n"
                         "where  t.baseobject = o1.obj#\nand    t.obj# = o2.obj#\nand    o2.name = :t_name",
         {{":t_name", "EMP2_BIR"}}, 0},
        {"compile dependents",
         "Select AD.OWNER, AD.NAME, AD.TYPE\nFrom sys.DBA_DEPENDENCIES AD, SYS.DBA_OBJECTS AO\n"
         "where  AD.REFERENCED_OWNER = :ref_owner\nAND    AD.REFERENCED_NAME = :ref_name\nAND    AO.OWNER = AD.OWNER\n"
         "AND    AO.OBJECT_NAME = AD.NAME\nAND    AO.OBJECT_TYPE = AD.TYPE\nORDER BY AD.TYPE, AD.NAME",
         {{":ref_owner", "APP"}, {":ref_name", "DEPT2"}}, 1},
        {"default roles", "select GRANTED_ROLE from sys.dba_role_privs\nwhere grantee = :gtee\nAND DEFAULT_ROLE = 'YES'",
         {{":gtee", "APP_READER"}}, 0},
        {"comparison source", "select text, line\nFrom Sys.DBA_Source\nwhere  owner = :own_n\nand    name = :obj_n\n"
                              "and    type = :obj_type\norder by line",
         {{":own_n", "APP"}, {":obj_n", "EMP2_PKG"}, {":obj_type", "PACKAGE"}}, 0},
        {"comparison objects", "select object_type, Object_name\nFrom Sys.DBA_Objects\nwhere owner =:own_n\n"
                               "order by object_type, object_name",
         {{":own_n", "SCOTT"}}, 6},
        {"source search", "SELECT * FROM SYS.DBA_SOURCE\nWHERE OWNER like  :owner\nand lower(text) like :text\n"
                          "And type in ('FUNCTION','PROCEDURE')\norder by 1",
         {{":owner", "%"}, {":text", "%emp%"}}, 0},
        {"column search",
         "select tc.owner, tc.table_name, o.OBJECT_TYPE, \n       tc.COLUMN_NAME, tc.data_type, tc.column_id,\n"
         "       tc.data_length, tc.data_precision, tc.nullable\nfrom sys.DBA_tab_columns tc, sys.DBA_objects o\n"
         "where  o.owner = tc.owner\nand    o.object_name = tc.table_name\nand    o.owner like :owner\n"
         "and tc.column_name like :col_name\nAnd o.object_type in ('TABLE','VIEW')\norder by tc.column_id",
         {{":owner", "%"}, {":col_name", "DNAME"}}, 3},
        {"grants on an object", "Select * from sys.dba_tab_privs\nwhere owner = :owner\nand table_name = :tab_name",
         {{":owner", "APP"}, {":tab_name", "EMP2"}}, 1},
        {"objects of an owner", "Select owner, object_name, object_type\nfrom sys.dba_objects\nwhere owner LIKE :owner\n"
                                "and object_type in ('SEQUENCE', 'VIEW')\norder by owner, object_type, object_name",
         {{":owner", "APP"}}, 2},
        {"grants to a grantee", "Select owner, table_name, privilege, Grantor\nfrom sys.dba_tab_privs\n"
                                "where grantee = :owner\norder by owner, table_name, privilege",
         {{":owner", "SCOTT"}}, 2},
        {"explorer objects", "select object_name synonym_name, object_name, owner object_owner, status\n"
                             "From sys.DBA_objects\nwhere owner = :obj_owner\nand object_type = :object_type\norder by 1",
         {{":obj_owner", "APP"}, {":object_type", "VIEW"}}, 1},
        {"explorer foreign keys",
         "select c2.table_name r_table_name, c1.constraint_name\n"
         "From sys.DBA_Constraints c1, sys.DBA_Constraints c2\nwhere c1.table_name = :table_name\nand c1.owner = :owner\n"
         "and c1.constraint_type = :constraint_type\nand c2.owner = c1.r_owner\n"
         "and c2.constraint_name = c1.r_constraint_name\nand c2.constraint_type in ('P', 'U')\n"
         "order by c2.table_name, c1.constraint_name",
         {{":table_name", "EMP2"}, {":owner", "APP"}, {":constraint_type", "R"}}, 2},
        {"explorer referencing keys",
         "select table_name, constraint_name\nFrom sys.DBA_Constraints\nwhere r_owner = :r_owner\n"
         "and constraint_type = 'R'\nand r_constraint_name in\n(\n   select constraint_name from sys.DBA_constraints\n"
         "   where constraint_type in ('P', 'U')\n   and table_name = :r_table_name\n   and owner = :r_owner\n )\n"
         "order by table_name, constraint_name",
         {{":r_owner", "APP"}, {":r_table_name", "DEPT2"}}, 1},
        {"explorer index columns",
         "select column_name\nFrom sys.DBA_Ind_columns\nwhere table_owner = :table_owner\nand table_name = :table_name\n"
         "and index_owner = :index_owner\nand index_name = :index_name\norder by column_position",
         {{":table_owner", "APP"}, {":table_name", "EMP2"}, {":index_owner", "APP"}, {":index_name", "EMP2_DEPT_IX"}},
         2},
        {"explorer referenced by",
         "select distinct type, owner, name\nFrom sys.DBA_dependencies\nwhere referenced_owner = :referenced_owner\n"
         "and referenced_name = :referenced_name\nand referenced_type =:referenced_type\norder by type, owner, name",
         {{":referenced_owner", "APP"}, {":referenced_name", "DEPT2_V"}, {":referenced_type", "VIEW"}}, 0},
    };
    // A failed case is reported with its label and the loop goes on to the next.
    for (const auto& k : cases) {
        std::vector<Bind> binds;
        // Each pair becomes a text bind, so even a LIKE pattern such as %2 is sent as a string
        // value.
        for (const auto& [name, value] : k.values) binds.push_back(Bind::text(name, value));
        // The statements keep their placeholders; the values reach Oracle only through the binds.
        Result r = c.run(k.sql, &binds);
        EXPECT_TRUE(r.rc == OCI_SUCCESS || r.rc == OCI_NO_DATA) << k.label << ": " << r.message;
        // Checked even when the run failed, so a failing case shows both its error and its count
        // under the label.
        EXPECT_EQ(r.rows.size(), k.rows) << k.label;
    }
    // The export's row limit is bound as an integer; with 1, the ROWNUM filter keeps one of EMP2's
    // two rows.
    std::vector<Bind> rowcnt{Bind::integer(":rowcnt", 1)};
    Result r = c.run("Select * from APP.EMP2\nwhere rownum <= :rowcnt", &rowcnt);
    // Exactly one row shows the bound limit was applied.
    EXPECT_EQ(r.rows.size(), 1u) << r.message;
}

}  // namespace

namespace {

// The browser's maintenance commands change what its lists and reports
// show: each statement is followed by the list query that must reflect it.
// A table of SYSTEM's own keeps the application schema as it was.
TEST(ToolQueries, SchemaBrowserListsFollowItsCommands) {
    // The session is the shared SYSTEM one; the steps create only SYSTEM-owned objects and public
    // ones named BROWSER..., leaving APP's schema as other tests expect it.
    Connection& c = toolQuerySession();
    // Results are ignored: these drops clear objects an earlier run may have left and fail
    // unchecked when nothing is there; the synonym goes first, then the table.
    c.run("DROP PUBLIC SYNONYM browser_t");
    c.run("DROP TABLE system.browser_t");
    // Each step pairs a command with the list query the browser would refresh after it.
    const struct {
        const char* command;
        const char* list;
        // An empty string means the list must return no rows.
        const char* expected;  // first column of the list, rows joined by "|"
    } steps[] = {
        {"CREATE TABLE system.browser_t (id NUMBER CONSTRAINT browser_t_pk PRIMARY KEY, note VARCHAR2(20), "
         "extra DATE, CONSTRAINT browser_t_ck CHECK (id > 0))",
         "select table_name from Sys.DBA_TABLES where owner = 'SYSTEM' and table_name = 'BROWSER_T' "
         "and rtrim(ltrim(cache)) = 'Y'",
         ""},
        {"Alter Table SYSTEM.BROWSER_T Cache",
         "select   *\nfrom     Sys.DBA_TABLES\nwhere    owner = 'SYSTEM'\nand      rtrim(ltrim(cache)) = 'Y'\n"
         "and table_name = 'BROWSER_T'",
         "SYSTEM"},
        {"Create public synonym BROWSER_T for SYSTEM.BROWSER_T",
         "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = 'PUBLIC'\nand object_type = 'SYNONYM'\n"
         "And object_name like 'BROWSER%'\nOrder By object_name Asc",
         "BROWSER_T"},
        {"Alter Table SYSTEM.BROWSER_T Disable Constraint BROWSER_T_CK",
         "Select constraint_name from sys.DBA_constraints where owner = 'SYSTEM' and table_name = 'BROWSER_T' "
         "And Status = 'DISABLED'",
         "BROWSER_T_CK"},
        {"Alter Table SYSTEM.BROWSER_T Enable Constraint BROWSER_T_CK",
         "Select constraint_name from sys.DBA_constraints where owner = 'SYSTEM' and table_name = 'BROWSER_T' "
         "And Status = 'DISABLED'",
         ""},
        {"Alter Table SYSTEM.BROWSER_T Drop Column EXTRA",
         "select column_name from sys.dba_tab_columns where owner = 'SYSTEM' and table_name = 'BROWSER_T' "
         "order by column_id",
         "ID|NOTE"},
        {"INSERT INTO system.browser_t VALUES (1, 'one')",
         "Select 'BROWSER_T' , count('x') From SYSTEM.BROWSER_T", "BROWSER_T"},
        {"Truncate Table SYSTEM.BROWSER_T",
         "Select count('x') From SYSTEM.BROWSER_T", "0"},
        {"Analyze Table SYSTEM.BROWSER_T Compute Statistics",
         "select num_rows from sys.DBA_tables where owner = 'SYSTEM' and table_name = 'BROWSER_T'", "0"},
        {"Alter Index SYSTEM.BROWSER_T_PK Rebuild",
         "select i.index_name name, i.status\nFrom SYS.DBA_indexes i\nwhere i.owner = 'SYSTEM'\n"
         "And i.index_name like 'BROWSER%'\nAnd i.Status = 'VALID'",
         "BROWSER_T_PK"},
        {"Drop Public Synonym BROWSER_T",
         "Select Object_name from sys.DBA_objects where owner = 'PUBLIC' and object_name = 'BROWSER_T'", ""},
        {"Drop TABLE SYSTEM.BROWSER_T",
         "Select Object_name from sys.DBA_objects where owner = 'SYSTEM' and object_name like 'BROWSER_T%'", ""},
        {"CREATE TABLESPACE browser_ts DATAFILE 'browser_ts01.dbf' SIZE 1M",
         "Select tablespace_name\nFrom   Sys.DBA_TABLESPACES\nWhere 1=1\nand status = 'ONLINE'\n"
         "and tablespace_name like 'BROWSER%'\nOrder By 1",
         "BROWSER_TS"},
        {"Alter tablespace BROWSER_TS Offline NORMAL",
         "Select tablespace_name\nFrom   Sys.DBA_TABLESPACES\nWhere 1=1\nand status = 'OFFLINE'\n"
         "and tablespace_name like 'BROWSER%'\nOrder By 1",
         "BROWSER_TS"},
        {"Alter tablespace BROWSER_TS Online",
         "Select tablespace_name\nFrom   Sys.DBA_TABLESPACES\nWhere 1=1\nand status = 'OFFLINE'\n"
         "and tablespace_name like 'BROWSER%'\nOrder By 1",
         ""},
        {"Drop Tablespace BROWSER_TS including contents",
         "Select tablespace_name From Sys.DBA_TABLESPACES Where tablespace_name like 'BROWSER%'", ""},
    };
    // Steps depend on their order: the constraint is disabled before it is enabled, the synonym
    // dropped before its table, the tablespace taken offline before online and then dropped. A
    // failing command is reported, but its list is still checked.
    for (const auto& s : steps) {
        Result done = c.run(s.command);
        // Commands may succeed with info; anything else is reported with the command text.
        EXPECT_TRUE(done.rc == OCI_SUCCESS || done.rc == OCI_SUCCESS_WITH_INFO) << s.command << ": " << done.message;
        Result r = c.run(s.list);
        // A list that finds nothing reports no data, which counts as a run.
        EXPECT_TRUE(r.rc == OCI_SUCCESS || r.rc == OCI_NO_DATA) << s.list << ": " << r.message;
        std::string got;
        // Joins the first cells with "|": after the column drop, ID and NOTE give "ID|NOTE"; no
        // rows give "". The select * cache query's first cell is OWNER, hence SYSTEM; after the
        // insert, the literal first column shows the count row exists; truncate then analyze both
        // leave 0.
        for (const auto& row : r.rows) got += (got.empty() ? "" : "|") + row[0];
        // On a mismatch both the command and its list query are shown.
        EXPECT_EQ(got, s.expected) << s.command << "\n  " << s.list;
    }
}

}  // namespace
