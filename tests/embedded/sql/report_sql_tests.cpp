// SQL forms that the tool's reports and browser lists use: DBMS_ROWID's row
// id functions, sequence pseudo-column headings, the snapshot views.
#include <gtest/gtest.h>

#include "test_session.h"

using namespace orvixdb;
using namespace orvixdb::test;

namespace {

// Every test in this suite shares one Instance, built once before the first test and deleted after
// the last, so a change one test makes, such as advancing report_seq, is seen by the tests after
// it.
class ReportSql : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        instance_ = new Instance();
        // START WITH 5 fixes the first value NEXTVAL returns, which
        // SequencePseudoColumnsAreHeadedByTheirName expects to be 5; that test is the only one
        // here that reads the sequence.
        run(instance_->scott(), "CREATE SEQUENCE report_seq START WITH 5");
    }
    // Resetting to nullptr after the delete means scott() can only be used between SetUpTestSuite
    // and this teardown.
    static void TearDownTestSuite() {
        delete instance_;
        instance_ = nullptr;
    }
    static TestSession& scott() { return instance_->scott(); }
    static Instance* instance_;
};
Instance* ReportSql::instance_ = nullptr;

// One statement and its whole expected result. Judging by the expected strings, flat() joins
// columns with commas and rows with '|', and writes SQL NULL as the word NULL.
struct RowsCase {
    const char* sql;
    const char* rows;  // flat()
};

// An extended row id is OOOOOOFFFBBBBBBRRR in base 64 (A-Z, a-z, 0-9, +, /):
// data object, relative file, block and row.
const RowsCase kRowidRows[] = {
    {"SELECT DBMS_ROWID.ROWID_OBJECT('AAAAB0AAEAAAABEAAC'), DBMS_ROWID.ROWID_RELATIVE_FNO('AAAAB0AAEAAAABEAAC'), "
     "DBMS_ROWID.ROWID_BLOCK_NUMBER('AAAAB0AAEAAAABEAAC'), DBMS_ROWID.ROWID_ROW_NUMBER('AAAAB0AAEAAAABEAAC'), "
     "DBMS_ROWID.ROWID_TYPE('AAAAB0AAEAAAABEAAC') FROM dual",
     "116,4,68,2,1"},
    {"SELECT DBMS_ROWID.ROWID_BLOCK_NUMBER('AAAAAAAAAAAAA/+AAA') FROM dual", "4094"},
    {"SELECT sys.dbms_rowid.rowid_row_number('AAAAAAAAAAAAAAAA//') FROM dual", "4095"},
    {"SELECT DBMS_ROWID.ROWID_BLOCK_NUMBER(NULL) FROM dual", "NULL"},
    // Row ids of a table carry its data object number.
    {"SELECT COUNT(*) FROM emp e, user_objects o WHERE o.object_name = 'EMP' "
     "AND DBMS_ROWID.ROWID_OBJECT(e.ROWID) = o.data_object_id",
     "14"},
    // Rows of one block share the block number; the row numbers tell them apart.
    {"SELECT COUNT(DISTINCT DBMS_ROWID.ROWID_BLOCK_NUMBER(ROWID)), "
     "COUNT(DISTINCT DBMS_ROWID.ROWID_ROW_NUMBER(ROWID)) FROM dept",
     "1,4"},
    {"SELECT COUNT(*) FROM dept WHERE DBMS_ROWID.ROWID_TYPE(ROWID) = 1", "4"},
};

// Each case runs in its own try, so a statement that throws OraError is recorded as a failure,
// with its SQL and message, and the loop goes on to the next case instead of ending the test.
TEST_F(ReportSql, RowidFunctionsDecodeExtendedRowids) {
    for (const auto& c : kRowidRows) {
        try {
            EXPECT_EQ(flat(run(scott(), c.sql)), c.rows) << c.sql;
        } catch (const OraError& e) {
            ADD_FAILURE() << c.sql << "\n  -> " << e.what();
        }
    }
}

// These are malformed calls: a row id that is too short, one with a '*' outside the base-64
// alphabet, a call with no argument, and a package member that does not exist. Each must give
// exactly the full message text shown.
TEST_F(ReportSql, RowidFunctionErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT DBMS_ROWID.ROWID_BLOCK_NUMBER('AAAA') FROM dual", "ORA-01410: invalid ROWID"},
        {"SELECT DBMS_ROWID.ROWID_BLOCK_NUMBER('AAAAB0AAEAAAAB*AAC') FROM dual", "ORA-01410: invalid ROWID"},
        {"SELECT DBMS_ROWID.ROWID_OBJECT() FROM dual", "ORA-00909: invalid number of arguments"},
        {"SELECT DBMS_ROWID.NO_SUCH_FUNCTION(ROWID) FROM dept", "ORA-00904: invalid column name"},
    };
    // fails() returns the error the statement raised; its text is compared in full, code and
    // message together.
    for (const auto& [sql, error] : cases) EXPECT_EQ(fails(scott(), sql).text, error) << sql;
}

// compile() gives the statement's column metadata without running it. Because the first run of
// NEXTVAL below still returns the START WITH value 5, this also checks that compiling does not
// consume a sequence value.
TEST_F(ReportSql, SequencePseudoColumnsAreHeadedByTheirName) {
    auto st = compile(scott(), "SELECT report_seq.NEXTVAL, scott.report_seq.CURRVAL, DBMS_ROWID.ROWID_TYPE(ROWID) "
                               "FROM dept WHERE deptno = 10");
    // ASSERT ends the test if the count is wrong, so the columns()[2] lookups below never index
    // past the end.
    ASSERT_EQ(st->columns().size(), 3u);
    // A pseudo-column's heading is its bare name, with the sequence and schema prefix removed. A
    // function call's heading, shown two lines below, is instead the whole expression text.
    EXPECT_EQ(st->columns()[0].name, "NEXTVAL");
    EXPECT_EQ(st->columns()[1].name, "CURRVAL");
    EXPECT_EQ(st->columns()[2].name, "DBMS_ROWID.ROWID_TYPE(ROWID)");
    EXPECT_EQ(st->columns()[2].oraType, kNumber);
    // NEXTVAL then CURRVAL in the same session: both give 5, and the schema-qualified name reaches
    // the same sequence.
    EXPECT_EQ(flat(run(scott(), "SELECT report_seq.NEXTVAL n FROM dual")), "5");
    EXPECT_EQ(flat(run(scott(), "SELECT scott.report_seq.CURRVAL FROM dual")), "5");
}

// The browser's "Cache Table(s)" and the storage scripts alter one attribute
// at a time; the others keep their values.
TEST_F(ReportSql, AlterTableChangesOnlyTheNamedAttributes) {
    // Every attribute starts at an explicit value, so each step below can show which values change
    // and which stay.
    run(scott(), "CREATE TABLE attr_t (n NUMBER) PCTFREE 20 PCTUSED 50 INITRANS 3 "
                 "STORAGE (INITIAL 16K NEXT 16K PCTINCREASE 0 MAXEXTENTS 100)");
    // LTRIM removes any leading blanks from the cache column, so the flat value compares as a
    // plain Y or N.
    const char* shape =
        "SELECT pct_free, pct_used, ini_trans, next_extent, max_extents, pct_increase, LTRIM(cache), logging "
        "FROM user_tables WHERE table_name = 'ATTR_T'";
    // The expected rows build on each other. For example, the PCTFREE 30 and NEXT 32K (32768) set
    // in the third step are still present after the fourth step, which changes only INITRANS and
    // PCTINCREASE. The steps must therefore run in this order.
    const std::pair<const char*, const char*> steps[] = {
        {"ALTER TABLE attr_t CACHE", "20,50,3,16384,100,0,Y,YES"},
        {"ALTER TABLE attr_t NOCACHE NOLOGGING", "20,50,3,16384,100,0,N,NO"},
        {"ALTER TABLE attr_t PCTFREE 30 LOGGING STORAGE (NEXT 32K MAXEXTENTS 10)", "30,50,3,32768,10,0,N,YES"},
        {"ALTER TABLE attr_t INITRANS 4 STORAGE (PCTINCREASE 10)", "30,50,4,32768,10,10,N,YES"},
    };
    for (const auto& [sql, expected] : steps) {
        run(scott(), sql);
        EXPECT_EQ(flat(run(scott(), shape)), expected) << sql;
    }
    // Both statements must fail and leave every attribute as it was, which the final check
    // confirms. PCTUSED 80 fails because it plus the current PCTFREE 30 would be 110, more than
    // 100.
    EXPECT_EQ(fails(scott(), "ALTER TABLE attr_t STORAGE (INITIAL 1M)").text,
              "ORA-02203: INITIAL storage options not allowed");
    EXPECT_EQ(fails(scott(), "ALTER TABLE attr_t PCTUSED 80").text,
              "ORA-04000: the sum of PCTUSED and PCTFREE cannot exceed 100");
    EXPECT_EQ(flat(run(scott(), shape)), "30,50,4,32768,10,10,N,YES");
}

// All three views are read as SYSTEM, because scott cannot see the dba_ view. The column list and
// order must match exactly, and no view may have rows.
TEST_F(ReportSql, SnapshotViewsHaveTheirColumnsAndNoRows) {
    const char* cols =
        "OWNER,NAME,TABLE_NAME,MASTER_VIEW,MASTER_OWNER,MASTER,MASTER_LINK,CAN_USE_LOG,UPDATABLE,REFRESH_METHOD,"
        "LAST_REFRESH,ERROR,FR_OPERATIONS,CR_OPERATIONS,TYPE,NEXT,START_WITH,REFRESH_GROUP,UPDATE_TRIG,UPDATE_LOG,"
        "QUERY,MASTER_ROLLBACK_SEG,STATUS,REFRESH_MODE,PREBUILT";
    TestSession& system = instance_->connect("SYSTEM");
    for (const char* view : {"sys.dba_snapshots", "all_snapshots", "user_snapshots"}) {
        Result r = run(system, std::string("SELECT * FROM ") + view);
        std::string names;
        // Adds a comma only before the second and later names, so the list has no leading or
        // trailing separator.
        for (const auto& c : r.columns) names += (names.empty() ? "" : ",") + c.name;
        EXPECT_EQ(names, cols) << view;
        EXPECT_TRUE(r.rows.empty()) << view;
    }
    // For scott, the dba_ view does not exist, while all_snapshots can be read and counts 0.
    EXPECT_EQ(fails(scott(), "SELECT * FROM dba_snapshots").text, "ORA-00942: table or view does not exist");
    EXPECT_EQ(flat(run(scott(), "SELECT COUNT(*) FROM all_snapshots")), "0");
}

}  // namespace
