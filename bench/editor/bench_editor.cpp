// Editor benchmark: the cost of a keystroke and of a scroll step in a
// 1,000-line and a 100,000-line script, and their ratio (the colouring scans
// only the visible lines, so the ratio should stay near 1); then the time to
// open a 10 MB script until the window answers events again.
#include "editor/colormemo.h"
#include "sample_script.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvix;

namespace {

struct Costs {
    double keystrokeUs = 0;     // median: key press + release + repaint
    double colouringUs = 0;     // median: the run producer for the visible lines
    double scrollUs = 0;        // median: one line scrolled + repaint
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void key(TColorMemo &memo, int code, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(&memo, &press);
    QApplication::sendEvent(&memo, &release);
}

Costs measure(int lines, int keystrokes)
{
    TColorMemo memo;
    SetupSqlStatementPane(memo);
    memo.resize(900, 700);
    memo.setPlainText(EditorSampleScript(lines));
    memo.show();
    QApplication::processEvents();
    memo.setFocus();
    // Type in the middle of the script, on a visible line; both scripts show the
    // same lines of the sample there.
    const int perSample = int(QString::fromLatin1(kEditorSample).count(u'\n'));
    memo.verticalScrollBar()->setValue(memo.blockCount() / 2 / perSample * perSample);
    QApplication::processEvents();
    memo.SetCaretLine(memo.FirstVisibleLine() + 5);
    memo.SetCaretColumn(6);
    QApplication::processEvents();

    std::vector<double> keys, colouring, scrolls;
    QElapsedTimer t;
    for (int i = 0; i < keystrokes + 20; ++i) {
        t.start();
        // Type a word and take it back again, so line lengths stay put.
        if (i % 2 == 0)
            key(memo, Qt::Key_X, QStringLiteral("x"));
        else
            key(memo, Qt::Key_Backspace, QString());
        QApplication::processEvents();
        const double us = double(t.nsecsElapsed()) / 1000.0;
        t.start();
        memo.ComputeRuns();
        const double runUs = double(t.nsecsElapsed()) / 1000.0;
        if (i >= 20) {  // warm-up done
            keys.push_back(us);
            colouring.push_back(runUs);
        }
    }
    for (int i = 0; i < 200; ++i) {
        t.start();
        memo.ScrollBy(0, i < 100 ? 1 : -1);
        QApplication::processEvents();
        scrolls.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    return {median(keys), median(colouring), median(scrolls)};
}

// Opens the script while a 10 ms timer ticks: the longest gap between ticks is
// how long the window froze.
struct OpenCosts {
    double readyMs = 0;   // until the text is in the editor and painted
    double stallMs = 0;   // longest time the event loop did not answer
};

OpenCosts openWhileTicking(const QString &script, bool background)
{
    TColorMemo memo;
    SetupSqlStatementPane(memo);
    memo.resize(900, 700);
    memo.show();
    QApplication::processEvents();

    QElapsedTimer t, sinceTick;
    double stall = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.start();
    });
    bool ready = false;
    QObject::connect(&memo, &TColorMemo::OnTextLoaded, [&] { ready = true; });
    ticker.start();
    t.start();
    sinceTick.start();
    if (background) {
        memo.LoadPlainText(script);
    } else {
        memo.setPlainText(script);
        ready = true;
    }
    while (!ready)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Painted and answering: a freshly posted event is served.
    bool served = false;
    QTimer::singleShot(0, &memo, [&] { served = true; });
    while (!served)
        QApplication::processEvents();
    stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
    return {double(t.nsecsElapsed()) / 1e6, stall};
}

void openLarge()
{
    QString script = QString::fromLatin1(kEditorSample);
    while (script.size() < 10 * 1024 * 1024)
        script += script;
    script.truncate(script.lastIndexOf(u'\n', 10 * 1024 * 1024) + 1);
    const double mb = double(script.size()) / (1024.0 * 1024.0);
    const int lines = int(script.count(u'\n'));

    const OpenCosts direct = openWhileTicking(script, false);
    const OpenCosts loaded = openWhileTicking(script, true);
    std::printf("open a %.1f MB script (%d lines):\n", mb, lines);
    std::printf("  setPlainText    ready after %6.0f ms, window frozen for %6.0f ms\n",
                direct.readyMs, direct.stallMs);
    std::printf("  LoadPlainText   ready after %6.0f ms, window frozen for %6.0f ms at most\n",
                loaded.readyMs, loaded.stallMs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keystrokes = 400;
    const Costs small = measure(1000, keystrokes);
    const Costs large = measure(100000, keystrokes);
    std::printf("per keystroke (key + repaint), median of %d:\n", keystrokes);
    std::printf("  1,000 lines   %8.1f us\n  100,000 lines %8.1f us\n  ratio %.2f (target below 2)\n",
                small.keystrokeUs, large.keystrokeUs, large.keystrokeUs / small.keystrokeUs);
    std::printf("colouring of the visible lines per keystroke:\n");
    std::printf("  1,000 lines   %8.1f us\n  100,000 lines %8.1f us\n  ratio %.2f\n",
                small.colouringUs, large.colouringUs, large.colouringUs / small.colouringUs);
    std::printf("per scroll step (one line + repaint):\n");
    std::printf("  1,000 lines   %8.1f us\n  100,000 lines %8.1f us\n  ratio %.2f\n",
                small.scrollUs, large.scrollUs, large.scrollUs / small.scrollUs);
    openLarge();
    return 0;
}
