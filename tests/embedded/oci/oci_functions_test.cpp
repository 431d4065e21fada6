// Single-row functions of the Oracle 8i SQL Reference through OCI: one case
// per function, with the value the Reference gives for it.
#include <gtest/gtest.h>

#include <string>

#include "oci_client.h"
#include "sql_case_table.h"

using namespace ocitest;

namespace {

// Each test gets a fresh copy of the ORCL instance and its own SCOTT session, so no case sees
// another test's changes.
class OciFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
    }
    Connection c;
};

}  // namespace

TEST_F(OciFunctions, NumericFunctions) {
    // Each case pairs a query with its expected rows (columns joined by "|", each row ending in a
    // newline) or with the ORA- number it must fail with; for example ASIN(2) lies outside -1..1
    // and must answer 1428.
    const SqlCase cases[] = {
        {"SELECT SIN(0), COS(0), TAN(0) FROM dual", "0|1|0\n"},
        {"SELECT SINH(0), COSH(0), TANH(0) FROM dual", "0|1|0\n"},
        {"SELECT ROUND(ASIN(1), 4), ACOS(1), ROUND(ATAN(1), 4) FROM dual", "1.5708|0|.7854\n"},
        {"SELECT ROUND(ATAN2(1, 1), 4) FROM dual", ".7854\n"},
        {"SELECT ASIN(2) FROM dual", 1428},
        {"SELECT SIN('x') FROM dual", 1722},
        {"SELECT ATAN2(1) FROM dual", 909},
    };
    expectCases(c, cases);
}

TEST_F(OciFunctions, ConversionFunctions) {
    // The ROWID cases round-trip through text: 18 is the length of ROWIDTOCHAR's form, and
    // CHARTOROWID must turn that text back into a rowid that finds department 20.
    const SqlCase cases[] = {
        {"SELECT RAWTOHEX(HEXTORAW('0aff')), HEXTORAW('41') FROM dual", "0AFF|41\n"},
        {"SELECT HEXTORAW('xy') FROM dual", 1465},
        {"SELECT LENGTH(ROWIDTOCHAR(ROWID)) FROM dept WHERE deptno = 10", "18\n"},
        {"SELECT dname FROM dept WHERE ROWID = CHARTOROWID((SELECT ROWIDTOCHAR(ROWID) FROM dept WHERE deptno = 20))",
         "RESEARCH\n"},
    };
    expectCases(c, cases);
}
