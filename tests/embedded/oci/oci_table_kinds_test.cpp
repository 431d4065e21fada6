// Table kinds seen by two client sessions: global temporary tables keep
// each session's rows apart, and DDL waits for no session's rows.
#include <gtest/gtest.h>

#include "oci_client.h"

using namespace ocitest;

namespace {

class OciTemporaryTables : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(a.logon("SCOTT", "TIGER"), OCI_SUCCESS) << a.errorText();
        ASSERT_EQ(b.logon("SCOTT", "TIGER"), OCI_SUCCESS) << b.errorText();
        a.ok("create global temporary table gtt_tx (n number)");
        a.ok("create global temporary table gtt_s (n number) on commit preserve rows");
    }
    Connection a, b;
};

constexpr int kInUse = 14452;

}  // namespace

TEST_F(OciTemporaryTables, RowsStayWithTheirSession) {
    a.ok("insert into gtt_tx values (1)");
    a.ok("insert into gtt_s values (1)");
    EXPECT_EQ(a.value("select count(*) from gtt_tx"), "1");
    EXPECT_EQ(b.value("select count(*) from gtt_tx"), "0");
    ASSERT_EQ(a.commit(), OCI_SUCCESS);
    EXPECT_EQ(a.value("select count(*) from gtt_tx"), "0");
    EXPECT_EQ(a.value("select count(*) from gtt_s"), "1");
    b.ok("insert into gtt_s values (2)");
    b.ok("insert into gtt_s values (3)");
    ASSERT_EQ(b.commit(), OCI_SUCCESS);
    EXPECT_EQ(a.value("select sum(n) from gtt_s"), "1");
    EXPECT_EQ(b.value("select sum(n) from gtt_s"), "5");
}

TEST_F(OciTemporaryTables, DdlOnATableInUseGivesOra14452) {
    // Another session's open transaction uses the table.
    a.ok("insert into gtt_tx values (1)");
    struct Case {
        const char* sql;
    } cases[] = {{"drop table gtt_tx"}, {"create index gtt_tx_n on gtt_tx (n)"}, {"alter table gtt_tx add (m number)"}};
    for (const auto& c : cases) {
        Result r = b.run(c.sql);
        EXPECT_EQ(r.code, kInUse) << c.sql << ": " << r.message;
    }
    ASSERT_EQ(a.commit(), OCI_SUCCESS);  // the commit empties a's rows and frees the table
    b.ok("create index gtt_tx_n on gtt_tx (n)");
    a.ok("insert into gtt_tx values (2)");  // a's rows now carry the new index
    EXPECT_EQ(a.value("select n from gtt_tx where n = 2"), "2");
    EXPECT_EQ(b.run("drop index gtt_tx_n").code, kInUse);
    ASSERT_EQ(a.rollback(), OCI_SUCCESS);
    b.ok("drop index gtt_tx_n");

    // Preserved rows keep the table in use past the commit, for the owner too.
    a.ok("insert into gtt_s values (1)");
    ASSERT_EQ(a.commit(), OCI_SUCCESS);
    EXPECT_EQ(b.run("drop table gtt_s").code, kInUse);
    EXPECT_EQ(a.run("drop table gtt_s").code, kInUse);
    // TRUNCATE touches only the session's rows and is allowed while others use the table.
    b.ok("insert into gtt_s values (2)");
    ASSERT_EQ(b.commit(), OCI_SUCCESS);
    a.ok("truncate table gtt_s");
    EXPECT_EQ(a.value("select count(*) from gtt_s"), "0");
    EXPECT_EQ(b.value("select count(*) from gtt_s"), "1");
    EXPECT_EQ(a.run("drop table gtt_s").code, kInUse);
    b.logoff();  // the session's rows go with it
    a.ok("drop table gtt_s");
    a.ok("drop table gtt_tx");
    EXPECT_EQ(a.value("select count(*) from user_tables where table_name like 'GTT%'"), "0");
}
