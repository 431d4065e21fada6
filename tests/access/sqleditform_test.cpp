// The breakable SQL editor: runs its statement in the background on the
// caller's session, with the caller's variables, and breaks a long one off.
#include "dbtest.h"
#include "tsqleditform.h"
#include "tvariablesform.h"

#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orvix;
using orvix::test::TestInstance;

namespace {

std::unique_ptr<TOracleSession> threadSafeSession()
{
    TestInstance::ensure();
    auto session = std::make_unique<TOracleSession>();
    session->LogonUsername = QStringLiteral("scott");
    session->LogonPassword = QStringLiteral("TIGER");
    session->LogonDatabase = TestInstance::alias();
    session->setThreadSafe(true);
    session->LogOn();
    return session;
}

// Waits, with the event loop turning, until the dialog's run has ended.
bool waitForRun(TSQLEditForm &form, int ms = 20000)
{
    return QTest::qWaitFor([&] { return !form.Running(); }, ms);
}

} // namespace

TEST(SQLEditForm, RunsWithTheCallersVariablesAndGivesTextAndVariablesBack)
{
    auto session = threadSafeSession();
    TOracleQuery source;
    source.setSession(session.get());
    source.SQL << QStringLiteral("select ename from emp where deptno = :dept order by ename");
    source.DeclareVariable(QStringLiteral("dept"), otInteger);
    source.SetVariable(QStringLiteral("dept"), 10);

    TSQLEditForm form(source);
    EXPECT_EQ(form.SQLMemo->toPlainText(), source.SQL.join(QLatin1Char('\n')));
    form.show();
    form.ExecuteBtn->click();
    ASSERT_TRUE(waitForRun(form));
    EXPECT_EQ(form.LastErrorCode(), 0) << form.StatusLabel->text().toStdString();
    ASSERT_EQ(form.ResultGrid->rowCount(), 3);
    EXPECT_EQ(form.ResultGrid->item(0, 0)->text(), QStringLiteral("CLARK"));
    EXPECT_EQ(form.StatusLabel->text(), QStringLiteral("3 rows fetched"));

    // A variable changed in the editor and a new text stay with the dialog
    // until the caller takes them; the source is untouched.
    form.EditVariables = [](TVariablesForm &variables) {
        variables.VariablesGrid->item(0, 2)->setText(QStringLiteral("20"));
        variables.OKBtn->click();
        return variables.result();
    };
    form.VariablesBtn->click();
    form.SQLMemo->setPlainText(QStringLiteral("update emp set sal = sal where deptno = :dept"));
    form.ExecuteBtn->click();
    ASSERT_TRUE(waitForRun(form));
    EXPECT_EQ(form.StatusLabel->text(), QStringLiteral("Statement Processed, 5 rows processed"));
    form.OKBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Query().SQL,
              QStringList{QStringLiteral("update emp set sal = sal where deptno = :dept")});
    EXPECT_EQ(form.Query().GetVariable(QStringLiteral("dept")).toInt(), 20);
    EXPECT_EQ(source.GetVariable(QStringLiteral("dept")).toInt(), 10);
    session->Rollback();
}

TEST(SQLEditForm, ALongStatementIsBrokenOffWhileTheWindowStaysAlive)
{
    auto session = threadSafeSession();
    TOracleQuery source;
    source.setSession(session.get());
    source.SQL << QStringLiteral(
        "select count(*) from emp a, emp b, emp c, emp d, emp e, emp f, emp g, emp h");
    TSQLEditForm form(source);
    form.show();

    // A timer on the window's thread keeps firing while the statement runs.
    int ticks = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
    probe.start(10);
    form.ExecuteBtn->click();
    EXPECT_TRUE(form.Running());
    EXPECT_TRUE(form.BreakBtn->isEnabled());
    EXPECT_FALSE(form.ExecuteBtn->isEnabled());
    QTest::qWait(400);
    EXPECT_TRUE(form.Running()) << "the statement ended before it could be broken";
    EXPECT_GT(ticks, 10) << "the window's events stood still while the statement ran";

    QElapsedTimer clock;
    clock.start();
    form.BreakBtn->click();
    ASSERT_TRUE(waitForRun(form, 10000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(form.LastErrorCode(), 1013);
    EXPECT_TRUE(form.StatusLabel->text().contains(QStringLiteral("ORA-01013")))
        << form.StatusLabel->text().toStdString();
    EXPECT_TRUE(form.ExecuteBtn->isEnabled());

    // The session goes on.
    form.SQLMemo->setPlainText(QStringLiteral("select 42 from dual"));
    form.ExecuteBtn->click();
    ASSERT_TRUE(waitForRun(form));
    ASSERT_EQ(form.ResultGrid->rowCount(), 1);
    EXPECT_EQ(form.ResultGrid->item(0, 0)->text(), QStringLiteral("42"));

    // Cancelling while a statement runs breaks it off first.
    form.SQLMemo->setPlainText(source.SQL.join(QLatin1Char('\n')));
    form.ExecuteBtn->click();
    QTest::qWait(100);
    form.CancelBtn->click();
    EXPECT_FALSE(form.Query().ThreadIsRunning());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}
