// How the main window looks: the toolbar's icons with and without an icon
// theme, and the status bar's panels side by side at every width.
#include "shellfixture.h"

#include "shell/elidedlabel.h"
#include "shell/icons.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvix;
using shelltest::Shell;

namespace {

// Puts Qt's icon theme settings back after a test changed them.
struct IconThemeGuard {
    // Both members are captured when the guard is built, before any case changes the theme. The
    // loop below also reuses them to reset each case.
    QStringList paths = QIcon::themeSearchPaths();
    QString theme = QIcon::themeName();
    ~IconThemeGuard()
    {
        // Restoring in the destructor puts the settings back even when an ASSERT leaves the test
        // early.
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(theme);
    }
};

// Whether the icon draws something at the toolbar's sizes.
bool paints(const QIcon &icon)
{
    // 16 and 19 pixels are the two sizes checked. Failing either size rejects the icon.
    for (int size : {16, 19}) {
        const QImage image = icon.pixmap(size).toImage();
        if (image.isNull())
            return false;
        // Pixels count as drawn when their alpha is above 128. At least one per pixel of size is
        // needed, for example 16 at size 16, so a nearly transparent pixmap fails.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        if (opaque < size) // more than a stray dot
            return false;
    }
    return true;
}

} // namespace

TEST(ToolbarIcons, FromTheInstalledThemeOrOurOwnDrawings)
{
    IconThemeGuard guard;
    struct Case {
        const char *what;
        std::function<void()> prepare;
        bool fromTheme;
    } cases[] = {
        // Outside a desktop session: the theme the program is installed with.
        {"installed theme", [] { chooseIconTheme(); }, true},
        // No theme anywhere: our own drawings.
        {"no theme", [] { QIcon::setThemeSearchPaths({}); }, false},
        {"unknown theme", [] { QIcon::setThemeName(QStringLiteral("NoSuchTheme")); }, false},
    };
    for (const Case &c : cases) {
        // Each case starts from the saved settings, so the previous case's change does not leak
        // into the next.
        QIcon::setThemeSearchPaths(guard.paths);
        QIcon::setThemeName(guard.theme);
        c.prepare();
        Shell shell;
        // Sixteen buttons are expected, matching the sixteen captions the main window test lists.
        ASSERT_EQ(shell.mf->toolButtons().size(), 16);
        QStringList names;
        for (QToolButton *b : shell.mf->toolButtons()) {
            const QString name = toolbarIconName(b->objectName());
            ASSERT_FALSE(name.isEmpty()) << qPrintable(b->objectName());
            names << name;
            const QIcon icon = b->defaultAction()->icon();
            EXPECT_FALSE(icon.isNull()) << c.what << ' ' << qPrintable(b->objectName());
            EXPECT_TRUE(paints(icon)) << c.what << ' ' << qPrintable(b->objectName());
            // A theme's icon knows its name; our drawings come from files.
            EXPECT_EQ(icon.name(), c.fromTheme ? name : QString())
                << c.what << ' ' << qPrintable(b->objectName());
        }
        // If sixteen names remain after duplicates are removed, every button has an icon name of
        // its own.
        names.removeDuplicates();
        EXPECT_EQ(names.size(), 16) << "two buttons share an icon";
    }
    // This runs after the loop, with the last case's unknown theme still set.
    EXPECT_TRUE(paints(applicationIcon()));
}

TEST(ToolbarIcons, CommandsKeepTheirNamesAndActions)
{
    IconThemeGuard guard;
    // Empty search paths leave no theme to find, so the program's own drawings are used.
    QIcon::setThemeSearchPaths({});
    Shell shell;
    shell.mf->show();
    // At 800 wide the buttons show captions under their icons; the main window test shows icons
    // only at 700.
    shell.mf->resize(800, 500);
    QToolButton *notes =
        shell.mf->ToolBar1->findChild<QToolButton *>(QStringLiteral("ToolButton12"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->defaultAction()->objectName(), QStringLiteral("ToolButton12Action"));
    EXPECT_EQ(notes->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(notes->text(), QStringLiteral("Notes"));
    notes->click();
    // Clicking the Notes button is expected to open exactly one child window.
    EXPECT_EQ(shell.mf->childCount(), 1);
}

TEST(StatusBar, PanelsNeverOverlapAndTextFits)
{
    Shell shell;
    // Fixed memory figures with nothing available make the gauge panels show their full texts. A
    // zero offset shows local time as the database time.
    shell.mf->Meminfo = [] {
        return QByteArray(
            "MemTotal: 1000 kB\nMemAvailable: 0 kB\nSwapTotal: 100 kB\nSwapFree: 0 kB\n");
    };
    shell.mf->ClockOffsetMs = 0;
    shell.mf->show();
    // One manual tick fills the panels. The timer is then stopped so later ticks cannot change the
    // text while it is being measured.
    shell.mf->Timer1Timer();
    shell.mf->Timer1->stop();
    // The tip is long enough that it only fits whole at the widest size tried.
    QStatusTipEvent tip(
        QStringLiteral("Send a message to users of other computers and wait for their answers"));
    QCoreApplication::sendEvent(shell.mf.get(), &tip);

    // Width 1 is below the window's minimum, so the width actually reached is used in every
    // message.
    for (int width : {1, 640, 1600}) {
        shell.mf->resize(width, 480);
        // Processing events and activating the layout let the resize reach the panels' geometry
        // before it is read.
        QCoreApplication::processEvents();
        shell.mf->statusBar()->layout()->activate();
        const int actual = shell.mf->width();
        if (width == 1) {
            EXPECT_GT(actual, 1) << "the window has a minimum width";
        } else {
            EXPECT_EQ(actual, width);
        }
        QRect rects[4];
        for (int i = 0; i < 4; ++i) {
            QLabel *panel = shell.mf->StatusPanel[i];
            ASSERT_TRUE(panel->isVisible());
            rects[i] = panel->geometry();
            EXPECT_TRUE(shell.mf->statusBar()->rect().contains(rects[i]))
                << "panel " << i << " at width " << actual;
            EXPECT_GT(rects[i].width(), 0);
            // Each panel is compared only with the earlier ones, so every pair is checked exactly
            // once.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(rects[i].intersects(rects[j]))
                    << "panels " << j << " and " << i << " at width " << actual;
            auto *elided = qobject_cast<TElidedLabel *>(panel);
            // For an elided label the shown text is the cut form. For a plain label it is the
            // whole text.
            const QString shown = elided ? elided->shownText() : panel->text();
            EXPECT_LE(panel->fontMetrics().horizontalAdvance(shown), panel->contentsRect().width())
                << "panel " << i << " at width " << actual << ": " << qPrintable(shown);
            // Only the hint panel may end up showing nothing. The clock and gauge panels must
            // always show some text.
            if (i > 0) {
                EXPECT_FALSE(shown.isEmpty());
            }
        }
        // The hint is whole when there is room, else cut with an ellipsis.
        auto *hint = qobject_cast<TElidedLabel *>(shell.mf->StatusPanel[0]);
        ASSERT_NE(hint, nullptr);
        // text() keeps the whole tip whatever the width; only shownText() is cut.
        EXPECT_EQ(hint->text(), tip.tip());
        if (width == 1600) {
            EXPECT_EQ(hint->shownText(), tip.tip());
        } else {
            EXPECT_TRUE(hint->shownText().endsWith(QChar(0x2026))) << qPrintable(hint->shownText());
        }
    }
}
