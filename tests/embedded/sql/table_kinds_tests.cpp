// Partitioned, index-organized and global temporary tables as the
// dictionary describes them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "test_session.h"

using namespace orvixdb;
using namespace orvixdb::test;

namespace {

// Fixture for the table-kind tests. gtest builds it anew for each test, so every test starts with
// its own Instance. The helpers run SQL as SCOTT, or as a session passed in, and turn each outcome
// into a string that expectations compare as flat text.
class TableKinds : public ::testing::Test {
protected:
    // Returns the query's rows as flat text; in these tests columns are joined by commas, rows by
    // '|', and a null shows as NULL. On an OraError it records a non-fatal failure naming the SQL
    // and returns the error text, so the test goes on and the following comparison fails with a
    // readable value.
    std::string one(const std::string& sql) {
        try {
            return flat(run(db.scott(), sql));
        } catch (const OraError& e) {
            ADD_FAILURE() << sql << "\n  -> " << e.what();
            return e.what();
        }
    }
    // A statement that must succeed: fails gives empty text when it does. ASSERT_EQ in a void
    // helper returns only from this helper, so the calling test keeps running after a failure
    // here.
    void exec(const std::string& sql) { ASSERT_EQ(fails(db.scott(), sql).text, "") << sql; }
    // Same check, run in the given session, such as a second connection opened with db.connect.
    void exec(SessionContext& s, const std::string& sql) { ASSERT_EQ(fails(s, sql).text, "") << sql; }
    // COUNT(*) as seen by the given session, as text such as "5", so each session's own view of a
    // temporary table can be compared.
    std::string count(SessionContext& s, const std::string& table) {
        return flat(run(s, "SELECT COUNT(*) FROM " + table));
    }
    // Rows of a table in the shared file, read past the sessions: a global
    // temporary table's rows must never land there.
    int64_t sharedRows(const std::string& table) {
        // The dictionary's object_id names the physical table in the file: object_id 73 would be
        // read from main."T73".
        std::string objn = one("SELECT object_id FROM user_objects WHERE object_name = '" + table + "'");
        sqlite3* raw = nullptr;
        // A separate read-only SQLite connection on the database file goes around the sessions, so
        // it counts only rows that were actually written to the shared file.
        sqlite3_open_v2(db.path().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        // Stays -1 when the statement does not prepare or yields no row, so a table absent from
        // the file is told apart from an empty one (0).
        int64_t n = -1;
        std::string sql = "SELECT COUNT(*) FROM main.\"T" + objn + "\"";
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return n;
    }
    Instance db;
};

// Range partitions on a date column and hash partitions spread over two tablespaces, seen through
// the partition views and then dropped.
TEST_F(TableKinds, RangeAndHashPartitions) {
    exec("CREATE TABLE sales (id NUMBER, sold DATE, amount NUMBER(10,2)) "
         "PARTITION BY RANGE (sold) ("
         "PARTITION s1999 VALUES LESS THAN (TO_DATE('2000-01-01', 'YYYY-MM-DD')) TABLESPACE users, "
         "PARTITION smax VALUES LESS THAN (MAXVALUE) TABLESPACE tools)");
    exec("CREATE TABLE buckets (k NUMBER, v VARCHAR2(10)) PARTITION BY HASH (k) PARTITIONS 4 STORE IN (users, indx)");
    // HASH has 4 partitions from PARTITIONS 4 and RANGE has 2 from its two clauses; each is keyed
    // by a single column, so the key count is 1.
    EXPECT_EQ(one("SELECT table_name, partitioning_type, partition_count, partitioning_key_count FROM user_part_tables "
                  "ORDER BY 1"),
              "BUCKETS,HASH,4,1|SALES,RANGE,2,1");
    // high_value keeps the bound's text as written, and partition_position follows the order of
    // the clauses.
    EXPECT_EQ(one("SELECT partition_name, partition_position, high_value, tablespace_name FROM user_tab_partitions "
                  "WHERE table_name = 'SALES' ORDER BY 2"),
              "S1999,1,TO_DATE('2000-01-01', 'YYYY-MM-DD'),USERS|SMAX,2,MAXVALUE,TOOLS");
    // Four hash partitions stored in the two named tablespaces use both of them: 4 rows, 2
    // distinct tablespaces.
    EXPECT_EQ(one("SELECT COUNT(*), COUNT(DISTINCT tablespace_name) FROM user_tab_partitions WHERE table_name = 'BUCKETS'"),
              "4,2");
    EXPECT_EQ(one("SELECT name, object_type, column_name, column_position FROM user_part_key_columns ORDER BY 1"),
              "BUCKETS,TABLE,K,1|SALES,TABLE,SOLD,1");
    EXPECT_EQ(one("SELECT partitioned FROM user_tables WHERE table_name = 'SALES'"), "YES");
    // The table itself has a NULL subobject_name, and each partition adds a TABLE PARTITION row
    // under its own name.
    EXPECT_EQ(one("SELECT object_type, subobject_name FROM user_objects WHERE object_name = 'SALES' ORDER BY 1, 2"),
              "TABLE,NULL|TABLE PARTITION,S1999|TABLE PARTITION,SMAX");
    // Only the partitions own segments; the partitioned table has no segment of its own.
    EXPECT_EQ(one("SELECT segment_type, partition_name FROM user_segments WHERE segment_name = 'SALES' ORDER BY 2"),
              "TABLE PARTITION,S1999|TABLE PARTITION,SMAX");
    // Rows go in and come back as from any table.
    exec("INSERT INTO sales VALUES (1, TO_DATE('1999-05-01', 'YYYY-MM-DD'), 10)");
    EXPECT_EQ(one("SELECT COUNT(*) FROM sales"), "1");
    // Dropping the table must clear its objects, segments and partition rows, as the three counts
    // check.
    exec("DROP TABLE sales");
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_objects WHERE object_name = 'SALES'"), "0");
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_segments WHERE segment_name = 'SALES'"), "0");
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_tab_partitions WHERE table_name = 'SALES'"), "0");
}

TEST_F(TableKinds, PartitionErrors) {
    // The bound list must have as many values as there are key columns. Two values for one key
    // column gives ORA-14017, and one value for two columns gives ORA-14018.
    EXPECT_EQ(fails(db.scott(), "CREATE TABLE p1 (a NUMBER, b NUMBER) PARTITION BY RANGE (a) "
                                "(PARTITION x VALUES LESS THAN (1, 2))").text,
              "ORA-14017: partition bound list contains too many elements");
    EXPECT_EQ(fails(db.scott(), "CREATE TABLE p1 (a NUMBER, b NUMBER) PARTITION BY RANGE (a, b) "
                                "(PARTITION x VALUES LESS THAN (1))").text,
              "ORA-14018: partition bound list contains too few elements");
    EXPECT_EQ(fails(db.scott(), "CREATE TABLE p1 (a NUMBER) PARTITION BY RANGE (nosuch) "
                                "(PARTITION x VALUES LESS THAN (1))").text,
              "ORA-00904: invalid column name");
    // None of the failed CREATE statements may leave p1 behind.
    EXPECT_EQ(fails(db.scott(), "SELECT * FROM p1").text, "ORA-00942: table or view does not exist");
}

TEST_F(TableKinds, IndexOrganizedTable) {
    exec("CREATE TABLE lookup (code VARCHAR2(10) CONSTRAINT pk_lookup PRIMARY KEY, meaning VARCHAR2(80)) "
         "ORGANIZATION INDEX PCTTHRESHOLD 20 OVERFLOW TABLESPACE users");
    // IOT,NO,N: index-organized, not partitioned, not temporary.
    EXPECT_EQ(one("SELECT iot_type, partitioned, temporary FROM user_tables WHERE table_name = 'LOOKUP'"), "IOT,NO,N");
    // The named primary key becomes the IOT's top index.
    EXPECT_EQ(one("SELECT index_name, index_type FROM user_indexes WHERE table_name = 'LOOKUP'"), "PK_LOOKUP,IOT - TOP");
    // Only one segment across both names, of type INDEX: the rows are held in the primary key
    // index, not in a separate table segment.
    EXPECT_EQ(one("SELECT segment_type FROM user_segments WHERE segment_name IN ('LOOKUP', 'PK_LOOKUP')"), "INDEX");
    exec("INSERT INTO lookup VALUES ('A', 'first')");
    exec("TRUNCATE TABLE lookup");
    EXPECT_EQ(one("SELECT COUNT(*) FROM lookup"), "0");
    // ORGANIZATION INDEX needs a primary key. Without one it fails and leaves no table, as the
    // following lookup checks.
    EXPECT_EQ(fails(db.scott(), "CREATE TABLE nokey (a NUMBER) ORGANIZATION INDEX").text,
              "ORA-25175: no PRIMARY KEY constraint found");
    EXPECT_EQ(fails(db.scott(), "SELECT * FROM nokey").text, "ORA-00942: table or view does not exist");
}

TEST_F(TableKinds, ObjectTypesAndObjectTables) {
    exec("CREATE TYPE person_t AS OBJECT (id NUMBER(6), name VARCHAR2(30), born DATE);");
    // Three attributes and no methods; a user type is neither predefined nor incomplete.
    EXPECT_EQ(one("SELECT type_name, typecode, attributes, methods, predefined, incomplete FROM user_types"),
              "PERSON_T,OBJECT,3,0,NO,NO");
    // NUMBER(6) shows as precision 6, scale 0 and a NULL length; VARCHAR2(30) shows only a length
    // of 30; DATE has none of the three.
    EXPECT_EQ(one("SELECT attr_name, attr_type_name, length, precision, scale, attr_no FROM user_type_attrs "
                  "WHERE type_name = 'PERSON_T' ORDER BY attr_no"),
              "ID,NUMBER,NULL,6,0,1|NAME,VARCHAR2,30,NULL,NULL,2|BORN,DATE,NULL,NULL,NULL,3");
    EXPECT_EQ(one("SELECT object_type, status FROM user_objects WHERE object_name = 'PERSON_T'"), "TYPE,VALID");
    // The stored source is a single line that starts at TYPE, without CREATE or the trailing
    // semicolon.
    EXPECT_EQ(one("SELECT type, line, text FROM user_source WHERE name = 'PERSON_T'"),
              "TYPE,1,TYPE person_t AS OBJECT (id NUMBER(6), name VARCHAR2(30), born DATE)");

    // Constraints in an object table name the type's attributes as columns.
    exec("CREATE TABLE people OF person_t (id PRIMARY KEY, name NOT NULL)");
    EXPECT_EQ(one("SELECT table_name, object_id_type, table_type_owner, table_type, temporary FROM user_object_tables"),
              "PEOPLE,SYSTEM GENERATED,SCOTT,PERSON_T,N");
    // Object tables are absent from user_tables but appear in user_all_tables, where a relational
    // table such as DEPT has a NULL table_type.
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_tables WHERE table_name = 'PEOPLE'"), "0");
    EXPECT_EQ(one("SELECT table_name, table_type FROM user_all_tables WHERE table_name IN ('PEOPLE', 'DEPT') "
                  "ORDER BY 1"),
              "DEPT,NULL|PEOPLE,PERSON_T");
    // The PRIMARY KEY and NOT NULL given in CREATE ... OF make ID and NAME non-nullable; BORN
    // stays nullable.
    EXPECT_EQ(one("SELECT column_name, data_type, nullable FROM user_tab_columns WHERE table_name = 'PEOPLE' "
                  "ORDER BY column_id"),
              "ID,NUMBER,N|NAME,VARCHAR2,N|BORN,DATE,Y");
    EXPECT_EQ(one("SELECT object_type FROM user_objects WHERE object_name = 'PEOPLE'"), "TABLE");
    EXPECT_EQ(one("SELECT name, type, referenced_name, referenced_type, dependency_type FROM user_dependencies "
                  "WHERE name = 'PEOPLE'"),
              "PEOPLE,TABLE,PERSON_T,TYPE,HARD");
    EXPECT_EQ(one("SELECT segment_type FROM user_segments WHERE segment_name = 'PEOPLE'"), "TABLE");

    // Rows by attribute name, and through the type's constructor.
    exec("INSERT INTO people (id, name) VALUES (1, 'Ada')");
    // A single constructor value fills every attribute; the next insert gives the attributes as
    // plain values.
    exec("INSERT INTO people VALUES (person_t(2, 'Alan', TO_DATE('1912-06-23', 'YYYY-MM-DD')))");
    exec("INSERT INTO people VALUES (3, 'Grace', NULL)");
    exec("UPDATE people SET name = UPPER(name) WHERE id < 3");
    exec("DELETE FROM people WHERE id = 3");
    // Row 3 is deleted and rows 1 and 2 are uppercased; Ada's birth date was never set, so it
    // shows as NULL.
    EXPECT_EQ(one("SELECT id, name, TO_CHAR(born, 'YYYY') FROM people ORDER BY id"), "1,ADA,NULL|2,ALAN,1912");
    // The primary key got a generated name starting with SYS_C. SUBSTR(..., 6) takes the rest of
    // that name, so the expected message is built from the name actually assigned.
    EXPECT_EQ(fails(db.scott(), "INSERT INTO people VALUES (person_t(2, 'Dup', NULL))").text,
              "ORA-00001: unique constraint (SCOTT.SYS_C" + one("SELECT SUBSTR(constraint_name, 6) FROM "
              "user_constraints WHERE table_name = 'PEOPLE' AND constraint_type = 'P'") + ") violated");

    // The type cannot change or go while the table needs it.
    EXPECT_EQ(fails(db.scott(), "DROP TYPE person_t").text,
              "ORA-02303: cannot drop or replace a type with type or table dependents");
    // Replacing the type is blocked just as dropping it is while the table depends on it.
    EXPECT_EQ(fails(db.scott(), "CREATE OR REPLACE TYPE person_t AS OBJECT (id NUMBER)").text,
              "ORA-02303: cannot drop or replace a type with type or table dependents");
    exec("DROP TABLE people");
    // Once the table is gone the replace goes through, and the new attribute list fully takes the
    // place of the old one.
    exec("CREATE OR REPLACE TYPE person_t AS OBJECT (id NUMBER, nick CHAR(8))");
    EXPECT_EQ(one("SELECT attr_name, attr_type_name, length FROM user_type_attrs ORDER BY attr_no"),
              "ID,NUMBER,NULL|NICK,CHAR,8");
    // Dropping the type must also clear its attributes and its source, as the three counts check.
    exec("DROP TYPE person_t");
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_types"), "0");
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_type_attrs"), "0");
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_source WHERE name = 'PERSON_T'"), "0");
}

TEST_F(TableKinds, ObjectTypeErrors) {
    exec("CREATE TYPE point_t AS OBJECT (x NUMBER, y NUMBER)");
    // Each case pairs a statement with its exact expected error text.
    struct Case {
        const char* sql;
        const char* error;
    } cases[] = {
        {"CREATE TABLE t1 OF nosuch_t", "ORA-00902: invalid datatype"},
        {"CREATE TYPE dup_t AS OBJECT (a NUMBER, a DATE)", "ORA-00957: duplicate column name"},
        {"CREATE TYPE emp AS OBJECT (a NUMBER)", "ORA-00955: name is already used by an existing object"},
        {"CREATE TYPE point_t AS OBJECT (a NUMBER)", "ORA-00955: name is already used by an existing object"},
        {"CREATE OR REPLACE TYPE dept AS OBJECT (a NUMBER)", "ORA-00955: name is already used by an existing object"},
        {"CREATE TABLE t2 OF point_t (z NOT NULL)", "ORA-00904: invalid column name"},
        {"DROP TYPE nosuch_t", "ORA-04043: object NOSUCH_T does not exist"},
        {"SELECT * FROM point_t", "ORA-00942: table or view does not exist"},
    };
    // The SQL is streamed into the message so a failing case names itself.
    for (const auto& c : cases) EXPECT_EQ(fails(db.scott(), c.sql).text, c.error) << c.sql;
    // The offset is zero-based: "CREATE TABLE t1 OF " is 19 characters, so 19 points at nosuch_t.
    EXPECT_EQ(fails(db.scott(), "CREATE TABLE t1 OF nosuch_t").offset, 19);
    // None of the failed statements may leave an object behind.
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_objects WHERE object_name IN ('T1', 'T2', 'DUP_T')"), "0");

    // FORCE drops a type that tables still depend on.
    exec("CREATE TABLE points OF point_t");
    // FORCE drops the type even though POINTS depends on it, and the dependency row goes with it.
    exec("DROP TYPE point_t FORCE");
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_types"), "0");
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_dependencies WHERE name = 'POINTS'"), "0");
}

TEST_F(TableKinds, GlobalTemporaryTables) {
    exec("CREATE GLOBAL TEMPORARY TABLE work_tx (a NUMBER) ON COMMIT DELETE ROWS");
    exec("CREATE GLOBAL TEMPORARY TABLE work_session (a NUMBER) ON COMMIT PRESERVE ROWS");
    // ON COMMIT DELETE ROWS maps to SYS$TRANSACTION duration and PRESERVE ROWS to SYS$SESSION.
    EXPECT_EQ(one("SELECT table_name, temporary, duration FROM user_tables WHERE table_name LIKE 'WORK%' ORDER BY 1"),
              "WORK_SESSION,Y,SYS$SESSION|WORK_TX,Y,SYS$TRANSACTION");
    EXPECT_EQ(one("SELECT temporary FROM user_objects WHERE object_name = 'WORK_TX'"), "Y");
    // Temporary tables own no segments.
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_segments WHERE segment_name LIKE 'WORK%'"), "0");
    // ON COMMIT is accepted only for temporary tables.
    EXPECT_EQ(fails(db.scott(), "CREATE TABLE t (a NUMBER) ON COMMIT DELETE ROWS").text,
              "ORA-14451: unsupported feature with temporary table");
}

TEST_F(TableKinds, TemporaryRowsArePrivateAndLastForTheTransaction) {
    // Without an ON COMMIT clause the rows last only for the transaction, as the commit below
    // shows.
    exec("CREATE GLOBAL TEMPORARY TABLE work_tx (a NUMBER PRIMARY KEY, b VARCHAR2(10))");
    TestSession& other = db.connect("SCOTT");
    exec("INSERT INTO work_tx VALUES (1, 'one')");
    // 1 row plus the rows of DEPT gives 5, so DEPT holds 4 rows here.
    exec("INSERT INTO work_tx SELECT deptno, dname FROM dept");
    EXPECT_EQ(count(db.scott(), "work_tx"), "5");
    // The second session sees none of SCOTT's rows, and the shared file holds none of them either.
    EXPECT_EQ(count(other, "work_tx"), "0");
    EXPECT_EQ(sharedRows("WORK_TX"), 0);
    db.scott().commit();
    EXPECT_EQ(count(db.scott(), "work_tx"), "0");

    exec("INSERT INTO work_tx VALUES (2, 'two')");
    // A rollback discards the transaction's rows just as a commit does.
    db.scott().rollback();
    EXPECT_EQ(count(db.scott(), "work_tx"), "0");

    // DDL commits, and the commit empties the table.
    exec("INSERT INTO work_tx VALUES (3, 'three')");
    // The DDL commits, and that commit empties work_tx.
    exec("CREATE TABLE unrelated (x NUMBER)");
    EXPECT_EQ(count(db.scott(), "work_tx"), "0");

    // The other session's rows are its own too.
    exec(other, "INSERT INTO work_tx VALUES (1, 'other')");
    // Key 1 comes back with the other session's value, and SCOTT still counts 0, so each session
    // keeps its own rows.
    EXPECT_EQ(flat(run(other, "SELECT b FROM work_tx WHERE a = 1")), "other");
    EXPECT_EQ(count(db.scott(), "work_tx"), "0");
    EXPECT_EQ(sharedRows("WORK_TX"), 0);
    other.commit();
}

TEST_F(TableKinds, PreservedTemporaryRowsLastForTheSession) {
    exec("CREATE GLOBAL TEMPORARY TABLE work_session (a NUMBER) ON COMMIT PRESERVE ROWS");
    TestSession& other = db.connect("SCOTT");
    exec("INSERT INTO work_session VALUES (1)");
    exec("INSERT INTO work_session VALUES (2)");
    db.scott().commit();
    exec(other, "INSERT INTO work_session VALUES (3)");
    other.commit();
    exec("INSERT INTO work_session VALUES (4)");
    db.scott().rollback();  // undoes the transaction's row, keeps the committed ones
    // Rows 1 and 2 were committed and survive; row 4 belonged to the rolled-back transaction.
    EXPECT_EQ(count(db.scott(), "work_session"), "2");
    // The other session sees only its own row 3.
    EXPECT_EQ(count(other, "work_session"), "1");
    exec("UPDATE work_session SET a = a * 10");
    db.scott().commit();
    // The update reached only this session's rows: 1 and 2 became 10 and 20.
    EXPECT_EQ(flat(run(db.scott(), "SELECT a FROM work_session ORDER BY a")), "10|20");
    // TRUNCATE removes only the session's own rows.
    exec("TRUNCATE TABLE work_session");
    EXPECT_EQ(count(db.scott(), "work_session"), "0");
    // The other session's row survives SCOTT's TRUNCATE.
    EXPECT_EQ(count(other, "work_session"), "1");
    EXPECT_EQ(sharedRows("WORK_SESSION"), 0);
}

TEST_F(TableKinds, IndexesAndConstraintsOfTemporaryTables) {
    exec("CREATE GLOBAL TEMPORARY TABLE work_keys (k NUMBER CONSTRAINT work_keys_pk PRIMARY KEY, "
         "v VARCHAR2(10) NOT NULL, CONSTRAINT work_v_ck CHECK (v <> 'bad')) ON COMMIT PRESERVE ROWS");
    exec("CREATE INDEX work_keys_v ON work_keys (v)");
    exec("INSERT INTO work_keys VALUES (1, 'a')");
    // Each constraint fires on the session's rows and reports the name it was given.
    EXPECT_EQ(fails(db.scott(), "INSERT INTO work_keys VALUES (1, 'b')").text,
              "ORA-00001: unique constraint (SCOTT.WORK_KEYS_PK) violated");
    EXPECT_EQ(fails(db.scott(), "INSERT INTO work_keys VALUES (2, NULL)").text,
              "ORA-01400: cannot insert NULL into (\"SCOTT\".\"WORK_KEYS\".\"V\")");
    EXPECT_EQ(fails(db.scott(), "INSERT INTO work_keys VALUES (2, 'bad')").text,
              "ORA-02290: check constraint (SCOTT.WORK_V_CK) violated");
    exec("INSERT INTO work_keys VALUES (2, 'b')");
    EXPECT_EQ(one("SELECT k FROM work_keys WHERE v = 'b'"), "2");
    // Both the primary key index and the explicit index are listed in the dictionary.
    EXPECT_EQ(one("SELECT index_name FROM user_indexes WHERE table_name = 'WORK_KEYS' ORDER BY 1"),
              "WORK_KEYS_PK|WORK_KEYS_V");
    // Neither the table nor its indexes take space in the tablespaces.
    EXPECT_EQ(one("SELECT COUNT(*) FROM user_segments WHERE segment_name LIKE 'WORK%'"), "0");
    // A column added later reaches the session's rows once it has none.
    db.scott().commit();
    // TRUNCATE empties this session's rows before the ALTER.
    exec("TRUNCATE TABLE work_keys");
    exec("ALTER TABLE work_keys ADD (w NUMBER DEFAULT 7)");
    exec("INSERT INTO work_keys (k, v) VALUES (3, 'c')");
    // The insert does not name w, so DEFAULT 7 fills it: 3,c,7.
    EXPECT_EQ(one("SELECT k, v, w FROM work_keys"), "3,c,7");
    EXPECT_EQ(sharedRows("WORK_KEYS"), 0);
}

TEST_F(TableKinds, AStatementKeptAcrossARollbackStillWritesTheSessionsRows) {
    exec("CREATE GLOBAL TEMPORARY TABLE work_tx (a NUMBER)");
    TestSession& other = db.connect("SCOTT");
    // The session's first use of the table comes inside a transaction, so
    // the rollback also undoes the session's copy of the table.
    exec(other, "INSERT INTO bonus (ename) VALUES ('X')");
    // Compiled once and run twice with no bind values, on both sides of the rollback.
    auto insert = compile(other, "INSERT INTO work_tx VALUES (1)");
    std::vector<Value> none;
    // This first run is inside the transaction started by the insert into bonus.
    insert->execute(none);
    other.rollback();
    // The rollback undid the session's copy of the table, yet the same compiled statement must
    // still write the session's row.
    insert->execute(none);
    // One row, from the run after the rollback; the first run's row was rolled back.
    EXPECT_EQ(count(other, "work_tx"), "1");
    EXPECT_EQ(sharedRows("WORK_TX"), 0);
    other.commit();
    // The default ON COMMIT DELETE ROWS empties the table at commit.
    EXPECT_EQ(count(other, "work_tx"), "0");
}

}  // namespace
