// How the main window looks: the toolbar's icons with and without an icon
// theme.
#include "shellfixture.h"

#include "shell/icons.h"

#include <QAction>
#include <QImage>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvix;
using shelltest::Shell;

namespace {

// Puts Qt's icon theme settings back after a test changed them.
struct IconThemeGuard {
    QStringList paths = QIcon::themeSearchPaths();
    QString theme = QIcon::themeName();
    ~IconThemeGuard()
    {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(theme);
    }
};

// Whether the icon draws something at the toolbar's sizes.
bool paints(const QIcon &icon)
{
    for (int size : {16, 19}) {
        const QImage image = icon.pixmap(size).toImage();
        if (image.isNull())
            return false;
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
        QIcon::setThemeSearchPaths(guard.paths);
        QIcon::setThemeName(guard.theme);
        c.prepare();
        Shell shell;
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
            EXPECT_EQ(icon.name(), c.fromTheme ? name : QString()) << c.what << ' ' << qPrintable(b->objectName());
        }
        names.removeDuplicates();
        EXPECT_EQ(names.size(), 16) << "two buttons share an icon";
    }
    EXPECT_TRUE(paints(applicationIcon()));
}

TEST(ToolbarIcons, CommandsKeepTheirNamesAndActions)
{
    IconThemeGuard guard;
    QIcon::setThemeSearchPaths({});
    Shell shell;
    shell.mf->show();
    shell.mf->resize(800, 500);
    QToolButton *notes = shell.mf->ToolBar1->findChild<QToolButton *>(QStringLiteral("ToolButton12"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->defaultAction()->objectName(), QStringLiteral("ToolButton12Action"));
    EXPECT_EQ(notes->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(notes->text(), QStringLiteral("Notes"));
    notes->click();
    EXPECT_EQ(shell.mf->childCount(), 1);
}
