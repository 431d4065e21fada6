// The statistics window's instance pages: library cache, locks, objects in
// use with the history scan, statements in the shared pool, rollback
// segments, parameters, free-space fragmentation and redo log activity.
#include "tuning/tstatistics.h"

#include "tuning/captionedmodel.h"

#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"
#include "shell/tmemo_form.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvix;
using namespace orvix::stats;

namespace {

// Returns the same widget it was given, so a widget can be built, named and stored in one
// expression. The object name is how the widgets of these pages can be found later by name.
template <typename T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Builds a combo box with a fixed list of items. Because the box starts empty, Qt makes the first
// added item current. For example, LcKept starts on its empty first entry and ParamDefault starts
// on "%".
QComboBox *choices(QWidget *parent, const char *name, const QStringList &items)
{
    auto *box = named(new QComboBox(parent), name);
    box->addItems(items);
    return box;
}

} // namespace

// ---- Library Cache ---------------------------------------------------------

void TStatistics::buildLibraryPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *filters = new QGridLayout;
    // Each numeric filter box starts with the text -1. The text is passed on unparsed, so whatever
    // the user types reaches libraryCacheQuery as it stands.
    auto number = [page](const char *name) {
        return named(new QLineEdit(QStringLiteral("-1"), page), name);
    };
    LcSharable = number("LcSharable");
    LcLoads = number("LcLoads");
    LcExecs = number("LcExecs");
    LcLocks = number("LcLocks");
    LcPins = number("LcPins");
    LcKept = choices(page, "LcKept", {QString(), QStringLiteral("YES"), QStringLiteral("NO")});
    LcOwner = named(new QComboBox(page), "LcOwner");
    // Each label sits in row 0 and its widget sits in row 1 of the same column, in array order.
    // For example, "Loads >" and LcLoads share column 1, and LcOwner ends up in column 6.
    const std::pair<const char *, QWidget *> fields[] = {{"Sharable Mem >", LcSharable},
                                                         {"Loads >", LcLoads},
                                                         {"Executions >", LcExecs},
                                                         {"Locks >", LcLocks},
                                                         {"Pins >", LcPins},
                                                         {"And Kept = ", LcKept},
                                                         {"Object Owner...", LcOwner}};
    int col = 0;
    for (const auto &[label, w] : fields) {
        filters->addWidget(new QLabel(QString::fromLatin1(label), page), 0, col);
        filters->addWidget(w, 1, col++);
    }
    layout->addLayout(filters);
    auto *buttons = new QHBoxLayout;
    auto *list =
        named(new QPushButton(QStringLiteral("List Objects in Library Cache"), page), "ListLCache");
    auto *note = named(new QPushButton(QStringLiteral("Notes"), page), "LCacheNotes");
    buttons->addWidget(list);
    buttons->addWidget(note);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The captions follow the query's column order, so Type is column 4, which SelectAllProcedures
    // tests. Owner and Name are columns 0 and 1, which PinSelected reads. The 8 is the SQL line
    // that a title click rewrites.
    makeGrid(LCache,
             page,
             {QStringLiteral("Owner"),
              QStringLiteral("Name"),
              QStringLiteral("DB_Link"),
              QStringLiteral("Namespace"),
              QStringLiteral("Type"),
              QStringLiteral("Sh. Mem."),
              QStringLiteral("Loads"),
              QStringLiteral("Execs"),
              QStringLiteral("Locks"),
              QStringLiteral("Pins"),
              QStringLiteral("Kept")},
             8);
    // Extended selection lets the user mark several rows, because the pin and unpin actions work
    // on every selected row.
    LCache.Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(LCache.Grid, 1);
    connect(list, &QPushButton::clicked, this, &TStatistics::ListLibraryCache);
    connect(note, &QPushButton::clicked, this, [this] {
        m_mf.OpenNotes(QStringLiteral("Library Cache Notes"), libraryCacheNote());
    });
    // The menu belongs to the window rather than the grid. Each pin action passes its keep flag
    // through to PinSelected.
    LCacheMenu = new QMenu(this);
    LCacheMenu->addAction(
        QStringLiteral("&Pin Selected Packages"), this, [this] { PinSelected(true); });
    LCacheMenu->addAction(
        QStringLiteral("&Unpin Selected Packages"), this, [this] { PinSelected(false); });
    LCacheMenu->addAction(QStringLiteral("&Select All Procedures, Packages, etc..."),
                          this,
                          &TStatistics::SelectAllProcedures);
    // The grid reports the click position in viewport coordinates, so the position is mapped from
    // the viewport to global coordinates before the menu pops up.
    LCache.Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LCache.Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        LCacheMenu->popup(LCache.Grid->viewport()->mapToGlobal(pos));
    });
}

// Reads the current filter widgets each time it runs. guarded shows any server error and leaves
// the grid as it was.
void TStatistics::ListLibraryCache()
{
    LibraryCacheFilter f;
    f.sharableMem = LcSharable->text();
    f.loads = LcLoads->text();
    f.executions = LcExecs->text();
    f.locks = LcLocks->text();
    f.pins = LcPins->text();
    f.kept = LcKept->currentText();
    f.owner = LcOwner->currentText();
    guarded([&] { open(LCache, libraryCacheQuery(f)); });
}

// Nothing is selected until the library cache list has been opened.
void TStatistics::SelectAllProcedures()
{
    if (!LCache.Data->Active())
        return;
    // The model fetches rows lazily. All remaining rows are pulled in first; otherwise rows beyond
    // the fetched batch would never be tested or selected.
    while (LCache.Model->canFetchMore(QModelIndex()))
        LCache.Model->fetchMore(QModelIndex());
    QItemSelection selection;
    // Each row whose Type column (index 4) counts as pinnable gets a range from its first to its
    // last column. This makes the whole row selected, which selectedRows in PinSelected requires.
    for (int r = 0; r < LCache.Model->rowCount(); ++r)
        if (isPinnableType(LCache.Data->Value(r, 4).toString()))
            selection.select(LCache.Captions->index(r, 0),
                             LCache.Captions->index(r, LCache.Captions->columnCount() - 1));
    // ClearAndSelect replaces any earlier selection. If no row qualifies, the selection ends up
    // empty.
    LCache.Grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TStatistics::PinSelected(bool keep)
{
    if (!LCache.Data->Active())
        return;
    // selectedRows only returns rows in which every column is selected. A row with just a few
    // cells marked is therefore not pinned.
    const QModelIndexList rows = LCache.Grid->selectionModel()->selectedRows();
    for (const QModelIndex &row : rows) {
        const QString owner = LCache.Data->Value(row.row(), 0).toString();
        const QString name = LCache.Data->Value(row.row(), 1).toString();
        // Runs one keep block per row, with the owner taken from column 0 and the name from column
        // 1. SDQuery1 is closed and its variables dropped first, so nothing from its previous
        // statement carries over. The first failure stops the loop, and rows already handled stay
        // pinned or unpinned.
        if (!guarded([&] {
                SDQuery1->Close();
                SDQuery1->DeleteVariables();
                SDQuery1->SQL = keepBlock(owner, name, keep);
                SDQuery1->Execute();
            }))
            return;
    }
}

// ---- Locks -----------------------------------------------------------------

void TStatistics::buildLocksPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *options = new QHBoxLayout;
    CommonObjects = named(
        new QCheckBox(QStringLiteral("Show Only Locks From Different Sessions on Common Objects"),
                      page),
        "CommonObjects");
    UserProcesses = named(new QCheckBox(QStringLiteral("Show Only Locks by User Processes"), page),
                          "UserProcesses");
    // By default only locks held by user processes are listed.
    UserProcesses->setChecked(true);
    BlockingOnly =
        named(new QCheckBox(QStringLiteral("Show Only Blocking Locks"), page), "BlockingOnly");
    options->addWidget(CommonObjects);
    options->addWidget(UserProcesses);
    options->addWidget(BlockingOnly);
    options->addStretch(1);
    layout->addLayout(options);
    auto *buttons = new QHBoxLayout;
    auto *refresh =
        named(new QPushButton(QStringLiteral("Display / Refresh Locks"), page), "RefreshLocks");
    auto *kill =
        named(new QPushButton(QStringLiteral("Kill Selected Session"), page), "KillLockSession");
    buttons->addWidget(refresh);
    buttons->addWidget(kill);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    auto *split = new QSplitter(page);
    makeGrid(Locks,
             split,
             {QStringLiteral("SID"),
              QStringLiteral("User Name"),
              QStringLiteral("Lock Type"),
              QStringLiteral("Mode Held"),
              QStringLiteral("Mode Requested"),
              QStringLiteral("Lock ID1"),
              QStringLiteral("Blocking")});
    split->addWidget(Locks.Grid);
    // The memo beside the grid shows details of the lock row that is current; LockScrolled fills
    // it.
    LockMemo = named(new QPlainTextEdit(split), "LockMemo");
    LockMemo->setReadOnly(true);
    split->addWidget(LockMemo);
    layout->addWidget(split, 1);
    connect(refresh, &QPushButton::clicked, this, &TStatistics::RefreshLocks);
    connect(kill, &QPushButton::clicked, this, &TStatistics::KillLockSession);
    connect(Locks.Grid->selectionModel(),
            &QItemSelectionModel::currentRowChanged,
            this,
            [this](const QModelIndex &current) {
                // Moves the dataset cursor to the view's current row before reading fields by
                // name. If the move fails, the memo keeps its old text.
                if (current.isValid() && Locks.Data->MoveTo(current.row()))
                    LockScrolled();
            });
}

void TStatistics::RefreshLocks()
{
    LockFilter f;
    f.commonObjects = CommonObjects->isChecked();
    f.userProcesses = UserProcesses->isChecked();
    f.blockingOnly = BlockingOnly->isChecked();
    // The memo is cleared first, so the details of a record from the previous list are not left
    // beside the new one.
    LockMemo->clear();
    guarded([&] { open(Locks, lockQuery(f)); });
}

// Gathers the session fields of the current lock row. It then looks up extra detail that depends
// on the process type and the lock type, and writes it all to the memo.
void TStatistics::LockScrolled()
{
    TOracleDataSet &d = *Locks.Data;
    // Needs an open dataset positioned on a record. A RecNo below 0 means there is no current
    // record.
    if (!d.Active() || d.RecNo() < 0)
        return;
    // Fields are looked up by column name, so these names must match the columns returned by
    // lockQuery.
    auto field = [&d](const char *name) { return d.Field(QString::fromLatin1(name)); };
    LockDetail detail;
    detail.serial = field("SERIAL#").toString();
    detail.userNo = field("USER#").toString();
    detail.userName = field("DBUSER").toString();
    detail.schemaName = field("SCHEMANAME").toString();
    detail.processType = field("TYPE").toString();
    detail.osUser = field("OSUSER").toString();
    detail.program = field("PROGRAM").toString();
    detail.machine = field("MACHINE").toString();
    detail.status = field("STATUS").toString();
    detail.logonTime = field("LOGON_TIME").toDateTime();
    detail.lockType = field("LOCK_TYPE").toString();
    const qint64 id1 = field("LOCK_ID1").toLongLong();
    // Extra lookups are made for background processes and for Transaction and DML locks only. Any
    // other lock type shows just the session fields. If a lookup fails, the memo still gets
    // whatever was gathered before the error.
    guarded([&] {
        if (detail.processType == QLatin1String("BACKGROUND")) {
            SDQuery1->Close();
            SDQuery1->DeleteVariables();
            // The process address (PADDR) identifies the background process. Its first row gives
            // the name in column 0 and the description in column 1.
            SDQuery1->SQL = QStringList{backgroundProcessQuery(field("PADDR").toString())};
            SDQuery1->Execute();
            if (!SDQuery1->Eof()) {
                detail.backgroundName = SDQuery1->FieldAsString(0);
                detail.backgroundDescription = SDQuery1->FieldAsString(1);
            }
            SDQuery1->Close();
        }
        if (detail.lockType == QLatin1String("Transaction")) {
            // For a transaction lock, LOCK_ID1 is the value used to look up the rollback segment
            // name.
            detail.rollbackSegment = firstValue(rollbackNameQuery(id1));
        } else if (detail.lockType == QLatin1String("DML")) {
            SDQuery1->Close();
            SDQuery1->DeleteVariables();
            // The view prefix from the preferences is lowercased before being passed in. The first
            // row gives the owner, name and type of the object behind LOCK_ID1.
            SDQuery1->SQL = lockedObjectQuery(m_mf.Prfs()->ViewPrefix().toLower(), id1);
            SDQuery1->Execute();
            if (!SDQuery1->Eof()) {
                detail.objectOwner = SDQuery1->FieldAsString(0);
                detail.objectName = SDQuery1->FieldAsString(1);
                detail.objectType = SDQuery1->FieldAsString(2);
            }
            SDQuery1->Close();
            // The session's current statement is found through its SQL hash value.
            detail.currentSql = firstValue(lockSqlQuery(field("SQL_HASH_VALUE").toLongLong()));
        }
    });
    LockMemo->setPlainText(lockMemo(detail));
}

void TStatistics::KillLockSession()
{
    if (!Locks.Data->Active() || Locks.Data->RecNo() < 0)
        return;
    // Column 0 holds the SID. The serial number comes from the SERIAL# field. killAfterQuestion
    // asks the user before anything is killed.
    killAfterQuestion(Locks.Data->FieldAsString(0),
                      Locks.Data->Field(QStringLiteral("SERIAL#")).toString());
}

// ---- Objects in Use ---------------------------------------------------------

void TStatistics::buildAccessPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *filters = new QGridLayout;
    AccessOwner = named(new QComboBox(page), "AccessOwner");
    // "Any Type" is placed ahead of the real object types, so it is the first, and therefore
    // current, choice.
    AccessType =
        choices(page, "AccessType", QStringList{QStringLiteral("Any Type")} + accessObjectTypes());
    AccessedBy = named(new QComboBox(page), "AccessedBy");
    IgnoreSys = named(new QCheckBox(QStringLiteral("Ignore SYS's Objects"), page), "IgnoreSys");
    // Both ignore options start checked.
    IgnoreSys->setChecked(true);
    IgnoreCursors = named(new QCheckBox(QStringLiteral("Ignore Cursors"), page), "IgnoreCursors");
    IgnoreCursors->setChecked(true);
    filters->addWidget(new QLabel(QStringLiteral("Owner"), page), 0, 0);
    filters->addWidget(AccessOwner, 1, 0);
    filters->addWidget(new QLabel(QStringLiteral("Object Type"), page), 0, 1);
    filters->addWidget(AccessType, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Accessed By..."), page), 0, 2);
    filters->addWidget(AccessedBy, 1, 2);
    filters->addWidget(IgnoreSys, 0, 3);
    filters->addWidget(IgnoreCursors, 1, 3);
    layout->addLayout(filters);
    auto *mode = new QHBoxLayout;
    mode->addWidget(new QLabel(QStringLiteral("Display Results"), page));
    Instantaneous = named(new QRadioButton(QStringLiteral("Instantaneous"), page), "Instantaneous");
    Cumulative = named(new QRadioButton(QStringLiteral("Cumulative"), page), "Cumulative");
    Instantaneous->setChecked(true);
    mode->addWidget(Instantaneous);
    mode->addWidget(Cumulative);
    auto *list = named(new QPushButton(QStringLiteral("List"), page), "ListAccess");
    auto *help = named(new QPushButton(QStringLiteral("Notes"), page), "AccessNotes");
    mode->addWidget(list);
    mode->addWidget(help);
    mode->addStretch(1);
    layout->addLayout(mode);
    auto *history = new QHBoxLayout;
    CreateBtn = named(new QPushButton(QStringLiteral("Create"), page), "CreateBtn");
    DropBtn = named(new QPushButton(QStringLiteral("Drop"), page), "DropBtn");
    TruncateBtn = named(new QPushButton(QStringLiteral("Truncate"), page), "TruncateBtn");
    StartScanBtn = named(new QPushButton(QStringLiteral("Start Scanning"), page), "StartScanBtn");
    StopScanBtn = named(new QPushButton(QStringLiteral("Stop Scanning"), page), "StopScanBtn");
    ScanInterval = named(new QSpinBox(page), "ScanInterval");
    // The interval is in seconds: at least 1 second and at most an hour, starting at 5.
    ScanInterval->setRange(1, 3600);
    ScanInterval->setValue(5);
    // The history controls (create, drop, truncate, start and stop scanning, and the interval)
    // only make sense in Cumulative mode; showHistory switches them as a group.
    for (QWidget *w : {static_cast<QWidget *>(CreateBtn),
                       static_cast<QWidget *>(DropBtn),
                       static_cast<QWidget *>(TruncateBtn),
                       static_cast<QWidget *>(StartScanBtn),
                       static_cast<QWidget *>(StopScanBtn)})
        history->addWidget(w);
    auto *intervalLabel = new QLabel(QStringLiteral("Scan Interval (sec)"), page);
    history->addWidget(intervalLabel);
    history->addWidget(ScanInterval);
    history->addStretch(1);
    layout->addLayout(history);
    makeGrid(Access,
             page,
             {QStringLiteral("Object Owner"),
              QStringLiteral("Object Name"),
              QStringLiteral("Object Type"),
              QStringLiteral("Session"),
              QStringLiteral("User Name"),
              QStringLiteral("Program"),
              QStringLiteral("Computer")});
    layout->addWidget(Access.Grid, 1);
    // intervalLabel is not a member, so it is captured here to be shown and hidden together with
    // the history buttons.
    auto showHistory = [this, intervalLabel](bool cumulative) {
        for (QWidget *w : {static_cast<QWidget *>(CreateBtn),
                           static_cast<QWidget *>(DropBtn),
                           static_cast<QWidget *>(TruncateBtn),
                           static_cast<QWidget *>(StartScanBtn),
                           static_cast<QWidget *>(StopScanBtn),
                           static_cast<QWidget *>(ScanInterval),
                           static_cast<QWidget *>(intervalLabel)})
            w->setVisible(cumulative);
    };
    // Instantaneous is the starting mode, so the history controls start hidden.
    showHistory(false);
    // toggled fires both when Cumulative is checked and when it is unchecked. Any switch of
    // display mode therefore stops a running scan before the controls are shown or hidden.
    connect(Cumulative, &QRadioButton::toggled, this, [this, showHistory](bool cumulative) {
        StopScanning();
        showHistory(cumulative);
    });
    connect(list, &QPushButton::clicked, this, &TStatistics::ListAccess);
    connect(help, &QPushButton::clicked, this, &TStatistics::ShowAccessHelp);
    connect(CreateBtn, &QPushButton::clicked, this, &TStatistics::CreateAccessTable);
    connect(DropBtn, &QPushButton::clicked, this, &TStatistics::DropAccessTable);
    connect(TruncateBtn, &QPushButton::clicked, this, &TStatistics::TruncateAccessTable);
    connect(StartScanBtn, &QPushButton::clicked, this, &TStatistics::StartScanning);
    connect(StopScanBtn, &QPushButton::clicked, this, &TStatistics::StopScanning);
    // A new interval takes effect right away only while the timer is armed; for example, 10
    // seconds restarts it at 10000 ms. At other times, ScanTimerTimer reads the value when it arms
    // the timer again.
    connect(ScanInterval, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (ScanTimer->isActive())
            ScanTimer->start(seconds * 1000);
    });
}

// Reads the widgets at each call. Because every scan calls it, a filter changed during scanning
// applies from the next scan on.
AccessFilter TStatistics::accessFilter() const
{
    AccessFilter f;
    f.owner = AccessOwner->currentText();
    f.ignoreSys = IgnoreSys->isChecked();
    f.type = AccessType->currentText();
    f.accessedBy = AccessedBy->currentText();
    f.ignoreCursors = IgnoreCursors->isChecked();
    return f;
}

void TStatistics::ListAccess()
{
    // The Cumulative radio button chooses which form of accessQuery is listed.
    guarded([this] { open(Access, accessQuery(accessFilter(), Cumulative->isChecked())); });
}

void TStatistics::CreateAccessTable()
{
    // The create, drop and truncate actions each ask first and report only when the statement
    // succeeds. A server error is shown by guarded instead.
    if (!Ask(QStringLiteral("Create Table Orvix_ACCESS?")))
        return;
    if (guarded([this] {
            SDQuery1->Close();
            SDQuery1->DeleteVariables();
            SDQuery1->SQL = QStringList{createAccessTable()};
            SDQuery1->Execute();
        }))
        Tell(QStringLiteral("Table created (empty)."));
}

void TStatistics::DropAccessTable()
{
    if (!Ask(QStringLiteral("Drop Table Orvix_ACCESS?")))
        return;
    // Scanning is stopped first so that the timer does not insert into the table while it is being
    // dropped. The Access dataset is closed inside the guarded block before the drop statement
    // runs.
    StopScanning();
    if (guarded([this] {
            Access.Data->Close();
            SDQuery1->Close();
            SDQuery1->DeleteVariables();
            SDQuery1->SQL = QStringList{dropAccessTable()};
            SDQuery1->Execute();
        }))
        Tell(QStringLiteral("Table dropped."));
}

void TStatistics::TruncateAccessTable()
{
    if (!Ask(QStringLiteral("Truncate Table Orvix_ACCESS?")))
        return;
    if (guarded([this] {
            SDQuery1->Close();
            SDQuery1->DeleteVariables();
            SDQuery1->SQL = QStringList{truncateAccessTable()};
            SDQuery1->Execute();
        }))
        Tell(QStringLiteral("Table truncated."));
}

void TStatistics::StartScanning()
{
    // A 1 ms start makes the first scan happen almost at once instead of after a whole interval.
    // ScanTimerTimer then re-arms the timer with the chosen interval.
    ScanTimer->start(1);
}

void TStatistics::StopScanning()
{
    ScanTimer->stop();
}

bool TStatistics::scanning() const
{
    // Stays true during a scan even though the timer is stopped while the scan runs.
    return ScanTimer->isActive() || m_scanBusy;
}

void TStatistics::ScanTimerTimer()
{
    // A scan still running (a slow insert letting events through) is not
    // started again; the running one re-arms the timer when it is done.
    if (m_scanBusy)
        return;
    // The flag is set and the timer stopped before any statement runs, so no further tick can
    // arrive while the insert and the re-list are in progress.
    m_scanBusy = true;
    ScanTimer->stop();
    const bool ok = guarded([this] {
        // The insert is built from the current filters. Every bind is declared as a string and set
        // to its value; the variables are deleted after the execute so they do not leak into the
        // next statement on Query1.
        const Statement insert = accessScanInsert(accessFilter());
        Query1->Close();
        Query1->DeleteVariables();
        Query1->SQL = insert.sql;
        for (const Bind &b : insert.binds) {
            Query1->DeclareVariable(b.name, otString);
            Query1->SetVariable(b.name, b.value);
        }
        Query1->Execute();
        Query1->DeleteVariables();
        // The grid is reopened in cumulative form after each insert, so it shows the collected
        // history including this scan.
        open(Access, accessQuery(accessFilter(), true));
    });
    // The timer is re-armed only after a successful scan and only if Cumulative is still checked.
    // For example, with an interval of 5 the next scan starts 5000 ms later.
    m_scanBusy = false;
    // A failed scan stops scanning; the error has been shown.
    if (ok && Cumulative->isChecked())
        ScanTimer->start(ScanInterval->value() * 1000);
}

void TStatistics::ShowAccessHelp()
{
    TMemo_form *memo = m_mf.OpenNotes(QStringLiteral("Objects in Use Help"), objectsInUseHelp());
    // The memo is resized only when it sits in an MDI subwindow; otherwise qobject_cast yields
    // null and the size is left as it is. When the main window is wider than 699 pixels, the
    // subwindow becomes 670 by 400. When it is narrower, the width is kept and only the height is
    // set to 400.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(memo->parentWidget())) {
        if (m_mf.width() > 699)
            sub->resize(670, 400);
        else
            sub->resize(sub->width(), 400);
    }
}

// ---- Offensive SQLs in Cache ----------------------------------------------------

void TStatistics::buildOffendPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    const QStringList ops{QStringLiteral(">"), QStringLiteral("<")};
    // Number boxes are capped at 80 pixels wide so that a whole row of filters fits beside the
    // session list.
    auto field = [page](const char *name, const char *value) {
        auto *e = named(new QLineEdit(QString::fromLatin1(value), page), name);
        e->setMaximumWidth(80);
        return e;
    };
    PerExecution = named(
        new QCheckBox(QStringLiteral("Columns Buffer Gets -> Sorts are 'Per Execution'"), page),
        "PerExecution");
    ExecOp = choices(page, "ExecOp", ops);
    // Counts start at -1. "First loaded" starts at 7 days, and the text pattern starts as "%".
    ExecCount = field("ExecCount", "-1");
    FirstLoadDays = field("FirstLoadDays", "7");
    SortsOp = choices(page, "SortsOp", ops);
    SortCount = field("SortCount", "-1");
    ParsingUser = named(new QComboBox(page), "ParsingUser");
    TextLike = named(new QLineEdit(QStringLiteral("%"), page), "TextLike");
    CaseSensitive = named(new QCheckBox(QStringLiteral("Case Sens."), page), "CaseSensitive");
    BufGets = field("BufGets", "-1");
    GetsAndOr = choices(page, "GetsAndOr", {QStringLiteral("and"), QStringLiteral("or")});
    DiskReads = field("DiskReads", "-1");
    DiskBufOp = choices(page, "DiskBufOp", ops);
    DiskBuf = field("DiskBuf", "-1");
    RowsOp = choices(page, "RowsOp", ops);
    RowsProcd = field("RowsProcd", "-1");
    int r = 0;
    // Puts the label in column 0 and the given widgets from column 1 onward, then moves to the
    // next row. For example, the "Buffer Gets >" row puts BufGets in column 1, GetsAndOr in 2, the
    // "Disk Reads >" label in 3 and DiskReads in 4.
    auto row = [&](const QString &label, std::initializer_list<QWidget *> widgets) {
        grid->addWidget(new QLabel(label, page), r, 0);
        int c = 1;
        for (QWidget *w : widgets)
            grid->addWidget(w, r, c++);
        ++r;
    };
    row(QStringLiteral("Executions"), {ExecOp, ExecCount});
    row(QStringLiteral("First Loaded in the Last (days)"), {FirstLoadDays});
    row(QStringLiteral("Sorts"), {SortsOp, SortCount});
    row(QStringLiteral("Parsing User"), {ParsingUser});
    row(QStringLiteral("SQL Text Like"), {TextLike, CaseSensitive});
    row(QStringLiteral("Buffer Gets >"),
        {BufGets, GetsAndOr, new QLabel(QStringLiteral("Disk Reads >"), page), DiskReads});
    row(QStringLiteral("Disk Reads + Buffer Gets"), {DiskBufOp, DiskBuf});
    row(QStringLiteral("Rows Processed"), {RowsOp, RowsProcd});
    auto *sessions = new QGridLayout;
    // use and box are references to member pointers, so each call fills in the members for one
    // session attribute. The combos are editable, so the user can type a value that is not in the
    // list.
    auto sessionItem = [&](int at,
                           const char *label,
                           const char *check,
                           const char *list,
                           QCheckBox *&use,
                           QComboBox *&box) {
        use = named(new QCheckBox(QString::fromLatin1(label), page), check);
        use->setToolTip(QStringLiteral("Check to Include this in the Where Clause"));
        box = named(new QComboBox(page), list);
        box->setEditable(true);
        sessions->addWidget(use, at, 0);
        sessions->addWidget(box, at, 1);
    };
    sessionItem(0, "Machine", "UseMachine", "MachineList", UseMachine, MachineList);
    sessionItem(1, "Program", "UseProgram", "ProgramList", UseProgram, ProgramList);
    sessionItem(2, "SID", "UseSid", "SidList", UseSid, SidList);
    sessionItem(3, "DB User", "UseUser", "UserList", UseUser, UserList);
    sessionItem(4, "OS User", "UseOsUser", "OsUserList", UseOsUser, OsUserList);
    auto *top = new QHBoxLayout;
    top->addLayout(grid);
    top->addLayout(sessions);
    auto *checks = new QVBoxLayout;
    NoSessionInfo =
        named(new QCheckBox(QStringLiteral("Do not show session info"), page), "NoSessionInfo");
    CurrentPerSession = named(new QCheckBox(QStringLiteral("Show Current SQLs per Sess."), page),
                              "CurrentPerSession");
    NoSort = named(new QCheckBox(QStringLiteral("Do not sort data"), page), "NoSort");
    auto *list = named(new QPushButton(QStringLiteral("List SQLs"), page), "ListSQLs");
    auto *refresh = named(new QPushButton(QStringLiteral("Refresh Session Lists"), page),
                          "RefreshSessionLists");
    for (QWidget *w : {static_cast<QWidget *>(PerExecution),
                       static_cast<QWidget *>(NoSessionInfo),
                       static_cast<QWidget *>(CurrentPerSession),
                       static_cast<QWidget *>(NoSort),
                       static_cast<QWidget *>(list),
                       static_cast<QWidget *>(refresh)})
        checks->addWidget(w);
    checks->addStretch(1);
    top->addLayout(checks);
    layout->addLayout(top);
    // No order line is given to makeGrid. This grid's title clicks are handled by the handler
    // below, which keeps the sort in a property of the dataset instead.
    makeGrid(Offend, page, {}, -1);
    layout->addWidget(Offend.Grid, 1);
    connect(list, &QPushButton::clicked, this, &TStatistics::ListOffending);
    connect(refresh, &QPushButton::clicked, this, &TStatistics::RefreshSessionLists);
    // The sort of a title click is kept for the next list.
    connect(
        Offend.Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
            // A title click does nothing while the grid is closed or while "Do not sort data" is
            // checked.
            if (!Offend.Data->Active() || NoSort->isChecked())
                return;
            // The last SQL line is passed to toggledOrder only when it already is an "Order by"
            // line, so the current sort can be changed from it. Header sections count from 0 and
            // SQL column positions count from 1; section 2, for example, becomes column 3.
            const QString last = Offend.Data->SQL.isEmpty() ? QString() : Offend.Data->SQL.last();
            Offend.Data->setProperty(
                "orderLine",
                toggledOrder(last.startsWith(QLatin1String("Order by")) ? last : QString(),
                             section + 1));
            // The new order is stored on the dataset as the property orderLine, which offendFilter
            // reads. The list is then run again with that order.
            ListOffending();
        });
    auto *menu = new QMenu(this);
    QAction *kill = menu->addAction(
        QStringLiteral("KILL SELECTED SESSION"), this, &TStatistics::KillOffendSession);
    Offend.Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Offend.Grid,
            &QWidget::customContextMenuRequested,
            this,
            [this, menu, kill](const QPoint &pos) {
                // The kill action is shown only when the list has one row per session and includes
                // session info, because only then do SID and Serial# columns exist for
                // KillOffendSession to read.
                kill->setVisible(CurrentPerSession->isChecked() && !NoSessionInfo->isChecked());
                menu->popup(Offend.Grid->viewport()->mapToGlobal(pos));
            });
}

OffendFilter TStatistics::offendFilter() const
{
    OffendFilter f;
    f.perExecution = PerExecution->isChecked();
    f.executionsOp = ExecOp->currentText();
    f.executions = ExecCount->text();
    f.firstLoadDays = FirstLoadDays->text();
    f.sortsOp = SortsOp->currentText();
    f.sorts = SortCount->text();
    f.parsingUser = ParsingUser->currentText();
    f.textLike = TextLike->text();
    f.caseSensitive = CaseSensitive->isChecked();
    f.bufferGets = BufGets->text();
    // Only the choice "or" sets getsOrReads; "and" leaves it false.
    f.getsOrReads = GetsAndOr->currentText() == QLatin1String("or");
    f.diskReads = DiskReads->text();
    f.diskBufOp = DiskBufOp->currentText();
    f.diskBuf = DiskBuf->text();
    f.rowsOp = RowsOp->currentText();
    f.rows = RowsProcd->text();
    f.showSession = !NoSessionInfo->isChecked();
    f.currentPerSession = CurrentPerSession->isChecked();
    // A session attribute becomes part of the filter only when its box is checked. Otherwise the
    // field keeps its default value, whatever text the combo holds.
    if (UseMachine->isChecked())
        f.machine = MachineList->currentText();
    if (UseProgram->isChecked())
        f.program = ProgramList->currentText();
    if (UseSid->isChecked())
        f.sid = SidList->currentText();
    if (UseUser->isChecked())
        f.user = UserList->currentText();
    if (UseOsUser->isChecked())
        f.osUser = OsUserList->currentText();
    f.noSort = NoSort->isChecked();
    // When no title has been clicked yet, the property does not exist and toString gives an empty
    // string.
    f.orderLine = Offend.Data->property("orderLine").toString();
    return f;
}

void TStatistics::ListOffending()
{
    guarded([this] { open(Offend, offendQuery(offendFilter())); });
}

void TStatistics::RefreshSessionLists()
{
    // Each session combo is paired with the column whose values fill it.
    const std::pair<QComboBox *, const char *> lists[] = {{MachineList, "machine"},
                                                          {ProgramList, "program"},
                                                          {SidList, "sid"},
                                                          {UserList, "username"},
                                                          {OsUserList, "osuser"}};
    // All five lists are filled inside one guarded block, one query each. A server error stops the
    // remaining lists: the list that failed has already been cleared, and the later ones keep
    // their old entries.
    guarded([&] {
        for (const auto &[box, column] : lists) {
            box->clear();
            Query1->Close();
            Query1->DeleteVariables();
            Query1->SQL = offendSessionListQuery(QString::fromLatin1(column));
            Query1->Execute();
            while (!Query1->Eof()) {
                box->addItem(Query1->FieldAsString(0));
                Query1->Next();
            }
            Query1->Close();
        }
    });
}

void TStatistics::KillOffendSession()
{
    // Returns unless the per-session form is shown, since the SID and Serial# fields are read by
    // name below.
    if (!Offend.Data->Active() || Offend.Data->RecNo() < 0 || !CurrentPerSession->isChecked())
        return;
    killAfterQuestion(Offend.Data->Field(QStringLiteral("SID")).toString(),
                      Offend.Data->Field(QStringLiteral("Serial#")).toString());
}

// ---- Rollback Segments, System Parameters ------------------------------------

void TStatistics::buildRollbackPage(QWidget *page)
{
    auto *layout = new QHBoxLayout(page);
    makeGrid(RBS, page, {}, -1);
    // The grid takes three parts of the width and the notes one part, with the notes capped at 220
    // pixels.
    layout->addWidget(RBS.Grid, 3);
    // The notes are joined with a blank line between each one.
    auto *notes = new QLabel(rollbackNotes().join(QStringLiteral("\n\n")), page);
    notes->setWordWrap(true);
    notes->setMaximumWidth(220);
    layout->addWidget(notes, 1);
}

void TStatistics::buildParamsPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *filters = new QHBoxLayout;
    ParamDefault = choices(page,
                           "ParamDefault",
                           {QStringLiteral("%"), QStringLiteral("TRUE"), QStringLiteral("FALSE")});
    ParamModifiable = choices(page,
                              "ParamModifiable",
                              {QStringLiteral("%"),
                               QStringLiteral("TRUE"),
                               QStringLiteral("FALSE"),
                               QStringLiteral("IMMEDIATE"),
                               QStringLiteral("DEFERRED")});
    ParamModified = choices(page,
                            "ParamModified",
                            {QStringLiteral("%"), QStringLiteral("TRUE"), QStringLiteral("FALSE")});
    filters->addWidget(new QLabel(QStringLiteral("Show Records where Default = "), page));
    filters->addWidget(ParamDefault);
    filters->addWidget(new QLabel(QStringLiteral("and Modifiable = "), page));
    filters->addWidget(ParamModifiable);
    filters->addWidget(new QLabel(QStringLiteral("and Modified or Adjusted ="), page));
    filters->addWidget(ParamModified);
    filters->addStretch(1);
    layout->addLayout(filters);
    // 7 is the SQL line that a title click on this grid rewrites.
    makeGrid(Params, page, {}, 7);
    layout->addWidget(Params.Grid, 1);
    // Any change of a filter reopens the list at once; there is no separate button.
    for (QComboBox *box : {ParamDefault, ParamModifiable, ParamModified})
        connect(box, &QComboBox::currentIndexChanged, this, &TStatistics::OpenParams);
}

// The SQL text stays fixed, and the three filter values reach it only as the binds :DEF, :ISMOD
// and :MODIF.
void TStatistics::OpenParams()
{
    Statement s;
    s.sql = parameterSql();
    s.binds << Bind{QStringLiteral(":DEF"), ParamDefault->currentText()}
            << Bind{QStringLiteral(":ISMOD"), ParamModifiable->currentText()}
            << Bind{QStringLiteral(":MODIF"), ParamModified->currentText()};
    guarded([&] { open(Params, s); });
}

// ---- TableSpace Fragmentation -------------------------------------------------

void TStatistics::buildFragPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Display Mode"), page));
    PerTablespace =
        named(new QRadioButton(QStringLiteral("Per TableSpace"), page), "PerTablespace");
    PerDataFile = named(new QRadioButton(QStringLiteral("Per DataFile"), page), "PerDataFile");
    PerTablespace->setChecked(true);
    top->addWidget(PerTablespace);
    top->addWidget(PerDataFile);
    top->addWidget(new QLabel(
        QStringLiteral(
            "The Blocks described below are Oracle Blocks, not Operating System Blocks."),
        page));
    top->addStretch(1);
    layout->addLayout(top);
    makeGrid(Frag, page, {}, -1);
    layout->addWidget(Frag.Grid, 1);
    auto *buttons = new QHBoxLayout;
    auto *coalesce =
        named(new QPushButton(
                  QStringLiteral("Coalesce Neighboring Free Space Segments in Selected Tablespace"),
                  page),
              "Coalesce");
    coalesce->setToolTip(QStringLiteral("Note : This can be long running (maybe a few minutes)"));
    auto *how = named(new QPushButton(QStringLiteral("How to De-Fragment the Tablespace"), page),
                      "HowToDefragment");
    buttons->addWidget(coalesce);
    buttons->addWidget(how);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    FragSpecLabel =
        new QLabel(QStringLiteral("Fragmentation of Segments within the Tablespace"), page);
    layout->addWidget(FragSpecLabel);
    makeGrid(FragSpec,
             page,
             {QStringLiteral("Segment Owner"),
              QStringLiteral("Segment Name"),
              QStringLiteral("Block ID"),
              QStringLiteral("File ID"),
              QStringLiteral("# Blocks"),
              QStringLiteral("Seg Type")});
    layout->addWidget(FragSpec.Grid, 1);
    // toggled fires when PerDataFile is checked and when it is unchecked. Because the two radio
    // buttons exclude each other, a switch either way rebuilds the list once.
    connect(PerDataFile, &QRadioButton::toggled, this, &TStatistics::BuildFragmentation);
    // Double-clicking a row lists the segments of that tablespace or data file in FragSpec below.
    connect(Frag.Grid, &QTableView::doubleClicked, this, &TStatistics::ShowFragmentDetail);
    connect(coalesce, &QPushButton::clicked, this, &TStatistics::CoalesceTablespace);
    connect(how, &QPushButton::clicked, this, [this] {
        m_mf.OpenNotes(QStringLiteral("How to De-Fragment the Tablespace"), defragmentHelp());
    });
}

void TStatistics::BuildFragmentation()
{
    // The detail grid is closed first, so segments from the previous list are not shown under the
    // new one.
    FragSpec.Data->Close();
    guarded([this] { open(Frag, fragmentationSql(PerDataFile->isChecked(), m_version)); });
}

void TStatistics::ShowFragmentDetail()
{
    if (!Frag.Data->Active() || Frag.Data->RecNo() < 0)
        return;
    // The dataset cursor is moved to the view's current row, so the fields read below belong to
    // the row that was clicked.
    const QModelIndex current = Frag.Grid->currentIndex();
    if (current.isValid())
        Frag.Data->MoveTo(current.row());
    const QString tablespace = Frag.Data->FieldAsString(0);
    std::optional<qint64> file;
    if (PerDataFile->isChecked()) {
        // The detail names files by their absolute number.
        file = Frag.Data->Field(1).toLongLong();
        // On servers flagged v8, the number in column 1 is turned into the absolute file number by
        // looking it up in sys.file$ through the tablespace name and relfile#. Quotes in the name
        // are doubled, so O'X becomes 'O''X' in the statement. If nothing is found, the number
        // read from column 1 is kept.
        if (m_version.v8) {
            const QString absolute =
                firstValue(QStringLiteral("select f.file# from sys.file$ f, sys.ts$ t where t.ts# "
                                          "= f.ts# and t.name = '") +
                           QString(tablespace).replace(QLatin1Char('\''), QStringLiteral("''")) +
                           QStringLiteral("' and f.relfile# = ") + QString::number(*file));
            if (!absolute.isEmpty())
                file = absolute.toLongLong();
        }
    }
    // In per-tablespace mode file stays empty, and the detail is asked for the whole tablespace.
    guarded([&] { open(FragSpec, fragmentDetailQuery(tablespace, file)); });
}

void TStatistics::CoalesceTablespace()
{
    if (!Frag.Data->Active() || Frag.Data->RecNo() < 0)
        return;
    // The cursor is synced to the view's current row, so the tablespace that gets coalesced is the
    // one selected.
    const QModelIndex current = Frag.Grid->currentIndex();
    if (current.isValid())
        Frag.Data->MoveTo(current.row());
    const QString statement = coalesceStatement(Frag.Data->FieldAsString(0));
    // The user is shown the exact statement, with a question mark added, before it runs.
    if (!Ask(statement + QStringLiteral("?")))
        return;
    if (guarded([&] {
            SDQuery1->Close();
            SDQuery1->DeleteVariables();
            SDQuery1->SQL = QStringList{statement};
            SDQuery1->Execute();
        }))
        Tell(QStringLiteral(
            "Free Space Coalesced.  Double-Click tablespace name again to refresh view."));
}

// ---- Redo Log Stats --------------------------------------------------------

void TStatistics::buildRedoPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    // The range units start at Hour, while the "Per" list below also has Minute. The same index
    // therefore means different units in the two lists.
    const QStringList units{QStringLiteral("Hour"),
                            QStringLiteral("Day"),
                            QStringLiteral("Week"),
                            QStringLiteral("Month"),
                            QStringLiteral("Year")};
    LogPerBox = choices(page,
                        "LogPerBox",
                        {QStringLiteral("Minute"),
                         QStringLiteral("Hour"),
                         QStringLiteral("Day"),
                         QStringLiteral("Week"),
                         QStringLiteral("Month"),
                         QStringLiteral("Year")});
    // Index 2 makes "Day" the starting choice.
    LogPerBox->setCurrentIndex(2);
    ForCurrent = named(new QCheckBox(QStringLiteral("For The Current :"), page), "ForCurrent");
    CurrentUnit = choices(page, "CurrentUnit", units);
    ForLast = named(new QCheckBox(QStringLiteral("For The Last :"), page), "ForLast");
    LastUnit = choices(page, "LastUnit", units);
    ForDates =
        named(new QCheckBox(QStringLiteral("Specify Starting / Ending Dates :"), page), "ForDates");
    FromDate = named(new QDateTimeEdit(page), "FromDate");
    ToDate = named(new QDateTimeEdit(page), "ToDate");
    // Both date edits show month, day, year and time to the second.
    FromDate->setDisplayFormat(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    ToDate->setDisplayFormat(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    grid->addWidget(new QLabel(QStringLiteral("Per :"), page), 0, 0);
    grid->addWidget(LogPerBox, 0, 1);
    grid->addWidget(ForCurrent, 1, 0);
    grid->addWidget(CurrentUnit, 1, 1);
    grid->addWidget(ForLast, 2, 0);
    grid->addWidget(LastUnit, 2, 1);
    grid->addWidget(ForDates, 3, 0);
    grid->addWidget(FromDate, 3, 1);
    grid->addWidget(ToDate, 3, 2);
    auto *show =
        named(new QPushButton(QStringLiteral("Show Log Activity"), page), "ShowLogActivity");
    grid->addWidget(show, 4, 0);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    makeGrid(LogStat, page, {}, -1);
    layout->addWidget(LogStat.Grid, 1);
    // The three ranges exclude each other.
    for (QCheckBox *box : {ForCurrent, ForLast, ForDates})
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            // Only checking a box clears the others, so at most one range is on at a time.
            // Unchecking a box is allowed, which can leave no range at all.
            if (!on)
                return;
            for (QCheckBox *other : {ForCurrent, ForLast, ForDates})
                if (other != box)
                    other->setChecked(false);
        });
    connect(show, &QPushButton::clicked, this, &TStatistics::ShowLogActivity);
}

LogStatChoice TStatistics::logChoice() const
{
    LogStatChoice c;
    // The list index is cast straight to LogPer, so the order of the items must match the order of
    // the enum; for example, "Day" at index 2 becomes the LogPer with value 2.
    c.per = static_cast<LogPer>(LogPerBox->currentIndex());
    // The boxes are tested in the order Current, Last, Between. With none checked, the choice
    // keeps the default range and unit of LogStatChoice.
    if (ForCurrent->isChecked()) {
        c.range = LogRange::Current;
        c.unit = static_cast<LogUnit>(CurrentUnit->currentIndex());
    } else if (ForLast->isChecked()) {
        c.range = LogRange::Last;
        c.unit = static_cast<LogUnit>(LastUnit->currentIndex());
    } else if (ForDates->isChecked()) {
        c.range = LogRange::Between;
        // Both date edits are read as they stand; their order is not checked.
        c.from = FromDate->dateTime();
        c.to = ToDate->dateTime();
    }
    return c;
}

void TStatistics::ShowLogActivity()
{
    // The statement is built from the choice read at the moment of the click.
    guarded([this] { open(LogStat, logStatSql(logChoice())); });
}
