// orvixdb sql, run as users run it: the orvixdb command with a script, its
// output and exit status, against a fresh embedded instance per test.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

class SqlRunnerTest : public ::testing::Test {
protected:
    static fs::path root() {
        static const fs::path r = [] {
            fs::path p = fs::temp_directory_path() / ("orvix-sqlrunner-test-" + std::to_string(getpid()));
            fs::remove_all(p);
            fs::create_directories(p / "template");
            const std::string command = "ORVIX_DB_DIR=" + (p / "template").string() + " " + ORVIXDB_TOOL +
                                        " create ORCL >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0) ADD_FAILURE() << "orvixdb create failed";
            std::atexit([] {
                std::error_code ec;
                fs::remove_all(fs::temp_directory_path() / ("orvix-sqlrunner-test-" + std::to_string(getpid())), ec);
            });
            return p;
        }();
        return r;
    }

    void SetUp() override {
        static int counter = 0;
        m_dir = root() / ("t" + std::to_string(++counter));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "db");
        fs::copy_file(root() / "template" / "orcl.odb", m_dir / "db" / "orcl.odb");
    }

    void write(const std::string& name, const std::string& text) {
        const fs::path path = m_dir / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    std::string read(const std::string& name) {
        std::ifstream in(m_dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs "orvixdb sql LOGON ARGS" in the test's folder, standard input
    // from /dev/null (no terminal).
    Outcome sql(const std::string& args, const std::string& logon = "SCOTT/TIGER") {
        const std::string command = "cd " + m_dir.string() + " && ORVIX_DB_DIR=" + (m_dir / "db").string() + " " +
                                    ORVIXDB_TOOL + " sql " + logon + " " + args + " </dev/null 2>&1";
        Outcome r;
        FILE* p = popen(command.c_str(), "r");
        if (!p) return r;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
        const int status = pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

    Outcome script(const std::string& text) {
        write("script.sql", text);
        return sql("@script");
    }

    fs::path m_dir;
};

TEST_F(SqlRunnerTest, QueryResultsAreAlignedColumnsWithHeadingsAndRowCounts) {
    Outcome r = script(
        "select deptno, dname, loc from dept order by deptno;\n"
        "select ename, comm from emp where empno in (7499, 7369) order by empno;\n"
        "select * from dept where deptno = 99;\n"
        "set feedback on\n"
        "select dname from dept where deptno = 10;\n"
        "select count(*) n from emp;\n"
        "select dummy, 'a long text' as value_with_long_name, 12345678901234 big from dual;\n"
        "set heading off\n"
        "select dname, deptno from dept where deptno = 20;\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output,
              "\n"
              "    DEPTNO DNAME          LOC\n"
              "---------- -------------- -------------\n"
              "        10 ACCOUNTING     NEW YORK\n"
              "        20 RESEARCH       DALLAS\n"
              "        30 SALES          CHICAGO\n"
              "        40 OPERATIONS     BOSTON\n"
              "\n"
              "\n"
              "ENAME            COMM\n"
              "---------- ----------\n"
              "SMITH\n"
              "ALLEN             300\n"
              "\n"
              "\n"
              "no rows selected\n"
              "\n"
              "\n"
              "DNAME\n"
              "--------------\n"
              "ACCOUNTING\n"
              "\n"
              "1 row selected.\n"
              "\n"
              "\n"
              "         N\n"
              "----------\n"
              "        14\n"
              "\n"
              "1 row selected.\n"
              "\n"
              "\n"
              "D VALUE_WITH_        BIG\n"
              "- ----------- ----------\n"
              "X a long text 1.2346E+13\n"
              "\n"
              "1 row selected.\n"
              "\n"
              "\n"
              "RESEARCH               20\n"
              "\n"
              "1 row selected.\n"
              "\n");
}

TEST_F(SqlRunnerTest, PagesAndLineSizeRepeatHeadingsAndWrapRecords) {
    Outcome r = script(
        "set pagesize 6\n"
        "select deptno, dname from dept order by deptno;\n"
        "set pagesize 0\n"
        "select deptno from dept where deptno < 30 order by deptno;\n"
        "set pagesize 14 linesize 20\n"
        "select deptno, dname from dept where deptno = 10;\n");
    EXPECT_EQ(r.output,
              "\n"
              "    DEPTNO DNAME\n"
              "---------- --------------\n"
              "        10 ACCOUNTING\n"
              "        20 RESEARCH\n"
              "        30 SALES\n"
              "\n"
              "    DEPTNO DNAME\n"
              "---------- --------------\n"
              "        40 OPERATIONS\n"
              "\n"
              "        10\n"
              "        20\n"
              "\n"
              "\n"
              "    DEPTNO\n"
              "----------\n"
              "DNAME\n"
              "--------------\n"
              "        10\n"
              "ACCOUNTING\n"
              "\n");
}

TEST_F(SqlRunnerTest, StatementsEndAtSemicolonOrSlashOutsideLiteralsAndComments) {
    Outcome r = script(
        "create table notes (id number(3), body varchar2(60));\n"
        "insert into notes values (1, 'first; still;\n"
        "the same literal;')\n"
        ";\n"
        "/* a comment; spanning\n"
        "   two lines; */\n"
        "insert into notes -- a comment; with a semicolon\n"
        "/* a comment inside;\n"
        "   the statement; */ values (2, 'two') /* trailing; */;\n"
        "insert into notes\n"
        "values (3, 'three')\n"
        "/\n"
        "set serveroutput on\n"
        "begin\n"
        "  dbms_output.put_line('in a block;');\n"
        "  dbms_output.put_line('/');\n"
        "end;\n"
        "/\n"
        "select id, body from notes order by id;\n");
    EXPECT_EQ(r.output,
              "\n"
              "Table created.\n"
              "\n"
              "\n"
              "1 row created.\n"
              "\n"
              "\n"
              "1 row created.\n"
              "\n"
              "\n"
              "1 row created.\n"
              "\n"
              "in a block;\n"
              "/\n"
              "\n"
              "PL/SQL procedure successfully completed.\n"
              "\n"
              "\n"
              "        ID BODY\n"
              "---------- ------------------------------------------------------------\n"
              "         1 first; still;\n"
              "           the same literal;\n"
              "         2 two\n"
              "         3 three\n"
              "\n");
}

TEST_F(SqlRunnerTest, BlankLineOrDotKeepsTheStatementForSlashWhichRunsTheBufferAgain) {
    Outcome r = script(
        "create table c (n number);\n"
        "insert into c values (1)\n"
        "\n"
        "prompt not run yet\n"
        "/\n"
        "insert into c values (2)\n"
        ".\n"
        "/\n"
        "/\n"
        "select count(*) from c;\n");
    EXPECT_EQ(r.output,
              "\nTable created.\n\n"
              "not run yet\n"
              "\n1 row created.\n\n"
              "\n1 row created.\n\n"
              "\n1 row created.\n\n"
              "\n  COUNT(*)\n----------\n         3\n\n");
}

TEST_F(SqlRunnerTest, UnknownCommandsAreReportedAndSkippedNeverRunAsSql) {
    Outcome r = script(
        "create table keep_me (n number);\n"
        "frobnicate drop table keep_me;\n"
        "xyz\n"
        "REM drop table keep_me;\n"
        "remark drop table keep_me;\n"
        "-- drop table keep_me;\n"
        "set feedback off\n"
        "set nosuchoption on\n"
        "select count(*) from keep_me;\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output,
              "\nTable created.\n\n"
              "SP2-0734: unknown command beginning \"frobnicate...\" - rest of line ignored.\n"
              "SP2-0734: unknown command beginning \"xyz\" - rest of line ignored.\n"
              "SP2-0158: unknown SET option \"nosuchoption\"\n"
              "\n  COUNT(*)\n----------\n         0\n\n");
}

TEST_F(SqlRunnerTest, SubstitutionVariables) {
    Outcome r = script(
        "define tab = dept\n"
        "define col = \"dname\"\n"
        "select &col from &tab where deptno = 10;\n"
        "set verify off\n"
        "define n = 2\n"
        "select &col from &tab. where deptno = &n.0;\n"
        "prompt &tab.s are &&tab.\n"
        "undefine tab\n"
        "select * from &tab;\n"
        "prompt after\n"
        "define n\n"
        "define nosuch\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output,
              "old   1: select &col from &tab where deptno = 10\n"
              "new   1: select dname from dept where deptno = 10\n"
              "\nDNAME\n--------------\nACCOUNTING\n\n"
              "\nDNAME\n--------------\nRESEARCH\n\n"
              "depts are dept\n"
              "Error: substitution variable \"tab\" has no value and there is no terminal to ask on; statement "
              "not run.\n"
              "\n"
              "after\n"
              "DEFINE N               = \"2\" (CHAR)\n"
              "SP2-0135: symbol nosuch is UNDEFINED\n");
}

TEST_F(SqlRunnerTest, WheneverSqlErrorExitStopsTheScriptWithItsExitStatus) {
    struct Case {
        const char* whenever;
        int status;
        int rowsKept;  // rows of the insert before the failure, seen afterwards
    };
    const Case cases[] = {
        {"whenever sqlerror exit failure", 1, 1},
        {"whenever sqlerror exit sql.sqlcode", 942 % 256, 1},
        {"whenever sqlerror exit 7 rollback", 7, 0},
        {"whenever sqlerror exit success commit", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whenever);
        SetUp();
        Outcome r = script(std::string("create table w (n number);\n") + c.whenever +
                       "\ninsert into w values (1);\n"
                       "select * from no_such_table;\n"
                       "insert into w values (2);\n"
                       "prompt not reached\n");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.output.find("not reached"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("select * from no_such_table\n"
                                "              *\n"
                                "ERROR at line 4:\n"
                                "ORA-00942: table or view does not exist\n"),
                  std::string::npos)
            << r.output;
        write("count.sql", "set feedback off heading off pagesize 0\nselect count(*) from w;\n");
        Outcome count = sql("@count");
        EXPECT_EQ(count.output, "         " + std::to_string(c.rowsKept) + "\n\n");
    }
}

TEST_F(SqlRunnerTest, ErrorsWithoutWheneverLetTheScriptGoOn) {
    Outcome r = script(
        "whenever sqlerror exit failure\n"
        "whenever sqlerror continue\n"
        "insert into dept values (10, 'DUPLICATE', 'X');\n"
        "select\n"
        "  nosuchcolumn from dual;\n"
        "prompt reached\n"
        "exit 3\n"
        "prompt not reached\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.output.find("ERROR at line 3:\nORA-00001: unique constraint"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("  nosuchcolumn from dual\n  *\nERROR at line 5:\nORA-00904"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("reached\n"), std::string::npos);
    EXPECT_EQ(r.output.find("not reached"), std::string::npos);
}

TEST_F(SqlRunnerTest, LogonFailureExitsWithNonZeroStatus) {
    write("script.sql", "prompt not reached\n");
    Outcome r = sql("@script", "SCOTT/WRONG");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.output, "ERROR:\nORA-01017: invalid username/password; logon denied\n\n");
}

// An installation in several files: a user, then tables with constraints,
// comments, sequences, views and data, some files calling others with @
// (relative to the current folder) and @@ (relative to the calling file).
TEST_F(SqlRunnerTest, MultiFileInstallationScriptLeavesTheSchemaComplete) {
    write("install/install.sql",
          "REM Installs the order application\n"
          "set echo off feedback off\n"
          "whenever sqlerror exit failure rollback\n"
          "define app_user = ORDERS\n"
          "connect SYSTEM/MANAGER\n"
          "@@user &app_user\n"
          "connect &app_user/secret\n"
          "@@tables/all\n"
          "@@views.sql\n"
          "@install/data\n"
          "commit;\n"
          "prompt Installation complete.\n"
          "exit\n");
    write("install/user.sql",
          "create user &1 identified by secret;\n"
          "grant connect, resource to &1;\n");
    write("install/tables/all.sql",
          "@@customers\n"
          "@@orders.sql\n");
    write("install/tables/customers.sql",
          "create table customers (\n"
          "  id    number(6) constraint customers_pk primary key,\n"
          "  name  varchar2(40) not null,\n"
          "  email varchar2(60) constraint customers_email_uk unique\n"
          ");\n"
          "comment on table customers is 'People who order; one row each';\n"
          "comment on column customers.email is 'Where we write to';\n"
          "create sequence customers_seq start with 100 increment by 1;\n");
    write("install/tables/orders.sql",
          "create table orders (\n"
          "  id          number(8) primary key,\n"
          "  customer_id number(6) not null references customers (id),\n"
          "  amount      number(10,2) check (amount >= 0),\n"
          "  ordered     date default sysdate\n"
          ")\n"
          "/\n"
          "create index orders_customer_ix on orders (customer_id);\n"
          "create sequence orders_seq;\n");
    write("install/views.sql",
          "create or replace view customer_totals as\n"
          "select c.name, sum(o.amount) total\n"
          "  from customers c, orders o\n"
          " where o.customer_id = c.id\n"
          " group by c.name;\n");
    write("install/data.sql",
          "insert into customers values (customers_seq.nextval, 'Ada', 'ada@example.com');\n"
          "insert into customers values (customers_seq.nextval, 'Bob', null);\n"
          "insert into orders values (orders_seq.nextval, 100, 12.50, sysdate);\n"
          "insert into orders values (orders_seq.nextval, 100, 7.5, sysdate);\n"
          "insert into orders values (orders_seq.nextval, 101, 3, sysdate);\n");
    Outcome r = sql("@install/install.sql");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output,
              "Connected.\n"
              "old   1: create user &1 identified by secret\n"
              "new   1: create user ORDERS identified by secret\n"
              "old   1: grant connect, resource to &1\n"
              "new   1: grant connect, resource to ORDERS\n"
              "Connected.\n"
              "Installation complete.\n");

    write("check.sql",
          "set pagesize 100 linesize 120 feedback off\n"
          "select table_name from user_tables order by 1;\n"
          "select constraint_type, count(*) n from user_constraints group by constraint_type order by 1;\n"
          "select sequence_name from user_sequences order by 1;\n"
          "select table_name, comments from user_tab_comments where comments is not null;\n"
          "select column_name, comments from user_col_comments where comments is not null;\n"
          "select index_name from user_indexes where index_name = 'ORDERS_CUSTOMER_IX';\n"
          "select * from customer_totals order by name;\n"
          "describe customers\n");
    Outcome check = sql("@check", "ORDERS/secret");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.output,
              "\nTABLE_NAME\n------------------------------\nCUSTOMERS\nORDERS\n\n"
              "\nC          N\n- ----------\nC          3\nP          2\nR          1\nU          1\n\n"
              "\nSEQUENCE_NAME\n------------------------------\nCUSTOMERS_SEQ\nORDERS_SEQ\n\n"
              // COMMENTS is 4000 wide: cut to the line size, it takes a line of its own.
              "\nTABLE_NAME\n------------------------------\nCOMMENTS\n" + std::string(120, '-') +
                  "\nCUSTOMERS\nPeople who order; one row each\n\n"
                  "\nCOLUMN_NAME\n------------------------------\nCOMMENTS\n" +
                  std::string(120, '-') + "\nEMAIL\nWhere we write to\n\n"
              "\nINDEX_NAME\n------------------------------\nORDERS_CUSTOMER_IX\n\n"
              "\nNAME                                          TOTAL\n"
              "---------------------------------------- ----------\n"
              "Ada                                              20\n"
              "Bob                                               3\n\n"
              " Name                                      Null?    Type\n"
              " ----------------------------------------- -------- ----------------------------\n"
              " ID                                        NOT NULL NUMBER(6)\n"
              " NAME                                      NOT NULL VARCHAR2(40)\n"
              " EMAIL                                              VARCHAR2(60)\n"
              "\n");
}

TEST_F(SqlRunnerTest, EchoSpoolServerOutputAndScriptArguments) {
    write("sub/child.sql", "prompt child of &1 and &2\n");
    Outcome r = script(
        "set echo on\n"
        "spool result\n"
        "select dname\n"
        "  from dept where deptno = 40;\n"
        "set serveroutput on\n"
        "begin\n"
        "  dbms_output.put_line('line one');\n"
        "  dbms_output.put_line('line two');\n"
        "end;\n"
        "/\n"
        "spool off\n"
        "set echo off\n"
        "@sub/child alpha \"b c\"\n");
    const std::string spooled =
        "SQL> select dname\n"
        "  2    from dept where deptno = 40;\n"
        "\nDNAME\n--------------\nOPERATIONS\n\n"
        "SQL> set serveroutput on\n"
        "SQL> begin\n"
        "  2    dbms_output.put_line('line one');\n"
        "  3    dbms_output.put_line('line two');\n"
        "  4  end;\n"
        "  5  /\n"
        "line one\n"
        "line two\n"
        "\nPL/SQL procedure successfully completed.\n\n"
        "SQL> spool off\n";
    EXPECT_EQ(r.output, "SQL> spool result\n" + spooled + "SQL> set echo off\nchild of alpha and b c\n");
    EXPECT_EQ(read("result.lst"), spooled);
}

TEST_F(SqlRunnerTest, MissingScriptsAndRunawayNestingAreReported) {
    write("loop.sql", "@@loop\n");
    Outcome r = script("@nosuch\n@@loop\nprompt still here\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("SP2-0310: unable to open file \"nosuch.sql\""), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("may only be nested to a depth of 20"), std::string::npos);
    EXPECT_NE(r.output.find("still here\n"), std::string::npos);
}

}  // namespace
