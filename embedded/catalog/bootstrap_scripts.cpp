/*
 * Builds the SQL that the server runs after the base dictionary exists: one script of dictionary
 * views, public synonyms and grants, and one script for the SCOTT demo schema. Helper functions
 * return the shared SELECT bodies, and build() wraps each body in a DBA_/ALL_/USER_ triple. The
 * ALL_ view appends the canSeeObject() condition to the same body, and the USER_ view selects from
 * the DBA_ view filtered on USER, so each DBA_ view is pushed before the USER_ view that reads it.
 * After all views are listed, build() scans its own output for "CREATE VIEW sys." statements to
 * derive the synonyms and grants, so any view added before that scan gets them. Each script is
 * built once and cached in a function-local static.
 */
#include "bootstrap_scripts.h"
#include "fixed_tables.h"
#include "orvixdb/text.h"

#include <cctype>

namespace orvixdb::cat {

namespace {

// Object type names of OBJ$.TYPE#.
const char* kObjectTypeDecode =
    "DECODE(o.type#, 0, 'NEXT OBJECT', 1, 'INDEX', 2, 'TABLE', 3, 'CLUSTER', 4, 'VIEW', 5, 'SYNONYM', "
    "6, 'SEQUENCE', 7, 'PROCEDURE', 8, 'FUNCTION', 9, 'PACKAGE', 11, 'PACKAGE BODY', 12, 'TRIGGER', "
    "13, 'TYPE', 14, 'TYPE BODY', 19, 'TABLE PARTITION', 20, 'INDEX PARTITION', 21, 'LOB', 22, 'LIBRARY', "
    "23, 'DIRECTORY', 24, 'QUEUE', 28, 'JAVA SOURCE', 29, 'JAVA CLASS', 30, 'JAVA RESOURCE', 32, 'INDEXTYPE', "
    "33, 'OPERATOR', 34, 'TABLE SUBPARTITION', 35, 'INDEX SUBPARTITION', 43, 'DIMENSION', 44, 'CONTEXT', "
    "47, 'RESOURCE PLAN', 48, 'CONSUMER GROUP', 56, 'JAVA DATA', 'UNDEFINED')";

// Each OBJ$ row is joined to its owner's USER$ row; rows with type# 0 or 10 or with a LINKNAME are
// left out. The three flag columns test bits 2, 4 and 16 of o.flags for TEMPORARY, GENERATED and
// SECONDARY in that order, so flags 6 gives Y, Y, N. STATUS maps 0 to N/A, 1 to VALID and any
// other value to INVALID. The text ends inside the WHERE clause so callers can append " AND ..."
// conditions.
std::string objectsView() {
    return std::string(
               "SELECT u.name, o.name, o.subname, o.obj#, o.dataobj#, CAST(") + kObjectTypeDecode +
           " AS VARCHAR2(18)), o.ctime, o.mtime, CAST(TO_CHAR(o.stime, 'YYYY-MM-DD:HH24:MI:SS') AS VARCHAR2(19)), "
           "CAST(DECODE(o.status, 0, 'N/A', 1, 'VALID', 'INVALID') AS VARCHAR2(7)), "
           "CAST(DECODE(BITAND(o.flags, 2), 0, 'N', 'Y') AS VARCHAR2(1)), "
           "CAST(DECODE(BITAND(o.flags, 4), 0, 'N', 'Y') AS VARCHAR2(1)), "
           "CAST(DECODE(BITAND(o.flags, 16), 0, 'N', 'Y') AS VARCHAR2(1)) "
           "FROM sys.obj$ o, sys.user$ u "
           "WHERE o.owner# = u.user# AND o.type# NOT IN (0, 10) AND o.linkname IS NULL";
}

// CREATE VIEW maps these names onto objectsView's select list by position, so the two must keep
// the same order and count.
const char* kObjectsCols =
    "OWNER, OBJECT_NAME, SUBOBJECT_NAME, OBJECT_ID, DATA_OBJECT_ID, OBJECT_TYPE, CREATED, LAST_DDL_TIME, "
    "TIMESTAMP, STATUS, TEMPORARY, GENERATED, SECONDARY";

// For type# 2 the name depends on scale and precision: NUMBER(7,2) has scale 2 and shows NUMBER, a
// row with precision but NULL scale shows FLOAT, and one with both NULL shows NUMBER. HIST_HEAD$
// is outer-joined on obj# and intcol#, so columns without statistics still appear, with NULL
// statistics columns. Only objects of type# 2 or 4 are listed.
std::string tabColumnsView() {
    return "SELECT u.name, o.name, c.name, "
           "CAST(DECODE(c.type#, 1, 'VARCHAR2', 2, DECODE(c.scale, NULL, DECODE(c.precision#, NULL, 'NUMBER', "
           "'FLOAT'), 'NUMBER'), 8, 'LONG', 12, 'DATE', 23, 'RAW', 24, 'LONG RAW', 69, 'ROWID', 96, 'CHAR', "
           "112, 'CLOB', 113, 'BLOB', 'UNDEFINED') AS VARCHAR2(106)), "
           "CAST(NULL AS VARCHAR2(3)), CAST(NULL AS VARCHAR2(30)), c.length, c.precision#, c.scale, "
           "CAST(DECODE(c.null$, 0, 'Y', 'N') AS VARCHAR2(1)), c.col#, c.deflength, c.default$, "
           "h.distcnt, h.lowval, h.hival, h.density, h.null_cnt, h.bucket_cnt, h.timestamp#, h.sample_size, "
           "CAST(DECODE(c.type#, 1, 'CHAR_CS', 96, 'CHAR_CS', 8, 'CHAR_CS', NULL) AS VARCHAR2(44)), "
           "DECODE(c.type#, 1, c.length, 96, c.length, NULL), CAST('NO' AS VARCHAR2(3)), "
           "CAST('NO' AS VARCHAR2(3)), h.avgcln "
           "FROM sys.col$ c, sys.obj$ o, sys.user$ u, sys.hist_head$ h "
           "WHERE o.obj# = c.obj# AND o.owner# = u.user# AND o.type# IN (2, 4) "
           "AND h.obj#(+) = c.obj# AND h.intcol#(+) = c.intcol#";
}

// These names map by position onto tabColumnsView's select list and must stay aligned with it.
const char* kTabColumnsCols =
    "OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_TYPE_MOD, DATA_TYPE_OWNER, DATA_LENGTH, DATA_PRECISION, "
    "DATA_SCALE, NULLABLE, COLUMN_ID, DEFAULT_LENGTH, DATA_DEFAULT, NUM_DISTINCT, LOW_VALUE, HIGH_VALUE, "
    "DENSITY, NUM_NULLS, NUM_BUCKETS, LAST_ANALYZED, SAMPLE_SIZE, CHARACTER_SET_NAME, CHAR_COL_DECL_LENGTH, "
    "GLOBAL_STATS, USER_STATS, AVG_COL_LEN";

// The body of the *_TABLES views. objectColumns, when given, is inserted
// before TEMPORARY (the *_OBJECT_TABLES and *_ALL_TABLES layout); filter
// ends the WHERE clause.
std::string tablesView(const std::string& objectColumns = {}, const std::string& filter = {}) {
    // SEG$ is outer-joined on hwmincr = dataobj#, so a table without a segment row still appears,
    // with NULL extent columns. Extent sizes are block counts times the tablespace block size:
    // iniexts 5 with blocksize 8192 gives INITIAL_EXTENT 40960. LOGGING is NO when bit 32 of
    // t.flags is set. DEGREE and INSTANCES are right-aligned to 10 characters: a NULL degree gives
    // three spaces before DEFAULT.
    std::string body = "SELECT u.name, o.name, ts.name, CAST(NULL AS VARCHAR2(30)), CAST(NULL AS VARCHAR2(30)), "
           "t.pctfree$, t.pctused$, t.initrans, t.maxtrans, s.iniexts * ts.blocksize, s.extsize * ts.blocksize, "
           "s.minexts, s.maxexts, s.extpct, NVL(s.lists, 1), NVL(s.groups, 1), "
           "CAST(DECODE(BITAND(t.flags, 32), 32, 'NO', 'YES') AS VARCHAR2(3)), CAST('N' AS VARCHAR2(1)), "
           "t.rowcnt, t.blkcnt, t.empcnt, t.avgspc, t.chncnt, t.avgrln, t.avgspc_flb, t.flbcnt, "
           "CAST(LPAD(NVL(TO_CHAR(t.degree), 'DEFAULT'), 10) AS VARCHAR2(10)), "
           "CAST(LPAD(NVL(TO_CHAR(t.instances), 'DEFAULT'), 10) AS VARCHAR2(10)), "
           "CAST(LPAD(DECODE(BITAND(t.flags, 8), 8, 'Y', 'N'), 5) AS VARCHAR2(5)), "
           "CAST('ENABLED' AS VARCHAR2(8)), t.samplesize, t.analyzetime, "
           "CAST(DECODE(BITAND(t.property, 32), 32, 'YES', 'NO') AS VARCHAR2(3)), "
           "CAST(DECODE(BITAND(t.property, 64), 64, 'IOT', NULL) AS VARCHAR2(12)), "
           "CAST(DECODE(BITAND(t.property, 4194304), 0, 'N', 'Y') AS VARCHAR2(1)), CAST('N' AS VARCHAR2(1)), "
           "CAST('NO' AS VARCHAR2(3)), CAST(DECODE(s.cachehint, 1, 'KEEP', 2, 'RECYCLE', 'DEFAULT') AS VARCHAR2(7)), "
           "CAST(DECODE(BITAND(t.flags, 131072), 0, 'DISABLED', 'ENABLED') AS VARCHAR2(8)), CAST('NO' AS VARCHAR2(3)), CAST('NO' AS VARCHAR2(3)), "
           "CAST(DECODE(BITAND(t.property, 4194304), 0, NULL, DECODE(BITAND(t.property, 8388608), 0, "
           "'SYS$TRANSACTION', 'SYS$SESSION')) AS VARCHAR2(15)), CAST('DISABLED' AS VARCHAR2(8)), "
           "CAST('NO' AS VARCHAR2(3)) "
           "FROM sys.tab$ t, sys.obj$ o, sys.user$ u, sys.ts$ ts, sys.seg$ s "
           "WHERE o.obj# = t.obj# AND o.owner# = u.user# AND t.ts# = ts.ts# AND s.hwmincr(+) = t.dataobj#";
    // The empty default leaves the plain *_TABLES layout untouched.
    if (!objectColumns.empty()) {
        // This text occurs once in the body, at the start of the TEMPORARY column; the DURATION
        // column tests the same bit but continues differently.
        const std::string temporary = "CAST(DECODE(BITAND(t.property, 4194304), 0, 'N', 'Y')";
        // The inserted columns land just before TEMPORARY, matching where build() splices
        // OBJECT_ID_TYPE, TABLE_TYPE_OWNER and TABLE_TYPE into the column list.
        body.insert(body.find(temporary), objectColumns + ", ");
    }
    // The filter is appended verbatim after the last WHERE condition, so it must start with " AND
    // "; both callers pass either that or an empty string.
    return body + filter;
}

// OBJECT_ID_TYPE, TABLE_TYPE_OWNER and TABLE_TYPE: an object table's type is
// the type it depends on.
const char* kObjectTableColumns =
    "CAST(DECODE(BITAND(t.property, 1), 1, 'SYSTEM GENERATED', NULL) AS VARCHAR2(16)), "
    "CAST((SELECT pu.name FROM sys.dependency$ d, sys.obj$ p, sys.user$ pu WHERE d.d_obj# = o.obj# "
    "AND d.p_obj# = p.obj# AND p.type# = 13 AND p.owner# = pu.user# AND BITAND(t.property, 1) = 1) AS VARCHAR2(30)), "
    "CAST((SELECT p.name FROM sys.dependency$ d, sys.obj$ p WHERE d.d_obj# = o.obj# AND d.p_obj# = p.obj# "
    "AND p.type# = 13 AND BITAND(t.property, 1) = 1) AS VARCHAR2(30))";

// These names map by position onto tablesView's select list; TEMPORARY marks the point where the
// object-table columns are spliced in.
const char* kTablesCols =
    "OWNER, TABLE_NAME, TABLESPACE_NAME, CLUSTER_NAME, IOT_NAME, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, "
    "INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, LOGGING, "
    "BACKED_UP, NUM_ROWS, BLOCKS, EMPTY_BLOCKS, AVG_SPACE, CHAIN_CNT, AVG_ROW_LEN, AVG_SPACE_FREELIST_BLOCKS, "
    "NUM_FREELIST_BLOCKS, DEGREE, INSTANCES, CACHE, TABLE_LOCK, SAMPLE_SIZE, LAST_ANALYZED, PARTITIONED, "
    "IOT_TYPE, TEMPORARY, SECONDARY, NESTED, BUFFER_POOL, ROW_MOVEMENT, GLOBAL_STATS, USER_STATS, DURATION, "
    "SKIP_CORRUPT, MONITORING";

// The column list without its first entry (USER_ views drop OWNER).
std::string dropFirst(const std::string& cols) { return cols.substr(cols.find(',') + 2); }

// Order of the returned statements matters: a DBA_ view precedes the USER_ view that selects from
// it, and every view precedes the synonym and grant statements derived from the list.
std::vector<std::string> build() {
    std::vector<std::string> s;
    // The condition is appended after " AND " to each ALL_ body and refers to the object alias
    // "o", so every body used for an ALL_ view must alias its main OBJ$ row as o.
    const std::string kCanSee = canSeeObject();
    std::string objects = objectsView();
    s.push_back(std::string("CREATE VIEW sys.dba_objects (") + kObjectsCols + ") AS " + objects);
    s.push_back(std::string("CREATE VIEW sys.all_objects (") + kObjectsCols + ") AS " + objects + " AND " + kCanSee);
    // dropFirst turns "OWNER, OBJECT_NAME, ..." into "OBJECT_NAME, ...", and the view reads
    // DBA_OBJECTS instead of repeating the joins.
    s.push_back("CREATE VIEW sys.user_objects (" + dropFirst(kObjectsCols) +
                ") AS SELECT object_name, subobject_name, object_id, data_object_id, object_type, created, "
                "last_ddl_time, timestamp, status, temporary, generated, secondary FROM sys.dba_objects "
                "WHERE owner = USER");

    // The same DBA_/ALL_/USER_ pattern follows for columns; USER_TAB_COLUMNS names its source
    // columns explicitly in the same order as its header.
    std::string tabColumns = tabColumnsView();
    s.push_back(std::string("CREATE VIEW sys.dba_tab_columns (") + kTabColumnsCols + ") AS " + tabColumns);
    s.push_back(std::string("CREATE VIEW sys.all_tab_columns (") + kTabColumnsCols + ") AS " + tabColumns + " AND " +
                kCanSee);
    s.push_back("CREATE VIEW sys.user_tab_columns (" + dropFirst(kTabColumnsCols) +
                ") AS SELECT table_name, column_name, data_type, data_type_mod, data_type_owner, data_length, "
                "data_precision, data_scale, nullable, column_id, default_length, data_default, num_distinct, "
                "low_value, high_value, density, num_nulls, num_buckets, last_analyzed, sample_size, "
                "character_set_name, char_col_decl_length, global_stats, user_stats, avg_col_len "
                "FROM sys.dba_tab_columns WHERE owner = USER");

    // *_TABLES leave object tables to *_OBJECT_TABLES; *_ALL_TABLES show both.
    std::string tables = tablesView({}, " AND BITAND(t.property, 1) = 0");
    // The filter keeps rows whose property bit 1 is clear, the counterpart of the object-table
    // filter used below.
    s.push_back(std::string("CREATE VIEW sys.dba_tables (") + kTablesCols + ") AS " + tables);
    s.push_back(std::string("CREATE VIEW sys.all_tables (") + kTablesCols + ") AS " + tables + " AND " + kCanSee);
    {
        // USER_TABLES reuses one column list both as its header and as the SELECT list over
        // DBA_TABLES.
        std::string rest = dropFirst(kTablesCols);
        s.push_back("CREATE VIEW sys.user_tables (" + rest + ") AS SELECT " + rest +
                    " FROM sys.dba_tables WHERE owner = USER");
    }
    {
        std::string tc = kTablesCols;
        auto cut = tc.find(", TEMPORARY");
        // cut points at ", TEMPORARY"; the head ends with IOT_TYPE, and substr(cut + 2) skips the
        // ", " so the tail starts at TEMPORARY, giving "... IOT_TYPE, OBJECT_ID_TYPE,
        // TABLE_TYPE_OWNER, TABLE_TYPE, TEMPORARY, ...".
        std::string objCols = tc.substr(0, cut) + ", OBJECT_ID_TYPE, TABLE_TYPE_OWNER, TABLE_TYPE, " + tc.substr(cut + 2);
        std::string rest = dropFirst(objCols);
        // Two passes: object_tables yields DBA_/ALL_/USER_OBJECT_TABLES limited to property bit 1,
        // and all_tables with no filter yields DBA_ALL_TABLES, ALL_ALL_TABLES and USER_ALL_TABLES.
        for (const auto& [name, filter] : {std::pair<std::string, std::string>{"object_tables", " AND BITAND(t.property, 1) = 1"},
                                           {"all_tables", ""}}) {
            std::string body = tablesView(kObjectTableColumns, filter);
            s.push_back("CREATE VIEW sys.dba_" + name + " (" + objCols + ") AS " + body);
            s.push_back("CREATE VIEW sys.all_" + name + " (" + objCols + ") AS " + body + " AND " + kCanSee);
            s.push_back("CREATE VIEW sys.user_" + name + " (" + rest + ") AS SELECT " + rest + " FROM sys.dba_" + name +
                        " WHERE owner = USER");
        }
    }

    // Only USER$ rows with type# 1 are listed. The astatus codes combine: 5 is 1 plus 4 and shows
    // EXPIRED & LOCKED(TIMED); a value not in the list shows OPEN. Each row needs matching default
    // and temporary TS$ rows and a PROFNAME$ row, since all three are inner joins.
    s.push_back(
        "CREATE VIEW sys.dba_users (USERNAME, USER_ID, PASSWORD, ACCOUNT_STATUS, LOCK_DATE, EXPIRY_DATE, "
        "DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, CREATED, PROFILE, INITIAL_RSRC_CONSUMER_GROUP, EXTERNAL_NAME) AS "
        "SELECT u.name, u.user#, u.password, CAST(DECODE(u.astatus, 0, 'OPEN', 1, 'EXPIRED', 2, 'EXPIRED(GRACE)', "
        "4, 'LOCKED(TIMED)', 8, 'LOCKED', 5, 'EXPIRED & LOCKED(TIMED)', 6, 'EXPIRED(GRACE) & LOCKED(TIMED)', "
        "9, 'EXPIRED & LOCKED', 10, 'EXPIRED(GRACE) & LOCKED', 'OPEN') AS VARCHAR2(32)), u.ltime, u.exptime, "
        "dts.name, tts.name, u.ctime, pn.name, u.defschclass, u.ext_username "
        "FROM sys.user$ u, sys.ts$ dts, sys.ts$ tts, sys.profname$ pn "
        "WHERE u.datats# = dts.ts# AND u.tempts# = tts.ts# AND u.resource$ = pn.profile# AND u.type# = 1");
    // ALL_USERS has no visibility filter; it lists every type# 1 row.
    s.push_back("CREATE VIEW sys.all_users (USERNAME, USER_ID, CREATED) AS "
                "SELECT u.name, u.user#, u.ctime FROM sys.user$ u WHERE u.type# = 1");

    // DB_LINK comes from SYN$.node, cast to VARCHAR2(128).
    const char* synCols = "OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK";
    std::string syn =
        "SELECT u.name, o.name, s.owner, s.name, CAST(s.node AS VARCHAR2(128)) "
        "FROM sys.obj$ o, sys.syn$ s, sys.user$ u WHERE o.obj# = s.obj# AND o.owner# = u.user# AND o.type# = 5";
    s.push_back(std::string("CREATE VIEW sys.dba_synonyms (") + synCols + ") AS " + syn);
    s.push_back(std::string("CREATE VIEW sys.all_synonyms (") + synCols + ") AS " + syn + " AND " + kCanSee);
    s.push_back("CREATE VIEW sys.user_synonyms (SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK) AS "
                "SELECT synonym_name, table_owner, table_name, db_link FROM sys.dba_synonyms WHERE owner = USER");

    // Owner-keyed families: DBA_ and ALL_ share the text (ALL_ adds the
    // visibility filter on the object alias "o"), USER_ filters on USER.
    auto family = [&s, &kCanSee](const std::string& name, const std::string& cols, const std::string& body,
                       const std::string& userCols, const std::string& ownerCol) {
        s.push_back("CREATE VIEW sys.dba_" + name + " (" + cols + ") AS " + body);
        s.push_back("CREATE VIEW sys.all_" + name + " (" + cols + ") AS " + body + " AND " + kCanSee);
        // The USER_ view filters on ownerCol because the owner column is not always named OWNER,
        // as with SEQUENCE_OWNER below. The lambda holds s by reference, so its statements land in
        // build's vector in call order.
        s.push_back("CREATE VIEW sys.user_" + name + " (" + userCols + ") AS SELECT " + userCols + " FROM sys.dba_" +
                    name + " WHERE " + ownerCol + " = USER");
    };
    {
        std::string cols =
            "OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, "
            "DELETE_RULE, STATUS, DEFERRABLE, DEFERRED, VALIDATED, GENERATED, BAD, RELY, LAST_CHANGE";
        // Both type# 1 and 7 show as C, type# 8 rows are left out, and DELETE_RULE is set only for
        // type# 4 (R). The referenced constraint and its owner are outer-joined, so constraints
        // without a reference still appear, with NULL R_OWNER and R_CONSTRAINT_NAME.
        family("constraints", cols,
               "SELECT u.name, c.name, CAST(DECODE(d.type#, 1, 'C', 2, 'P', 3, 'U', 4, 'R', 5, 'V', 6, 'O', 7, 'C', "
               "'?') AS VARCHAR2(1)), o.name, d.condition, ru.name, rc.name, "
               "CAST(DECODE(d.type#, 4, DECODE(d.refact, 1, 'CASCADE', 2, 'SET NULL', 'NO ACTION'), NULL) AS VARCHAR2(9)), "
               "CAST(DECODE(d.enabled, NULL, 'DISABLED', 'ENABLED') AS VARCHAR2(8)), "
               "CAST(DECODE(BITAND(d.defer, 1), 1, 'DEFERRABLE', 'NOT DEFERRABLE') AS VARCHAR2(14)), "
               "CAST(DECODE(BITAND(d.defer, 2), 2, 'DEFERRED', 'IMMEDIATE') AS VARCHAR2(9)), "
               "CAST(DECODE(BITAND(d.defer, 4), 4, 'VALIDATED', 'NOT VALIDATED') AS VARCHAR2(13)), "
               "CAST(DECODE(BITAND(d.defer, 8), 8, 'GENERATED NAME', 'USER NAME') AS VARCHAR2(14)), "
               "CAST(DECODE(BITAND(d.defer, 16), 16, 'BAD', NULL) AS VARCHAR2(3)), "
               "CAST(DECODE(BITAND(d.defer, 32), 32, 'RELY', NULL) AS VARCHAR2(4)), d.mtime "
               "FROM sys.con$ c, sys.cdef$ d, sys.obj$ o, sys.user$ u, sys.con$ rc, sys.user$ ru "
               "WHERE c.con# = d.con# AND d.obj# = o.obj# AND c.owner# = u.user# AND d.type# <> 8 "
               "AND d.rcon# = rc.con#(+) AND rc.owner# = ru.user#(+)",
               cols, "owner");
    }
    {
        std::string cols = "OWNER, CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, POSITION";
        // Columns are matched through intcol#, and each row carries the position from CCOL$.pos#.
        family("cons_columns", cols,
               "SELECT u.name, c.name, o.name, CAST(col.name AS VARCHAR2(4000)), cc.pos# "
               "FROM sys.ccol$ cc, sys.con$ c, sys.obj$ o, sys.col$ col, sys.user$ u "
               "WHERE cc.con# = c.con# AND cc.obj# = o.obj# AND col.obj# = cc.obj# AND col.intcol# = cc.intcol# "
               "AND c.owner# = u.user#",
               cols, "owner");
    }
    // The outer join with m.col#(+) IS NULL picks only the table-level comment row, so a table or
    // view without a comment still appears, with NULL COMMENTS.
    family("tab_comments", "OWNER, TABLE_NAME, TABLE_TYPE, COMMENTS",
           "SELECT u.name, o.name, CAST(DECODE(o.type#, 2, 'TABLE', 4, 'VIEW', 'UNDEFINED') AS VARCHAR2(11)), m.comment$ "
           "FROM sys.obj$ o, sys.user$ u, sys.com$ m "
           "WHERE o.owner# = u.user# AND o.type# IN (2, 4) AND o.obj# = m.obj#(+) AND m.col#(+) IS NULL",
           "TABLE_NAME, TABLE_TYPE, COMMENTS", "owner");
    // Columns without a COM$ row still appear, with NULL COMMENTS, because COM$ is outer-joined on
    // obj# and col#.
    family("col_comments", "OWNER, TABLE_NAME, COLUMN_NAME, COMMENTS",
           "SELECT u.name, o.name, c.name, m.comment$ "
           "FROM sys.obj$ o, sys.user$ u, sys.col$ c, sys.com$ m "
           "WHERE o.owner# = u.user# AND o.type# IN (2, 4) AND c.obj# = o.obj# "
           "AND c.obj# = m.obj#(+) AND c.col# = m.col#(+)",
           "TABLE_NAME, COLUMN_NAME, COMMENTS", "owner");
    // LAST_NUMBER shows SEQ$.highwater; CYCLE_FLAG and ORDER_FLAG show N only for 0.
    family("sequences",
           "SEQUENCE_OWNER, SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, "
           "LAST_NUMBER",
           "SELECT u.name, o.name, q.minvalue, q.maxvalue, q.increment$, "
           "CAST(DECODE(q.cycle#, 0, 'N', 'Y') AS VARCHAR2(1)), CAST(DECODE(q.order$, 0, 'N', 'Y') AS VARCHAR2(1)), "
           "q.cache, q.highwater "
           "FROM sys.seq$ q, sys.obj$ o, sys.user$ u WHERE q.obj# = o.obj# AND o.owner# = u.user#",
           "SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, LAST_NUMBER",
           "sequence_owner");
    // Only the view text and its length come from VIEW$; the type and OID columns are always NULL.
    family("views",
           "OWNER, VIEW_NAME, TEXT_LENGTH, TEXT, TYPE_TEXT_LENGTH, TYPE_TEXT, OID_TEXT_LENGTH, OID_TEXT, "
           "VIEW_TYPE_OWNER, VIEW_TYPE",
           "SELECT u.name, o.name, v.textlength, v.text, CAST(NULL AS NUMBER), CAST(NULL AS VARCHAR2(4000)), "
           "CAST(NULL AS NUMBER), CAST(NULL AS VARCHAR2(4000)), CAST(NULL AS VARCHAR2(30)), CAST(NULL AS VARCHAR2(30)) "
           "FROM sys.view$ v, sys.obj$ o, sys.user$ u WHERE v.obj# = o.obj# AND o.owner# = u.user#",
           "VIEW_NAME, TEXT_LENGTH, TEXT, TYPE_TEXT_LENGTH, TYPE_TEXT, OID_TEXT_LENGTH, OID_TEXT, VIEW_TYPE_OWNER, "
           "VIEW_TYPE",
           "owner");
    {
        std::string cols =
            "OWNER, INDEX_NAME, INDEX_TYPE, TABLE_OWNER, TABLE_NAME, TABLE_TYPE, UNIQUENESS, COMPRESSION, "
            "PREFIX_LENGTH, TABLESPACE_NAME, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
            "MAX_EXTENTS, PCT_INCREASE, PCT_THRESHOLD, INCLUDE_COLUMN, FREELISTS, FREELIST_GROUPS, PCT_FREE, LOGGING, "
            "BLEVEL, LEAF_BLOCKS, DISTINCT_KEYS, AVG_LEAF_BLOCKS_PER_KEY, AVG_DATA_BLOCKS_PER_KEY, "
            "CLUSTERING_FACTOR, STATUS, NUM_ROWS, SAMPLE_SIZE, LAST_ANALYZED, DEGREE, INSTANCES, PARTITIONED, "
            "TEMPORARY, GENERATED, SECONDARY, BUFFER_POOL, USER_STATS, DURATION, PCT_DIRECT_ACCESS, ITYP_OWNER, "
            "ITYP_NAME, PARAMETERS, GLOBAL_STATS, DOMIDX_STATUS, DOMIDX_OPSTATUS, FUNCIDX_STATUS";
        // OBJ$ and USER$ appear twice: o and iu for the index, t and tu for its base table. OWNER
        // is therefore the index owner, and USER_INDEXES filters on that. SEG$ is outer-joined as
        // in tablesView, and DEGREE and INSTANCES default to '1' when NULL.
        std::string body =
            "SELECT iu.name, o.name, CAST(DECODE(i.type#, 2, 'BITMAP', 4, 'IOT - TOP', 'NORMAL') AS VARCHAR2(27)), tu.name, t.name, CAST('TABLE' AS VARCHAR2(11)), "
            "CAST(DECODE(BITAND(i.property, 1), 1, 'UNIQUE', 'NONUNIQUE') AS VARCHAR2(9)), "
            "CAST('DISABLED' AS VARCHAR2(8)), CAST(NULL AS NUMBER), ts.name, i.initrans, i.maxtrans, "
            "s.iniexts * ts.blocksize, s.extsize * ts.blocksize, s.minexts, s.maxexts, s.extpct, i.pctthres$, "
            "CAST(NULL AS NUMBER), NVL(s.lists, 1), NVL(s.groups, 1), i.pctfree$, CAST('YES' AS VARCHAR2(3)), "
            "i.blevel, i.leafcnt, i.distkey, i.lblkkey, i.dblkkey, i.clufac, CAST('VALID' AS VARCHAR2(8)), "
            "i.rowcnt, i.samplesize, i.analyzetime, CAST(NVL(TO_CHAR(i.degree), '1') AS VARCHAR2(40)), "
            "CAST(NVL(TO_CHAR(i.instances), '1') AS VARCHAR2(40)), CAST('NO' AS VARCHAR2(3)), "
            "CAST('N' AS VARCHAR2(1)), CAST(DECODE(BITAND(o.flags, 4), 4, 'Y', 'N') AS VARCHAR2(1)), "
            "CAST('N' AS VARCHAR2(1)), CAST(DECODE(s.cachehint, 1, 'KEEP', 2, 'RECYCLE', 'DEFAULT') AS VARCHAR2(7)), "
            "CAST('NO' AS VARCHAR2(3)), CAST(NULL AS VARCHAR2(15)), CAST(NULL AS NUMBER), CAST(NULL AS VARCHAR2(30)), "
            "CAST(NULL AS VARCHAR2(30)), CAST(NULL AS VARCHAR2(1000)), CAST('NO' AS VARCHAR2(3)), "
            "CAST(NULL AS VARCHAR2(12)), CAST(NULL AS VARCHAR2(6)), CAST(NULL AS VARCHAR2(8)) "
            "FROM sys.ind$ i, sys.obj$ o, sys.user$ iu, sys.obj$ t, sys.user$ tu, sys.ts$ ts, sys.seg$ s "
            "WHERE i.obj# = o.obj# AND o.owner# = iu.user# AND i.bo# = t.obj# AND t.owner# = tu.user# "
            "AND i.ts# = ts.ts# AND s.hwmincr(+) = i.dataobj#";
        s.push_back("CREATE VIEW sys.dba_indexes (" + cols + ") AS " + body);
        // The visibility condition tests alias o, which here is the index object, not its table.
        s.push_back("CREATE VIEW sys.all_indexes (" + cols + ") AS " + body + " AND " + kCanSee);
        std::string rest = dropFirst(cols);
        s.push_back("CREATE VIEW sys.user_indexes (" + rest + ") AS SELECT " + rest +
                    " FROM sys.dba_indexes WHERE owner = USER");
    }
    {
        // DESCEND is always ASC, and COLUMN_LENGTH is the table column's length from COL$.
        std::string cols = "INDEX_OWNER, INDEX_NAME, TABLE_OWNER, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION, "
                           "COLUMN_LENGTH, DESCEND";
        std::string body =
            "SELECT iu.name, o.name, tu.name, t.name, CAST(c.name AS VARCHAR2(4000)), ic.pos#, c.length, "
            "CAST('ASC' AS VARCHAR2(4)) "
            "FROM sys.icol$ ic, sys.obj$ o, sys.user$ iu, sys.obj$ t, sys.user$ tu, sys.col$ c "
            "WHERE ic.obj# = o.obj# AND o.owner# = iu.user# AND ic.bo# = t.obj# AND t.owner# = tu.user# "
            "AND c.obj# = ic.bo# AND c.intcol# = ic.intcol#";
        s.push_back("CREATE VIEW sys.dba_ind_columns (" + cols + ") AS " + body);
        s.push_back("CREATE VIEW sys.all_ind_columns (" + cols + ") AS " + body + " AND " + kCanSee);
        // USER_IND_COLUMNS drops both INDEX_OWNER and TABLE_OWNER and filters on index_owner,
        // since this family has no OWNER column.
        s.push_back("CREATE VIEW sys.user_ind_columns (INDEX_NAME, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION, "
                    "COLUMN_LENGTH, DESCEND) AS SELECT index_name, table_name, column_name, column_position, "
                    "column_length, descend FROM sys.dba_ind_columns WHERE index_owner = USER");
    }

    // Five fixed rows from DUAL joined by UNION ALL; the CAST in the first branch sets the column
    // type for all of them. CHR(9) puts tab characters between the fields of the third line.
    s.push_back(
        "CREATE VIEW sys.v_$version (BANNER) AS "
        "SELECT CAST('Oracle8i Enterprise Edition Release 8.1.7.0.0 - Production' AS VARCHAR2(64)) FROM sys.dual "
        "UNION ALL SELECT 'PL/SQL Release 8.1.7.0.0 - Production' FROM sys.dual "
        "UNION ALL SELECT 'CORE' || CHR(9) || '8.1.7.0.0' || CHR(9) || 'Production' FROM sys.dual "
        "UNION ALL SELECT 'TNS for Linux: Version 8.1.7.0.0 - Production' FROM sys.dual "
        "UNION ALL SELECT 'NLSRTL Version 3.4.1.0.0 - Production' FROM sys.dual");
    {
        // Each entry is a parameter name and its value; both are pasted into the SQL unescaped, so
        // no entry may contain a single quote.
        const char* options[][2] = {
            {"Partitioning", "TRUE"}, {"Objects", "TRUE"}, {"Parallel Server", "FALSE"},
            {"Advanced replication", "TRUE"}, {"Bit-mapped indexes", "TRUE"}, {"Connection multiplexing", "TRUE"},
            {"Connection pooling", "TRUE"}, {"Database queuing", "TRUE"}, {"Incremental backup and recovery", "TRUE"},
            {"Instead-of triggers", "TRUE"}, {"Parallel backup and recovery", "TRUE"}, {"Parallel execution", "TRUE"},
            {"Parallel load", "TRUE"}, {"Point-in-time tablespace recovery", "TRUE"},
            {"Fine-grained access control", "TRUE"}, {"N-Tier authentication/authorization", "TRUE"},
            {"Function-based indexes", "TRUE"}, {"Plan Stability", "TRUE"}, {"Online Index Build", "TRUE"},
            {"Coalesce Index", "TRUE"}, {"Managed Standby", "TRUE"}, {"Materialized view rewrite", "TRUE"},
            {"Materialized view warehouse refresh", "TRUE"}, {"Database resource manager", "TRUE"},
            {"Spatial", "TRUE"}, {"Visual Information Retrieval", "TRUE"},
            {"Export transportable tablespaces", "TRUE"}, {"Transparent Application Failover", "TRUE"},
            {"Fast-Start Fault Recovery", "TRUE"}, {"Sample Scan", "TRUE"}, {"Duplexed backups", "TRUE"},
            {"Java", "TRUE"}, {"OLAP Window Functions", "TRUE"}};
        std::string v = "CREATE VIEW sys.v_$option (PARAMETER, VALUE) AS ";
        bool first = true;
        for (auto& o : options) {
            // Only the first branch carries the CASTs that fix both columns as VARCHAR2(64); later
            // branches are plain literals joined with UNION ALL.
            if (first) {
                v += std::string("SELECT CAST('") + o[0] + "' AS VARCHAR2(64)), CAST('" + o[1] +
                     "' AS VARCHAR2(64)) FROM sys.dual";
                first = false;
            } else {
                v += std::string(" UNION ALL SELECT '") + o[0] + "', '" + o[1] + "' FROM sys.dual";
            }
        }
        s.push_back(v);
    }

    // The database's NLS settings, kept in PROPS$.
    s.push_back(
        "CREATE VIEW sys.nls_database_parameters (PARAMETER, VALUE) AS "
        "SELECT CAST(name AS VARCHAR2(30)), CAST(SUBSTR(value$, 1, 40) AS VARCHAR2(40)) FROM sys.props$ "
        "WHERE name LIKE 'NLS%'");

    // These run before the synonym scan below, so any "CREATE VIEW sys." statement they append
    // also gets a public synonym and a grant.
    addSecurityViews(s);
    addStorageViews(s);
    addPerformanceViews(s);
    addProgramViews(s);

    // Public synonyms for every dictionary view; ALL_ and USER_ views are
    // readable by PUBLIC, DBA_ and V$ views through SELECT_CATALOG_ROLE
    // (which DBA holds). The grants skip what is granted already, so that
    // an upgrade can run them again.
    std::vector<std::string> publicViews{"DUAL"}, catalogViews;
    // DUAL is pushed here by name because no "CREATE VIEW sys.dual" statement is in this list for
    // the scan to find; publicViews already holds it for the PUBLIC grant.
    s.push_back("CREATE PUBLIC SYNONYM DUAL FOR sys.DUAL");
    // This synonym comes from no scanned view name and is not added to either grant list.
    s.push_back("CREATE PUBLIC SYNONYM ALL_JOBS FOR sys.USER_JOBS");
    const std::string prefix = "CREATE VIEW sys.";
    std::vector<std::string> views;
    for (const auto& stmt : s) {
        // The prefix test is case-sensitive, so only statements spelled exactly "CREATE VIEW sys."
        // count; synonyms, INSERTs and other statements are skipped.
        if (stmt.compare(0, prefix.size(), prefix) != 0) continue;
        // The name runs from after the prefix to the next space: "CREATE VIEW sys.dba_objects ("
        // gives dba_objects, upper-cased to DBA_OBJECTS.
        std::string name = upperAscii(stmt.substr(prefix.size(), stmt.find(' ', prefix.size()) - prefix.size()));
        views.push_back(name);
    }
    // Appended only now: s must not grow while it is being read above.
    for (const auto& name : views) {
        // V_$ views are published without the underscore: V_$VERSION gets the synonym V$VERSION,
        // while every other view keeps its own name.
        bool isV = name.compare(0, 3, "V_$") == 0;
        std::string synonym = isV ? "V$" + name.substr(3) : name;
        (name.compare(0, 4, "DBA_") == 0 || isV ? catalogViews : publicViews).push_back(name);
        s.push_back("CREATE PUBLIC SYNONYM " + synonym + " FOR sys." + name);
    }
    // Builds one INSERT per grantee covering all listed names. Only OBJ$ rows with owner# 0 and
    // type# 2 or 4 whose name is in the list receive a grant, so names without such a row are
    // silently skipped.
    auto grantAll = [&s](const std::vector<std::string>& names, int grantee) {
        std::string list;
        // Names are quoted and comma-joined: DUAL and ALL_USERS give "'DUAL', 'ALL_USERS'". Both
        // lists passed below are non-empty, since publicViews starts with DUAL and catalogViews
        // gets DBA_OBJECTS.
        for (const auto& v : names) list += (list.empty() ? "'" : ", '") + v + "'";
        // sequence# is obj# times 10 plus the grantee, so object 37 granted to grantee 6 gets 376,
        // keeping the two grants of one object apart.
        s.push_back(
            "INSERT INTO sys.objauth$ (obj#, grantor#, grantee#, privilege#, sequence#, option$) "
            "SELECT o.obj#, 0, " +
            std::to_string(grantee) + ", 9, o.obj# * 10 + " + std::to_string(grantee) +
            ", NULL FROM sys.obj$ o WHERE o.owner# = 0 AND o.type# IN (2, 4) AND o.name IN (" + list +
            ") "
            "AND NOT EXISTS (SELECT 1 FROM sys.objauth$ a WHERE a.obj# = o.obj# AND a.grantee# = " +
            std::to_string(grantee) + " AND a.privilege# = 9)");
    };
    // Grantee 1 receives the ALL_, USER_ and other non-DBA_, non-V$ views.
    grantAll(publicViews, 1);
    // Grantee 6 receives the DBA_ and V_$ views.
    grantAll(catalogViews, 6);
    return s;
}

}  // namespace

// Returns the same DECODE text used by objectsView; it reads o.type#, so any query using it must
// alias OBJ$ as o.
const char* objectTypeDecode() { return kObjectTypeDecode; }

const std::vector<std::string>& dictionaryViewScript() {
    // build() runs once, on the first call, under C++ thread-safe static initialization; later
    // calls return the same vector.
    static const std::vector<std::string> script = build();
    return script;
}

const std::vector<std::string>& scottSchemaScript() {
    // DEPT is created and filled before EMP because EMP.DEPTNO references DEPT, and every EMP row
    // uses department 10, 20 or 30. MGR carries no constraint, so the order of the EMP rows does
    // not matter. The table names are unqualified, so the schema they land in depends on the
    // session that runs the script.
    static const std::vector<std::string> script = {
        "CREATE TABLE DEPT (DEPTNO NUMBER(2) CONSTRAINT PK_DEPT PRIMARY KEY, DNAME VARCHAR2(14), LOC VARCHAR2(13))",
        "CREATE TABLE EMP (EMPNO NUMBER(4) CONSTRAINT PK_EMP PRIMARY KEY, ENAME VARCHAR2(10), JOB VARCHAR2(9), "
        "MGR NUMBER(4), HIREDATE DATE, SAL NUMBER(7,2), COMM NUMBER(7,2), "
        "DEPTNO NUMBER(2) CONSTRAINT FK_DEPTNO REFERENCES DEPT)",
        "INSERT INTO DEPT VALUES (10, 'ACCOUNTING', 'NEW YORK')",
        "INSERT INTO DEPT VALUES (20, 'RESEARCH', 'DALLAS')",
        "INSERT INTO DEPT VALUES (30, 'SALES', 'CHICAGO')",
        "INSERT INTO DEPT VALUES (40, 'OPERATIONS', 'BOSTON')",
        "INSERT INTO EMP VALUES (7369, 'SMITH', 'CLERK', 7902, TO_DATE('17-12-1980', 'DD-MM-YYYY'), 800, NULL, 20)",
        "INSERT INTO EMP VALUES (7499, 'ALLEN', 'SALESMAN', 7698, TO_DATE('20-02-1981', 'DD-MM-YYYY'), 1600, 300, 30)",
        "INSERT INTO EMP VALUES (7521, 'WARD', 'SALESMAN', 7698, TO_DATE('22-02-1981', 'DD-MM-YYYY'), 1250, 500, 30)",
        "INSERT INTO EMP VALUES (7566, 'JONES', 'MANAGER', 7839, TO_DATE('02-04-1981', 'DD-MM-YYYY'), 2975, NULL, 20)",
        "INSERT INTO EMP VALUES (7654, 'MARTIN', 'SALESMAN', 7698, TO_DATE('28-09-1981', 'DD-MM-YYYY'), 1250, 1400, 30)",
        "INSERT INTO EMP VALUES (7698, 'BLAKE', 'MANAGER', 7839, TO_DATE('01-05-1981', 'DD-MM-YYYY'), 2850, NULL, 30)",
        "INSERT INTO EMP VALUES (7782, 'CLARK', 'MANAGER', 7839, TO_DATE('09-06-1981', 'DD-MM-YYYY'), 2450, NULL, 10)",
        "INSERT INTO EMP VALUES (7788, 'SCOTT', 'ANALYST', 7566, TO_DATE('19-04-1987', 'DD-MM-YYYY'), 3000, NULL, 20)",
        "INSERT INTO EMP VALUES (7839, 'KING', 'PRESIDENT', NULL, TO_DATE('17-11-1981', 'DD-MM-YYYY'), 5000, NULL, 10)",
        "INSERT INTO EMP VALUES (7844, 'TURNER', 'SALESMAN', 7698, TO_DATE('08-09-1981', 'DD-MM-YYYY'), 1500, 0, 30)",
        "INSERT INTO EMP VALUES (7876, 'ADAMS', 'CLERK', 7788, TO_DATE('23-05-1987', 'DD-MM-YYYY'), 1100, NULL, 20)",
        "INSERT INTO EMP VALUES (7900, 'JAMES', 'CLERK', 7698, TO_DATE('03-12-1981', 'DD-MM-YYYY'), 950, NULL, 30)",
        "INSERT INTO EMP VALUES (7902, 'FORD', 'ANALYST', 7566, TO_DATE('03-12-1981', 'DD-MM-YYYY'), 3000, NULL, 20)",
        "INSERT INTO EMP VALUES (7934, 'MILLER', 'CLERK', 7782, TO_DATE('23-01-1982', 'DD-MM-YYYY'), 1300, NULL, 10)",
        "CREATE TABLE BONUS (ENAME VARCHAR2(10), JOB VARCHAR2(9), SAL NUMBER, COMM NUMBER)",
        "CREATE TABLE SALGRADE (GRADE NUMBER, LOSAL NUMBER, HISAL NUMBER)",
        "INSERT INTO SALGRADE VALUES (1, 700, 1200)",
        "INSERT INTO SALGRADE VALUES (2, 1201, 1400)",
        "INSERT INTO SALGRADE VALUES (3, 1401, 2000)",
        "INSERT INTO SALGRADE VALUES (4, 2001, 3000)",
        "INSERT INTO SALGRADE VALUES (5, 3001, 9999)",
    };
    return script;
}

}  // namespace orvixdb::cat
