// The worksheet's statement tools as a user reaches them: a long run that
// leaves the window alive, the breakable editor, bind variables set in the
// variables editor, and the parse check.
#include "dbtest.h"
#include "shellfixture.h"

#include "worksheet/tsql_form.h"

#include "editor/colormemo.h"
#include "orvix/access/datasetmodel.h"
#include "orvix/access/logonhistory.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclelogon.h"
#include "orvix/access/oraclequery.h"
#include "shell/helptexts.h"
#include "shell/radiogroup.h"
#include "shell/tmemo_form.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"
#include "tsqleditform.h"
#include "tvariablesform.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvix;
using orvix::test::TestInstance;

namespace {

// A long statement that ends by itself (most of a second on the embedded
// instance), and one that would run for minutes.
const QString EndlessQuery = QStringLiteral(
    "select count(*) from emp a, emp b, emp c, emp d, emp e, emp f, emp g, emp h\n"
    " where a.empno + b.empno + c.empno + d.empno + e.empno + f.empno + g.empno > 0");
// Six copies of emp joined with no join condition; the test below expects a count of 7529536,
// which is 14^6, so every combination of the 14 rows passed the filter. EndlessQuery adds two more
// copies, making 14^8 combinations, which is why it is kept running only until the break.
const QString LongQuery =
    QStringLiteral("select count(*) from emp a, emp b, emp c, emp d, emp e, emp f\n"
                   " where a.empno + b.empno + c.empno + d.empno + e.empno + f.empno > 0");

// Fixture with a worksheet on its own scott session. The form's question, message and editor hooks
// are replaced by lambdas, so no modal dialog blocks the test, and what the form would have shown
// is collected in questions and messages.
class WorksheetTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes sure the embedded test database exists before any logon; the other tests that do
        // not use this fixture call it themselves.
        TestInstance::ensure();
        // Like the program's main session: calls from two threads are serialised.
        session = std::make_unique<TOracleSession>();
        session->LogonUsername = QStringLiteral("scott");
        session->LogonPassword = QStringLiteral("TIGER");
        session->LogonDatabase = TestInstance::alias();
        session->setThreadSafe(true);
        // Logs on before the table work below, because ExecSQL runs on this session.
        session->LogOn();
        // The table is left over from an earlier run only sometimes, so a failed drop is expected
        // and ignored.
        try {
            session->ExecSQL(QStringLiteral("drop table ws_tools"));
        } catch (const EAccessError &) {
        }
        // A fresh copy of emp that the tests may update or delete from without touching emp, which
        // the long queries and plan tests read.
        session->ExecSQL(
            QStringLiteral("create table ws_tools as select empno, ename, deptno, sal from emp"));
        session->Commit();
        // The form shares this session rather than opening its own, so the fixture's ExecSQL,
        // Rollback and row counts see the same transaction the worksheet uses.
        form = std::make_unique<TSQL_Form>(session.get());
        // Every yes/no question is answered yes and recorded, so a test can count how many were
        // asked.
        form->AskYesNo = [this](const QString &q) {
            questions << q;
            return true;
        };
        form->ShowMessage = [this](const QString &m) { messages << m; };
        form->show();
        // ASSERT here ends the test early if the window never appears, since the later clicks and
        // size checks need a mapped widget.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Clears the collected messages first, so each check after run() sees only what this statement
    // produced. The click returns once the statement has finished; the long-run test shows the
    // window's events keep being served during that wait.
    void run(const QString &text)
    {
        messages.clear();
        form->ColorMemo1->setPlainText(text);
        form->BitBtn1->click();
    }

    // Sets the values of the variables editor's rows by name, as integers.
    void editVariables(const QMap<QString, QString> &values)
    {
        // The hook receives the editor in place of a modal dialog. Rows are read as name in column
        // 0, type combo in column 1 and value in column 2. Each row's value is saved in seenValues
        // before any change, so a test can see what a previous block left there.
        form->EditVariables = [this, values](TVariablesForm &editor) {
            seenTitle = editor.windowTitle();
            seenValues.clear();
            QTableWidget *grid = editor.VariablesGrid;
            for (int row = 0; row < grid->rowCount(); ++row) {
                const QString name = grid->item(row, 0)->text();
                seenValues[name] = grid->item(row, 2)->text();
                // Rows not named in values keep their type and value; editVariables({}) therefore
                // only records what the editor shows.
                if (!values.contains(name))
                    continue;
                auto *type = qobject_cast<QComboBox *>(grid->cellWidget(row, 1));
                // Forces the integer type so that, for example, "20" binds as a number and the
                // block's ":dept + 10" gives 30.
                type->setCurrentIndex(type->findData(otInteger));
                grid->item(row, 2)->setText(values.value(name));
            }
            // OK must be clicked before result() is returned, otherwise the form would see a
            // rejected dialog and keep the old variables.
            editor.OKBtn->click();
            return editor.result();
        };
        // Opens the variables editor for the statement currently in ColorMemo1, which goes through
        // the hook set above.
        form->SpeedButton18->click();
    }

    std::unique_ptr<TOracleSession> session;
    std::unique_ptr<TSQL_Form> form;
    // questions collects AskYesNo texts; messages collects ShowMessage texts and is cleared by
    // run().
    QStringList questions, messages;
    // seenTitle and seenValues are filled by the last editVariables call; names are keyed as the
    // editor shows them, such as ":DEPT".
    QString seenTitle;
    QMap<QString, QString> seenValues;
};

TEST_F(WorksheetTools, ALongRunLeavesTheWindowRepainting)
{
    // A timer of the window's thread measures how long its events stand still.
    QElapsedTimer clock;
    // last starts at 0 to match clock.start(), so the first gap counts the time before the first
    // tick.
    qint64 last = 0, longestGap = 0;
    int ticks = 0;
    QTimer probe;
    // The lambda runs on the window's thread, so it ticks only while that thread is processing
    // events. A blocked run would show up as one long gap.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
        ++ticks;
    });
    // The 10 ms interval is started before the clock, so ticks can only fire once run() lets the
    // event loop turn.
    probe.start(10);
    clock.start();
    run(LongQuery);
    const qint64 runMs = clock.elapsed();
    probe.stop();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // A single row holding the count shows the run had completed by the time run() returned.
    ASSERT_EQ(form->DataSource1->rowCount(), 1);
    EXPECT_EQ(form->DataSource1->data(form->DataSource1->index(0, 0)).toString(),
              QStringLiteral("7529536"));
    // Printed rather than asserted so the actual timings show up in the log when the bounds below
    // fail.
    std::printf("long run: %lld ms, %d probe ticks, longest stand-still %lld ms\n",
                static_cast<long long>(runMs),
                ticks,
                static_cast<long long>(longestGap));
    // Far from the run's length: the window's events went on while it ran.
    EXPECT_GT(ticks, 10);
    // No single pause may exceed a quarter of the run: a 800 ms run allows gaps up to 199 ms.
    EXPECT_LT(longestGap * 4, runMs);
}

// The breakable editor is opened through the ExecSQLEditor hook. Inside the hook, the endless
// query is started, interrupted, and then replaced by a block that sets a bind variable. The
// edited text and that variable are then expected back in the worksheet.
TEST_F(WorksheetTools, TheBreakableEditorBreaksALongStatementAndGivesItsTextBack)
{
    form->ColorMemo1->setPlainText(EndlessQuery);
    QString title;
    int errorCode = -1;
    QString status;
    form->ExecSQLEditor = [&](TSQLEditForm &editor) {
        title = editor.windowTitle();
        EXPECT_EQ(editor.SQLMemo->toPlainText(), EndlessQuery);
        editor.ExecuteBtn->click();
        // Waits long enough for the statement to have reached the server, so the break interrupts
        // a running call rather than one not yet started.
        QTest::qWait(300);
        EXPECT_TRUE(editor.Running());
        editor.BreakBtn->click();
        // Allows up to 10 s for the break to end the call; qWaitFor keeps events flowing so the
        // editor can see the run end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.Running(); }, 10000));
        // Both values are read inside the hook, because the editor is gone once the hook returns.
        errorCode = editor.LastErrorCode();
        status = editor.StatusLabel->text();
        // A block that sets a variable, run in the editor and kept.
        editor.SQLMemo->setPlainText(QStringLiteral("begin\n  :total := 6 * 7;\nend;"));
        // Declares the bind before running, so the block's assignment to :total has a variable to
        // write to.
        editor.Query().DeclareVariable(QStringLiteral("total"), otInteger);
        editor.ExecuteBtn->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.Running(); }, 10000));
        EXPECT_EQ(editor.LastErrorCode(), 0) << editor.StatusLabel->text().toStdString();
        // Accepting hands the editor's text and its variables back to the worksheet.
        editor.OKBtn->click();
        return editor.result();
    };
    form->SpeedButton29->click();
    EXPECT_EQ(title, QStringLiteral("Breakable Query Editor"));
    // 1013 is the Oracle error for a call cancelled by the user, which is what the break produces.
    EXPECT_EQ(errorCode, 1013);
    EXPECT_TRUE(status.contains(QStringLiteral("ORA-01013"))) << status.toStdString();
    EXPECT_EQ(form->ColorMemo1->toPlainText(), QStringLiteral("begin\n  :total := 6 * 7;\nend;"));
    // The variable and the value the block gave it are the worksheet's now.
    EXPECT_EQ(form->Runner().Statement().GetVariable(QStringLiteral("total")).toInt(), 42);

    // Cancel keeps the worksheet as it was.
    form->ExecSQLEditor = [](TSQLEditForm &editor) {
        // Changes the text and then cancels, so the check below proves a rejected editor leaves
        // ColorMemo1 unchanged.
        editor.SQLMemo->setPlainText(QStringLiteral("select 1 from dual"));
        editor.CancelBtn->click();
        return editor.result();
    };
    form->SpeedButton29->click();
    EXPECT_EQ(form->ColorMemo1->toPlainText(), QStringLiteral("begin\n  :total := 6 * 7;\nend;"));
}

// The variables are set once in the editor and then reused by a query, an update, a statement that
// does not use them, and a block that changes them. Clearing the window drops them again.
TEST_F(WorksheetTools, VariablesFromTheEditorBindInQueriesBlocksAndDml)
{
    form->ColorMemo1->setPlainText(
        QStringLiteral("select ename from ws_tools where deptno = :dept"));
    // The worksheet text is only used so the editor finds :dept; the statement itself is not run
    // here.
    editVariables({{QStringLiteral(":DEPT"), QStringLiteral("20")}});
    EXPECT_EQ(seenTitle, QStringLiteral("Query Variables Editor"));

    // Five rows have deptno 20 in the copy of emp.
    run(QStringLiteral("select ename from ws_tools where deptno = :dept order by ename"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->DataSource1->rowCount(), 5);

    run(QStringLiteral("update ws_tools set sal = sal + 1 where deptno = :dept;"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The update reports its row count in the first status panel, matching the five rows selected
    // above.
    EXPECT_EQ(form->StatusPanel[0]->text(), QStringLiteral("5 Rows updated"));

    // A statement without the variable still runs.
    run(QStringLiteral("select * from dual"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form->DataSource1->rowCount(), 1);

    // A block's OUT value shows in the next edit, and the next query uses it.
    run(QStringLiteral("begin\n  :dept := :dept + 10;\nend;"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    editVariables({});
    // Reading the editor without changing anything shows the value the block left.
    EXPECT_EQ(seenValues.value(QStringLiteral(":DEPT")), QStringLiteral("30"));
    run(QStringLiteral("select ename from ws_tools where deptno = :dept"));
    // Deptno 30 has six rows.
    EXPECT_EQ(form->DataSource1->rowCount(), 6);
    // Undoes the update above on the shared session so later tests start from the original
    // salaries.
    session->Rollback();

    // Clearing the window forgets them.
    form->BitBtn4Click();
    form->ColorMemo1->setPlainText(QStringLiteral("select 1 from dual"));
    editVariables({});
    // An empty map means the editor listed no rows, so no old :dept survived the clear.
    EXPECT_TRUE(seenValues.isEmpty());
}

// The parse button is checked on a valid query, on a statement that is not a SELECT, and on a
// misspelt query. Only the start of the single message is compared, because the exact ORA text for
// the syntax error is not fixed by the test.
TEST_F(WorksheetTools, ParseChecksWithoutRunning)
{
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"select ename from ws_tools", "Query parsed OK."},
        {"delete from ws_tools", "This feature only works for SELECT queries."},
        {"select ename frm ws_tools", "ORA-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        form->ColorMemo1->setPlainText(QString::fromUtf8(c.text));
        // Each case must produce exactly one message; ASSERT stops the loop so a wrong count does
        // not cascade into index errors.
        form->BitBtn12->click();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().startsWith(QString::fromUtf8(c.message)))
            << messages.front().toStdString();
    }
    // A separate query on the fixture's session confirms that no statement was executed by the
    // parse button: the table still has all 14 rows.
    TOracleQuery count;
    count.setSession(session.get());
    count.SQL << QStringLiteral("select count(*) from ws_tools");
    count.Execute();
    EXPECT_EQ(count.FieldAsInteger(0), 14) << "the parsed DELETE ran";
}

} // namespace

namespace {

// Plan tests reuse the worksheet fixture and add a way to open the plan page.
class WorksheetPlan : public WorksheetTools {
protected:
    // Switching to TabSheet1 first makes the later switch to TabSheet3 a real page change even if
    // TabSheet3 is already current, since Qt signals a change only when the current widget
    // differs.
    void showPlanPage()
    {
        messages.clear();
        form->PageControl1->setCurrentWidget(form->TabSheet1);
        form->PageControl1->setCurrentWidget(form->TabSheet3);
    }
};

// Dropping the plan table first makes the form create it. The first explain must report the
// creation once and still produce a plan; the second must find the table in place and replace the
// previous plan.
TEST_F(WorksheetPlan, ThePlanPageExplainsAndCreatesThePlanTableWhenMissing)
{
    // The table may not exist yet, so a failed drop is ignored.
    try {
        session->ExecSQL(QStringLiteral("drop table plan_table"));
    } catch (const EAccessError &) {
    }
    form->ColorMemo1->setPlainText(QStringLiteral(
        "select e.ename, d.dname\n  from emp e, dept d\n where e.deptno = d.deptno;"));
    showPlanPage();
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("The table PLAN_TABLE does not exist in your schema.  "
                                         "Orvix will attempt to create it.")});
    const QStringList plan = form->ColorMemo2->toPlainText().split(QLatin1Char('\n'));
    // ASSERT because the next lines read the first two plan lines.
    ASSERT_GE(plan.size(), 2) << form->ColorMemo2->toPlainText().toStdString();
    EXPECT_TRUE(plan.front().contains(QStringLiteral("SELECT STATEMENT")))
        << plan.front().toStdString();
    EXPECT_TRUE(plan.front().contains(QStringLiteral("Cost = "))) << plan.front().toStdString();
    // Children follow their parent, numbered by level and position, indented.
    EXPECT_TRUE(plan.at(1).startsWith(QStringLiteral("1.1   "))) << plan.at(1).toStdString();
    EXPECT_TRUE(form->ColorMemo2->toPlainText().contains(QStringLiteral("EMP")));

    // The next time the table is there, and the old plan is replaced.
    form->ColorMemo1->setPlainText(QStringLiteral("select * from dept"));
    showPlanPage();
    // No creation message this time, so the table made above was reused.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // EMP is absent from the new plan, so the old text was replaced rather than appended to.
    EXPECT_FALSE(form->ColorMemo2->toPlainText().contains(QStringLiteral("EMP")));
    EXPECT_TRUE(form->ColorMemo2->toPlainText().contains(QStringLiteral("DEPT")));
}

// With the PlanSchema preference pointing to a schema that has no plan table, the form first
// announces it will create one, then reports that creation failed. Both messages are expected, in
// that order.
TEST_F(WorksheetPlan, APlanSchemaWithoutATableSaysSoTwice)
{
    form->LocalPreferences.set(QStringLiteral("PlanSchema"), QStringLiteral("nobody_here"));
    form->ColorMemo1->setPlainText(QStringLiteral("select * from dept"));
    showPlanPage();
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("The table PLAN_TABLE does not exist in the nobody_here "
                                          "schema.  Orvix will attempt to create it."),
                           QStringLiteral("The table PLAN_TABLE could not be created.  It can be "
                                          "created manually by running the SQL script called "
                                          "UTLXPLAN.SQL in your RDBMS\\ADMIN directory.")}));
}

// Statistics collection is switched on for one run and then a second. Each run's "from last SQL"
// figure must equal how much the session total grew between the two reads.
TEST_F(WorksheetTools, StatisticsAreReadByNameForTheRunAndTheSession)
{
    EXPECT_EQ(form->PageControl1->indexOf(form->TabSheet2), -1) << "shown only when collected";
    // As on a server, reading the session's statistics takes a grant.
    auto sys = TestInstance::logOn(QStringLiteral("sys"), QStringLiteral("CHANGE_ON_INSTALL"));
    for (const char *view : {"v_$statname", "v_$sesstat", "v_$session"})
        sys->ExecSQL(QStringLiteral("grant select on ") + QLatin1String(view) +
                     QStringLiteral(" to scott"));
    // Set before run(), because statistics are collected only when this preference is on at the
    // time of the run.
    form->LocalPreferences.set(QStringLiteral("Generate SQL Stats"), true);
    run(QStringLiteral("select * from ws_tools order by ename"));
    EXPECT_GE(form->PageControl1->indexOf(form->TabSheet2), 0);
    // The status panel has left its "collecting" state, so the figures below are final.
    EXPECT_TRUE(form->StatusPanel[2]->text().startsWith(QStringLiteral("Tot : ")));
    EXPECT_FALSE(form->StatusPanel[2]->text().contains(QStringLiteral("collecting")));
    // Rows read by the scan show for the run and the session.
    const int rowsGotten = 4;
    const qlonglong scanned = form->Stat[rowsGotten]->text().toLongLong();
    // At least the 14 table rows were read by the sort-and-fetch of the whole table.
    EXPECT_GE(scanned, 14);
    const qlonglong session1 = form->Statt[rowsGotten]->text().toLongLong();
    // The session total includes this run, so it cannot be smaller than the run's own figure.
    EXPECT_GE(session1, scanned);

    run(QStringLiteral("select * from dual"));
    const qlonglong session2 = form->Statt[rowsGotten]->text().toLongLong();
    // "From last SQL" is the session total's growth.
    EXPECT_EQ(form->Stat[rowsGotten]->text().toLongLong(), session2 - session1);
    EXPECT_LT(form->Stat[rowsGotten]->text().toLongLong(), 14);
}

} // namespace

namespace {

// Without a main window to open a describe window, a desc statement reports the described object
// instead. An unknown name gives the ORA-04043 error, and the same text appears both as a message
// and in the first status panel.
TEST_F(WorksheetTools, DescribeWithoutADescribeWindowSaysSo)
{
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"desc ws_tools", "Describe (TABLE SCOTT.WS_TOOLS): Not available yet"},
        {"DESCRIBE scott.dept;", "Describe (TABLE SCOTT.DEPT): Not available yet"},
        {"describe no_such_thing", "ORA-04043: object SCOTT.NO_SUCH_THING does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Goes through run(), so messages is cleared for each case and the comparison sees only
        // this statement's output.
        run(QString::fromUtf8(c.text));
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(form->StatusPanel[0]->text(), QString::fromUtf8(c.message));
    }
}

// With a main window present, desc statements go to its CreateDescribeWindow hook, which records
// owner, schema, name and the two kind strings. No message box is shown.
TEST(WorksheetDescribe, DescribeOpensTheMainWindowsDescribeWindow)
{
    TestInstance::ensure();
    // A test shell whose main session is logged on here and then used by the worksheet it opens.
    shelltest::Shell shell;
    TOracleSession *main = shell.prfs->OracleSession1;
    main->LogonUsername = QStringLiteral("scott");
    main->LogonPassword = QStringLiteral("TIGER");
    main->LogonDatabase = TestInstance::alias();
    main->LogOn();
    QStringList opened;
    shell.mf->CreateDescribeWindow = [&](QWidget *owner,
                                         const QString &schema,
                                         const QString &name,
                                         const QString &kind,
                                         const QString &type) {
        // Each describe window is given a parent widget.
        EXPECT_NE(owner, nullptr);
        opened << schema + QLatin1Char('.') + name + QLatin1Char(' ') + kind + QLatin1Char(' ') +
                      type;
    };
    orvix::provideWorksheet(*shell.mf);
    TSQL_Form *form = orvix::openWorksheet(*shell.mf);
    QStringList messages;
    form->ShowMessage = [&](const QString &m) { messages << m; };
    // Covers both keywords and an explicit schema: the unqualified names resolve to SCOTT, and
    // sys.dual keeps SYS.
    for (const char *text : {"desc emp", "describe dept", "desc sys.dual"}) {
        form->ColorMemo1->setPlainText(QString::fromUtf8(text));
        form->BitBtn1->click();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("SCOTT.EMP S TABLE"),
                           QStringLiteral("SCOTT.DEPT S TABLE"),
                           QStringLiteral("SYS.DUAL S TABLE")}));
}

} // namespace

namespace {

// A second embedded instance beside the tests' own, made once.
QString secondDatabase()
{
    // The static local's initialiser runs once per process, so the second database is created only
    // by the first test that asks for it. The EXPECT inside records a failed creation against that
    // first test only.
    static const QString alias = [] {
        TestInstance::ensure();
        QProcess tool;
        tool.start(QStringLiteral(ORVIX_DB_TOOL),
                   {QStringLiteral("create"), QStringLiteral("WSOTHER")});
        // Creating an instance can take a while; the tool gets up to two minutes before its exit
        // code is read.
        tool.waitForFinished(120000);
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return QStringLiteral("WSOTHER");
    }();
    return alias;
}

// Adds a second session on WSOTHER and a ws_multi table in both databases. The database list holds
// three aliases, one of which (NOWHERE) cannot be reached. All logon prompts are answered through
// MultiLogon.
class WorksheetMultiDb : public WorksheetTools {
protected:
    void SetUp() override
    {
        // The base SetUp must run first; it creates session and form, which the rest of this
        // method uses.
        WorksheetTools::SetUp();
        // The same table in both databases, each row saying where it is.
        other = logOnTo(secondDatabase());
        for (TOracleSession *s : {session.get(), other.get()}) {
            try {
                s->ExecSQL(QStringLiteral("drop table ws_multi"));
            } catch (const EAccessError &) {
            }
            s->ExecSQL(QStringLiteral("create table ws_multi (n number)"));
        }
        // Removes the form's pause between databases so the multi-database runs finish without
        // waiting.
        form->MultiResultPauseMs = 0;
        form->FillDatabaseList(
            {TestInstance::alias(), secondDatabase(), QStringLiteral("NOWHERE")});
        // Stands in for the logon dialog: counts how often one would appear and declines each
        // time, so a database that needs a prompt is skipped.
        form->MultiLogon = [this](TOracleSession &) {
            ++logonDialogs;
            return false;
        };
        // An insert makes each database's success visible as a row count of 1 in ws_multi.
        form->ColorMemo1->setPlainText(QStringLiteral("insert into ws_multi values (1)"));
    }

    // A separate logon used only to inspect a database's table from outside the worksheet.
    static std::unique_ptr<TOracleSession> logOnTo(const QString &alias)
    {
        auto s = std::make_unique<TOracleSession>();
        s->LogonUsername = QStringLiteral("scott");
        s->LogonPassword = QStringLiteral("TIGER");
        s->LogonDatabase = alias;
        s->LogOn();
        return s;
    }

    static int rows(TOracleSession &s)
    {
        TOracleQuery q;
        q.setSession(&s);
        q.SQL << QStringLiteral("select count(*) from ws_multi");
        q.Execute();
        return q.FieldAsInteger(0);
    }

    // Selects exactly the given names in the available list, then adds them with BitBtn27 on the
    // multi-database page.
    void choose(const QStringList &names)
    {
        for (int i = 0; i < form->ListBox1->count(); ++i)
            form->ListBox1->item(i)->setSelected(names.contains(form->ListBox1->item(i)->text()));
        form->TabSheet7->findChild<QPushButton *>(QStringLiteral("BitBtn27"))->click();
    }

    QStringList results() const
    {
        QStringList list;
        for (int i = 0; i < form->ResultBox->count(); ++i)
            list << form->ResultBox->item(i)->text();
        return list;
    }

    std::unique_ptr<TOracleSession> other;
    int logonDialogs = 0;
};

// Runs the insert in three chosen databases. Each entry in the result list is followed by an empty
// line, and an unreachable database is reported without ending the run.
TEST_F(WorksheetMultiDb, RunsInEveryChosenDatabaseWithoutStopping)
{
    choose({secondDatabase(), QStringLiteral("NOWHERE"), TestInstance::alias()});
    ASSERT_EQ(form->ListBox2->count(), 3);
    form->BitBtn31->click();
    // The order follows the list the fixture filled, not the order passed to choose.
    EXPECT_EQ(results(),
              (QStringList{QStringLiteral("Connected to ") + TestInstance::alias(),
                           QStringLiteral("SQL ran successfully at ") + TestInstance::alias(),
                           QString(),
                           QStringLiteral("Connected to WSOTHER"),
                           QStringLiteral("SQL ran successfully at WSOTHER"),
                           QString(),
                           QStringLiteral("Could Not Connect to NOWHERE"),
                           QString()}));
    EXPECT_EQ(logonDialogs, 0) << "\"Always User Current\" never prompts";
    // Committed in each database; the window is back on its own session.
    EXPECT_EQ(rows(*other), 1);
    EXPECT_EQ(rows(*session), 1);
    EXPECT_EQ(form->Runner().Statement().Session(), session.get());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet7);

    // A failure is reported per database; "Try Current, then Prompt" prompts.
    other->ExecSQL(QStringLiteral("drop table ws_multi"));
    form->ResultBox->clear();
    form->RadioGroup1->setItemIndex(1);
    form->BitBtn31->click();
    const QStringList r = results();
    EXPECT_TRUE(r.contains(QStringLiteral("SQL Error at WSOTHER")));
    EXPECT_TRUE(r.contains(QStringLiteral("SQL ran successfully at ") + TestInstance::alias()));
    // The single prompt under the second option is the MultiLogon hook being called and declining.
    EXPECT_EQ(logonDialogs, 1);
    EXPECT_TRUE(messages.isEmpty())
        << "no box stops the run: " << messages.join(QLatin1Char('\n')).toStdString();
}

// Stepping with BitBtn32 runs the statement in one chosen database per click. The form keeps its
// current place in MultiPosition, so the user can look at results between steps. The click after
// the last database restores the form's own session and resets the place to 0.
TEST_F(WorksheetMultiDb, OneDatabaseAtATimeKeepsItsPlaceInEachWindow)
{
    // Two separate choices put WSOTHER ahead of the own alias in the chosen list, so the first
    // step runs on WSOTHER.
    choose({secondDatabase()});
    choose({TestInstance::alias()});
    form->BitBtn32->click();
    // One question is asked on the first step; the fixture's AskYesNo answered it yes.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("To go to the next DB, return to the \"Run in Multiple "
                                         "Databases\" tab and click this button again.")});
    // Nothing was inserted in the own database yet, so the first step ran elsewhere.
    EXPECT_EQ(rows(*session), 0);
    // Still on the other database: its rows can be looked at there.
    form->ColorMemo1->setPlainText(QStringLiteral("select n from ws_multi"));
    // Runs through the worksheet itself, which is still connected to WSOTHER, and finds the row
    // inserted there.
    form->BitBtn1->click();
    EXPECT_EQ(form->DataSource1->rowCount(), 1);
    EXPECT_EQ(rows(*other), 1);

    // A new worksheet has a place of its own and leaves this one's alone.
    TSQL_Form second(session.get());
    EXPECT_EQ(second.MultiPosition, 0);
    EXPECT_EQ(form->MultiPosition, 1);

    messages.clear();
    questions.clear();
    form->ColorMemo1->setPlainText(QStringLiteral("insert into ws_multi values (2)"));
    form->BitBtn32->click();
    // No question on later steps; only the first step asks.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(messages,
              QStringList{QStringLiteral(
                  "This is the last selected database.  Click the button on the \"Run in "
                  "Multiple DBs\" tab one more time when you are finished, and the initial "
                  "database connection will be restored.")});
    // The last step ran in the own database, inserting value 2 there.
    EXPECT_EQ(rows(*session), 1);
    messages.clear();
    // One more click after the last database ends the sequence and switches the session back.
    form->BitBtn32->click();
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("SQL has been run in all databases.  This window's "
                                         "session will now return to ") +
                          TestInstance::alias()});
    EXPECT_EQ(form->MultiPosition, 0);
    EXPECT_EQ(form->Runner().Statement().Session(), session.get());
}

// "Always Prompt" shows the logon dialog as the main logon is set up: its
// options (alias list, history) and its history, which keeps the logon.
TEST(WorksheetMultiDbLogon, TheDialogTakesTheMainLogonsOptionsAndHistory)
{
    // Created before the shell so the one-time instance setup is done before the shell's main
    // window exists.
    const QString other = secondDatabase();
    shelltest::Shell shell;
    TOracleSession *main = shell.prfs->OracleSession1;
    main->LogonUsername = QStringLiteral("scott");
    main->LogonPassword = QStringLiteral("TIGER");
    main->LogonDatabase = TestInstance::alias();
    main->LogOn();
    // Applies the main logon's options; the test then requires the logon history option to be
    // among them.
    shell.prfs->applyLogonOptions();
    const int mainOptions = shell.prfs->OracleLogon1.Options;
    ASSERT_TRUE(mainOptions & ldLogonHistory);
    orvix::provideWorksheet(*shell.mf);
    TSQL_Form *form = orvix::openWorksheet(*shell.mf);
    QStringList messages;
    form->ShowMessage = [&](const QString &m) { messages << m; };
    form->MultiResultPauseMs = 0;
    form->FillDatabaseList({other});
    form->ListBox1->item(0)->setSelected(true);
    // BitBtn27 adds the one selected alias to the list of databases to run in.
    form->TabSheet7->findChild<QPushButton *>(QStringLiteral("BitBtn27"))->click();
    form->RadioGroup1->setItemIndex(2); // "Always Prompt"
    form->ColorMemo1->setPlainText(QStringLiteral("select * from dual"));
    // The shell's prompter answers the dialog with this logon and records each dialog it shows and
    // the options it was given.
    shell.prompter.answers << LogonFields{QStringLiteral("scott"), QStringLiteral("TIGER"), other};
    form->BitBtn31->click();

    // Exactly one dialog: the "Always Prompt" option prompts even though the main logon could have
    // reached the database.
    ASSERT_EQ(shell.prompter.shown.size(), 1) << "prompted although the current logon would do";
    // The dialog was given the same option bits as the main logon dialog.
    EXPECT_EQ(shell.prompter.options.value(0), mainOptions);
    EXPECT_EQ(shell.prompter.shown[0].database, other);
    QStringList results;
    for (int i = 0; i < form->ResultBox->count(); ++i)
        results << form->ResultBox->item(i)->text();
    EXPECT_TRUE(results.contains(QStringLiteral("SQL ran successfully at ") + other))
        << results.join(QLatin1Char('\n')).toStdString();
    // The logon went into the main logon's history, where the next main
    // logon dialog offers it.
    QSettings store(shell.storeFile, QSettings::IniFormat);
    THistoryItems history;
    history.load(store, shell.prfs->OracleLogon1.HistoryRegSection);
    bool remembered = false;
    for (const THistoryItem &item : history.items())
        remembered |= item.Database.compare(other, Qt::CaseInsensitive) == 0;
    EXPECT_TRUE(remembered);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// Go-to-line takes its answer from the AskText hook; the prompt shows the valid range and the
// current line. The spin button chooses how the window's height is split between the editor and
// the page control, and moving to the history page and back changes that split.
TEST_F(WorksheetTools, GoToLineAndTheWindowSplit)
{
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("-- line %1").arg(i);
    form->ColorMemo1->setPlainText(lines.join(QLatin1Char('\n')));
    QString prompt;
    QString answer = QStringLiteral("150");
    // Records the prompt as title|text|value so a single comparison checks all three, and returns
    // whatever answer holds at the time of the click.
    form->AskText = [&](const QString &title, const QString &text, const QString &value) {
        prompt = title + QLatin1Char('|') + text + QLatin1Char('|') + value;
        return answer;
    };
    form->BitBtn11->click();
    // The range covers all 200 lines; the cursor is still on the first line, which the prompt
    // shows as 0.
    EXPECT_EQ(prompt, QStringLiteral("Enter Line Number|1 - 200|0"));
    EXPECT_EQ(form->ColorMemo1->textCursor().blockNumber(), 149);
    EXPECT_EQ(form->StatusPanel[3]->text(), QStringLiteral("Line : 150, Col : 1"));
    // Past the end goes to the last line; nonsense and cancel change nothing.
    answer = QStringLiteral("999");
    form->BitBtn11->click();
    // 999 is clamped to the last line, block 199.
    EXPECT_EQ(form->ColorMemo1->textCursor().blockNumber(), 199);
    // An empty answer, a non-number and 0 all leave the cursor on block 199.
    for (const char *typed : {"", "x", "0"}) {
        answer = QString::fromLatin1(typed);
        form->BitBtn11->click();
        EXPECT_EQ(form->ColorMemo1->textCursor().blockNumber(), 199);
    }

    form->resize(600, 700);
    // Lets the resize take effect before the heights below are measured.
    QCoreApplication::processEvents();
    form->SpinButton1->setValue(1);
    // At setting 1 the page control is about 100 pixels tall, within 2 pixels either way.
    EXPECT_NEAR(form->PageControl1->height(), 100, 2);
    form->SpinButton1->setValue(3);
    const int tall = form->PageControl1->height();
    EXPECT_GT(tall, 400);
    form->SpinButton1->setValue(2);
    EXPECT_LT(form->PageControl1->height(), tall);
    EXPECT_GT(form->PageControl1->height(), 200);
    // The history page takes the window; leaving it gives the grid room again.
    form->PageControl1->setCurrentWidget(form->TabSheet5);
    // Opening the history page moves the split to setting 3 and at least its height.
    EXPECT_EQ(form->SpinButton1->value(), 3);
    EXPECT_GE(form->PageControl1->height(), tall);
    form->PageControl1->setCurrentWidget(form->TabSheet1);
    // Returning to the results page goes back to setting 2.
    EXPECT_EQ(form->SpinButton1->value(), 2);
    EXPECT_LT(form->PageControl1->height(), tall);
}

} // namespace

namespace {

// The tips button opens one extra child window in the main window's MDI area. It holds the help
// text, is 670 pixels wide and has its cursor at the start.
TEST(WorksheetTips, TheTipsOpenInANotesWindow)
{
    TestInstance::ensure();
    shelltest::Shell shell;
    TOracleSession *main = shell.prfs->OracleSession1;
    main->LogonUsername = QStringLiteral("scott");
    main->LogonPassword = QStringLiteral("TIGER");
    main->LogonDatabase = TestInstance::alias();
    main->LogOn();
    // Gives the main window room for the notes window's fixed width.
    shell.mf->resize(900, 700);
    TSQL_Form *form = orvix::openWorksheet(*shell.mf);
    const int before = shell.mf->childCount();
    form->BitBtn8->click();
    ASSERT_EQ(shell.mf->childCount(), before + 1);
    // The newest subwindow is taken to be the notes window; the child count above confirms exactly
    // one was added.
    QMdiSubWindow *notes = shell.mf->MdiArea->subWindowList().last();
    EXPECT_EQ(notes->widget()->windowTitle(), QStringLiteral("SQL Window Help"));
    EXPECT_EQ(notes->width(), 670);
    auto *memo = qobject_cast<TMemo_form *>(notes->widget());
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Memo1->toPlainText(), orvix::helptexts::tips());
    // The cursor at position 0 means the text is shown from its start.
    EXPECT_EQ(memo->Memo1->textCursor().position(), 0);
}

} // namespace
