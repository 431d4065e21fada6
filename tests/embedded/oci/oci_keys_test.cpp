// Keys over indexes created before them, as scripts exported from Oracle
// write them: the index first, then the key of the same name.
#include <gtest/gtest.h>

#include "oci_client.h"

using namespace ocitest;

namespace {

class OciKeysOnExistingIndexes : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
        c.ok("create table parent (id number, name varchar2(10))");
        c.ok("insert into parent values (1, 'one')");
    }
    std::string indexCount(const char* name) {
        return c.value(std::string("select count(*) from user_indexes where index_name = '") + name + "'");
    }
    Connection c;
};

}  // namespace

TEST_F(OciKeysOnExistingIndexes, KeyTakesTheIndexOfItsNameAndKeepsItWhenDropped) {
    c.ok("create unique index parent_pk on parent (id)");
    c.ok("alter table parent add constraint parent_pk primary key (id)");
    EXPECT_EQ(indexCount("PARENT_PK"), "1");
    // The key is enforced, and foreign keys find it.
    EXPECT_EQ(c.run("insert into parent values (1, 'dup')").code, 1);
    EXPECT_EQ(c.run("insert into parent values (null, 'none')").code, 1400);
    c.ok("create table child (pid number constraint child_fk references parent)");
    c.ok("create table child2 (pid number, constraint child2_fk foreign key (pid) references parent (id))");
    c.ok("insert into child values (1)");
    EXPECT_EQ(c.run("insert into child values (2)").code, 2291);
    // The index enforces the key: it cannot be dropped on its own.
    EXPECT_EQ(c.run("drop index parent_pk").code, 2429);
    c.ok("alter table child drop constraint child_fk");
    c.ok("alter table child2 drop constraint child2_fk");
    c.ok("alter table parent drop constraint parent_pk");
    // The index outlives the key and still refuses duplicates.
    EXPECT_EQ(indexCount("PARENT_PK"), "1");
    EXPECT_EQ(c.run("insert into parent values (1, 'dup')").code, 1);
    c.ok("drop index parent_pk");
    EXPECT_EQ(indexCount("PARENT_PK"), "0");
}

TEST_F(OciKeysOnExistingIndexes, AKeyWithoutAnIndexMakesOneAndTakesItAlong) {
    c.ok("alter table parent add constraint parent_uk unique (name)");
    EXPECT_EQ(indexCount("PARENT_UK"), "1");
    EXPECT_EQ(c.run("drop index parent_uk").code, 2429);
    c.ok("alter table parent drop constraint parent_uk");
    EXPECT_EQ(indexCount("PARENT_UK"), "0");
}
