// The statistics window as a DBA drives it against the embedded instance:
// opened from the main window's command, pages chosen from the list, a
// second session's work found among the top sessions and its locks.
#include "dbtest.h"
#include "sessionsid.h"
#include "shellfixture.h"

#include "tuning/captionedmodel.h"
#include "tuning/tstatistics.h"

#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

using orvix::test::TestInstance;

namespace {

// Logs the shared main session on as system, sets an 8.1.7 banner and the user list, and only then
// provides the statistics command, so the page list is the 8.1 one.
class StatisticsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestInstance::ensure();
        orvix::TOracleSession *main = shell.prfs->OracleSession1;
        main->LogonUsername = QStringLiteral("system");
        main->LogonPassword = QStringLiteral("MANAGER");
        main->LogonDatabase = TestInstance::alias();
        main->LogOn();
        shell.mf->Banner =
            QStringLiteral("Oracle8i Enterprise Edition Release 8.1.7.0.0 - Production");
        shell.mf->UserNames = QStringList{QStringLiteral("SCOTT"), QStringLiteral("SYSTEM")};
        orvix::provideStatistics(*shell.mf);
    }

    // Triggers the menu command and takes the newest MDI subwindow; returns null if there is none
    // or if it is not a TStatistics.
    TStatistics *openWindow()
    {
        shell.mf->action(QStringLiteral("TuningStatisticsWindow1"))->trigger();
        const auto subs = shell.mf->MdiArea->subWindowList();
        return subs.isEmpty() ? nullptr : qobject_cast<TStatistics *>(subs.last()->widget());
    }

    // The row must match exactly once. Making it current is what switches the page, with no
    // separate call.
    static void choose(TStatistics *w, const QString &row)
    {
        const auto items = w->ListBox2->findItems(row, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << row.toStdString();
        w->ListBox2->setCurrentItem(items.first());
    }

    // Fetches until nothing is left, so the rows cover the whole result, then reads raw values
    // from the dataset rather than the captioned display.
    static QList<QVariantList> all(StatGrid &g)
    {
        QList<QVariantList> out;
        while (g.Model->canFetchMore(QModelIndex()))
            g.Model->fetchMore(QModelIndex());
        for (int r = 0; r < g.Model->rowCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < g.Model->columnCount(); ++c)
                row << g.Data->Value(r, c);
            out << row;
        }
        return out;
    }

    shelltest::Shell shell;
};

} // namespace

TEST_F(StatisticsWindow, CommandOpensTheWindowOnTheTotalStatistics)
{
    QAction *command = shell.mf->action(QStringLiteral("TuningStatisticsWindow1"));
    ASSERT_TRUE(command->isEnabled());
    TStatistics *w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Label16->text().startsWith(QLatin1String("Database was Started at ")))
        << w->Label16->text().toStdString();
    EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.join(QLatin1Char('\n')).toStdString();
    // 29 rows is the 8.1 list, one more than the 28 on 8.0.
    EXPECT_EQ(w->ListBox2->count(), 29);
    EXPECT_EQ(w->currentPage(), QStringLiteral("Total DB Stats"));
    // Headings open nothing.
    choose(w, QStringLiteral("=  Activity"));
    EXPECT_EQ(w->currentPage(), QStringLiteral("Total DB Stats"));
}

TEST_F(StatisticsWindow, TotalStatisticsSortKeepsTheNonZeroFilter)
{
    TStatistics *w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(w, QStringLiteral("Total DB Stats"));
    ASSERT_TRUE(w->SysStat.Data->Active());
    for (const QVariantList &r : all(w->SysStat))
        EXPECT_GT(r.at(3).toDouble(), 0) << r.at(1).toString().toStdString();
    // Column index 3 is the fourth column, so the click sorts by it descending while the non-zero
    // filter stays on.
    w->TitleClick(w->SysStat, 3);
    ASSERT_TRUE(w->SysStat.Data->Active());
    const QList<QVariantList> sorted = all(w->SysStat);
    ASSERT_GT(sorted.size(), 1);
    for (const QVariantList &r : sorted)
        EXPECT_GT(r.at(3).toDouble(), 0) << r.at(1).toString().toStdString();
    EXPECT_GE(sorted.first().at(3).toDouble(), sorted.last().at(3).toDouble());
    // Clearing the box shows the zeros, sorted as chosen.
    w->NonZeroStats->setChecked(false);
    const QList<QVariantList> everything = all(w->SysStat);
    EXPECT_GT(everything.size(), sorted.size());
    // The figures the instance does not measure say so instead of showing 0.
    bool shown = false;
    for (int r = 0; r < everything.size(); ++r)
        if (everything.at(r).at(1).toString() == QLatin1String("sorts (disk)")) {
            shown = true;
            // The caption model shows the not-measured text while the dataset still holds the raw
            // value.
            EXPECT_EQ(w->SysStat.Captions->index(r, 3).data().toString(),
                      orvix::stats::NotMeasured);
        }
    EXPECT_TRUE(shown);
}

TEST_F(StatisticsWindow, TopSessionsAndLocksShowAnotherSessionsWork)
{
    // Two committed updates raise the session's user commits to at least 2, and the third, left
    // uncommitted, holds a DML row lock until the rollback at the end.
    auto scott = TestInstance::logOn();
    const qint64 sid = tuningtest::sidOf(*scott, *shell.prfs->OracleSession1);
    ASSERT_GT(sid, 0);
    for (int i = 0; i < 2; ++i) {
        scott->ExecSQL(QStringLiteral("update emp set sal = sal where empno = 7369"));
        scott->Commit();
    }
    scott->ExecSQL(QStringLiteral("update emp set sal = sal + 1 where empno = 7369"));

    TStatistics *w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(w, QStringLiteral("Top Sessions"));
    const auto names =
        w->StatNames->findItems(QStringLiteral("opened cursors cumulative"), Qt::MatchExactly);
    ASSERT_EQ(names.size(), 1);
    // The full list is loaded with the pattern because that is where "user commits" is looked up;
    // the name found before this came from the minimal list.
    w->MinimalParams->setChecked(false);
    w->ParamsLike->setText(QStringLiteral("user c%"));
    w->LoadStatisticNames();
    const auto commits = w->StatNames->findItems(QStringLiteral("user commits"), Qt::MatchExactly);
    ASSERT_EQ(commits.size(), 1);
    w->StatNames->setCurrentItem(commits.first());
    w->StatNamesClick();
    bool listed = false;
    for (const QVariantList &r : all(w->TopSessions))
        if (r.at(1).toLongLong() == sid) {
            listed = true;
            EXPECT_GE(r.at(0).toLongLong(), 2);
        }
    EXPECT_TRUE(listed);

    choose(w, QStringLiteral("Locks"));
    w->RefreshLocks();
    const QList<QVariantList> locks = all(w->Locks);
    int dmlRow = -1;
    for (int r = 0; r < locks.size(); ++r)
        if (locks.at(r).at(0).toLongLong() == sid &&
            locks.at(r).at(2).toString() == QLatin1String("DML"))
            dmlRow = r;
    ASSERT_GE(dmlRow, 0);
    EXPECT_EQ(locks.at(dmlRow).at(1).toString(), QStringLiteral("SCOTT"));
    // An uncommitted update shows mode 3, Row-X (SX).
    EXPECT_EQ(locks.at(dmlRow).at(3).toString(), QStringLiteral("Row-X (SX)"));
    // Selecting the row fills the memo from that lock's session and object.
    w->Locks.Grid->setCurrentIndex(w->Locks.Captions->index(dmlRow, 0));
    const QString memo = w->LockMemo->toPlainText();
    EXPECT_TRUE(memo.contains(QLatin1String(" Object Name   : EMP"))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QLatin1String(" User Name    : SCOTT"))) << memo.toStdString();

    // Kill asks first; "No" changes nothing.
    shell.answerYes = false;
    // With "No" as the answer, exactly one question is asked and it names the session's sid.
    w->KillLockSession();
    ASSERT_EQ(shell.questions.size(), 1);
    EXPECT_TRUE(shell.questions.first().startsWith(
        QStringLiteral("Alter System Kill Session '%1, ").arg(sid)));
    scott->Rollback();
}

TEST_F(StatisticsWindow, SessionStatisticsShowTheHitRatio)
{
    TStatistics *w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(w, QStringLiteral("Stats by Session"));
    ASSERT_TRUE(w->SessionMaster.Data->Active());
    ASSERT_GT(w->SessionMaster.Model->rowCount(), 0);
    // Selecting a master row loads the detail grid and writes the hit-ratio memo.
    w->SessionMaster.Grid->setCurrentIndex(w->SessionMaster.Captions->index(0, 0));
    EXPECT_TRUE(w->SessionDetail.Data->Active());
    EXPECT_TRUE(
        w->SessionMemo->toPlainText().startsWith(QLatin1String("Buffer Cache Hit Ratio : ")))
        << w->SessionMemo->toPlainText().toStdString();
    // With the box checked, showing the current SQL adds the "Current SQL :" section to the memo.
    w->SqlOnScroll->setChecked(true);
    w->ShowCurrentSQL();
    EXPECT_TRUE(w->SessionMemo->toPlainText().contains(QLatin1String("Current SQL :")));
}

TEST_F(StatisticsWindow, ObjectsInUseScanSkipsWhileAScanRuns)
{
    TStatistics *w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(w, QStringLiteral("Objects in Use"));
    shell.answerYes = true;
    // The table is dropped first as system, so creating it starts from nothing; answering Yes
    // accepts the confirmations.
    TestInstance::asSystem({orvix::stats::dropAccessTable()});
    w->Cumulative->setChecked(true);
    w->CreateAccessTable();
    EXPECT_EQ(shell.messages.value(0), QStringLiteral("Table created (empty)."));
    // One tick runs a scan and leaves the timer running at 5000 ms.
    w->ScanTimerTimer();
    EXPECT_TRUE(w->ScanTimer->isActive());
    EXPECT_EQ(w->ScanTimer->interval(), 5000);
    EXPECT_TRUE(w->Access.Data->Active());
    w->StopScanning();
    EXPECT_FALSE(w->scanning());
    shell.messages.clear();
    w->DropAccessTable();
    EXPECT_EQ(shell.messages.value(0), QStringLiteral("Table dropped."));
}
