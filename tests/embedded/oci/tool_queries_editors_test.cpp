// Queries of the table, index, constraint, trigger, code, user, role,
// profile, storage, link and job editors, and of the backup script writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tool_queries.h"

using namespace ocitest;

namespace {

// Column lists of the views the editors read with SELECT *, in Oracle 8i's order.
const char* const kTablesCols =
    "OWNER,TABLE_NAME,TABLESPACE_NAME,CLUSTER_NAME,IOT_NAME,PCT_FREE,PCT_USED,INI_TRANS,MAX_TRANS,"
    "INITIAL_EXTENT,NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,FREELISTS,FREELIST_GROUPS,LOGGING,"
    "BACKED_UP,NUM_ROWS,BLOCKS,EMPTY_BLOCKS,AVG_SPACE,CHAIN_CNT,AVG_ROW_LEN,AVG_SPACE_FREELIST_BLOCKS,"
    "NUM_FREELIST_BLOCKS,DEGREE,INSTANCES,CACHE,TABLE_LOCK,SAMPLE_SIZE,LAST_ANALYZED,PARTITIONED,IOT_TYPE,"
    "TEMPORARY,SECONDARY,NESTED,BUFFER_POOL,ROW_MOVEMENT,GLOBAL_STATS,USER_STATS,DURATION,SKIP_CORRUPT,"
    "MONITORING";
const char* const kIndexesCols =
    "OWNER,INDEX_NAME,INDEX_TYPE,TABLE_OWNER,TABLE_NAME,TABLE_TYPE,UNIQUENESS,COMPRESSION,PREFIX_LENGTH,"
    "TABLESPACE_NAME,INI_TRANS,MAX_TRANS,INITIAL_EXTENT,NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,"
    "PCT_THRESHOLD,INCLUDE_COLUMN,FREELISTS,FREELIST_GROUPS,PCT_FREE,LOGGING,BLEVEL,LEAF_BLOCKS,"
    "DISTINCT_KEYS,AVG_LEAF_BLOCKS_PER_KEY,AVG_DATA_BLOCKS_PER_KEY,CLUSTERING_FACTOR,STATUS,NUM_ROWS,"
    "SAMPLE_SIZE,LAST_ANALYZED,DEGREE,INSTANCES,PARTITIONED,TEMPORARY,GENERATED,SECONDARY,BUFFER_POOL,"
    "USER_STATS,DURATION,PCT_DIRECT_ACCESS,ITYP_OWNER,ITYP_NAME,PARAMETERS,GLOBAL_STATS,DOMIDX_STATUS,"
    "DOMIDX_OPSTATUS,FUNCIDX_STATUS";
const char* const kIndColumnsCols =
    "INDEX_OWNER,INDEX_NAME,TABLE_OWNER,TABLE_NAME,COLUMN_NAME,COLUMN_POSITION,COLUMN_LENGTH,DESCEND";
const char* const kTriggersCols =
    "OWNER,TRIGGER_NAME,TRIGGER_TYPE,TRIGGERING_EVENT,TABLE_OWNER,BASE_OBJECT_TYPE,TABLE_NAME,COLUMN_NAME,"
    "REFERENCING_NAMES,WHEN_CLAUSE,STATUS,DESCRIPTION,ACTION_TYPE,TRIGGER_BODY";
const char* const kSequencesCols =
    "SEQUENCE_OWNER,SEQUENCE_NAME,MIN_VALUE,MAX_VALUE,INCREMENT_BY,CYCLE_FLAG,ORDER_FLAG,CACHE_SIZE,LAST_NUMBER";
const char* const kTablespacesCols =
    "TABLESPACE_NAME,INITIAL_EXTENT,NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,MIN_EXTLEN,STATUS,"
    "CONTENTS,LOGGING,EXTENT_MANAGEMENT,ALLOCATION_TYPE,PLUGGED_IN";
const char* const kTsDollarCols =
    "TS#,NAME,OWNER#,ONLINE$,CONTENTS$,UNDOFILE#,UNDOBLOCK#,BLOCKSIZE,INC#,SCNWRP,SCNBAS,DFLMINEXT,DFLMAXEXT,"
    "DFLINIT,DFLINCR,DFLMINLEN,DFLEXTPCT,DFLOGGING,AFFSTRENGTH,BITMAPPED,PLUGGED,DIRECTALLOWED,FLAGS,"
    "PITRSCNWRP,PITRSCNBAS";
const char* const kJobsCols =
    "JOB,LOG_USER,PRIV_USER,SCHEMA_USER,LAST_DATE,THIS_DATE,THIS_SEC,NEXT_DATE,TOTAL_TIME,BROKEN,INTERVAL,"
    "FAILURES,WHAT";

// The trigger page's lookup: the timing, level and events of a trigger are
// cut out of the dictionary's texts by the server.
const char* const kTriggerDetails =
    "SELECT OWNER, TRIGGER_NAME, TABLE_OWNER, TABLE_NAME,\n"
    "DECODE(INSTR(TRIGGER_TYPE, 'BEFORE'), 0, NULL, 'BEFORE') BEFORE,\n"
    "DECODE(INSTR(TRIGGER_TYPE, 'AFTER'), 0, NULL, 'AFTER') AFTER,\n"
    "DECODE(INSTR(TRIGGER_TYPE, 'INSTEAD OF'), 0, NULL, 'INSTEAD OF') INSTEAD,\n"
    "DECODE(INSTR(TRIGGER_TYPE, 'ROW'), 0, NULL, 'FOR EACH ROW') FOR_ROW,\n"
    "DECODE(INSTR(TRIGGER_TYPE, 'STATEMENT'), 0, NULL, 'FOR EACH STATEMENT') FOR_STATEMENT,\n"
    "DECODE(INSTR(TRIGGERING_EVENT, 'INSERT'), 0, NULL, 'INSERT') INSER,\n"
    "DECODE(INSTR(TRIGGERING_EVENT, 'DELETE'), 0, NULL, 'DELETE') DELET,\n"
    "DECODE(INSTR(TRIGGERING_EVENT, 'UPDATE'), 0, NULL, 'UPDATE') UPDAT,\n"
    "SUBSTR(REFERENCING_NAMES,\n"
    "INSTR(REFERENCING_NAMES, 'NEW') + 7,\n"
    "INSTR(REFERENCING_NAMES, ' ',1,4) - INSTR(REFERENCING_NAMES, ' ',1,3)-1) NEW_AS,\n"
    "SUBSTR(REFERENCING_NAMES,\n"
    "INSTR(REFERENCING_NAMES, 'OLD') + 7,\n"
    "LENGTH(REFERENCING_NAMES) - INSTR(REFERENCING_NAMES, ' ' , 1,6)) OLD_AS,\n"
    "WHEN_CLAUSE, STATUS, TRIGGER_BODY, DESCRIPTION\n";
const char* const kTriggerDetailsCols =
    "OWNER,TRIGGER_NAME,TABLE_OWNER,TABLE_NAME,BEFORE,AFTER,INSTEAD,FOR_ROW,FOR_STATEMENT,INSER,DELET,UPDAT,"
    "NEW_AS,OLD_AS,WHEN_CLAUSE,STATUS,TRIGGER_BODY,DESCRIPTION";

// The code pages read source lines with one trailing line break removed.
const char* const kSourceLines =
    "Select decode(substr(text, length(text), 1),\n"
    "              CHR(10), substr(text, 1, length(text) - 1),\n"
    "              CHR(13), substr(text, 1, length(text) - 1),\n"
    "              text) as text\n";

// Joins the parts in the order given, with nothing between them; for example cat({"a", "b"}) gives
// "ab". The query builders rely on this because kTriggerDetails and kSourceLines end just before
// their FROM clause, so the caller's FROM text must follow directly.
std::string cat(std::initializer_list<const char*> parts) {
    std::string out;
    for (const char* p : parts) out += p;
    return out;
}

// The texts live as long as the test program; the tables keep pointers.
const char* keep(std::string text) {
    // A function-local static, so the store lives until the program exits. Each text sits in its
    // own heap string behind a unique_ptr. When the vector grows it moves only the pointers, so
    // every c_str() handed out earlier stays valid. A vector of plain strings could move short
    // strings' buffers on reallocation and leave the earlier pointers dangling.
    static std::vector<std::unique_ptr<std::string>> store;
    // Takes the text by value and moves it in, so callers can pass a temporary such as the result
    // of cat without an extra copy.
    store.push_back(std::make_unique<std::string>(std::move(text)));
    // Returns the pointer into the string just stored. The entry tables hold this const char* for
    // as long as checkToolQueries runs.
    return store.back()->c_str();
}

// Replays the table editor's lookups exactly as written, with their spacing, line breaks and mixed
// case. The DBA_ and ALL_ pairs cover both forms of each lookup.
TEST(ToolQueries, TableEditor) {
    // Each entry is a label, the SQL text, the expected column names as one comma list, and in
    // most entries a row count. The date entries pass nullptr as the column list because their
    // only select item is an expression with no alias.
    checkToolQueries({
        {"table editor: tables of the owner (DBA_)",
         "SELECT OBJECT_NAME, STATUS\nfrom   sys.DBA_objects\nWHERE  OWNER ='APP'\nAnd Object_type = 'TABLE'",
         "OBJECT_NAME,STATUS", 3},
        {"table editor: tables of the owner (ALL_)",
         "SELECT OBJECT_NAME, STATUS\nfrom   sys.ALL_objects\nWHERE  OWNER ='APP'\nAnd Object_type = 'TABLE'",
         "OBJECT_NAME,STATUS", 3},
        {"table editor: views of the owner",
         "SELECT OBJECT_NAME, STATUS\nfrom   sys.DBA_objects\nWHERE  OWNER ='APP'\nAnd Object_type = 'VIEW'",
         "OBJECT_NAME,STATUS", 1},
        {"table editor: package bodies of the owner",
         "SELECT OBJECT_NAME, STATUS\nfrom   sys.DBA_objects\nWHERE  OWNER ='APP'\nAnd Object_type = 'PACKAGE BODY'",
         "OBJECT_NAME,STATUS"},
        {"table editor: columns of a table (DBA_)",
         "select     table_name, column_name, data_type, data_length, data_precision,\n"
         "              data_scale, nullable, data_default\n"
         "from        sys.DBA_tab_columns\nwhere  owner ='APP'\nand     table_name ='DEPT2'\n"
         "order by  table_name, column_id",
         "TABLE_NAME,COLUMN_NAME,DATA_TYPE,DATA_LENGTH,DATA_PRECISION,DATA_SCALE,NULLABLE,DATA_DEFAULT", 4},
        {"table editor: columns of a table (ALL_)",
         "select     table_name, column_name, data_type, data_length, data_precision,\n"
         "              data_scale, nullable, data_default\n"
         "from        sys.ALL_tab_columns\nwhere  owner ='APP'\nand     table_name ='EMP2'\n"
         "order by  table_name, column_id",
         "TABLE_NAME,COLUMN_NAME,DATA_TYPE,DATA_LENGTH,DATA_PRECISION,DATA_SCALE,NULLABLE,DATA_DEFAULT", 6},
        {"table editor: storage of a table (DBA_)",
         "Select * from SYS.DBA_TABLES\nWhere owner ='APP'\nand table_name ='DEPT2'", kTablesCols, 1},
        {"table editor: storage of a table (ALL_)",
         "Select * from SYS.ALL_TABLES\nWhere owner ='APP'\nand table_name ='CODES'", kTablesCols, 1},
        {"table editor: table and column comments (DBA_)",
         "select '(TABLE)' COLUMN_NAME, comments\nfrom sys.DBA_tab_comments\nwhere table_name ='DEPT2'\n"
         "and   owner ='APP'\nUNION\nselect column_name, comments\nfrom sys.DBA_col_comments\n"
         "where table_name ='DEPT2'\nand   owner ='APP'",
         "COLUMN_NAME,COMMENTS", 5},
        {"table editor: table and column comments (ALL_)",
         "select '(TABLE)' COLUMN_NAME, comments\nfrom sys.ALL_tab_comments\nwhere table_name ='DEPT2'\n"
         "and   owner ='APP'\nUNION\nselect column_name, comments\nfrom sys.ALL_col_comments\n"
         "where table_name ='DEPT2'\nand   owner ='APP'",
         "COLUMN_NAME,COMMENTS", 5},
        {"table editor: created and edited dates",
         "Select 'Created : ' ||   to_char(created, 'dd-MON-yyyy, hh24:mi:ss') || ', Edited : ' || "
         "to_char(last_ddl_time, 'dd-MON-yyyy, hh24:mi:ss')\nfrom sys.all_objects\nwhere owner ='APP'\n"
         "and     object_type ='TABLE'\nand     object_name ='DEPT2'",
         nullptr, 1},
        {"table editor: default storage of the owner's tablespace",
         "Select dt.*\nFrom sys.dba_tablespaces dt, sys.dba_users du\n"
         "WHERE dt.TABLESPACE_NAME = du.DEFAULT_tablespace\nand du.username = 'APP'",
         kTablespacesCols, 1},
        {"table editor: objects depending on a table",
         "Select OWNER, NAME, TYPE From   SYS.DBA_DEPENDENCIES where  REFERENCED_OWNER = 'APP' "
         "AND    REFERENCED_NAME = 'DEPT2' AND    REFERENCED_TYPE = 'TABLE' ORDER BY TYPE, OWNER, NAME",
         "OWNER,NAME,TYPE", 1},
        {"table editor: objects depending on a table (ALL_)",
         "Select OWNER, NAME, TYPE From   SYS.ALL_DEPENDENCIES where  REFERENCED_OWNER = 'APP' "
         "AND    REFERENCED_NAME = 'DEPT2' AND    REFERENCED_TYPE = 'TABLE' ORDER BY TYPE, OWNER, NAME",
         "OWNER,NAME,TYPE", 1},
        {"table editor: objects a view references",
         "SELECT AD.REFERENCED_OWNER OWNER, AD.REFERENCED_NAME NAME, AD.REFERENCED_TYPE TYPE From   "
         "SYS.DBA_DEPENDENCIES AD WHERE  AD.OWNER = 'APP' AND    AD.TYPE = 'VIEW' AND    AD.NAME = 'DEPT2_V' ",
         "OWNER,NAME,TYPE", 1},
    });
}

// What the table editor loads must be what was created.
TEST(ToolQueries, TableEditorValues) {
    // Every value test shares this one session, which the table checks above also query as a user
    // that can read the DBA_ views.
    Connection& c = toolQuerySession();
    // The same column lookup as the editor's, without table_name in the select list. The rows
    // therefore line up with the seven fields of each expected row.
    Result cols = c.ok(
        "select column_name, data_type, data_length, data_precision, data_scale, nullable, data_default "
        "from sys.DBA_tab_columns where owner ='APP' and table_name ='DEPT2' order by table_name, column_id");
    // ASSERT stops the test here, so a wrong row count does not go on to a confusing row-by-row
    // difference below.
    ASSERT_EQ(cols.rows.size(), 4u);
    // NULL values come back as the text "<null>". DEPTNO shows precision 2 and scale 0. BUDGET
    // shows precision 10, scale 2 and the default 0. The VARCHAR2 columns have no precision or
    // scale.
    const std::vector<std::vector<std::string>> expected = {
        {"DEPTNO", "NUMBER", "22", "2", "0", "N", "<null>"},
        {"DNAME", "VARCHAR2", "14", "<null>", "<null>", "N", "<null>"},
        {"BUDGET", "NUMBER", "22", "10", "2", "Y", "0"},
        {"LOC", "VARCHAR2", "13", "<null>", "<null>", "Y", "<null>"},
    };
    // Comparing whole vectors also checks the order, which the query fixes by column_id.
    EXPECT_EQ(cols.rows, expected);

    // The UNION gives one '(TABLE)' row for the table comment plus one row per column, which is 5
    // rows for DEPT2's 4 columns, whether or not a comment is set.
    Result comments = c.ok(
        "select '(TABLE)' COLUMN_NAME, comments from sys.DBA_tab_comments where table_name ='DEPT2' "
        "and owner ='APP' UNION select column_name, comments from sys.DBA_col_comments "
        "where table_name ='DEPT2' and owner ='APP'");
    // Only rows whose comment is not NULL are kept, since columns without comments still appear in
    // the UNION. After filtering, just the table comment and BUDGET's comment remain.
    std::vector<std::vector<std::string>> withText;
    for (const auto& r : comments.rows)
        if (r[1] != "<null>") withText.push_back(r);
    const std::vector<std::vector<std::string>> commented = {{"(TABLE)", "Departments"},
                                                             {"BUDGET", "Yearly budget"}};
    EXPECT_EQ(withText, commented);

    // value() gives a single text result. The created and edited times are not fixed, so only the
    // fixed parts of the text are checked.
    std::string dates = c.value(
        "Select 'Created : ' || to_char(created, 'dd-MON-yyyy, hh24:mi:ss') || ', Edited : ' || "
        "to_char(last_ddl_time, 'dd-MON-yyyy, hh24:mi:ss') from sys.all_objects where owner ='APP' "
        "and object_type ='TABLE' and object_name ='DEPT2'");
    // rfind with a start position of 0 can only match at index 0, so this is a starts-with test on
    // "Created : ".
    EXPECT_EQ(dates.rfind("Created : ", 0), 0u) << dates;
    EXPECT_NE(dates.find(", Edited : "), std::string::npos) << dates;

    // Only the storage figures the editor shows are selected. Index 1 (pct_used) is fetched but
    // not checked below.
    Result storage = c.ok("Select pct_free, pct_used, initial_extent, next_extent, pct_increase from "
                          "SYS.DBA_TABLES Where owner ='APP' and table_name ='DEPT2'");
    ASSERT_EQ(storage.rows.size(), 1u);
    // Reading by index: 0 is pct_free, 2 is initial_extent, 3 is next_extent and 4 is
    // pct_increase.
    EXPECT_EQ(storage.rows[0][0], "20");
    EXPECT_EQ(storage.rows[0][2], "65536");
    EXPECT_EQ(storage.rows[0][3], "32768");
    EXPECT_EQ(storage.rows[0][4], "0");

    // The join of dba_tablespaces with dba_users picks APP's default tablespace, which is the row
    // the editor uses for default storage.
    EXPECT_EQ(c.value("Select dt.tablespace_name From sys.dba_tablespaces dt, sys.dba_users du "
                      "WHERE dt.TABLESPACE_NAME = du.DEFAULT_tablespace and du.username = 'APP'"),
              "USERS");
    // DEPT2 may have other dependants. The check only requires that the view DEPT2_V is among
    // them, not that it is the only one.
    Result deps = c.ok("Select OWNER, NAME, TYPE From SYS.DBA_DEPENDENCIES where REFERENCED_OWNER = 'APP' "
                       "AND REFERENCED_NAME = 'DEPT2' AND REFERENCED_TYPE = 'TABLE' ORDER BY TYPE, OWNER, NAME");
    const std::vector<std::string> view = {"APP", "DEPT2_V", "VIEW"};
    // std::find compares whole rows, so owner, name and type must all match in the same row.
    EXPECT_NE(std::find(deps.rows.begin(), deps.rows.end(), view), deps.rows.end());
}

// The index lookups are matched by LIKE. The pattern '%' lists every index on EMP2 (3 rows). A
// pattern without wildcards, such as 'EMP2_DEPT_IX', matches only that exact name (1 row).
TEST(ToolQueries, IndexEditor) {
    // The index-column entries expect 2 rows for EMP2_DEPT_IX, ordered by index_name and then
    // COLUMN_POSITION.
    checkToolQueries({
        {"index editor: indexes of a table (DBA_)",
         "select *\nfrom   sys.DBA_indexes\nwhere  owner ='APP'\nand    TABLE_NAME ='EMP2'\n"
         "and    index_name like '%'",
         kIndexesCols, 3},
        {"index editor: indexes of a table (ALL_)",
         "select *\nfrom   sys.ALL_indexes\nwhere  owner ='APP'\nand    TABLE_NAME ='EMP2'\n"
         "and    index_name like '%'",
         kIndexesCols, 3},
        {"index editor: one index",
         "select *\nfrom   sys.DBA_indexes\nwhere  owner ='APP'\nand    TABLE_NAME ='EMP2'\n"
         "and    index_name like 'EMP2_DEPT_IX'",
         kIndexesCols, 1},
        {"index editor: index columns (DBA_)",
         "select * from sys.DBA_ind_columns\nwhere INDEX_owner = 'APP'\nAND INDEX_NAME = 'EMP2_DEPT_IX'\n"
         "ORDER BY index_name, COLUMN_POSITION",
         kIndColumnsCols, 2},
        {"index editor: index columns (ALL_)",
         "select * from sys.ALL_ind_columns\nwhere INDEX_owner = 'APP'\nAND INDEX_NAME = 'EMP2_DEPT_IX'\n"
         "ORDER BY index_name, COLUMN_POSITION",
         kIndColumnsCols, 2},
        {"index editor: created and edited dates of an index",
         "Select 'Created : ' ||   to_char(created, 'dd-MON-yyyy, hh24:mi:ss') || ', Edited : ' || "
         "to_char(last_ddl_time, 'dd-MON-yyyy, hh24:mi:ss')\nfrom sys.all_objects\nwhere owner ='APP'\n"
         "and     object_type ='INDEX'\nand     object_name ='EMP2_DEPT_IX'",
         nullptr, 1},
    });
}

// The constraint lookups read the type letters the dictionary stores: 'P' for primary, 'U' for
// unique, 'C' for check and 'R' for reference.
TEST(ToolQueries, ConstraintEditor) {
    // The last two entries find the table behind a referenced key. One matches on name and type
    // 'P' only; the other also matches on owner and accepts 'P' or 'U'.
    checkToolQueries({
        {"constraint editor: constraints of a table (DBA_)",
         "select   OWNER ,\nCONSTRAINT_NAME ,\nCONSTRAINT_TYPE ,\nTABLE_NAME ,\nSEARCH_CONDITION ,\nR_OWNER ,\n"
         "R_CONSTRAINT_NAME ,\nDELETE_RULE ,\nSTATUS\nFrom     sys.DBA_constraints\nwhere    owner ='APP'\n"
         "and      table_name ='DEPT2'\norder by table_name, constraint_type",
         "OWNER,CONSTRAINT_NAME,CONSTRAINT_TYPE,TABLE_NAME,SEARCH_CONDITION,R_OWNER,R_CONSTRAINT_NAME,"
         "DELETE_RULE,STATUS",
         4},
        {"constraint editor: constraints of a table (ALL_)",
         "select   OWNER ,\nCONSTRAINT_NAME ,\nCONSTRAINT_TYPE ,\nTABLE_NAME ,\nSEARCH_CONDITION ,\nR_OWNER ,\n"
         "R_CONSTRAINT_NAME ,\nDELETE_RULE ,\nSTATUS\nFrom     sys.ALL_constraints\nwhere    owner ='APP'\n"
         "and      table_name ='EMP2'\norder by table_name, constraint_type",
         "OWNER,CONSTRAINT_NAME,CONSTRAINT_TYPE,TABLE_NAME,SEARCH_CONDITION,R_OWNER,R_CONSTRAINT_NAME,"
         "DELETE_RULE,STATUS",
         3},
        {"constraint editor: constraint columns (DBA_)",
         "SELECT      TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME\nFROM         SYS.DBA_CONS_COLUMNS\n"
         "WHERE      OWNER ='APP'\nAND            TABLE_NAME ='EMP2'\nAND            CONSTRAINT_NAME ='FK_MGR'\n"
         "ORDER BY TABLE_NAME, CONSTRAINT_NAME, POSITION",
         "TABLE_NAME,CONSTRAINT_NAME,COLUMN_NAME", 1},
        {"constraint editor: constraint columns (ALL_)",
         "SELECT      TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME\nFROM         SYS.ALL_CONS_COLUMNS\n"
         "WHERE      OWNER ='APP'\nAND            TABLE_NAME ='DEPT2'\nAND            CONSTRAINT_NAME ='PK_DEPT2'\n"
         "ORDER BY TABLE_NAME, CONSTRAINT_NAME, POSITION",
         "TABLE_NAME,CONSTRAINT_NAME,COLUMN_NAME", 1},
        {"constraint editor: table of a referenced constraint",
         "select   TABLE_NAME\nFrom     sys.DBA_constraints\nwhere    owner ='APP'\n"
         "and      constraint_name ='PK_DEPT2'",
         "TABLE_NAME", 1},
        {"constraint editor: referenced key",
         "Select TABLE_NAME, OWNER\nFrom   sys.DBA_constraints\nWhere  constraint_name = 'PK_DEPT2'\n"
         "And    constraint_type = 'P'",
         "TABLE_NAME,OWNER", 1},
        {"constraint editor: referenced key with its owner, primary or unique",
         "Select TABLE_NAME, OWNER\nFrom   sys.DBA_constraints\nWhere  owner = 'APP'\n"
         "And    constraint_name = 'PK_DEPT2'\nAnd    constraint_type in ('P', 'U')",
         "TABLE_NAME,OWNER", 1},
    });
}

// The constraint page decides what it shows by the type, rule and key of each row.
TEST(ToolQueries, ConstraintEditorValues) {
    // Because of the order by constraint_type, the rows come out as C, then P, then U.
    Connection& c = toolQuerySession();
    // "not like 'SYS%'" drops constraints with server-generated names, such as the NOT NULL
    // checks. Only the three named ones are left.
    Result dept = c.ok(
        "select CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_CONSTRAINT_NAME, DELETE_RULE, STATUS "
        "From sys.DBA_constraints where owner ='APP' and table_name ='DEPT2' and constraint_name not like 'SYS%' "
        "order by table_name, constraint_type");
    // Only the check constraint has a SEARCH_CONDITION. None of DEPT2's constraints references
    // another key, so R_CONSTRAINT_NAME and DELETE_RULE are NULL.
    const std::vector<std::vector<std::string>> expected = {
        {"CK_BUDGET", "C", "budget >= 0", "<null>", "<null>", "ENABLED"},
        {"PK_DEPT2", "P", "<null>", "<null>", "<null>", "ENABLED"},
        {"UQ_DNAME", "U", "<null>", "<null>", "<null>", "ENABLED"},
    };
    EXPECT_EQ(dept.rows, expected);

    // Restricting to type 'R' leaves EMP2's foreign keys. Ordering by name makes FK_EMP2_DEPT come
    // before FK_MGR.
    Result emp = c.ok(
        "select CONSTRAINT_NAME, CONSTRAINT_TYPE, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE From sys.DBA_constraints "
        "where owner ='APP' and table_name ='EMP2' and constraint_type = 'R' order by constraint_name");
    // FK_MGR references EMP2's own primary key PK_EMP2 with SET NULL. FK_EMP2_DEPT references
    // PK_DEPT2 with CASCADE.
    const std::vector<std::vector<std::string>> foreign = {
        {"FK_EMP2_DEPT", "R", "APP", "PK_DEPT2", "CASCADE"},
        {"FK_MGR", "R", "APP", "PK_EMP2", "SET NULL"},
    };
    EXPECT_EQ(emp.rows, foreign);

    // The constraint-columns lookup for FK_MGR must name exactly one column.
    Result cols = c.ok("SELECT COLUMN_NAME FROM SYS.DBA_CONS_COLUMNS WHERE OWNER ='APP' AND TABLE_NAME ='EMP2' "
                       "AND CONSTRAINT_NAME ='FK_MGR' ORDER BY TABLE_NAME, CONSTRAINT_NAME, POSITION");
    ASSERT_EQ(cols.rows.size(), 1u);
    EXPECT_EQ(cols.rows[0][0], "MGR");
}

// None of these entries gives a row count, so only the query's acceptance and its columns are
// checked.
TEST(ToolQueries, TriggerEditor) {
    // The "taken apart" entry appends its FROM and WHERE to kTriggerDetails. keep() stores the
    // joined text so its pointer outlives this expression.
    checkToolQueries({
        {"trigger editor: triggers of a table",
         "Select * from SYS.DBA_TRIGGERS\nWhere TABLE_NAME = 'EMP2'", kTriggersCols},
        {"trigger editor: triggers of a table and its owner",
         "Select * from SYS.DBA_TRIGGERS\nWhere TABLE_NAME = 'EMP2'\nAnd TABLE_OWNER = 'APP'", kTriggersCols},
        {"trigger editor: all triggers (DBA_)", "Select * from SYS.DBA_TRIGGERS", kTriggersCols},
        {"trigger editor: all triggers (ALL_)", "Select * from SYS.ALL_TRIGGERS", kTriggersCols},
        {"trigger editor: all triggers of the owner",
         "Select * from SYS.DBA_TRIGGERS\nWhere OWNER = 'APP'", kTriggersCols},
        {"trigger editor: one trigger taken apart",
         keep(cat({kTriggerDetails, "FROM   SYS.DBA_TRIGGERS\nWHERE  TRIGGER_NAME='EMP2_BIU'\n"
                                    "AND        OWNER ='APP'"})),
         kTriggerDetailsCols},
        {"trigger editor: status of a trigger",
         "SELECT OBJECT_NAME, STATUS\nfrom sys.DBA_OBJECTS\nWHERE OWNER = 'APP'\nAND OBJECT_TYPE = 'TRIGGER'\n"
         "AND OBJECT_NAME = 'EMP2_BIU'",
         "OBJECT_NAME,STATUS"},
        {"trigger editor: columns that fire a trigger",
         "SELECT COLUMN_NAME   \nFROM SYS.DBA_TRIGGER_COLS    \nWHERE TABLE_OWNER ='APP'\n"
         "AND TRIGGER_OWNER ='APP'  \nAND TABLE_NAME ='EMP2'\nAND TRIGGER_NAME ='EMP2_BIU'  \n"
         "AND COLUMN_LIST = 'YES'",
         "COLUMN_NAME"},
        {"trigger editor: compile errors",
         "Select Line, Position, Text\nFrom sys.DBA_errors\nWhere owner='APP'\nand name ='EMP2_BIU'",
         "LINE,POSITION,TEXT"},
        {"trigger editor: compile errors of one kind",
         "Select Line, Position, Text\nFrom sys.ALL_errors\nWhere owner='APP'\nand name ='EMP2_BIU'\n"
         "and type = 'TRIGGER'",
         "LINE,POSITION,TEXT"},
    });
}

// The derived columns are computed by the server from the dictionary's texts.
TEST(ToolQueries, TriggerEditorTakesTextsApart) {
    // Selects from an inline view over DUAL that imitates one DBA_TRIGGERS row. This checks the
    // derived columns against known texts without needing a real trigger.
    Connection& c = toolQuerySession();
    // Each DECODE(INSTR(x, w), 0, NULL, label) yields the label when w occurs in x and NULL when
    // INSTR returns 0. Here 'BEFORE EACH ROW' gives BEFORE and FOR EACH ROW, and 'INSERT OR
    // UPDATE' gives INSERT and UPDATE.
    Result r = c.ok(std::string(kTriggerDetails) +
                    "FROM (SELECT 'APP' OWNER, 'T1' TRIGGER_NAME, 'APP' TABLE_OWNER, 'EMP2' TABLE_NAME, "
                    "'BEFORE EACH ROW' TRIGGER_TYPE, 'INSERT OR UPDATE' TRIGGERING_EVENT, "
                    "'REFERENCING NEW AS NEW OLD AS OLD' REFERENCING_NAMES, NULL WHEN_CLAUSE, "
                    "'ENABLED' STATUS, 'BEGIN NULL; END;' TRIGGER_BODY, 'T1' DESCRIPTION FROM DUAL)");
    // Worked through the reference text 'REFERENCING NEW AS NEW OLD AS OLD' (length 33, spaces at
    // 12, 16, 19, 23, 27, 30). For NEW_AS, 'NEW' is at 13, so the start is 13+7 = 20 and the
    // length is 23-19-1 = 3, giving "NEW". For OLD_AS, 'OLD' is at 24, so the start is 24+7 = 31
    // and the length is 33-30 = 3, giving "OLD".
    ASSERT_EQ(r.rows.size(), 1u);
    // These follow kTriggerDetailsCols in order. AFTER, INSTEAD, FOR_STATEMENT and DELET are
    // "<null>" because their words do not occur in the texts, and so is the NULL WHEN_CLAUSE.
    const std::vector<std::string> expected = {"APP",    "T1",     "APP",          "EMP2",     "BEFORE",
                                               "<null>", "<null>", "FOR EACH ROW", "<null>",   "INSERT",
                                               "<null>", "UPDATE", "NEW",          "OLD",      "<null>",
                                               "ENABLED", "BEGIN NULL; END;", "T1"};
    EXPECT_EQ(r.rows[0], expected);
}

// Each source entry joins kSourceLines with a FROM over dba_source or ALL_source and sorts by
// line, so the editor gets the text one line per row.
TEST(ToolQueries, CodeEditors) {
    // The plain function entry has no type filter, while the package and package-body entries
    // filter by type. Without that filter, a package's two parts would interleave by line number.
    checkToolQueries({
        {"code editor: source of a function or procedure",
         keep(cat({kSourceLines, "from    sys.dba_source\nwhere name ='GET_X'\nand owner='APP'\n\norder by line"})),
         "TEXT"},
        {"code editor: source of a package",
         keep(cat({kSourceLines,
                   "from    sys.dba_source\nwhere name ='PK'\nand owner='APP'\nand type = 'PACKAGE'\norder by line"})),
         "TEXT"},
        {"code editor: source of a package body",
         keep(cat({kSourceLines, "from    sys.ALL_source\nwhere name ='PK'\nand owner='APP'\n"
                                 "And type = 'PACKAGE BODY'\norder by line"})),
         "TEXT"},
        {"code editor: status of an object",
         "select STATUS\nfrom   sys.DBA_objects\nwhere  OWNER ='APP' \nand    object_name ='DEPT2_V'", "STATUS", 1},
        {"code editor: compile errors",
         "Select Line, Position, Text\nFrom sys.DBA_errors\nWhere owner='APP'\nand name ='PK'",
         "LINE,POSITION,TEXT"},
        {"code editor: text of a view (DBA_)",
         "Select  Text \nfrom     Sys.DBA_views\nWhere owner ='APP'\nand view_name ='DEPT2_V'", "TEXT", 1},
        {"code editor: text of a view (ALL_)",
         "Select  Text \nfrom     Sys.ALL_views\nWhere owner ='APP'\nand view_name ='DEPT2_V'", "TEXT", 1},
        {"code editor: functions of the owner",
         "SELECT OBJECT_NAME, STATUS\nfrom   sys.DBA_objects\nWHERE  OWNER ='APP'\nAnd Object_type = 'FUNCTION'",
         "OBJECT_NAME,STATUS"},
        {"code editor: objects a view references",
         "SELECT AD.REFERENCED_OWNER OWNER, AD.REFERENCED_NAME NAME, AD.REFERENCED_TYPE TYPE From   "
         "SYS.ALL_DEPENDENCIES AD WHERE  AD.OWNER = 'APP' AND    AD.TYPE = 'VIEW' AND    AD.NAME = 'DEPT2_V' ",
         "OWNER,NAME,TYPE", 1},
    });
}

// A source line loses one trailing line feed or carriage return, nothing else.
TEST(ToolQueries, CodeEditorTrimsOneLineBreak) {
    // kSourceLines is fed literal texts from DUAL, so the trimming is checked without any stored
    // source.
    Connection& c = toolQuerySession();
    // Pairs an SQL expression for a line with the text the editor should show after trimming.
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"'BEGIN' || CHR(10)", "BEGIN"},
        {"'END;' || CHR(13)", "END;"},
        {"'x := 1;' || CHR(13) || CHR(10)", "x := 1;\r"},
        {"'NULL;'", "NULL;"},
    };
    // The DECODE looks only at the last character: CHR(10) or CHR(13) is cut, and anything else
    // keeps the text whole. So 'x := 1;' || CHR(13) || CHR(10) loses only the line feed and keeps
    // the "\r", and 'NULL;' is unchanged.
    for (const auto& k : cases) {
        std::string sql = std::string(kSourceLines) + "from (select " + k.line + " text from dual)";
        // The line's own expression is streamed on failure, so a failing case names itself.
        EXPECT_EQ(c.value(sql), k.shown) << k.line;
    }
}

// The user page lists users and roles, reads tablespaces and profiles from sys.ts$ and
// sys.profname$, and uses MINUS to show what has not yet been granted.
TEST(ToolQueries, UsersRolesProfiles) {
    // "Order by 2" sorts by the second select item, USERNAME. The quota entry's quoted aliases
    // keep their case and spaces, which is why its columns read "Tablespace Name,Quota (Bytes)".
    checkToolQueries({
        {"user editor: user names (DBA_)", "select USER_ID, USERNAME\nfrom sys.DBA_users\nOrder by 2",
         "USER_ID,USERNAME", 4},
        {"user editor: user names (ALL_)", "select USER_ID, USERNAME\nfrom sys.ALL_users\nOrder by 2",
         "USER_ID,USERNAME", 4},
        {"user editor: role names", "Select Role from sys.dba_Roles order by Role", "ROLE", 3},
        {"user editor: tablespaces", "Select * from sys.ts$", kTsDollarCols, 4},
        {"user editor: profiles", "Select name from sys.profname$", "NAME", 1},
        {"user editor: one user",
         "Select u.user#, u.name, u.password, u.ctime, \n"
         "           dts.name data_ts_name, tts.name temp_ts_name, p.name profile_name\n"
         "From   SYS.USER$ U, sys.ts$ dts, sys.ts$ tts, sys.profname$ p\nwhere   u.resource$ = p.profile#   \n"
         "and     u.datats# = dts.ts#\nand     u.tempts# = tts.ts#\nand     u.name ='APP'",
         "USER#,NAME,PASSWORD,CTIME,DATA_TS_NAME,TEMP_TS_NAME,PROFILE_NAME", 1},
        {"user editor: tablespace quotas of a user",
         "Select tablespace_name \"Tablespace Name\",\n"
         "       decode(max_bytes, -1, 'Unlimited', to_char(max_bytes)) \"Quota (Bytes)\"\n"
         "from   sys.dba_ts_quotas\nwhere  username = 'APP'\nunion\n"
         "Select tablespace_name, 'Not Assigned'\nfrom   sys.dba_tablespaces\nwhere  tablespace_name not in\n"
         "       (select tablespace_name from sys.dba_ts_quotas where username = 'APP')",
         "Tablespace Name,Quota (Bytes)", 4},
        {"user editor: privileges not granted",
         "Select Distinct Privilege from sys.DBA_sys_privs\nminus\nSelect Privilege from sys.DBA_sys_privs\n"
         "Where Grantee = 'APP'",
         "PRIVILEGE", 1},
        {"user editor: privileges granted",
         "Select Privilege from sys.DBA_sys_privs\nWhere Grantee = 'APP'", "PRIVILEGE", 1},
        {"user editor: roles not granted",
         "Select role from sys.DBA_roles\nminus\nSelect granted_role role from sys.DBA_role_privs\n"
         "Where Grantee = 'APP'",
         "ROLE", 1},
        {"user editor: roles granted",
         "Select granted_role role from sys.DBA_role_privs\nWhere Grantee = 'APP'", "ROLE", 2},
        {"user editor: one role", "Select * from sys.dba_roles where role = 'APP_READER'",
         "ROLE,PASSWORD_REQUIRED", 1},
        {"user editor: new user's number (DBA_)",
         "Select user_id from sys.DBA_USERS\nwhere username = 'APP'", "USER_ID", 1},
        {"user editor: new user's number (ALL_)",
         "Select user_id from sys.ALL_USERS\nwhere username = 'APP'", "USER_ID", 1},
        {"user editor: default roles",
         "select GRANTED_ROLE from sys.dba_role_privs\nwhere grantee = 'APP'\nAND DEFAULT_ROLE = 'YES'",
         "GRANTED_ROLE", 2},
        {"profile editor: profile names", "Select name from sys.profname$", "NAME", 1},
        {"profile editor: one limit",
         "Select LIMIT from sys.dba_profiles where profile = 'DEFAULT'\nand resource_name = 'IDLE_TIME'", "LIMIT",
         1},
    });
}

// The page shows what the dictionary says about APP and its role grants.
TEST(ToolQueries, UsersRolesProfilesValues) {
    // The user row joins USER$ to ts$ twice, once for the data tablespace and once for the
    // temporary one, and to profname$ for the profile name.
    Connection& c = toolQuerySession();
    // u.datats# and u.tempts# each pick a different ts$ row, so the same table gives both names,
    // USERS and TEMP.
    Result user = c.ok(
        "Select u.name, dts.name data_ts_name, tts.name temp_ts_name, p.name profile_name "
        "From SYS.USER$ U, sys.ts$ dts, sys.ts$ tts, sys.profname$ p where u.resource$ = p.profile# "
        "and u.datats# = dts.ts# and u.tempts# = tts.ts# and u.name ='APP'");
    const std::vector<std::vector<std::string>> expected = {{"APP", "USERS", "TEMP", "DEFAULT"}};
    EXPECT_EQ(user.rows, expected);

    // max_bytes of -1 shows as 'Unlimited'. Every tablespace without a quota row for APP comes
    // from the second branch as 'Not Assigned', so each tablespace appears once.
    Result quotas = c.ok(
        "Select tablespace_name \"Tablespace Name\", decode(max_bytes, -1, 'Unlimited', to_char(max_bytes)) "
        "\"Quota (Bytes)\" from sys.dba_ts_quotas where username = 'APP' union "
        "Select tablespace_name, 'Not Assigned' from sys.dba_tablespaces where tablespace_name not in "
        "(select tablespace_name from sys.dba_ts_quotas where username = 'APP')");
    const std::vector<std::string> users = {"USERS", "Unlimited"};
    const std::vector<std::string> system = {"SYSTEM", "Not Assigned"};
    // USERS must carry APP's unlimited quota and SYSTEM must have none. The other rows are left
    // unchecked.
    EXPECT_NE(std::find(quotas.rows.begin(), quotas.rows.end(), users), quotas.rows.end());
    EXPECT_NE(std::find(quotas.rows.begin(), quotas.rows.end(), system), quotas.rows.end());

    // "order by 1" fixes the order, so CONNECT comes before RESOURCE.
    Result granted = c.ok("Select granted_role role from sys.DBA_role_privs Where Grantee = 'APP' order by 1");
    const std::vector<std::vector<std::string>> roles = {{"CONNECT"}, {"RESOURCE"}};
    EXPECT_EQ(granted.rows, roles);
    // MINUS removes APP's granted roles from all roles, so neither granted role may be left among
    // the available ones.
    Result available = c.ok("Select role from sys.DBA_roles minus Select granted_role role "
                            "from sys.DBA_role_privs Where Grantee = 'APP'");
    for (const auto& r : available.rows) EXPECT_TRUE(r[0] != "CONNECT" && r[0] != "RESOURCE") << r[0];
    // The role page reads APP_READER's PASSWORD_REQUIRED value, and the profile page reads
    // DEFAULT's IDLE_TIME limit.
    EXPECT_EQ(c.value("Select PASSWORD_REQUIRED from sys.dba_roles where role = 'APP_READER'"), "NO");
    EXPECT_EQ(c.value("Select LIMIT from sys.dba_profiles where profile = 'DEFAULT' "
                      "and resource_name = 'IDLE_TIME'"),
              "UNLIMITED");
}

// The synonym-target entry ends with '~' = ('~'), which is always true. It stands where the window
// binds a type value; the bind test below shows a value other than '~' returning no rows.
TEST(ToolQueries, SequenceSynonymLinkEditors) {
    // The link entries join link$ to user$ on owner#, taking APP's links and PUBLIC ones. They
    // give no row count.
    checkToolQueries({
        {"sequence editor: sequences of the owner (DBA_)",
         "Select DISTINCT Sequence_name from sys.DBA_sequences \nwhere sequence_owner = 'APP'", "SEQUENCE_NAME", 1},
        {"sequence editor: sequences of the owner (ALL_)",
         "Select DISTINCT Sequence_name from sys.ALL_sequences \nwhere sequence_owner = 'APP'", "SEQUENCE_NAME", 1},
        {"sequence editor: one sequence",
         "Select * from sys.DBA_sequences\nWhere sequence_owner = 'APP'\nand sequence_name = 'EMP2_SEQ'",
         kSequencesCols, 1},
        {"sequence editor: created and edited dates",
         "Select 'Created : ' ||   to_char(created, 'dd-MON-yyyy, hh24:mi:ss') || ', Edited : ' || "
         "to_char(last_ddl_time, 'dd-MON-yyyy, hh24:mi:ss')\nfrom sys.all_objects\nwhere owner ='APP'\n"
         "and     object_type ='SEQUENCE'\nand     object_name ='EMP2_SEQ'",
         nullptr, 1},
        {"synonym editor: synonyms of the owner (DBA_)", "Select * from sys.DBA_SYNONYMS\nWhere OWNER = 'APP'",
         "OWNER,SYNONYM_NAME,TABLE_OWNER,TABLE_NAME,DB_LINK", 1},
        {"synonym editor: public synonyms (ALL_)", "Select * from sys.ALL_SYNONYMS\nWhere OWNER = 'PUBLIC'",
         "OWNER,SYNONYM_NAME,TABLE_OWNER,TABLE_NAME,DB_LINK", 1},
        {"synonym editor: objects a synonym may point to",
         "SELECT OBJECT_NAME, STATUS\nfrom   sys.DBA_objects\nWHERE  OWNER ='APP'\n"
         "AND OBJECT_TYPE IN ('FUNCTION', 'PROCEDURE', 'TABLE', 'PACKAGE', 'SEQUENCE', 'TRIGGER', 'VIEW', "
         "'LIBRARY', 'SYNONYM') and '~' = ('~')",
         "OBJECT_NAME,STATUS", 6},
        {"synonym editor: database link names (DBA_)", "Select DB_LINK from sys.DBA_DB_LINKS", "DB_LINK"},
        {"synonym editor: database link names (ALL_)", "Select DB_LINK from sys.ALL_DB_LINKS", "DB_LINK"},
        {"link editor: links of the owner",
         "Select u.name owner_name, l.name db_link_name, l.userid, l.host, l.ctime, l.password\n"
         "From sys.link$ l, sys.user$ u\nWhere u.name in ('PUBLIC', 'APP')\nand l.owner# = u.user#",
         "OWNER_NAME,DB_LINK_NAME,USERID,HOST,CTIME,PASSWORD"},
        {"link editor: one link",
         "Select u.name owner_name, l.name db_link_name, l.userid, l.host, l.ctime, l.password\n"
         "From sys.link$ l, sys.user$ u\nWhere u.name in ('PUBLIC', 'APP')\nand l.owner# = u.user#\n"
         "and l.name = 'REMOTE'",
         "OWNER_NAME,DB_LINK_NAME,USERID,HOST,CTIME,PASSWORD"},
    });
}

// Select * returns the columns in kSequencesCols order, so the expected row reads: owner, name,
// min 1, max 9999, increment 10, cycle Y, order N, cache 5 and last number 100.
TEST(ToolQueries, SequenceEditorValues) {
    Connection& c = toolQuerySession();
    Result r = c.ok("Select * from sys.DBA_sequences Where sequence_owner = 'APP' and sequence_name = 'EMP2_SEQ'");
    ASSERT_EQ(r.rows.size(), 1u);
    const std::vector<std::string> expected = {"APP", "EMP2_SEQ", "1", "9999", "10", "Y", "N", "5", "100"};
    EXPECT_EQ(r.rows[0], expected);
}

// The space entry divides by 1024, 1048576 (1024 squared) and 1073741824 (1024 cubed) for KB, MB
// and GB, rounded to 2 places. For example, 2097152 free bytes give free_kb 2048 and free_mb 2.
TEST(ToolQueries, StorageAndJobEditors) {
    // In the space query, "f.tablespace_name (+) = t.tablespace_name" is an outer join on the
    // free-space side. Every tablespace with data files yields a row, even one with no free-space
    // rows. Used space is total minus free.
    checkToolQueries({
        {"tablespace editor: tablespaces", "select tablespace_name from sys.dba_tablespaces order by tablespace_name",
         "TABLESPACE_NAME", 4},
        {"tablespace editor: space of a tablespace",
         "select f.free_bytes, round(f.free_bytes / 1024, 2) free_kb, round(f.free_bytes / 1048576, 2) free_mb,\n"
         "       round(f.free_bytes / 1073741824, 2) free_gb,\n"
         "       t.total_bytes - f.free_bytes used_bytes, t.total_blocks - f.free_blocks used_blocks,\n"
         "       round((t.total_bytes - f.free_bytes) / 1024, 2) used_kb,\n"
         "       round((t.total_bytes - f.free_bytes) / 1048576, 2) used_mb,\n"
         "       round((t.total_bytes - f.free_bytes) / 1073741824, 2) used_gb,\n"
         "       f.free_blocks, f.free_extents, t.total_bytes, round(t.total_bytes / 1024, 2) total_kb,\n"
         "       round(t.total_bytes / 1048576, 2) total_mb, round(t.total_bytes / 1073741824, 2) total_gb,\n"
         "       t.total_blocks, round(100 * f.free_bytes / t.total_bytes, 2) pct_free_space\n"
         "from  (select tablespace_name, nvl(sum(bytes), 0) free_bytes, nvl(sum(blocks), 0) free_blocks,\n"
         "              count(*) free_extents\n"
         "       from sys.dba_free_space where tablespace_name = 'USERS' group by tablespace_name) f,\n"
         "      (select tablespace_name, sum(bytes) total_bytes, sum(blocks) total_blocks\n"
         "       from sys.dba_data_files where tablespace_name = 'USERS' group by tablespace_name) t\n"
         "where f.tablespace_name (+) = t.tablespace_name",
         "FREE_BYTES,FREE_KB,FREE_MB,FREE_GB,USED_BYTES,USED_BLOCKS,USED_KB,USED_MB,USED_GB,FREE_BLOCKS,"
         "FREE_EXTENTS,TOTAL_BYTES,TOTAL_KB,TOTAL_MB,TOTAL_GB,TOTAL_BLOCKS,PCT_FREE_SPACE",
         1},
        {"tablespace editor: status, default storage and contents",
         "select * from sys.dba_tablespaces where tablespace_name = 'USERS'", kTablespacesCols, 1},
        {"tablespace editor: data files of a tablespace",
         "select FILE_NAME from sys.dba_data_files where tablespace_name = 'USERS'", "FILE_NAME", 1},
        {"tablespace editor: one data file",
         "select File_id, Bytes, Blocks, Status from sys.dba_data_files where tablespace_name = 'USERS'",
         "FILE_ID,BYTES,BLOCKS,STATUS", 1},
        {"redo log editor: log mode", "select log_mode from sys.v_$database", "LOG_MODE", 1},
        {"redo log editor: groups", "Select * from sys.v_$log\norder by 1, 2",
         "GROUP#,THREAD#,SEQUENCE#,BYTES,MEMBERS,ARCHIVED,STATUS,FIRST_CHANGE#,FIRST_TIME", 1},
        {"redo log editor: members", "Select * from sys.v_$logfile\norder by 1, 3", "GROUP#,STATUS,MEMBER", 1},
        {"job editor: jobs of the user",
         "Select  JOB, LOG_USER, PRIV_USER, SCHEMA_USER, LAST_DATE,  THIS_DATE, THIS_SEC, NEXT_DATE,  "
         "TOTAL_TIME, BROKEN, INTERVAL, FAILURES, WHAT\nfrom   sys.USER_JOBS\norder by job",
         kJobsCols},
        {"job editor: all jobs",
         "Select  JOB, LOG_USER, PRIV_USER, SCHEMA_USER, LAST_DATE,  THIS_DATE, THIS_SEC, NEXT_DATE,  "
         "TOTAL_TIME, BROKEN, INTERVAL, FAILURES, WHAT\nfrom   sys.DBA_JOBS\norder by job",
         kJobsCols},
    });
}

// The space figures must agree with each other for every tablespace.
TEST(ToolQueries, TablespaceSpaceFigures) {
    // Sums free bytes and file bytes per tablespace, with nvl turning a missing free side into 0.
    // The percentage is computed exactly as the editor does.
    Connection& c = toolQuerySession();
    Result r = c.ok(
        "select t.tablespace_name, t.total_bytes, nvl(f.free_bytes, 0), "
        "round(100 * nvl(f.free_bytes, 0) / t.total_bytes, 2) "
        "from (select tablespace_name, sum(bytes) free_bytes from sys.dba_free_space group by tablespace_name) f, "
        "(select tablespace_name, sum(bytes) total_bytes from sys.dba_data_files group by tablespace_name) t "
        "where f.tablespace_name (+) = t.tablespace_name order by 1");
    // At least four tablespaces are expected, the same count the tablespace list checks.
    ASSERT_GE(r.rows.size(), 4u);
    for (const auto& row : r.rows) {
        // std::stod parses the server's number texts. std::stod throws on a non-numeric value such
        // as "<null>", which fails the test.
        double total = std::stod(row[1]), free = std::stod(row[2]), pct = std::stod(row[3]);
        EXPECT_GT(total, 0) << row[0];
        EXPECT_LE(free, total) << row[0];
        // The tolerance of 0.006 covers rounding to 2 places, which is off by at most 0.005. For
        // example, 3145728 free of 10485760 total gives exactly 30.
        EXPECT_NEAR(pct, 100 * free / total, 0.006) << row[0];
    }
}

// The backup script lists data files by tablespace in descending order, then the redo log members
// sorted by name.
TEST(ToolQueries, BackupScriptWriter) {
    checkToolQueries({
        {"backup script: data files",
         "select   tablespace_name, file_name \nfrom     sys.dba_data_files\norder by tablespace_name desc",
         "TABLESPACE_NAME,FILE_NAME", 4},
        {"backup script: redo log members", "select member from sys.v_$logfile order by member", "MEMBER", 1},
    });
}

// Every data file appears once, in descending tablespace order.
TEST(ToolQueries, BackupScriptWriterOrder) {
    // Checks the order against the server's result rather than a fixed list, so the test holds for
    // any set of data files.
    Connection& c = toolQuerySession();
    Result files = c.ok("select tablespace_name, file_name from sys.dba_data_files order by tablespace_name desc");
    ASSERT_GE(files.rows.size(), 4u);
    // Adjacent rows must not increase by std::string comparison, which compares bytes. Equal names
    // are allowed, since one tablespace can have several files.
    for (size_t i = 1; i < files.rows.size(); ++i) EXPECT_GE(files.rows[i - 1][0], files.rows[i][0]);
    // The count from dba_data_files must equal the number of rows listed, so the ordered query
    // drops no file.
    EXPECT_EQ(c.value("select count(*) from sys.dba_data_files"), std::to_string(files.rows.size()));
}


// The windows send their lookups with bind variables declared as strings.
TEST(ToolQueries, EditorsWithBindVariables) {
    // The windows bind their lookups rather than pasting values into the text. These cases rerun
    // the editor queries that way.
    Connection& c = toolQuerySession();
    // Each case gives a label, the SQL with its placeholders, name–value pairs bound as text, and
    // a row count. A count of 0 requires an empty result; any other count is a minimum.
    const struct {
        const char* label;
        const char* sql;
        std::vector<std::pair<const char*, const char*>> values;
        size_t rows;
    } cases[] = {
        {"object list", "SELECT OBJECT_NAME, STATUS from sys.DBA_objects WHERE OWNER =:OBJ_OWN "
                        "And Object_type = :obj_type",
         {{":OBJ_OWN", "APP"}, {":obj_type", "TABLE"}}, 3},
        {"synonym targets", "SELECT OBJECT_NAME, STATUS from sys.DBA_objects WHERE OWNER =:OBJ_OWN "
                            "AND OBJECT_TYPE IN ('FUNCTION', 'PROCEDURE', 'TABLE', 'PACKAGE', 'SEQUENCE', 'TRIGGER', "
                            "'VIEW', 'LIBRARY', 'SYNONYM') and '~' = (:obj_type)",
         {{":OBJ_OWN", "APP"}, {":obj_type", "~"}}, 6},
        {"synonym targets, other type value", "SELECT OBJECT_NAME, STATUS from sys.DBA_objects WHERE OWNER =:OBJ_OWN "
                                              "AND OBJECT_TYPE IN ('TABLE', 'VIEW') and '~' = (:obj_type)",
         {{":OBJ_OWN", "APP"}, {":obj_type", "TABLE"}}, 0},
        {"indexes of a table", "select * from sys.dba_indexes where owner =:OWN_N and TABLE_NAME =:TN "
                               "and index_name like :ind_name",
         {{":OWN_N", "APP"}, {":TN", "EMP2"}, {":ind_name", "%"}}, 3},
        {"one index by name", "select * from sys.dba_indexes where owner =:OWN_N and TABLE_NAME =:TN "
                              "and index_name like :ind_name",
         {{":OWN_N", "APP"}, {":TN", "EMP2"}, {":ind_name", "EMP2_NAME_UX"}}, 1},
        {"index columns", "select * from sys.dba_ind_columns where INDEX_owner = :OWN_N AND INDEX_NAME = :IND_NAME "
                          "ORDER BY index_name, COLUMN_POSITION",
         {{":OWN_N", "APP"}, {":IND_NAME", "EMP2_DEPT_IX"}}, 2},
        {"constraint columns", "SELECT TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME FROM SYS.DBA_CONS_COLUMNS "
                               "WHERE OWNER =:OWN AND TABLE_NAME =:TN AND CONSTRAINT_NAME =:CN "
                               "ORDER BY TABLE_NAME, CONSTRAINT_NAME, POSITION",
         {{":OWN", "APP"}, {":TN", "EMP2"}, {":CN", "FK_EMP2_DEPT"}}, 1},
        {"dependants", "Select OWNER, NAME, TYPE From   SYS.DBA_DEPENDENCIES where  REFERENCED_OWNER = :ref_owner "
                       "AND    REFERENCED_NAME = :ref_name AND    REFERENCED_TYPE = :ref_type ORDER BY TYPE, OWNER, NAME",
         {{":ref_owner", "APP"}, {":ref_name", "DEPT2"}, {":ref_type", "TABLE"}}, 1},
        {"user", "Select u.user#, u.name, u.password, u.ctime, dts.name data_ts_name, tts.name temp_ts_name, "
                 "p.name profile_name From SYS.USER$ U, sys.ts$ dts, sys.ts$ tts, sys.profname$ p "
                 "where u.resource$ = p.profile# and u.datats# = dts.ts# and u.tempts# = tts.ts# and u.name =:uname",
         {{":uname", "APP"}}, 1},
        {"links", "Select u.name owner_name, l.name db_link_name, l.userid, l.host, l.ctime, l.password "
                  "From sys.link$ l, sys.user$ u Where u.name in ('PUBLIC', :uname) and l.owner# = u.user#",
         {{":uname", "APP"}}, 0},
        {"privileges not granted", "Select Distinct Privilege from sys.DBA_sys_privs minus "
                                   "Select Privilege from sys.DBA_sys_privs Where Grantee = :gtee",
         {{":gtee", "APP"}}, 1},
        {"profile limit", "Select LIMIT from sys.dba_profiles where profile = :pro_file and resource_name = :res_name",
         {{":pro_file", "DEFAULT"}, {":res_name", "SESSIONS_PER_USER"}}, 1},
        {"sequence", "Select * from sys.dba_sequences Where sequence_owner = :s_owner and sequence_name = :s_name",
         {{":s_owner", "APP"}, {":s_name", "EMP2_SEQ"}}, 1},
        {"dates", "Select 'Created : ' ||   to_char(created, 'dd-MON-yyyy, hh24:mi:ss') || ', Edited : ' || "
                  "to_char(last_ddl_time, 'dd-MON-yyyy, hh24:mi:ss') from sys.all_objects where owner =:obj_owner "
                  "and object_type =:obj_type and object_name =:obj_name",
         {{":obj_owner", "APP"}, {":obj_type", "VIEW"}, {":obj_name", "DEPT2_V"}}, 1},
    };
    // The same '~' = (:obj_type) test that yields 6 rows with '~' yields none with 'TABLE'. LIKE
    // with the bound name 'EMP2_NAME_UX' matches just that index.
    for (const auto& k : cases) {
        std::vector<Bind> binds;
        // Bind::text binds every value as a string, including the ones the server compares with
        // dictionary names.
        for (const auto& [name, value] : k.values) binds.push_back(Bind::text(name, value));
        // binds is passed by address, so it must stay alive until run returns; it is local to this
        // loop pass.
        Result r = c.run(k.sql, &binds);
        // An empty result may come back as OCI_NO_DATA, so that code is accepted too. The label
        // and the server's message are streamed on failure.
        EXPECT_TRUE(r.rc == OCI_SUCCESS || r.rc == OCI_NO_DATA) << k.label << ": " << r.message;
        // Cases such as the links lookup, or a type value other than '~', expect no rows at all,
        // so those use an exact emptiness check rather than a minimum.
        if (k.rows == 0)
            EXPECT_TRUE(r.rows.empty()) << k.label;
        else
            EXPECT_GE(r.rows.size(), k.rows) << k.label;
    }
}

// An owner without DBA rights works through the ALL_ views (the editor
// switches to them on ORA-00942) and sees its own objects there.
TEST(ToolQueries, EditorsAsOwnerWithoutDba) {
    // The shared session is only obtained here and the result is not used. The queries that follow
    // run on a separate connection logged on as APP, with APP's own privileges.
    toolQuerySession();
    Connection app;
    // A failed logon stops the test here and shows the connection's error text.
    ASSERT_EQ(app.logon("APP", "APP"), OCI_SUCCESS) << app.errorText();
    // ALL_ lookups APP must be able to run. The counts match the DBA_ runs above for APP's own
    // objects. A count of 0 means an empty result is expected, as for ALL_TRIGGERS on EMP2, errors
    // of PK and USER_JOBS.
    const struct {
        const char* sql;
        size_t rows;
    } visible[] = {
        {"SELECT OBJECT_NAME, STATUS from sys.ALL_objects WHERE OWNER ='APP' And Object_type = 'TABLE'", 3},
        {"select table_name, column_name, data_type, data_length, data_precision, data_scale, nullable, data_default "
         "from sys.ALL_tab_columns where owner ='APP' and table_name ='EMP2' order by table_name, column_id", 6},
        {"Select * from SYS.ALL_TABLES Where owner ='APP' and table_name ='DEPT2'", 1},
        {"select '(TABLE)' COLUMN_NAME, comments from sys.ALL_tab_comments where table_name ='DEPT2' and owner ='APP' "
         "UNION select column_name, comments from sys.ALL_col_comments where table_name ='DEPT2' and owner ='APP'", 5},
        {"select * from sys.ALL_indexes where owner ='APP' and TABLE_NAME ='EMP2' and index_name like '%'", 3},
        {"select * from sys.ALL_ind_columns where INDEX_owner = 'APP' AND INDEX_NAME = 'EMP2_DEPT_IX' "
         "ORDER BY index_name, COLUMN_POSITION", 2},
        {"select OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE From sys.ALL_constraints where owner ='APP' "
         "and table_name ='EMP2' order by table_name, constraint_type", 3},
        {"Select DISTINCT Sequence_name from sys.ALL_sequences where sequence_owner = 'APP'", 1},
        {"Select Text from Sys.ALL_views Where owner ='APP' and view_name ='DEPT2_V'", 1},
        {"Select * from sys.ALL_SYNONYMS Where OWNER = 'APP'", 1},
        {"Select OWNER, NAME, TYPE From SYS.ALL_DEPENDENCIES where REFERENCED_OWNER = 'APP' "
         "AND REFERENCED_NAME = 'DEPT2' AND REFERENCED_TYPE = 'TABLE'", 1},
        {"Select * from SYS.ALL_TRIGGERS Where TABLE_NAME = 'EMP2'", 0},
        {"Select Line, Position, Text From sys.ALL_errors Where owner='APP' and name ='PK'", 0},
        {"Select JOB, LOG_USER, PRIV_USER, SCHEMA_USER, LAST_DATE, THIS_DATE, THIS_SEC, NEXT_DATE, TOTAL_TIME, "
         "BROKEN, INTERVAL, FAILURES, WHAT from sys.USER_JOBS order by job", 0},
        {"select USER_ID, USERNAME from sys.ALL_users Order by 2", 4},
    };
    // Success or OCI_NO_DATA is accepted, as in the bind test, and the SQL itself is printed on
    // failure.
    for (const auto& k : visible) {
        Result r = app.run(k.sql);
        EXPECT_TRUE(r.rc == OCI_SUCCESS || r.rc == OCI_NO_DATA) << k.sql << "\n" << r.message;
        if (k.rows == 0)
            EXPECT_TRUE(r.rows.empty()) << k.sql;
        else
            EXPECT_GE(r.rows.size(), k.rows) << k.sql;
    }
    // SCOTT's tables are not APP's to see.
    EXPECT_EQ(app.value("SELECT COUNT(*) from sys.ALL_objects WHERE OWNER ='SCOTT' And Object_type = 'TABLE'"), "0");

    // Each of these queries names a DBA_ view, a sys table such as ts$, or a v_$ view. When run as
    // APP, each one must fail.
    const char* const denied[] = {
        "SELECT OBJECT_NAME, STATUS from sys.DBA_objects WHERE OWNER ='APP' And Object_type = 'TABLE'",
        "Select * from SYS.DBA_TRIGGERS",
        "Select * from sys.DBA_sequences Where sequence_owner = 'APP' and sequence_name = 'EMP2_SEQ'",
        "select tablespace_name, file_name from sys.dba_data_files order by tablespace_name desc",
        "Select JOB, WHAT from sys.DBA_JOBS order by job",
        "Select * from sys.ts$",
        "Select * from sys.v_$log order by 1, 2",
    };
    // 942 is ORA-00942, table or view does not exist. This is the error code the comment above the
    // test gives for the editor's switch to the ALL_ views.
    for (const char* sql : denied) EXPECT_EQ(app.run(sql).code, 942) << sql;
}

}  // namespace
