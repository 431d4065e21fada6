// Statements no instance should choke on: nesting far deeper than any real
// statement, huge literals and names, and a missing object of each kind
// named by its own error.
#include <gtest/gtest.h>

#include <string>

#include "oci_client.h"

using namespace ocitest;

namespace {

// Each test starts from a fresh copy of the ORCL instance with SCOTT logged on, so statements
// refused here cannot leave objects behind for later tests.
class OciLimits : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
    }
    Connection c;
};

// Builds s repeated n times; the reserve keeps the 100000-fold strings from reallocating as they
// grow, and n of 0 gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Nesting n levels deep of one construct, around the innermost value 1.
std::string nested(const std::string& open, const std::string& close, int n) {
    // For example nested("abs(", ")", 2) gives "abs(abs(1))", so every generated statement
    // evaluates to 1 when it runs.
    return repeat(open, n) + "1" + repeat(close, n);
}

// The error code every over-deep statement in both nesting tests must answer.
constexpr int kTooDeep = 3095;

}  // namespace

// Cases come in pairs per construct: one far too deep, which must be refused with kTooDeep, and
// one shallow, which must still run and return a single row holding "1"; the pairs show the limit
// refuses only the deep forms.
TEST_F(OciLimits, DeepNestingIsRefusedAndModestNestingRuns) {
    struct Case {
        const char* what;
        std::string sql;
        int code;  // 0: runs and answers 1
    } cases[] = {
        {"parentheses", "select " + nested("(", ")", 100000) + " from dual", kTooDeep},
        {"parentheses", "select " + nested("(", ")", 100) + " from dual", 0},
        {"scalar subqueries", "select " + nested("(select ", " from dual)", 5000) + " from dual", kTooDeep},
        {"scalar subqueries", "select " + nested("(select ", " from dual)", 5) + " from dual", 0},
        {"EXISTS",
         "select 1 from dual where " + repeat("exists (select 1 from dual where ", 5000) + "1 = 1" + repeat(")", 5000),
         kTooDeep},
        {"EXISTS",
         "select 1 from dual where " + repeat("exists (select 1 from dual where ", 5) + "1 = 1" + repeat(")", 5), 0},
        {"CASE", "select " + nested("case when 1 = 1 then ", " end", 50000) + " from dual", kTooDeep},
        {"CASE", "select " + nested("case when 1 = 1 then ", " end", 10) + " from dual", 0},
        {"function calls", "select " + nested("abs(", ")", 100000) + " from dual", kTooDeep},
        {"function calls", "select " + nested("abs(", ")", 20) + " from dual", 0},
        {"NOT", "select 1 from dual where " + repeat("not ", 100000) + "1 = 1", kTooDeep},
        {"NOT", "select 1 from dual where " + repeat("not not ", 10) + "1 = 1", 0},
        {"unary minus", "select " + repeat("- ", 100000) + "1 from dual", kTooDeep},
        {"unary minus", "select " + repeat("- - ", 10) + "1 from dual", 0},
        {"operator chain", "select 1" + repeat(" * 1", 100000) + " from dual", kTooDeep},
        {"operator chain", "select 1" + repeat(" * 1", 50) + " from dual", 0},
        {"OR chain", "select 1 from dual where 1 = 1" + repeat(" or 1 = 1", 100000), kTooDeep},
        {"OR chain", "select 1 from dual where 1 = 1" + repeat(" or 1 = 1", 50), 0},
        {"IN lists", nested("select 1 from dual where 1 in (", ")", 20000), kTooDeep},
    };
    // A shallow case uses ASSERT so that a failure stops the test before rows[0][0] is read from
    // an empty result; deep cases use EXPECT so each is checked.
    for (const auto& k : cases) {
        Result r = c.run(k.sql);
        if (k.code == 0) {
            ASSERT_EQ(r.code, 0) << k.what << ": " << r.message;
            ASSERT_EQ(r.rows.size(), 1u) << k.what;
            EXPECT_EQ(r.rows[0][0], "1") << k.what;
        } else {
            EXPECT_EQ(r.code, k.code) << k.what << ": " << r.message;
        }
    }
    // The session is whole afterwards.
    EXPECT_EQ(c.value("select count(*) from emp"), "14");
}

// The depth limit must hold in every kind of statement, including expressions stored by DDL such
// as a view's select list and a column default.
TEST_F(OciLimits, DeepNestingInDmlAndDdlIsRefused) {
    c.ok("create table t (n number)");
    struct Case {
        std::string sql;
    } cases[] = {
        {"insert into t values (" + nested("(", ")", 100000) + ")"},
        {"update t set n = " + nested("abs(", ")", 100000)},
        {"delete from t where " + repeat("not ", 100000) + "n = 1"},
        {"create view v_deep as select " + nested("(", ")", 100000) + " x from dual"},
        {"create table t_deep (n number default " + nested("(", ")", 100000) + ")"},
    };
    for (const auto& k : cases) EXPECT_EQ(c.run(k.sql).code, kTooDeep) << k.sql.substr(0, 40);
    // Zero rows shows the refused insert stored nothing in t.
    EXPECT_EQ(c.value("select count(*) from t"), "0");
}

// Each view reads the one before it, so v40 sits 40 levels above v0.
TEST_F(OciLimits, ViewsOnViewsAnswerOrFailCleanly) {
    c.ok("create view v0 as select 1 x from dual");
    // Creating views deeper than the instance expands gives errors; querying
    // the deepest gives one, never a crash.
    for (int i = 1; i <= 40; ++i)
        c.run("create view v" + std::to_string(i) + " as select x from v" + std::to_string(i - 1));
    EXPECT_EQ(c.value("select x from v5"), "1");
    Result r = c.run("select x from v40");
    // Any error passes; the point is that the deepest view answers instead of crashing, and v1
    // still works afterwards.
    EXPECT_NE(r.code, 0) << r.message;
    EXPECT_EQ(c.value("select x from v1"), "1");
}

// Names of 31 characters, quoted or not, whether of a table, alias, column or function, must give
// 972; literals over 4000 characters give 1704.
TEST_F(OciLimits, HugeLiteralsNamesAndStatementsGiveErrors) {
    struct Case {
        std::string sql;
        int code;
    } cases[] = {
        {"create table " + std::string(31, 't') + " (n number)", 972},
        {"select " + std::string(100000, 'x') + " from dual", 972},
        {"select \"" + std::string(100000, 'x') + "\" from dual", 972},
        {"select 1 " + std::string(31, 'a') + " from dual", 972},
        {"select dummy \"" + std::string(31, 'a') + "\" from dual", 972},
        {"select length('" + std::string(1000000, 'x') + "') from dual", 1704},
        {"insert into emp (empno, ename) values (1, '" + std::string(4001, 'x') + "')", 1704},
        {"select sys." + std::string(31, 'f') + "(1) from dual", 972},
        {"create table t (" + std::string(100000, 'n') + " number)", 972},
    };
    for (const auto& k : cases) EXPECT_EQ(c.run(k.sql).code, k.code) << k.sql.substr(0, 40);
    // Exactly 4000 characters is still accepted, the edge just below the 4001-character insert
    // above.
    EXPECT_EQ(c.value("select length('" + std::string(4000, 'x') + "') from dual"), "4000");
    // A statement of many thousand terms: an answer either way, never a
    // crash or a hang.
    Result big = c.run("select 1 from dual where 1 in (" + repeat("1, ", 200000) + "1)");
    // An error or the one expected row both pass; only a crash or hang fails.
    EXPECT_TRUE(big.code != 0 || big.rows.size() == 1u) << big.message;
    // A plain query afterwards shows the session survived all the refused statements.
    EXPECT_EQ(c.value("select count(*) from dept"), "4");
}

// Each statement names an object that does not exist and must answer the code for that kind of
// object; a missing sequence gives 2289 whether it is dropped or used through NEXTVAL or a
// schema-qualified CURRVAL.
TEST_F(OciLimits, EachKindOfMissingObjectHasItsOwnError) {
    Connection dba;
    // A separate SYSTEM session runs these, since several cases drop users, roles and public
    // synonyms.
    ASSERT_EQ(dba.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << dba.errorText();
    struct Case {
        const char* sql;
        int code;
    } cases[] = {
        {"drop sequence no_such_seq", 2289},
        {"select no_such_seq.nextval from dual", 2289},
        {"select scott.no_such_seq.currval from dual", 2289},
        {"alter index no_such_index rebuild", 1418},
        {"alter index no_such_index initrans 4", 1418},
        {"drop index no_such_index", 1418},
        {"alter table scott.emp drop constraint no_such_cons", 2443},
        {"drop user no_such_user", 1918},
        {"alter user no_such_user identified by x", 1918},
        {"drop role no_such_role", 1919},
        {"drop synonym no_such_synonym", 1434},
        {"drop public synonym no_such_synonym", 1432},
        {"drop database link no_such_link", 2024},
    };
    for (const auto& k : cases) {
        Result r = dba.run(k.sql);
        // The server's message is printed with the statement, so a wrong code shows which lookup
        // answered instead.
        EXPECT_EQ(r.code, k.code) << k.sql << ": " << r.message;
    }
}
