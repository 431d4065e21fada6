// The worksheet's result grid over a large query, in one run against a
// fresh embedded instance (offscreen):
//  - first screen: Run (F12) of the query, from an idle window, until the
//    grid has painted its first screen (the statement on the worker thread,
//    as on the thread-safe main session), against one 500-row array fetch
//    through TOracleQuery; goal <= 2;
//  - sort by a column title ("New ORDER BY" "Desc"): the rewrite, the run
//    and the painted first screen, against TOracleQuery running the
//    re-sorted text and reading its first 500 rows;
//  - while the sort runs: the longest the window's event loop is held;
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
#include <QTimer>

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

// The shortest of rounds runs of f, each started from an idle window
// (settle, untimed, first), as a user's F12 is.
double best(int rounds, const std::function<void()> &f, const std::function<void()> &settle = {})
{
    double seconds = 1e300;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        if (settle)
            settle();
        timer.restart();
        f();
        seconds = std::min(seconds, double(timer.nsecsElapsed()) / 1e9);
    }
    return seconds;
}

// Counts the paints of the grid's cells.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
PaintCounter *g_paints = nullptr;

// Until the window has nothing left to do: what one run left behind
// (repaints, deferred layouts) is not charged to the next one.
void settle()
{
    for (int quiet = 0, i = 0; quiet < 3 && i < 100; ++i) {
        const int before = g_paints->paints;
        QCoreApplication::processEvents();
        quiet = g_paints->paints == before ? quiet + 1 : 0;
    }
}

// Until the grid has painted what it shows now: the window's events are
// handled until the next paint of its cells (as the event loop would);
// when it had nothing left to paint, it is made to paint once more.
void paint(TSQL_Form &form)
{
    const int before = g_paints->paints;
    for (int i = 0; i < 100 && g_paints->paints == before; ++i)
        QCoreApplication::processEvents();
    if (g_paints->paints == before)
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
        // Thread-safe as the main session is, so that a run goes to a worker
        // thread while the window waits, as it does for the user.
        TOracleSession session;
        session.setThreadSafe(true);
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
        PaintCounter counter;
        g_paints = &counter;
        form.DBGrid1->viewport()->installEventFilter(&counter);
        QCoreApplication::processEvents();

        // First screen against one array fetch.
        const QString select = QString::fromLatin1(Select);
        const double oneFetch = best(5, [&] { readQuery(session, select, BatchRows); });
        form.ColorMemo1->setPlainText(select);
        const double screen = best(
            5,
            [&] {
                form.BitBtn1Click();
                paint(form);
            },
            settle);
        // Where the time goes: the runner alone (the dataset opened and its
        // first batch read), the whole Run without painting, the painting.
        const double runner = best(
            5, [&] { form.Runner().RunSQL(QStringList{select}); }, settle);
        const double click = best(
            5, [&] { form.BitBtn1Click(); }, settle);
        const double painted = best(5, [&] {
            form.DBGrid1->viewport()->update();
            paint(form);
        });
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
        // The window while a long statement runs: a 10 ms timer notes the
        // longest time the event loop was held between two of its ticks
        // during one title sort (the sort itself runs on the worker).
        double held = 0;
        {
            QTimer ticker;
            ticker.setInterval(10);
            QElapsedTimer since;
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                held = std::max(held, double(since.nsecsElapsed()) / 1e9);
                since.restart();
            });
            form.ColorMemo1->setPlainText(select);
            settle();
            since.start();
            ticker.start();
            form.DBGrid1TitleClick(2);
            form.PopupMenu1->hide();
            form.Desc1Click();
            paint(form);
            held = std::max(held, double(since.nsecsElapsed()) / 1e9);
        }
        std::printf("re-sorted query (TOracleQuery):      %.2f ms\n", query * 1e3);
        std::printf("title sort to the first screen:      %.2f ms\n", resort * 1e3);
        std::printf("ratio title sort / query:            %.2f\n", resort / query);
        std::printf("event loop held during a title sort: longest %.2f ms\n", held * 1e3);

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
