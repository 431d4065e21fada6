// The editor widget: painted colours, the scanned range, repaint triggers,
// caret operations and hot spots.
#include "editor/colormemo.h"

#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace orvix;

namespace {

// Records what each paint pass was asked to cover.
class RecordingMemo : public TColorMemo {
public:
    // One entry per paint pass: true for a pass limited to the caret line, false for a full pass.
    std::vector<bool> passes;
    void PaintHighlights(bool caretLineOnly) override
    {
        passes.push_back(caretLineOnly);
        // Calls the base class so the widget still paints as usual.
        TColorMemo::PaintHighlights(caretLineOnly);
    }
};

class ColorMemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pane setup is applied before showing; the window must really be exposed for grabs
        // and caret geometry to be valid.
        SetupSqlStatementPane(memo);
        memo.resize(640, 240);
        memo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    }
    void setText(const QString &text)
    {
        memo.setPlainText(text);
        // Lets pending layout and paint events run, so positions and runs match the new text.
        QCoreApplication::processEvents();
    }
    // Viewport rectangle of the characters [pos, pos + length) on one line.
    QRect charRect(int pos, int length)
    {
        QTextCursor c(memo.document());
        c.setPosition(pos);
        const QRect a = memo.cursorRect(c);
        c.setPosition(pos + length);
        const QRect b = memo.cursorRect(c);
        // The rectangle starts one pixel after the caret at pos and ends one pixel before the
        // caret at pos + length, leaving both caret columns out.
        return QRect(a.left() + 1, a.top(), b.left() - a.left() - 1, a.height());
    }
    // Pixels of the text drawn in colour over the white background: antialiased
    // edges blend the colour with white, so a pixel counts when it lies on that
    // blend at least half way towards the colour.
    int countColour(const QImage &img, const QRect &r, QRgb colour)
    {
        // k picks the channel where the colour lies furthest from white, which gives the ratio its
        // widest range; for 0x800080 that is green (255 - 0 against 255 - 128).
        const int c[3] = {qRed(colour), qGreen(colour), qBlue(colour)};
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb px = img.pixel(x, y);
                const int p[3] = {qRed(px), qGreen(px), qBlue(px)};
                int k = 0;
                for (int j = 1; j < 3; ++j)
                    if (255 - c[j] > 255 - c[k])
                        k = j;
                // a is how far the pixel has gone from white towards the colour on channel k:
                // green 100 against 0 gives 155 / 255, about 0.61.
                const double a = double(255 - p[k]) / (255 - c[k]);
                bool on = a >= 0.5;
                for (int j = 0; j < 3 && on; ++j)
                    on = std::abs(p[j] - (255 * (1 - a) + c[j] * a)) <= 16;
                n += on;
            }
        return n;
    }
    RecordingMemo memo;
};

// TKeyDescr ends are inclusive, so the length is End - Start + 1: Start 0 and End 5 give "SELECT".
std::string runText(const QString &text, const TKeyDescr &r)
{
    return text.mid(r.Start, r.End - r.Start + 1).toStdString();
}

TEST_F(ColorMemoTest, PaintsRunsInTheirColours)
{
    const QString text = QStringLiteral("SELECT name FROM emp -- note\nWHERE sal = 'x' + 42;");
    setText(text);
    const QImage img = memo.viewport()->grab().toImage();
    // Setting ORVIX_EDITOR_SHOT saves the grabbed image to that path for inspection.
    if (qEnvironmentVariableIsSet("ORVIX_EDITOR_SHOT"))
        img.save(qEnvironmentVariable("ORVIX_EDITOR_SHOT"));
    struct Expect {
        const char *word;
        QRgb colour;
    };
    // Each word is paired with the one colour it must show; "42" and "name" are plain text drawn
    // in black.
    const Expect painted[] = {{"SELECT", 0x800080}, {"FROM", 0x800080}, {"-- note", 0x008000},
                              {"WHERE", 0x800080},  {"=", 0xFF0000},    {"'x'", 0x000080},
                              {"+", 0xFF0000},      {"42", 0x000000},   {"name", 0x000000}};
    for (const Expect &e : painted) {
        const int pos = int(text.indexOf(QLatin1String(e.word)));
        const QRect r = charRect(pos, int(qstrlen(e.word)));
        EXPECT_GT(countColour(img, r, e.colour), 0) << e.word;
        // None of the other colours may show in the word's rectangle; 0x0000FF is checked too,
        // although no word expects it.
        for (QRgb other : {0x800080u, 0x008000u, 0xFF0000u, 0x000080u, 0x0000FFu}) {
            if (other != e.colour) {
                EXPECT_EQ(countColour(img, r, other), 0) << e.word << " has " << std::hex << other;
            }
        }
    }
}

TEST_F(ColorMemoTest, ScansOnlyTheVisibleLines)
{
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
        lines << QStringLiteral("SELECT %1 FROM dual;").arg(i);
    setText(lines.join(QLatin1Char('\n')));
    memo.verticalScrollBar()->setValue(500);
    QCoreApplication::processEvents();
    ASSERT_EQ(memo.FirstVisibleLine(), 500);
    const TScanRange range = memo.VisibleScanRange();
    const QTextDocument *doc = memo.document();
    EXPECT_EQ(range.StartLine, 500);
    // The scan starts at the first character of the top line.
    EXPECT_EQ(range.Start, doc->findBlockByNumber(500).position());
    // A bottom line that is cut off is not scanned.
    const int visible = memo.VisibleLineCount();
    ASSERT_GT(visible, 3);
    // End is the first position of the line after the fully visible ones, so the line that is
    // partly shown below them is left out.
    EXPECT_EQ(range.End, doc->findBlockByNumber(500 + visible).position());
    const auto &runs = memo.ComputeRuns();
    ASSERT_FALSE(runs.empty());
    // Every run lies inside the range, and the first run is the keyword of the top line.
    EXPECT_GE(runs.front().Start, range.Start);
    EXPECT_LT(runs.back().End, range.End);
    EXPECT_EQ(runText(memo.toPlainText(), runs.front()), "SELECT");
}

TEST_F(ColorMemoTest, KeyMaxHeightReachesAboveTheFirstLine)
{
    setText(QStringLiteral("/* start\nstill there */ SELECT") + QStringLiteral("\nx").repeated(50));
    memo.verticalScrollBar()->setValue(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(memo.FirstVisibleLine(), 1);
    // Scanning from the first visible line alone misses the opener above it.
    EXPECT_EQ(runText(memo.toPlainText(), memo.ComputeRuns().front()), "/");
    // KeyMaxHeight 2 on rule 0 lets its scan reach above the top line, so the first run becomes
    // the whole comment across both lines.
    memo.ColorRules().Items(0).setKeyMaxHeight(2);
    EXPECT_EQ(runText(memo.toPlainText(), memo.ComputeRuns().front()),
              "/* start\nstill there */");
}

TEST_F(ColorMemoTest, RepaintTriggers)
{
    setText(QStringLiteral("SELECT"));
    memo.setFocus();
    memo.moveCursor(QTextCursor::End);
    struct Step {
        const char *what;
        std::function<void()> act;
        std::vector<bool> expected;
    };
    const Step steps[] = {
        {"typing one character", [&] { QTest::keyClick(&memo, Qt::Key_A); }, {true}},
        {"new line", [&] { QTest::keyClick(&memo, Qt::Key_Return); }, {false}},
        {"pasting two characters", [&] { memo.insertPlainText(QStringLiteral("ab")); }, {false}},
        {"deleting", [&] { QTest::keyClick(&memo, Qt::Key_Backspace); }, {false}},
        {"shift released", [&] { QTest::keyRelease(&memo, Qt::Key_Shift); }, {false}},
        {"left click", [&] { QTest::mouseClick(memo.viewport(), Qt::LeftButton); }, {false, false}},
        {"right click", [&] { QTest::mouseClick(memo.viewport(), Qt::RightButton); }, {}},
        {"redraw always", [&] {
             memo.setRedrawAlways(true);
             QTest::keyClick(&memo, Qt::Key_B);
         }, {false}},
    };
    for (const Step &s : steps) {
        // Cleared before each step so that only that step's passes are compared.
        memo.passes.clear();
        s.act();
        EXPECT_EQ(memo.passes, s.expected) << s.what;
    }
}

TEST_F(ColorMemoTest, ScrollingRepaintsAndNotifies)
{
    QStringList lines;
    // Each line is repeated four times so it is wider than the viewport and horizontal scrolling
    // has room.
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("SELECT %1 FROM dual;").arg(i).repeated(4);
    setText(lines.join(QLatin1Char('\n')));
    QSignalSpy v(&memo, &TColorMemo::OnVScroll);
    QSignalSpy h(&memo, &TColorMemo::OnHScroll);
    memo.passes.clear();
    memo.ScrollBy(0, 10);
    EXPECT_EQ(memo.FirstVisibleLine(), 10);
    EXPECT_EQ(v.count(), 1);
    EXPECT_EQ(memo.passes, std::vector<bool>{false});
    // Scrolling five to the right emits OnHScroll once and moves the horizontal bar off zero.
    memo.ScrollBy(5, 0);
    EXPECT_EQ(h.count(), 1);
    EXPECT_GT(memo.horizontalScrollBar()->value(), 0);
}

TEST_F(ColorMemoTest, NavigationKeysCollapseTheSelectionAtItsEnd)
{
    setText(QStringLiteral("abcdef"));
    auto select = [&](int a, int b) {
        QTextCursor c(memo.document());
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
        memo.setTextCursor(c);
    };
    select(1, 4);
    // Left on the 1..4 selection collapses it at offset 4 and then moves one left, to 3.
    QTest::keyClick(&memo, Qt::Key_Left);
    EXPECT_FALSE(memo.textCursor().hasSelection());
    EXPECT_EQ(memo.textCursor().position(), 3);
    select(4, 1);  // backwards: the end is still offset 4
    QTest::keyClick(&memo, Qt::Key_Right);
    // Right from that end, offset 4, leaves the caret at 5.
    EXPECT_EQ(memo.textCursor().position(), 5);
    select(1, 4);  // with Shift the selection is extended as usual
    // Shift+Right moves the moving end from 4 to 5 and keeps the anchor at 1.
    QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(memo.textCursor().selectionStart(), 1);
    EXPECT_EQ(memo.textCursor().selectionEnd(), 5);
}

TEST_F(ColorMemoTest, SelectionKeepsItsHighlight)
{
    setText(QStringLiteral("SELECT x FROM t"));
    QTextCursor c(memo.document());
    c.setPosition(0);
    // The selection covers "SELECT x", offsets 0 to 7.
    c.setPosition(8, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
    const auto &runs = memo.ComputeRuns();
    ASSERT_EQ(runs.size(), 2u);
    // One Selection run covers the keyword inside it; "FROM" keeps its own run, and "x" and "t"
    // get none.
    EXPECT_EQ(runs[0], (TKeyDescr{0, 7, 0, TokenKind::Selection, 0}));
    EXPECT_EQ(runText(memo.toPlainText(), runs[1]), "FROM");
}

TEST_F(ColorMemoTest, CaretOperations)
{
    setText(QStringLiteral("ab\ncdef\ng"));
    struct Case {
        int line, column;
        int expectLine, expectColumn, expectPos;
    };
    const Case cases[] = {
        {1, 2, 1, 2, 5}, {1, 10, 1, 4, 7}, {-5, 1, 0, 1, 1}, {99, 0, 2, 0, 8}, {0, -3, 0, 0, 0},
    };
    for (const Case &c : cases) {
        memo.SetCaretLine(c.line);
        memo.SetCaretColumn(c.column);
        EXPECT_EQ(memo.textCursor().position(), c.expectPos) << c.line << "," << c.column;
        EXPECT_EQ(memo.CaretLine(), c.expectLine);
        EXPECT_EQ(memo.CaretColumn(), c.expectColumn);
    }
    QTextCursor sel(memo.document());
    sel.setPosition(8);
    sel.setPosition(4, QTextCursor::KeepAnchor);  // the selection start counts
    memo.setTextCursor(sel);
    EXPECT_EQ(memo.CaretLine(), 1);
    EXPECT_EQ(memo.CaretColumn(), 1);
}

TEST_F(ColorMemoTest, VisibleLineCount)
{
    setText(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(memo.VisibleLineCount(), 3);
    // A widget 4 pixels high shows no whole line, so the count drops to 0.
    memo.resize(640, 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(memo.VisibleLineCount(), 0);
}

TEST_F(ColorMemoTest, HotSpotClick)
{
    // An active hot spot makes the text between the \x1E and \x1F characters clickable.
    THotSpot hs;
    hs.Active = true;
    memo.setHotSpot(hs);
    const QString text = QStringLiteral("see \x1Etable_a\x1F here");
    setText(text);
    QSignalSpy clicked(&memo, &TColorMemo::OnHotSpotClick);
    // Offset 7 lies inside "table_a", which spans 5 to 11 between the marker characters at 4 and
    // 12.
    const QPoint inside = charRect(7, 1).center();
    QTest::mouseMove(memo.viewport(), inside);
    EXPECT_EQ(memo.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, inside);
    ASSERT_EQ(clicked.count(), 1);
    // The click emits the link text without the markers.
    EXPECT_EQ(clicked.at(0).at(0).toString(), "table_a");

    const QPoint outside = charRect(16, 1).center();
    // Offset 16 lies in "here", outside the hot spot: the cursor goes back to the I-beam and a
    // click emits nothing more.
    QTest::mouseMove(memo.viewport(), outside);
    EXPECT_EQ(memo.viewport()->cursor().shape(), Qt::IBeamCursor);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, outside);
    EXPECT_EQ(clicked.count(), 1);

    const auto &runs = memo.ComputeRuns();
    ASSERT_GE(runs.size(), 3u);
    // The hot-spot run spans exactly 5 to 11, markers left out, in the hot spot's colour.
    EXPECT_EQ(runs[1], (TKeyDescr{5, 11, hs.Color, TokenKind::HotSpotText, 0}));
}

TEST_F(ColorMemoTest, DrawKeyHandlerAndColouringSwitch)
{
    setText(QStringLiteral("SELECT x"));
    QStringList keys;
    // The handler receives each key's text as it is painted.
    memo.setOnDrawKey([&](QPainter &, const QString &key, const QRect &, const QColor &) {
        keys << key;
    });
    // repaint paints at once, so keys is filled before the check.
    memo.viewport()->repaint();
    EXPECT_TRUE(keys.contains("SELECT"));
    memo.SetColoringEnabled(false);
    // With colouring off no runs are computed; switched back on, "SELECT" is the single run.
    EXPECT_TRUE(memo.ComputeRuns().empty());
    memo.SetColoringEnabled(true);
    EXPECT_EQ(memo.ComputeRuns().size(), 1u);
}

TEST_F(ColorMemoTest, LoadPlainTextInTheBackground)
{
    // Set before loading to check that the load keeps it.
    memo.setTabStopDistance(40);
    QSignalSpy loaded(&memo, &TColorMemo::OnTextLoaded);
    // Overtaken by the next call, so this load never signals.
    memo.LoadPlainText(QStringLiteral("ignored"));
    // Each of the 2000 copies holds two line breaks, 4000 in all, which gives 4001 blocks.
    memo.LoadPlainText(QStringLiteral("SELECT 1\n\tFROM dual;\n").repeated(2000));
    EXPECT_TRUE(memo.IsLoading());
    ASSERT_TRUE(loaded.wait(10000));
    // A short wait catches a late second OnTextLoaded signal.
    QTest::qWait(50);
    EXPECT_EQ(loaded.count(), 1);  // the first load was overtaken
    EXPECT_FALSE(memo.IsLoading());
    EXPECT_EQ(memo.blockCount(), 4001);
    EXPECT_EQ(memo.tabStopDistance(), 40);
    EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::NoWrap);
    // The load itself is not an undo step, but the first typed key is.
    EXPECT_FALSE(memo.document()->isUndoAvailable());
    EXPECT_EQ(runText(memo.toPlainText(), memo.ComputeRuns().front()), "SELECT");
    QTest::keyClick(&memo, Qt::Key_X);
    EXPECT_TRUE(memo.document()->isUndoAvailable());

    // The QPointer becomes null once the document it watches is deleted.
    QPointer<QTextDocument> first = memo.document();
    memo.LoadPlainText(QStringLiteral("second"));
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(memo.toPlainText(), "second");
    // The replaced document is deleted later through the event loop, so deferred deletes are
    // flushed before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());  // the replaced loaded document is freed
}

} // namespace
