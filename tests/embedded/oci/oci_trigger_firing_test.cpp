// Triggers firing through the OCI entry points: the order of statement and
// row triggers, :NEW and :OLD, WHEN and UPDATE OF, the trigger predicates,
// BEFORE row triggers changing the row written, errors with their ORA-06512
// and ORA-04088 lines, the statement undone by a failing trigger while the
// transaction's earlier work stays, mutating tables, runaway recursion, and
// invalid triggers. Each way of running DML fires them: plain statements,
// PL/SQL, array DML.
#include <gtest/gtest.h>

#include "case_name.h"
#include "oci_client.h"

using namespace ocitest;

namespace {

// Rows of a query as "a,b|c,d".
std::string rowsOf(Connection& c, const std::string& sql) {
    Result r = c.ok(sql);
    std::string out;
    for (const auto& row : r.rows) {
        if (!out.empty()) out += "|";
        for (size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + row[i];
    }
    return out;
}

// A table t with three rows and a log the triggers write to in order.
void createFixture(Connection& c) {
    c.ok("CREATE TABLE t (id NUMBER, name VARCHAR2(20), sal NUMBER)");
    c.ok("INSERT INTO t VALUES (1, 'A', 100)");
    c.ok("INSERT INTO t VALUES (2, 'B', 200)");
    c.ok("INSERT INTO t VALUES (3, 'C', 300)");
    c.ok("CREATE TABLE log (n NUMBER, msg VARCHAR2(200))");
    c.ok("CREATE SEQUENCE log_seq");
    c.ok("CREATE SEQUENCE id_seq START WITH 100");
    c.commit();
}

const char* const kLog = "SELECT msg FROM log ORDER BY n";
const char* const kRows = "SELECT id, name, sal FROM t ORDER BY id";

struct FiringCase {
    const char* name;
    std::vector<const char*> triggers;
    const char* dml;
    const char* log;   // what the triggers logged, in order
    const char* rows;  // t afterwards
};

class TriggerFiring : public ::testing::TestWithParam<FiringCase> {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
        createFixture(c);
    }
    Connection c;
};

TEST_P(TriggerFiring, LogsAndRows) {
    const FiringCase& k = GetParam();
    for (const char* t : k.triggers) {
        Result r = c.run(t);
        ASSERT_EQ(r.code, 0) << t << "\n" << r.message;
        ASSERT_EQ(r.info, "") << t;
    }
    Result r = c.run(k.dml);
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(rowsOf(c, kLog), k.log);
    EXPECT_EQ(rowsOf(c, kRows), k.rows);
}

const FiringCase kFiringCases[] = {
    {"order_of_statement_and_row_triggers",
     {"CREATE TRIGGER bs BEFORE UPDATE ON t BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, 'BS'); END;",
      "CREATE TRIGGER br BEFORE UPDATE ON t FOR EACH ROW "
      "BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, 'BR ' || :old.id); END;",
      "CREATE TRIGGER ar AFTER UPDATE ON t FOR EACH ROW "
      "BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, 'AR ' || :new.id); END;",
      "CREATE TRIGGER as_ AFTER UPDATE ON t BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, 'AS'); END;"},
     "UPDATE t SET sal = sal + 1 WHERE id < 3",
     "BS|BR 1|AR 1|BR 2|AR 2|AS",
     "1,A,101|2,B,201|3,C,300"},
    {"statement_triggers_fire_for_no_rows",
     {"CREATE TRIGGER bs BEFORE DELETE ON t BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, 'BS'); END;",
      "CREATE TRIGGER br BEFORE DELETE ON t FOR EACH ROW "
      "BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, 'BR'); END;"},
     "DELETE FROM t WHERE id > 10",
     "BS",
     "1,A,100|2,B,200|3,C,300"},
    {"old_and_new_values",
     {"CREATE TRIGGER a AFTER INSERT OR UPDATE OR DELETE ON t FOR EACH ROW BEGIN "
      "INSERT INTO log VALUES (log_seq.NEXTVAL, :old.id || '/' || :old.sal || '>' || :new.id || '/' || :new.sal); "
      "END;"},
     "UPDATE t SET sal = sal * 2, id = id + 10 WHERE id = 2",
     "2/200>12/400",
     "1,A,100|3,C,300|12,B,400"},
    {"delete_sees_old_only",
     {"CREATE TRIGGER a BEFORE DELETE ON t FOR EACH ROW BEGIN "
      "INSERT INTO log VALUES (log_seq.NEXTVAL, :old.name || '[' || :new.name || ']'); END;"},
     "DELETE FROM t WHERE sal >= 200",
     "B[]|C[]",
     "1,A,100"},
    {"insert_select_rows_and_defaults",
     {"CREATE TRIGGER a AFTER INSERT ON t FOR EACH ROW BEGIN "
      "INSERT INTO log VALUES (log_seq.NEXTVAL, :new.id || :new.name || :old.id); END;"},
     "INSERT INTO t (id, name) SELECT id + 10, name || name FROM t WHERE id <> 2",
     "11AA|13CC",
     "1,A,100|2,B,200|3,C,300|11,AA,<null>|13,CC,<null>"},
    {"before_row_changes_the_row_written",
     {"CREATE TRIGGER ids BEFORE INSERT OR UPDATE ON t FOR EACH ROW BEGIN "
      "IF :new.id IS NULL THEN SELECT id_seq.NEXTVAL INTO :new.id FROM dual; END IF; "
      ":new.name := LOWER(:new.name); END;"},
     "INSERT INTO t (name, sal) VALUES ('NEW', 5)",
     "",
     "1,A,100|2,B,200|3,C,300|100,new,5"},
    {"before_row_change_on_update",
     {"CREATE TRIGGER cap BEFORE UPDATE OF sal ON t FOR EACH ROW BEGIN "
      "IF :new.sal > 250 THEN :new.sal := 250; :new.name := :old.name || '!'; END IF; END;"},
     "UPDATE t SET sal = sal + 100",
     "",
     "1,A,200|2,B!,250|3,C!,250"},
    {"when_clause",
     {"CREATE TRIGGER w AFTER UPDATE ON t FOR EACH ROW WHEN (new.sal > 150 AND old.name <> 'C') BEGIN "
      "INSERT INTO log VALUES (log_seq.NEXTVAL, :new.name); END;"},
     "UPDATE t SET sal = sal - 10",
     "B",
     "1,A,90|2,B,190|3,C,290"},
    {"referencing_names",
     {"CREATE TRIGGER r BEFORE UPDATE ON t REFERENCING OLD AS was NEW AS nxt FOR EACH ROW "
      "WHEN (nxt.id = 1) BEGIN "
      "INSERT INTO log VALUES (log_seq.NEXTVAL, :was.sal || '>' || :nxt.sal); :nxt.sal := :nxt.sal + 1; END;"},
     "UPDATE t SET sal = 0",
     "100>0",
     "1,A,1|2,B,0|3,C,0"},
    {"update_of_columns",
     {"CREATE TRIGGER u AFTER UPDATE OF sal ON t BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, 'sal'); END;",
      "CREATE TRIGGER v AFTER UPDATE OF name, id ON t FOR EACH ROW "
      "BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, 'name ' || :new.name); END;"},
     "UPDATE t SET name = 'Z' WHERE id = 3",
     "name Z",
     "1,A,100|2,B,200|3,Z,300"},
    {"predicates",
     {"CREATE TRIGGER p BEFORE INSERT OR UPDATE OR DELETE ON t FOR EACH ROW DECLARE e CHAR(1); BEGIN "
      "IF INSERTING THEN e := 'I'; ELSIF UPDATING THEN e := 'U'; ELSIF DELETING THEN e := 'D'; END IF; "
      "INSERT INTO log VALUES (log_seq.NEXTVAL, e); "
      "IF UPDATING('sal') THEN INSERT INTO log VALUES (log_seq.NEXTVAL, 'sal'); END IF; "
      "IF UPDATING('NAME') THEN INSERT INTO log VALUES (log_seq.NEXTVAL, 'name'); END IF; END;"},
     "UPDATE t SET name = name WHERE id = 1",
     "U|name",
     "1,A,100|2,B,200|3,C,300"},
    {"disabled_trigger_does_not_fire",
     {"CREATE TRIGGER d AFTER DELETE ON t BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, 'D'); END;",
      "ALTER TRIGGER d DISABLE"},
     "DELETE FROM t WHERE id = 1",
     "",
     "2,B,200|3,C,300"},
    {"trigger_named_as_its_table",
     {"CREATE TRIGGER t AFTER INSERT ON t BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, 'T'); END;"},
     "INSERT INTO t VALUES (4, 'D', 1)",
     "T",
     "1,A,100|2,B,200|3,C,300|4,D,1"},
    {"fired_from_plsql_with_returning",
     {"CREATE TRIGGER ids BEFORE INSERT ON t FOR EACH ROW BEGIN SELECT id_seq.NEXTVAL INTO :new.id FROM dual; END;"},
     "DECLARE v NUMBER; BEGIN INSERT INTO t (name) VALUES ('R') RETURNING id INTO v; "
     "INSERT INTO log VALUES (log_seq.NEXTVAL, 'got ' || v); END;",
     "got 100",
     "1,A,100|2,B,200|3,C,300|100,R,<null>"},
    {"cascading_triggers",
     {"CREATE TABLE t2 (n NUMBER)",
      "CREATE TRIGGER t2_log AFTER INSERT ON t2 FOR EACH ROW "
      "BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, 't2 ' || :new.n); END;",
      "CREATE TRIGGER t_to_t2 AFTER DELETE ON t FOR EACH ROW BEGIN INSERT INTO t2 VALUES (:old.id); END;"},
     "DELETE FROM t WHERE id <> 2",
     "t2 1|t2 3",
     "2,B,200"},
    {"single_row_insert_reads_its_table",
     {"CREATE TRIGGER cnt BEFORE INSERT ON t FOR EACH ROW DECLARE k NUMBER; BEGIN "
      "SELECT COUNT(*) INTO k FROM t; INSERT INTO log VALUES (log_seq.NEXTVAL, k); END;"},
     "INSERT INTO t VALUES (4, 'D', 1)",
     "3",
     "1,A,100|2,B,200|3,C,300|4,D,1"},
};

std::string firingLabel(const ::testing::TestParamInfo<FiringCase>& info) {
    return testnames::caseName(info.index, info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerFiring, ::testing::ValuesIn(kFiringCases), firingLabel);

// A trigger that fails: its error, the trigger's lines and ORA-04088; the
// statement's rows and the triggers' work are undone, the transaction's
// earlier work is kept.
struct FailureCase {
    const char* name;
    std::vector<const char*> triggers;
    const char* dml;
    const char* message;
};

class TriggerFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
        createFixture(c);
        c.ok("CREATE TABLE kept (n NUMBER)");
    }
    Connection c;
};

TEST_P(TriggerFailure, StatementIsUndone) {
    const FailureCase& k = GetParam();
    for (const char* t : k.triggers) {
        Result r = c.run(t);
        ASSERT_EQ(r.code, 0) << t << "\n" << r.message;
    }
    // Earlier work of the transaction.
    c.ok("INSERT INTO kept VALUES (1)");
    Result r = c.run(k.dml);
    EXPECT_EQ(r.message, k.message);
    EXPECT_EQ(rowsOf(c, kRows), "1,A,100|2,B,200|3,C,300");
    EXPECT_EQ(rowsOf(c, kLog), "");
    // The transaction goes on: its earlier change commits.
    c.commit();
    EXPECT_EQ(rowsOf(c, "SELECT n FROM kept"), "1");
    EXPECT_EQ(rowsOf(c, kRows), "1,A,100|2,B,200|3,C,300");
}

const FailureCase kFailureCases[] = {
    {"raise_application_error_in_a_later_row",
     {"CREATE TRIGGER logit AFTER UPDATE ON t FOR EACH ROW "
      "BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, :new.id); END;",
      "CREATE TRIGGER guard BEFORE UPDATE ON t FOR EACH ROW\n"
      "BEGIN\n"
      "  IF :new.sal > 250 THEN\n"
      "    RAISE_APPLICATION_ERROR(-20001, 'too much for ' || :old.name);\n"
      "  END IF;\n"
      "END;"},
     "UPDATE t SET sal = sal + 100",
     "ORA-20001: too much for B\n"
     "ORA-06512: at \"SCOTT.GUARD\", line 3\n"
     "ORA-04088: error during execution of trigger 'SCOTT.GUARD'"},
    {"after_statement_trigger_fails",
     {"CREATE TRIGGER logit AFTER INSERT ON t FOR EACH ROW "
      "BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, :new.id); END;",
      "CREATE TRIGGER fail AFTER INSERT ON t DECLARE n NUMBER; BEGIN n := 1 / 0; END;"},
     "INSERT INTO t SELECT id + 10, name, sal FROM t",
     "ORA-01476: divisor is equal to zero\n"
     "ORA-06512: at \"SCOTT.FAIL\", line 1\n"
     "ORA-04088: error during execution of trigger 'SCOTT.FAIL'"},
    {"error_of_a_cascaded_trigger",
     {"CREATE TABLE t2 (n NUMBER CONSTRAINT t2_small CHECK (n < 3))",
      "CREATE TRIGGER logit AFTER DELETE ON t FOR EACH ROW "
      "BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, :old.id); END;",
      "CREATE TRIGGER to_t2 AFTER DELETE ON t FOR EACH ROW\nBEGIN\n  INSERT INTO t2 VALUES (:old.id);\nEND;"},
     "DELETE FROM t",
     "ORA-02290: check constraint (SCOTT.T2_SMALL) violated\n"
     "ORA-06512: at \"SCOTT.TO_T2\", line 2\n"
     "ORA-04088: error during execution of trigger 'SCOTT.TO_T2'"},
    {"mutating_table",
     {"CREATE TRIGGER logit BEFORE UPDATE ON t FOR EACH ROW "
      "BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, :new.id); END;",
      "CREATE TRIGGER peek AFTER UPDATE ON t FOR EACH ROW\nDECLARE\n  n NUMBER;\nBEGIN\n"
      "  SELECT COUNT(*) INTO n FROM t;\nEND;"},
     "UPDATE t SET sal = 0",
     "ORA-04091: table SCOTT.T is mutating, trigger/function may not see it\n"
     "ORA-06512: at \"SCOTT.PEEK\", line 4\n"
     "ORA-04088: error during execution of trigger 'SCOTT.PEEK'"},
    {"commit_in_a_trigger",
     {"CREATE TRIGGER c BEFORE DELETE ON t BEGIN INSERT INTO log VALUES (log_seq.NEXTVAL, 'x'); COMMIT; END;"},
     "DELETE FROM t",
     "ORA-04092: cannot COMMIT in a trigger\n"
     "ORA-06512: at \"SCOTT.C\", line 1\n"
     "ORA-04088: error during execution of trigger 'SCOTT.C'"},
    {"fails_from_plsql",
     {"CREATE TRIGGER guard BEFORE DELETE ON t FOR EACH ROW BEGIN RAISE_APPLICATION_ERROR(-20002, 'kept'); END;"},
     "BEGIN\n  DELETE FROM t;\nEND;",
     "ORA-20002: kept\n"
     "ORA-06512: at \"SCOTT.GUARD\", line 1\n"
     "ORA-04088: error during execution of trigger 'SCOTT.GUARD'\n"
     "ORA-06512: at line 2"},
};

std::string failureLabel(const ::testing::TestParamInfo<FailureCase>& info) {
    return testnames::caseName(info.index, info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerFailure, ::testing::ValuesIn(kFailureCases), failureLabel);

class Triggering : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
        createFixture(c);
    }
    Connection c;
};

// A PL/SQL block that handles the trigger's error keeps its own work and
// the statement's undoing.
TEST_F(Triggering, HandledErrorKeepsTheBlocksOtherWork) {
    c.ok(
        "CREATE TRIGGER guard BEFORE DELETE ON t FOR EACH ROW WHEN (old.id = 2) "
        "BEGIN RAISE_APPLICATION_ERROR(-20003, 'no'); END;");
    c.ok(
        "DECLARE code NUMBER; BEGIN INSERT INTO log VALUES (0, 'before'); DELETE FROM t; EXCEPTION WHEN OTHERS "
        "THEN code := SQLCODE; INSERT INTO log VALUES (1, code); END;");
    EXPECT_EQ(rowsOf(c, kLog), "before|-20003");
    EXPECT_EQ(rowsOf(c, kRows), "1,A,100|2,B,200|3,C,300");
}

// Array DML fires the row triggers for each row of each iteration.
TEST_F(Triggering, ArrayInsertFiresForEachRow) {
    c.ok(
        "CREATE TRIGGER a BEFORE INSERT ON t FOR EACH ROW "
        "BEGIN :new.name := 'N' || :new.id; INSERT INTO log VALUES (log_seq.NEXTVAL, :new.id); END;");
    Statement st(c, "INSERT INTO t (id) VALUES (:1)");
    int32_t ids[3] = {7, 8, 9};
    OCIBind* b = nullptr;
    ASSERT_EQ(api().OCIBindByPos(st.stmt, &b, c.err, 1, ids, sizeof(int32_t), SQLT_INT, nullptr, nullptr, nullptr, 0,
                                 nullptr, OCI_DEFAULT),
              OCI_SUCCESS);
    ASSERT_EQ(api().OCIStmtExecute(c.svc, st.stmt, c.err, 3, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
        << c.errorText();
    EXPECT_EQ(rowsOf(c, kLog), "7|8|9");
    EXPECT_EQ(rowsOf(c, "SELECT name FROM t WHERE id > 5 ORDER BY id"), "N7|N8|N9");
}

// A trigger whose DML fires itself again ends with ORA-00036 instead of
// running the stack out, and leaves nothing behind.
TEST_F(Triggering, RunawayRecursionEndsWithAnError) {
    c.ok("CREATE TABLE t2 (n NUMBER)");
    c.ok(
        "CREATE TRIGGER again AFTER INSERT ON t FOR EACH ROW BEGIN "
        "INSERT INTO log VALUES (log_seq.NEXTVAL, 'x'); INSERT INTO t2 VALUES (1); END;");
    c.ok("CREATE TRIGGER back AFTER INSERT ON t2 BEGIN INSERT INTO t VALUES (9, 'Z', 0); END;");
    Result r = c.run("INSERT INTO t VALUES (5, 'E', 5)");
    ASSERT_EQ(r.code, 36) << r.message;
    EXPECT_EQ(r.message.substr(0, r.message.find('\n')),
              "ORA-00036: maximum number of recursive SQL levels (32) exceeded");
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM log"), "0");
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM t"), "3");
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM t2"), "0");
}

// A trigger with compilation errors is created INVALID with ORA-24344, its
// errors kept with line and position; the table's DML then fails with
// ORA-04098 until the trigger is replaced, disabled or dropped.
TEST_F(Triggering, InvalidTriggerStopsTheTablesDml) {
    struct Case {
        const char* create;
        const char* errors;  // USER_ERRORS: line, position, text
    };
    const Case cases[] = {
        {"CREATE OR REPLACE TRIGGER bad BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n  :new.sal := no_such;\nEND;",
         "2,15,PLS-00201: identifier 'NO_SUCH' must be declared|2,3,PL/SQL: Statement ignored"},
        {"CREATE OR REPLACE TRIGGER bad AFTER INSERT ON t FOR EACH ROW\nBEGIN\n  :new.sal := 1;\nEND;",
         "2,3,ORA-04084: cannot change NEW values for this trigger type|2,3,PL/SQL: Statement ignored"},
        {"CREATE OR REPLACE TRIGGER bad BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n  :old.sal := 1;\nEND;",
         "2,3,ORA-04085: cannot change the value of an OLD reference variable|2,3,PL/SQL: Statement ignored"},
        {"CREATE OR REPLACE TRIGGER bad BEFORE INSERT ON t\nBEGIN\n  INSERT INTO log VALUES (1, :new.name);\nEND;",
         "2,30,ORA-04082: NEW or OLD references not allowed in table level triggers"},
        {"CREATE OR REPLACE TRIGGER bad BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n  INSERT INTO nowhere VALUES (1);\n"
         "END;",
         "2,15,PL/SQL: ORA-00942: table or view does not exist|2,3,PL/SQL: SQL Statement ignored"},
    };
    for (const auto& k : cases) {
        Result r = c.run(k.create);
        ASSERT_EQ(r.code, 0) << r.message;
        EXPECT_EQ(r.info, "ORA-24344: success with compilation error") << k.create;
        EXPECT_EQ(rowsOf(c, "SELECT line, position, text FROM user_errors WHERE name = 'BAD' ORDER BY sequence"),
                  k.errors)
            << k.create;
        EXPECT_EQ(c.value("SELECT status FROM user_objects WHERE object_name = 'BAD'"), "INVALID");
        Result d = c.run("INSERT INTO t VALUES (4, 'D', 1)");
        EXPECT_EQ(d.message, "ORA-04098: trigger 'SCOTT.BAD' is invalid and failed re-validation") << k.create;
    }
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM t"), "3");
    // Other events of the table are not stopped.
    EXPECT_EQ(c.run("DELETE FROM t WHERE id = 1").rowCount, 1u);
    c.ok("ALTER TRIGGER bad DISABLE");
    EXPECT_EQ(c.run("INSERT INTO t VALUES (4, 'D', 1)").rowCount, 1u);
    c.ok("ALTER TRIGGER bad ENABLE");
    c.ok("CREATE OR REPLACE TRIGGER bad BEFORE INSERT ON t FOR EACH ROW BEGIN :new.sal := 7; END;");
    EXPECT_EQ(c.value("SELECT status FROM user_objects WHERE object_name = 'BAD'"), "VALID");
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM user_errors"), "0");
    c.ok("INSERT INTO t VALUES (5, 'E', 1)");
    EXPECT_EQ(c.value("SELECT sal FROM t WHERE id = 5"), "7");
}

// ALTER TRIGGER ... COMPILE compiles again: a trigger whose table gained
// the column it names becomes valid.
TEST_F(Triggering, CompileAgainAfterTheTableChanged) {
    Result r = c.run("CREATE TRIGGER later BEFORE INSERT ON t FOR EACH ROW BEGIN :new.extra := 'x'; END;");
    EXPECT_EQ(r.info, "ORA-24344: success with compilation error");
    c.ok("ALTER TABLE t ADD (extra VARCHAR2(5))");
    r = c.run("ALTER TRIGGER later COMPILE");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(r.info, "");
    EXPECT_EQ(c.value("SELECT status FROM user_objects WHERE object_name = 'LATER'"), "VALID");
    c.ok("INSERT INTO t (id) VALUES (4)");
    EXPECT_EQ(c.value("SELECT extra FROM t WHERE id = 4"), "x");
}

}  // namespace
