// The graph window against the embedded instance: a line of "user commits"
// rises as another session commits, the sixth line is refused, a data file
// and a user query are sampled, and the chart is saved as PNG and printed to
// PDF where no printer exists.
#include "dbtest.h"
#include "sessionsid.h"
#include "shellfixture.h"

#include "tuning/tgraphform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using orvix::test::TestInstance;

namespace {

// provideGraphs must run before the GraphicalStatistics1 action is triggered. The window the tests
// drive is the widget of the last MDI subwindow.
class GraphWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestInstance::ensure();
        orvix::TOracleSession *main = shell.prfs->OracleSession1;
        main->LogonUsername = QStringLiteral("system");
        main->LogonPassword = QStringLiteral("MANAGER");
        main->LogonDatabase = TestInstance::alias();
        main->LogOn();
        orvix::provideGraphs(*shell.mf);
        shell.mf->action(QStringLiteral("GraphicalStatistics1"))->trigger();
        const auto subs = shell.mf->MdiArea->subWindowList();
        ASSERT_FALSE(subs.isEmpty());
        w = qobject_cast<TGraphForm *>(subs.last()->widget());
        ASSERT_NE(w, nullptr);
        // The window's prompts are replaced. Picks record their heading and return pickAnswer,
        // file choices return fileAnswer, and with no printer, printing writes a PDF to the chosen
        // file.
        w->PickValue = [this](const QString &sql, const QString &heading) {
            picks << heading;
            Q_UNUSED(sql);
            return pickAnswer;
        };
        w->AskFileName = [this](const QString &, const QString &) { return fileAnswer; };
        w->HasPrinter = [] { return false; };
    }

    // Adds a line of the statistic through the window's own steps.
    void addLine(const QString &statistic, bool perSession)
    {
        // The shell answers yes to whatever AddLineClick asks. During the statistic choice the
        // answer is perSession, which decides between a global line and one that needs a session
        // pick, as the first test's picks show.
        shell.answerYes = true;
        w->AddLineClick();
        shell.answerYes = perSession;
        // findText gives -1 for an unknown statistic, and the assertion then names it.
        w->ComboBox2->setCurrentIndex(w->ComboBox2->findText(statistic));
        ASSERT_GE(w->ComboBox2->currentIndex(), 0) << statistic.toStdString();
        w->ComboBox2Change();
    }

    shelltest::Shell shell;
    TGraphForm *w = nullptr;
    QStringList picks;
    QVariant pickAnswer;
    QString fileAnswer;
    QTemporaryDir dir;
};

} // namespace

TEST_F(GraphWindow, UserCommitsLineRisesAsASessionCommits)
{
    auto scott = TestInstance::logOn();
    const qint64 sid = tuningtest::sidOf(*scott, *shell.prfs->OracleSession1);
    addLine(QStringLiteral("user commits"), false);
    // The SID is set before the per-session add, so the session pick returns the committing
    // session.
    pickAnswer = sid;
    addLine(QStringLiteral("user commits"), true);
    ASSERT_EQ(picks, QStringList{QStringLiteral("Choose a Session and Click OK")});
    EXPECT_EQ(w->Lines.slot(0).legend(), QStringLiteral("user commits (global)"));
    EXPECT_EQ(w->Lines.slot(1).legend(), QStringLiteral("user commits (SID %1)").arg(sid));
    EXPECT_TRUE(w->StatPage.Timer->isActive());
    EXPECT_EQ(w->PerScan[1]->toolTip(), orvix::graph::PerScanHint);

    for (int i = 0; i < 3; ++i) {
        scott->ExecSQL(QStringLiteral("update emp set sal = sal where empno = 7369"));
        scott->Commit();
    }
    // One tick samples both lines, and each has grown by at least the three commits since it was
    // added.
    w->Timer2Timer();
    for (int slot : {0, 1}) {
        const QList<QPointF> points = w->StatSeries[slot]->points();
        ASSERT_GE(points.size(), 2) << slot;
        EXPECT_GE(points.last().y(), 3.0) << slot;
    }
    // A quiet scan plots no growth; with "per Scan" the line shows the total.
    w->Timer2Timer();
    // Nothing was committed between the two ticks, so the per-session line's growth is 0.
    EXPECT_EQ(w->StatSeries[1]->points().last().y(), 0.0);
    w->PerScan[1]->setChecked(true);
    w->Timer2Timer();
    EXPECT_GE(w->StatSeries[1]->points().last().y(), 3.0);
    EXPECT_TRUE(w->StatPage.Timer->isActive());

    // A tick that finds the previous sample still running skips.
    const qsizetype before = w->StatSeries[0]->points().size();
    {
        // Holding the window's own gate makes this tick skip. The gate is released at the end of
        // the block, so the next tick adds exactly one point.
        orvix::graph::TickGate::Hold running(w->StatPage.Gate);
        w->Timer2Timer();
    }
    EXPECT_EQ(w->StatSeries[0]->points().size(), before);
    w->Timer2Timer();
    EXPECT_EQ(w->StatSeries[0]->points().size(), before + 1);

    // Lowering the page's maximum trims on the next tick.
    w->StatPage.MaxPoints->setValue(2);
    // The lower maximum of 2 takes effect only on this tick.
    w->Timer2Timer();
    EXPECT_EQ(w->StatSeries[0]->points().size(), 2);
}

TEST_F(GraphWindow, SixthLineIsRefused)
{
    for (const char *name :
         {"user commits", "user calls", "execute count", "logons current", "session logical reads"})
        addLine(QString::fromLatin1(name), false);
    EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.join(QLatin1Char('\n')).toStdString();
    addLine(QStringLiteral("parse count (total)"), false);
    EXPECT_EQ(shell.messages, QStringList{orvix::graph::MaxLinesMessage});
    EXPECT_EQ(w->Lines.slot(4).statistic, QStringLiteral("session logical reads"));
}

TEST_F(GraphWindow, DataFileAndQueryPagesSample)
{
    ASSERT_GT(w->ComboBox1->count(), 0);
    // Choosing the first data file turns scanning on and seeds 60 points. Each tick drops the
    // oldest point, so the count stays at 60.
    w->ComboBox1->setCurrentIndex(0);
    w->ComboBox1Change();
    EXPECT_TRUE(w->ScanOn1->isChecked());
    EXPECT_TRUE(w->FilePage.Timer->isActive());
    EXPECT_EQ(w->ReadSeries->points().size(), 60);
    w->Timer1Timer();
    EXPECT_EQ(w->ReadSeries->points().size(), 60);
    EXPECT_GE(w->ReadSeries->points().last().y(), 0.0);
    w->ScanOff1->setChecked(true);
    // Checking ScanOff1 stops the file page's timer.
    EXPECT_FALSE(w->FilePage.Timer->isActive());

    // In difference mode two ticks give two points, the first one 0. The series takes its name
    // from the query's column VALUE.
    w->DifferenceSinceLast->setChecked(true);
    w->StartClick();
    w->Timer3Timer();
    w->Timer3Timer();
    ASSERT_EQ(w->QuerySeries->points().size(), 2);
    EXPECT_EQ(w->QuerySeries->points().first().y(), 0.0);
    EXPECT_EQ(w->QuerySeries->name(), QStringLiteral("VALUE"));
    EXPECT_TRUE(w->QueryPage.Timer->isActive());
    w->StopClick();
    EXPECT_FALSE(w->QueryPage.Timer->isActive());
    // A query that returns no row stops the scan with the server's answer shown.
    w->YourQuery->SQL = QStringList{QStringLiteral("select 1 from dual where 1 = 0")};
    w->StartClick();
    w->Timer3Timer();
    // A query with no rows stops the timer and shows a message.
    EXPECT_FALSE(w->QueryPage.Timer->isActive());
    EXPECT_FALSE(shell.messages.isEmpty());
}

TEST_F(GraphWindow, SavesPngAndPrintsToPdf)
{
    addLine(QStringLiteral("user calls"), false);
    w->Timer2Timer();
    w->PageControl1->setCurrentWidget(w->StatPage.Sheet);
    // The name has no suffix, and the saved file appears as chart.png.
    fileAnswer = dir.filePath(QStringLiteral("chart"));
    ASSERT_TRUE(w->SaveToBitmap());
    QImage image(dir.filePath(QStringLiteral("chart.png")));
    EXPECT_FALSE(image.isNull());

    // The orientation pick is answered "Portrait", and the output must start with the PDF
    // signature.
    pickAnswer = QStringLiteral("Portrait");
    fileAnswer = dir.filePath(QStringLiteral("chart.pdf"));
    ASSERT_TRUE(w->PrintChartOnly());
    QFile pdf(fileAnswer);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_EQ(picks.last(), QStringLiteral("Select Printer Orientation"));

    fileAnswer = dir.filePath(QStringLiteral("window.pdf"));
    ASSERT_TRUE(w->PrintEntireWindow());
    EXPECT_TRUE(QFile::exists(fileAnswer));
    // Cancelled file choices do nothing.
    fileAnswer.clear();
    // An empty file choice makes SaveToBitmap return false.
    EXPECT_FALSE(w->SaveToBitmap());
}
