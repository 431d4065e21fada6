// The catalog: view shapes, who may read what, logon checks and how DDL
// shows up in the dictionary at once.
#include <gtest/gtest.h>

#include "case_name.h"
#include "catalog/accounts.h"
#include "test_session.h"

using namespace orvixdb;
using namespace orvixdb::test;

namespace {

// Fixture shared by a whole test suite. gtest calls the static SetUpTestSuite once before each
// suite that uses this class, including the derived ViewShapes and Access suites, and
// TearDownTestSuite after it. The Instance therefore lives across all tests of one suite, and
// every test in these suites only reads from it.
class Dictionary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        instance_ = new Instance();
        system_ = &instance_->connect("SYSTEM");
    }
    // Deleting the Instance and clearing both pointers keeps a later suite from reaching a session
    // of a destroyed Instance.
    static void TearDownTestSuite() {
        delete instance_;
        instance_ = nullptr;
        system_ = nullptr;
    }
    static TestSession& system() { return *system_; }
    static Instance* instance_;
    static TestSession* system_;
};
Instance* Dictionary::instance_ = nullptr;
TestSession* Dictionary::system_ = nullptr;

// Compiles SELECT * on the view without running it, then joins the declared column names with
// commas in declaration order. A view with no columns yields an empty string.
std::string columnNames(SessionContext& s, const std::string& view) {
    auto st = compile(s, "SELECT * FROM " + view);
    std::string out;
    for (const auto& c : st->columns()) out += (out.empty() ? "" : ",") + c.name;
    return out;
}

struct ShapeCase {
    const char* view;
    const char* columns;
};

// Combines the shared fixture with one ShapeCase parameter per instance.
class ViewShapes : public Dictionary, public ::testing::WithParamInterface<ShapeCase> {};

// The exact string match checks column names, their order and their count together.
TEST_P(ViewShapes, HaveOracle8iColumnsInOrder) {
    EXPECT_EQ(columnNames(system(), GetParam().view), GetParam().columns) << GetParam().view;
}

const char* kObjects =
    "OWNER,OBJECT_NAME,SUBOBJECT_NAME,OBJECT_ID,DATA_OBJECT_ID,OBJECT_TYPE,CREATED,LAST_DDL_TIME,TIMESTAMP,STATUS,"
    "TEMPORARY,GENERATED,SECONDARY";
const char* kTabColumns =
    "OWNER,TABLE_NAME,COLUMN_NAME,DATA_TYPE,DATA_TYPE_MOD,DATA_TYPE_OWNER,DATA_LENGTH,DATA_PRECISION,DATA_SCALE,"
    "NULLABLE,COLUMN_ID,DEFAULT_LENGTH,DATA_DEFAULT,NUM_DISTINCT,LOW_VALUE,HIGH_VALUE,DENSITY,NUM_NULLS,NUM_BUCKETS,"
    "LAST_ANALYZED,SAMPLE_SIZE,CHARACTER_SET_NAME,CHAR_COL_DECL_LENGTH,GLOBAL_STATS,USER_STATS,AVG_COL_LEN";
const char* kTables =
    "OWNER,TABLE_NAME,TABLESPACE_NAME,CLUSTER_NAME,IOT_NAME,PCT_FREE,PCT_USED,INI_TRANS,MAX_TRANS,INITIAL_EXTENT,"
    "NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,FREELISTS,FREELIST_GROUPS,LOGGING,BACKED_UP,NUM_ROWS,BLOCKS,"
    "EMPTY_BLOCKS,AVG_SPACE,CHAIN_CNT,AVG_ROW_LEN,AVG_SPACE_FREELIST_BLOCKS,NUM_FREELIST_BLOCKS,DEGREE,INSTANCES,"
    "CACHE,TABLE_LOCK,SAMPLE_SIZE,LAST_ANALYZED,PARTITIONED,IOT_TYPE,TEMPORARY,SECONDARY,NESTED,BUFFER_POOL,"
    "ROW_MOVEMENT,GLOBAL_STATS,USER_STATS,DURATION,SKIP_CORRUPT,MONITORING";

// Strips the leading "OWNER," (six characters). The argument must start with that prefix, which
// holds for the three lists passed below.
std::string withoutOwner(const char* cols) { return std::string(cols).substr(6); }

// Some views are named with the sys. prefix and others through their public synonyms, so both
// lookup paths are compiled. Views sharing a column list reuse one constant.
const ShapeCase kShapes[] = {
    {"sys.dba_objects", kObjects},
    {"all_objects", kObjects},
    {"dba_tab_columns", kTabColumns},
    {"all_tab_columns", kTabColumns},
    {"dba_tables", kTables},
    {"all_tables", kTables},
    {"dba_users",
     "USERNAME,USER_ID,PASSWORD,ACCOUNT_STATUS,LOCK_DATE,EXPIRY_DATE,DEFAULT_TABLESPACE,TEMPORARY_TABLESPACE,CREATED,"
     "PROFILE,INITIAL_RSRC_CONSUMER_GROUP,EXTERNAL_NAME"},
    {"all_users", "USERNAME,USER_ID,CREATED"},
    {"dba_synonyms", "OWNER,SYNONYM_NAME,TABLE_OWNER,TABLE_NAME,DB_LINK"},
    {"all_synonyms", "OWNER,SYNONYM_NAME,TABLE_OWNER,TABLE_NAME,DB_LINK"},
    {"dba_constraints",
     "OWNER,CONSTRAINT_NAME,CONSTRAINT_TYPE,TABLE_NAME,SEARCH_CONDITION,R_OWNER,R_CONSTRAINT_NAME,DELETE_RULE,STATUS,"
     "DEFERRABLE,DEFERRED,VALIDATED,GENERATED,BAD,RELY,LAST_CHANGE"},
    {"user_cons_columns", "OWNER,CONSTRAINT_NAME,TABLE_NAME,COLUMN_NAME,POSITION"},
    {"all_tab_comments", "OWNER,TABLE_NAME,TABLE_TYPE,COMMENTS"},
    {"user_col_comments", "TABLE_NAME,COLUMN_NAME,COMMENTS"},
    {"user_sequences", "SEQUENCE_NAME,MIN_VALUE,MAX_VALUE,INCREMENT_BY,CYCLE_FLAG,ORDER_FLAG,CACHE_SIZE,LAST_NUMBER"},
    {"dba_views", "OWNER,VIEW_NAME,TEXT_LENGTH,TEXT,TYPE_TEXT_LENGTH,TYPE_TEXT,OID_TEXT_LENGTH,OID_TEXT,VIEW_TYPE_OWNER,VIEW_TYPE"},
    {"user_ind_columns", "INDEX_NAME,TABLE_NAME,COLUMN_NAME,COLUMN_POSITION,COLUMN_LENGTH,DESCEND"},
    {"v$version", "BANNER"},
    {"sys.v_$option", "PARAMETER,VALUE"},
    {"dual", "DUMMY"},
    // Users, roles, grants and profiles.
    {"user_users", "USERNAME,USER_ID,ACCOUNT_STATUS,LOCK_DATE,EXPIRY_DATE,DEFAULT_TABLESPACE,TEMPORARY_TABLESPACE,"
                   "CREATED,INITIAL_RSRC_CONSUMER_GROUP,EXTERNAL_NAME"},
    {"dba_tab_privs", "GRANTEE,OWNER,TABLE_NAME,GRANTOR,PRIVILEGE,GRANTABLE"},
    {"user_tab_privs", "GRANTEE,OWNER,TABLE_NAME,GRANTOR,PRIVILEGE,GRANTABLE"},
    {"all_tab_privs", "GRANTOR,GRANTEE,TABLE_SCHEMA,TABLE_NAME,PRIVILEGE,GRANTABLE"},
    {"dba_sys_privs", "GRANTEE,PRIVILEGE,ADMIN_OPTION"},
    {"user_sys_privs", "USERNAME,PRIVILEGE,ADMIN_OPTION"},
    {"dba_role_privs", "GRANTEE,GRANTED_ROLE,ADMIN_OPTION,DEFAULT_ROLE"},
    {"user_role_privs", "USERNAME,GRANTED_ROLE,ADMIN_OPTION,DEFAULT_ROLE,OS_GRANTED"},
    {"dba_roles", "ROLE,PASSWORD_REQUIRED"},
    {"dba_ts_quotas", "TABLESPACE_NAME,USERNAME,BYTES,MAX_BYTES,BLOCKS,MAX_BLOCKS"},
    {"user_ts_quotas", "TABLESPACE_NAME,BYTES,MAX_BYTES,BLOCKS,MAX_BLOCKS"},
    {"dba_profiles", "PROFILE,RESOURCE_NAME,RESOURCE_TYPE,LIMIT"},
    // Storage.
    {"dba_tablespaces", "TABLESPACE_NAME,INITIAL_EXTENT,NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,MIN_EXTLEN,"
                        "STATUS,CONTENTS,LOGGING,EXTENT_MANAGEMENT,ALLOCATION_TYPE,PLUGGED_IN"},
    {"dba_data_files", "FILE_NAME,FILE_ID,TABLESPACE_NAME,BYTES,BLOCKS,STATUS,RELATIVE_FNO,AUTOEXTENSIBLE,MAXBYTES,"
                       "MAXBLOCKS,INCREMENT_BY,USER_BYTES,USER_BLOCKS"},
    {"dba_free_space", "TABLESPACE_NAME,FILE_ID,BLOCK_ID,BYTES,BLOCKS,RELATIVE_FNO"},
    {"user_free_space", "TABLESPACE_NAME,FILE_ID,BLOCK_ID,BYTES,BLOCKS,RELATIVE_FNO"},
    {"dba_segments", "OWNER,SEGMENT_NAME,PARTITION_NAME,SEGMENT_TYPE,TABLESPACE_NAME,HEADER_FILE,HEADER_BLOCK,BYTES,"
                     "BLOCKS,EXTENTS,INITIAL_EXTENT,NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,FREELISTS,"
                     "FREELIST_GROUPS,RELATIVE_FNO,BUFFER_POOL"},
    {"user_segments", "SEGMENT_NAME,PARTITION_NAME,SEGMENT_TYPE,TABLESPACE_NAME,BYTES,BLOCKS,EXTENTS,INITIAL_EXTENT,"
                      "NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,FREELISTS,FREELIST_GROUPS,BUFFER_POOL"},
    {"dba_extents", "OWNER,SEGMENT_NAME,PARTITION_NAME,SEGMENT_TYPE,TABLESPACE_NAME,EXTENT_ID,FILE_ID,BLOCK_ID,BYTES,"
                    "BLOCKS,RELATIVE_FNO"},
    {"user_extents", "SEGMENT_NAME,PARTITION_NAME,SEGMENT_TYPE,TABLESPACE_NAME,EXTENT_ID,BYTES,BLOCKS"},
    {"dba_rollback_segs", "SEGMENT_NAME,OWNER,TABLESPACE_NAME,SEGMENT_ID,FILE_ID,BLOCK_ID,INITIAL_EXTENT,NEXT_EXTENT,"
                          "MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,STATUS,INSTANCE_NUM,RELATIVE_FNO"},
    // Code, triggers, dependencies, links, jobs.
    {"dba_source", "OWNER,NAME,TYPE,LINE,TEXT"},
    {"user_source", "NAME,TYPE,LINE,TEXT"},
    {"all_errors", "OWNER,NAME,TYPE,SEQUENCE,LINE,POSITION,TEXT"},
    {"dba_dependencies", "OWNER,NAME,TYPE,REFERENCED_OWNER,REFERENCED_NAME,REFERENCED_TYPE,REFERENCED_LINK_NAME,"
                         "DEPENDENCY_TYPE"},
    {"dba_triggers", "OWNER,TRIGGER_NAME,TRIGGER_TYPE,TRIGGERING_EVENT,TABLE_OWNER,BASE_OBJECT_TYPE,TABLE_NAME,"
                     "COLUMN_NAME,REFERENCING_NAMES,WHEN_CLAUSE,STATUS,DESCRIPTION,ACTION_TYPE,TRIGGER_BODY"},
    {"user_triggers", "TRIGGER_NAME,TRIGGER_TYPE,TRIGGERING_EVENT,TABLE_OWNER,BASE_OBJECT_TYPE,TABLE_NAME,COLUMN_NAME,"
                      "REFERENCING_NAMES,WHEN_CLAUSE,STATUS,DESCRIPTION,ACTION_TYPE,TRIGGER_BODY"},
    {"user_trigger_cols", "TRIGGER_OWNER,TRIGGER_NAME,TABLE_OWNER,TABLE_NAME,COLUMN_NAME,COLUMN_LIST,COLUMN_USAGE"},
    {"dba_db_links", "OWNER,DB_LINK,USERNAME,HOST,CREATED"},
    {"user_db_links", "DB_LINK,USERNAME,PASSWORD,HOST,CREATED"},
    {"dba_libraries", "OWNER,LIBRARY_NAME,FILE_SPEC,DYNAMIC,STATUS"},
    {"all_arguments", "OWNER,OBJECT_NAME,PACKAGE_NAME,OBJECT_ID,OVERLOAD,ARGUMENT_NAME,POSITION,SEQUENCE,DATA_LEVEL,"
                      "DATA_TYPE,DEFAULT_VALUE,DEFAULT_LENGTH,IN_OUT,DATA_LENGTH,DATA_PRECISION,DATA_SCALE,RADIX,"
                      "CHARACTER_SET_NAME,TYPE_OWNER,TYPE_NAME,TYPE_SUBNAME,TYPE_LINK,PLS_TYPE"},
    {"user_arguments", "OBJECT_NAME,PACKAGE_NAME,OBJECT_ID,OVERLOAD,ARGUMENT_NAME,POSITION,SEQUENCE,DATA_LEVEL,"
                       "DATA_TYPE,DEFAULT_VALUE,DEFAULT_LENGTH,IN_OUT,DATA_LENGTH,DATA_PRECISION,DATA_SCALE,RADIX,"
                       "CHARACTER_SET_NAME,TYPE_OWNER,TYPE_NAME,TYPE_SUBNAME,TYPE_LINK,PLS_TYPE"},
    {"all_jobs", "JOB,LOG_USER,PRIV_USER,SCHEMA_USER,LAST_DATE,LAST_SEC,THIS_DATE,THIS_SEC,NEXT_DATE,NEXT_SEC,"
                 "TOTAL_TIME,BROKEN,INTERVAL,FAILURES,WHAT,NLS_ENV,MISC_ENV,INSTANCE"},
    // Partitioned and object tables.
    {"dba_part_tables", "OWNER,TABLE_NAME,PARTITIONING_TYPE,SUBPARTITIONING_TYPE,PARTITION_COUNT,"
                        "DEF_SUBPARTITION_COUNT,PARTITIONING_KEY_COUNT,SUBPARTITIONING_KEY_COUNT,DEF_TABLESPACE_NAME,"
                        "DEF_PCT_FREE,DEF_PCT_USED,DEF_INI_TRANS,DEF_MAX_TRANS,DEF_INITIAL_EXTENT,DEF_NEXT_EXTENT,"
                        "DEF_MIN_EXTENTS,DEF_MAX_EXTENTS,DEF_PCT_INCREASE,DEF_FREELISTS,DEF_FREELIST_GROUPS,DEF_LOGGING,"
                        "DEF_BUFFER_POOL"},
    {"user_tab_partitions", "TABLE_NAME,COMPOSITE,PARTITION_NAME,SUBPARTITION_COUNT,HIGH_VALUE,HIGH_VALUE_LENGTH,"
                            "PARTITION_POSITION,TABLESPACE_NAME,PCT_FREE,PCT_USED,INI_TRANS,MAX_TRANS,INITIAL_EXTENT,"
                            "NEXT_EXTENT,MIN_EXTENT,MAX_EXTENT,PCT_INCREASE,FREELISTS,FREELIST_GROUPS,LOGGING,NUM_ROWS,"
                            "BLOCKS,EMPTY_BLOCKS,AVG_SPACE,CHAIN_CNT,AVG_ROW_LEN,SAMPLE_SIZE,LAST_ANALYZED,BUFFER_POOL,"
                            "GLOBAL_STATS,USER_STATS"},
    {"all_part_key_columns", "OWNER,NAME,OBJECT_TYPE,COLUMN_NAME,COLUMN_POSITION"},
    {"dba_object_tables",
     "OWNER,TABLE_NAME,TABLESPACE_NAME,CLUSTER_NAME,IOT_NAME,PCT_FREE,PCT_USED,INI_TRANS,MAX_TRANS,INITIAL_EXTENT,"
     "NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,FREELISTS,FREELIST_GROUPS,LOGGING,BACKED_UP,NUM_ROWS,BLOCKS,"
     "EMPTY_BLOCKS,AVG_SPACE,CHAIN_CNT,AVG_ROW_LEN,AVG_SPACE_FREELIST_BLOCKS,NUM_FREELIST_BLOCKS,DEGREE,INSTANCES,"
     "CACHE,TABLE_LOCK,SAMPLE_SIZE,LAST_ANALYZED,PARTITIONED,IOT_TYPE,OBJECT_ID_TYPE,TABLE_TYPE_OWNER,TABLE_TYPE,"
     "TEMPORARY,SECONDARY,NESTED,BUFFER_POOL,ROW_MOVEMENT,GLOBAL_STATS,USER_STATS,DURATION,SKIP_CORRUPT,MONITORING"},
    {"all_all_tables",
     "OWNER,TABLE_NAME,TABLESPACE_NAME,CLUSTER_NAME,IOT_NAME,PCT_FREE,PCT_USED,INI_TRANS,MAX_TRANS,INITIAL_EXTENT,"
     "NEXT_EXTENT,MIN_EXTENTS,MAX_EXTENTS,PCT_INCREASE,FREELISTS,FREELIST_GROUPS,LOGGING,BACKED_UP,NUM_ROWS,BLOCKS,"
     "EMPTY_BLOCKS,AVG_SPACE,CHAIN_CNT,AVG_ROW_LEN,AVG_SPACE_FREELIST_BLOCKS,NUM_FREELIST_BLOCKS,DEGREE,INSTANCES,"
     "CACHE,TABLE_LOCK,SAMPLE_SIZE,LAST_ANALYZED,PARTITIONED,IOT_TYPE,OBJECT_ID_TYPE,TABLE_TYPE_OWNER,TABLE_TYPE,"
     "TEMPORARY,SECONDARY,NESTED,BUFFER_POOL,ROW_MOVEMENT,GLOBAL_STATS,USER_STATS,DURATION,SKIP_CORRUPT,MONITORING"},
    {"dba_types", "OWNER,TYPE_NAME,TYPE_OID,TYPECODE,ATTRIBUTES,METHODS,PREDEFINED,INCOMPLETE"},
    {"user_types", "TYPE_NAME,TYPE_OID,TYPECODE,ATTRIBUTES,METHODS,PREDEFINED,INCOMPLETE"},
    {"all_type_attrs", "OWNER,TYPE_NAME,ATTR_NAME,ATTR_TYPE_MOD,ATTR_TYPE_OWNER,ATTR_TYPE_NAME,LENGTH,PRECISION,SCALE,"
                       "CHARACTER_SET_NAME,ATTR_NO"},
};
// Builds each instance's test name from its position and view name.
INSTANTIATE_TEST_SUITE_P(System, ViewShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.view); });

// Each USER_ view must equal its DBA_ or ALL_ counterpart with OWNER removed, checked through
// SCOTT's session.
TEST_F(Dictionary, UserViewsDropTheOwnerColumn) {
    EXPECT_EQ(columnNames(instance_->scott(), "user_objects"), withoutOwner(kObjects));
    EXPECT_EQ(columnNames(instance_->scott(), "user_tab_columns"), withoutOwner(kTabColumns));
    EXPECT_EQ(columnNames(instance_->scott(), "user_tables"), withoutOwner(kTables));
}

// scottMay is true when SCOTT, holding no DBA role, may read the object.
struct AccessCase {
    const char* sql;
    bool scottMay;
};

class Access : public Dictionary, public ::testing::WithParamInterface<AccessCase> {};

// A view SCOTT may not read must look absent (ORA-00942) rather than forbidden. SYSTEM must be
// able to read every listed object.
TEST_P(Access, DbaAndPerformanceViewsNeedDba) {
    const auto& c = GetParam();
    Failure scott = fails(instance_->scott(), c.sql);
    EXPECT_EQ(scott.text, c.scottMay ? "" : "ORA-00942: table or view does not exist") << c.sql;
    EXPECT_EQ(fails(system(), c.sql).text, "") << c.sql;
}

const AccessCase kAccess[] = {
    {"SELECT COUNT(*) FROM sys.dba_users", false},
    {"SELECT COUNT(*) FROM dba_objects", false},
    {"SELECT COUNT(*) FROM dba_tab_columns", false},
    {"SELECT COUNT(*) FROM v$version", false},
    {"SELECT COUNT(*) FROM sys.v_$option", false},
    {"SELECT COUNT(*) FROM sys.obj$", false},
    {"SELECT COUNT(*) FROM all_objects", true},
    {"SELECT COUNT(*) FROM sys.all_users", true},
    {"SELECT COUNT(*) FROM user_tab_columns", true},
    {"SELECT COUNT(*) FROM sys.dual", true},
    {"SELECT COUNT(*) FROM dba_segments", false},
    {"SELECT COUNT(*) FROM dba_rollback_segs", false},
    {"SELECT COUNT(*) FROM dba_jobs", false},
    {"SELECT COUNT(*) FROM user_segments", true},
    {"SELECT COUNT(*) FROM all_jobs", true},
    {"SELECT COUNT(*) FROM all_tab_privs", true},
};
INSTANTIATE_TEST_SUITE_P(Users, Access, ::testing::ValuesIn(kAccess),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.sql); });

// Only the row starting with 'Oracle' is compared. v$option is reached here without the sys.
// prefix, while the shape test uses sys.v_$option.
TEST_F(Dictionary, ServerBannerAndOptions) {
    EXPECT_EQ(flat(run(system(), "SELECT banner FROM v$version WHERE banner LIKE 'Oracle%'")),
              "Oracle8i Enterprise Edition Release 8.1.7.0.0 - Production");
    EXPECT_EQ(flat(run(system(), "SELECT value FROM v$option WHERE parameter = 'Partitioning'")), "TRUE");
}

// The same query about SYS.OBJ$ gives 0 for SCOTT and 1 for SYSTEM, so all_objects filters by the
// reader's rights. Two objects named DUAL are visible to SCOTT.
TEST_F(Dictionary, AllViewsShowOnlyWhatTheUserMaySee) {
    // SCOTT sees his own objects and what PUBLIC may read, never SYS's base tables.
    EXPECT_EQ(flat(run(instance_->scott(), "SELECT COUNT(*) FROM all_objects WHERE owner = 'SYS' AND object_name = 'OBJ$'")), "0");
    EXPECT_EQ(flat(run(instance_->scott(), "SELECT COUNT(*) FROM all_objects WHERE object_name = 'DUAL'")), "2");
    EXPECT_EQ(flat(run(system(), "SELECT COUNT(*) FROM all_objects WHERE owner = 'SYS' AND object_name = 'OBJ$'")), "1");
}

// Each query subtracts the granted or synonym names from the view names. An empty result means no
// view lacks its grant or public synonym.
TEST_F(Dictionary, EveryViewHasItsSynonymAndGrant) {
    // ALL_ and USER_ views are PUBLIC's, DBA_ views SELECT_CATALOG_ROLE's, each under a public synonym.
    EXPECT_EQ(flat(run(system(), "SELECT object_name FROM dba_objects WHERE owner = 'SYS' AND object_type = 'VIEW' "
                                 "AND (object_name LIKE 'ALL%' OR object_name LIKE 'USER%') "
                                 "MINUS SELECT table_name FROM dba_tab_privs WHERE grantee = 'PUBLIC'")),
              "");
    EXPECT_EQ(flat(run(system(), "SELECT object_name FROM dba_objects WHERE owner = 'SYS' AND object_type = 'VIEW' "
                                 "AND object_name LIKE 'DBA%' "
                                 "MINUS SELECT table_name FROM dba_tab_privs WHERE grantee = 'SELECT_CATALOG_ROLE'")),
              "");
    // The first three letters 'USE' select USER views here, matching the LIKE 'USER%' used above.
    EXPECT_EQ(flat(run(system(), "SELECT object_name FROM dba_objects WHERE owner = 'SYS' AND object_type = 'VIEW' "
                                 "AND SUBSTR(object_name, 1, 3) IN ('ALL', 'USE', 'DBA') "
                                 "MINUS SELECT synonym_name FROM dba_synonyms WHERE owner = 'PUBLIC'")),
              "");
}

TEST_F(Dictionary, RollbackSegments) {
    // The SYSTEM rollback segment is owned by SYS with id 0, followed by four public ones in
    // tablespace RBS.
    EXPECT_EQ(flat(run(system(), "SELECT segment_name, owner, tablespace_name, segment_id, status FROM dba_rollback_segs "
                                 "ORDER BY segment_id")),
              "SYSTEM,SYS,SYSTEM,0,ONLINE|RBS0,PUBLIC,RBS,1,ONLINE|RBS1,PUBLIC,RBS,2,ONLINE|RBS2,PUBLIC,RBS,3,ONLINE|"
              "RBS3,PUBLIC,RBS,4,ONLINE");
    // All five rollback segments must also appear in dba_segments at the same header file and
    // block, each with two extents. A count of 5 means none is missing or differs.
    EXPECT_EQ(flat(run(system(), "SELECT COUNT(*) FROM dba_segments s, dba_rollback_segs r WHERE s.segment_type = "
                                 "'ROLLBACK' AND s.segment_name = r.segment_name AND s.header_file = r.file_id "
                                 "AND s.header_block = r.block_id AND s.extents = 2")),
              "5");
}

TEST_F(Dictionary, QueriesOfTheClient) {
    // As the schema browser asks for objects and columns, with binds.
    EXPECT_EQ(flat(run(system(), "SELECT OBJECT_NAME, STATUS\nFROM   SYS.DBA_OBJECTS\nWHERE  OWNER =:OWN\nAND    OBJECT_TYPE =:OT\nORDER BY 1",
                       {Value::text("SCOTT"), Value::text("TABLE")})),
              "BONUS,VALID|DEPT,VALID|EMP,VALID|SALGRADE,VALID");
    EXPECT_EQ(flat(run(system(), "select username, default_tablespace, temporary_tablespace, account_status "
                                 "from sys.dba_users where username = 'SCOTT'")),
              "SCOTT,USERS,TEMP,OPEN");
    EXPECT_EQ(flat(run(system(), "SELECT table_owner, table_name FROM sys.dba_synonyms WHERE synonym_name = 'DUAL'")),
              "SYS,DUAL");
}

// Uses its own Instance, because it creates objects that the shared Dictionary fixture must not
// see.
TEST(LiveDictionary, ConstraintsCommentsSequencesViewsAndIndexes) {
    Instance db;
    TestSession& s = db.scott();
    // Constraints created with explicit names report GENERATED as USER NAME. The primary key has
    // no referenced constraint or delete rule, which print as NULL.
    EXPECT_EQ(flat(run(s, "SELECT constraint_name, constraint_type, r_constraint_name, delete_rule, status, generated "
                          "FROM user_constraints WHERE table_name = 'EMP' ORDER BY 1")),
              "FK_DEPTNO,R,PK_DEPT,NO ACTION,ENABLED,USER NAME|PK_EMP,P,NULL,NULL,ENABLED,USER NAME");
    EXPECT_EQ(flat(run(s, "SELECT constraint_name, column_name, position FROM user_cons_columns "
                          "WHERE table_name = 'DEPT'")),
              "PK_DEPT,DEPTNO,1");
    run(s, "CREATE TABLE t (a NUMBER NOT NULL, b NUMBER CHECK (b > 0))");
    // Unnamed constraints report GENERATED NAME. A NOT NULL constraint's condition names the
    // column quoted and upper-cased, while the check keeps its text as written.
    EXPECT_EQ(flat(run(s, "SELECT constraint_type, search_condition, generated FROM user_constraints "
                          "WHERE table_name = 'T' ORDER BY constraint_name")),
              "C,\"A\" IS NOT NULL,GENERATED NAME|C,b > 0,GENERATED NAME");
    // Neither constraint has a position, hence the NVL to 0; each still lists its column.
    EXPECT_EQ(flat(run(s, "SELECT column_name, NVL(position, 0) FROM user_cons_columns WHERE table_name = 'T' "
                          "ORDER BY constraint_name")),
              "A,0|B,0");
    run(s, "COMMENT ON TABLE t IS 'A table'");
    run(s, "COMMENT ON COLUMN t.b IS 'Positive'");
    EXPECT_EQ(flat(run(s, "SELECT table_type, comments FROM user_tab_comments WHERE table_name = 'T'")), "TABLE,A table");
    EXPECT_EQ(flat(run(s, "SELECT column_name, NVL(comments, '-') FROM user_col_comments WHERE table_name = 'T' "
                          "ORDER BY column_name")),
              "A,-|B,Positive");
    run(s, "CREATE SEQUENCE sq INCREMENT BY 2 CACHE 10");
    run(s, "SELECT sq.NEXTVAL FROM dual");
    // After one NEXTVAL, last_number reads 3: min_value 1 plus one increment of 2.
    EXPECT_EQ(flat(run(s, "SELECT sequence_name, min_value, increment_by, cycle_flag, cache_size, last_number "
                          "FROM user_sequences")),
              "SQ,1,2,N,10,3");
    run(s, "CREATE VIEW vv AS SELECT a FROM t");
    // text_length counts the stored query text: "SELECT a FROM t" is 15 characters.
    EXPECT_EQ(flat(run(s, "SELECT view_name, text_length, text FROM user_views")), "VV,15,SELECT a FROM t");
    run(s, "CREATE INDEX t_ab ON t (b, a)");
    // The result also lists the primary key indexes that exist on DEPT and EMP, all in tablespace
    // USERS.
    EXPECT_EQ(flat(run(s, "SELECT index_name, table_name, uniqueness, tablespace_name FROM user_indexes ORDER BY 1")),
              "PK_DEPT,DEPT,UNIQUE,USERS|PK_EMP,EMP,UNIQUE,USERS|T_AB,T,NONUNIQUE,USERS");
    const std::string head = "INDEX_NAME,INDEX_TYPE,TABLE_OWNER,TABLE_NAME,TABLE_TYPE,UNIQUENESS,";
    // Only the leading columns of user_indexes are compared, so columns after UNIQUENESS may
    // change without failing this check.
    EXPECT_EQ(columnNames(s, "user_indexes").substr(0, head.size()), head);
    // Positions follow the index definition (b, a), not the table's column order.
    EXPECT_EQ(flat(run(s, "SELECT column_name, column_position FROM user_ind_columns WHERE index_name = 'T_AB' "
                          "ORDER BY 2")),
              "B,1|A,2");
}

// ALL_ARGUMENTS names a standalone routine by its object and a packaged one
// by PROCEDURE$ under its package; a function's result is position 0.
TEST(LiveDictionary, ArgumentsOfStandaloneAndPackagedRoutines) {
    // The catalog rows are written straight into sys.obj$ and sys.argument$ as SYS, so the view's
    // mapping is tested without creating any routine. Rows for object 90002 name their routine in
    // procedure$.
    Instance db;
    TestSession& sys = db.connect("SYS");
    const char* rows[] = {
        "INSERT INTO sys.obj$ (obj#, owner#, name, namespace, type#, ctime, mtime, stime, status) "
        "SELECT 90001, user#, 'RAISE_SAL', 1, 7, SYSDATE, SYSDATE, SYSDATE, 1 FROM sys.user$ WHERE name = 'SCOTT'",
        "INSERT INTO sys.obj$ (obj#, owner#, name, namespace, type#, ctime, mtime, stime, status) "
        "SELECT 90002, user#, 'EMP_API', 1, 9, SYSDATE, SYSDATE, SYSDATE, 1 FROM sys.user$ WHERE name = 'SCOTT'",
        "INSERT INTO sys.argument$ (obj#, overload#, position#, sequence#, level#, argument, type#, in_out, length, "
        "precision#, scale, radix) VALUES (90001, 0, 1, 1, 0, 'P_EMPNO', 2, NULL, 22, 4, 0, 10)",
        "INSERT INTO sys.argument$ (obj#, overload#, position#, sequence#, level#, argument, type#, in_out, length) "
        "VALUES (90001, 0, 2, 2, 0, 'P_NAME', 1, 2, 10)",
        "INSERT INTO sys.argument$ (obj#, procedure$, overload#, position#, sequence#, level#, argument, type#, "
        "in_out) VALUES (90002, 'HIRED', 0, 0, 1, 0, NULL, 12, 1)",
        "INSERT INTO sys.argument$ (obj#, procedure$, overload#, position#, sequence#, level#, argument, type#) "
        "VALUES (90002, 'FIRE', 2, 1, 1, 0, NULL, 0)",
    };
    // The rows are committed before SCOTT's session reads them.
    for (const char* sql : rows) run(sys, sql);
    run(sys, "COMMIT");
    // Ordering by object_id puts RAISE_SAL (90001) first, and object_name then puts FIRE before
    // HIRED within EMP_API. As the expected row shows, in_out NULL reads IN, 2 reads IN/OUT and 1
    // reads OUT, while overload 0 and type# 0 read as null. HIRED's result is at position 0.
    EXPECT_EQ(flat(run(db.scott(), "SELECT object_name, NVL(package_name, '-'), NVL(overload, '-'), "
                                   "NVL(argument_name, '-'), position, NVL(data_type, '-'), in_out "
                                   "FROM all_arguments WHERE owner = 'SCOTT' ORDER BY object_id, object_name, position")),
              "RAISE_SAL,-,-,P_EMPNO,1,NUMBER,IN|RAISE_SAL,-,-,P_NAME,2,VARCHAR2,IN/OUT|"
              "FIRE,EMP_API,2,-,1,-,IN|HIRED,EMP_API,-,-,0,DATE,OUT");
    // DISTINCT collapses the per-argument rows to one per packaged routine.
    EXPECT_EQ(flat(run(db.scott(), "SELECT DISTINCT object_name FROM user_arguments WHERE package_name = 'EMP_API' "
                                   "ORDER BY 1")),
              "FIRE|HIRED");
    // Another user sees none of SCOTT's routines without a grant.
    EXPECT_EQ(flat(run(db.connect("SYSTEM"), "SELECT COUNT(*) FROM user_arguments")), "0");
}

// Calls the catalog functions directly on the SQLite handle behind SCOTT's session. User lookup is
// exact-case and finds only users, while password checks ignore case.
TEST(Logon, PasswordsIgnoreCaseAndAreChangeable) {
    Instance db;
    sqlite3* h = db.scott().db();
    auto scott = cat::findUser(h, "SCOTT");
    ASSERT_TRUE(scott);
    // A lowercase name does not match the stored upper-case user.
    EXPECT_FALSE(cat::findUser(h, "scott"));
    EXPECT_FALSE(cat::findUser(h, "CONNECT"));  // roles do not log on
    EXPECT_TRUE(cat::checkPassword(h, scott->userId, "TIGER"));
    EXPECT_TRUE(cat::checkPassword(h, scott->userId, "tiger"));
    EXPECT_FALSE(cat::checkPassword(h, scott->userId, "TIGERS"));
    auto sys = cat::findUser(h, "SYS");
    ASSERT_TRUE(sys);
    EXPECT_TRUE(cat::checkPassword(h, sys->userId, "CHANGE_ON_INSTALL"));
    EXPECT_TRUE(cat::checkPassword(h, cat::findUser(h, "SYSTEM")->userId, "MANAGER"));
    // The new password replaces the old one: both spellings of Lion pass and TIGER no longer does.
    cat::setPassword(h, scott->userId, "Lion");
    EXPECT_TRUE(cat::checkPassword(h, scott->userId, "Lion"));
    EXPECT_TRUE(cat::checkPassword(h, scott->userId, "LION"));
    EXPECT_FALSE(cat::checkPassword(h, scott->userId, "TIGER"));
}

// Uses its own Instance because it creates and drops objects. Each DDL step is checked through the
// dictionary right after it runs.
TEST(LiveDictionary, DdlShowsUpAtOnce) {
    Instance db;
    TestSession& s = db.scott();
    // Quoted names keep their case while the unquoted c is stored as C. That is why the queries
    // below use 'Mixed Case' and "lower" exactly.
    run(s, "CREATE TABLE \"Mixed Case\" (\"lower\" NUMBER(5,1), c CHAR(3) NOT NULL)");
    // NUMBER(5,1) reports data_length 22 with precision 5 and scale 1. CHAR(3) reports length 3
    // and no precision or scale.
    EXPECT_EQ(flat(run(s, "SELECT column_name, data_type, data_length, data_precision, data_scale, nullable "
                          "FROM all_tab_columns WHERE table_name = 'Mixed Case' ORDER BY column_id")),
              "lower,NUMBER,22,5,1,Y|C,CHAR,3,NULL,NULL,N");
    run(s, "INSERT INTO \"Mixed Case\" VALUES (1.25, 'a')");
    // 1.25 is rounded to scale 1 and shows as 1.3. 'a' in CHAR(3) comes back padded to three
    // characters.
    EXPECT_EQ(flat(run(s, "SELECT \"lower\", c FROM \"Mixed Case\"")), "1.3,a  ");
    run(s, "CREATE SYNONYM mc FOR \"Mixed Case\"");
    // The synonym records its target's mixed-case name as stored.
    EXPECT_EQ(flat(run(s, "SELECT owner, table_owner, table_name FROM all_synonyms WHERE synonym_name = 'MC'")),
              "SCOTT,SCOTT,Mixed Case");
    run(s, "DROP TABLE \"Mixed Case\"");
    // After DROP TABLE the table's columns are gone from all_tab_columns.
    EXPECT_EQ(flat(run(s, "SELECT COUNT(*) FROM all_tab_columns WHERE table_name = 'Mixed Case'")), "0");
}

}  // namespace
