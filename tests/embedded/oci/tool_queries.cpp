/*
 * Builds one SYSTEM session per test program on a fresh instance that holds an application schema,
 * and checks tables of window queries against it. toolQuerySession makes the instance directory
 * and runs the SYSTEM setup. It then runs the APP setup in a second session, then the SYSTEM
 * statements that name APP's objects, and keeps the SYSTEM connection in a function-local static.
 * checkToolQueries runs each query on that shared session, compares the described column names
 * with the expected list once its blanks are normalised, and checks a lower bound on the row
 * count.
 */
#include "tool_queries.h"

#include <gtest/gtest.h>

#include <memory>

namespace ocitest {

namespace {

// Run as SYSTEM, then as APP: the objects a user of the tool typically has.
const char* const kSystemSetup[] = {
    "CREATE USER app IDENTIFIED BY APP DEFAULT TABLESPACE users TEMPORARY TABLESPACE temp "
    "QUOTA UNLIMITED ON users",
    "GRANT CONNECT, RESOURCE TO app",
    "CREATE ROLE app_reader",
};

// Statements run in order: DEPT2 before EMP2's foreign key to it, tables before the indexes, view,
// synonym and grants on them, and the type before the object table built on it.
const char* const kAppSetup[] = {
    "CREATE TABLE dept2 (deptno NUMBER(2) CONSTRAINT pk_dept2 PRIMARY KEY, "
    "dname VARCHAR2(14) NOT NULL CONSTRAINT uq_dname UNIQUE, "
    "budget NUMBER(10,2) DEFAULT 0 CONSTRAINT ck_budget CHECK (budget >= 0), loc VARCHAR2(13)) "
    "PCTFREE 20 STORAGE (INITIAL 64K NEXT 32K PCTINCREASE 0)",
    "CREATE TABLE emp2 (empno NUMBER(4) CONSTRAINT pk_emp2 PRIMARY KEY, ename VARCHAR2(10), "
    "hired DATE DEFAULT SYSDATE, sal NUMBER(7,2), "
    "deptno NUMBER(2) CONSTRAINT fk_emp2_dept REFERENCES dept2 ON DELETE CASCADE, mgr NUMBER(4), "
    "CONSTRAINT fk_mgr FOREIGN KEY (mgr) REFERENCES emp2 (empno) ON DELETE SET NULL)",
    "CREATE TABLE codes (code VARCHAR2(5) CONSTRAINT pk_codes PRIMARY KEY, text VARCHAR2(40)) "
    "ORGANIZATION INDEX",
    "ALTER TABLE codes ADD CONSTRAINT sysx_code_ck CHECK (code = UPPER(code))",
    "CREATE INDEX emp2_dept_ix ON emp2 (deptno, mgr)",
    "CREATE UNIQUE INDEX emp2_name_ux ON emp2 (ename)",
    "COMMENT ON TABLE dept2 IS 'Departments'",
    "COMMENT ON COLUMN dept2.budget IS 'Yearly budget'",
    "CREATE SEQUENCE emp2_seq START WITH 100 INCREMENT BY 10 MAXVALUE 9999 CYCLE CACHE 5",
    "CREATE VIEW dept2_v AS SELECT deptno, dname FROM dept2",
    "CREATE SYNONYM d2 FOR dept2",
    "INSERT INTO dept2 (deptno, dname, budget, loc) VALUES (10, 'ACCOUNTING', 1000, 'NEW YORK')",
    "INSERT INTO dept2 (deptno, dname, budget, loc) VALUES (20, 'RESEARCH', 2000, 'DALLAS')",
    "INSERT INTO emp2 (empno, ename, sal, deptno, mgr) VALUES (7839, 'KING', 5000, 10, NULL)",
    "INSERT INTO emp2 (empno, ename, sal, deptno, mgr) VALUES (7566, 'JONES', 2975, 20, 7839)",
    "COMMIT",
    "GRANT SELECT, UPDATE ON dept2 TO scott WITH GRANT OPTION",
    "GRANT SELECT ON dept2_v TO PUBLIC",
    "GRANT SELECT ON emp2 TO app_reader",
    "CREATE TABLE sales (id NUMBER(6), sold DATE) PARTITION BY RANGE (sold) "
    "(PARTITION p1999 VALUES LESS THAN (TO_DATE('2000-01-01', 'YYYY-MM-DD')), "
    "PARTITION pmax VALUES LESS THAN (MAXVALUE))",
    "CREATE TYPE point_t AS OBJECT (x NUMBER, y NUMBER)",
    "CREATE TABLE points OF point_t",
    "CREATE TABLE lookups (code VARCHAR2(5)) CACHE",
};

// Runs only after the APP setup, since both statements name APP's tables.
const char* const kSystemAfter[] = {
    "CREATE PUBLIC SYNONYM app_dept FOR app.dept2",
    "ANALYZE TABLE app.emp2 COMPUTE STATISTICS",
};

void runAll(Connection& c, const char* const* first, const char* const* last) {
    for (; first != last; ++first) {
        Result r = c.run(*first);
        // A failing statement is recorded without stopping the loop, so the rest of the fixture
        // still runs.
        if (r.rc != OCI_SUCCESS && r.rc != OCI_SUCCESS_WITH_INFO)
            ADD_FAILURE() << "fixture statement failed: " << *first << "\n" << r.message;
    }
}

std::string joined(const std::vector<Column>& cols) {
    std::string out;
    // Joins the described names with commas and no blanks, the form withoutBlanks gives the
    // expected list.
    for (const auto& c : cols) out += (out.empty() ? "" : ",") + c.name;
    return out;
}

// The expected list with the blanks around its names removed; a name may
// itself hold blanks (a quoted alias such as "Quota (Bytes)").
std::string withoutBlanks(const char* text) {
    std::string out, name;
    // Trims blanks and newlines from both ends only, so "User Name, User ID" gives "User Name,User
    // ID"; a name of only blanks adds nothing.
    auto flush = [&] {
        size_t b = name.find_first_not_of(" \n"), e = name.find_last_not_of(" \n");
        out += b == std::string::npos ? "" : name.substr(b, e - b + 1);
        name.clear();
    };
    for (const char* p = text; *p; ++p) {
        if (*p == ',') {
            flush();
            out += ',';
        } else {
            name += *p;
        }
    }
    flush();
    return out;
}

}  // namespace

Connection& toolQuerySession() {
    // The lambda runs on the first call only; later calls return the same connection, so all tests
    // share its session state.
    static std::unique_ptr<Connection> system = [] {
        freshInstanceDirectory();
        auto c = std::make_unique<Connection>();
        if (c->logon("SYSTEM", "MANAGER") != OCI_SUCCESS) ADD_FAILURE() << c->errorText();
        runAll(*c, std::begin(kSystemSetup), std::end(kSystemSetup));
        Connection app;
        // APP can log on only after kSystemSetup has created the user; its session ends before the
        // SYSTEM statements that follow.
        if (app.logon("APP", "APP") != OCI_SUCCESS) ADD_FAILURE() << app.errorText();
        runAll(app, std::begin(kAppSetup), std::end(kAppSetup));
        app.logoff();
        runAll(*c, std::begin(kSystemAfter), std::end(kSystemAfter));
        return c;
    }();
    return *system;
}

void checkToolQueries(const std::vector<ToolQuery>& queries) {
    Connection& system = toolQuerySession();
    for (const ToolQuery& q : queries) {
        SCOPED_TRACE(q.label);
        Result r = system.run(q.sql);
        // No data is accepted because many queries expect zero rows; a failed run skips both
        // checks for that query only.
        if (r.rc != OCI_SUCCESS && r.rc != OCI_NO_DATA && r.rc != OCI_SUCCESS_WITH_INFO) {
            ADD_FAILURE() << q.label << ": " << r.message << "\n  " << q.sql;
            continue;
        }
        if (q.columns) {
            EXPECT_EQ(joined(r.columns), withoutBlanks(q.columns)) << q.label << "\n  " << q.sql;
        }
        // A lower bound, so rows of other schemas, or objects added by other tests, do not fail
        // it.
        EXPECT_GE(static_cast<int>(r.rows.size()), q.minRows) << q.label << "\n  " << q.sql;
    }
}

}  // namespace ocitest
