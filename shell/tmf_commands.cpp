// The main window's menus, toolbar and the handlers of its own commands.
#include "shell/tmf.h"
#include "shell/toolbarlayout.h"

#include "shell/icons.h"
#include "shell/preferences.h"
#include "shell/settingsstore.h"
#include "shell/tmemo_form.h"
#include "shell/tprfs.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

#include "editor/colormemo.h"
#include "editor/find_form.h"

using namespace orvix;

// Creates a command action owned by the window and adds it to the menu if one is given; a null
// menu builds a toolbar-only command. The action is filed by object name in m_actions and in
// creation order in m_actionOrder. Triggering always goes through runCommand by name, so a handler
// supplied later by provideCommand takes effect without reconnecting anything.
QAction *TMF::addAction(QMenu *menu, const char *name, const QString &caption, const QString &hint)
{
    auto *a = new QAction(caption, this);
    const QString objectName = QString::fromLatin1(name);
    a->setObjectName(objectName);
    a->setStatusTip(hint);
    // With no hint, the tooltip is the caption without its accelerator marks, so "C&lose All"
    // becomes "Close All".
    a->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    if (menu)
        menu->addAction(a);
    m_actions.insert(objectName, a);
    m_actionOrder << a;
    connect(a, &QAction::triggered, this, [this, objectName] { runCommand(objectName); });
    // A name whose handler is already in m_handlers keeps its own hints and stays enabled. Any
    // other command starts disabled and shows NotAvailableHint until provideCommand enables it.
    if (!m_handlers.contains(objectName)) {
        a->setEnabled(false);
        a->setStatusTip(NotAvailableHint);
        a->setToolTip(NotAvailableHint);
    }
    return a;
}

// The name is looked up at trigger time. An unknown name yields an empty std::function, so nothing
// runs.
void TMF::runCommand(const QString &name)
{
    const auto handler = m_handlers.value(name);
    if (handler)
        handler();
}

// Lets another window attach the code behind a named command, possibly long after its menu action
// was built.
void TMF::provideCommand(const QString &name, std::function<void()> handler, const QString &hint)
{
    m_handlers.insert(name, std::move(handler));
    // Only acts when an action of that name exists. A handler for a name with no action is still
    // stored and can be reached through runCommand.
    if (QAction *a = action(name)) {
        a->setEnabled(true);
        // As in addAction, the tooltip falls back to the caption without '&' when no hint is
        // given.
        const QString text = hint.isEmpty() ? QString(a->text()).remove(QLatin1Char('&')) : hint;
        a->setStatusTip(hint);
        a->setToolTip(text);
    }
    UpdateMenuItems();
}

// Adds a toolbar button with its own action, parented to the button, which takes the icon for the
// button's object name. When a command is given, clicks are forwarded to that command's trigger,
// so handler lookup stays in runCommand.
QToolButton *TMF::addToolButton(const char *name, const QString &caption, const QString &hint, QAction *command)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(QString::fromLatin1(name));
    auto *a = new QAction(caption, b);
    a->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
    a->setIcon(toolbarIcon(b->objectName()));
    b->setDefaultAction(a);
    if (command) {
        connect(a, &QAction::triggered, command, &QAction::trigger);
        // The enabled state is copied now and then followed through enabledChanged, so the button
        // greys out and comes back together with its command.
        a->setEnabled(command->isEnabled());
        connect(command, &QAction::enabledChanged, a, &QAction::setEnabled);
        // The hint is re-evaluated on every change of the command and swaps to NotAvailableHint
        // whenever the command is disabled. It writes only the button's action, so no signal goes
        // back to the command.
        auto syncHint = [a, command, hint] {
            const QString h = command->isEnabled() ? hint : NotAvailableHint;
            a->setToolTip(h);
            a->setStatusTip(h);
        };
        syncHint();
        connect(command, &QAction::changed, a, syncHint);
    } else {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    ToolBar1->addWidget(b);
    m_toolButtons << b;
    return b;
}

// Registers the window's own handlers first, then builds the menus, the toolbar-only commands and
// finally the toolbar.
void TMF::buildCommands()
{
    // The commands this window handles itself; every other command stays
    // "Not available yet" until its window provides it.
    const std::pair<const char *, void (TMF::*)()> own[] = {
        {"CloseAll1", &TMF::CloseAll1Click},
        {"FileCloseItem", &TMF::FileCloseItemClick},
        {"PrinterSetup1", &TMF::PrinterSetup1Click},
        {"NewDatabaseConnection1", &TMF::NewDatabaseConnection1Click},
        {"FileExitItem", &TMF::FileExitItemClick},
        {"Notes1", &TMF::ToolButton1Click},
        {"DDLExtract1", &TMF::DDLExtract1Click},
        {"Startup1", &TMF::Startup1Click},
        {"General1", &TMF::General1Click},
        {"TableandIndexCreation1", &TMF::TableandIndexCreation1Click},
        {"HideToolbar1", &TMF::HideToolbar1Click},
        {"WindowCascadeItem", &TMF::WindowCascadeItemClick},
        {"WindowTileItem", &TMF::WindowTileItemClick},
        {"TileVertically1", &TMF::TileVertically1Click},
        {"WindowMinimizeItem", &TMF::WindowMinimizeItemClick},
        {"HelpAboutItem", &TMF::HelpAboutItemClick},
        {"WhatsNew1", &TMF::WhatsNew1Click},
        {"Tipsforusingthisprogram1", &TMF::Tipsforusingthisprogram1Click},
        {"SQLWritingTips1", &TMF::SQLWritingTips1Click},
        {"PLSQLHelp1", &TMF::PLSQLHelp1Click},
        {"HowtheRuleBasedOptimizerDecidestoExecuteSQL1", &TMF::HowtheRuleBasedOptimizerDecidestoExecuteSQL1Click},
    };
    // These handlers must be in m_handlers before addAction runs for their names, because
    // addAction disables any name that has none. Each lambda keeps the member-function pointer and
    // calls it on this window.
    for (const auto &[name, slot] : own)
        m_handlers.insert(QString::fromLatin1(name), [this, slot] { (this->*slot)(); });
    // Registered outside the table, but also before its action is built, so Find and Replace
    // starts enabled.
    m_handlers.insert(QStringLiteral("FindandReplace1"), [this] { FindandReplace1Click(); });

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    QMenu *browse = file->addMenu(QStringLiteral("&New / Edit / Browse..."));
    browse->setObjectName(QStringLiteral("NewEditBrowse1"));
    const std::pair<const char *, const char *> objects[] = {
        {"Table1", "&Tables"},           {"Index1", "&Indexes"},         {"Constraints1", "&Constraints"},
        {"Trigger1", "T&riggers"},       {"View1", "&Views"},            {"Function1", "&Functions"},
        {"Procedure1", "&Procedures"},   {"Package1", "Pac&kages"},      {"PackageBodies1", "Package &Bodies"},
        {"User1", "&Users"},             {"Tablespace1", "Table&spaces"}, {"Sequence1", "Se&quences"},
        {"Synonym1", "Sy&nonyms"},       {"Profiles1", "Pr&ofiles"},     {"DatabaseLinks1", "&Database Links"},
    };
    // Each object type gets a caption only, so its tooltip is the caption without '&'. None has a
    // handler here, so every entry starts disabled.
    for (const auto &[name, caption] : objects)
        addAction(browse, name, QString::fromLatin1(caption));
    QMenu *open = file->addMenu(QStringLiteral("&Open..."));
    open->setObjectName(QStringLiteral("Open1"));
    // The Open entries have hints but no handler here, so they stay disabled until their windows
    // call provideCommand.
    addAction(open, "SchemaWindow1", QStringLiteral("&Schema Browser"), QStringLiteral("Schema Browser"));
    addAction(open, "SchemaComparison1", QStringLiteral("Schema &Comparison"), QStringLiteral("DB Comparison Utility"));
    addAction(open, "ObjectEditorWindow1", QStringLiteral("&Object Editor"), QStringLiteral("Object Editor"));
    addAction(open, "SQLWindow1", QStringLiteral("Text S&QL Window"), QStringLiteral("Text SQL Window"));
    addAction(open, "DodadUrirad1", QStringLiteral("Visual Query &Writer"), QStringLiteral("Visual Query Writer"));
    addAction(open, "MasterDetailWindow1", QStringLiteral("&Master / Detail Window"),
              QStringLiteral("Master / Detail Window"));
    addAction(open, "TuningStatisticsWindow1", QStringLiteral("&Tuning and Statistics"),
              QStringLiteral("Tuning and Statistics"));
    addAction(open, "GraphicalStatistics1", QStringLiteral("&Graphical Statistics"),
              QStringLiteral("Graphical Statistics"));
    addAction(open, "DBSearchWindow1", QStringLiteral("&DB Search"), QStringLiteral("Search the Database"));
    addAction(open, "BackupScriptWriter1", QStringLiteral("&Backup Script Writer"),
              QStringLiteral("Backup Script Writer"));
    addAction(open, "DBMSALERT1", QStringLiteral("DBMS_ALERT"), QStringLiteral("DBMS_ALERT Messages"));
    // The extract run until the schema browser offers it.
    addAction(file,
              "ExtractDDL1",
              QStringLiteral("&Extract DDL..."),
              QStringLiteral("Extract the DDL of a schema's objects"));
    file->addSeparator();
    addAction(file, "CloseAll1", QStringLiteral("C&lose All"), QStringLiteral("Close all windows"));
    addAction(file, "FileCloseItem", QStringLiteral("&Close Selected Window"),
              QStringLiteral("Close the active window"));
    file->addSeparator();
    addAction(file, "PrinterSetup1", QStringLiteral("&Printer Setup"), QStringLiteral("Printer set-up"));
    addAction(file, "NewDatabaseConnection1", QStringLiteral("New &Database Connection"),
              QStringLiteral("Close all windows and log on again"));
    file->addSeparator();
    addAction(file, "FileExitItem", QStringLiteral("E&xit"), QStringLiteral("Exit Orvix"));

    QMenu *search = menuBar()->addMenu(QStringLiteral("&Search"));
    search->setObjectName(QStringLiteral("Search1"));
    addAction(search, "FindandReplace1", QStringLiteral("&Find and Replace"),
              QStringLiteral("Search and replace in the active editor"));

    QMenu *prefs = menuBar()->addMenu(QStringLiteral("&Preferences"));
    prefs->setObjectName(QStringLiteral("Preferences1"));
    addAction(prefs, "DDLExtract1", QStringLiteral("&DDL Extraction"), QStringLiteral("DDL extraction preferences"));
    addAction(prefs, "Startup1", QStringLiteral("&Startup and Logon"), QStringLiteral("Start-up and logon preferences"));
    addAction(prefs, "General1", QStringLiteral("&General"), QStringLiteral("General preferences"));
    addAction(prefs, "TableandIndexCreation1", QStringLiteral("&Table and Index Creation"),
              QStringLiteral("Table and index creation preferences"));
    prefs->addSeparator();
    addAction(prefs, "ViewEditShortcuts1", QStringLiteral("Short&cuts"), QStringLiteral("Edit the text shortcuts"));
    QAction *hideToolbar = addAction(prefs, "HideToolbar1", QStringLiteral("&Hide Toolbar"),
                                     QStringLiteral("Hide or show the toolbar"));
    // Checkable so the menu shows whether the toolbar is hidden; HideToolbar1Click reads this
    // checked state.
    hideToolbar->setCheckable(true);

    QMenu *window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("Window1"));
    addAction(window, "WindowCascadeItem", QStringLiteral("&Cascade"), QStringLiteral("Cascade the windows"));
    addAction(window, "WindowTileItem", QStringLiteral("Tile &Horizontally"),
              QStringLiteral("Tile the windows one above the other"));
    addAction(window, "TileVertically1", QStringLiteral("Tile &Vertically"),
              QStringLiteral("Tile the windows side by side"));
    addAction(window, "WindowMinimizeItem", QStringLiteral("&Minimize All"), QStringLiteral("Minimize all windows"));

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    addAction(help, "HelpAboutItem", QStringLiteral("&About"), QStringLiteral("About Orvix"));
    addAction(help, "WhatsNew1", QStringLiteral("&What's New ?"), QStringLiteral("Recent enhancements"));
    addAction(help, "Tipsforusingthisprogram1", QStringLiteral("&Tips for using this program"),
              QStringLiteral("Tips for using this program"));
    addAction(help, "SQLWritingTips1", QStringLiteral("&SQL Writing Tips"),
              QStringLiteral("Guidelines for writing fast queries"));
    addAction(help, "PLSQLHelp1", QStringLiteral("&PL/SQL &Functions"), QStringLiteral("PL/SQL functions"));
    addAction(help, "HowtheRuleBasedOptimizerDecidestoExecuteSQL1",
              QStringLiteral("How the &Rule Based Optimizer Decides to Execute SQL"),
              QStringLiteral("Rules of the Oracle rule-based optimizer"));
    help->addSeparator();
    addAction(help, "WhatsmyComputerName1", QStringLiteral("What's my &Computer Name ?"),
              QStringLiteral("The name of this computer"));

    // Commands that only the toolbar offers.
    addAction(nullptr, "Notes1", QStringLiteral("Notes"), QStringLiteral("Notepad"));
    // Toolbar-only commands are built with no menu but are still filed in m_actions. They are
    // reached through the buttons and popup menus built below.
    addAction(nullptr, "Tables1", QStringLiteral("Tables"), QStringLiteral("Describe a table"));
    addAction(nullptr, "Views1", QStringLiteral("Views"), QStringLiteral("Describe a view"));
    addAction(nullptr, "PrivButton1", QStringLiteral("Privs"), QStringLiteral("Grant and Revoke Privileges"));
    addAction(nullptr, "NonDBMessages1", QStringLiteral("Non-DB Messages to Windows PC's"),
              QStringLiteral("Send a message to users of other computers"));
    addAction(nullptr, "SQLPlus1", QStringLiteral("SQL*Plus"), QStringLiteral("Start SQL*Plus"));

    // The toolbar is built after every action it refers to, because each button looks its command
    // up with action(). The Alerts button uses the DBMSALERT1 lookup result directly, so that
    // action must exist by then.
    ToolBar1 = addToolBar(QStringLiteral("Toolbar"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    addToolButton("ToolButton6", QStringLiteral("Tips"), QStringLiteral("Tips for using this program"),
                  action(QStringLiteral("Tipsforusingthisprogram1")));
    addToolButton("BitBtn5", QStringLiteral("Explore"), QStringLiteral("Schema Browser"),
                  action(QStringLiteral("SchemaWindow1")));
    addToolButton("ToolButton8", QStringLiteral("Build"), QStringLiteral("Object Editor"),
                  action(QStringLiteral("ObjectEditorWindow1")));
    addToolButton("bitbtn1", QStringLiteral("Text"), QStringLiteral("Text SQL Window"),
                  action(QStringLiteral("SQLWindow1")));
    addToolButton("ToolButton10", QStringLiteral("Visual"), QStringLiteral("Visual Query Writer"),
                  action(QStringLiteral("DodadUrirad1")));
    addToolButton("ToolButton11", QStringLiteral("1->Many"), QStringLiteral("Master / Detail Window"),
                  action(QStringLiteral("MasterDetailWindow1")));
    addToolButton("ToolButton12", QStringLiteral("Notes"), QStringLiteral("Notepad"), action(QStringLiteral("Notes1")));
    addToolButton("ToolButton13", QStringLiteral("Tuning"), QStringLiteral("Tuning and Statistics"),
                  action(QStringLiteral("TuningStatisticsWindow1")));
    addToolButton("ToolButton14", QStringLiteral("Graphs"), QStringLiteral("Graphical Statistics"),
                  action(QStringLiteral("GraphicalStatistics1")));
    addToolButton("ToolButton15", QStringLiteral("Search"), QStringLiteral("Search the Database"),
                  action(QStringLiteral("DBSearchWindow1")));
    addToolButton("ToolButton16", QStringLiteral("Backup"), QStringLiteral("Backup Script Writer"),
                  action(QStringLiteral("BackupScriptWriter1")));
    // Desc has no command of its own. Its menu reuses the Tables1 and Views1 actions, so their
    // enabled state and hints show in the menu unchanged.
    QToolButton *desc = addToolButton("DescButton", QStringLiteral("Desc"), QStringLiteral("Describe Tables and Views"),
                                      nullptr);
    auto *descMenu = new QMenu(desc);
    descMenu->addAction(action(QStringLiteral("Tables1")));
    descMenu->addAction(action(QStringLiteral("Views1")));
    desc->setMenu(descMenu);
    // InstantPopup opens the menu on press, since the button's own action is connected to nothing.
    desc->setPopupMode(QToolButton::InstantPopup);
    addToolButton("PrivButton", QStringLiteral("Privs"), QStringLiteral("Grant and Revoke Privileges"),
                  action(QStringLiteral("PrivButton1")));
    addToolButton("CompButton", QStringLiteral("Comp"), QStringLiteral("DB Comparison Utility"),
                  action(QStringLiteral("SchemaComparison1")));
    QToolButton *alerts = addToolButton("AlertButton", QStringLiteral("Alerts"),
                                        QStringLiteral("DBMS_ALERT and Network Messages"), nullptr);
    auto *alertMenu = new QMenu(alerts);
    // A separate action with its own caption forwards to DBMSALERT1 and mirrors only its enabled
    // state, not its hints.
    QAction *dbmsAlerts = alertMenu->addAction(QStringLiteral("DBMS_ALERTs"));
    dbmsAlerts->setObjectName(QStringLiteral("DBMSALERTs1"));
    connect(dbmsAlerts, &QAction::triggered, action(QStringLiteral("DBMSALERT1")), &QAction::trigger);
    dbmsAlerts->setEnabled(action(QStringLiteral("DBMSALERT1"))->isEnabled());
    connect(action(QStringLiteral("DBMSALERT1")), &QAction::enabledChanged, dbmsAlerts, &QAction::setEnabled);
    alertMenu->addAction(action(QStringLiteral("NonDBMessages1")));
    alerts->setMenu(alertMenu);
    alerts->setPopupMode(QToolButton::InstantPopup);
    // The SQL+ button likewise only opens a menu holding the SQLPlus1 command.
    QToolButton *plus = addToolButton("ToolButton1", QStringLiteral("SQL+"), QStringLiteral("SQL*Plus"), nullptr);
    auto *plusMenu = new QMenu(plus);
    plusMenu->addAction(action(QStringLiteral("SQLPlus1")));
    plus->setMenu(plusMenu);
    plus->setPopupMode(QToolButton::InstantPopup);
}

// Returns a copy of the list, in the order the buttons were added to the toolbar.
QList<QToolButton *> TMF::toolButtons() const
{
    return m_toolButtons;
}

// Lets the base class process the resize first, then lays the toolbar out again for the new width.
void TMF::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    FormResize();
}

// Applies toolbarLayoutForWidth to the toolbar and every button. A width of 800 gives captions
// under 16-pixel icons on 48 by 36 buttons in a 44-pixel bar. A width of 700 gives icon-only 25 by
// 25 buttons with 19-pixel icons in a 30-pixel bar.
void TMF::FormResize()
{
    const ToolbarLayout bar = toolbarLayoutForWidth(width());
    ToolBar1->setToolButtonStyle(bar.captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(bar.captions ? QSize(16, 16) : QSize(19, 19));
    for (QToolButton *b : m_toolButtons) {
        b->setToolButtonStyle(bar.captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        // Copies the size just set on the toolbar, so the bar and its buttons always agree.
        b->setIconSize(ToolBar1->iconSize());
        // Fixed sizes stop the buttons growing or shrinking with the length of their captions.
        b->setFixedSize(bar.buttonWidth, bar.buttonHeight);
        // Captions are small so that "1->Many" fits a 48-pixel button.
        QFont f = b->font();
        f.setPixelSize(10);
        b->setFont(f);
    }
    ToolBar1->setFixedHeight(bar.barHeight);
}

// ---- command handlers -------------------------------------------------------

void TMF::PrinterSetup1Click()
{
    // The printer is function-static, so page settings chosen in one call persist for later calls
    // for the rest of the program. QPageSetupDialog writes into it only when the dialog is
    // accepted.
    static QPrinter printer;
    QPageSetupDialog dialog(&printer, this);
    dialog.exec();
}

void TMF::FileExitItemClick()
{
    close();
}

void TMF::FindandReplace1Click()
{
    // Does nothing when there is no find form, no active sub-window, or the active one has no
    // widget.
    if (!m_findForm)
        return;
    QMdiSubWindow *active = MdiArea->activeSubWindow();
    if (!active || !active->widget())
        return;
    // The focused widget wins when it is a TColorMemo, so in a window with several editors the one
    // being typed in is searched. Otherwise the first TColorMemo found among the window's
    // descendants is used.
    auto *editor = qobject_cast<TColorMemo *>(active->widget()->focusWidget());
    if (!editor)
        editor = active->widget()->findChild<TColorMemo *>();
    // A window with no editor at all leaves the find form hidden.
    if (editor)
        m_findForm->ShowFor(editor);
}

void TMF::DDLExtract1Click()
{
    // Each preference command opens the shared form on a single page, because ShowPage hides the
    // other tabs.
    m_prfs->ShowPage(TPrfs::pgDDL);
}

void TMF::Startup1Click()
{
    m_prfs->ShowPage(TPrfs::pgStartup);
}

void TMF::General1Click()
{
    m_prfs->ShowPage(TPrfs::pgGeneral);
}

void TMF::TableandIndexCreation1Click()
{
    m_prfs->ShowPage(TPrfs::pgCreation);
}

void TMF::HideToolbar1Click()
{
    // On a checkable action, Qt flips the check before emitting triggered. For example, the first
    // click makes it checked, which hides the toolbar and stores true under "Hide Toolbar".
    const bool hide = action(QStringLiteral("HideToolbar1"))->isChecked();
    ToolBar1->setVisible(!hide);
    m_store->writeBool(QStringLiteral("Hide Toolbar"), hide);
}
