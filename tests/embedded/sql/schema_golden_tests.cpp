// A realistic schema script, then the dictionary must give back exactly what
// was created: constraints of every kind, comments, an index-organized
// table, a sequence, a view, synonyms, grants and dependencies.
#include <gtest/gtest.h>

#include "case_name.h"
#include "test_session.h"

using namespace orvixdb;
using namespace orvixdb::test;

namespace {

// The schema is built once for the whole suite. SYSTEM creates user APP and grants it CONNECT and
// RESOURCE, APP then runs its DDL, and SYSTEM finally adds the public synonym. The golden cases
// only read the dictionary, so they all see the same state.
class SchemaScript : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        instance_ = new Instance();
        auto& system = instance_->connect("SYSTEM");
        for (const char* sql : {
                 "CREATE USER app IDENTIFIED BY app DEFAULT TABLESPACE users QUOTA UNLIMITED ON users",
                 "GRANT CONNECT, RESOURCE TO app",
             })
            run(system, sql);
        // app_ keeps a pointer to the session that instance_->connect returns, so it is only valid
        // while instance_ lives.
        app_ = &instance_->connect("APP");
        // The order matters: DEPT2 must exist before EMP2 references it and before the view,
        // synonym and grants. EMP2 must exist before its index, and FK_MGR points back at EMP2
        // itself. The NOT NULL on DNAME has no name, so it gets a SYS_C name, which the "not null"
        // case checks.
        for (const char* sql : {
                 "CREATE TABLE dept2 (deptno NUMBER(2) CONSTRAINT pk_dept2 PRIMARY KEY, "
                 "dname VARCHAR2(14) NOT NULL CONSTRAINT uq_dname UNIQUE, "
                 "budget NUMBER(10,2) DEFAULT 0 CONSTRAINT ck_budget CHECK (budget >= 0)) PCTFREE 20",
                 "CREATE TABLE emp2 (empno NUMBER(4) CONSTRAINT pk_emp2 PRIMARY KEY, "
                 "deptno NUMBER(2) CONSTRAINT fk_emp2_dept REFERENCES dept2 ON DELETE CASCADE, mgr NUMBER(4), "
                 "CONSTRAINT fk_mgr FOREIGN KEY (mgr) REFERENCES emp2 (empno) ON DELETE SET NULL)",
                 "CREATE TABLE codes (code VARCHAR2(5) CONSTRAINT pk_codes PRIMARY KEY, text VARCHAR2(40)) "
                 "ORGANIZATION INDEX",
                 "CREATE INDEX emp2_dept_ix ON emp2 (deptno, mgr)",
                 "COMMENT ON TABLE dept2 IS 'Departments'",
                 "COMMENT ON COLUMN dept2.budget IS 'Yearly budget'",
                 "CREATE SEQUENCE emp2_seq START WITH 100 INCREMENT BY 10 MAXVALUE 9999 CYCLE CACHE 5",
                 "CREATE VIEW dept2_v AS SELECT deptno, dname FROM dept2",
                 "CREATE SYNONYM d2 FOR dept2",
                 "GRANT SELECT, UPDATE ON dept2 TO scott WITH GRANT OPTION",
                 "GRANT SELECT ON dept2_v TO PUBLIC",
             })
            run(*app_, sql);
        // The public synonym is created by SYSTEM and names the table with its schema, app.dept2.
        run(system, "CREATE PUBLIC SYNONYM app_dept FOR app.dept2");
        system_ = &system;
    }
    // system_ and app_ were obtained through instance_, so they must not be used once it is
    // deleted.
    static void TearDownTestSuite() {
        delete instance_;
        instance_ = nullptr;
    }
    // Runs a query as SYSTEM and returns its flat text, so the dba_ views are all readable.
    static std::string sys(const std::string& sql) { return flat(run(*system_, sql)); }
    static Instance* instance_;
    static TestSession* system_;
    static TestSession* app_;
};
Instance* SchemaScript::instance_ = nullptr;
TestSession* SchemaScript::system_ = nullptr;
TestSession* SchemaScript::app_ = nullptr;

// "what" labels the failure message and the test name, "sql" is run through sys(), and "rows" is
// the expected flat text.
struct GoldenCase {
    const char* what;
    const char* sql;
    const char* rows;
};

// Every case with more than one row has an ORDER BY, so the output is deterministic; the unordered
// cases each return a single row. "objects" sorts by type and then name, so indexes come first.
// The view's text_length, 31, is the length of "SELECT deptno, dname FROM dept2". last_number,
// 100, is still the START WITH value because no NEXTVAL was taken. CK_BUDGET has a NULL position.
// "segments" lists no CODES table, and its primary key index PK_CODES shows as IOT - TOP.
const GoldenCase kGolden[] = {
    {"objects", "SELECT object_name, object_type, status FROM dba_objects WHERE owner = 'APP' ORDER BY 2, 1",
     "EMP2_DEPT_IX,INDEX,VALID|PK_CODES,INDEX,VALID|PK_DEPT2,INDEX,VALID|PK_EMP2,INDEX,VALID|UQ_DNAME,INDEX,VALID|"
     "EMP2_SEQ,SEQUENCE,VALID|D2,SYNONYM,VALID|CODES,TABLE,VALID|DEPT2,TABLE,VALID|EMP2,TABLE,VALID|DEPT2_V,VIEW,VALID"},
    {"tables", "SELECT table_name, iot_type FROM dba_tables WHERE owner = 'APP' ORDER BY 1",
     "CODES,IOT|DEPT2,NULL|EMP2,NULL"},
    {"columns", "SELECT table_name, column_name, data_type, data_length, data_precision, data_scale, nullable, "
                "column_id, data_default FROM dba_tab_columns WHERE owner = 'APP' AND table_name = 'DEPT2' ORDER BY 8",
     "DEPT2,DEPTNO,NUMBER,22,2,0,N,1,NULL|DEPT2,DNAME,VARCHAR2,14,NULL,NULL,N,2,NULL|"
     "DEPT2,BUDGET,NUMBER,22,10,2,Y,3,0"},
    {"constraints", "SELECT constraint_name, constraint_type, table_name, search_condition, r_constraint_name, "
                    "delete_rule, generated FROM dba_constraints WHERE owner = 'APP' AND constraint_name NOT LIKE "
                    "'SYS%' ORDER BY 1",
     "CK_BUDGET,C,DEPT2,budget >= 0,NULL,NULL,USER NAME|FK_EMP2_DEPT,R,EMP2,NULL,PK_DEPT2,CASCADE,USER NAME|"
     "FK_MGR,R,EMP2,NULL,PK_EMP2,SET NULL,USER NAME|PK_CODES,P,CODES,NULL,NULL,NULL,USER NAME|"
     "PK_DEPT2,P,DEPT2,NULL,NULL,NULL,USER NAME|PK_EMP2,P,EMP2,NULL,NULL,NULL,USER NAME|UQ_DNAME,U,DEPT2,NULL,NULL,NULL,USER NAME"},
    {"not null", "SELECT c.constraint_type, c.search_condition, c.generated, cc.column_name FROM dba_constraints c, "
                 "dba_cons_columns cc WHERE c.owner = 'APP' AND c.constraint_name LIKE 'SYS_C%' "
                 "AND cc.owner = c.owner AND cc.constraint_name = c.constraint_name",
     "C,\"DNAME\" IS NOT NULL,GENERATED NAME,DNAME"},
    {"cons columns", "SELECT constraint_name, table_name, column_name, position FROM dba_cons_columns "
                     "WHERE owner = 'APP' AND constraint_name NOT LIKE 'SYS%' ORDER BY 1, 4",
     "CK_BUDGET,DEPT2,BUDGET,NULL|FK_EMP2_DEPT,EMP2,DEPTNO,1|FK_MGR,EMP2,MGR,1|PK_CODES,CODES,CODE,1|"
     "PK_DEPT2,DEPT2,DEPTNO,1|PK_EMP2,EMP2,EMPNO,1|UQ_DNAME,DEPT2,DNAME,1"},
    {"indexes", "SELECT index_name, index_type, table_name, uniqueness FROM dba_indexes WHERE owner = 'APP' ORDER BY 1",
     "EMP2_DEPT_IX,NORMAL,EMP2,NONUNIQUE|PK_CODES,IOT - TOP,CODES,UNIQUE|PK_DEPT2,NORMAL,DEPT2,UNIQUE|"
     "PK_EMP2,NORMAL,EMP2,UNIQUE|UQ_DNAME,NORMAL,DEPT2,UNIQUE"},
    {"ind columns", "SELECT index_name, column_name, column_position FROM dba_ind_columns WHERE index_owner = 'APP' "
                    "ORDER BY 1, 3",
     "EMP2_DEPT_IX,DEPTNO,1|EMP2_DEPT_IX,MGR,2|PK_CODES,CODE,1|PK_DEPT2,DEPTNO,1|PK_EMP2,EMPNO,1|UQ_DNAME,DNAME,1"},
    {"comments", "SELECT table_name, table_type, comments FROM dba_tab_comments WHERE owner = 'APP' "
                 "AND comments IS NOT NULL",
     "DEPT2,TABLE,Departments"},
    {"column comments", "SELECT table_name, column_name, comments FROM dba_col_comments WHERE owner = 'APP' "
                        "AND comments IS NOT NULL",
     "DEPT2,BUDGET,Yearly budget"},
    {"sequences", "SELECT sequence_name, min_value, max_value, increment_by, cycle_flag, order_flag, cache_size, "
                  "last_number FROM dba_sequences WHERE sequence_owner = 'APP'",
     "EMP2_SEQ,1,9999,10,Y,N,5,100"},
    {"views", "SELECT view_name, text_length, text FROM dba_views WHERE owner = 'APP'",
     "DEPT2_V,31,SELECT deptno, dname FROM dept2"},
    {"synonyms", "SELECT owner, synonym_name, table_owner, table_name, db_link FROM dba_synonyms "
                 "WHERE table_owner = 'APP' ORDER BY 1",
     "APP,D2,APP,DEPT2,NULL|PUBLIC,APP_DEPT,APP,DEPT2,NULL"},
    {"grants", "SELECT grantee, table_name, grantor, privilege, grantable FROM dba_tab_privs WHERE owner = 'APP' "
               "ORDER BY 1, 2, 4",
     "PUBLIC,DEPT2_V,APP,SELECT,NO|SCOTT,DEPT2,APP,SELECT,YES|SCOTT,DEPT2,APP,UPDATE,YES"},
    {"dependencies", "SELECT name, type, referenced_owner, referenced_name, referenced_type FROM dba_dependencies "
                     "WHERE owner = 'APP'",
     "DEPT2_V,VIEW,APP,DEPT2,TABLE"},
    {"segments", "SELECT segment_name, segment_type FROM dba_segments WHERE owner = 'APP' ORDER BY 1",
     "DEPT2,TABLE|EMP2,TABLE|EMP2_DEPT_IX,INDEX|PK_CODES,INDEX|PK_DEPT2,INDEX|PK_EMP2,INDEX|UQ_DNAME,INDEX"},
};

// This combines the schema fixture with a parameter, so each GoldenCase runs as its own test. All
// of them share the one schema built by SetUpTestSuite.
class Golden : public SchemaScript, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(Golden, ViewsGiveBackWhatWasCreated) {
    // On a mismatch the case's label is printed, showing which dictionary view went wrong.
    EXPECT_EQ(sys(GetParam().sql), GetParam().rows) << GetParam().what;
}
// Test names come from testnames::caseName, called with each case's index and its what label.
INSTANTIATE_TEST_SUITE_P(AppSchema, Golden, ::testing::ValuesIn(kGolden),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.what); });

}  // namespace
