// Starts Orvix the way the program does, opens the statistics window on
// "Top Sessions" for "user commits" and on "Locks", and the graph window
// with a global line of "user commits", then saves pictures of them while
// another session (started by the caller) runs its workload. For looking at
// the windows on a real display server (xvfb-run); not run by the tests.
//   tuning_screenshot OUTPUT_PREFIX SECONDS USER PASSWORD DATABASE [OCIDLL=...]
#include "shell/orvixstartup.h"
#include "shell/tmf.h"
#include "tuning/tgraphform.h"
#include "tuning/tstatistics.h"

#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <cstdio>

namespace {

void save(QWidget *w, const QString &path)
{
    QPixmap shot = w->screen()->grabWindow(w->winId());
    if (shot.isNull() || shot.width() < 10)
        shot = w->grab();
    shot.save(path);
    std::printf("saved %s\n", qPrintable(path));
}

void showTopSessions(TStatistics *stats)
{
    stats->ListBox2->setCurrentItem(
        stats->ListBox2->findItems(QStringLiteral("Top Sessions"), Qt::MatchExactly).first());
    stats->MinimalParams->setChecked(false);
    stats->ParamsLike->setText(QStringLiteral("user commits"));
    stats->LoadStatisticNames();
    if (stats->StatNames->count() > 0) {
        stats->StatNames->setCurrentRow(0);
        stats->StatNamesClick();
    }
}

void showLocks(TStatistics *stats)
{
    stats->ListBox2->setCurrentItem(
        stats->ListBox2->findItems(QStringLiteral("Locks"), Qt::MatchExactly).first());
    stats->RefreshLocks();
    for (int r = 0; r < stats->Locks.Model->rowCount(); ++r)
        if (stats->Locks.Data->Value(r, 2).toString() == QLatin1String("DML")) {
            stats->Locks.Grid->selectRow(r);
            break;
        }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 5) {
        std::fprintf(
            stderr,
            "usage: tuning_screenshot OUTPUT_PREFIX SECONDS USER PASSWORD DATABASE [OCIDLL=...]\n");
        return 2;
    }
    const QString prefix = args[0];
    const int seconds = args[1].toInt();
    TStatistics *stats = nullptr;
    TGraphForm *graph = nullptr;
    QTimer::singleShot(1500, &app, [&] {
        TMF *mf = TMF::instance();
        if (!mf)
            return;
        mf->resize(1200, 800);
        stats = orvix::openStatistics(*mf);
        stats->parentWidget()->resize(1000, 600);
        graph = orvix::openGraphs(*mf);
        graph->parentWidget()->resize(1000, 600);
        graph->parentWidget()->move(100, 100);
        graph->StatPage.Interval->setValue(1);
        graph->PageControl1->setCurrentWidget(graph->StatPage.Sheet);
        // "Add a line?" yes, "choose a SID?" no: the whole database.
        int asked = 0;
        mf->AskYesNo = [&asked](const QString &) { return ++asked == 1; };
        graph->AddLineClick();
        graph->ComboBox2->setCurrentIndex(
            graph->ComboBox2->findText(QStringLiteral("user commits")));
        graph->ComboBox2Change();
    });
    QTimer::singleShot(1500 + seconds * 1000, &app, [&] {
        TMF *mf = TMF::instance();
        if (mf && stats && graph) {
            mf->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(graph->parentWidget()));
            save(mf, prefix + QStringLiteral("-graph.png"));
            mf->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(stats->parentWidget()));
            showTopSessions(stats);
            QCoreApplication::processEvents();
            save(mf, prefix + QStringLiteral("-top.png"));
            showLocks(stats);
            QCoreApplication::processEvents();
            save(mf, prefix + QStringLiteral("-locks.png"));
            std::printf("lock memo:\n%s\n", qPrintable(stats->LockMemo->toPlainText()));
            QStringList points;
            for (const QPointF &p : graph->Lines.slot(0).points)
                points << QString::number(p.y());
            std::printf("%s: %s\n",
                        qPrintable(graph->Lines.slot(0).legend()),
                        qPrintable(points.join(QLatin1Char(' '))));
            mf->close();
        }
        QCoreApplication::quit();
    });
    return orvix::runOrvix(app, args.mid(2), [](TMF &mf) {
        // Messages go to the output instead of boxes nobody would close.
        mf.ShowMessage = [](const QString &text) {
            std::printf("message: %s\n", qPrintable(text));
        };
        orvix::provideStatistics(mf);
        orvix::provideGraphs(mf);
    });
}
