// The worksheet's result grid over a large query, in one run against a
// fresh embedded instance (offscreen):
//  - first screen: Run (F12) of the query until the grid has painted its
//    first screen, against one 500-row array fetch through TOracleQuery;
//    goal <= 2;
//  - sort by a column title ("New ORDER BY" "Desc"): the rewrite, the run
//    and the painted first screen, against TOracleQuery running the
//    re-sorted text and reading its first 500 rows;
//  - scrolling: the longest and the mean time one scroll step (the thumb
//    dragged to the bottom, which reads the next batch, or Page Down) keeps
//    the window's event loop from other events;
//  - a column copied whole to the clipboard (every row read, the grid
//    detached meanwhile) against TOracleQuery reading every row.
//
// Usage: bench_worksheet_grid [rows]   (default 1000000)
#include "worksheet/tsql_form.h"

#include "benchdb.h"
#include "editor/colormemo.h"
#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace orvix;

namespace {

constexpr int BatchRows = 500;
const char *const Select = BenchRowsSelect;

// Runs text and reads every field of its first `limit` rows.
void readQuery(TOracleSession &session, const QString &text, int limit)
{
    TOracleQuery q;
    q.setSession(&session);
    q.ReadBuffer = BatchRows;
    q.SQL << text;
    q.Execute();
    long long sum = 0;
    for (int n = 0; !q.Eof() && n < limit; ++n) {
        for (int i = 0; i < q.FieldCount(); ++i)
            sum += q.Field(i).isValid();
        if (n + 1 < limit)
            q.Next();
    }
    if (sum < 0)
        std::printf("?");
}

double best(int rounds, const std::function<void()> &f)
{
    double seconds = 1e300;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.restart();
        f();
        seconds = std::min(seconds, double(timer.nsecsElapsed()) / 1e9);
    }
    return seconds;
}

// Until the grid has painted what it shows now.
void paint(TSQL_Form &form)
{
    QCoreApplication::processEvents();
    form.DBGrid1->viewport()->repaint();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString alias = QStringLiteral("BENCHWS");
    BenchInstance instance;
    if (!instance.create(alias))
        return 1;
    try {
        TOracleSession session;
        instance.logOn(session);
        QElapsedTimer timer;
        timer.start();
        fillBenchRows(session, rows);
        std::printf("filled %d rows in %.1f s\n", rows, double(timer.elapsed()) / 1000.0);

        TSQL_Form form(&session);
        form.ShowMessage = [](const QString &m) {
            std::fprintf(stderr, "message: %s\n", m.toUtf8().constData());
        };
        form.resize(1000, 800);
        form.show();
        QCoreApplication::processEvents();

        // First screen against one array fetch.
        const QString select = QString::fromLatin1(Select);
        const double oneFetch = best(5, [&] { readQuery(session, select, BatchRows); });
        form.ColorMemo1->setPlainText(select);
        const double screen = best(5, [&] {
            form.BitBtn1Click();
            paint(form);
        });
        // Where the time goes: the runner alone (the dataset opened and its
        // first batch read), the whole Run without painting, the painting.
        const double runner = best(5, [&] { form.Runner().RunSQL(QStringList{select}); });
        const double click = best(5, [&] { form.BitBtn1Click(); });
        const double painted = best(5, [&] { form.DBGrid1->viewport()->repaint(); });
        std::printf("one %d-row fetch (TOracleQuery):     %.2f ms\n", BatchRows, oneFetch * 1e3);
        std::printf("Run to the grid's first screen:      %.2f ms (%d rows read)\n",
                    screen * 1e3,
                    form.DataSource1->rowCount());
        std::printf("  of which the dataset's open:       %.2f ms, the window's run: %.2f ms, "
                    "painting: %.2f ms\n",
                    runner * 1e3,
                    (click - runner) * 1e3,
                    painted * 1e3);
        std::printf("ratio first screen / one fetch:      %.2f (goal <= 2)\n", screen / oneFetch);

        // Re-sort by the third column's title, descending.
        const QString sorted = select + QStringLiteral("\nOrder by 3 Desc");
        const double query = best(2, [&] { readQuery(session, sorted, BatchRows); });
        const double resort = best(2, [&] {
            form.ColorMemo1->setPlainText(select);
            form.DBGrid1TitleClick(2);
            form.PopupMenu1->hide();
            form.Desc1Click();
            paint(form);
        });
        if (form.ColorMemo1->toPlainText() != sorted)
            std::fprintf(
                stderr, "unexpected text: %s\n", qPrintable(form.ColorMemo1->toPlainText()));
        std::printf("re-sorted query (TOracleQuery):      %.2f ms\n", query * 1e3);
        std::printf("title sort to the first screen:      %.2f ms\n", resort * 1e3);
        std::printf("ratio title sort / query:            %.2f\n", resort / query);

        // Scrolling: each step is one event the window handles; nothing else
        // runs in the meantime.
        form.ColorMemo1->setPlainText(select);
        form.BitBtn1Click();
        paint(form);
        QScrollBar *bar = form.DBGrid1->verticalScrollBar();
        double longest = 0, total = 0;
        int steps = 0;
        QElapsedTimer step;
        for (int i = 0; i < 200 && form.DataSource1->canFetchMore(QModelIndex()); ++i) {
            step.restart();
            bar->setValue(bar->maximum());
            paint(form);
            const double s = double(step.nsecsElapsed()) / 1e9;
            longest = std::max(longest, s);
            total += s;
            ++steps;
        }
        std::printf("thumb to the bottom (reads a batch): longest %.2f ms, mean %.2f ms over %d "
                    "steps (%d rows read)\n",
                    longest * 1e3,
                    steps ? total / steps * 1e3 : 0.0,
                    steps,
                    form.DataSource1->rowCount());
        form.DBGrid1->setFocus();
        longest = total = 0;
        steps = 0;
        for (int i = 0; i < 200; ++i) {
            step.restart();
            QTest::keyClick(form.DBGrid1, Qt::Key_PageDown);
            paint(form);
            const double s = double(step.nsecsElapsed()) / 1e9;
            longest = std::max(longest, s);
            total += s;
            ++steps;
        }
        std::printf("Page Down:                           longest %.2f ms, mean %.2f ms over %d "
                    "steps\n",
                    longest * 1e3,
                    total / steps * 1e3,
                    steps);

        // A walk over every row with the grid detached: the column copied to
        // the clipboard, against TOracleQuery reading the same rows.
        form.ShowMessage = [](const QString &) {};
        form.ColorMemo1->setPlainText(select);
        form.BitBtn1Click();
        paint(form);
        const double readAll = best(1, [&] { readQuery(session, select, INT_MAX); });
        const double copied = best(1, [&] {
            form.BitBtn1Click();
            form.DBGrid1TitleClick(2);
            form.PopupMenu1->hide();
            form.CopyColumntoClipboard1Click();
        });
        std::printf("TOracleQuery reading every row:      %.2f s\n", readAll);
        std::printf("column copied to the clipboard:      %.2f s (%d rows)\n",
                    copied,
                    form.DataSource1->rowCount());
        std::printf("ratio copy / read:                   %.2f\n", copied / readAll);
    } catch (const EAccessError &error) {
        std::fprintf(stderr, "%s\n", error.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
