// Database triggers through the OCI entry points: what CREATE TRIGGER keeps
// in the dictionary (the _TRIGGERS, _TRIGGER_COLS and _SOURCE views), the
// errors of malformed headers, DROP TRIGGER, and enabling and disabling one
// trigger or all of a table's.
#include <gtest/gtest.h>

#include "oci_client.h"

using namespace ocitest;

namespace {

// Rows of a query as "a,b|c,d".
std::string triggerRows(Connection& c, const std::string& sql) {
    Result r = c.ok(sql);
    std::string out;
    for (const auto& row : r.rows) {
        if (!out.empty()) out += "|";
        for (size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + row[i];
    }
    return out;
}

class Triggers : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
        c.ok("CREATE TABLE emp_hist (empno NUMBER, action VARCHAR2(10), sal NUMBER)");
    }
    Connection c;
};

TEST_F(Triggers, DefinitionIsKeptInTheDictionary) {
    Result r = c.run(
        "CREATE OR REPLACE TRIGGER emp_audit\n"
        "AFTER INSERT OR UPDATE OF sal, comm OR DELETE ON emp\n"
        "REFERENCING NEW AS n OLD AS o\n"
        "FOR EACH ROW\n"
        "WHEN (n.sal > 1000)\n"
        "BEGIN\n"
        "  INSERT INTO emp_hist VALUES (:n.empno, 'CHANGE', :n.sal);\n"
        "END;");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(r.info, "");
    EXPECT_EQ(r.functionCode, 59);
    EXPECT_EQ(triggerRows(c,
                          "SELECT trigger_name, trigger_type, triggering_event, table_owner, base_object_type, "
                          "table_name, referencing_names, when_clause, status, action_type "
                          "FROM user_triggers"),
              "EMP_AUDIT,AFTER EACH ROW,INSERT OR UPDATE OR DELETE,SCOTT,TABLE,EMP,"
              "REFERENCING NEW AS N OLD AS O,n.sal > 1000,ENABLED,PL/SQL");
    EXPECT_EQ(c.value("SELECT description FROM user_triggers"),
              "emp_audit\nAFTER INSERT OR UPDATE OF sal, comm OR DELETE ON emp\n"
              "REFERENCING NEW AS n OLD AS o\nFOR EACH ROW\n");
    EXPECT_EQ(c.value("SELECT trigger_body FROM all_triggers WHERE owner = 'SCOTT'"),
              "BEGIN\n  INSERT INTO emp_hist VALUES (:n.empno, 'CHANGE', :n.sal);\nEND;");
    EXPECT_EQ(triggerRows(c,
                          "SELECT trigger_owner, trigger_name, table_owner, table_name, column_name, column_list "
                          "FROM user_trigger_cols ORDER BY column_name"),
              "SCOTT,EMP_AUDIT,SCOTT,EMP,COMM,YES|SCOTT,EMP_AUDIT,SCOTT,EMP,SAL,YES");
    EXPECT_EQ(triggerRows(c, "SELECT type, line, text FROM user_source WHERE name = 'EMP_AUDIT' AND line IN (1, 8)"),
              "TRIGGER,1,TRIGGER emp_audit\n|TRIGGER,8,END;");
    EXPECT_EQ(triggerRows(c, "SELECT object_type, status FROM user_objects WHERE object_name = 'EMP_AUDIT'"),
              "TRIGGER,VALID");

    // A statement trigger; the defaults of REFERENCING.
    c.ok("CREATE TRIGGER emp_stmt BEFORE DELETE ON scott.emp BEGIN NULL; END;");
    EXPECT_EQ(triggerRows(c,
                          "SELECT trigger_type, triggering_event, referencing_names, when_clause "
                          "FROM all_triggers WHERE trigger_name = 'EMP_STMT'"),
              "BEFORE STATEMENT,DELETE,REFERENCING NEW AS NEW OLD AS OLD,<null>");

    // Replacing keeps one trigger; without OR REPLACE the name is taken.
    EXPECT_EQ(c.run("CREATE TRIGGER emp_stmt AFTER INSERT ON emp BEGIN NULL; END;").message,
              "ORA-04081: trigger 'EMP_STMT' already exists");
    c.ok("CREATE OR REPLACE TRIGGER emp_stmt AFTER INSERT ON emp BEGIN NULL; END;");
    EXPECT_EQ(
        triggerRows(c, "SELECT trigger_type, triggering_event FROM user_triggers WHERE trigger_name = 'EMP_STMT'"),
        "AFTER STATEMENT,INSERT");
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM user_objects WHERE object_type = 'TRIGGER'"), "2");
}

TEST_F(Triggers, MalformedDefinitionsAreRefused) {
    struct Case {
        const char* sql;
        const char* message;
    };
    const Case cases[] = {
        {"CREATE TRIGGER t BEFORE INSERT ON no_such_table BEGIN NULL; END;", "ORA-00942: table or view does not exist"},
        {"CREATE TRIGGER t BEFORE INSERT ON emp WHEN (1 = 1) BEGIN NULL; END;",
         "ORA-04077: WHEN clause cannot be used with table level triggers"},
        {"CREATE TRIGGER t BEFORE UPDATE OF no_col ON emp BEGIN NULL; END;", "ORA-00904: invalid column name"},
        {"CREATE TRIGGER t BEFORE INSERT ON emp", "ORA-04079: invalid trigger specification"},
        {"CREATE TRIGGER t BEFORE INSERT ON emp FOR EACH ROW NULL;", "ORA-04079: invalid trigger specification"},
        {"CREATE TRIGGER t BEFORE INSERT emp BEGIN NULL; END;", "ORA-00969: missing ON keyword"},
        {"CREATE TRIGGER t BEFORE INSERT ON emp REFERENCING FOR EACH ROW BEGIN NULL; END;",
         "ORA-04074: invalid REFERENCING name"},
        {"CREATE TRIGGER t BEFORE INSERT ON emp FOR EACH ROW WHEN (sal > 1 BEGIN NULL; END;",
         "ORA-00907: missing right parenthesis"},
        {"CREATE TRIGGER t BEFORE INSERT ON sys.dual BEGIN NULL; END;",
         "ORA-04089: cannot create triggers on objects owned by SYS"},
        {"CREATE TRIGGER t AFTER LOGON ON DATABASE BEGIN NULL; END;",
         "ORA-03001: unimplemented feature (A trigger on LOGON is not supported by the Orvix embedded instance)"},
    };
    for (const auto& k : cases) {
        Result r = c.run(k.sql);
        EXPECT_EQ(r.message.substr(0, r.message.find('\n')), k.message) << k.sql;
    }
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM user_triggers"), "0");
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM user_objects WHERE object_type = 'TRIGGER'"), "0");
}

TEST_F(Triggers, DropAndEnableDisable) {
    c.ok("CREATE TRIGGER t1 BEFORE INSERT ON emp FOR EACH ROW BEGIN NULL; END;");
    c.ok("CREATE TRIGGER t2 AFTER DELETE ON emp BEGIN NULL; END;");
    c.ok("CREATE TRIGGER t3 AFTER DELETE ON dept BEGIN NULL; END;");
    auto states = [&] { return triggerRows(c, "SELECT trigger_name, status FROM user_triggers ORDER BY 1"); };
    Result r = c.run("ALTER TRIGGER t1 DISABLE");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(r.functionCode, 60);
    EXPECT_EQ(states(), "T1,DISABLED|T2,ENABLED|T3,ENABLED");
    c.ok("ALTER TABLE scott.emp DISABLE ALL TRIGGERS");
    EXPECT_EQ(states(), "T1,DISABLED|T2,DISABLED|T3,ENABLED");
    // A replaced trigger keeps its state.
    c.ok("CREATE OR REPLACE TRIGGER t2 AFTER DELETE ON emp BEGIN NULL; END;");
    EXPECT_EQ(states(), "T1,DISABLED|T2,DISABLED|T3,ENABLED");
    c.ok("ALTER TRIGGER scott.t2 ENABLE");
    c.ok("ALTER TRIGGER t2 COMPILE");
    EXPECT_EQ(states(), "T1,DISABLED|T2,ENABLED|T3,ENABLED");
    c.ok("ALTER TABLE emp ENABLE ALL TRIGGERS");
    EXPECT_EQ(states(), "T1,ENABLED|T2,ENABLED|T3,ENABLED");
    EXPECT_EQ(c.run("ALTER TRIGGER nope ENABLE").message, "ORA-04080: trigger 'NOPE' does not exist");

    // With the table's triggers disabled none fires.
    c.ok("CREATE OR REPLACE TRIGGER t1 BEFORE UPDATE ON emp FOR EACH ROW BEGIN :new.sal := 0; END;");
    c.ok("ALTER TABLE emp DISABLE ALL TRIGGERS");
    EXPECT_EQ(c.run("UPDATE emp SET sal = sal + 1").rowCount, 14u);
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM emp WHERE sal = 0"), "0");
    c.ok("ALTER TABLE emp ENABLE ALL TRIGGERS");
    EXPECT_EQ(c.run("UPDATE emp SET sal = sal + 1").rowCount, 14u);
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM emp WHERE sal = 0"), "14");
    c.rollback();

    r = c.run("DROP TRIGGER t1");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(r.functionCode, 61);
    EXPECT_EQ(c.run("DROP TRIGGER t1").message, "ORA-04080: trigger 'T1' does not exist");
    EXPECT_EQ(states(), "T2,ENABLED|T3,ENABLED");
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM user_source WHERE name = 'T1'"), "0");

    // Dropping the table drops its triggers.
    c.ok("CREATE TABLE scratch (n NUMBER)");
    c.ok("CREATE TRIGGER t4 BEFORE UPDATE OF n ON scratch FOR EACH ROW BEGIN NULL; END;");
    c.ok("DROP TABLE scratch");
    EXPECT_EQ(states(), "T2,ENABLED|T3,ENABLED");
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM user_trigger_cols"), "0");
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM user_objects WHERE object_name = 'T4'"), "0");
}

TEST_F(Triggers, DroppedOwnerTakesItsTriggersOnOtherTables) {
    Connection sys;
    ASSERT_EQ(sys.logon("SYSTEM", "MANAGER"), OCI_SUCCESS) << sys.errorText();
    sys.ok("CREATE USER trig_owner IDENTIFIED BY pw");
    sys.ok(
        "CREATE TRIGGER trig_owner.watch_emp BEFORE UPDATE ON scott.emp FOR EACH ROW "
        "BEGIN :new.sal := 1; END;");
    EXPECT_EQ(c.run("UPDATE emp SET sal = sal").rowCount, 14u);
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM emp WHERE sal = 1"), "14");
    // Sessions write one at a time here: the transaction ends before another
    // session runs DDL.
    c.ok("ROLLBACK");
    sys.ok("DROP USER trig_owner CASCADE");
    EXPECT_EQ(c.run("UPDATE emp SET sal = sal").rowCount, 14u);
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM emp WHERE sal = 1"), "0");
    EXPECT_EQ(sys.value("SELECT COUNT(*) FROM dba_triggers WHERE table_name = 'EMP'"), "0");
}

}  // namespace
