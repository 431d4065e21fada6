// The worksheet's "Run in Multiple Databases" page: the statement runs on a
// session of the window's own, logged on to each chosen database in turn.
#include "worksheet/tsql_form.h"

#include "editor/colormemo.h"
#include "shell/radiogroup.h"
#include "shell/tprfs.h"

#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclelogon.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orvix {

void TSQL_Form::createMultiDatabasePage()
{
    // The session the statements had when the page was built; bindStatements and
    // releaseMultiSession return to it.
    m_mainSession = m_runner.Statement().Session();
    TabSheet7 = new QWidget;
    TabSheet7->setObjectName(QStringLiteral("TabSheet7"));
    auto *grid = new QGridLayout(TabSheet7);
    auto make = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, TabSheet7);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(caption);
        return b;
    };
    ListBox1 = new QListWidget(TabSheet7);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox2 = new QListWidget(TabSheet7);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ResultBox = new QListWidget(TabSheet7);
    ResultBox->setObjectName(QStringLiteral("ResultBox"));
    RadioGroup1 =
        new TRadioGroup(QStringLiteral("User Name and Password Options for Remote Databases"),
                        {QStringLiteral("Always User Current"),
                         QStringLiteral("Try Current, then Prompt"),
                         QStringLiteral("Always Prompt")},
                        TabSheet7);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setItemIndex(0);
    QPushButton *move = make("BitBtn27", QStringLiteral("Move Selected Connect Strings"));
    QPushButton *addAll = make("BitBtn28", QStringLiteral("Add All Connect Strings"));
    QPushButton *remove = make("BitBtn29", QStringLiteral("Delete Selected Connect Stings"));
    QPushButton *removeAll = make("BitBtn30", QStringLiteral("Delete All Connect Strings"));
    BitBtn31 =
        make("BitBtn31",
             QStringLiteral("Run Single SQL in Selected Databases Without Stopping in Between"));
    BitBtn32 = make("BitBtn32", QStringLiteral("Run SQL in 1 Database, then Stop"));
    grid->addWidget(new QLabel(QStringLiteral("Known Connect Strings"), TabSheet7), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Selected Connect Strings"), TabSheet7), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Results"), TabSheet7), 0, 3);
    grid->addWidget(ListBox1, 1, 0, 5, 1);
    grid->addWidget(move, 1, 1);
    grid->addWidget(addAll, 2, 1);
    grid->addWidget(remove, 3, 1);
    grid->addWidget(removeAll, 4, 1);
    grid->addWidget(ListBox2, 1, 2, 5, 1);
    grid->addWidget(ResultBox, 1, 3, 5, 1);
    grid->addWidget(RadioGroup1, 6, 0, 1, 2);
    grid->addWidget(BitBtn31, 6, 2, 1, 2);
    grid->addWidget(BitBtn32, 7, 2, 1, 2);
    grid->setRowStretch(5, 1);
    PageControl1->addTab(TabSheet7, QStringLiteral("Run in Multiple Databases"));

    // Copies the selected texts; they stay in the known list and can be added twice.
    connect(move, &QPushButton::clicked, this, [this] {
        for (QListWidgetItem *item : ListBox1->selectedItems())
            ListBox2->addItem(item->text());
    });
    connect(addAll, &QPushButton::clicked, this, [this] {
        ListBox2->clear();
        for (int i = 0; i < ListBox1->count(); ++i)
            ListBox2->addItem(ListBox1->item(i)->text());
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        for (QListWidgetItem *item : ListBox2->selectedItems())
            delete item;
    });
    connect(removeAll, &QPushButton::clicked, this, [this] {
        // Clearing everything also ends a step-by-step run: its position goes back to the start
        // and the statements to the main session.
        ListBox2->clear();
        MultiPosition = 0;
        bindStatements(m_mainSession);
    });
    connect(BitBtn31, &QPushButton::clicked, this, &TSQL_Form::BitBtn31Click);
    connect(BitBtn32, &QPushButton::clicked, this, &TSQL_Form::BitBtn32Click);
    // Interactive logon used by connectMulti when the current credentials are not tried or fail;
    // true only when the dialog succeeds and the session ends up connected.
    MultiLogon = [](TOracleSession &session) {
        TOracleLogon logon;
        logon.Session = &session;
        logon.Retries = 2;
        logon.Options = ldDatabase | ldDatabaseList;
        logon.AliasDropDownCount = 8;
        logon.HistorySize = 6;
        // The dialog looks and remembers as the main logon does: its alias
        // list and logon history, the same dialogs.
        if (const TPrfs *prfs = TPrfs::instance()) {
            const TOracleLogon &main = prfs->OracleLogon1;
            // The main logon's options are taken without ldAuto, so this dialog always prompts.
            logon.Options = main.Options & ~ldAuto;
            logon.HistoryRegSection = main.HistoryRegSection;
            logon.HistorySize = main.HistorySize;
            logon.HistoryWithPassword = main.HistoryWithPassword;
            logon.Prompter = main.Prompter;
            logon.SettingsFactory = main.SettingsFactory;
        }
        return logon.Execute() && session.Connected();
    };
    // The known list starts as the logon's alias list.
    FillDatabaseList(TOracleLogon::aliasList());
}

void TSQL_Form::FillDatabaseList(const QStringList &names)
{
    ListBox1->clear();
    ListBox1->addItems(names);
}

void TSQL_Form::bindStatements(TOracleSession *session)
{
    // Nothing happens when already bound to that session; nullptr is accepted and leaves the
    // statements without one.
    if (m_runner.Statement().Session() == session)
        return;
    m_runner.setSession(session);
    m_statisticsQuery->setSession(session);
    updateTimerButton();
}

void TSQL_Form::releaseMultiSession()
{
    if (!m_multiSession)
        return;
    // Statements bound to the window's own session (or to none, between
    // two databases) go back to the main one, when it is still there.
    const TOracleSession *current = m_runner.Statement().Session();
    // Statements bound to any other session are left where they are.
    if (current == m_multiSession.get() || current == nullptr)
        bindStatements(m_mainSession);
    // The statements have been moved off this session before it is destroyed.
    m_multiSession.reset();
}

bool TSQL_Form::connectMulti(const QString &name)
{
    StatusPanel[3]->setText(QStringLiteral("Connecting to ") + name);
    // Lets the status text paint; user input stays queued so no button can be clicked in the
    // meantime.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // One session is created on first use and reused for every database after it.
    if (!m_multiSession) {
        m_multiSession = std::make_unique<TOracleSession>();
        m_multiSession->setThreadSafe(true);
    }
    TOracleSession &multi = *m_multiSession;
    try {
        multi.setConnected(false);
    } catch (const EAccessError &) {
        // A session whose server went away is gone anyway.
    }
    // The main session's user and password are tried; with no main session both are empty.
    multi.LogonUsername = m_mainSession ? m_mainSession->LogonUsername : QString();
    multi.LogonPassword = m_mainSession ? m_mainSession->LogonPassword : QString();
    multi.LogonDatabase = name;
    // 0 tries only the current credentials, 1 tries them then prompts, 2 only prompts.
    const int option = RadioGroup1->ItemIndex();
    bool connected = false;
    if (option != 2) {
        try {
            multi.LogOn();
            connected = multi.Connected();
        } catch (const EAccessError &) {
            connected = false;
        }
    }
    // Example: with option 1 and a failed logon, the dialog is shown; with option 0 the failure
    // stands.
    if (!connected && option != 0)
        connected = MultiLogon(multi);
    if (!connected)
        return false;
    try {
        // A commit that fails right after logon counts as not connected.
        multi.Commit();
    } catch (const EAccessError &) {
        return false;
    }
    const QString text = QStringLiteral("Connected to ") + name;
    StatusPanel[3]->setText(text);
    ResultBox->addItem(text);
    return true;
}

bool TSQL_Form::runInMultiSession(const QString &name, bool interactive)
{
    bool ok = false;
    // When SetUserSession refuses, nothing runs and the database is reported as an error.
    if (SetUserSession()) {
        const QStringList lines = editorLines();
        ok = RunSQL(lines, 0, interactive, true);
        // Variables are taken back and the user session restored before the result is reported.
        takeVariablesBack();
        RestoreUserSession();
    }
    if (ok) {
        ResultBox->addItem(QStringLiteral("SQL ran successfully at ") + name);
        try {
            // A failed commit is listed, but the run still counts as a success.
            m_multiSession->Commit();
        } catch (const EAccessError &e) {
            ResultBox->addItem(e.Message());
        }
    } else {
        ResultBox->addItem(QStringLiteral("SQL Error at ") + name);
        // The error text is taken from the first status panel.
        ResultBox->addItem(StatusPanel[0]->text());
    }
    return ok;
}

void TSQL_Form::BitBtn31Click()
{
    // m_running stops a second run from starting while events are processed during this one.
    if (m_running || ListBox2->count() == 0)
        return;
    m_running = true;
    MultiPosition = 0;
    // A copy of the names, so edits to the list during the run do not change which databases are
    // visited.
    const QStringList names = [this] {
        QStringList list;
        for (int i = 0; i < ListBox2->count(); ++i)
            list << ListBox2->item(i)->text();
        return list;
    }();
    for (const QString &name : names) {
        // The statements are unbound while the session is disconnected and logged on again.
        bindStatements(nullptr);
        if (!connectMulti(name)) {
            ResultBox->addItem(QStringLiteral("Could Not Connect to ") + name);
            // A blank line separates one database's results from the next.
            ResultBox->addItem(QString());
            continue;
        }
        bindStatements(m_multiSession.get());
        // Not stopped by a message box in between: errors go to the list.
        if (runInMultiSession(name, false) && m_runner.DataSet().Active()) {
            // The rows stay in sight for a moment.
            QEventLoop pause;
            // The rows stay on screen for MultiResultPauseMs while user input is held back.
            QTimer::singleShot(MultiResultPauseMs, &pause, &QEventLoop::quit);
            pause.exec(QEventLoop::ExcludeUserInputEvents);
            m_runner.DataSet().Close();
        }
        // Both statements are closed before the session moves on to the next database.
        m_statisticsQuery->Close();
        m_runner.Statement().Close();
        ResultBox->addItem(QString());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The statements go back to the main session; the other session stays alive and connected to
    // the last database.
    bindStatements(m_mainSession);
    m_running = false;
    PageControl1->setCurrentWidget(TabSheet7);
}

void TSQL_Form::BitBtn32Click()
{
    if (m_running || ListBox2->count() == 0)
        return;
    // After the last database a further click resets the position and returns to the main session.
    if (MultiPosition >= ListBox2->count()) {
        // Back home.
        MultiPosition = 0;
        bindStatements(m_mainSession);
        const QString home = m_mainSession ? m_mainSession->LogonDatabase : QString();
        ShowMessage(home.isEmpty()
                        ? QStringLiteral("SQL has been run in all databases.  This window's "
                                         "session will now return to the local DB connection.")
                        : QStringLiteral("SQL has been run in all databases.  This window's "
                                         "session will now return to ") +
                              home);
        return;
    }
    // Only the first step asks for confirmation; answering no leaves the position at the start.
    if (MultiPosition == 0) {
        if (!AskYesNo(QStringLiteral(
                "This window will be connected to the last DB the SQL has been run against "
                "until the window is closed or the SQL has been run against all selected DBs.  "
                "To go to the next DB, click this button again.  Continue?")))
            return;
        ShowMessage(QStringLiteral("To go to the next DB, return to the \"Run in Multiple "
                                   "Databases\" tab and click this button again."));
    }
    m_running = true;
    const QString name = ListBox2->item(MultiPosition)->text();
    // Advanced before connecting, so a database that cannot be reached is skipped on the next
    // click.
    ++MultiPosition;
    bindStatements(nullptr);
    if (connectMulti(name)) {
        // Left bound to this database, so that its rows can be browsed.
        bindStatements(m_multiSession.get());
        runInMultiSession(name, true);
    } else {
        ResultBox->addItem(QStringLiteral("Could Not Connect to ") + name);
        // A failed connection leaves the window on the main session until the next step.
        bindStatements(m_mainSession);
    }
    ResultBox->addItem(QString());
    m_running = false;
    // Shown after the last database is run, while the window is still bound to it.
    if (MultiPosition >= ListBox2->count())
        ShowMessage(QStringLiteral(
            "This is the last selected database.  Click the button on the \"Run in Multiple "
            "DBs\" tab one more time when you are finished, and the initial database "
            "connection will be restored."));
}

} // namespace orvix
