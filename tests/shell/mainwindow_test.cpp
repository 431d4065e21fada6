// The main window without a database: first run and placement, commands,
// toolbar, window menu, notes windows, the status bar and the reconnect
// question.
#include "shellfixture.h"

#include "editor/colormemo.h"
#include "editor/find_form.h"
#include "shell/tmemo_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvix;
using shelltest::Shell;

namespace {

// Titles come in subWindowList's default creation order, so notes windows appear in the order they
// were opened.
QStringList childTitles(TMF &mf)
{
    QStringList titles;
    for (QMdiSubWindow *w : mf.MdiArea->subWindowList())
        titles << w->widget()->windowTitle();
    return titles;
}

// A child widget's parent is its QMdiSubWindow. The cast gives null for a widget that is not in
// the MDI area.
QMdiSubWindow *subOf(QWidget *w)
{
    return qobject_cast<QMdiSubWindow *>(w->parentWidget());
}

} // namespace

// The default Shell starts with a first run. Afterwards isFirstRun is false, and the 640 by 480
// size has been written to the store and applied at the origin.
TEST(MainWindow, FirstRunComesUpAtTheOriginWith640By480)
{
    Shell shell;
    SettingsStore &store = shell.mf->Store();
    EXPECT_FALSE(isFirstRun(store));
    EXPECT_EQ(store.readInteger(QStringLiteral("Height"), -1), 480);
    EXPECT_EQ(store.readInteger(QStringLiteral("Width"), -1), 640);
    EXPECT_EQ(shell.mf->width(), 640);
    EXPECT_EQ(shell.mf->height(), 480);
    EXPECT_EQ(shell.mf->pos(), QPoint(0, 0));
}

TEST(MainWindow, PlacementIsRestoredAndSavedOnClose)
{
    // A stored "Last Connect" makes this a run that is not the first. Top, Left, Height and Width
    // then give the position (40, 30) and the size 820 by 500.
    Shell shell([](SettingsStore &s) {
        s.writeString(QStringLiteral("Last Connect"), QString());
        s.writeInteger(QStringLiteral("Top"), 30);
        s.writeInteger(QStringLiteral("Left"), 40);
        s.writeInteger(QStringLiteral("Height"), 500);
        s.writeInteger(QStringLiteral("Width"), 820);
    });
    EXPECT_EQ(shell.mf->size(), QSize(820, 500));
    EXPECT_EQ(shell.mf->pos(), QPoint(40, 30));
    // A run that is not the first one keeps what is stored.
    EXPECT_FALSE(shell.mf->Store().exists(QStringLiteral("Include Drop")));
    shell.mf->resize(900, 600);
    // reopen closes the window and builds it again. The 900 by 600 size read back shows that
    // closing saved the placement, with "Normal" as the window state.
    shell.reopen();
    EXPECT_EQ(shell.mf->size(), QSize(900, 600));
    EXPECT_EQ(shell.mf->Store().readString(QStringLiteral("WindowState"), QString()), QStringLiteral("Normal"));
}

TEST(MainWindow, MenusInOrderAndLaterCommandsDisabledWithAHint)
{
    Shell shell;
    QStringList menus;
    for (QAction *a : shell.mf->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Search", "&Preferences", "&Window", "&Help"}));

    // Each case gives an action's object name, its caption with mnemonics and whether it is
    // enabled. Unavailable commands stay visible but disabled, and NotAvailableHint is both status
    // tip and tooltip.
    struct Case {
        const char *name, *caption;
        bool available;
    } cases[] = {
        {"Table1", "&Tables", false},
        {"PackageBodies1", "Package &Bodies", false},
        {"SchemaWindow1", "&Schema Browser", false},
        {"SQLWindow1", "Text S&QL Window", false},
        {"DodadUrirad1", "Visual Query &Writer", false},
        {"ViewEditShortcuts1", "Short&cuts", false},
        {"NewDatabaseConnection1", "New &Database Connection", true},
        {"FileExitItem", "E&xit", true},
        {"DDLExtract1", "&DDL Extraction", true},
        {"HideToolbar1", "&Hide Toolbar", true},
        {"TileVertically1", "Tile &Vertically", true},
        {"WhatsNew1", "&What's New ?", true},
        {"PLSQLHelp1", "&PL/SQL &Functions", true},
        {"FindandReplace1", "&Find and Replace", true},
    };
    for (const Case &c : cases) {
        QAction *a = shell.mf->action(QString::fromLatin1(c.name));
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(), QString::fromLatin1(c.caption));
        EXPECT_TRUE(a->isVisible()) << c.name;
        EXPECT_EQ(a->isEnabled(), c.available) << c.name;
        if (!c.available) {
            EXPECT_EQ(a->statusTip(), TMF::NotAvailableHint) << c.name;
            EXPECT_EQ(a->toolTip(), TMF::NotAvailableHint) << c.name;
        }
    }
}

TEST(MainWindow, ToolbarOrderCaptionsHintsAndProvidedCommands)
{
    Shell shell;
    QStringList captions;
    for (QToolButton *b : shell.mf->toolButtons())
        captions << b->text();
    // The sixteen captions are expected in toolbar order.
    EXPECT_EQ(captions, (QStringList{"Tips", "Explore", "Build", "Text", "Visual", "1->Many", "Notes", "Tuning",
                                     "Graphs", "Search", "Backup", "Desc", "Privs", "Comp", "Alerts", "SQL+"}));
    auto button = [&](const char *name) { return shell.mf->ToolBar1->findChild<QToolButton *>(QString::fromLatin1(name)); };
    EXPECT_EQ(button("ToolButton6")->toolTip(), QStringLiteral("Tips for using this program"));
    EXPECT_TRUE(button("ToolButton6")->isEnabled());
    EXPECT_EQ(button("DescButton")->toolTip(), QStringLiteral("Describe Tables and Views"));
    // Before any window provides it, the comparison command shows the hint and its action is
    // disabled.
    EXPECT_EQ(button("CompButton")->toolTip(), TMF::NotAvailableHint);
    EXPECT_FALSE(button("CompButton")->defaultAction()->isEnabled());

    // A later window provides its command: menu item and button come alive.
    int opened = 0;
    // Providing a command is expected to enable both the menu action and the button sharing it,
    // and to replace the hint with the real tooltip. The button and the menu item call the same
    // callback, so opened reaches 2.
    shell.mf->provideCommand(QStringLiteral("SchemaComparison1"), [&] { ++opened; });
    EXPECT_TRUE(shell.mf->action(QStringLiteral("SchemaComparison1"))->isEnabled());
    EXPECT_TRUE(button("CompButton")->defaultAction()->isEnabled());
    EXPECT_EQ(button("CompButton")->toolTip(), QStringLiteral("DB Comparison Utility"));
    button("CompButton")->click();
    shell.mf->action(QStringLiteral("SchemaComparison1"))->trigger();
    EXPECT_EQ(opened, 2);
}

TEST(MainWindow, ToolbarCaptionsOnlyWhenWide)
{
    Shell shell;
    shell.mf->show();
    shell.mf->resize(800, 500);
    QToolButton *b = shell.mf->toolButtons().first();
    // At 800 wide a button is 48 by 36 with its caption under the icon, and the toolbar is 44
    // tall. At 700 it is icon only, 25 by 25, and the toolbar is 30 tall.
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(b->size(), QSize(48, 36));
    EXPECT_EQ(shell.mf->ToolBar1->height(), 44);
    shell.mf->resize(700, 500);
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(b->size(), QSize(25, 25));
    EXPECT_EQ(shell.mf->ToolBar1->height(), 30);
}

TEST(MainWindow, WindowMenuFollowsTheChildrenAndClosing)
{
    Shell shell;
    shell.mf->show();
    // These five items depend on having children and start disabled. TileVertically1 stays enabled
    // even with no children.
    const QStringList windowItems{"FileCloseItem", "WindowCascadeItem", "WindowTileItem", "WindowMinimizeItem",
                                  "CloseAll1"};
    auto enabled = [&] {
        QList<bool> e;
        for (const QString &n : windowItems)
            e << shell.mf->action(n)->isEnabled();
        return e;
    };
    EXPECT_EQ(enabled(), QList<bool>(5, false));
    EXPECT_TRUE(shell.mf->action(QStringLiteral("TileVertically1"))->isEnabled());

    // Each trigger opens one notes window. Titles are numbered from 0 in opening order.
    shell.mf->action(QStringLiteral("Notes1"))->trigger();
    shell.mf->action(QStringLiteral("Notes1"))->trigger();
    shell.mf->action(QStringLiteral("Notes1"))->trigger();
    EXPECT_EQ(childTitles(*shell.mf), (QStringList{"Notepad 0", "Notepad 1", "Notepad 2"}));
    EXPECT_EQ(enabled(), QList<bool>(5, true));

    shell.mf->MdiArea->setActiveSubWindow(shell.mf->MdiArea->subWindowList()[1]);
    // The middle window is made active and closed. Deferred deletes are flushed so subWindowList
    // no longer lists it.
    shell.mf->action(QStringLiteral("FileCloseItem"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(childTitles(*shell.mf), (QStringList{"Notepad 0", "Notepad 2"}));

    // childCount drops to zero at once. The Window items are only expected to update after the
    // event loop runs.
    shell.mf->action(QStringLiteral("CloseAll1"))->trigger();
    EXPECT_EQ(shell.mf->childCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(enabled(), QList<bool>(5, false));
}

TEST(MainWindow, TileAndMinimizeArrangeTheChildren)
{
    Shell shell;
    shell.mf->show();
    shell.mf->resize(800, 600);
    // Two children are opened with the same toolbar command that opens a child in the reconnect
    // tests.
    shell.mf->ToolButton1Click();
    shell.mf->ToolButton1Click();
    const QList<QMdiSubWindow *> subs = shell.mf->MdiArea->subWindowList();
    // Tiling vertically puts the children side by side at the same top, and the first ends where
    // the second begins. WindowTileItem stacks them instead, at the same left edge.
    shell.mf->TileVertically1Click();
    EXPECT_EQ(subs[0]->y(), subs[1]->y());
    EXPECT_LT(subs[0]->x() + subs[0]->width(), subs[1]->x() + 1);
    shell.mf->WindowTileItemClick();
    EXPECT_EQ(subs[0]->x(), subs[1]->x());
    EXPECT_LT(subs[0]->y() + subs[0]->height(), subs[1]->y() + 1);
    shell.mf->WindowMinimizeItemClick();
    EXPECT_TRUE(subs[0]->isMinimized());
    EXPECT_TRUE(subs[1]->isMinimized());
}

TEST(MainWindow, HelpNotesWindowsCaptionsAndSizes)
{
    Shell shell;
    shell.mf->show();
    shell.mf->resize(800, 600);
    struct Case {
        const char *command, *caption;
        // A width of 0 means the case does not check the window's width.
        int width; // 0: not fixed
    } cases[] = {
        {"Tipsforusingthisprogram1", "Tips for Orvix", 670},
        {"SQLWritingTips1", "Guidelines for Writing Fast Queries", 0},
        {"PLSQLHelp1", "PL/SQL Functions", 0},
        {"HowtheRuleBasedOptimizerDecidestoExecuteSQL1", "Rules of the Oracle Rule-Based Optimizer", 550},
        {"WhatsNew1", "Recent Enhancements to Orvix", 500},
    };
    for (const Case &c : cases) {
        shell.mf->action(QString::fromLatin1(c.command))->trigger();
        auto *memo = qobject_cast<TMemo_form *>(shell.mf->MdiArea->subWindowList().last()->widget());
        ASSERT_NE(memo, nullptr) << c.command;
        EXPECT_EQ(memo->windowTitle(), QString::fromLatin1(c.caption));
        // Help texts are shown as plain text without highlighting and hold more than 200
        // characters.
        EXPECT_FALSE(memo->highlighting());
        EXPECT_GT(memo->text().size(), 200) << c.command;
        if (c.width) {
            EXPECT_EQ(subOf(memo)->width(), c.width) << c.command;
        }
    }
    // What's New sits where the SQL window would, as tall as the main window allows.
    QMdiSubWindow *whatsNew = shell.mf->MdiArea->subWindowList().last();
    // For a 600 tall main window What's New sits at (255, 0) and is 600 - 114 = 486 tall.
    EXPECT_EQ(whatsNew->pos(), QPoint(255, 0));
    EXPECT_EQ(whatsNew->height(), 600 - 114);
    // A narrow main window: 490 wide, and the tips keep their own width.
    shell.mf->resize(699, 500);
    shell.mf->WhatsNew1Click();
    EXPECT_EQ(shell.mf->MdiArea->subWindowList().last()->width(), 490);
    shell.mf->Tipsforusingthisprogram1Click();
    EXPECT_NE(shell.mf->MdiArea->subWindowList().last()->width(), 670);
}

TEST(MainWindow, AboutBoxAndHideToolbar)
{
    Shell shell;
    shell.mf->show();
    shell.mf->HelpAboutItemClick();
    // The about box is found by object name among the main window's children.
    auto *about = shell.mf->findChild<QDialog *>(QStringLiteral("AboutBox"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->findChild<QLabel *>(QStringLiteral("AboutText"))->text().contains(QLatin1String("Orvix")));

    shell.mf->action(QStringLiteral("HideToolbar1"))->trigger();
    EXPECT_FALSE(shell.mf->ToolBar1->isVisible());
    // Each read defaults to the opposite of the expected value, so a key that was never written
    // would fail the check.
    EXPECT_TRUE(shell.mf->Store().readBool(QStringLiteral("Hide Toolbar"), false));
    shell.mf->action(QStringLiteral("HideToolbar1"))->trigger();
    EXPECT_TRUE(shell.mf->ToolBar1->isVisible());
    EXPECT_FALSE(shell.mf->Store().readBool(QStringLiteral("Hide Toolbar"), true));
}

TEST(MainWindow, StatusBarClockGaugesAndBlinking)
{
    Shell shell;
    int physUsed = 96;
    // With physUsed at 96, MemAvailable is 1000 - 960 = 40 kB of 1000, which the physical panel
    // shows as 96%.
    shell.mf->Meminfo = [&] {
        return QStringLiteral("MemTotal: 1000 kB\nMemAvailable: %1 kB\nSwapTotal: 100 kB\nSwapFree: 50 kB\n")
            .arg(1000 - physUsed * 10)
            .toLatin1();
    };
    shell.mf->ClockOffsetMs = 2 * 3600 * 1000; // the database runs two hours behind
    shell.mf->Timer1Timer();
    // mid(10) skips the ten characters of "Sysdate : " before the date is parsed.
    const QDateTime shown = QDateTime::fromString(shell.mf->StatusPanel[1]->text().mid(10), "dd/MM/yyyy hh:mm:ss");
    EXPECT_TRUE(shell.mf->StatusPanel[1]->text().startsWith(QLatin1String("Sysdate : ")));
    // A two hour offset is expected to show local time minus 7200 seconds, within two seconds.
    EXPECT_LE(std::abs(shown.secsTo(QDateTime::currentDateTime().addSecs(-7200))), 2);
    EXPECT_EQ(shell.mf->StatusPanel[2]->text(), QStringLiteral("Phys Mem Used : 96%"));
    EXPECT_EQ(shell.mf->StatusPanel[3]->text(), QStringLiteral("Tot Mem Used : 50%"));
    EXPECT_TRUE(shell.mf->Timer1->isActive());
    // 96 %: the physical panel flips every tick; the total panel stays lowered.
    QList<bool> bevels;
    // At 96% the physical panel's shadow flips between raised and sunken each tick, while the
    // total panel stays sunken throughout.
    for (int i = 0; i < 3; ++i) {
        bevels << (shell.mf->StatusPanel[2]->frameShadow() == QFrame::Raised);
        EXPECT_EQ(shell.mf->StatusPanel[3]->frameShadow(), QFrame::Sunken);
        shell.mf->Timer1Timer();
    }
    EXPECT_EQ(bevels, (QList<bool>{true, false, true}));
    physUsed = 95;
    // At 95% two ticks are run, so the check holds whichever phase the last flip left. The panel
    // is expected to settle sunken.
    shell.mf->Timer1Timer();
    shell.mf->Timer1Timer();
    EXPECT_EQ(shell.mf->StatusPanel[2]->frameShadow(), QFrame::Sunken);
    // No memory figures: the timer stops for good.
    shell.mf->Meminfo = [] { return QByteArray(); };
    // Empty memory text stops the timer rather than leaving it ticking.
    shell.mf->Timer1Timer();
    EXPECT_FALSE(shell.mf->Timer1->isActive());
}

TEST(MainWindow, HintsGoToTheFirstStatusPanel)
{
    Shell shell;
    shell.mf->show();
    QStatusTipEvent tip(QStringLiteral("Text SQL Window"));
    // A status tip event sent to the main window is expected to land in the first panel.
    QCoreApplication::sendEvent(shell.mf.get(), &tip);
    EXPECT_EQ(shell.mf->StatusPanel[0]->text(), QStringLiteral("Text SQL Window"));
}

TEST(NewDatabaseConnection, AnsweredNoChangesNothing)
{
    Shell shell;
    shell.mf->show();
    // One child is open. shell.answerYes is left unset, so the question is answered no: the child,
    // the title and the session stay, and no logon prompt is shown.
    shell.mf->ToolButton1Click();
    shell.mf->setWindowTitle(QStringLiteral("before"));
    shell.mf->action(QStringLiteral("NewDatabaseConnection1"))->trigger();
    EXPECT_EQ(shell.questions,
              QStringList{"This will close all windows and disconnect your current session.  Continue?"});
    EXPECT_EQ(shell.mf->childCount(), 1);
    EXPECT_TRUE(shell.prompter.shown.isEmpty());
    EXPECT_EQ(shell.mf->windowTitle(), QStringLiteral("before"));
    EXPECT_EQ(shell.terminated, 0);
}

TEST(NewDatabaseConnection, AnsweredYesClosesAllAndShowsTheLogonAgain)
{
    // Stored "Last Connect" and "Last User" prefill the logon prompt's database and user. The
    // password is always blank.
    Shell shell([](SettingsStore &s) {
        s.writeString(QStringLiteral("Last Connect"), QStringLiteral("PROD"));
        s.writeString(QStringLiteral("Last User"), QStringLiteral("HR"));
    });
    shell.mf->show();
    shell.mf->ToolButton1Click();
    shell.mf->ToolButton1Click();
    shell.answerYes = true;
    // The logon dialog is cancelled: the program ends.
    shell.mf->NewDatabaseConnection1Click();
    EXPECT_EQ(shell.mf->childCount(), 0);
    ASSERT_EQ(shell.prompter.shown.size(), 1);
    EXPECT_EQ(shell.prompter.shown[0].user, QStringLiteral("HR"));
    EXPECT_EQ(shell.prompter.shown[0].database, QStringLiteral("PROD"));
    EXPECT_TRUE(shell.prompter.shown[0].password.isEmpty());
    // A cancelled logon is counted in terminated, and it happens after both children are closed.
    EXPECT_EQ(shell.terminated, 1);
}

TEST(NewDatabaseConnection, AWindowThatWillNotCloseKeepsTheSession)
{
    class Stubborn : public QWidget {
    protected:
        // Ignoring every close event makes closing all windows fail, so the reconnect stops before
        // the logon prompt and nothing ends.
        void closeEvent(QCloseEvent *e) override { e->ignore(); }
    };
    Shell shell;
    shell.mf->show();
    shell.mf->addChild(new Stubborn);
    shell.answerYes = true;
    shell.mf->NewDatabaseConnection1Click();
    EXPECT_EQ(shell.mf->childCount(), 1);
    EXPECT_TRUE(shell.prompter.shown.isEmpty());
    EXPECT_EQ(shell.terminated, 0);
}

TEST(MainWindow, FindAndReplaceServesTheActiveEditor)
{
    Shell shell;
    auto *find = new TFind_Form(shell.mf.get());
    // The find form is parented to the main window and handed to it to serve editors.
    shell.mf->setFindForm(find);
    shell.mf->show();
    // No window: nothing to search in.
    shell.mf->action(QStringLiteral("FindandReplace1"))->trigger();
    EXPECT_FALSE(find->isVisible());
    TMemo_form *memo = shell.mf->OpenNotes(QStringLiteral("Notes"), QStringLiteral("select * from emp"));
    shell.mf->MdiArea->setActiveSubWindow(subOf(memo));
    // With the notes window active, Find and Replace shows the form and targets that window's
    // Memo1 editor.
    shell.mf->action(QStringLiteral("FindandReplace1"))->trigger();
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(find->Target(), memo->Memo1);
    find->hide();
}

TEST(MainWindow, ToolWindowPlacementRoundTrip)
{
    Shell shell;
    shell.mf->show();
    shell.mf->resize(900, 700);
    QMdiSubWindow *sub = shell.mf->addChild(new QWidget);
    // With nothing stored under "MD", the window is expected at (50, 50) with the default size
    // given.
    shell.mf->RestorePlacement(sub, QStringLiteral("MD"), QSize(320, 240));
    EXPECT_EQ(sub->geometry(), QRect(50, 50, 320, 240));
    sub->setGeometry(5, 6, 300, 200);
    shell.mf->SavePlacement(sub, QStringLiteral("MD"));
    QMdiSubWindow *second = shell.mf->addChild(new QWidget);
    // Geometry saved under the "MD" prefix is restored exactly for a new window.
    shell.mf->RestorePlacement(second, QStringLiteral("MD"), QSize(320, 240));
    EXPECT_EQ(second->geometry(), QRect(5, 6, 300, 200));
    second->showMaximized();
    // Saving while maximized keeps the earlier normal width of 300 under "MD Width", and the next
    // restore maximizes the window.
    shell.mf->SavePlacement(second, QStringLiteral("MD"));
    EXPECT_EQ(shell.mf->Store().readInteger(QStringLiteral("MD Width"), -1), 300);
    QMdiSubWindow *third = shell.mf->addChild(new QWidget);
    shell.mf->RestorePlacement(third, QStringLiteral("MD"), QSize(320, 240));
    EXPECT_TRUE(third->isMaximized());
}
