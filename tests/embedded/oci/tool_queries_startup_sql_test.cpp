// Queries of the logon, main window, preferences, worksheet, query writer,
// master/detail, DDL extraction and describe windows.
#include <gtest/gtest.h>

#include <string>

#include "tool_queries.h"

using namespace ocitest;

namespace {

// Runs the catalog and dynamic-view statements that the logon, main, worksheet, completion, query
// writer, DDL, code view, describe and plan windows send, on a shared session from
// toolQuerySession, and checks them. Most tests hand checkToolQueries a table of entries, each
// holding a label, the statement text, a comma-separated expected column list or nullptr, and an
// expected row figure. The code view and describe grid first build their statement texts by
// splicing strings, and the describe texts must outlive the entry table that points into them.
// Further tests compare exact row values through rowsOf, run the same filters as bind variables,
// fill and read SYSTEM.Plan_table, and log on as APP and SCOTT to check the ALL_ views without DBA
// rights. The plan test expects the plan table to be absent when it starts and drops it again at
// its end.
TEST(ToolQueries, AccessLayer) {
    // The date query's twelve UNION ALL branches differ only in the month number, so the entry
    // expects 12 rows. Because to_char is given no format mask, each row is the date text under
    // the session's default date format, which the caller can compare in length. The first entry
    // reads from DUAL and expects exactly one row, with no column list checked.
    checkToolQueries({
        {"bytes per character of the database character set", "SELECT LENGTH(CHR(2000000000)) FROM DUAL", nullptr, 1},
        {"longest date text over the twelve months",
         "select to_char(to_date('10-1-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual union all\n"
         "select to_char(to_date('10-2-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual union all\n"
         "select to_char(to_date('10-3-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual union all\n"
         "select to_char(to_date('10-4-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual union all\n"
         "select to_char(to_date('10-5-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual union all\n"
         "select to_char(to_date('10-6-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual union all\n"
         "select to_char(to_date('10-7-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual union all\n"
         "select to_char(to_date('10-8-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual union all\n"
         "select to_char(to_date('10-9-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual union all\n"
         "select to_char(to_date('10-10-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual union all\n"
         "select to_char(to_date('10-11-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual union all\n"
         "select to_char(to_date('10-12-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual",
         nullptr, 12},
    });
}

// Three banner queries step down from the fullest to the plainest. In the first, the count
// subquery has no GROUP BY, so it yields exactly one row, and the cross join with v_$version keeps
// the banner's row count at 1. The user lists expect the same 4 users through DBA_users and
// ALL_users. The EXISTS forms keep only users that own at least one object, which drops the figure
// to 3.
TEST(ToolQueries, MainWindow) {
    checkToolQueries({
        {"banner, clock and partitioning option",
         "Select banner, sysdate, o.pcnt\nfrom sys.v_$version v, (select count(parameter) pcnt\n"
         "from sys.v_$option where parameter = 'Partitioning'\nand value = 'TRUE') o",
         "BANNER,SYSDATE,PCNT", 1},
        {"banner and clock without the option view", "Select banner, sysdate from sys.v_$version", "BANNER,SYSDATE", 1},
        {"clock only", "Select sysdate from dual", "SYSDATE", 1},
        {"user list", "select au.USER_ID, au.USERNAME\nFrom Sys.DBA_users au\nOrder by 2", "USER_ID,USERNAME", 4},
        {"user list through the ALL_ views", "select au.USER_ID, au.USERNAME\nFrom Sys.ALL_users au\nOrder by 2",
         "USER_ID,USERNAME", 4},
        {"user list of object owners",
         "select au.USER_ID, au.USERNAME\nFrom Sys.DBA_users au\nwhere exists (select 'x'\n"
         "From Sys.DBA_objects ao\nwhere ao.owner = au.username)\nOrder by 2",
         "USER_ID,USERNAME", 3},
        {"user list of object owners through the ALL_ views",
         "select au.USER_ID, au.USERNAME\nFrom Sys.ALL_users au\nwhere exists (select 'x'\n"
         "From Sys.ALL_objects ao\nwhere ao.owner = au.username)\nOrder by 2",
         "USER_ID,USERNAME", 3},
        {"object editor user list", "select USER_ID, USERNAME\nFrom Sys.DBA_users\nOrder by 2", "USER_ID,USERNAME", 4},
    });
}

// The C++ literal '%\\%' reaches SQL as '%\%'. With no ESCAPE clause, the backslash is an ordinary
// character, so the NOT LIKE drops machine names that contain a backslash. Together with the null
// filter, this gives 0 rows from the test sessions.
TEST(ToolQueries, NetworkMessages) {
    checkToolQueries({
        {"computers from the sessions",
         "Select distinct machine from sys.v_$session where machine is not null and machine not like '%\\%'",
         "MACHINE", 0},
    });
}

// The DESC lookups exclude PACKAGE BODY and SYNONYM, so a name that exists under several object
// types resolves to the one row the describe needs. The table DEPT2 is looked up through
// DBA_objects and the view DEPT2_V through ALL_objects. The statistics query joins v_$statname to
// v_$sesstat on statistic#, and v_$sesstat to v_$session on sid. It keeps the ten listed names for
// SYSTEM sessions whose upper-cased program matches the pattern, and expects 0 rows.
TEST(ToolQueries, Worksheet) {
    checkToolQueries({
        {"DESC object type lookup",
         "Select object_type from sys.DBA_objects\nwhere owner = 'APP'\n"
         "and object_type not in ('PACKAGE BODY','SYNONYM')\nand object_name = 'DEPT2'",
         "OBJECT_TYPE", 1},
        {"DESC object type lookup through the ALL_ views",
         "Select object_type from sys.ALL_objects\nwhere owner = 'APP'\n"
         "and object_type not in ('PACKAGE BODY','SYNONYM')\nand object_name = 'DEPT2_V'",
         "OBJECT_TYPE", 1},
        {"session statistics",
         "select n.name, s.value\nfrom sys.v_$statname n, sys.v_$sesstat s, sys.v_$session e\n"
         "where n.statistic# = s.statistic#\nand s.sid = e.sid\nand e.username = 'SYSTEM'\n"
         "and upper(e.program) like '%ORVIX%'\n"
         "and n.name in ('physical reads', 'physical writes', 'table scans (short tables)',\n"
         "'table scans (long tables)', 'table scan rows gotten', 'table scan blocks gotten',\n"
         "'table fetch by rowid', 'sorts (memory)', 'sorts (disk)', 'sorts (rows)')\norder by n.statistic#",
         "NAME,VALUE", 0},
    });
}

// Column completion reads SCOTT.EMP's 8 columns in column_id order. The argument queries drop rows
// whose argument_name is null, which in ALL_arguments is a function's returned value. The packaged
// form adds package_name, so a package member is not mixed with a standalone routine of the same
// name. The last entry's UNION of two DUAL literals removes duplicates and yields 2 rows; its
// unquoted alias is reported upper-case as OBJECT_TYPE.
TEST(ToolQueries, CodeCompletion) {
    checkToolQueries({
        {"columns after an alias",
         "select column_name\nfrom sys.DBA_tab_Columns\nwhere  owner ='SCOTT'\nand table_name ='EMP'\n"
         "order by column_id",
         "COLUMN_NAME", 8},
        {"arguments of a stored routine",
         "select   ARGUMENT_NAME, DATA_TYPE\nfrom     sys.ALL_arguments\nwhere    owner       = 'APP'\n"
         "and      object_name = 'RAISE_SAL'\nand      argument_name is not null\nORDER BY POSITION",
         "ARGUMENT_NAME,DATA_TYPE", 0},
        {"arguments of a packaged routine",
         "select   ARGUMENT_NAME, DATA_TYPE\nfrom     sys.ALL_arguments\nwhere    owner       = 'APP'\n"
         "and      object_name = 'HIRE'\nand      argument_name is not null\n"
         "and      package_name = 'EMP_API'\nORDER BY POSITION",
         "ARGUMENT_NAME,DATA_TYPE", 0},
        {"members of a package",
         "SELECT DISTINCT OBJECT_NAME FROM SYS.ALL_ARGUMENTS WHERE OWNER = 'APP' AND PACKAGE_NAME = 'EMP_API'",
         "OBJECT_NAME", 0},
        {"kind of a package member", "Select 'Function' Object_type from dual union select 'Procedure' from dual",
         "OBJECT_TYPE", 2},
    });
}

// The DBA_ and ALL_ object lists expect the same 4 tables and views for APP, because the shared
// session sees both dictionaries alike. The query writer reads EMP2's 6 column names, and the
// master/detail query reads DEPT2's 4 names and types, both ordered by column_id so the grid
// matches the table's column order.
TEST(ToolQueries, QueryWriterAndMasterDetail) {
    checkToolQueries({
        {"tables and views of a schema",
         "select object_name \nfrom sys.DBA_objects\nwhere owner ='APP'\nand object_type in ('TABLE', 'VIEW')",
         "OBJECT_NAME", 4},
        {"tables and views of a schema through the ALL_ views",
         "select object_name \nFrom Sys.ALL_objects\nwhere owner ='APP'\nand object_type in ('TABLE', 'VIEW')",
         "OBJECT_NAME", 4},
        {"query writer columns of a table",
         "Select Column_name from sys.DBA_tab_columns\nWhere owner = 'APP'\nand table_name = 'EMP2'\n"
         "Order By column_id",
         "COLUMN_NAME", 6},
        {"master/detail columns and types",
         "Select Column_name, Data_type from sys.DBA_tab_columns\nWhere owner = 'APP'\n"
         "and table_name = 'DEPT2'\nOrder By column_id",
         "COLUMN_NAME,DATA_TYPE", 4},
    });
}

// Tautologies such as 'x' ='x' and 't' = 't' stand where a table-name filter would be, so the same
// statement shape returns every table of APP (3 rows) or every column of those tables (12 rows).
// The comments entry UNIONs one '(TABLE)' row with DEPT2's 4 column rows for 5 in total. The
// extent sums split APP's 5 segments into 2 tables and 3 indexes. The overflow lookup reuses the
// header's kDbaTablesCols list and expects 0 rows for CODES. For the synonym DDL, owner APP,
// synonym D2 and target APP.DEPT2 with no db link give "CREATE SYNONYM APP.D2 FOR APP.DEPT2".
TEST(ToolQueries, TableDdl) {
    checkToolQueries({
        {"table row", "Select * from SYS.DBA_TABLES\nWhere owner ='APP'\nand table_name ='DEPT2'", nullptr, 1},
        {"all tables of the owner", "Select * from SYS.DBA_TABLES\nWhere owner ='APP'\nand 'x' ='x'", nullptr, 3},
        {"columns",
         "select     table_name, column_name, data_type, data_length, data_precision,\n"
         "data_scale, nullable, data_default\nfrom        sys.DBA_tab_columns\nwhere  owner ='APP'\n"
         "and     table_name ='DEPT2'\norder by  table_name, column_id",
         "TABLE_NAME,COLUMN_NAME,DATA_TYPE,DATA_LENGTH,DATA_PRECISION,DATA_SCALE,NULLABLE,DATA_DEFAULT", 4},
        {"columns of all tables",
         "select     table_name, column_name, data_type, data_length, data_precision,\n"
         "data_scale, nullable, data_default\nfrom        sys.DBA_tab_columns\nwhere  owner ='APP'\n"
         "and 't' = 't'\norder by  table_name, column_id",
         "TABLE_NAME,COLUMN_NAME,DATA_TYPE,DATA_LENGTH,DATA_PRECISION,DATA_SCALE,NULLABLE,DATA_DEFAULT", 12},
        {"comments",
         "select '(TABLE)' COLUMN_NAME, comments\nfrom sys.DBA_tab_comments\nwhere table_name ='DEPT2'\n"
         "and   owner ='APP'\nUNION\nselect column_name, comments\nfrom sys.DBA_col_comments\n"
         "where table_name ='DEPT2'\nand   owner ='APP'",
         "COLUMN_NAME,COMMENTS", 5},
        {"extent sum of one segment",
         "Select  to_char(sum(bytes)) as new_initial, count(1) as seg_count\nFrom    sys.dba_extents\n"
         "Where owner= 'APP'\nand      segment_type = 'TABLE'\nand      segment_name = 'DEPT2'",
         "NEW_INITIAL,SEG_COUNT", 1},
        {"extent sums of the owner's tables and indexes",
         "Select segment_type, segment_name,\nsum(bytes) as new_initial\nFrom sys.dba_extents\n"
         "Where owner= 'APP'\nand segment_type in ('TABLE', 'INDEX')\nGROUP BY segment_type, segment_name",
         "SEGMENT_TYPE,SEGMENT_NAME,NEW_INITIAL", 5},
        {"extent sums of the owner's tables",
         "Select segment_type, segment_name,\nsum(bytes) as new_initial\nFrom sys.dba_extents\n"
         "Where owner= 'APP'\nand segment_type = 'TABLE'\nGROUP BY segment_type, segment_name",
         "SEGMENT_TYPE,SEGMENT_NAME,NEW_INITIAL", 2},
        {"extent sums of the owner's indexes",
         "Select segment_type, segment_name,\nsum(bytes) as new_initial\nFrom sys.dba_extents\n"
         "Where owner= 'APP'\n\nand segment_type = 'INDEX'\nGROUP BY segment_type, segment_name",
         "SEGMENT_TYPE,SEGMENT_NAME,NEW_INITIAL", 3},
        {"partitioned table", "Select *\nFrom sys.dba_part_tables\nwhere owner ='APP'\nand table_name ='SALES'",
         "OWNER,TABLE_NAME,PARTITIONING_TYPE,SUBPARTITIONING_TYPE,PARTITION_COUNT,DEF_SUBPARTITION_COUNT,"
         "PARTITIONING_KEY_COUNT,SUBPARTITIONING_KEY_COUNT,DEF_TABLESPACE_NAME,DEF_PCT_FREE,DEF_PCT_USED,DEF_INI_TRANS,"
         "DEF_MAX_TRANS,DEF_INITIAL_EXTENT,DEF_NEXT_EXTENT,DEF_MIN_EXTENTS,DEF_MAX_EXTENTS,DEF_PCT_INCREASE,"
         "DEF_FREELISTS,DEF_FREELIST_GROUPS,DEF_LOGGING,DEF_BUFFER_POOL",
         1},
        {"table partitions",
         "select *\nfrom sys.dba_tab_partitions\nwhere table_owner ='APP'\nand table_name ='SALES'\n"
         "order by partition_position",
         "TABLE_OWNER,TABLE_NAME,COMPOSITE,PARTITION_NAME,SUBPARTITION_COUNT,HIGH_VALUE,HIGH_VALUE_LENGTH,"
         "PARTITION_POSITION,TABLESPACE_NAME,PCT_FREE,PCT_USED,INI_TRANS,MAX_TRANS,INITIAL_EXTENT,NEXT_EXTENT,"
         "MIN_EXTENT,MAX_EXTENT,PCT_INCREASE,FREELISTS,FREELIST_GROUPS,LOGGING,NUM_ROWS,BLOCKS,EMPTY_BLOCKS,AVG_SPACE,"
         "CHAIN_CNT,AVG_ROW_LEN,SAMPLE_SIZE,LAST_ANALYZED,BUFFER_POOL,GLOBAL_STATS,USER_STATS",
         2},
        {"partition key columns",
         "Select * \nFrom SYS.DBA_PART_KEY_COLUMNS\nwhere owner ='APP'\nand name ='SALES'\norder by column_position",
         "OWNER,NAME,OBJECT_TYPE,COLUMN_NAME,COLUMN_POSITION", 1},
        {"object table", "Select * from sys.DBA_OBJECT_TABLES\nWhere owner = 'APP'\nand table_name ='POINTS'",
         "OWNER,TABLE_NAME,TABLESPACE_NAME,CLUSTER_NAME,IOT_NAME,PCT_FREE,PCT_USED,INI_TRANS,MAX_TRANS,INITIAL_EXTENT,"
         "NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,FREELISTS,FREELIST_GROUPS,LOGGING,BACKED_UP,NUM_ROWS,BLOCKS,"
         "EMPTY_BLOCKS,AVG_SPACE,CHAIN_CNT,AVG_ROW_LEN,AVG_SPACE_FREELIST_BLOCKS,NUM_FREELIST_BLOCKS,DEGREE,INSTANCES,"
         "CACHE,TABLE_LOCK,SAMPLE_SIZE,LAST_ANALYZED,PARTITIONED,IOT_TYPE,OBJECT_ID_TYPE,TABLE_TYPE_OWNER,TABLE_TYPE,"
         "TEMPORARY,SECONDARY,NESTED,BUFFER_POOL,ROW_MOVEMENT,GLOBAL_STATS,USER_STATS,DURATION,SKIP_CORRUPT,MONITORING",
         1},
        {"overflow segment of an index-organized table",
         "Select * from sys.DBA_tables\nWhere owner = 'APP'\nand iot_name ='CODES'", kDbaTablesCols, 0},
        {"primary key of an index-organized table",
         "Select * from sys.DBA_constraints\nWhere owner = 'APP'\nand table_name ='CODES'\n"
         "and constraint_type = 'P'",
         nullptr, 1},
        {"primary key columns of an index-organized table",
         "Select * from sys.DBA_ind_columns\nWhere table_owner = 'APP'\nand index_owner = 'APP'\n"
         "and index_name ='PK_CODES'\norder by column_position",
         nullptr, 1},
        {"index segment of an index-organized table",
         "Select * from sys.DBA_indexes\nWhere table_owner = 'APP'\nand owner = 'APP'\nand index_name ='PK_CODES'",
         nullptr, 1},
        {"included column of an index-organized table",
         "Select column_name from sys.DBA_tab_columns\nWhere owner = 'APP'\nand table_name = 'CODES'\n"
         "and column_id = 2",
         "COLUMN_NAME", 1},
        {"primary key of a copied table",
         "select constraint_name from sys.DBA_constraints\nwhere owner = 'APP'\nand   table_name  = 'EMP2'\n"
         "and   constraint_type = 'P'",
         "CONSTRAINT_NAME", 1},
        {"primary key columns of a copied table",
         "Select COLUMN_NAME From sys.DBA_CONS_COLUMNS\nwhere owner = 'APP'\nand   table_name  = 'EMP2'\n"
         "AND constraint_name = 'PK_EMP2'\nORDER BY POSITION",
         "COLUMN_NAME", 1},
        {"triggers of a table",
         "select trigger_name, owner\nfrom sys.DBA_triggers\nwhere  table_name = 'EMP2'\nand    table_owner = 'APP'",
         "TRIGGER_NAME,OWNER", 0},
        {"table of an index",
         "select table_name\nfrom   sys.DBA_indexes\nwhere  owner = 'APP'\nand    index_name = 'EMP2_DEPT_IX'",
         "TABLE_NAME", 1},
        {"table of a constraint",
         "Select Table_name from sys.DBA_constraints\nWhere owner = 'APP'\nand constraint_name = 'FK_EMP2_DEPT'",
         "TABLE_NAME", 1},
        {"public synonyms of an owner's objects",
         "Select 'CREATE PUBLIC SYNONYM ' || SYNONYM_NAME || ' FOR ' ||\n"
         "decode(TABLE_OWNER, NULL, NULL, TABLE_OWNER || '.') || TABLE_NAME DDL_TEXT,\nTABLE_NAME\n"
         "From sys.DBA_synonyms\nWhere owner = 'PUBLIC'\nand table_owner = 'APP'",
         "DDL_TEXT,TABLE_NAME", 1},
        {"synonym",
         "Select 'CREATE' || decode(OWNER, 'PUBLIC', ' PUBLIC', NULL) || ' SYNONYM' ||\n"
         "decode(OWNER, 'PUBLIC', ' ', ' ' || OWNER || '.') || SYNONYM_NAME || ' FOR ' ||\n"
         "decode(TABLE_OWNER, NULL, NULL, TABLE_OWNER || '.') || TABLE_NAME ||\n"
         "decode(DB_LINK, NULL, NULL, '@' || DB_LINK) DDL_TEXT\nFrom sys.DBA_synonyms\nWhere owner ='APP'\n"
         "and synonym_name ='D2'",
         "DDL_TEXT", 1},
    });
}

// The index lists use either 'x' ='x' (every index of EMP2, 3 rows) or an index_name filter (1
// row), in the same statement shape. Constraints are ordered by table_name then constraint_type,
// so check, primary, referential and unique rows come out grouped by type letter. Constraint
// columns are ordered by POSITION, which keeps a composite key's columns in key order. The
// all-constraints form again replaces both name filters with tautologies and expects 6 rows.
TEST(ToolQueries, IndexAndConstraintDdl) {
    checkToolQueries({
        {"indexes of a table",
         "select *\nfrom   sys.DBA_indexes\nwhere  owner ='APP'\nand    TABLE_NAME ='EMP2'\n"
         "and    'x' ='x'\norder by table_name, index_name",
         nullptr, 3},
        {"one index",
         "select *\nfrom   sys.DBA_indexes\nwhere  owner ='APP'\nand    TABLE_NAME ='EMP2'\n"
         "and    index_name = 'EMP2_DEPT_IX'\norder by table_name, index_name",
         nullptr, 1},
        {"index columns",
         "select * from sys.DBA_ind_columns\nwhere INDEX_owner = 'APP'\nAND INDEX_NAME = 'EMP2_DEPT_IX'\n"
         "ORDER BY index_name, COLUMN_POSITION",
         nullptr, 2},
        {"constraints of a table",
         "select   OWNER ,\nCONSTRAINT_NAME , \nCONSTRAINT_TYPE , \nTABLE_NAME , \nSEARCH_CONDITION , \n"
         "R_OWNER , \nR_CONSTRAINT_NAME ,  \nDELETE_RULE ,  \nSTATUS \nFrom     sys.DBA_constraints\n"
         "where    owner ='APP'\nand      table_name ='EMP2'\norder by table_name, constraint_type",
         "OWNER,CONSTRAINT_NAME,CONSTRAINT_TYPE,TABLE_NAME,SEARCH_CONDITION,R_OWNER,R_CONSTRAINT_NAME,"
         "DELETE_RULE,STATUS",
         3},
        {"referenced table",
         "select   TABLE_NAME\nFrom     sys.DBA_constraints\nwhere    owner ='APP'\nand      constraint_name ='PK_DEPT2'",
         "TABLE_NAME", 1},
        {"constraint columns",
         "SELECT      TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME\nFROM         SYS.DBA_CONS_COLUMNS\n"
         "WHERE      OWNER ='APP'\nAND            TABLE_NAME ='DEPT2'\nAND            CONSTRAINT_NAME ='PK_DEPT2'\n"
         "ORDER BY TABLE_NAME, CONSTRAINT_NAME, POSITION",
         "TABLE_NAME,CONSTRAINT_NAME,COLUMN_NAME", 1},
        {"constraint columns of all constraints",
         "SELECT      TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME\nFROM         SYS.DBA_CONS_COLUMNS\n"
         "WHERE      OWNER ='APP'\nAND            'x' ='x'\nAND            'x' ='x'\n"
         "ORDER BY TABLE_NAME, CONSTRAINT_NAME, POSITION",
         "TABLE_NAME,CONSTRAINT_NAME,COLUMN_NAME", 6},
        {"referenced columns",
         "SELECT      COLUMN_NAME\nFROM         SYS.DBA_CONS_COLUMNS\nWHERE      OWNER ='APP'\n"
         "AND            TABLE_NAME ='EMP2'\nAND            CONSTRAINT_NAME ='PK_EMP2'\nORDER BY POSITION",
         "COLUMN_NAME", 1},
        {"storage of a key's index",
         "select TABLESPACE_NAME , \nINITIAL_EXTENT , \nNEXT_EXTENT , \nMIN_EXTENTS , \nMAX_EXTENTS , \n"
         "PCT_INCREASE , \nFREELISTS , \nFREELIST_GROUPS\nfrom   sys.DBA_indexes\nwhere  owner ='APP'\n"
         "and    index_name ='PK_DEPT2'",
         "TABLESPACE_NAME,INITIAL_EXTENT,NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,FREELISTS,FREELIST_GROUPS",
         1},
        {"referenced primary key",
         "Select TABLE_NAME, OWNER\nFrom Sys.DBA_constraints\nWhere  constraint_name = 'PK_DEPT2'\n"
         "And    constraint_type = 'P'",
         "TABLE_NAME,OWNER", 1},
    });
}

TEST(ToolQueries, CodeViewTriggerDdl) {
    // The decode looks only at the last character of each source line. If it is CHR(10) or
    // CHR(13), one character is cut off, and otherwise text is returned unchanged. The single %s
    // placeholder marks where an optional type filter is spliced in.
    const char* source =
        "Select decode(substr(text, length(text), 1),\nCHR(10), substr(text, 1, length(text) - 1),\n"
        "CHR(13), substr(text, 1, length(text) - 1),\ntext) as text\nfrom    sys.DBA_source\nwhere name ='RAISE_SAL'\n"
        "and owner='APP'\n%s\norder by line";
    // Replaces the first "%s" with the filter text and returns the result by value. The template
    // holds exactly one placeholder, so find never returns npos here. An empty filter leaves a
    // blank line between the owner filter and the ORDER BY, which the SQL ignores.
    auto sourceWith = [source](const char* filter) {
        std::string text(source);
        return text.replace(text.find("%s"), 2, filter);
    };
    // With no type filter, this form matches source lines of every type named RAISE_SAL. The four
    // forms after it each pin one type, such as a package's declaration or its body.
    const std::string procedure = sourceWith("");
    const std::string package = sourceWith("and type = 'PACKAGE'");
    const std::string body = sourceWith("and type = 'PACKAGE BODY'");
    const std::string type = sourceWith("and type = 'TYPE'");
    const std::string typeBody = sourceWith("and type = 'TYPE BODY'");
    // The five source forms all expect 0 rows under the name RAISE_SAL, while DEPT2_V has 1 view
    // text and DEPT2 has 2 grants. In the trigger query, each DECODE(INSTR(...), 0, NULL, word)
    // gives the keyword when it occurs in TRIGGER_TYPE or TRIGGERING_EVENT and null otherwise. For
    // REFERENCING_NAMES such as 'REFERENCING NEW AS NEW OLD AS OLD', INSTR('NEW') + 7 = 20 starts
    // the new alias. Its length is 23 - 19 - 1 = 3, from the fourth and third blanks, giving NEW.
    // The old alias starts at 24 + 7 = 31 with length 33 - 30 = 3, giving OLD.
    checkToolQueries({
        {"stored source", procedure.c_str(), "TEXT", 0},
        {"package declaration source", package.c_str(), "TEXT", 0},
        {"package body source", body.c_str(), "TEXT", 0},
        {"type source", type.c_str(), "TEXT", 0},
        {"type body source", typeBody.c_str(), "TEXT", 0},
        {"view text", "Select  Text \nfrom     Sys.DBA_views\nWhere owner ='APP'\nand view_name='DEPT2_V'", "TEXT", 1},
        {"library",
         "Select  *\nfrom     Sys.DBA_libraries\nWhere owner ='APP'\nand library_name='APP_LIB'",
         "OWNER,LIBRARY_NAME,FILE_SPEC,DYNAMIC,STATUS", 0},
        {"grants of an object",
         "select   GRANTEE, PRIVILEGE from sys.DBA_tab_privs\nwhere    table_name ='DEPT2'\nAND OWNER ='APP'\n"
         "ORDER BY GRANTEE",
         "GRANTEE,PRIVILEGE", 2},
        {"grants of an object through the ALL_ views",
         "select   GRANTEE, PRIVILEGE from sys.ALL_tab_privs\nwhere    table_name ='DEPT2_V'\n"
         "AND TABLE_SCHEMA ='APP'\nORDER BY GRANTEE",
         "GRANTEE,PRIVILEGE", 1},
        {"grants of an owner",
         "select   GRANTEE, TABLE_NAME, PRIVILEGE \nfrom sys.dba_tab_privs\nwhere   OWNER ='APP'\n"
         "ORDER BY OWNER, TABLE_NAME, GRANTEE",
         "GRANTEE,TABLE_NAME,PRIVILEGE", 4},
        {"dependents of one object",
         "SELECT distinct NAME, TYPE \nFROM   SYS.DBA_DEPENDENCIES \nWHERE  REFERENCED_OWNER ='APP'\n"
         "AND    REFERENCED_NAME in ('DEPT2')\nAND TYPE <> 'PACKAGE BODY'",
         "NAME,TYPE", 0},
        {"dependents of several objects",
         "SELECT distinct NAME, TYPE \nFROM   SYS.DBA_DEPENDENCIES \nWHERE  REFERENCED_OWNER ='APP'\n"
         "AND    REFERENCED_NAME in ('DEPT2','EMP2','CODES')\nAND TYPE <> 'PACKAGE BODY'",
         "NAME,TYPE", 0},
        {"trigger",
         "SELECT OWNER, TRIGGER_NAME, TABLE_OWNER, TABLE_NAME,\n"
         "DECODE(INSTR(TRIGGER_TYPE, 'BEFORE'), 0, NULL, 'BEFORE') BEFORE,\n"
         "DECODE(INSTR(TRIGGER_TYPE, 'AFTER'), 0, NULL, 'AFTER') AFTER,\n"
         "DECODE(INSTR(TRIGGER_TYPE, 'INSTEAD OF'), 0, NULL, 'INSTEAD OF') INSTEAD,\n"
         "DECODE(INSTR(TRIGGER_TYPE, 'ROW'), 0, NULL, 'FOR EACH ROW') FOR_ROW,\n"
         "DECODE(INSTR(TRIGGER_TYPE, 'STATEMENT'), 0, NULL, 'FOR EACH STATEMENT') FOR_STATEMENT,\n"
         "DECODE(INSTR(TRIGGERING_EVENT, 'INSERT'), 0, NULL, 'INSERT') INSER,\n"
         "DECODE(INSTR(TRIGGERING_EVENT, 'DELETE'), 0, NULL, 'DELETE') DELET,\n"
         "DECODE(INSTR(TRIGGERING_EVENT, 'UPDATE'), 0, NULL, 'UPDATE') UPDAT,\n"
         "SUBSTR(REFERENCING_NAMES,\nINSTR(REFERENCING_NAMES, 'NEW') + 7,\n"
         "INSTR(REFERENCING_NAMES, ' ',1,4) - INSTR(REFERENCING_NAMES, ' ',1,3)-1) NEW_AS,\n"
         "SUBSTR(REFERENCING_NAMES,\nINSTR(REFERENCING_NAMES, 'OLD') + 7,\n"
         "LENGTH(REFERENCING_NAMES) - INSTR(REFERENCING_NAMES, ' ' , 1,6)) OLD_AS,\n"
         "WHEN_CLAUSE,\nSTATUS,\nTRIGGER_BODY,\nDESCRIPTION\nFrom Sys.DBA_TRIGGERS\nWHERE  OWNER ='APP'\n"
         "AND TRIGGER_NAME='EMP2_BIU'",
         "OWNER,TRIGGER_NAME,TABLE_OWNER,TABLE_NAME,BEFORE,AFTER,INSTEAD,FOR_ROW,FOR_STATEMENT,INSER,DELET,UPDAT,"
         "NEW_AS,OLD_AS,WHEN_CLAUSE,STATUS,TRIGGER_BODY,DESCRIPTION",
         0},
        {"trigger columns",
         "SELECT COLUMN_NAME   \nFROM SYS.DBA_TRIGGER_COLS    \nWHERE TABLE_OWNER ='APP'\n"
         "AND TRIGGER_OWNER ='APP'  \nAND TABLE_NAME ='EMP2'\nAND TRIGGER_NAME ='EMP2_BIU'  \nAND COLUMN_LIST = 'YES'",
         "COLUMN_NAME", 0},
    });
}

// The grant script UNIONs object, system and role privileges. Each row ends with CR LF, a slash
// and CR LF, and UNION removes duplicates and sorts the rows. The quota decode turns MAX_BYTES of
// -1 into 'UNLIMITED' and shows any other value as a number text. The database link query joins
// sys.link$ to sys.user$ on owner# = user#, so PUBLIC and APP links are both found; none exist
// here, hence 0 rows.
TEST(ToolQueries, UserTablespaceSequenceLinkDdl) {
    checkToolQueries({
        {"user", "Select * from SYS.DBA_USERS where username = 'APP'", nullptr, 1},
        {"grants of a user",
         "SELECT 'GRANT ' || PRIVILEGE || ' ON ' || OWNER || '.' || TABLE_NAME || ' TO ' || GRANTEE ||\n"
         "DECODE(GRANTABLE, 'YES', ' WITH GRANT OPTION', NULL) || CHR(13) || chr(10) || '/' || CHR(13) || chr(10) "
         "sql_text\nFROM SYS.DBA_TAB_PRIVS\nWHERE GRANTEE = 'SCOTT'\nunion\n"
         "SELECT 'GRANT ' || PRIVILEGE || ' TO ' || GRANTEE ||\n"
         "DECODE(admin_option, 'YES', ' WITH admin OPTION', NULL) || CHR(13) || chr(10) || '/' || CHR(13) || chr(10) "
         "sql_text\nFROM SYS.DBA_sys_PRIVS DSP\nWHERE GRANTEE = 'SCOTT'\nunion\n"
         "SELECT 'GRANT ' || GRANTED_ROLE ||  ' TO ' || GRANTEE ||\n"
         "DECODE(admin_option, 'YES', ' WITH admin OPTION', NULL) || CHR(13) || chr(10) || '/' || CHR(13) || chr(10) "
         "sql_text\nFrom SYS.DBA_ROLE_PRIVS\nWHERE GRANTEE = 'SCOTT'",
         "SQL_TEXT", 4},
        {"quotas of a user",
         "select decode(MAX_BYTES, -1, 'UNLIMITED', to_char(max_bytes)) max_bytes, tablespace_name "
         "from sys.dba_ts_quotas\nwhere username = 'APP'",
         "MAX_BYTES,TABLESPACE_NAME", 1},
        {"default roles of a user",
         "select GRANTED_ROLE from sys.dba_role_privs\nwhere grantee = 'APP'\nAND DEFAULT_ROLE = 'YES'",
         "GRANTED_ROLE", 2},
        {"data files of a tablespace", "Select * from sys.dba_data_files where tablespace_name = 'USERS'", nullptr, 1},
        {"tablespace", "Select * from sys.dba_tablespaces where tablespace_name = 'USERS'", nullptr, 1},
        {"sequence",
         "Select * from Sys.DBA_sequences\nWhere sequence_owner = 'APP'\nand sequence_name = 'EMP2_SEQ'",
         "SEQUENCE_OWNER,SEQUENCE_NAME,MIN_VALUE,MAX_VALUE,INCREMENT_BY,CYCLE_FLAG,ORDER_FLAG,CACHE_SIZE,LAST_NUMBER",
         1},
        {"database link",
         "Select u.name owner_name, l.name db_link_name, l.userid, l.host, l.ctime, l.password\n"
         "From sys.link$ l, sys.user$ u\nWhere u.name in ('PUBLIC', 'APP')\nand l.owner# = u.user#\n"
         "and l.name = 'REMOTE.WORLD'",
         "OWNER_NAME,DB_LINK_NAME,USERID,HOST,CTIME,PASSWORD", 0},
    });
}

// LIKE '%' matches every non-null index name, so the rebuild list expects the same 3 indexes of
// EMP2 as the 'x' ='x' form. The tablespace picker reads dba_tablespaces without the sys. prefix.
// The extent sum aggregates without GROUP BY, so it yields one row for the index.
TEST(ToolQueries, RebuildScripts) {
    checkToolQueries({
        {"indexes to rebuild",
         "select *\nfrom   sys.DBA_indexes\nwhere  owner ='APP'\nand    TABLE_NAME ='EMP2'\n"
         "and    index_name like '%'",
         nullptr, 3},
        {"tablespace picker", "Select * from dba_tablespaces order by 1", nullptr, 3},
        {"extent sum of an index",
         "Select  to_char(sum(bytes)) as new_initial, count(1) as seg_count\nFrom    sys.dba_extents\n"
         "Where owner= 'APP'\nand      segment_type = 'INDEX'\nand      segment_name = 'EMP2_DEPT_IX'",
         "NEW_INITIAL,SEG_COUNT", 1},
    });
}

// The describe grid's query: optional default and comment columns, six orders.
std::string describeQuery(bool defaults, bool comments, const char* order, bool descending) {
    // Both DBA_tab_columns and DBA_col_comments have owner, table_name and column_name. The "t."
    // prefix is therefore needed only when the comments join is present, and is empty otherwise.
    const char* t = comments ? "t." : "";
    // The Data Type text is data_type, a blank, then a suffix. A NUMBER with precision 2 and scale
    // 0 gives "NUMBER (2,0)", a NUMBER with null precision gives "NUMBER " and a DATE gives "DATE
    // ". A VARCHAR2 of length 14 gives "VARCHAR2 (14)". Not Null shows 'Y' when nullable is 'N'
    // and null otherwise.
    std::string sql = std::string("Select\n") + t + "column_id \"Col ID\",\n" + t + "column_name \"Column Name\",\n" +
                      t + "data_type || ' ' || decode(" + t + "data_type, 'NUMBER', decode(" + t +
                      "data_precision, null, null, '(' || " + t + "data_precision || ',' || " + t +
                      "data_scale || ')'), 'DATE', null, '(' || " + t + "data_length || ')') \"Data Type\",\n" +
                      "decode(" + t + "nullable, 'N', 'Y', null) \"Not Null\"";
    // The optional default column goes after Not Null and before Comments, so enabling both shifts
    // Comments to the sixth position.
    if (defaults) sql += std::string(",\n") + t + "data_default \"Data Default\"";
    // The comments form equi-joins the two views on owner, table and column. The values test
    // expects all four DEPT2 columns from this join, including ones whose comment is null.
    if (comments) {
        sql += ",\nc.comments \"Comments\"\nfrom DBA_tab_columns t, DBA_col_comments c\nwhere t.owner = c.owner\n"
               "and   t.table_name = c.table_name\nand   t.column_name = c.column_name\nand  t.owner ='APP'\n"
               "and t.table_name ='DEPT2'\n";
    } else {
        // Without the join, the statement names no alias, so any "t." or "c." left in the ORDER BY
        // would fail to parse.
        sql += "\nfrom DBA_tab_columns\nwhere owner ='APP'\nand table_name ='DEPT2'\n";
    }
    // When there is no join, every "t." and "c." is erased from the order clause. For example,
    // "order by t.data_type || to_char(t.data_precision)" becomes "order by data_type ||
    // to_char(data_precision)". The caller never passes the comments order in that case, so no
    // reference to the missing c.comments remains.
    std::string line(order);
    if (!comments)
        for (std::string q : {"t.", "c."})
            for (auto p = line.find(q); p != std::string::npos; p = line.find(q)) line.erase(p, 2);
    // The direction word is appended straight after the order expression, as in "order by
    // t.column_id Asc".
    return sql + line + (descending ? " Desc" : " Asc");
}

// The procedure argument query has no alias on its DECODE column. The expected name
// "DECODE(A.ARGUMENT_NAME,NULL,'R" is that expression's text with its blanks dropped, cut to 30
// characters. The constraint query maps the type letters C, P, U and R to words, with 'Unknown'
// for any other letter, under the alias Constraint_type.
TEST(ToolQueries, DescribeWindow) {
    checkToolQueries({
        {"tables of an owner", "select table_name\nfrom sys.dba_tables\nwhere owner = 'APP'\norder by table_name",
         "TABLE_NAME", 3},
        {"views of an owner", "select view_name\nfrom sys.dba_views\nwhere owner = 'APP'\norder by view_name",
         "VIEW_NAME", 1},
        {"index", "Select * from sys.DBA_indexes\nWhere owner = 'APP'\nAnd index_name = 'EMP2_DEPT_IX'", nullptr, 1},
        {"index columns",
         "Select * from sys.DBA_ind_columns\nWhere index_owner = 'APP'\nAnd index_name = 'EMP2_DEPT_IX'\n"
         "Order by COLUMN_POSITION",
         nullptr, 2},
        {"trigger",
         "Select trigger_type, triggering_event, table_owner, table_name, status, trigger_body\n"
         "from sys.DBA_triggers\nwhere owner = 'APP'\nand trigger_name = 'EMP2_BIU'",
         "TRIGGER_TYPE,TRIGGERING_EVENT,TABLE_OWNER,TABLE_NAME,STATUS,TRIGGER_BODY", 0},
        {"long form of a table",
         "Select A.COLUMN_ID, A.COLUMN_NAME, A.DATA_TYPE, A.DATA_LENGTH, A.NULLABLE, A.DATA_DEFAULT\n"
         "From Sys.DBA_TAB_COLUMNS  A\nWHERE A.OWNER = 'APP'\nAND A.TABLE_NAME = 'EMP2'\nORDER BY A.COLUMN_ID",
         "COLUMN_ID,COLUMN_NAME,DATA_TYPE,DATA_LENGTH,NULLABLE,DATA_DEFAULT", 6},
        {"arguments of a procedure",
         "SELECT DECODE(A.ARGUMENT_NAME, NULL, 'Returned Value', A.ARGUMENT_NAME),\n"
         "A.DATA_TYPE, A.IN_OUT, A.DEFAULT_VALUE\nFROM SYS.ALL_ARGUMENTS A\nWHERE A.OWNER = 'APP'\n"
         "AND A.OBJECT_NAME = 'RAISE_SAL'\nORDER BY  A.POSITION",
         "DECODE(A.ARGUMENT_NAME,NULL,'R,DATA_TYPE,IN_OUT,DEFAULT_VALUE", 0},
        {"arguments of a package",
         "SELECT DECODE(A.ARGUMENT_NAME, NULL, 'Returned Value', A.ARGUMENT_NAME),\n"
         "A.DATA_TYPE, A.IN_OUT, A.DEFAULT_VALUE, A.Object_name\nfrom sys.all_arguments a\nwhere owner = 'APP'\n"
         "and package_name = 'EMP_API'\norder by  object_name, position",
         "DECODE(A.ARGUMENT_NAME,NULL,'R,DATA_TYPE,IN_OUT,DEFAULT_VALUE,OBJECT_NAME", 0},
        {"status of stored code",
         "Select Status\nFrom Sys.DBA_OBJECTS\nWHERE OWNER = 'APP'\nAND OBJECT_NAME  = 'DEPT2_V'\n"
         "AND OBJECT_TYPE = 'VIEW'",
         "STATUS", 1},
        {"constraint",
         "Select decode(CONSTRAINT_TYPE, 'C', 'Check',\n'P', 'Primary Key',\n'U', 'Unique',\n"
         "'R', 'Referential', 'Unknown') Constraint_type,\n  CONSTRAINT_NAME, OWNER, TABLE_NAME, SEARCH_CONDITION,\n"
         "  R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE, STATUS\nFrom Sys.DBA_CONSTRAINTS\nWHERE OWNER = 'APP'\n"
         "AND CONSTRAINT_NAME = 'FK_EMP2_DEPT'",
         "CONSTRAINT_TYPE,CONSTRAINT_NAME,OWNER,TABLE_NAME,SEARCH_CONDITION,R_OWNER,R_CONSTRAINT_NAME,DELETE_RULE,"
         "STATUS",
         1},
    });
    // Five order clauses, and the last applies only when the comments join exists. The filter
    // below skips it for the plain form.
    const char* orders[] = {
        "order by t.column_id",
        "order by t.column_name",
        "order by t.data_type || to_char(t.data_precision) || to_char(t.data_scale) || to_char(t.data_length)",
        "order by t.nullable",
        "order by c.comments",
    };
    // The generated texts are all stored here before any entry takes c_str() from them. Pushing
    // into texts after grid is built could reallocate the vector and leave grid's pointers
    // dangling. Two default settings times (5 orders with comments plus 4 without) times 2
    // directions gives 36 statements.
    std::vector<std::string> texts;
    for (bool defaults : {true, false})
        for (bool comments : {true, false})
            for (const char* order : orders)
                if (comments || std::string(order).find("comments") == std::string::npos)
                    for (bool descending : {false, true})
                        texts.push_back(describeQuery(defaults, comments, order, descending));
    // Every grid variant reads DEPT2, so each entry expects its 4 columns whatever the ordering or
    // optional columns.
    std::vector<ToolQuery> grid;
    for (const auto& text : texts) grid.push_back({"describe grid", text.c_str(), nullptr, 4});
    checkToolQueries(grid);
}

}  // namespace

namespace {

// Rows as "a|b|c" texts, for exact checks of a few values the windows act on.
std::vector<std::string> rowsOf(const std::string& sql) {
    // Runs on the same shared session as the checkToolQueries tests. Both success and no-data pass
    // the first check, so an empty result still reaches the value comparison, which then reports
    // the missing rows.
    Result r = toolQuerySession().run(sql.c_str());
    EXPECT_TRUE(r.rc == OCI_SUCCESS || r.rc == OCI_NO_DATA) << r.message << "\n  " << sql;
    std::vector<std::string> out;
    for (const auto& row : r.rows) {
        std::string line;
        // Cells are joined with '|' and no trailing separator, so {"DEPTNO", "1"} becomes
        // "DEPTNO|1". The expectations write null cells as <null>.
        for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + row[i];
        out.push_back(line);
    }
    return out;
}

using Rows = std::vector<std::string>;

TEST(ToolQueryValues, WhatTheWindowsReadBack) {
    struct Case {
        const char* what;
        std::string sql;
        Rows expected;
    };
    // Each case pins the exact rows in order. The IN ('DEPT2', 'D2') lookup returns only TABLE
    // because D2 is a synonym and the filter excludes synonyms. The constraint order puts C rows
    // before P and U, and then orders by name. The grant lines sort by UNION into CONNECT,
    // RESOURCE, SELECT and UPDATE, and CHR(13) || chr(10) appears as "\r\n". Describe by name
    // descending gives LOC, DNAME, DEPTNO, BUDGET with four cells each, since neither defaults nor
    // comments are selected.
    const Case cases[] = {
        {"partitioning option counted once",
         "Select o.pcnt from sys.v_$version v, (select count(parameter) pcnt from sys.v_$option "
         "where parameter = 'Partitioning' and value = 'TRUE') o where rownum = 1",
         {"1"}},
        {"DESC finds the table, not the synonym",
         "Select object_type from sys.DBA_objects where owner = 'APP' "
         "and object_type not in ('PACKAGE BODY','SYNONYM') and object_name in ('DEPT2', 'D2')",
         {"TABLE"}},
        {"constraints come out checks first, NOT NULL checks recognisable",
         "select CONSTRAINT_TYPE, SEARCH_CONDITION, STATUS From sys.DBA_constraints where owner = 'APP' "
         "and table_name = 'DEPT2' order by table_name, constraint_type, constraint_name",
         {"C|budget >= 0|ENABLED", "C|\"DNAME\" IS NOT NULL|ENABLED", "P|<null>|ENABLED", "U|<null>|ENABLED"}},
        {"foreign keys name their key and delete rule",
         "select CONSTRAINT_NAME, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE From sys.DBA_constraints "
         "where owner = 'APP' and table_name = 'EMP2' and constraint_type = 'R' order by constraint_name",
         {"FK_EMP2_DEPT|APP|PK_DEPT2|CASCADE", "FK_MGR|APP|PK_EMP2|SET NULL"}},
        {"index columns in position order",
         "select COLUMN_NAME, COLUMN_POSITION from sys.DBA_ind_columns where INDEX_owner = 'APP' "
         "AND INDEX_NAME = 'EMP2_DEPT_IX' ORDER BY index_name, COLUMN_POSITION",
         {"DEPTNO|1", "MGR|2"}},
        {"table and column comments",
         "select '(TABLE)' COLUMN_NAME, comments from sys.DBA_tab_comments where table_name = 'DEPT2' "
         "and owner = 'APP' UNION select column_name, comments from sys.DBA_col_comments "
         "where table_name = 'DEPT2' and owner = 'APP'",
         {"(TABLE)|Departments", "BUDGET|Yearly budget", "DEPTNO|<null>", "DNAME|<null>", "LOC|<null>"}},
        {"public synonym statement",
         "Select 'CREATE PUBLIC SYNONYM ' || SYNONYM_NAME || ' FOR ' || "
         "decode(TABLE_OWNER, NULL, NULL, TABLE_OWNER || '.') || TABLE_NAME DDL_TEXT, TABLE_NAME "
         "From sys.DBA_synonyms Where owner = 'PUBLIC' and table_owner = 'APP'",
         {"CREATE PUBLIC SYNONYM APP_DEPT FOR APP.DEPT2|DEPT2"}},
        {"private synonym statement",
         "Select 'CREATE' || decode(OWNER, 'PUBLIC', ' PUBLIC', NULL) || ' SYNONYM' || "
         "decode(OWNER, 'PUBLIC', ' ', ' ' || OWNER || '.') || SYNONYM_NAME || ' FOR ' || "
         "decode(TABLE_OWNER, NULL, NULL, TABLE_OWNER || '.') || TABLE_NAME || "
         "decode(DB_LINK, NULL, NULL, '@' || DB_LINK) DDL_TEXT From sys.DBA_synonyms Where owner = 'APP' "
         "and synonym_name = 'D2'",
         {"CREATE SYNONYM APP.D2 FOR APP.DEPT2"}},
        {"object grants merged per grantee in row order",
         "select GRANTEE, PRIVILEGE from sys.DBA_tab_privs where table_name = 'DEPT2' AND OWNER = 'APP' "
         "ORDER BY GRANTEE, PRIVILEGE",
         {"SCOTT|SELECT", "SCOTT|UPDATE"}},
        {"grants seen through ALL_TAB_PRIVS by schema",
         "select GRANTEE, PRIVILEGE from sys.ALL_tab_privs where table_name = 'DEPT2_V' "
         "AND TABLE_SCHEMA = 'APP' ORDER BY GRANTEE",
         {"PUBLIC|SELECT"}},
        {"user grant script lines",
         "SELECT 'GRANT ' || PRIVILEGE || ' ON ' || OWNER || '.' || TABLE_NAME || ' TO ' || GRANTEE || "
         "DECODE(GRANTABLE, 'YES', ' WITH GRANT OPTION', NULL) || CHR(13) || chr(10) || '/' sql_text "
         "FROM SYS.DBA_TAB_PRIVS WHERE GRANTEE = 'SCOTT' AND OWNER = 'APP' union "
         "SELECT 'GRANT ' || GRANTED_ROLE || ' TO ' || GRANTEE || "
         "DECODE(admin_option, 'YES', ' WITH admin OPTION', NULL) || CHR(13) || chr(10) || '/' sql_text "
         "From SYS.DBA_ROLE_PRIVS WHERE GRANTEE = 'APP'",
         {"GRANT CONNECT TO APP\r\n/", "GRANT RESOURCE TO APP\r\n/",
          "GRANT SELECT ON APP.DEPT2 TO SCOTT WITH GRANT OPTION\r\n/",
          "GRANT UPDATE ON APP.DEPT2 TO SCOTT WITH GRANT OPTION\r\n/"}},
        {"unlimited quota",
         "select decode(MAX_BYTES, -1, 'UNLIMITED', to_char(max_bytes)) max_bytes, tablespace_name "
         "from sys.dba_ts_quotas where username = 'APP'",
         {"UNLIMITED|USERS"}},
        {"sequence read by position",
         "Select * from Sys.DBA_sequences Where sequence_owner = 'APP' and sequence_name = 'EMP2_SEQ'",
         {"APP|EMP2_SEQ|1|9999|10|Y|N|5|100"}},
        {"describe grid types, not-null flags and comments",
         describeQuery(false, true, "order by t.column_id", false),
         {"1|DEPTNO|NUMBER (2,0)|Y|<null>", "2|DNAME|VARCHAR2 (14)|Y|<null>",
          "3|BUDGET|NUMBER (10,2)|<null>|Yearly budget", "4|LOC|VARCHAR2 (13)|<null>|<null>"}},
        {"describe grid ordered by name descending",
         describeQuery(false, false, "order by t.column_name", true),
         {"4|LOC|VARCHAR2 (13)|<null>", "2|DNAME|VARCHAR2 (14)|Y", "1|DEPTNO|NUMBER (2,0)|Y",
          "3|BUDGET|NUMBER (10,2)|<null>"}},
    };
    // EXPECT_EQ compares whole vectors, so a missing, extra or reordered row fails the case. The
    // message names the case and repeats its SQL.
    for (const Case& c : cases) EXPECT_EQ(rowsOf(c.sql), c.expected) << c.what << "\n  " << c.sql;
}

}  // namespace

namespace {

// The windows send their filters as bind variables; a few filter lines are
// swapped for "and :tn =:tn" (every row) or spliced lists, so the same text
// must answer for any value bound.
TEST(ToolQueries, BoundFilters) {
    // One bound-filter case: the statement text, its bind names with their text values, and the
    // least row count that must come back.
    struct Case {
        const char* label;
        const char* sql;
        std::vector<std::pair<const char*, const char*>> texts;
        int minRows;
    };
    // Each bind name appears once in its case's list even where the statement uses it twice, as in
    // the comments UNION and the :tn =:tn tautology. The value bound for a tautology only has to
    // equal itself, so "x" or "all" returns every row. The '%' value makes the LIKE filter match
    // every index, and the IN (:tn) list holds a single bound name.
    const Case cases[] = {
        {"table row", "Select * from SYS.DBA_TABLES\nWhere owner =:own_n\nand table_name =:tn",
         {{":own_n", "APP"}, {":tn", "EMP2"}}, 1},
        {"every table of the owner", "Select * from SYS.DBA_TABLES\nWhere owner =:own_n\nand :tn =:tn",
         {{":own_n", "APP"}, {":tn", "x"}}, 3},
        {"every index of a table",
         "select *\nfrom   sys.DBA_indexes\nwhere  owner =:OWN_N\nand    TABLE_NAME =:TN\n"
         "and    :ind_name =:ind_name\norder by table_name, index_name",
         {{":OWN_N", "APP"}, {":TN", "EMP2"}, {":IND_NAME", "all"}}, 3},
        {"indexes to rebuild by pattern",
         "select *\nfrom   sys.DBA_indexes\nwhere  owner =:OWN_N\nand    TABLE_NAME =:TN\n"
         "and    index_name like :ind_name",
         {{":OWN_N", "APP"}, {":TN", "EMP2"}, {":IND_NAME", "%"}}, 3},
        {"comments with each variable used twice",
         "select '(TABLE)' COLUMN_NAME, comments\nfrom sys.DBA_tab_comments\nwhere table_name =:tn\n"
         "and   owner =:own\nUNION\nselect column_name, comments\nfrom sys.DBA_col_comments\n"
         "where table_name =:tn\nand   owner =:own",
         {{":tn", "DEPT2"}, {":own", "APP"}}, 5},
        {"dependents of one object",
         "SELECT distinct NAME, TYPE \nFROM   SYS.DBA_DEPENDENCIES \nWHERE  REFERENCED_OWNER =:OWN\n"
         "AND    REFERENCED_NAME in (:tn)\nAND TYPE <> 'PACKAGE BODY'",
         {{":OWN", "APP"}, {":tn", "DEPT2"}}, 0},
        {"extent sum",
         "Select  to_char(sum(bytes)) as new_initial, count(1) as seg_count\nFrom    sys.dba_extents\n"
         "Where owner= :SEG_OWNER\nand      segment_type = :SEG_TYPE\nand      segment_name = :TN",
         {{":SEG_OWNER", "APP"}, {":SEG_TYPE", "TABLE"}, {":TN", "DEPT2"}}, 1},
        {"grants of a user",
         "SELECT 'GRANT ' || GRANTED_ROLE ||  ' TO ' || GRANTEE ||\n"
         "DECODE(admin_option, 'YES', ' WITH admin OPTION', NULL) || CHR(13) || chr(10) || '/' || CHR(13) || chr(10) "
         "sql_text\nFrom SYS.DBA_ROLE_PRIVS\nWHERE GRANTEE = :username",
         {{":username", "APP"}}, 2},
    };
    // The binds are rebuilt per case and passed by pointer to run. Row counts are checked with
    // EXPECT_GE, so extra rows pass while fewer than minRows fail.
    for (const Case& c : cases) {
        std::vector<Bind> binds;
        for (const auto& [name, value] : c.texts) binds.push_back(Bind::text(name, value));
        Result r = toolQuerySession().run(c.sql, &binds);
        EXPECT_TRUE(r.rc == OCI_SUCCESS || r.rc == OCI_NO_DATA) << c.label << ": " << r.message;
        EXPECT_GE(static_cast<int>(r.rows.size()), c.minRows) << c.label;
    }
    // The column position is bound as an integer rather than text, against the number column
    // column_id. The second column of CODES is expected to be named TEXT.
    std::vector<Bind> colpos{Bind::text(":t_own", "APP"), Bind::text(":t_name", "CODES"), Bind::integer(":colpos", 2)};
    Result r = toolQuerySession().run(
        "Select column_name from sys.DBA_tab_columns\nWhere owner = :t_own\nand table_name = :t_name\n"
        "and column_id = :colpos",
        &colpos);
    // ASSERT_EQ stops the test when the row count is not exactly 1, so rows[0][0] is never read
    // from an empty result.
    ASSERT_EQ(r.rows.size(), 1u) << r.message;
    EXPECT_EQ(r.rows[0][0], "TEXT");
}

// Walks the plan tree from id 0 for one statement_id. The condition is repeated in CONNECT BY, so
// rows of other statements sharing ids never join the tree. The root shows the optimizer and
// appends " Cost = " and its position, while other rows show their position. The indent is
// 2*(level-1) blanks, so depth 1 adds none and depth 2 adds two, giving "1.1     NESTED LOOPS  "
// with five blanks.
const char* kGetPlan =
    "select level-1 || '.' || decode(id, 0, optimizer, position) || '   ' ||\n"
    "lpad(' ', 2*(level-1)) || operation || ' ' || options || ' ' || object_name ||\n"
    "decode(id, 0, ' Cost = ' || position) \"Query Plan\"\nFrom SYSTEM.Plan_table\n"
    "START WITH id = 0 AND statement_id =:pid\nCONNECT BY PRIOR id = parent_id AND statement_id =:pid";

// The plan page reads what EXPLAIN PLAN left in the plan table as a tree.
TEST(ToolQueries, PlanTree) {
    // The statement id is bound as :pid and used for the deletes and the tree query alike.
    Connection& c = toolQuerySession();
    std::vector<Bind> pid{Bind::text(":pid", "Orvix")};
    // Without a plan table the first delete fails and the page creates one.
    EXPECT_EQ(c.run("delete from SYSTEM.plan_table\nWhere statement_id=:pid", &pid).code, 942);
    // Only the columns the inserts and kGetPlan use get values; the rest stay null. Null OPTIONS
    // and OBJECT_NAME are why the root text ends in three blanks before "Cost".
    c.ok("create table SYSTEM.Plan_table (STATEMENT_ID VARCHAR2(30), TIMESTAMP DATE, REMARKS VARCHAR2(80), "
         "OPERATION VARCHAR2(30), OPTIONS VARCHAR2(30), OBJECT_NODE VARCHAR2(128), OBJECT_OWNER VARCHAR2(30), "
         "OBJECT_NAME VARCHAR2(30), OBJECT_INSTANCE NUMBER, OBJECT_TYPE VARCHAR2(30), OPTIMIZER VARCHAR2(255), "
         "SEARCH_COLUMNS NUMBER, ID NUMBER, PARENT_ID NUMBER, POSITION NUMBER, OTHER LONG)");
    // Values follow the insert's column order: statement_id, operation, options, object_name,
    // optimizer, id, parent_id, position. The last row has another statement id and its own id 0,
    // so the tree query must skip it.
    const char* rows[] = {
        "'Orvix', 'SELECT STATEMENT', NULL, NULL, 'CHOOSE', 0, NULL, 3",
        "'Orvix', 'NESTED LOOPS', NULL, NULL, NULL, 1, 0, 1",
        "'Orvix', 'TABLE ACCESS', 'FULL', 'DEPT2', NULL, 2, 1, 1",
        "'Orvix', 'TABLE ACCESS', 'BY INDEX ROWID', 'EMP2', NULL, 3, 1, 2",
        "'Orvix', 'INDEX', 'RANGE SCAN', 'EMP2_DEPT_IX', NULL, 4, 3, 1",
        "'Other', 'SELECT STATEMENT', NULL, NULL, 'RULE', 0, NULL, 1",
    };
    // Each row text is spliced straight into the VALUES list, so it must match the eight named
    // columns in count and order.
    for (const char* row : rows)
        c.ok(std::string("insert into SYSTEM.plan_table (statement_id, operation, options, object_name, optimizer, "
                         "id, parent_id, position) values (") + row + ")");
    // For the root, "0." plus CHOOSE, three blanks, SELECT STATEMENT, blank, blank and " Cost = 3"
    // gives the first expected line. Children of NESTED LOOPS sort by CONNECT BY's default sibling
    // order, as the expected list shows.
    Result r = c.run(kGetPlan, &pid);
    EXPECT_EQ(r.rc, OCI_SUCCESS) << r.message;
    std::vector<std::string> plan;
    for (const auto& row : r.rows) plan.push_back(row[0]);
    EXPECT_EQ(plan, (std::vector<std::string>{"0.CHOOSE   SELECT STATEMENT   Cost = 3", "1.1     NESTED LOOPS  ",
                                              "2.1       TABLE ACCESS FULL DEPT2",
                                              "2.2       TABLE ACCESS BY INDEX ROWID EMP2",
                                              "3.1         INDEX RANGE SCAN EMP2_DEPT_IX"}));
    // Removes only the five rows of the bound statement id, so the count of 1 proves the other
    // statement's row was left in place.
    c.ok("delete from SYSTEM.plan_table\nWhere statement_id=:pid", &pid);
    EXPECT_EQ(c.value("select count(*) from SYSTEM.plan_table"), "1");

    // The page's own statement, then the tree of what the instance will do.
    Result explained = c.run("EXPLAIN PLAN\nSET STATEMENT_ID ='Orvix'\nINTO SYSTEM.PLAN_TABLE\nFOR\n"
                             "select ename from app.emp2\nwhere empno = :empno");
    EXPECT_EQ(explained.rc, OCI_SUCCESS) << explained.message;
    EXPECT_EQ(explained.functionCode, 27);
    plan.clear();
    for (const auto& row : c.run(kGetPlan, &pid).rows) plan.push_back(row[0]);
    // The root's position is null after this explain, so the concatenation leaves "Cost = " with
    // nothing after it.
    EXPECT_EQ(plan, (std::vector<std::string>{"0.CHOOSE   SELECT STATEMENT   Cost = ",
                                              "1.1     TABLE ACCESS BY INDEX ROWID EMP2",
                                              "2.1       INDEX UNIQUE SCAN PK_EMP2"}));
    // Dropping the table restores the state that the 942 expectation at the start of this test
    // needs.
    c.ok("drop table SYSTEM.plan_table");
}

}  // namespace

namespace {

// Without DBA rights the user list fails with ORA-00942 and the windows run
// on the ALL_ views: the owner sees its own objects, a grantee sees only what
// it was granted.
TEST(ToolQueries, AllViewsWithoutDbaRights) {
    // One check run as a named user. A rows value of -1 means the statement must fail with code
    // 942 instead of returning rows.
    struct Case {
        const char* user;
        const char* label;
        const char* sql;
        int rows;  // exact row count; -1 for ORA-00942
    };
    // APP's exact counts come from its own objects, and its 7 tables and views are listed beside
    // that case. APP sees none of SCOTT.EMP's columns, so completion there yields 0. SCOTT sees
    // DEPT2 and DEPT2_V, the objects granted to it or to PUBLIC, but neither EMP2 nor the
    // sequence, which give 0 rows. The user list and DESC through DBA_ views expect 942 for APP.
    const Case cases[] = {
        {"APP", "user list through the DBA_ views", "select au.USER_ID, au.USERNAME\nFrom Sys.DBA_users au\nOrder by 2",
         -1},
        {"APP", "DESC through the DBA_ views",
         "Select object_type from sys.DBA_objects\nwhere owner = 'APP'\nand object_name = 'DEPT2'", -1},
        {"APP", "object owners through the ALL_ views",
         "select au.USER_ID, au.USERNAME\nFrom Sys.ALL_users au\nwhere exists (select 'x'\n"
         "From Sys.ALL_objects ao\nwhere ao.owner = au.username and ao.owner = 'APP')\nOrder by 2",
         1},
        {"APP", "DESC lookup",
         "Select object_type from sys.ALL_objects\nwhere owner = 'APP'\n"
         "and object_type not in ('PACKAGE BODY','SYNONYM')\nand object_name = 'DEPT2'",
         1},
        {"APP", "completion on another schema's table",
         "select column_name\nfrom sys.ALL_tab_Columns\nwhere  owner ='SCOTT'\nand table_name ='EMP'\n"
         "order by column_id",
         0},
        {"APP", "tables and views of the own schema",
         "select object_name \nFrom Sys.ALL_objects\nwhere owner ='APP'\nand object_type in ('TABLE', 'VIEW')",
         7},  // CODES, DEPT2, EMP2, LOOKUPS, POINTS, SALES and DEPT2_V
        {"APP", "table row", "Select * from SYS.ALL_TABLES\nWhere owner ='APP'\nand table_name ='DEPT2'", 1},
        {"APP", "comments",
         "select '(TABLE)' COLUMN_NAME, comments\nfrom sys.ALL_tab_comments\nwhere table_name ='DEPT2'\n"
         "and   owner ='APP'\nUNION\nselect column_name, comments\nfrom sys.ALL_col_comments\n"
         "where table_name ='DEPT2'\nand   owner ='APP'",
         5},
        {"APP", "constraints",
         "select   OWNER ,\nCONSTRAINT_NAME , \nCONSTRAINT_TYPE , \nTABLE_NAME , \nSEARCH_CONDITION , \n"
         "R_OWNER , \nR_CONSTRAINT_NAME ,  \nDELETE_RULE ,  \nSTATUS \nFrom     sys.ALL_constraints\n"
         "where    owner ='APP'\nand      table_name ='EMP2'\norder by table_name, constraint_type",
         3},
        {"APP", "indexes",
         "select *\nfrom   sys.ALL_indexes\nwhere  owner ='APP'\nand    TABLE_NAME ='EMP2'\n"
         "order by table_name, index_name",
         3},
        {"APP", "grants made by the owner",
         "select   GRANTEE, PRIVILEGE from sys.ALL_tab_privs\nwhere    table_name ='DEPT2'\n"
         "AND TABLE_SCHEMA ='APP'\nORDER BY GRANTEE",
         2},
        {"APP", "sequence",
         "Select * from Sys.ALL_sequences\nWhere sequence_owner = 'APP'\nand sequence_name = 'EMP2_SEQ'", 1},
        {"APP", "describe grid",
         "Select\nt.column_id \"Col ID\",\nt.column_name \"Column Name\",\nc.comments \"Comments\"\n"
         "from ALL_tab_columns t, ALL_col_comments c\nwhere t.owner = c.owner\nand   t.table_name = c.table_name\n"
         "and   t.column_name = c.column_name\nand  t.owner ='APP'\nand t.table_name ='DEPT2'\n"
         "order by t.column_id Asc",
         4},
        {"SCOTT", "granted table", "Select * from SYS.ALL_TABLES\nWhere owner ='APP'\nand table_name ='DEPT2'", 1},
        {"SCOTT", "table not granted", "Select * from SYS.ALL_TABLES\nWhere owner ='APP'\nand table_name ='EMP2'", 0},
        {"SCOTT", "columns of a granted table",
         "Select Column_name, Data_type from sys.ALL_tab_columns\nWhere owner = 'APP'\n"
         "and table_name = 'DEPT2'\nOrder By column_id",
         4},
        {"SCOTT", "tables and views granted to the grantee or PUBLIC",
         "select object_name \nFrom Sys.ALL_objects\nwhere owner ='APP'\nand object_type in ('TABLE', 'VIEW')", 2},
        {"SCOTT", "grants received",
         "select   GRANTEE, PRIVILEGE from sys.ALL_tab_privs\nwhere    table_name ='DEPT2'\n"
         "AND TABLE_SCHEMA ='APP'\nORDER BY GRANTEE",
         2},
        {"SCOTT", "constraints of a granted table",
         "Select decode(CONSTRAINT_TYPE, 'C', 'Check',\n'P', 'Primary Key',\n'U', 'Unique',\n"
         "'R', 'Referential', 'Unknown') Constraint_type,\n  CONSTRAINT_NAME, OWNER, TABLE_NAME\n"
         "From Sys.ALL_CONSTRAINTS\nWHERE OWNER = 'APP'\nAND TABLE_NAME = 'DEPT2'",
         4},
        {"SCOTT", "sequence not granted",
         "Select * from Sys.ALL_sequences\nWhere sequence_owner = 'APP'\nand sequence_name = 'EMP2_SEQ'", 0},
    };
    // The shared session is obtained first, ahead of the two logons; its result is not used here.
    toolQuerySession();
    Connection app, scott;
    // Each logon failure stops the test at once and prints the connection's error text, since no
    // later case could run.
    ASSERT_EQ(app.logon("APP", "APP"), OCI_SUCCESS) << app.errorText();
    ASSERT_EQ(scott.logon("SCOTT", "TIGER"), OCI_SUCCESS) << scott.errorText();
    for (const Case& c : cases) {
        // Cases whose user is "APP" run on app's connection and all others on scott's.
        Result r = (std::string(c.user) == "APP" ? app : scott).run(c.sql);
        // Error cases check only the code and skip the success and row checks below.
        if (c.rows < 0) {
            EXPECT_EQ(r.code, 942) << c.user << ": " << c.label << " " << r.message;
            continue;
        }
        // Row counts here are exact, unlike the minimum counts in BoundFilters, so a grantee
        // seeing an extra object fails the case.
        EXPECT_TRUE(r.rc == OCI_SUCCESS || r.rc == OCI_NO_DATA) << c.user << ": " << c.label << " " << r.message;
        EXPECT_EQ(static_cast<int>(r.rows.size()), c.rows) << c.user << ": " << c.label;
    }
}

}  // namespace
