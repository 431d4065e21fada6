/*
 * Implements the main window. Construction opens the settings store and creates the two shared
 * queries, the row-picking dialog and the MDI area, and it installs the replaceable message, exit
 * and document callbacks. FormShow then logs on, first from the command line and then through the
 * logon dialog, and afterConnect reads the server facts, remembers the user and database, loads
 * the user list and opens the startup window. Tool windows are MDI children added through
 * addChild; whether any of them remain decides if the main window may close and if a new
 * connection may start. A one-second timer fills the clock and memory panels.
 */
#include "shell/tmf.h"

#include "shell/captions.h"
#include "shell/commandline.h"
#include "shell/connectionfacts.h"
#include "shell/elidedlabel.h"
#include "shell/helptexts.h"
#include "shell/preferences.h"
#include "shell/radiogroup.h"
#include "shell/settingsstore.h"
#include "shell/spreadsheetexport.h"
#include "shell/tdatasel.h"
#include "shell/textutil.h"
#include "shell/tmemo_form.h"
#include "shell/tprfs.h"

#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

using namespace orvix;

namespace {

// The window that instance() returns; the constructor sets it, and the destructor clears it only
// while it still points to that window.
TMF *g_mainForm = nullptr;

// Reads every row the executed query has left, nulls as invalid variants.
QList<QVariantList> remainingRows(TOracleQuery &query)
{
    QList<QVariantList> rows;
    // Reading starts at the query's current row, so rows already passed over are left out, and it
    // leaves the query at Eof.
    while (!query.Eof()) {
        QVariantList row;
        for (int i = 0; i < query.FieldCount(); ++i)
            row << (query.FieldIsNull(i) ? QVariant() : query.Field(i));
        rows << row;
        query.Next();
    }
    return rows;
}

// Runs the main window's statements on one of its shared query objects.
class QueryRunner : public SqlRunner {
public:
    explicit QueryRunner(TOracleQuery &query) : m_query(query) {}
    QList<QVariantList> select(const QStringList &sql) override
    {
        // Closing first lets the shared query be reused whatever a previous statement left on it,
        // and the second Close leaves nothing open. If Execute or a read throws, that second Close
        // is skipped and the exception goes to the caller.
        m_query.Close();
        m_query.SQL = sql;
        m_query.Execute();
        QList<QVariantList> rows = remainingRows(m_query);
        m_query.Close();
        return rows;
    }

private:
    // Held by reference, so a runner must not outlive its query; both uses below build the runner
    // locally within one call.
    TOracleQuery &m_query;
};

QString errorText(const std::exception &e)
{
    // Access errors give their own message; any other exception gives what(), read as UTF-8.
    if (auto *a = dynamic_cast<const EAccessError *>(&e))
        return a->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

TMF::TMF(const QString &storeFile, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MF"));
    g_mainForm = this;
    // An empty storeFile opens the store's default location; any other value names the file.
    m_store = storeFile.isEmpty() ? std::make_unique<SettingsStore>() : std::make_unique<SettingsStore>(storeFile);
    Query1 = new TOracleQuery(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    UserQuery = new TOracleQuery(this);
    UserQuery->setObjectName(QStringLiteral("UserQuery"));

    AskYesNo = [this](const QString &text) {
        return QMessageBox::question(this, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };
    ShowMessage = [this](const QString &text) { QMessageBox::warning(this, ProgramTitle, text); };
    // close() runs closeEvent, which saves the placement when no child refuses to close; the event
    // loop then ends with exit code 1.
    Terminate = [this] {
        close();
        QCoreApplication::exit(1);
    };
    DataSEL = new TDataSEL(this);
    // The dialog reaches this window only through these callbacks, which call ApplyGridFont and
    // ShowMessage when they run, so a replaced ShowMessage also gets the dialog's errors.
    DataSEL->ApplyGridFont = [this](QWidget *grid) { ApplyGridFont(grid); };
    DataSEL->ShowError = [this](const QString &text) { ShowMessage(text); };
    OpenDocument = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(MdiArea);
    setWindowTitle(ProgramTitle);
    // The toolbar is shown and hidden through "Hide Toolbar" only.
    setContextMenuPolicy(Qt::PreventContextMenu);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Started only once a clock offset is known, in afterConnect; each successful tick restarts
    // it.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TMF::Timer1Timer);

    // buildCommands fills the action table that UpdateMenuItems looks up by name, so it runs
    // before the first UpdateMenuItems.
    buildCommands();
    buildStatusBar();
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TMF::UpdateMenuItems);
    FormCreate();
    UpdateMenuItems();
}

TMF::~TMF()
{
    // The children go while the window is still whole.
    disconnect(MdiArea, nullptr, this, nullptr);
    delete MdiArea;
    MdiArea = nullptr;
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

TMF *TMF::instance()
{
    return g_mainForm;
}

void TMF::FormCreate()
{
    // On a first start the defaults are written before anything is read, so the placement read
    // next comes from them.
    if (isFirstRun(*m_store))
        writeFirstRunDefaults(*m_store);
    const WindowPlacement p = readMainPlacement(*m_store);
    // Moving and resizing come first, so the normal geometry is set even when the window then
    // starts maximized or minimized.
    move(p.left, p.top);
    resize(p.width, p.height);
    if (p.state == QLatin1String("Maximized"))
        setWindowState(Qt::WindowMaximized);
    else if (p.state == QLatin1String("Minimized"))
        setWindowState(Qt::WindowMinimized);
    FormResize();
}

void TMF::buildStatusBar()
{
    // The gauges keep the width of their longest text; the hint panel takes
    // what is left and cuts its text to fit, so no panel covers another.
    static const int widths[4] = {0, 190, 150, 140};
    // Each gauge is as wide as the larger of its floor and its longest text plus margins (3+3) and
    // both frame sides. A text measuring 180 px with a frame width of 1 needs 180+6+2 = 188, so
    // the floor of 190 wins.
    static const char *const longest[4] = {
        "", "Sysdate : 00/00/0000 00:00:00", "Phys Mem Used : 100%", "Tot Mem Used : 100%"};
    for (int i = 0; i < 4; ++i) {
        // Panel 0, the hint panel, is an ordinary widget with stretch 1, so it takes the width
        // left over; panels 1 to 3 are permanent widgets on the right.
        StatusPanel[i] = i == 0 ? new TElidedLabel(this) : new QLabel(this);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setTextFormat(Qt::PlainText);
        StatusPanel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusPanel[i]->setContentsMargins(3, 0, 3, 0);
        if (i == 0)
            statusBar()->addWidget(StatusPanel[i], 1);
        else {
            const QMargins m = StatusPanel[i]->contentsMargins();
            const int needed =
                StatusPanel[i]->fontMetrics().horizontalAdvance(QString::fromLatin1(longest[i])) +
                m.left() + m.right() + 2 * StatusPanel[i]->frameWidth();
            StatusPanel[i]->setMinimumWidth(std::max(widths[i], needed));
            statusBar()->addPermanentWidget(StatusPanel[i]);
        }
    }
}

bool TMF::event(QEvent *e)
{
    // Hints go to the first status panel.
    if (e->type() == QEvent::StatusTip) {
        // Status tips go into panel 0 and are consumed here, so they never reach the status bar's
        // own message area.
        StatusPanel[0]->setText(static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    // The window is never narrower than the status bar's panels need; the
    // status bar has its size grip once it is shown.
    if (e->type() == QEvent::Show)
        setMinimumWidth(statusBar()->minimumSizeHint().width());
    return QMainWindow::event(e);
}

// ---- logon ----------------------------------------------------------------

bool TMF::FormShow(const QStringList &arguments)
{
    Q_ASSERT(m_prfs);
    // setPrfs must come first. User and database start from the last successful logon in the
    // store, and the password is always cleared so that nothing remains from an earlier session.
    TOracleSession *session = m_prfs->OracleSession1;
    Query1->setSession(session);
    UserQuery->setSession(session);
    session->LogonUsername = m_store->readString(QStringLiteral("Last User"), QStringLiteral("Scott"));
    session->LogonDatabase = m_store->readString(QStringLiteral("Last Connect"), QString());
    m_prfs->applyLogonOptions();
    session->LogonPassword.clear();

    // Only the first call reads the command line; later calls, such as a new connection, go
    // straight to the logon dialog.
    const bool atStart = !m_started;
    m_started = true;
    if (atStart) {
        const CommandLineLogon cl = parseCommandLine(arguments);
        if (!cl.user.isEmpty())
            session->LogonUsername = cl.user;
        session->LogonPassword = cl.password;
        if (cl.direct)
            session->LogonDatabase = cl.database;
        // A failed direct logon is not final: the error is shown, and the dialog below is offered
        // because the session is not connected.
        if (cl.direct) {
            try {
                session->LogOn();
            } catch (const std::exception &e) {
                ShowMessage(errorText(e));
                // The dialog asks for the password afresh.
                session->LogonPassword.clear();
            }
        }
    }
    if (!session->Connected()) {
        // Errors from the dialog are shown, not raised; whether the session ends up connected
        // decides the result.
        try {
            m_prfs->OracleLogon1.Execute();
        } catch (const std::exception &e) {
            ShowMessage(errorText(e));
        }
    }
    if (!session->Connected())
        return false;
    afterConnect();
    return true;
}

void TMF::afterConnect()
{
    TOracleSession *session = m_prfs->OracleSession1;
    // The facts are reset first, so a failed read leaves no values from an earlier connection; the
    // failure is shown and the rest of the setup still runs.
    Banner.clear();
    ClockOffsetMs.reset();
    Partitioning = false;
    try {
        QueryRunner runner(*Query1);
        const ServerFacts facts = readServerFacts(runner);
        Banner = facts.banner;
        ClockOffsetMs = facts.clockOffsetMs;
        Partitioning = facts.partitioning;
    } catch (const std::exception &e) {
        ShowMessage(errorText(e));
    }
    // Closed here as well because a failing runner leaves the query as it was.
    Query1->Close();
    if (ClockOffsetMs)
        Timer1->start();

    const QString user = session->LogonUsername;
    const QString database = session->LogonDatabase;
    setWindowTitle(mainCaption(user, database));
    ApplicationTitle = applicationTitle(user, database);
    // The name the desktop shows for the program (task bar, window list):
    // which connection this instance of it is on.
    QGuiApplication::setApplicationDisplayName(ApplicationTitle);
    // Only a connected session gets this far, so the store keeps the last logon that worked.
    m_store->writeString(QStringLiteral("Last Connect"), database);
    m_store->writeString(QStringLiteral("Last User"), user);
    m_store->Flush();

    loadUserList();
    openStartupWindow();
    emit Connected();
}

void TMF::loadUserList()
{
    UserNames.clear();
    UserIds.clear();
    UserQuery->Close();
    // The text is cleared so that nothing from an earlier statement remains on the query; if
    // loading fails, both lists stay empty.
    UserQuery->SQL.clear();
    QString prefix = m_prfs->ViewPrefix();
    try {
        QueryRunner runner(*UserQuery);
        const UserList list = orvix::loadUserList(runner, prefix, m_prfs->CheckBox18->isChecked(),
                                                  [this] { m_prfs->setDataSource(1); });
        UserNames = list.names;
        UserIds = list.ids;
    } catch (const std::exception &e) {
        ShowMessage(errorText(e));
    }
}

void TMF::openStartupWindow()
{
    const bool hide = m_store->readBool(QStringLiteral("Hide Toolbar"), false);
    action(QStringLiteral("HideToolbar1"))->setChecked(hide);
    ToolBar1->setVisible(!hide);
    // The stored startup choices are put into the preference radio groups, and the window to open
    // is then read back from RadioGroup3.
    m_prfs->RadioGroup3->setItemIndex(m_store->readInteger(QStringLiteral("Startup Window"), 1));
    m_prfs->RadioGroup4->setItemIndex(m_store->readInteger(QStringLiteral("Startup Schema"), 0));
    static const char *const windows[] = {nullptr, "SchemaWindow1", "ObjectEditorWindow1", "SQLWindow1",
                                          "TuningStatisticsWindow1", "DBSearchWindow1"};
    const int index = m_prfs->RadioGroup3->ItemIndex();
    // Index 0 opens nothing, and so do an index past the table and a missing or disabled command;
    // for example, 3 triggers SQLWindow1.
    if (index > 0 && index < int(std::size(windows))) {
        QAction *a = action(QString::fromLatin1(windows[index]));
        if (a && a->isEnabled())
            a->trigger();
    }
}

void TMF::NewDatabaseConnection1Click()
{
    if (!AskYesNo(QStringLiteral("This will close all windows and disconnect your current session.  Continue?")))
        return;
    // processEvents lets the closes settle before counting; if any child refused to close, the
    // session is left connected.
    CloseAll1Click();
    QCoreApplication::processEvents();
    // A window that would not close must not outlive its session.
    if (childCount() > 0)
        return;
    Timer1->stop();
    TOracleSession *session = m_prfs->OracleSession1;
    try {
        session->LogOff();
    } catch (const std::exception &e) {
        ShowMessage(errorText(e));
    }
    session->LogonUsername.clear();
    session->LogonPassword.clear();
    // If no new logon succeeds, the program ends through Terminate.
    if (!FormShow())
        Terminate();
}

// ---- windows --------------------------------------------------------------

QMdiSubWindow *TMF::addChild(QWidget *window)
{
    // The widget and its frame both delete themselves on close. When the frame is destroyed,
    // UpdateMenuItems is queued for the next event-loop turn, after the frame has left
    // subWindowList, so the count it sees is right.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A window that set its own size keeps it inside the frame.
    const bool sized = window->testAttribute(Qt::WA_Resized);
    const QSize designed = window->size();
    QMdiSubWindow *sub = MdiArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(sub, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &TMF::UpdateMenuItems); });
    window->show();
    // The frame's decoration, which is the frame size less the widget size after showing, is added
    // to the designed size. A 400x300 widget in a frame 8 wider and 30 taller gets a 408x330
    // frame.
    if (sized && !sub->isMaximized())
        sub->resize(designed + (sub->size() - window->size()));
    UpdateMenuItems();
    return sub;
}

int TMF::childCount() const
{
    if (!MdiArea)
        return 0;
    return int(MdiArea->subWindowList().size());
}

void TMF::CloseAll1Click()
{
    const QList<QMdiSubWindow *> children = MdiArea->subWindowList();
    // Closes from the last child back to the first. QPointer skips any window that the processed
    // events have already deleted, and a window may refuse to close, which callers detect with
    // childCount.
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QPointer<QMdiSubWindow> child = children[i];
        if (child)
            child->close();
        QCoreApplication::processEvents();
    }
    // Deferred deletes of the closed windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UpdateMenuItems();
}

void TMF::FileCloseItemClick()
{
    if (QMdiSubWindow *active = MdiArea->activeSubWindow())
        active->close();
}

void TMF::UpdateMenuItems()
{
    // The five window commands are enabled only while at least one child exists; a name with no
    // action is skipped.
    const bool any = childCount() > 0;
    for (const char *name : {"FileCloseItem", "WindowCascadeItem", "WindowTileItem", "WindowMinimizeItem", "CloseAll1"})
        if (QAction *a = action(QString::fromLatin1(name)))
            a->setEnabled(any);
}

void TMF::WindowCascadeItemClick()
{
    MdiArea->cascadeSubWindows();
}

void TMF::tile(bool horizontal)
{
    QList<QMdiSubWindow *> windows;
    // Minimized windows are left out and stay minimized.
    for (QMdiSubWindow *w : MdiArea->subWindowList())
        if (!w->isMinimized())
            windows << w;
    if (windows.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const int n = int(windows.size());
    // Each window gets an equal share by integer division: three windows over 500 px of height get
    // 166 px each, at 0, 166 and 332, which leaves 2 px unused.
    for (int i = 0; i < n; ++i) {
        // Shown normally before the geometry is set, so a maximized window takes the new
        // rectangle.
        windows[i]->showNormal();
        if (horizontal) {
            const int h = area.height() / n;
            windows[i]->setGeometry(0, i * h, area.width(), h);
        } else {
            const int w = area.width() / n;
            windows[i]->setGeometry(i * w, 0, w, area.height());
        }
    }
}

void TMF::WindowTileItemClick()
{
    tile(true);
}

void TMF::TileVertically1Click()
{
    tile(false);
}

void TMF::WindowMinimizeItemClick()
{
    const QList<QMdiSubWindow *> children = MdiArea->subWindowList();
    for (qsizetype i = children.size() - 1; i >= 0; --i)
        children[i]->showMinimized();
}

void TMF::RestorePlacement(QMdiSubWindow *window, const QString &prefix, const QSize &designSize)
{
    // The design size is passed height first, the order readToolPlacement takes it in.
    const ToolPlacement p = readToolPlacement(*m_store, prefix, designSize.height(), designSize.width());
    // The geometry is set before the state, so a window restored from maximized or minimized
    // returns to it.
    window->setGeometry(p.left, p.top, p.width, p.height);
    if (p.state == QLatin1String("Maximized"))
        window->showMaximized();
    else if (p.state == QLatin1String("Minimized"))
        window->showMinimized();
}

void TMF::SavePlacement(QMdiSubWindow *window, const QString &prefix)
{
    ToolPlacement p;
    // Maximized wins over minimized when the state is chosen.
    p.state = window->isMaximized()   ? QStringLiteral("Maximized")
              : window->isMinimized() ? QStringLiteral("Minimized")
                                      : QStringLiteral("Normal");
    if (!window->isMinimized() && !window->isMaximized()) {
        p.top = window->y();
        p.left = window->x();
        p.height = window->height();
        p.width = window->width();
    } else {
        // The last normal geometry is what the next start restores.
        const ToolPlacement before = readToolPlacement(*m_store, prefix, window->height(), window->width());
        p.top = before.top;
        p.left = before.left;
        p.height = before.height;
        p.width = before.width;
    }
    writeToolPlacement(*m_store, prefix, p);
}

// ---- notes windows and help ----------------------------------------------

TMemo_form *TMF::OpenNotes(const QString &caption, const QString &text)
{
    auto *memo = new TMemo_form;
    memo->setText(text);
    memo->setHighlighting(false);
    memo->setWindowTitle(caption);
    addChild(memo);
    return memo;
}

void TMF::ToolButton1Click()
{
    // Its number is the child count after adding, minus one: with two windows already open, the
    // new one is "Notepad 2".
    TMemo_form *memo = OpenNotes(QString(), QString());
    memo->setWindowTitle(QStringLiteral("Notepad ") + QString::number(childCount() - 1));
    memo->Memo1->setFocus();
}

void TMF::placeLikeSqlWindow(QMdiSubWindow *sub)
{
    // Maximized frames are left alone. The width is 490 when the main window is at most 790 wide,
    // and otherwise the main width less 300, so 1000 gives 700; the frame starts at 255, 0 and
    // keeps its height.
    if (sub->isMaximized())
        return;
    const int width = this->width() <= 790 ? 490 : this->width() - 300;
    sub->setGeometry(255, 0, width, sub->height());
}

void TMF::WhatsNew1Click()
{
    TMemo_form *memo = OpenNotes(QStringLiteral("Recent Enhancements to Orvix"), helptexts::versionHistory());
    // The memo's parent widget is the frame that addChild wrapped it in.
    auto *sub = qobject_cast<QMdiSubWindow *>(memo->parentWidget());
    placeLikeSqlWindow(sub);
    // The height is the main window's less 114, but at least 100.
    if (!sub->isMaximized())
        sub->resize(sub->width(), std::max(100, height() - 114));
}

void TMF::Tipsforusingthisprogram1Click()
{
    TMemo_form *memo = OpenNotes(QStringLiteral("Tips for Orvix"), helptexts::tips());
    auto *sub = qobject_cast<QMdiSubWindow *>(memo->parentWidget());
    // Widened to 670 only when the main window is wider than 699 and the frame is not maximized.
    if (width() > 699 && !sub->isMaximized())
        sub->resize(670, sub->height());
}

void TMF::SQLWritingTips1Click()
{
    OpenNotes(QStringLiteral("Guidelines for Writing Fast Queries"), helptexts::fastQueryGuidelines());
}

void TMF::PLSQLHelp1Click()
{
    OpenNotes(QStringLiteral("PL/SQL Functions"), helptexts::plsqlFunctions());
}

void TMF::HowtheRuleBasedOptimizerDecidestoExecuteSQL1Click()
{
    TMemo_form *memo = OpenNotes(QStringLiteral("Rules of the Oracle Rule-Based Optimizer"),
                                 helptexts::ruleBasedOptimizer());
    auto *sub = qobject_cast<QMdiSubWindow *>(memo->parentWidget());
    if (!sub->isMaximized())
        sub->resize(550, sub->height());
}

void TMF::HelpAboutItemClick()
{
    // Built once, on first use, as a child of this window; later calls show and raise the same
    // box.
    if (!m_aboutBox) {
        auto *box = new QDialog(this);
        box->setObjectName(QStringLiteral("AboutBox"));
        box->setWindowTitle(QStringLiteral("About Orvix"));
        auto *label = new QLabel(helptexts::aboutText(), box);
        label->setObjectName(QStringLiteral("AboutText"));
        label->setWordWrap(true);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box);
        connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
        auto *layout = new QVBoxLayout(box);
        layout->addWidget(label);
        layout->addWidget(buttons);
        box->resize(380, 200);
        m_aboutBox = box;
    }
    m_aboutBox->show();
    m_aboutBox->raise();
}

// ---- status bar -----------------------------------------------------------

bool TMF::panelRaised(int panel) const
{
    // Panels outside 0 to 3 read as not raised.
    return panel >= 0 && panel < 4 && m_raised[panel];
}

void TMF::Timer1Timer()
{
    // Stopped first and restarted only at the end of a tick that fully succeeds, so any exception,
    // whether from a missing offset, missing figures or a helper, stops the updates for good.
    Timer1->stop();
    try {
        if (!ClockOffsetMs)
            throw std::runtime_error("no clock offset");
        const auto memory = parseMeminfo(Meminfo ? Meminfo() : QByteArray());
        if (!memory)
            throw std::runtime_error("no memory figures");
        const StatusTexts t = statusTexts(QDateTime::currentDateTime(), *ClockOffsetMs, *memory);
        StatusPanel[1]->setText(t.clock);
        StatusPanel[2]->setText(t.physical);
        StatusPanel[3]->setText(t.total);
        // The raised state carries from tick to tick; nextPanelRaised decides it from the previous
        // state, the percentage in use and the panel's threshold.
        m_raised[2] = nextPanelRaised(m_raised[2], physicalUsePercent(*memory), PhysBlinkAbove);
        m_raised[3] = nextPanelRaised(m_raised[3], totalUsePercent(*memory), TotalBlinkAbove);
        for (int i : {2, 3})
            StatusPanel[i]->setFrameShadow(m_raised[i] ? QFrame::Raised : QFrame::Sunken);
        Timer1->start();
    } catch (...) {
        // The gauge stays off for good.
    }
}

// ---- closing --------------------------------------------------------------

void TMF::closeEvent(QCloseEvent *e)
{
    // Children are closed first; if any of them refuses, the close is ignored and nothing is
    // saved.
    CloseAll1Click();
    if (childCount() > 0) {
        e->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(e);
}

void TMF::FormClose()
{
    Closing = true;
    Timer1->stop();
    WindowPlacement p;
    // A minimized or maximized window saves only its state, and the geometry fields keep
    // WindowPlacement's initial values.
    if (isMinimized())
        p.state = QStringLiteral("Minimized");
    else if (isMaximized())
        p.state = QStringLiteral("Maximized");
    else {
        p.top = y();
        p.left = x();
        p.height = height();
        p.width = width();
    }
    writeMainPlacement(*m_store, p);
    m_store->Flush();
    if (m_prfs)
        m_prfs->hide();
}

// ---- services -------------------------------------------------------------

QVariant TMF::PickValue(const QString &sql, const QString &heading)
{
    // A null session is passed when no preferences form is set.
    return DataSEL->PickValue(m_prfs ? m_prfs->OracleSession1 : nullptr, sql, heading);
}

int TMF::ListObjects(const QString &sql, const QString &heading)
{
    return DataSEL->ListObjects(m_prfs ? m_prfs->OracleSession1 : nullptr, sql, heading);
}

void TMF::ToggleSort(TOracleQuery &query, int line, int column)
{
    // The text is changed on a copy, put back after Close, and run again; an error from Execute
    // reaches the caller.
    QStringList sql = query.SQL;
    toggleSortLine(sql, line, column);
    query.Close();
    query.SQL = sql;
    query.Execute();
}

void TMF::SetEditorFont(QWidget *editor, const QString &name, int size)
{
    if (editor)
        editor->setFont(QFont(name, size));
}

void TMF::ApplyGridFont(QWidget *grid)
{
    // Applied only when gridFontApplies accepts the preference font's family and point size; a
    // null grid or a missing preferences form does nothing.
    if (grid && m_prfs && gridFontApplies(m_prfs->GridFont.family(), m_prfs->GridFont.pointSize()))
        grid->setFont(m_prfs->GridFont);
}

bool TMF::ExportToSpreadsheet(const QString &sheetName, const QStringList &fields,
                              const QList<QVariantList> &rows, int firstDataRow)
{
    const QString path = spreadsheetTempPath(sheetName);
    // The two failures get different messages, one for writing the workbook and one for opening
    // it; a missing OpenDocument counts as failing to open.
    if (!writeSpreadsheet(path, sheetName, fields, rows, firstDataRow).ok) {
        ShowMessage(QStringLiteral("There was a problem moving the data to Excel."));
        return false;
    }
    if (!OpenDocument || !OpenDocument(path)) {
        ShowMessage(QStringLiteral("Excel could not be started."));
        return false;
    }
    return true;
}

bool TMF::ExportQueryToSpreadsheet(const QString &sheetName, TOracleQuery &query)
{
    QStringList fields;
    QList<QVariantList> rows;
    // The field names come from the query's columns and the rows from its current position onward;
    // if reading fails, the problem is shown and no workbook is written.
    try {
        for (int i = 0; i < query.FieldCount(); ++i)
            fields << query.FieldName(i);
        rows = remainingRows(query);
    } catch (const std::exception &) {
        ShowMessage(QStringLiteral("There was a problem moving the data to Excel."));
        return false;
    }
    // The data starts at the default first data row of 2.
    return ExportToSpreadsheet(sheetName, fields, rows);
}
