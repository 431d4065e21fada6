// Tablespaces, segments and extents: extents follow STORAGE and grow with
// the rows; SEGMENTS, EXTENTS, FREE_SPACE and DATA_FILES add up.
#include <gtest/gtest.h>

#include "test_session.h"

using namespace orvixdb;
using namespace orvixdb::test;

namespace {

// db is an ordinary member, not a static one, so every test gets a fresh Instance. Each test
// therefore starts from the standard tablespaces and free space, whatever earlier tests allocated
// or dropped.
class Storage : public ::testing::Test {
protected:
    // system_ points to a session of this test's own db. DataFiles::SetUp calls this first so that
    // system_ is set before it uses it.
    void SetUp() override { system_ = &db.connect("SYSTEM"); }
    std::string one(SessionContext& s, const std::string& sql) { return flat(run(s, sql)); }
    std::string sys(const std::string& sql) { return one(*system_, sql); }
    // fails() returns an empty text when the statement succeeds. The ASSERT only returns from this
    // helper; the calling test goes on after a failed statement.
    void exec(SessionContext& s, const std::string& sql) { ASSERT_EQ(fails(s, sql).text, "") << sql; }
    // Per data file: header block + extents + free blocks must equal the file's blocks.
    void expectFilesAddUp() {
        EXPECT_EQ(sys("SELECT COUNT(*) FROM dba_data_files d WHERE d.blocks <> 1 "
                      "+ NVL((SELECT SUM(e.blocks) FROM dba_extents e WHERE e.file_id = d.file_id), 0) "
                      "+ NVL((SELECT SUM(f.blocks) FROM dba_free_space f WHERE f.file_id = d.file_id), 0)"),
                  "0");
        // NVL maps a NULL partition name to '-' on both sides. Without it NULL = NULL would not be
        // true, and no unpartitioned segment would match its extents.
        const std::string same = "e.owner = s.owner AND e.segment_name = s.segment_name AND e.segment_type = "
                                 "s.segment_type AND NVL(e.partition_name, '-') = NVL(s.partition_name, '-')";
        // Each segment's blocks must equal the sum of its extents' blocks, and its extent count
        // must equal the number of its extents.
        EXPECT_EQ(sys("SELECT COUNT(*) FROM dba_segments s WHERE s.blocks <> (SELECT SUM(e.blocks) FROM dba_extents e "
                      "WHERE " + same + ") OR s.extents <> (SELECT COUNT(*) FROM dba_extents e WHERE " + same + ")"),
                  "0");
    }
    Instance db;
    TestSession* system_ = nullptr;
};

TEST_F(Storage, FreshInstanceHasTheStandardTablespaces) {
    EXPECT_EQ(sys("SELECT tablespace_name, contents, status, extent_management FROM dba_tablespaces ORDER BY 1"),
              "INDX,PERMANENT,ONLINE,DICTIONARY|RBS,PERMANENT,ONLINE,DICTIONARY|SYSTEM,PERMANENT,ONLINE,DICTIONARY|"
              "TEMP,TEMPORARY,ONLINE,DICTIONARY|TOOLS,PERMANENT,ONLINE,DICTIONARY|USERS,PERMANENT,ONLINE,DICTIONARY");
    EXPECT_EQ(sys("SELECT tablespace_name, autoextensible FROM dba_data_files ORDER BY file_id"),
              "SYSTEM,YES|RBS,NO|USERS,YES|TEMP,NO|TOOLS,NO|INDX,NO");
    // scott's EMP table and its PK_EMP index both live in USERS; ORDER BY 1 puts INDEX before
    // TABLE.
    EXPECT_EQ(sys("SELECT segment_type, tablespace_name FROM dba_segments WHERE owner = 'SCOTT' AND segment_name IN "
                  "('EMP', 'PK_EMP') ORDER BY 1"),
              "INDEX,USERS|TABLE,USERS");
    EXPECT_EQ(sys("SELECT COUNT(*) FROM dba_segments WHERE owner = 'SYS' AND segment_name = 'OBJ$'"), "1");
    expectFilesAddUp();
}

// PLAIN takes all of the new USERS defaults: 24576, 40960, 1, 99, 0. PARTLY overrides only NEXT
// (16K = 16384) and MAXEXTENTS (UNLIMITED, shown as 2147483645), and keeps INITIAL 24576.
// PARTLY_IX lives in INDX, so it gets that tablespace's defaults instead. ORDER BY 1 sorts the
// rows as PARTLY, PARTLY_IX, PLAIN.
TEST_F(Storage, WhatTheClauseLeavesOutComesFromTheTablespaceDefaults) {
    auto& scott = db.scott();
    exec(*system_, "ALTER TABLESPACE users DEFAULT STORAGE (INITIAL 24K NEXT 40K MINEXTENTS 1 MAXEXTENTS 99 "
                   "PCTINCREASE 0)");
    exec(scott, "CREATE TABLE plain (id NUMBER)");
    exec(scott, "CREATE TABLE partly (id NUMBER) STORAGE (NEXT 16K MAXEXTENTS UNLIMITED)");
    exec(scott, "CREATE INDEX partly_ix ON partly (id) TABLESPACE indx");
    EXPECT_EQ(one(scott, "SELECT segment_name, initial_extent, next_extent, min_extents, max_extents, pct_increase "
                         "FROM user_segments WHERE segment_name IN ('PLAIN', 'PARTLY', 'PARTLY_IX') ORDER BY 1"),
              "PARTLY,24576,16384,1,2147483645,0|PARTLY_IX,65536,65536,1,505,50|PLAIN,24576,40960,1,99,0");
    expectFilesAddUp();
}

TEST_F(Storage, ExtentsFollowTheStorageClauseAndGrowWithRows) {
    auto& scott = db.scott();
    // INITIAL 16K is two blocks, so a block is 8K. MINEXTENTS 2 allocates two extents at creation:
    // the INITIAL one and a NEXT 16K one, each 2 blocks. Because PCTINCREASE is 100, the next
    // extent after those is reported as 32768.
    exec(scott, "CREATE TABLE big (id NUMBER, pad VARCHAR2(400)) "
                "STORAGE (INITIAL 16K NEXT 16K PCTINCREASE 100 MINEXTENTS 2 MAXEXTENTS 50)");
    EXPECT_EQ(one(scott, "SELECT extent_id, blocks FROM user_extents WHERE segment_name = 'BIG' ORDER BY 1"), "0,2|1,2");
    EXPECT_EQ(one(scott, "SELECT initial_extent, next_extent, min_extents, max_extents, pct_increase, extents "
                         "FROM user_segments WHERE segment_name = 'BIG'"),
              "16384,32768,2,50,100,2");
    std::string before = sys("SELECT SUM(bytes) FROM dba_free_space WHERE tablespace_name = 'USERS'");
    // The cross join of emp, emp and dept makes 14 × 14 × 4 = 784 rows.
    exec(scott, "INSERT INTO big SELECT ROWNUM, RPAD('x', 400, 'x') FROM emp, emp, dept");
    exec(scott, "COMMIT");
    // 784 rows of about 400 bytes need some 40 blocks: the extents double each time.
    EXPECT_EQ(one(scott, "SELECT extent_id, blocks FROM user_extents WHERE segment_name = 'BIG' AND extent_id < 5 "
                         "ORDER BY 1"),
              "0,2|1,2|2,4|3,8|4,16");
    // The first five extents total 2+2+4+8+16 = 32 blocks. Reaching 40 blocks therefore needs at
    // least a sixth extent, which is why only extent_id < 5 is compared exactly.
    EXPECT_GE(std::stoll(one(scott, "SELECT blocks FROM user_segments WHERE segment_name = 'BIG'")), 40);
    // The new extents came out of USERS free space, so the free bytes there must have dropped.
    EXPECT_LT(std::stoll(sys("SELECT SUM(bytes) FROM dba_free_space WHERE tablespace_name = 'USERS'")),
              std::stoll(before));
    // scott has no access to dba_extents, so querying it gives the "does not exist" error.
    EXPECT_EQ(fails(scott, "SELECT COUNT(*) FROM dba_extents").text, "ORA-00942: table or view does not exist");
}

TEST_F(Storage, DroppedTableFreesItsSpace) {
    auto& scott = db.scott();
    // Free blocks in USERS before anything is created; the drop must give back exactly this many.
    std::string before = sys("SELECT SUM(blocks) FROM dba_free_space WHERE tablespace_name = 'USERS'");
    exec(scott, "CREATE TABLE gone (id NUMBER PRIMARY KEY, pad VARCHAR2(200)) STORAGE (INITIAL 64K NEXT 64K PCTINCREASE 0)");
    exec(scott, "INSERT INTO gone SELECT ROWNUM, RPAD('y', 200, 'y') FROM emp, emp, dept");
    exec(scott, "COMMIT");
    // The primary key index has a generated name, so it is found through dba_indexes. The IN list
    // holds up only while GONE has exactly one index.
    std::string used = sys("SELECT SUM(blocks) FROM dba_segments WHERE owner = 'SCOTT' AND segment_name IN "
                           "('GONE', (SELECT index_name FROM dba_indexes WHERE table_name = 'GONE'))");
    // Every block of the table and its index was taken from USERS free space, so the free space
    // dropped by exactly their sum.
    EXPECT_EQ(std::stoll(sys("SELECT SUM(blocks) FROM dba_free_space WHERE tablespace_name = 'USERS'")),
              std::stoll(before) - std::stoll(used));
    expectFilesAddUp();
    exec(scott, "DROP TABLE gone");
    // This is a string comparison, so the free space must be back to exactly its earlier total.
    EXPECT_EQ(sys("SELECT SUM(blocks) FROM dba_free_space WHERE tablespace_name = 'USERS'"), before);
    EXPECT_EQ(sys("SELECT COUNT(*) FROM dba_extents WHERE owner = 'SCOTT' AND segment_name = 'GONE'"), "0");
    expectFilesAddUp();
}

TEST_F(Storage, TruncateKeepsMinExtents) {
    auto& scott = db.scott();
    // INITIAL 8K is one block, and the 196 rows of 400 bytes inserted next need more, so extra
    // extents are added.
    exec(scott, "CREATE TABLE t (pad VARCHAR2(400)) STORAGE (INITIAL 8K NEXT 8K PCTINCREASE 0 MINEXTENTS 1)");
    exec(scott, "INSERT INTO t SELECT RPAD('z', 400, 'z') FROM emp, emp");
    EXPECT_GT(std::stoll(one(scott, "SELECT extents FROM user_segments WHERE segment_name = 'T'")), 1);
    exec(scott, "TRUNCATE TABLE t");
    // TRUNCATE keeps only MINEXTENTS 1, the single one-block INITIAL extent.
    EXPECT_EQ(one(scott, "SELECT extents, blocks FROM user_segments WHERE segment_name = 'T'"), "1,1");
    expectFilesAddUp();
}

TEST_F(Storage, MaxExtentsStopsGrowth) {
    auto& scott = db.scott();
    // MAXEXTENTS 2 with 8K extents caps the table at two one-block extents.
    exec(scott, "CREATE TABLE capped (pad VARCHAR2(400)) STORAGE (INITIAL 8K NEXT 8K PCTINCREASE 0 MAXEXTENTS 2)");
    // The statement that fills the segment succeeds; the next one that needs room fails and changes nothing.
    exec(scott, "INSERT INTO capped SELECT RPAD('z', 400, 'z') FROM emp, emp");
    EXPECT_EQ(fails(scott, "INSERT INTO capped SELECT RPAD('z', 400, 'z') FROM emp, emp").text,
              "ORA-01631: max # extents (2) reached in table SCOTT.CAPPED");
    // 196 is the first insert's 14 × 14 rows: the failed second insert left no rows behind.
    EXPECT_EQ(one(scott, "SELECT COUNT(*) FROM capped"), "196");
    EXPECT_EQ(one(scott, "SELECT extents FROM user_segments WHERE segment_name = 'CAPPED'"), "2");
}

TEST_F(Storage, AnalyzeFillsAndClearsStatistics) {
    auto& scott = db.scott();
    // A table that has never been analysed shows NULL for all of these statistics.
    EXPECT_EQ(one(scott, "SELECT num_rows, blocks, avg_row_len, last_analyzed FROM user_tables WHERE table_name = 'EMP'"),
              "NULL,NULL,NULL,NULL");
    exec(scott, "ANALYZE TABLE emp COMPUTE STATISTICS");
    // COMPUTE reads every row, so sample_size equals num_rows at 14, and no rows are chained.
    EXPECT_EQ(one(scott, "SELECT num_rows, sample_size, chain_cnt, DECODE(last_analyzed, NULL, 'N', 'Y') "
                         "FROM user_tables WHERE table_name = 'EMP'"),
              "14,14,0,Y");
    EXPECT_GT(std::stoll(one(scott, "SELECT avg_row_len FROM user_tables WHERE table_name = 'EMP'")), 20);
    EXPECT_GE(std::stoll(one(scott, "SELECT blocks FROM user_tables WHERE table_name = 'EMP'")), 1);
    // The column statistics match emp's data: COMM has 4 distinct values and 10 nulls, JOB has 5
    // distinct values, and MGR has 6 distinct values and 1 null.
    EXPECT_EQ(one(scott, "SELECT column_name, num_distinct, num_nulls FROM user_tab_columns WHERE table_name = 'EMP' "
                         "AND column_name IN ('JOB', 'COMM', 'MGR') ORDER BY 1"),
              "COMM,4,10|JOB,5,0|MGR,6,1");
    // Each of the 14 keys is distinct, and blevel is 0.
    EXPECT_EQ(one(scott, "SELECT num_rows, distinct_keys, blevel FROM user_indexes WHERE index_name = 'PK_EMP'"),
              "14,14,0");
    // DELETE STATISTICS sets the table's figures back to NULL and clears every column's
    // num_distinct.
    exec(scott, "ANALYZE TABLE emp DELETE STATISTICS");
    EXPECT_EQ(one(scott, "SELECT num_rows, avg_row_len FROM user_tables WHERE table_name = 'EMP'"), "NULL,NULL");
    EXPECT_EQ(one(scott, "SELECT COUNT(num_distinct) FROM user_tab_columns WHERE table_name = 'EMP'"), "0");
    exec(scott, "ANALYZE INDEX pk_emp DELETE STATISTICS");
    EXPECT_EQ(one(scott, "SELECT num_rows FROM user_indexes WHERE index_name = 'PK_EMP'"), "NULL");
    exec(scott, "ANALYZE TABLE emp ESTIMATE STATISTICS SAMPLE 50 PERCENT");
    // A 50 percent sample of 14 rows gives sample_size 7, while num_rows is still 14.
    EXPECT_EQ(one(scott, "SELECT num_rows, sample_size FROM user_tables WHERE table_name = 'EMP'"), "14,7");
    exec(scott, "ANALYZE INDEX pk_emp VALIDATE STRUCTURE");
    EXPECT_EQ(fails(scott, "ANALYZE TABLE nosuch COMPUTE STATISTICS").text, "ORA-00942: table or view does not exist");
    // ANALYZE with no action clause is rejected with ORA-01490.
    EXPECT_EQ(fails(scott, "ANALYZE TABLE emp").text, "ORA-01490: invalid ANALYZE command");
}

TEST_F(Storage, TablespacesWithDataFilesAndAutoextend) {
    // This local name hides the member function sys, so the helper below has to be called as
    // this->sys.
    auto& sys = *system_;
    exec(sys, "CREATE TABLESPACE small DATAFILE '/data/small01.dbf' SIZE 80K "
              "DEFAULT STORAGE (INITIAL 16K NEXT 16K PCTINCREASE 0 MINEXTENTS 1 MAXEXTENTS 100)");
    exec(sys, "CREATE TABLESPACE grows DATAFILE '/data/grows01.dbf' SIZE 80K AUTOEXTEND ON NEXT 64K MAXSIZE 10M");
    EXPECT_EQ(this->sys("SELECT tablespace_name, initial_extent, next_extent, max_extents, pct_increase, status, contents "
                        "FROM dba_tablespaces WHERE tablespace_name = 'SMALL'"),
              "SMALL,16384,16384,100,0,ONLINE,PERMANENT");
    // 80K is 81920 bytes, or 10 blocks of 8K. user_blocks is 9 because the header block is not
    // counted. For GROWS, MAXSIZE 10M is 10485760 bytes, and NEXT 64K becomes increment_by 8
    // blocks. SMALL has no autoextend, so both of those are 0.
    EXPECT_EQ(this->sys("SELECT file_name, bytes, blocks, autoextensible, maxbytes, increment_by, user_blocks "
                        "FROM dba_data_files WHERE tablespace_name IN ('SMALL', 'GROWS') ORDER BY file_id"),
              "/data/small01.dbf,81920,10,NO,0,0,9|/data/grows01.dbf,81920,10,YES,10485760,8,9");
    EXPECT_EQ(this->sys("SELECT SUM(blocks) FROM dba_free_space WHERE tablespace_name = 'SMALL'"), "9");
    EXPECT_EQ(fails(sys, "CREATE TABLESPACE small DATAFILE '/data/other.dbf' SIZE 1M").text,
              "ORA-01543: tablespace 'SMALL' already exists");
    // A file already in use cannot be added again, even to another tablespace.
    EXPECT_EQ(fails(sys, "ALTER TABLESPACE users ADD DATAFILE '/data/small01.dbf' SIZE 1M").text,
              "ORA-01537: cannot add data file '/data/small01.dbf' - file already part of database");

    // A full tablespace without AUTOEXTEND stops the table; one with AUTOEXTEND grows its file.
    exec(sys, "CREATE TABLE scott.tiny (pad VARCHAR2(400)) TABLESPACE small STORAGE (INITIAL 16K NEXT 16K PCTINCREASE 0)");
    exec(sys, "CREATE TABLE scott.roomy (pad VARCHAR2(400)) TABLESPACE grows STORAGE (INITIAL 16K NEXT 16K PCTINCREASE 0)");
    // SMALL has 9 free blocks. This first insert succeeds, and the second one needs another NEXT
    // 16K extent, the "by 2" blocks in the message, which the full file cannot give.
    exec(sys, "INSERT INTO scott.tiny SELECT RPAD('a', 400, 'a') FROM scott.emp, scott.emp");
    EXPECT_EQ(fails(sys, "INSERT INTO scott.tiny SELECT RPAD('a', 400, 'a') FROM scott.emp, scott.emp").text,
              "ORA-01653: unable to extend table SCOTT.TINY by 2 in tablespace SMALL");
    // 784 rows do not fit in GROWS's 10 blocks, so its file must autoextend past that.
    exec(sys, "INSERT INTO scott.roomy SELECT RPAD('a', 400, 'a') FROM scott.emp, scott.emp, scott.dept");
    EXPECT_GT(std::stoll(this->sys("SELECT blocks FROM dba_data_files WHERE tablespace_name = 'GROWS'")), 10);
    expectFilesAddUp();

    exec(sys, "ALTER TABLESPACE small OFFLINE");
    EXPECT_EQ(fails(sys, "CREATE TABLE scott.t9 (a NUMBER) TABLESPACE small").text,
              "ORA-01542: tablespace 'SMALL' is offline, cannot allocate space in it");
    // The SYSTEM tablespace can never be taken offline.
    EXPECT_EQ(fails(sys, "ALTER TABLESPACE system OFFLINE").text,
              "ORA-01541: system tablespace cannot be brought offline; shut down if necessary");
    exec(sys, "ALTER TABLESPACE small ONLINE");
    // TINY still lives in SMALL, so the drop is refused until INCLUDING CONTENTS is given. With
    // it, the table and the data file are removed too.
    EXPECT_EQ(fails(sys, "DROP TABLESPACE small").text, "ORA-01549: tablespace not empty, use INCLUDING CONTENTS option");
    exec(sys, "DROP TABLESPACE small INCLUDING CONTENTS");
    EXPECT_EQ(fails(sys, "SELECT * FROM scott.tiny").text, "ORA-00942: table or view does not exist");
    EXPECT_EQ(this->sys("SELECT COUNT(*) FROM dba_data_files WHERE file_name = '/data/small01.dbf'"), "0");
    EXPECT_EQ(fails(sys, "DROP TABLESPACE system").text, "ORA-01550: cannot drop system tablespace");
    // scott lacks the privilege to create tablespaces.
    EXPECT_EQ(fails(db.scott(), "CREATE TABLESPACE mine DATAFILE '/data/m.dbf' SIZE 1M").text,
              "ORA-01031: insufficient privileges");
    expectFilesAddUp();
}

}  // namespace

namespace {

// Rows per partition after ANALYZE, "NAME:rows|..." in partition order.
std::string partitionRows(SessionContext& s, const std::string& table) {
    // The table name is pasted inside a quoted literal, so it must be an upper-case name with no
    // quote characters in it.
    return flat(run(s, "SELECT partition_name || ':' || num_rows FROM user_tab_partitions WHERE table_name = '" + table +
                           "' ORDER BY partition_position"));
}

}  // namespace

TEST_F(Storage, RangePartitionsRouteRowsAndOwnTheirSpace) {
    auto& scott = db.scott();
    // The partition clause as the tool writes it, with carriage returns between its parts.
    exec(scott, "CREATE TABLE orders (id NUMBER, pad VARCHAR2(400))\r"
                "Partition by Range (ID)\r(\r"
                " Partition LOW values less than (100)\r  PctFree  10 PctUsed 40\r  IniTrans 1 MaxTrans 255\r"
                "  Storage (Initial     16384  Next 16384\r           PctIncrease 0\r"
                "           MinExtents  1 MaxExtents 2147483645)\r  TableSpace USERS,\r"
                " Partition HIGH values less than (200)\r  Storage (Initial     16384  Next 16384\r"
                "           PctIncrease 0)\r  TableSpace TOOLS NOLOGGING\r)");
    // Each partition has its own segment of type TABLE PARTITION, in the tablespace its clause
    // names, with one extent.
    EXPECT_EQ(one(scott, "SELECT partition_name, segment_type, tablespace_name, extents FROM user_segments "
                         "WHERE segment_name = 'ORDERS' ORDER BY 1"),
              "HIGH,TABLE PARTITION,TOOLS,1|LOW,TABLE PARTITION,USERS,1");
    // Row movement is DISABLED unless the table asks for it.
    EXPECT_EQ(one(scott, "SELECT row_movement FROM user_tables WHERE table_name = 'ORDERS'"), "DISABLED");
    // ROWNUM - 1 gives ids 0 to 99, all below LOW's bound of 100. Id 150 goes to HIGH.
    exec(scott, "INSERT INTO orders SELECT ROWNUM - 1, RPAD('x', 400, 'x') FROM emp, emp WHERE ROWNUM <= 100");
    exec(scott, "INSERT INTO orders VALUES (150, 'high')");
    // 200 is not less than HIGH's bound of 200, and a NULL key fits no bound, so both rows are
    // rejected.
    EXPECT_EQ(fails(scott, "INSERT INTO orders VALUES (200, 'none')").text,
              "ORA-14400: inserted partition key does not map to any partition");
    EXPECT_EQ(fails(scott, "INSERT INTO orders VALUES (NULL, 'none')").text,
              "ORA-14400: inserted partition key does not map to any partition");
    // Moving id 1 to 160 would take the row from LOW to HIGH, which is refused while row movement
    // is disabled.
    EXPECT_EQ(fails(scott, "UPDATE orders SET id = 160 WHERE id = 1").text,
              "ORA-14402: updating partition key column would cause a partition change");
    exec(scott, "UPDATE orders SET id = 170 WHERE id = 150");  // stays in its partition
    exec(scott, "COMMIT");
    // 100 + 1 rows, and the largest id is the 170 from the update.
    EXPECT_EQ(one(scott, "SELECT COUNT(*), MAX(id) FROM orders"), "101,170");
    // The partition that got the rows grew; the other kept its one extent.
    EXPECT_GT(std::stoll(one(scott, "SELECT blocks FROM user_segments WHERE partition_name = 'LOW'")), 4);
    // HIGH still has only its INITIAL 16K extent, which is 2 blocks.
    EXPECT_EQ(one(scott, "SELECT blocks FROM user_segments WHERE partition_name = 'HIGH'"), "2");
    EXPECT_EQ(one(scott, "SELECT COUNT(DISTINCT partition_name) FROM user_extents WHERE segment_name = 'ORDERS'"), "2");
    expectFilesAddUp();

    exec(scott, "ANALYZE TABLE orders COMPUTE STATISTICS");
    EXPECT_EQ(partitionRows(scott, "ORDERS"), "LOW:100|HIGH:1");
    // LOW's rows are padded to 400 characters, so their average length is above 400. HIGH's single
    // row is 'high', so its average is below 400.
    EXPECT_EQ(one(scott, "SELECT partition_name, DECODE(last_analyzed, NULL, 'N', 'Y'), SIGN(blocks), "
                         "SIGN(avg_row_len - 400) FROM user_tab_partitions WHERE table_name = 'ORDERS' ORDER BY 1"),
              "HIGH,Y,1,-1|LOW,Y,1,1");
    // The table's statistics equal the sum over its partitions: 100 + 1 rows, and the blocks check
    // below.
    EXPECT_EQ(one(scott, "SELECT num_rows FROM user_tables WHERE table_name = 'ORDERS'"), "101");
    EXPECT_EQ(one(scott, "SELECT blocks - (SELECT SUM(blocks) FROM user_tab_partitions WHERE table_name = 'ORDERS') "
                         "FROM user_tables WHERE table_name = 'ORDERS'"),
              "0");
    // Deleting the table's statistics also clears num_rows on every partition.
    exec(scott, "ANALYZE TABLE orders DELETE STATISTICS");
    EXPECT_EQ(one(scott, "SELECT COUNT(num_rows) FROM user_tab_partitions WHERE table_name = 'ORDERS'"), "0");
    // TRUNCATE gives back each partition's extents beyond MINEXTENTS.
    exec(scott, "TRUNCATE TABLE orders");
    // Each partition is back to its one extent, since MINEXTENTS 1 holds per partition.
    EXPECT_EQ(one(scott, "SELECT partition_name, extents FROM user_segments WHERE segment_name = 'ORDERS' ORDER BY 1"),
              "HIGH,1|LOW,1");
    EXPECT_EQ(one(scott, "SELECT COUNT(*) FROM orders"), "0");
    expectFilesAddUp();
    exec(scott, "DROP TABLE orders");
    expectFilesAddUp();
}

TEST_F(Storage, PartitionKeysWithSeveralColumnsMaxvalueAndHashing) {
    auto& scott = db.scott();
    // Keys are compared column by column. (9,100) goes to P1 because 9 < 10, whatever b is. (10,4)
    // also goes to P1 because 4 < 5. (10,5) goes to P2. (10,NULL) goes to P2 as well, so a NULL b
    // falls under MAXVALUE but not under 5. (NULL,1) goes only to P3, whose first bound is
    // MAXVALUE.
    exec(scott, "CREATE TABLE grid (a NUMBER, b NUMBER) PARTITION BY RANGE (a, b) ("
                "PARTITION p1 VALUES LESS THAN (10, 5), PARTITION p2 VALUES LESS THAN (10, MAXVALUE), "
                "PARTITION p3 VALUES LESS THAN (MAXVALUE, MAXVALUE)) ENABLE ROW MOVEMENT");
    struct Row {
        const char* values;
        const char* partition;
    } rows[] = {{"9, 100", "P1"}, {"10, 4", "P1"}, {"10, 5", "P2"}, {"10, NULL", "P2"}, {"11, 0", "P3"},
                {"NULL, 1", "P3"}};
    // Each row is inserted alone, analysed and then deleted, so exactly one partition has num_rows
    // > 0 and the query returns a single name.
    for (const auto& r : rows) {
        exec(scott, std::string("INSERT INTO grid VALUES (") + r.values + ")");
        exec(scott, "ANALYZE TABLE grid COMPUTE STATISTICS");
        EXPECT_EQ(one(scott, "SELECT partition_name FROM user_tab_partitions WHERE table_name = 'GRID' AND "
                             "num_rows > 0"),
                  r.partition)
            << r.values;
        exec(scott, "DELETE FROM grid");
    }
    // Row movement lets an update carry a row to another partition.
    EXPECT_EQ(one(scott, "SELECT row_movement FROM user_tables WHERE table_name = 'GRID'"), "ENABLED");
    exec(scott, "INSERT INTO grid VALUES (1, 1)");
    // (1,1) lives in P1. Setting a to 50 moves it to P3, which is allowed only because the table
    // has ENABLE ROW MOVEMENT.
    exec(scott, "UPDATE grid SET a = 50");
    exec(scott, "ANALYZE TABLE grid COMPUTE STATISTICS");
    EXPECT_EQ(partitionRows(scott, "GRID"), "P1:0|P2:0|P3:1");

    exec(scott, "CREATE TABLE spread (k NUMBER, v VARCHAR2(10)) PARTITION BY HASH (k) PARTITIONS 4");
    // This inserts the 196 keys from 1 to 196; the next insert adds a second row with key 7.
    exec(scott, "INSERT INTO spread SELECT ROWNUM, 'v' FROM emp, emp");
    exec(scott, "INSERT INTO spread VALUES (7, 'again')");
    exec(scott, "ANALYZE TABLE spread COMPUTE STATISTICS");
    // 196 + 1 = 197 rows, and MIN(SIGN) of 1 means every one of the 4 partitions got at least one
    // row.
    EXPECT_EQ(one(scott, "SELECT SUM(num_rows), MIN(SIGN(num_rows)) FROM user_tab_partitions WHERE table_name = 'SPREAD'"),
              "197,1");
    // Equal keys share a partition: deleting key 7 empties exactly one partition of two rows.
    std::string before = one(scott, "SELECT num_rows FROM user_tab_partitions WHERE table_name = 'SPREAD' ORDER BY 1");
    // This removes both rows with key 7, so the total drops to 195. The sorted list of partition
    // counts then has to differ from the one taken before.
    exec(scott, "DELETE FROM spread WHERE k = 7");
    exec(scott, "ANALYZE TABLE spread COMPUTE STATISTICS");
    EXPECT_EQ(one(scott, "SELECT SUM(num_rows) FROM user_tab_partitions WHERE table_name = 'SPREAD'"), "195");
    EXPECT_NE(one(scott, "SELECT num_rows FROM user_tab_partitions WHERE table_name = 'SPREAD' ORDER BY 1"), before);
}

TEST_F(Storage, IndexSegmentsGrowWithTheirRowsAndGoWithTheIndex) {
    auto& scott = db.scott();
    exec(scott, "CREATE TABLE keyed (id NUMBER CONSTRAINT keyed_pk PRIMARY KEY, name VARCHAR2(200)) "
                "STORAGE (INITIAL 16K NEXT 16K PCTINCREASE 0)");
    // KEYED_NAME goes into INDX with one 16K extent, which is 2 blocks.
    exec(scott, "CREATE INDEX keyed_name ON keyed (name) STORAGE (INITIAL 16K NEXT 16K PCTINCREASE 0) TABLESPACE indx");
    std::string freeIndx = sys("SELECT SUM(blocks) FROM dba_free_space WHERE tablespace_name = 'INDX'");
    EXPECT_EQ(one(scott, "SELECT blocks FROM user_segments WHERE segment_name = 'KEYED_NAME'"), "2");
    // Single-row inserts, as a client program sends them.
    for (int i = 0; i < 600; ++i)
        exec(scott, "INSERT INTO keyed VALUES (" + std::to_string(i) + ", RPAD('n" + std::to_string(i) + "', 150, 'n'))");
    exec(scott, "COMMIT");
    int64_t nameBlocks = std::stoll(one(scott, "SELECT blocks FROM user_segments WHERE segment_name = 'KEYED_NAME'"));
    int64_t pkBlocks = std::stoll(one(scott, "SELECT blocks FROM user_segments WHERE segment_name = 'KEYED_PK'"));
    // 600 keys of 150 bytes need well over 10 blocks; the numeric key far fewer.
    EXPECT_GT(nameBlocks, 10);
    EXPECT_GT(nameBlocks, pkBlocks);
    // INDX lost exactly the blocks KEYED_NAME grew beyond its first 2. This holds only if no other
    // segment in INDX changed.
    EXPECT_EQ(std::stoll(sys("SELECT SUM(blocks) FROM dba_free_space WHERE tablespace_name = 'INDX'")),
              std::stoll(freeIndx) - (nameBlocks - 2));
    expectFilesAddUp();
    exec(scott, "DROP INDEX keyed_name");
    // freeIndx was taken after KEYED_NAME's first 2 blocks were allocated. Dropping the index
    // gives back all its blocks, so INDX ends with 2 more free blocks than freeIndx.
    EXPECT_EQ(std::stoll(sys("SELECT SUM(blocks) FROM dba_free_space WHERE tablespace_name = 'INDX'")),
              std::stoll(freeIndx) + 2);
    EXPECT_EQ(one(scott, "SELECT COUNT(*) FROM user_extents WHERE segment_name = 'KEYED_NAME'"), "0");
    expectFilesAddUp();
}

namespace {

// A tablespace FILES of 1M holding a table of 400K.
class DataFiles : public Storage {
protected:
    // Storage::SetUp must run first, because the statements below use system_. 1M is 128 blocks,
    // and INITIAL 400K is a single 50-block extent.
    void SetUp() override {
        Storage::SetUp();
        exec(*system_, "CREATE TABLESPACE files DATAFILE '/data/files01.dbf' SIZE 1M");
        exec(*system_, "CREATE TABLE scott.t (pad VARCHAR2(400)) TABLESPACE files STORAGE (INITIAL 400K)");
        exec(*system_, "INSERT INTO scott.t VALUES ('x')");
        exec(*system_, "COMMIT");
    }
    // Returns the FILES file's bytes, its autoextend flag, its maxblocks and its increment in
    // blocks.
    std::string file() {
        return sys("SELECT bytes, autoextensible, maxblocks, increment_by FROM dba_data_files "
                   "WHERE tablespace_name = 'FILES'");
    }
};

TEST_F(DataFiles, ResizeAndAutoextend) {
    exec(*system_, "ALTER DATABASE DATAFILE '/data/files01.dbf' RESIZE 2M");
    // 2M is 2097152 bytes, and the file has no autoextend.
    EXPECT_EQ(file(), "2097152,NO,0,0");
    expectFilesAddUp();
    // The table's extent ends past block 50: a smaller file would cut it.
    EXPECT_EQ(fails(*system_, "ALTER DATABASE DATAFILE '/data/files01.dbf' RESIZE 100K").text,
              "ORA-03297: file contains used data beyond requested RESIZE value");
    // The lower-case statement with a size given in bytes is also accepted. 524288 bytes is 64
    // blocks: 1 header, 50 for the table, and the 13 free blocks checked below.
    exec(*system_, "alter database datafile '/data/files01.dbf' resize 524288");
    EXPECT_EQ(file(), "524288,NO,0,0");
    EXPECT_EQ(sys("SELECT SUM(blocks) FROM dba_free_space WHERE tablespace_name = 'FILES'"), "13");
    expectFilesAddUp();
    std::string id = sys("SELECT file_id FROM dba_data_files WHERE tablespace_name = 'FILES'");
    // The database name and a numeric file id are accepted in place of the file name. NEXT 1M
    // becomes increment_by 128 blocks, and UNLIMITED shows as 4194302 maxblocks.
    exec(*system_, "ALTER DATABASE orcl DATAFILE " + id + " AUTOEXTEND ON NEXT 1M MAXSIZE UNLIMITED");
    EXPECT_EQ(file(), "524288,YES,4194302,128");
    // MAXSIZE 20M is 2560 blocks. With no NEXT given, increment_by becomes 1 block rather than
    // keeping the earlier 128.
    exec(*system_, "ALTER DATABASE DATAFILE '/data/files01.dbf' AUTOEXTEND ON MAXSIZE 20M");
    EXPECT_EQ(file(), "524288,YES,2560,1");
    // AUTOEXTEND OFF sets maxblocks and increment_by back to 0.
    exec(*system_, "ALTER DATABASE DATAFILE '/data/files01.dbf' AUTOEXTEND OFF");
    EXPECT_EQ(file(), "524288,NO,0,0");
    EXPECT_EQ(fails(*system_, "ALTER DATABASE DATAFILE '/data/none.dbf' RESIZE 1M").text,
              "ORA-01516: nonexistent log file, datafile, or tempfile \"/data/none.dbf\"");
    EXPECT_EQ(fails(db.scott(), "ALTER DATABASE DATAFILE '/data/files01.dbf' RESIZE 1M").text,
              "ORA-01031: insufficient privileges");
}

TEST_F(DataFiles, ReadOnlyAndOfflineStopWrites) {
    auto& s = *system_;
    std::string id = sys("SELECT file_id FROM dba_data_files WHERE tablespace_name = 'FILES'");
    // Both messages include the file's id, which is read from the dictionary.
    const std::string readOnly = "ORA-00372: file " + id + " cannot be modified at this time";
    const std::string offline = "ORA-00376: file " + id + " cannot be read at this time";
    exec(s, "ALTER TABLESPACE files READ ONLY");
    EXPECT_EQ(sys("SELECT status FROM dba_tablespaces WHERE tablespace_name = 'FILES'"), "READ ONLY");
    // Every kind of DML on a read-only tablespace fails, and the row count stays at 1.
    for (const char* dml : {"INSERT INTO scott.t VALUES ('y')", "UPDATE scott.t SET pad = 'z'", "DELETE FROM scott.t"})
        EXPECT_EQ(fails(s, dml).text, readOnly) << dml;
    EXPECT_EQ(sys("SELECT COUNT(*) FROM scott.t"), "1");
    EXPECT_EQ(fails(s, "CREATE TABLE scott.t2 (a NUMBER) TABLESPACE files").text,
              "ORA-01647: tablespace 'FILES' is read only, cannot allocate space in it");
    exec(s, "ALTER TABLESPACE files READ WRITE");
    exec(s, "INSERT INTO scott.t VALUES ('y')");
    exec(s, "COMMIT");

    exec(s, "Alter database datafile '/data/files01.dbf' offline");
    // While the data file is offline, even an insert reports that the file cannot be read.
    EXPECT_EQ(fails(s, "INSERT INTO scott.t VALUES ('y')").text, offline);
    exec(s, "Alter database datafile '/data/files01.dbf' online");
    exec(s, "INSERT INTO scott.t VALUES ('y')");
    exec(s, "COMMIT");
    exec(s, "ALTER TABLESPACE files OFFLINE");
    // READ ONLY needs the tablespace online. Bringing it back online leaves it usable for what
    // follows.
    EXPECT_EQ(fails(s, "ALTER TABLESPACE files READ ONLY").text, "ORA-01539: tablespace 'FILES' is not online");
    exec(s, "ALTER TABLESPACE files ONLINE");
}

TEST_F(DataFiles, RenameWhileOffline) {
    auto& s = *system_;
    // A data file can be renamed only while its tablespace is offline.
    EXPECT_EQ(fails(s, "ALTER TABLESPACE files RENAME DATAFILE '/data/files01.dbf' TO '/data/moved.dbf'").text,
              "ORA-01525: error in renaming data files");
    exec(s, "ALTER TABLESPACE files OFFLINE");
    // The file belongs to FILES, not USERS, so it cannot be found under USERS.
    EXPECT_EQ(fails(s, "ALTER TABLESPACE users RENAME DATAFILE '/data/files01.dbf' TO '/data/moved.dbf'").text,
              "ORA-01516: nonexistent log file, datafile, or tempfile \"/data/files01.dbf\"");
    exec(s, "ALTER TABLESPACE files RENAME DATAFILE '/data/files01.dbf' TO '/data/moved.dbf'");
    exec(s, "ALTER TABLESPACE files ONLINE");
    EXPECT_EQ(sys("SELECT file_name FROM dba_data_files WHERE tablespace_name = 'FILES'"), "/data/moved.dbf");
    // After the rename, the table's row can still be read from the moved file.
    EXPECT_EQ(sys("SELECT COUNT(*) FROM scott.t"), "1");
}

TEST_F(DataFiles, CoalesceJoinsNeighbouringFreeExtents) {
    auto& s = *system_;
    // Three 2-block tables are created side by side and then dropped, which leaves neighbouring
    // free pieces.
    for (const char* t : {"a", "b", "c"})
        exec(s, std::string("CREATE TABLE scott.") + t + " (n NUMBER) TABLESPACE files STORAGE (INITIAL 16K)");
    exec(s, "DROP TABLE scott.a");
    exec(s, "DROP TABLE scott.b");
    exec(s, "DROP TABLE scott.c");
    const std::string pieces = "SELECT COUNT(*), SUM(blocks) FROM dba_free_space WHERE tablespace_name = 'FILES'";
    std::string before = sys(pieces);
    exec(s, "ALTER TABLESPACE files COALESCE");
    std::string after = sys(pieces);
    // Each substr keeps the comma and SUM part, so the total number of free blocks is unchanged
    // while the pieces join into one.
    EXPECT_EQ(before.substr(before.find(',')), after.substr(after.find(',')));  // the same blocks
    EXPECT_EQ(after.substr(0, after.find(',')), "1") << before;
    expectFilesAddUp();
}

// Statements as the storage editors and the DDL extraction write them.
const char* const kEditorStatements[] = {
    "Create Tablespace edited\nDatafile '/data/edited01.dbf'\nSize 10M\n"
    "--The Autoextend clause in only available in Oracle 8.  Comment it out for previous versions.\n"
    "Autoextend ON\n  NEXT 10M\n  MAXSIZE UNLIMITED\nDefault Storage (\n  Initial  10K\n  Next  10K\n"
    "  Minextents  1\n  Maxextents  unlimited\n  Pctincrease  1\n                 )\nONLINE\nPERMANENT",
    "Alter tablespace edited Add\nDatafile '/data/edited02.dbf'\nSize 10M\n"
    "--The Autoextend clause in only available in Oracle 8.  Comment it out for previous versions.\n"
    "Autoextend OFF",
    "Alter Tablespace edited\nDefault Storage\n(\n  Initial 20K\n  PctIncrease 0\n)",
    "Alter database datafile '/data/edited01.dbf' resize 20M",
    "Alter database datafile '/data/edited02.dbf' offline",
    "Alter database datafile '/data/edited02.dbf' online",
    "Alter tablespace edited offline",
    "Alter tablespace edited online",
    "Alter tablespace edited temporary",
    "Alter tablespace edited permanent",
    "Create tablespace extracted\nDataFile \n  '/data/ex01.dbf' Size 1048576 AutoExtend On Next 8  MAXSIZE 2097152,\n"
    "  '/data/ex02.dbf' Size 1048576 AutoExtend Off\nDefault Storage (\n  Initial  65536\n  Next  65536\n"
    "  Minextents  1\n  Maxextents  505\n  Pctincrease  50\n                 )\nONLINE\nPERMANENT",
};

// The statements run in order, so the later ALTERs change what the first CREATE set. INITIAL 20K
// rounds up to 3 blocks (24576). NEXT 10K rounds up to 2 blocks (16384). Unlimited shows as
// 2147483645. PCTINCREASE is the 0 set by the later ALTER. edited01 was resized to 20M (20971520).
// For EXTRACTED, ex01's NEXT of 8 bytes rounds up to an increment of 1 block, and ex02, with
// autoextend off, has 0 for both values.
TEST_F(Storage, EditorStatementsAreAccepted) {
    for (const char* sql : kEditorStatements) exec(*system_, sql);
    EXPECT_EQ(sys("SELECT initial_extent, next_extent, min_extents, max_extents, pct_increase, status, contents "
                  "FROM dba_tablespaces WHERE tablespace_name = 'EDITED'"),
              "24576,16384,1,2147483645,0,ONLINE,PERMANENT");
    EXPECT_EQ(sys("SELECT file_name, bytes, autoextensible FROM dba_data_files WHERE tablespace_name = 'EDITED' "
                  "ORDER BY file_id"),
              "/data/edited01.dbf,20971520,YES|/data/edited02.dbf,10485760,NO");
    EXPECT_EQ(sys("SELECT file_name, increment_by, maxbytes FROM dba_data_files WHERE tablespace_name = 'EXTRACTED' "
                  "ORDER BY file_id"),
              "/data/ex01.dbf,1,2097152|/data/ex02.dbf,0,0");
    expectFilesAddUp();
}

}  // namespace

TEST_F(Storage, PartitionsAddedDroppedAndTruncated) {
    auto& scott = db.scott();
    exec(scott, "CREATE TABLE sales (id NUMBER, pad VARCHAR2(300)) PARTITION BY RANGE (id) ("
                "PARTITION s1 VALUES LESS THAN (100) STORAGE (INITIAL 16K NEXT 16K PCTINCREASE 0), "
                "PARTITION s2 VALUES LESS THAN (200))");
    // ROWNUM < 100 gives ids 1 to 99, all in s1. 250 has no partition until s3 is added.
    exec(scott, "INSERT INTO sales SELECT ROWNUM, RPAD('p', 300, 'p') FROM emp, emp WHERE ROWNUM < 100");
    exec(scott, "INSERT INTO sales VALUES (150, 'two')");
    EXPECT_EQ(fails(scott, "INSERT INTO sales VALUES (250, 'three')").text,
              "ORA-14400: inserted partition key does not map to any partition");
    exec(scott, "ALTER TABLE sales ADD PARTITION s3 VALUES LESS THAN (300) TABLESPACE tools");
    exec(scott, "INSERT INTO sales VALUES (250, 'three')");
    // high_value shows each bound as text. S3 is in TOOLS because its ADD PARTITION named it,
    // while the others are in USERS.
    EXPECT_EQ(one(scott, "SELECT partition_name, partition_position, high_value, tablespace_name FROM user_tab_partitions "
                         "WHERE table_name = 'SALES' ORDER BY 2"),
              "S1,1,100,USERS|S2,2,200,USERS|S3,3,300,TOOLS");
    EXPECT_EQ(one(scott, "SELECT partition_count FROM user_part_tables WHERE table_name = 'SALES'"), "3");

    // These are the errors: a new bound (250) that is not above the last one (300), a partition
    // name already used, a partition that does not exist, and a partition operation on the
    // unpartitioned emp table.
    struct Case {
        const char* sql;
        const char* error;
    } errors[] = {
        {"ALTER TABLE sales ADD PARTITION s4 VALUES LESS THAN (250)",
         "ORA-14074: partition bound must collate higher than that of the last partition"},
        {"ALTER TABLE sales ADD PARTITION s3 VALUES LESS THAN (400)", "ORA-14013: duplicate partition name"},
        {"ALTER TABLE sales DROP PARTITION nosuch", "ORA-02149: Specified partition does not exist"},
        {"ALTER TABLE emp TRUNCATE PARTITION s1", "ORA-14501: object is not partitioned"},
    };
    for (const auto& c : errors) EXPECT_EQ(fails(scott, c.sql).text, c.error) << c.sql;

    // TRUNCATE PARTITION empties one partition and gives back its extents.
    EXPECT_GT(std::stoll(one(scott, "SELECT extents FROM user_segments WHERE partition_name = 'S1'")), 1);
    // Only s1's 99 rows go. The rows with ids 150 and 250 remain, so the count is 2 and the
    // minimum id is 150.
    exec(scott, "ALTER TABLE sales TRUNCATE PARTITION s1");
    EXPECT_EQ(one(scott, "SELECT COUNT(*), MIN(id) FROM sales"), "2,150");
    // s1 keeps only its INITIAL extent.
    EXPECT_EQ(one(scott, "SELECT extents FROM user_segments WHERE partition_name = 'S1'"), "1");
    // DROP PARTITION takes its rows and segment; the bounds above keep their rows.
    exec(scott, "ALTER TABLE sales DROP PARTITION s2");
    EXPECT_EQ(one(scott, "SELECT id FROM sales"), "250");
    // Positions are renumbered after the drop, so S3 moves from 3 to 2.
    EXPECT_EQ(one(scott, "SELECT partition_name, partition_position FROM user_tab_partitions WHERE table_name = 'SALES' "
                         "ORDER BY 2"),
              "S1,1|S3,2");
    // Only S1 and S3 still have segments.
    EXPECT_EQ(one(scott, "SELECT COUNT(*) FROM user_segments WHERE segment_name = 'SALES'"), "2");
    exec(scott, "INSERT INTO sales VALUES (150, 'now in s3')");  // S3 now takes what S2 took
    EXPECT_EQ(one(scott, "SELECT COUNT(*) FROM sales"), "2");
    exec(scott, "ALTER TABLE sales DROP PARTITION s1");
    // Once s1 is dropped, S3 is the last partition, so it cannot be dropped.
    EXPECT_EQ(fails(scott, "ALTER TABLE sales DROP PARTITION s3").text,
              "ORA-14083: cannot drop the only partition of a partitioned table");
    expectFilesAddUp();
}
