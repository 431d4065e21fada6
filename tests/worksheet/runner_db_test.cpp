// Statements and scripts run the way the worksheet runs them, against the
// embedded instance: queries open the grid's dataset, other statements report
// their status, errors come back with the spot in the editor.
#include "dbtest.h"

#include "worksheet/sqlrunner.h"

#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"

#include <gtest/gtest.h>

using namespace orvix;
using orvix::test::TestInstance;

namespace {

// Splits the text into editor lines; the runner counts error lines and statement lines over this
// list.
QStringList lines(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// Each test gets a fresh, empty ws_run table and a runner on the test instance's session.
class RunnerDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = TestInstance::logOn();
        try {
            // Ignores the error when the table is not there yet.
            session->ExecSQL(QStringLiteral("drop table ws_run"));
        } catch (const EAccessError &) {
        }
        session->ExecSQL(QStringLiteral("create table ws_run (id number(9), name varchar2(20))"));
        runner = std::make_unique<TSqlRunner>(session.get());
    }

    // Counts through the runner's own session, so rows it has not yet committed are included.
    int count()
    {
        TOracleQuery q;
        q.setSession(session.get());
        q.SQL = QStringList{QStringLiteral("select count(*) from ws_run")};
        q.Execute();
        return q.FieldAsInteger(0);
    }

    std::unique_ptr<TOracleSession> session;
    std::unique_ptr<TSqlRunner> runner;
};

TEST_F(RunnerDb, QueryAfterCommentLinesOpensTheDataSet)
{
    const RunOutcome r = runner->RunSQL(
        lines("\n-- the clerks\nselect ename from emp where job = 'CLERK' order by ename"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.query);
    TOracleDataSet &ds = runner->DataSet();
    ASSERT_TRUE(ds.Active());
    // emp holds four clerks, and ordered by name ADAMS comes first. The leading blank and comment
    // lines do not stop the text from being taken as a query.
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.FieldAsString(0), QStringLiteral("ADAMS"));
}

TEST_F(RunnerDb, QueryBehindABlockCommentRunsAsStatementThenOpens)
{
    // Text starting with a block comment is not recognised as a query (see startsWithSelect), so
    // it is executed as a statement first, reporting code 4, and the dataset is opened afterwards.
    const RunOutcome r = runner->RunSQL(lines("/* all */ select deptno from dept"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(r.query);
    EXPECT_EQ(runner->DataSet().RecordCount(), 4);
}

TEST_F(RunnerDb, TrailingSemicolonIsRetriedAndReportsRows)
{
    const RunOutcome r = runner->RunSQL(
        lines("insert into ws_run\nselect empno, ename from emp where deptno = 10;  "));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Department 10 has three employees, so three rows go in, and the status uses statusText's
    // wording for code 3.
    EXPECT_EQ(r.status, QStringLiteral("3 Rows inserted"));
    EXPECT_EQ(count(), 3);
    const RunOutcome u = runner->RunSQL(lines("update ws_run set name = lower(name);"));
    EXPECT_EQ(u.status, QStringLiteral("3 Rows updated"));
}

TEST_F(RunnerDb, PlsqlBlockRunsWholeWithItsSemicolons)
{
    // Cut at its first ";" the block would fail to parse.
    const RunOutcome r =
        runner->RunSQL(lines("begin\n  dbms_output.put_line('a; b');\n  null;\nend;"));
    EXPECT_TRUE(r.ok) << r.message.toStdString();
}

TEST_F(RunnerDb, ErrorsComeBackWithTheirPosition)
{
    // A query whose leading comment lines the dataset never sees still
    // reports the line of the editor text.
    const RunOutcome q = runner->RunSQL(lines("-- one\n\nselect ename,\n       nosuch from emp"));
    EXPECT_FALSE(q.ok);
    EXPECT_EQ(q.errorCode, 904);
    EXPECT_EQ(q.errorLine, 4);
    EXPECT_EQ(q.errorColumn, 8);
    EXPECT_FALSE(runner->DataSet().Active());

    const RunOutcome u = runner->RunSQL(lines("update ws_run\n   set nosuch = 1"));
    EXPECT_FALSE(u.ok);
    EXPECT_EQ(u.errorCode, 904);
    EXPECT_EQ(u.errorLine, 2);
    EXPECT_EQ(u.errorColumn, 8);
    const QStringList log = TSqlRunner::LogLines(lines("update ws_run\n   set nosuch = 1"), u);
    ASSERT_EQ(log.size(), 3);
    // The log shows the first line, with "..." marking that more lines followed, then the ORA
    // error.
    EXPECT_EQ(log[0], QStringLiteral("update ws_run..."));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("ERROR :ORA-00904"))) << log[1].toStdString();
}

TEST_F(RunnerDb, ScriptStopsAtItsThirdStatementAndReportsTheSpot)
{
    const QStringList script = lines("insert into ws_run values (1, 'one');\n"
                                     "insert into ws_run values (2, 'two');\n"
                                     "-- the bad one\n"
                                     "update ws_run\n"
                                     "   set name = nosuch\n"
                                     " where id = 1;\n"
                                     "insert into ws_run values (3, 'three');\n");
    std::vector<int> seen;
    const ScriptOutcome stop =
        runner->RunScript(script, 0, true, [&](const ScriptStatement &s, const RunOutcome &) {
            seen.push_back(s.firstLine);
            return true;
        });
    EXPECT_TRUE(stop.errors);
    EXPECT_TRUE(stop.stopped);
    EXPECT_EQ(stop.run, 3);
    // The third statement starts at index 2, the comment line, since a comment is kept with the
    // statement that follows it.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(stop.failure.errorCode, 904);
    const int line = TSqlRunner::EditorErrorLine(stop.failed.firstLine, stop.failure);
    EXPECT_EQ(errorPositionText(line, stop.failure.errorColumn),
              QStringLiteral("Error @ Line 5, Col 15"));
    // Only the two inserts before the failing update ran.
    EXPECT_EQ(count(), 2);

    // Without stopping, the script goes on past the error.
    session->Rollback();
    // With stopping off, all four statements are run: the update fails and the last insert adds
    // row 3.
    const ScriptOutcome on = runner->RunScript(script, 0, false);
    EXPECT_TRUE(on.errors);
    EXPECT_FALSE(on.stopped);
    EXPECT_EQ(on.run, 4);
    EXPECT_EQ(count(), 3);
}

TEST_F(RunnerDb, ScriptFromTheCaretLineWithBlockAndUnterminatedTail)
{
    const QStringList script = lines("insert into ws_run values (9, 'skipped');\n"
                                     "begin\n"
                                     "  null;\n"
                                     "  dbms_output.put_line('x');\n"
                                     "end;\n"
                                     "/\n"
                                     "insert into ws_run values (5, 'five');\n"
                                     "insert into ws_run values (6, 'six')\n"
                                     "/\n"
                                     "delete from ws_run");
    const ScriptOutcome r = runner->RunScript(script, 1, true);
    EXPECT_FALSE(r.errors) << r.failure.message.toStdString();
    EXPECT_EQ(r.run, 3);
    EXPECT_EQ(r.unterminatedFrom, 9);
    EXPECT_EQ(count(), 2);
}

} // namespace
