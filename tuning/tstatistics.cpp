// The statistics window's frame (page list, start-up time, placement) and
// its session pages: total and per-session statistics, top sessions and
// the canned diagnostics.
#include "tuning/tstatistics.h"

#include "tuning/captionedmodel.h"

#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"
#include "shell/settingsstore.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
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
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvix;
using namespace orvix::stats;

namespace {

// Database access errors carry their own Message, which is preferred. Any other std::exception
// falls back to what(), decoded as UTF-8.
QString errorMessage(const std::exception &e)
{
    if (auto *a = dynamic_cast<const EAccessError *>(&e))
        return a->Message();
    return QString::fromUtf8(e.what());
}

// Chooses the bind type from the variant's runtime type: Int and LongLong become otInteger, Double
// becomes otFloat, and everything else (strings, dates, null variants) is declared otString. For
// example, QVariant(qint64(42)) is bound as an integer.
int variableType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return otInteger;
    case QMetaType::Double:
        return otFloat;
    default:
        return otString;
    }
}

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// Takes the session from the main window's preferences and reads the server version from its
// banner. Both helper queries are created and bound to that session before FormCreate, so the page
// builders and handlers it wires up can use them.
TStatistics::TStatistics(TMF &mf, QWidget *parent)
    : QWidget(parent), m_mf(mf), m_session(mf.Prfs()->OracleSession1),
      m_version(ServerVersion::fromBanner(mf.Banner))
{
    setObjectName(QStringLiteral("Statistics"));
    setWindowTitle(QStringLiteral("Tuning and Statistics"));
    resize(designedSize());
    SDQuery1 = named(new TOracleQuery(this), "SDQuery1");
    SDQuery1->setSession(m_session);
    Query1 = named(new TOracleQuery(this), "Query1");
    Query1->setSession(m_session);
    FormCreate();
}

TStatistics::~TStatistics() = default;

// Without an AskYesNo hook the answer is always no, so kill and trace requests silently do
// nothing.
bool TStatistics::Ask(const QString &text)
{
    return m_mf.AskYesNo && m_mf.AskYesNo(text);
}

// Without a ShowMessage hook the text is dropped.
void TStatistics::Tell(const QString &text)
{
    if (m_mf.ShowMessage)
        m_mf.ShowMessage(text);
}

// Runs fn and reports any std::exception through Tell instead of letting it escape a slot. The
// result tells the caller whether fn finished, and callers use it to decide whether to show a
// success message. Exceptions not derived from std::exception are not caught.
bool TStatistics::guarded(const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception &e) {
        Tell(errorMessage(e));
        return false;
    }
}

// Chains the dataset into a TDataSetModel, then a CaptionedModel that supplies the titles, then a
// read-only, row-selecting table view. orderLine is the index of the SQL line that a header click
// rewrites; a negative value turns header sorting off (see TitleClick).
void TStatistics::makeGrid(StatGrid &grid, QWidget *parent, const QStringList &captions,
                           int orderLine)
{
    grid.Data = new TOracleDataSet(this);
    grid.Data->setSession(m_session);
    grid.Data->ReadOnly = true;
    grid.Data->QueryAllRecords = false;
    grid.Model = new TDataSetModel(grid.Data, this);
    grid.Captions = new CaptionedModel(this);
    grid.Captions->Captions = captions;
    grid.Captions->DataSet = grid.Data;
    grid.Captions->setSourceModel(grid.Model);
    grid.Grid = new QTableView(parent);
    grid.Grid->setModel(grid.Captions);
    grid.Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.Grid->verticalHeader()->setDefaultSectionSize(grid.Grid->fontMetrics().height() + 4);
    grid.OrderLine = orderLine;
    m_mf.ApplyGridFont(grid.Grid);
    // g points at the StatGrid member passed in, so the lambdas below act on that grid, not on a
    // copy.
    StatGrid *g = &grid;
    connect(grid.Grid->horizontalHeader(),
            &QHeaderView::sectionClicked,
            this,
            [this, g](int section) { TitleClick(*g, section); });
    // Grids that show fewer titles than the query has fields hide the rest.
    if (!captions.isEmpty())
        connect(grid.Data, &TOracleDataSet::reset, this, [g] {
            // Runs after every reset of the dataset. Each column at or beyond the caption count is
            // hidden; with 9 captions and 10 fields, column 9 is hidden.
            for (int c = 0; c < g->Captions->columnCount(); ++c)
                g->Grid->setColumnHidden(c, c >= g->Captions->Captions.size());
        });
}

void TStatistics::open(StatGrid &grid, const QStringList &sql)
{
    // Closing and deleting variables first keeps binds from an earlier Statement from staying
    // attached to plain SQL.
    grid.Data->Close();
    grid.Data->DeleteVariables();
    grid.Data->SQL = sql;
    grid.Data->Open();
}

// Same reopen sequence as the SQL-list overload. Each bind is declared with the type variableType
// derives from its value before the value is set.
void TStatistics::open(StatGrid &grid, const Statement &statement)
{
    grid.Data->Close();
    grid.Data->DeleteVariables();
    grid.Data->SQL = statement.sql;
    for (const Bind &b : statement.binds) {
        grid.Data->DeclareVariable(b.name, variableType(b.value));
        grid.Data->SetVariable(b.name, b.value);
    }
    grid.Data->Open();
}

// Executes sql on SDQuery1 and returns the first field of the first row as text, or an empty
// string when there are no rows. The query is closed again before returning.
QString TStatistics::firstValue(const QString &sql)
{
    SDQuery1->Close();
    SDQuery1->DeleteVariables();
    SDQuery1->SQL = QStringList{sql};
    SDQuery1->Execute();
    const QString value = SDQuery1->Eof() ? QString() : SDQuery1->FieldAsString(0);
    SDQuery1->Close();
    return value;
}

// ---- frame -----------------------------------------------------------------

void TStatistics::buildFrame()
{
    // The page list sits on the left at a fixed 130 pixels. On the right are a top row with the
    // Hide Toolbar box and Label16, which shows the start-up text, and below it the stacked pages.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto *left = new QVBoxLayout;
    ListBox2 = named(new QListWidget(this), "ListBox2");
    ListBox2->setStyleSheet(QStringLiteral("QListWidget { color: blue; }"));
    ListBox2->setFixedWidth(130);
    HideToolbar = named(new QCheckBox(QStringLiteral("Hide Toolbar"), this), "HideToolbar");
    left->addWidget(ListBox2, 1);
    outer->addLayout(left);
    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(HideToolbar);
    Label16 = named(new QLabel(this), "Label16");
    top->addWidget(Label16, 1);
    right->addLayout(top);
    PageControl1 = named(new QStackedWidget(this), "PageControl1");
    right->addWidget(PageControl1, 1);
    outer->addLayout(right, 1);
    // "Hide Toolbar" hides the page list ListBox2.
    connect(HideToolbar, &QCheckBox::toggled, ListBox2, [this](bool hide) {
        ListBox2->setVisible(!hide);
    });
    // Both signals go to ListBox2Click, so a mouse click and a keyboard move both switch pages.
    // Clicking the row already current reloads that page's figures.
    connect(ListBox2, &QListWidget::itemClicked, this, [this] { ListBox2Click(); });
    connect(ListBox2, &QListWidget::currentRowChanged, this, [this] { ListBox2Click(); });
}

void TStatistics::FormCreate()
{
    buildFrame();
    // Placeholder page for list rows that have no builder; selectPage falls back to it.
    m_notBuiltPage = new QLabel(QStringLiteral("Not available yet"));
    static_cast<QLabel *>(m_notBuiltPage)->setAlignment(Qt::AlignCenter);
    PageControl1->addWidget(m_notBuiltPage);
    // Maps each list row's text to the member function that fills its page.
    const std::pair<const char *, void (TStatistics::*)(QWidget *)> builders[] = {
        {"TSpace Frag", &TStatistics::buildFragPage},
        {"Redo Log Stats", &TStatistics::buildRedoPage},
        {"Rollback Segs", &TStatistics::buildRollbackPage},
        {"Objects in Use", &TStatistics::buildAccessPage},
        {"Total DB Stats", &TStatistics::buildTotalPage},
        {"SQLs in Cache", &TStatistics::buildOffendPage},
        {"Stats by Session", &TStatistics::buildSessionPage},
        {"Top Sessions", &TStatistics::buildTopPage},
        {"Various Stats", &TStatistics::buildVariousPage},
        {"Library Cache", &TStatistics::buildLibraryPage},
        {"Locks", &TStatistics::buildLocksPage},
        {"System Params", &TStatistics::buildParamsPage},
    };
    // Each page is named by its pageCaption and stored in m_pages under the row text. Lookups trim
    // the text first, so indented list rows still find their page.
    for (const auto &[row, build] : builders) {
        auto *p = new QWidget;
        const QString name = QString::fromLatin1(row);
        p->setObjectName(pageCaption(name));
        (this->*build)(p);
        PageControl1->addWidget(p);
        m_pages.insert(name, p);
    }
    // Single-shot, so each timeout comes from one explicit start.
    ScanTimer = named(new QTimer(this), "ScanTimer");
    ScanTimer->setSingleShot(true);
    connect(ScanTimer, &QTimer::timeout, this, &TStatistics::ScanTimerTimer);

    // The rows depend on the server version and may include heading rows, which selectPage
    // refuses.
    ListBox2->addItems(pageListRows(m_version));
    // The default range runs from midnight yesterday to 23:59:59 today; for example, opened on the
    // 10th it covers the 9th 00:00 to the 10th 23:59:59.
    FromDate->setDateTime(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
    ToDate->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    fillOwnerLists();
    // The structure pages are not part of this window yet: it opens on the
    // first activity page instead of "Analyze".
    const QList<QListWidgetItem *> start =
        ListBox2->findItems(QStringLiteral("Total DB Stats"), Qt::MatchExactly);
    if (!start.isEmpty()) {
        // The blocker stops currentRowChanged from calling ListBox2Click, so no query runs during
        // construction; the page is shown directly below and its data loads in FormShow.
        QSignalBlocker block(ListBox2);
        ListBox2->setCurrentItem(start.first());
    }
    m_page = QStringLiteral("Total DB Stats");
    PageControl1->setCurrentWidget(m_pages.value(m_page));
}

void TStatistics::fillOwnerLists()
{
    // Each combo gets its own leading choice: "Any User", an empty entry, or "NULL" and "ALL"
    // (with "ALL" preselected at index 1). The user names follow.
    const QStringList owners = m_mf.UserNames;
    AccessOwner->clear();
    AccessOwner->addItem(QStringLiteral("Any User"));
    AccessOwner->addItems(owners);
    AccessedBy->clear();
    AccessedBy->addItem(QString());
    AccessedBy->addItems(owners);
    LcOwner->clear();
    LcOwner->addItems(QStringList{QStringLiteral("NULL"), QStringLiteral("ALL")} + owners);
    LcOwner->setCurrentIndex(1);
    ParsingUser->clear();
    ParsingUser->addItem(QString());
    ParsingUser->addItems(owners);
}

// Reloads the owner lists, then runs the start-up query written for the detected version. If that
// throws, the query for the other version is tried. When both fail, the no-privileges message is
// shown and the first page is not loaded.
void TStatistics::FormShow()
{
    fillOwnerLists();
    bool v81 = m_version.v81;
    auto run = [this](bool newer) {
        SDQuery1->Close();
        SDQuery1->DeleteVariables();
        SDQuery1->SQL = startupQuery(newer);
        SDQuery1->Execute();
    };
    bool ok = false;
    try {
        run(v81);
        ok = true;
    } catch (const std::exception &) {
        try {
            run(!v81);
            ok = true;
        } catch (const std::exception &) {
            Tell(NoPrivilegesMessage);
        }
    }
    const bool started = ok;
    if (ok) {
        // A failure while reading the start-up text is ignored, and Label16 keeps its previous
        // text.
        try {
            if (!SDQuery1->Eof())
                Label16->setText(SDQuery1->FieldAsString(0));
        } catch (const std::exception &) {
        }
        SDQuery1->Close();
    }
    // The first page shows its figures at once, unless the user may not
    // read them anyway.
    if (started)
        selectPage(m_page);
}

QWidget *TStatistics::page(const QString &row) const
{
    return m_pages.value(row.trimmed());
}

void TStatistics::ListBox2Click()
{
    QListWidgetItem *item = ListBox2->currentItem();
    if (item)
        selectPage(item->text());
}

// Returns false, leaving the current page, for heading rows and rows with no page caption. Rows
// without a built page show the placeholder. processEvents lets the new page paint before its
// query runs. closequeries then closes every grid, so only the page being shown holds an open
// dataset. Rows not listed below open nothing here.
bool TStatistics::selectPage(const QString &rowText)
{
    const QString row = rowText.trimmed();
    if (isHeadingRow(row) || pageCaption(row).isEmpty())
        return false;
    m_page = row;
    QWidget *p = m_pages.value(row, m_notBuiltPage);
    PageControl1->setCurrentWidget(p);
    QCoreApplication::processEvents();
    closequeries();
    if (row == QLatin1String("Total DB Stats")) {
        guarded([this] { open(SysStat, sysStatSql(NonZeroStats->isChecked())); });
    } else if (row == QLatin1String("Stats by Session")) {
        guarded([this] { open(SessionMaster, sessionMasterSql()); });
        // Widths are set after the master query, since the detail grid stays closed until a
        // session is chosen.
        SessionDetail.Grid->setColumnWidth(0, 300);
        SessionDetail.Grid->setColumnWidth(1, 64);
    } else if (row == QLatin1String("TSpace Frag")) {
        BuildFragmentation();
    } else if (row == QLatin1String("System Params")) {
        OpenParams();
    } else if (row == QLatin1String("Rollback Segs")) {
        guarded([this] { open(RBS, rollbackSql()); });
    } else if (row == QLatin1String("Top Sessions")) {
        LoadStatisticNames();
    } else if (row == QLatin1String("SQLs in Cache")) {
        RefreshSessionLists();
    }
    return true;
}

QList<StatGrid *> TStatistics::grids()
{
    // closequeries uses this list on page switches and on close. A grid missing from it keeps its
    // dataset open.
    return {&SysStat,
            &SessionMaster,
            &SessionDetail,
            &TopSessions,
            &Various,
            &LCache,
            &Locks,
            &Access,
            &Offend,
            &RBS,
            &Params,
            &Frag,
            &FragSpec,
            &LogStat};
}

void TStatistics::closequeries()
{
    // Data is null for any grid whose page never called makeGrid.
    for (StatGrid *g : grids())
        if (g->Data)
            g->Data->Close();
}

void TStatistics::TitleClick(StatGrid &grid, int section)
{
    if (!grid.Data->Active() || grid.OrderLine < 0)
        return;
    guarded([&] {
        QStringList sql = grid.Data->SQL;
        while (sql.size() <= grid.OrderLine)
            sql << QString();
        sql[grid.OrderLine] = toggledOrder(sql[grid.OrderLine], section + 1);
        grid.Data->Close();
        grid.Data->SQL = sql;
        grid.Data->Open();
    });
}

void TStatistics::closeEvent(QCloseEvent *e)
{
    // The scan timer stops first so no scan starts while closing. Placement is saved only when the
    // window lives in an MDI sub-window.
    ScanTimer->stop();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        m_mf.SavePlacement(sub, Prefix);
    closequeries();
    e->accept();
}

// ---- Total DB Statistics ---------------------------------------------------

void TStatistics::buildTotalPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    NonZeroStats =
        named(new QCheckBox(QStringLiteral("Show Only Non-zero statistics"), page), "NonZeroStats");
    NonZeroStats->setChecked(true);
    layout->addWidget(NonZeroStats);
    // Empty captions mean no column-hiding handler is connected. NullNumberText shows NotMeasured
    // in place of null numbers.
    makeGrid(SysStat, page, {}, SysStatOrderLine);
    SysStat.Captions->NullNumberText = NotMeasured;
    layout->addWidget(SysStat.Grid, 1);
    connect(NonZeroStats, &QCheckBox::toggled, this, [this](bool nonZero) {
        // The filter changes, the sort the user chose stays.
        const QString order = SysStat.Data->SQL.value(SysStatOrderLine);
        guarded([&] { open(SysStat, sysStatSql(nonZero, order)); });
    });
}

// ---- Statistics per Session ----------------------------------------------

void TStatistics::buildSessionPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *buttons = new QHBoxLayout;
    auto *refresh =
        named(new QPushButton(QStringLiteral("Refresh Session List"), page), "RefreshSessions");
    StatsOnScroll =
        named(new QCheckBox(QStringLiteral("Show Statistics on Scroll"), page), "StatsOnScroll");
    StatsOnScroll->setChecked(true);
    SqlOnScroll = named(new QCheckBox(QStringLiteral("Show SQL on Scroll"), page), "SqlOnScroll");
    NonZeroSession = named(new QCheckBox(QStringLiteral("Show Non-zero Statistics Only"), page),
                           "NonZeroSession");
    NonZeroSession->setChecked(true);
    buttons->addWidget(refresh);
    buttons->addWidget(StatsOnScroll);
    buttons->addWidget(SqlOnScroll);
    buttons->addWidget(NonZeroSession);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Starts with 9 titles. On the first reset, makeGrid's handler hides column 9; the handler
    // below then switches to 10 titles and unhides every column but 7. On later resets there are
    // 10 titles, so nothing beyond column 7 is hidden.
    makeGrid(SessionMaster,
             page,
             {QStringLiteral("Sess. ID"),
              QStringLiteral("Oracle User"),
              QStringLiteral("Status"),
              QStringLiteral("OS User"),
              QStringLiteral("Computer"),
              QStringLiteral("Program"),
              QStringLiteral("Connected At"),
              QStringLiteral("Last Call"),
              QStringLiteral("Fixed Tbl Seq")});
    // Serial# is read, not shown; the titles skip it.
    connect(SessionMaster.Data, &TOracleDataSet::reset, this, [this] {
        // Fewer than 10 fields leaves the titles and hidden columns as makeGrid set them.
        if (SessionMaster.Data->FieldCount() < 10)
            return;
        SessionMaster.Captions->Captions = QStringList{QStringLiteral("Sess. ID"),
                                                       QStringLiteral("Oracle User"),
                                                       QStringLiteral("Status"),
                                                       QStringLiteral("OS User"),
                                                       QStringLiteral("Computer"),
                                                       QStringLiteral("Program"),
                                                       QStringLiteral("Connected At"),
                                                       QStringLiteral("Serial#"),
                                                       QStringLiteral("Last Call"),
                                                       QStringLiteral("Fixed Tbl Seq")};
        for (int c = 0; c < 10; ++c)
            SessionMaster.Grid->setColumnHidden(c, c == 7);
    });
    layout->addWidget(SessionMaster.Grid, 2);
    auto *lower = new QSplitter(page);
    // The detail grid has no titles of its own and no sort line.
    makeGrid(SessionDetail, lower);
    SessionDetail.Captions->NullNumberText = NotMeasured;
    lower->addWidget(SessionDetail.Grid);
    SessionMemo = named(new QPlainTextEdit(lower), "SessionMemo");
    SessionMemo->setReadOnly(true);
    lower->addWidget(SessionMemo);
    layout->addWidget(lower, 2);
    layout->addWidget(new QLabel(
        QStringLiteral("Note : Session Statistics do not add up to Total Statistics because "
                       "some statistics are gererated by internal processes."),
        page));
    connect(refresh, &QPushButton::clicked, this, [this] {
        guarded([this] { SessionMaster.Data->Refresh(); });
    });
    // The dataset cursor follows the selected row. The memo and detail update only when MoveTo
    // succeeds.
    connect(SessionMaster.Grid->selectionModel(),
            &QItemSelectionModel::currentRowChanged,
            this,
            [this](const QModelIndex &current) {
                if (current.isValid() && SessionMaster.Data->MoveTo(current.row()))
                    SessionScrolled();
            });

    // Every action works on the master dataset's current row. Kill and both trace actions ask for
    // confirmation first.
    SessionMenu = new QMenu(this);
    SessionMenu->addAction(QStringLiteral("Show Statistics"), this, &TStatistics::ShowStatistics);
    SessionMenu->addAction(
        QStringLiteral("Show Current SQL for Session"), this, &TStatistics::ShowCurrentSQL);
    SessionMenu->addAction(
        QStringLiteral("Show Current SQLs for User"), this, &TStatistics::ShowCurrentSQLsForUser);
    SessionMenu->addSeparator();
    SessionMenu->addAction(
        QStringLiteral("Start SQL Trace for Session"), this, &TStatistics::StartTrace);
    SessionMenu->addAction(
        QStringLiteral("Stop SQL Trace For Session"), this, &TStatistics::StopTrace);
    SessionMenu->addSeparator();
    SessionMenu->addAction(
        QStringLiteral("KILL SELECTED SESSION!!!"), this, &TStatistics::KillSession);
    SessionMaster.Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        SessionMaster.Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            SessionMenu->popup(SessionMaster.Grid->viewport()->mapToGlobal(pos));
        });
}

// Clears both outputs, then refills them as the check boxes ask. Statistics run before SQL because
// ShowCurrentSQL keeps a hit-ratio first line already in the memo, so both can appear together.
void TStatistics::SessionScrolled()
{
    SessionMemo->clear();
    SessionDetail.Data->Close();
    if (StatsOnScroll->isChecked())
        ShowStatistics();
    if (SqlOnScroll->isChecked())
        ShowCurrentSQL();
}

void TStatistics::ShowStatistics()
{
    if (!SessionMaster.Data->Active() || SessionMaster.Data->RecNo() < 0)
        return;
    // Column 0 holds the session id.
    const qint64 sid = SessionMaster.Data->Field(0).toLongLong();
    guarded([&] {
        open(SessionDetail, sessionDetailSql(NonZeroSession->isChecked(), sid));
        SessionDetail.Grid->setColumnWidth(0, 300);
        SessionDetail.Grid->setColumnWidth(1, 64);
        // Three figures are fed to bufferCacheHitRatio. With no row the ratio stays empty, and
        // hitRatioLine receives an empty optional.
        const Statement inputs = sessionHitRatioInputs(sid);
        SDQuery1->Close();
        SDQuery1->DeleteVariables();
        SDQuery1->SQL = inputs.sql;
        for (const Bind &b : inputs.binds) {
            SDQuery1->DeclareVariable(b.name, variableType(b.value));
            SDQuery1->SetVariable(b.name, b.value);
        }
        SDQuery1->Execute();
        std::optional<double> ratio;
        if (!SDQuery1->Eof())
            ratio = bufferCacheHitRatio(
                SDQuery1->FieldAsFloat(0), SDQuery1->FieldAsFloat(1), SDQuery1->FieldAsFloat(2));
        SDQuery1->Close();
        SDQuery1->DeleteVariables();
        // SQL already shown stays below the ratio.
        QString sqlShown = SessionMemo->toPlainText();
        // 13 is the length of "Current SQL :", so only the SQL text after the label is kept. A
        // memo holding just an old ratio line is cleared so that line is not repeated.
        const int at = sqlShown.indexOf(QLatin1String("Current SQL :"));
        if (at >= 0)
            sqlShown = sqlShown.mid(at + 13).trimmed();
        else if (sqlShown.startsWith(QLatin1String("Buffer Cache Hit Ratio")))
            sqlShown.clear();
        SessionMemo->setPlainText(statisticsMemo(hitRatioLine(ratio), sqlShown));
    });
}

// Tries the query with previous false first. Only if it returns no rows is it run again with
// previous true. The first column of every row is joined with no separator, and the result is
// empty when neither run returns rows.
QString TStatistics::GetSessionSQL(const QString &user, qint64 sid)
{
    QString text;
    for (bool previous : {false, true}) {
        const Statement s = sessionSqlQuery(user, sid, previous);
        Query1->Close();
        Query1->DeleteVariables();
        Query1->SQL = s.sql;
        for (const Bind &b : s.binds) {
            Query1->DeclareVariable(b.name, variableType(b.value));
            Query1->SetVariable(b.name, b.value);
        }
        Query1->Execute();
        bool any = false;
        while (!Query1->Eof()) {
            any = true;
            text += Query1->FieldAsString(0);
            Query1->Next();
        }
        Query1->Close();
        Query1->DeleteVariables();
        if (any)
            break;
    }
    return text;
}

void TStatistics::ShowCurrentSQL()
{
    if (!SessionMaster.Data->Active() || SessionMaster.Data->RecNo() < 0)
        return;
    const qint64 sid = SessionMaster.Data->Field(0).toLongLong();
    const QString user = SessionMaster.Data->FieldAsString(1);
    guarded([&] {
        const QString text = GetSessionSQL(user, sid);
        // Only the first memo line is checked; it is kept when it is the hit-ratio line, so the
        // ratio stays above the SQL.
        const QString first = SessionMemo->toPlainText().section(QLatin1Char('\n'), 0, 0);
        SessionMemo->setPlainText(currentSqlMemo(
            first.startsWith(QLatin1String("Buffer Cache Hit Ratio")) ? first : QString(), text));
    });
}

void TStatistics::killAfterQuestion(const QString &sid, const QString &serial)
{
    // Both values must pass isSessionNumber before the statement is built from them. The user must
    // then confirm, and "Session killed." is shown only when the statement ran without an
    // exception.
    if (!isSessionNumber(sid) || !isSessionNumber(serial))
        return;
    if (!Ask(killQuestion(sid, serial)))
        return;
    if (guarded([&] {
            SDQuery1->Close();
            SDQuery1->DeleteVariables();
            SDQuery1->SQL = QStringList{killStatement(sid, serial)};
            SDQuery1->Execute();
        }))
        Tell(QStringLiteral("Session killed."));
}

void TStatistics::KillSession()
{
    if (!SessionMaster.Data->Active() || SessionMaster.Data->RecNo() < 0)
        return;
    // Column 7 is the hidden Serial# column.
    killAfterQuestion(SessionMaster.Data->FieldAsString(0), SessionMaster.Data->FieldAsString(7));
}

void TStatistics::trace(bool start)
{
    if (!SessionMaster.Data->Active() || SessionMaster.Data->RecNo() < 0)
        return;
    const QString sid = SessionMaster.Data->FieldAsString(0),
                  serial = SessionMaster.Data->FieldAsString(7);
    // Same checks as killAfterQuestion, applied before the trace block is built. The done message
    // depends on start.
    if (!isSessionNumber(sid) || !isSessionNumber(serial) ||
        !Ask(traceQuestion(sid, serial, start)))
        return;
    if (guarded([&] {
            SDQuery1->Close();
            SDQuery1->DeleteVariables();
            SDQuery1->SQL = traceBlock(sid, serial, start);
            SDQuery1->Execute();
        }))
        Tell(traceDoneMessage(start));
}

void TStatistics::ShowCurrentSQLsForUser()
{
    if (!SessionMaster.Data->Active() || SessionMaster.Data->RecNo() < 0)
        return;
    // No query runs here; the SQL text goes to a notes window.
    const QString user = SessionMaster.Data->FieldAsString(1);
    // Shown in a notes window: the worksheet's run of it is one paste away.
    m_mf.OpenNotes(QStringLiteral("Current SQL by User ") + user, currentSqlsForUser(user));
}

// ---- Sessions by Resource --------------------------------------------------

void TStatistics::buildTopPage(QWidget *page)
{
    auto *layout = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    MinimalParams =
        named(new QCheckBox(QStringLiteral("Show Minimal Param List"), page), "MinimalParams");
    MinimalParams->setChecked(true);
    auto *like = new QHBoxLayout;
    like->addWidget(new QLabel(QStringLiteral("Show Params Like :"), page));
    ParamsLike = named(new QLineEdit(QStringLiteral("%"), page), "ParamsLike");
    like->addWidget(ParamsLike);
    auto *refresh = named(new QPushButton(QStringLiteral("Refresh"), page), "RefreshParams");
    like->addWidget(refresh);
    StatNames = named(new QListWidget(page), "StatNames");
    ExcludeSystem =
        named(new QCheckBox(QStringLiteral("Exclude System Sessions"), page), "ExcludeSystem");
    ExcludeSystem->setChecked(true);
    left->addWidget(MinimalParams);
    left->addLayout(like);
    left->addWidget(StatNames, 1);
    left->addWidget(ExcludeSystem);
    layout->addLayout(left, 1);
    makeGrid(TopSessions, page);
    TopSessions.Captions->NullNumberText = NotMeasured;
    layout->addWidget(TopSessions.Grid, 2);
    // The statistic names reload when the minimal box toggles, on Refresh, and on Return in the
    // pattern field.
    connect(MinimalParams, &QCheckBox::toggled, this, &TStatistics::LoadStatisticNames);
    connect(refresh, &QPushButton::clicked, this, &TStatistics::LoadStatisticNames);
    connect(ParamsLike, &QLineEdit::returnPressed, this, &TStatistics::LoadStatisticNames);
    connect(StatNames, &QListWidget::itemClicked, this, &TStatistics::StatNamesClick);
    // Reruns the top-sessions query only when a statistic is already selected.
    connect(ExcludeSystem, &QCheckBox::toggled, this, [this] {
        if (StatNames->currentItem())
            StatNamesClick();
    });
}

void TStatistics::LoadStatisticNames()
{
    // The list is cleared first, so a failed query leaves it empty.
    StatNames->clear();
    guarded([this] {
        const Statement s = statisticNamesQuery(MinimalParams->isChecked(), ParamsLike->text());
        Query1->Close();
        Query1->DeleteVariables();
        Query1->SQL = s.sql;
        for (const Bind &b : s.binds) {
            Query1->DeclareVariable(b.name, variableType(b.value));
            Query1->SetVariable(b.name, b.value);
        }
        Query1->Execute();
        while (!Query1->Eof()) {
            StatNames->addItem(Query1->FieldAsString(0));
            Query1->Next();
        }
        Query1->Close();
        Query1->DeleteVariables();
    });
}

void TStatistics::StatNamesClick()
{
    QListWidgetItem *item = StatNames->currentItem();
    if (!item)
        return;
    // The chosen statistic and the system-session filter build the query for the grid.
    guarded([&] { open(TopSessions, topSessionsQuery(item->text(), ExcludeSystem->isChecked())); });
}

// ---- Various Statistics ---------------------------------------------------

void TStatistics::buildVariousPage(QWidget *page)
{
    auto *layout = new QHBoxLayout(page);
    VariousList = named(new QListWidget(page), "VariousList");
    // Items and handlers match canned entries by item text, so with duplicate texts the first
    // match wins.
    for (const CannedStatistic &c : variousStatistics(m_version))
        VariousList->addItem(c.item);
    layout->addWidget(VariousList, 1);
    auto *right = new QVBoxLayout;
    auto *display = new QHBoxLayout;
    display->addWidget(new QLabel(QStringLiteral("Display :"), page));
    ShowSqlText = named(new QRadioButton(QStringLiteral("SQL Text"), page), "ShowSqlText");
    ShowComments = named(new QRadioButton(QStringLiteral("Comments"), page), "ShowComments");
    ShowSqlText->setChecked(true);
    display->addWidget(ShowSqlText);
    display->addWidget(ShowComments);
    display->addStretch(1);
    right->addLayout(display);
    VariousMemo = named(new QPlainTextEdit(page), "VariousMemo");
    VariousMemo->setReadOnly(true);
    right->addWidget(VariousMemo, 1);
    makeGrid(Various, page);
    Various.Captions->NullNumberText = NotMeasured;
    right->addWidget(Various.Grid, 2);
    layout->addLayout(right, 3);
    connect(VariousList, &QListWidget::itemClicked, this, &TStatistics::VariousListClick);
    // A radio button toggles off when its partner is checked, so this also runs when SQL Text is
    // chosen. With no current item the text is empty and the memo changes only if an entry has
    // empty item text.
    connect(ShowComments, &QRadioButton::toggled, this, [this] {
        const QString item =
            VariousList->currentItem() ? VariousList->currentItem()->text() : QString();
        for (const CannedStatistic &c : variousStatistics(m_version))
            if (c.item == item)
                VariousMemo->setPlainText(
                    ShowComments->isChecked() ? c.comment : c.sql.join(QLatin1Char('\n')));
    });
}

void TStatistics::VariousListClick()
{
    QListWidgetItem *item = VariousList->currentItem();
    if (!item)
        return;
    // Closes the grid and clears the memo before looking up the item. processEvents paints the SQL
    // or comment before the possibly slow query runs. Only the first matching entry is opened.
    Various.Data->Close();
    VariousMemo->clear();
    for (const CannedStatistic &c : variousStatistics(m_version)) {
        if (c.item != item->text())
            continue;
        VariousMemo->setPlainText(ShowComments->isChecked() ? c.comment
                                                            : c.sql.join(QLatin1Char('\n')));
        QCoreApplication::processEvents();
        guarded([&] { open(Various, c.sql); });
        return;
    }
}

// ---- the command ---------------------------------------------------------

namespace orvix {

TStatistics *openStatistics(TMF &mf)
{
    // The form has no parent until addChild wraps it in a sub-window. The saved placement is
    // restored with the current size as default, and only then does FormShow run the start-up
    // query and load the first page.
    auto *form = new TStatistics(mf);
    QMdiSubWindow *sub = mf.addChild(form);
    mf.RestorePlacement(sub, TStatistics::Prefix, sub->size());
    form->FormShow();
    return form;
}

void provideStatistics(TMF &mf)
{
    // mf is captured by reference, so each run of the command opens a new window on the same main
    // window.
    mf.provideCommand(
        QStringLiteral("TuningStatisticsWindow1"),
        [&mf] { openStatistics(mf); },
        QStringLiteral("Tuning and Statistics"));
}

} // namespace orvix
