// ALTER statements that change part of an object: only what the statement
// names changes, the rest keeps its value, and what cannot change is refused.
#include <gtest/gtest.h>

#include "test_session.h"

using namespace orvixdb;
using namespace orvixdb::test;

namespace {

// Fixture for the ALTER tests. gtest builds a new fixture for each test, so each test gets its own
// Instance in db, and SetUp's tables start from the same known storage values. The tests then read
// those values back before and after their changes.
class Alter : public ::testing::Test {
protected:
    // SCOTT creates both objects, so they are owned by SCOTT and the dictionary queries filter on
    // owner 'SCOTT'. The index is put in tablespace indx so its tablespace_name can be checked
    // later. SYSTEM is connected first because the tests alter SCOTT's objects from that session.
    void SetUp() override {
        system_ = &db.connect("SYSTEM");
        exec(db.scott(), "CREATE TABLE t1 (id NUMBER(10) NOT NULL, name VARCHAR2(20)) PCTFREE 15 PCTUSED 50 "
                         "INITRANS 3 MAXTRANS 200 STORAGE (INITIAL 16K NEXT 16K PCTINCREASE 0 MAXEXTENTS 40)");
        exec(db.scott(), "CREATE INDEX t1_ix ON t1 (name) PCTFREE 12 INITRANS 3 MAXTRANS 100 TABLESPACE indx "
                         "STORAGE (INITIAL 16K NEXT 16K PCTINCREASE 0 MAXEXTENTS 50)");
    }
    // Runs the query as SYSTEM and flattens the result. As the expected strings show, values in a
    // row are joined by commas, rows by '|', and a null prints as NULL.
    std::string sys(const std::string& sql) { return flat(run(*system_, sql)); }
    // A statement counts as succeeded when fails() reports empty text. The SQL is attached to the
    // failure message. A fatal assertion here returns only from exec, so the calling test keeps
    // running after a failed statement.
    void exec(SessionContext& s, const std::string& sql) { ASSERT_EQ(fails(s, sql).text, "") << sql; }
    Instance db;
    // Null until SetUp connects the SYSTEM session.
    TestSession* system_ = nullptr;
};

// The column order here fixes the order of the comma-separated values in every expected table
// string below.
const char* const kTableStorage =
    "SELECT pct_free, pct_used, ini_trans, max_trans, initial_extent, next_extent, min_extents, max_extents, "
    "pct_increase FROM dba_tables WHERE owner = 'SCOTT' AND table_name = 'T1'";
const char* const kIndexStorage =
    "SELECT pct_free, ini_trans, max_trans, tablespace_name, initial_extent, next_extent, max_extents, pct_increase "
    "FROM dba_indexes WHERE owner = 'SCOTT' AND index_name = 'T1_IX'";

TEST_F(Alter, TableChangesOnlyTheNamedAttributes) {
    // The 16K values read back in bytes (16 × 1024 = 16384). min_extents reads 1 although CREATE
    // TABLE never names it.
    EXPECT_EQ(sys(kTableStorage), "15,50,3,200,16384,16384,1,40,0");
    const struct {
        const char* statement;
        const char* after;
    } cases[] = {
        {"ALTER TABLE scott.t1 PCTFREE 25", "25,50,3,200,16384,16384,1,40,0"},
        {"ALTER TABLE scott.t1 STORAGE (NEXT 40K)", "25,50,3,200,16384,40960,1,40,0"},
        {"ALTER TABLE scott.t1 PCTUSED 60 INITRANS 4 STORAGE (MAXEXTENTS 100 PCTINCREASE 10)",
         "25,60,4,200,16384,40960,1,100,10"},
        {"ALTER TABLE scott.t1 MAXTRANS 150 STORAGE (MAXEXTENTS UNLIMITED)", "25,60,4,150,16384,40960,1,2147483645,10"},
    };
    // Each case starts from the state the previous case left. Each expected row therefore carries
    // the earlier changes, for example NEXT 40960 from the second case is still there in the
    // fourth. Reordering the cases means rewriting the expected rows.
    for (const auto& c : cases) {
        exec(*system_, c.statement);
        EXPECT_EQ(sys(kTableStorage), c.after) << c.statement;
    }
    // The segment of T1 must show the same NEXT, MAXEXTENTS and PCTINCREASE as dba_tables after
    // the ALTERs, so both views have to follow the change.
    EXPECT_EQ(sys("SELECT next_extent, max_extents, pct_increase FROM dba_segments "
                  "WHERE owner = 'SCOTT' AND segment_name = 'T1'"),
              "40960,2147483645,10");
}

// Same cumulative pattern as the table test, for the index attributes ALTER INDEX accepts.
TEST_F(Alter, IndexChangesOnlyTheNamedAttributes) {
    // Initial values come straight from SetUp's CREATE INDEX. The tablespace name reads back in
    // upper case as INDX.
    EXPECT_EQ(sys(kIndexStorage), "12,3,100,INDX,16384,16384,50,0");
    const struct {
        const char* statement;
        const char* after;
    } cases[] = {
        {"ALTER INDEX scott.t1_ix INITRANS 4", "12,4,100,INDX,16384,16384,50,0"},
        {"ALTER INDEX scott.t1_ix STORAGE (NEXT 32K MAXEXTENTS 60)", "12,4,100,INDX,16384,32768,60,0"},
        {"ALTER INDEX scott.t1_ix MAXTRANS 90 STORAGE (PCTINCREASE 5)", "12,4,90,INDX,16384,32768,60,5"},
    };
    // Order matters here too: MAXTRANS 90 in the third case sits on top of NEXT 32768 and
    // MAXEXTENTS 60 from the second.
    for (const auto& c : cases) {
        exec(*system_, c.statement);
        EXPECT_EQ(sys(kIndexStorage), c.after) << c.statement;
    }
}

// The refused statements cover four rejections. PCTFREE and TABLESPACE are not alterable on an
// index, INITIAL cannot be altered on either object, and the index may not exist. The final two
// queries prove that none of these, nor the unprivileged attempt, touched the stored values.
TEST_F(Alter, RefusedChangesChangeNothing) {
    const struct {
        const char* statement;
        const char* error;
    } cases[] = {
        {"ALTER INDEX scott.t1_ix PCTFREE 20", "ORA-02243: invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"},
        {"ALTER INDEX scott.t1_ix TABLESPACE users", "ORA-02243: invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"},
        {"ALTER INDEX scott.t1_ix STORAGE (INITIAL 64K)", "ORA-02203: INITIAL storage options not allowed"},
        {"ALTER INDEX scott.no_such_ix INITRANS 4", "ORA-01418: specified index does not exist"},
        {"ALTER TABLE scott.t1 STORAGE (INITIAL 64K)", "ORA-02203: INITIAL storage options not allowed"},
    };
    // Each refusal must produce exactly the listed message; a statement that unexpectedly succeeds
    // fails the test with its SQL attached.
    for (const auto& c : cases) EXPECT_EQ(fails(*system_, c.statement).text, c.error) << c.statement;
    // SCOTT may alter his own index without a schema prefix. This is the only successful change in
    // this test, and it is why ini_trans reads 5 at the end.
    EXPECT_EQ(fails(db.connect("SCOTT"), "ALTER INDEX t1_ix INITRANS 5").text, "");
    // A separate SYSTEM session creates PLAIN, whose only privilege is CREATE SESSION.
    TestSession& app = db.connect("SYSTEM");
    exec(app, "CREATE USER plain IDENTIFIED BY plain");
    exec(app, "GRANT CREATE SESSION TO plain");
    // PLAIN can log on but holds no ALTER privilege on SCOTT's index, so the change is refused
    // with ORA-01031 and ini_trans stays at 5.
    EXPECT_EQ(fails(db.connect("PLAIN"), "ALTER INDEX scott.t1_ix INITRANS 6").text,
              "ORA-01031: insufficient privileges");
    EXPECT_EQ(sys(kIndexStorage), "12,5,100,INDX,16384,16384,50,0");
    EXPECT_EQ(sys(kTableStorage), "15,50,3,200,16384,16384,1,40,0");
}

// A bitmap index must be told apart from SetUp's ordinary index. Ordering by name puts T1_BX
// before T1_IX.
TEST_F(Alter, BitmapIndexesAreRecordedAsSuch) {
    exec(db.scott(), "CREATE BITMAP INDEX t1_bx ON t1 (id)");
    EXPECT_EQ(sys("SELECT index_name, index_type, uniqueness FROM dba_indexes WHERE owner = 'SCOTT' "
                  "AND table_name = 'T1' ORDER BY 1"),
              "T1_BX,BITMAP,NONUNIQUE|T1_IX,NORMAL,NONUNIQUE");
}

// The constraints of a dropped column, and the index of its key, go with it;
// those of the other columns stay and are still enforced.
TEST_F(Alter, DroppedColumnTakesItsConstraintsAlong) {
    // Each column carries one named constraint of a different kind: a primary key, a check and a
    // unique key. The primary key and the unique key each bring an index.
    exec(db.scott(),
         "CREATE TABLE t2 (a NUMBER CONSTRAINT t2_pk PRIMARY KEY, b NUMBER CONSTRAINT t2_b CHECK (b > 0), "
         "c NUMBER CONSTRAINT t2_c UNIQUE)");
    const char* const constraints =
        "SELECT constraint_name FROM dba_constraints WHERE owner = 'SCOTT' AND table_name = 'T2' ORDER BY 1";
    const char* const indexes =
        "SELECT index_name FROM dba_indexes WHERE owner = 'SCOTT' AND table_name = 'T2' ORDER BY 1";
    EXPECT_EQ(sys(constraints), "T2_B|T2_C|T2_PK");
    // Dropping a removes T2_PK and its index. T2_C keeps its index, and T2_B is unaffected.
    exec(db.scott(), "ALTER TABLE t2 DROP COLUMN a");
    EXPECT_EQ(sys(constraints), "T2_B|T2_C");
    EXPECT_EQ(sys(indexes), "T2_C");
    // Dropping b removes its check constraint, leaving c as the only column with T2_C on it.
    exec(db.scott(), "ALTER TABLE t2 DROP COLUMN b");
    EXPECT_EQ(sys(constraints), "T2_C");
    // The first insert succeeds. The identical second one must hit T2_C, proving the surviving
    // constraint is still enforced after two column drops.
    exec(db.scott(), "INSERT INTO t2 (c) VALUES (1)");
    EXPECT_EQ(fails(db.scott(), "INSERT INTO t2 (c) VALUES (1)").text,
              "ORA-00001: unique constraint (SCOTT.T2_C) violated");
}

// ALTER TABLESPACE DEFAULT STORAGE must change only the named values. A tablespace created with
// only PCTINCREASE must fill INITIAL and NEXT with defaults.
TEST_F(Alter, TablespaceDefaultStorageChangesOnlyTheNamedValues) {
    exec(*system_, "CREATE TABLESPACE ed DATAFILE 'ed01.dbf' SIZE 2M DEFAULT STORAGE (INITIAL 16K NEXT 16K "
                   "MINEXTENTS 1 MAXEXTENTS UNLIMITED PCTINCREASE 1)");
    const char* query = "SELECT initial_extent, next_extent, min_extents, max_extents, pct_increase FROM dba_tablespaces "
                        "WHERE tablespace_name = 'ED'";
    // MAXEXTENTS UNLIMITED reads back as 2147483645, as it does for the table in the earlier test.
    EXPECT_EQ(sys(query), "16384,16384,1,2147483645,1");
    exec(*system_, "ALTER TABLESPACE ed DEFAULT STORAGE (INITIAL 24K MAXEXTENTS 200)");
    // INITIAL 24K becomes 24576 (24 × 1024) and MAXEXTENTS becomes 200, while NEXT, MINEXTENTS and
    // PCTINCREASE keep the values from CREATE.
    EXPECT_EQ(sys(query), "24576,16384,1,200,1");
    exec(*system_, "CREATE TABLESPACE ed2 DATAFILE 'ed02.dbf' SIZE 2M DEFAULT STORAGE (PCTINCREASE 0)");
    // ed2 names no INITIAL or NEXT, and both read back as 65536.
    EXPECT_EQ(sys("SELECT initial_extent, next_extent, pct_increase FROM dba_tablespaces WHERE tablespace_name = 'ED2'"),
              "65536,65536,0");
}

// What a DBA does to another user's objects and roles.
TEST_F(Alter, DbaWorksOnAnotherUsersObjects) {
    auto& scott = db.scott();
    exec(scott, "CREATE SEQUENCE s1");
    exec(scott, "CREATE TABLE parent (id NUMBER PRIMARY KEY)");
    exec(scott, "CREATE TABLE child (id NUMBER)");
    // SYSTEM changes four attributes of SCOTT's sequence in one statement, and all four must show
    // in dba_sequences.
    exec(*system_, "ALTER SEQUENCE scott.s1 INCREMENT BY 3 MAXVALUE 500 CYCLE CACHE 10");
    EXPECT_EQ(sys("SELECT increment_by, max_value, cycle_flag, cache_size FROM dba_sequences "
                  "WHERE sequence_owner = 'SCOTT' AND sequence_name = 'S1'"),
              "3,500,Y,10");
    // The key is SCOTT's: SCOTT owns the parent, so SYSTEM may add it.
    exec(*system_, "ALTER TABLE scott.child ADD CONSTRAINT child_fk FOREIGN KEY (id) REFERENCES scott.parent (id)");
    // The parent key was created without a name, so its name is fetched from the dictionary. The
    // foreign key's r_constraint_name must equal that name.
    EXPECT_EQ(sys("SELECT constraint_type, r_owner, r_constraint_name FROM dba_constraints "
                  "WHERE owner = 'SCOTT' AND constraint_name = 'CHILD_FK'"),
              "R,SCOTT," + sys("SELECT constraint_name FROM dba_constraints WHERE owner = 'SCOTT' "
                               "AND table_name = 'PARENT' AND constraint_type = 'P'"));
    // A parent of another owner needs REFERENCES granted to the child's owner.
    exec(*system_, "CREATE TABLE system.other (id NUMBER PRIMARY KEY)");
    // The child belongs to SCOTT and the parent to SYSTEM. Without REFERENCES granted to SCOTT,
    // the constraint is refused even when SYSTEM issues it.
    EXPECT_EQ(fails(*system_, "ALTER TABLE scott.child ADD CONSTRAINT child_fk2 FOREIGN KEY (id) "
                              "REFERENCES system.other (id)").text,
              "ORA-01031: insufficient privileges");
    // The grant goes to SCOTT, the child's owner, not to the session issuing the ALTER. After it,
    // the same constraint succeeds under the name child_fk2.
    exec(*system_, "GRANT REFERENCES ON system.other TO scott");
    exec(*system_, "ALTER TABLE scott.child ADD CONSTRAINT child_fk2 FOREIGN KEY (id) REFERENCES system.other (id)");

    // CONNECT and RESOURCE are reserved words and role names.
    exec(*system_, "CREATE USER edu IDENTIFIED BY edu");
    exec(*system_, "CREATE ROLE ed_role");
    // EDU now holds three roles. Every case below sets the default flags for exactly these three,
    // listed in name order because of ORDER BY 1.
    exec(*system_, "GRANT connect, resource, ed_role TO edu");
    const struct {
        const char* statement;
        const char* defaults;
    } roles[] = {
        {"ALTER USER edu DEFAULT ROLE ed_role, CONNECT", "CONNECT,YES|ED_ROLE,YES|RESOURCE,NO"},
        {"ALTER USER edu DEFAULT ROLE ALL EXCEPT RESOURCE", "CONNECT,YES|ED_ROLE,YES|RESOURCE,NO"},
        {"ALTER USER edu DEFAULT ROLE ALL EXCEPT CONNECT, ed_role", "CONNECT,NO|ED_ROLE,NO|RESOURCE,YES"},
        {"ALTER USER edu DEFAULT ROLE RESOURCE", "CONNECT,NO|ED_ROLE,NO|RESOURCE,YES"},
        {"ALTER USER edu DEFAULT ROLE NONE", "CONNECT,NO|ED_ROLE,NO|RESOURCE,NO"},
        {"ALTER USER edu DEFAULT ROLE ALL", "CONNECT,YES|ED_ROLE,YES|RESOURCE,YES"},
    };
    // Each DEFAULT ROLE statement replaces the whole default set rather than adding to it. After
    // 'ALL EXCEPT CONNECT, ed_role' only RESOURCE is YES, and 'RESOURCE' alone then leaves the
    // same result.
    for (const auto& r : roles) {
        exec(*system_, r.statement);
        EXPECT_EQ(sys("SELECT granted_role, default_role FROM dba_role_privs WHERE grantee = 'EDU' ORDER BY 1"),
                  r.defaults)
            << r.statement;
    }
    // A role can be made default only if it is granted to the user; EDU was never granted DBA.
    EXPECT_EQ(fails(*system_, "ALTER USER edu DEFAULT ROLE dba").text, "ORA-01955: DEFAULT ROLE 'DBA' not granted to user");
}

// Database links created in mixed-case, multi-line SQL must be stored, listed per view, refused on
// conflicts and dropped with their owner.
TEST_F(Alter, DatabaseLinksAreKeptInTheDictionary) {
    exec(*system_, "GRANT CREATE DATABASE LINK TO scott");
    auto& scott = db.connect("SCOTT");
    // Unquoted names and the password are stored in upper case. The host string 'ORCL' keeps its
    // case, as the link$ row below shows.
    exec(scott, "Create database link EDLINK\n  Connect to scott identified by tiger\n  using 'ORCL'");
    // The quoted password "Secret" keeps its case, and the lowercase host 'sales' stays lowercase.
    // A public link is owned by PUBLIC.
    exec(*system_, "Create public database link SALES.WORLD\n  Connect to app identified by \"Secret\"\n  using 'sales'");
    // A link with neither CONNECT TO nor USING gets NULL username and host, as dba_db_links shows
    // below.
    exec(*system_, "CREATE DATABASE LINK plain");
    // Joining link$ with user$ and keeping only PUBLIC and SCOTT leaves SYSTEM's PLAIN out of this
    // result.
    const char* links = "Select u.name owner_name, l.name db_link_name, l.userid, l.host, l.password "
                        "From sys.link$ l, sys.user$ u Where u.name in ('PUBLIC', 'SCOTT') and l.owner# = u.user# "
                        "order by 1, 2";
    EXPECT_EQ(sys(links), "PUBLIC,SALES.WORLD,APP,sales,Secret|SCOTT,EDLINK,SCOTT,ORCL,TIGER");
    // dba_db_links lists all three owners but carries no password column.
    EXPECT_EQ(sys("SELECT owner, db_link, username, host FROM dba_db_links ORDER BY 1, 2"),
              "PUBLIC,SALES.WORLD,APP,sales|SCOTT,EDLINK,SCOTT,ORCL|SYSTEM,PLAIN,NULL,NULL");
    // user_db_links shows the owner his own link including its password.
    EXPECT_EQ(flat(run(scott, "SELECT db_link, username, password, host FROM user_db_links")), "EDLINK,SCOTT,TIGER,ORCL");
    // SCOTT's all_db_links holds his own link and the public one, but not SYSTEM's PLAIN.
    EXPECT_EQ(flat(run(scott, "SELECT owner, db_link FROM all_db_links ORDER BY 1")), "PUBLIC,SALES.WORLD|SCOTT,EDLINK");

    const struct {
        SessionContext* session;
        const char* statement;
        const char* error;
    } errors[] = {
        {&scott, "CREATE DATABASE LINK edlink USING 'x'", "ORA-02011: duplicate database link name"},
        {&scott, "CREATE PUBLIC DATABASE LINK pub USING 'x'", "ORA-01031: insufficient privileges"},
        {&scott, "DROP PUBLIC DATABASE LINK sales.world", "ORA-01031: insufficient privileges"},
        {&scott, "DROP DATABASE LINK nolink", "ORA-02024: database link not found"},
        {&db.scott(), "DROP DATABASE LINK plain", "ORA-02024: database link not found"},
    };
    // Cases in order: a duplicate name differing only in case, a public create and a public drop
    // without privilege, and two drops of a name SCOTT does not own. PLAIN exists but belongs to
    // SYSTEM, so it counts as not found for SCOTT.
    for (const auto& e : errors) EXPECT_EQ(fails(*e.session, e.statement).text, e.error) << e.statement;

    // Saving an existing link drops it and creates it again.
    exec(scott, "Drop Database Link EDLINK");
    // After the drop the name is free again. The new password and host replace the old ones.
    exec(scott, "Create database link EDLINK\n  Connect to scott identified by lion\n  using 'ORCL2'");
    EXPECT_EQ(flat(run(scott, "SELECT db_link, password, host FROM user_db_links")), "EDLINK,LION,ORCL2");
    exec(*system_, "Drop Public Database Link SALES.WORLD");
    // CASCADE removes SCOTT's link with him. The public link was already dropped explicitly, so
    // only SYSTEM's PLAIN remains.
    exec(*system_, "DROP USER scott CASCADE");
    EXPECT_EQ(sys("SELECT owner, db_link FROM dba_db_links"), "SYSTEM,PLAIN");
}

}  // namespace
