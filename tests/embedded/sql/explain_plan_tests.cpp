// EXPLAIN PLAN writes the plan of the statement into the plan table as a
// tree of Oracle row sources.
#include <gtest/gtest.h>

#include "test_session.h"

using namespace orvixdb;
using namespace orvixdb::test;

namespace {

// Plan table that EXPLAIN PLAN writes into. Each test must create it first, because EXPLAIN fails
// while no such table exists.
const char* kPlanTable =
    "CREATE TABLE plan_table (STATEMENT_ID VARCHAR2(30), TIMESTAMP DATE, REMARKS VARCHAR2(80), "
    "OPERATION VARCHAR2(30), OPTIONS VARCHAR2(30), OBJECT_NODE VARCHAR2(128), OBJECT_OWNER VARCHAR2(30), "
    "OBJECT_NAME VARCHAR2(30), OBJECT_INSTANCE NUMBER, OBJECT_TYPE VARCHAR2(30), OPTIMIZER VARCHAR2(255), "
    "SEARCH_COLUMNS NUMBER, ID NUMBER, PARENT_ID NUMBER, POSITION NUMBER, OTHER LONG)";

// The plan as "id:parent:position OPERATION OPTIONS OWNER.NAME" lines.
std::string planOf(TestSession& s, const std::string& id) {
    // Formats each plan row ordered by id. NVL prints '-' for a missing parent or position, and
    // NVL2 appends options and owner.name only when they are present. For example, a full scan
    // under the root appears as "1:0:1 TABLE ACCESS FULL SCOTT.EMP".
    return flat(run(s,
                    "SELECT id || ':' || NVL(TO_CHAR(parent_id), '-') || ':' || NVL(TO_CHAR(position), '-') || ' ' || "
                    "operation || NVL2(options, ' ' || options, NULL) || "
                    "NVL2(object_name, ' ' || object_owner || '.' || object_name, NULL) "
                    "FROM plan_table WHERE statement_id = :1 ORDER BY id",
                    {Value::text(id)}));
}

TEST(ExplainPlan, RowSourcesOfQueriesAndDml) {
    struct Case {
        const char* statement;
        const char* plan;
    };
    // An equality test on a primary key becomes an index unique scan under a table access by index
    // ROWID. The join drives a full scan of emp and looks up dept through its key. UNION is a sort
    // unique over a union-all.
    const Case cases[] = {
        {"SELECT * FROM emp", "0:-:- SELECT STATEMENT|1:0:1 TABLE ACCESS FULL SCOTT.EMP"},
        {"SELECT ename FROM emp WHERE empno = :n",
         "0:-:- SELECT STATEMENT|1:0:1 TABLE ACCESS BY INDEX ROWID SCOTT.EMP|2:1:1 INDEX UNIQUE SCAN SCOTT.PK_EMP"},
        {"SELECT * FROM emp WHERE rowid = :r", "0:-:- SELECT STATEMENT|1:0:1 TABLE ACCESS BY USER ROWID SCOTT.EMP"},
        {"SELECT ename FROM emp ORDER BY sal",
         "0:-:- SELECT STATEMENT|1:0:1 SORT ORDER BY|2:1:1 TABLE ACCESS FULL SCOTT.EMP"},
        {"SELECT DISTINCT job FROM emp", "0:-:- SELECT STATEMENT|1:0:1 SORT UNIQUE|2:1:1 TABLE ACCESS FULL SCOTT.EMP"},
        {"SELECT e.ename, d.dname FROM emp e, dept d WHERE d.deptno = e.deptno",
         "0:-:- SELECT STATEMENT|1:0:1 NESTED LOOPS|2:1:1 TABLE ACCESS FULL SCOTT.EMP|"
         "3:1:2 TABLE ACCESS BY INDEX ROWID SCOTT.DEPT|4:3:1 INDEX UNIQUE SCAN SCOTT.PK_DEPT"},
        {"SELECT job FROM emp UNION SELECT dname FROM dept",
         "0:-:- SELECT STATEMENT|1:0:1 SORT UNIQUE|2:1:1 UNION-ALL|3:2:1 TABLE ACCESS FULL SCOTT.EMP|"
         "4:2:2 TABLE ACCESS FULL SCOTT.DEPT"},
        {"DELETE FROM emp WHERE empno = 1",
         "0:-:- DELETE STATEMENT|1:0:1 TABLE ACCESS BY INDEX ROWID SCOTT.EMP|2:1:1 INDEX UNIQUE SCAN SCOTT.PK_EMP"},
    };
    Instance db;
    TestSession& s = db.scott();
    run(s, kPlanTable);
    int n = 0;
    for (const Case& c : cases) {
        // A distinct statement id per case (q1, q2, ...) lets planOf pick out only that
        // statement's rows.
        std::string id = "q" + std::to_string(++n);
        run(s, "EXPLAIN PLAN SET STATEMENT_ID = '" + id + "' FOR " + c.statement);
        EXPECT_EQ(planOf(s, id), c.plan) << c.statement;
    }
    // The root carries the optimizer mode; the rows belong to the transaction.
    EXPECT_EQ(flat(run(s, "SELECT optimizer, COUNT(*) FROM plan_table WHERE id = 0 GROUP BY optimizer")), "CHOOSE,8");
    // The plan rows were inserted in the open transaction, so ROLLBACK removes them all.
    run(s, "ROLLBACK");
    EXPECT_EQ(flat(run(s, "SELECT COUNT(*) FROM plan_table")), "0");
    // Nothing is executed: the explained DELETE removed no row.
    EXPECT_EQ(flat(run(s, "SELECT COUNT(*) FROM emp")), "14");
}

TEST(ExplainPlan, PlanTableAndErrors) {
    Instance db;
    TestSession& s = db.scott();
    struct Case {
        const char* statement;
        const char* error;
        int offset;
    };
    // No plan table exists throughout this loop. The nosuch case still reports ORA-00942, so the
    // statement's tables are checked before the plan table. An offset of -1 skips the offset
    // check. The other offsets are zero-based: 31 is where "nosuch" begins after "EXPLAIN PLAN FOR
    // SELECT * FROM ".
    const Case cases[] = {
        {"EXPLAIN PLAN FOR SELECT * FROM emp", "ORA-02404: specified plan table not found", -1},
        {"EXPLAIN PLAN FOR SELECT * FROM nosuch", "ORA-00942: table or view does not exist", 31},
        {"EXPLAIN PLAN SET STATEMENT_ID = 'x' INTO plans FOR SELECT * FROM emp",
         "ORA-02404: specified plan table not found", -1},
        {"EXPLAIN SELECT * FROM emp", "ORA-00905: missing keyword", 8},
        {"EXPLAIN PLAN FOR COMMIT", "ORA-00900: invalid SQL statement", 17},
    };
    for (const Case& c : cases) {
        Failure f = fails(s, c.statement);
        EXPECT_EQ(f.text, c.error) << c.statement;
        if (c.offset >= 0) {
            EXPECT_EQ(f.offset, c.offset) << c.statement;
        }
    }
    // INTO names another schema's table; the statement id may be left out.
    TestSession& system = db.connect("SYSTEM");
    run(system, kPlanTable);
    run(system, "GRANT INSERT, SELECT ON plan_table TO scott");
    run(s, "EXPLAIN PLAN INTO system.plan_table FOR SELECT * FROM dept");
    EXPECT_EQ(flat(run(s, "SELECT NVL(statement_id, '-'), operation FROM system.plan_table ORDER BY id")),
              "-,SELECT STATEMENT|-,TABLE ACCESS");
}

}  // namespace
