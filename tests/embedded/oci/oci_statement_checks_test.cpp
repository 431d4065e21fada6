// Unique and primary keys are checked when a statement is done, as Oracle
// does: an UPDATE may pass through duplicates that are gone at its end, a
// duplicate that remains fails the whole statement and changes nothing, and
// the keys keep guarding the table afterwards.
#include <gtest/gtest.h>

#include <string>

#include "oci_client.h"
#include "sql_case_table.h"

using namespace ocitest;

namespace {

class OciStatementChecks : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
    }
    Connection c;
};

}  // namespace

TEST_F(OciStatementChecks, UniqueKeysHoldAtTheEndOfEachStatement) {
    const SqlCase cases[] = {
        {"CREATE TABLE keyed (id NUMBER CONSTRAINT keyed_pk PRIMARY KEY, code NUMBER CONSTRAINT keyed_uk UNIQUE, "
         "note VARCHAR2(10))",
         ""},
        {"INSERT INTO keyed SELECT ROWNUM, ROWNUM * 10, 'r' || ROWNUM FROM emp WHERE ROWNUM <= 5", ""},
        // Each row's new key is an old key of the next row until that one moves too.
        {"UPDATE keyed SET id = id + 1", ""},
        {"SELECT id, note FROM keyed ORDER BY id", "2|r1\n3|r2\n4|r3\n5|r4\n6|r5\n"},
        {"UPDATE keyed SET id = 8 - id, code = code + 10", ""},
        {"SELECT id, code, note FROM keyed ORDER BY id", "2|60|r5\n3|50|r4\n4|40|r3\n5|30|r2\n6|20|r1\n"},
        {"UPDATE keyed SET code = code - 10 WHERE id > 2", ""},
        {"SELECT code FROM keyed ORDER BY id", "60\n40\n30\n20\n10\n"},
        // Duplicates that remain fail the statement and leave every row as it was.
        {"UPDATE keyed SET id = 1", 1},
        {"UPDATE keyed SET id = id + 1 WHERE id < 6", 1},
        {"UPDATE keyed SET code = 40 WHERE id IN (2, 3)", 1},
        {"SELECT id, code FROM keyed ORDER BY id", "2|60\n3|40\n4|30\n5|20\n6|10\n"},
        // The keys still guard the table after statements that ran again.
        {"INSERT INTO keyed (id, code) VALUES (2, 99)", 1},
        {"INSERT INTO keyed (id, code) VALUES (99, 60)", 1},
        {"INSERT INTO keyed (id, code) VALUES (7, 70)", ""},
        {"SELECT COUNT(*) FROM keyed", "6\n"},
        // A parent key with child rows still may not change.
        {"UPDATE dept SET deptno = deptno + 10", 2292},
        {"SELECT deptno FROM dept ORDER BY 1", "10\n20\n30\n40\n"},
    };
    expectCases(c, cases);
    Result r = c.run("UPDATE keyed SET id = 2");
    EXPECT_NE(r.message.find("SCOTT.KEYED_PK"), std::string::npos) << r.message;
    r = c.run("UPDATE keyed SET code = 60");
    EXPECT_NE(r.message.find("SCOTT.KEYED_UK"), std::string::npos) << r.message;
}

TEST_F(OciStatementChecks, KeysChangedInsideAnOpenTransactionRollBack) {
    c.ok("CREATE TABLE ranked (pos NUMBER PRIMARY KEY, name VARCHAR2(10))");
    c.ok("INSERT INTO ranked VALUES (1, 'a')");
    c.ok("INSERT INTO ranked VALUES (2, 'b')");
    c.ok("INSERT INTO ranked VALUES (3, 'c')");
    ASSERT_EQ(c.commit(), OCI_SUCCESS);
    c.ok("UPDATE ranked SET pos = pos + 1");
    EXPECT_EQ(joinedRows(c.ok("SELECT pos, name FROM ranked ORDER BY pos")), "2|a\n3|b\n4|c\n");
    ASSERT_EQ(c.rollback(), OCI_SUCCESS);
    EXPECT_EQ(joinedRows(c.ok("SELECT pos, name FROM ranked ORDER BY pos")), "1|a\n2|b\n3|c\n");
    EXPECT_EQ(c.run("INSERT INTO ranked VALUES (3, 'd')").code, 1);
}
