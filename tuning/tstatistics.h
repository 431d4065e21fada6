#pragma once
// TStatistics: the DBA's tuning and monitoring console. A list of pages on
// the left; each page is a read-only grid over the instance's V$ views or
// dictionary with its filters, drill-downs and a few corrective actions
// (kill or trace a session, pin a package, coalesce free space). Every
// statement runs on the main session; the SQL comes from stats:: builders.

#include "tuning/statisticssql.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QTimer;
class TMF;

namespace orvix {
class TDataSetModel;
class TOracleDataSet;
class TOracleQuery;
class TOracleSession;
} // namespace orvix

namespace orvix::stats {
class CaptionedModel;
}

// One grid over one dataset of the window.
struct StatGrid {
    orvix::TOracleDataSet *Data = nullptr;
    orvix::TDataSetModel *Model = nullptr;
    orvix::stats::CaptionedModel *Captions = nullptr;
    QTableView *Grid = nullptr;
    int OrderLine = -1; // the SQL line a title click rewrites, -1: no sort
};

class TStatistics : public QWidget {
    Q_OBJECT
public:
    explicit TStatistics(TMF &mf, QWidget *parent = nullptr);
    ~TStatistics() override;

    static inline const QString Prefix = QStringLiteral("Stats");
    static QSize designedSize() { return {780, 520}; }

    // Runs FormShow: the owner lists and the start-up time.
    void FormShow();

    // ---- frame ----
    QListWidget *ListBox2;
    QCheckBox *HideToolbar;
    QStackedWidget *PageControl1;
    QLabel *Label16; // start-up time
    orvix::TOracleQuery *SDQuery1;
    orvix::TOracleQuery *Query1;
    // Shows the page of a list row (what a click on the row does).
    void ListBox2Click();
    bool selectPage(const QString &row);
    QString currentPage() const { return m_page; }
    QWidget *page(const QString &row) const;

    // ---- Total DB Statistics ----
    StatGrid SysStat;
    QCheckBox *NonZeroStats;

    // ---- Statistics per Session ----
    StatGrid SessionMaster, SessionDetail;
    QCheckBox *StatsOnScroll, *SqlOnScroll, *NonZeroSession;
    QPlainTextEdit *SessionMemo;
    QMenu *SessionMenu;
    void ShowStatistics();
    void ShowCurrentSQL();
    void StartTrace() { trace(true); }
    void StopTrace() { trace(false); }
    void KillSession();
    void ShowCurrentSQLsForUser();
    QString GetSessionSQL(const QString &user, qint64 sid);

    // ---- Sessions by Resource ----
    QListWidget *StatNames;
    QCheckBox *MinimalParams, *ExcludeSystem;
    QLineEdit *ParamsLike;
    StatGrid TopSessions;
    void LoadStatisticNames();
    void StatNamesClick();

    // ---- Various Statistics ----
    QListWidget *VariousList;
    QRadioButton *ShowSqlText, *ShowComments;
    QPlainTextEdit *VariousMemo;
    StatGrid Various;
    void VariousListClick();

    // ---- Library Cache ----
    StatGrid LCache;
    QLineEdit *LcSharable, *LcLoads, *LcExecs, *LcLocks, *LcPins;
    QComboBox *LcKept, *LcOwner;
    QMenu *LCacheMenu;
    void ListLibraryCache();
    void PinSelected(bool keep);
    void SelectAllProcedures();

    // ---- Locks ----
    StatGrid Locks;
    QCheckBox *CommonObjects, *UserProcesses, *BlockingOnly;
    QPlainTextEdit *LockMemo;
    void RefreshLocks();
    void KillLockSession();

    // ---- Objects in Use ----
    StatGrid Access;
    QComboBox *AccessOwner, *AccessType, *AccessedBy;
    QCheckBox *IgnoreSys, *IgnoreCursors;
    QRadioButton *Instantaneous, *Cumulative;
    QPushButton *CreateBtn, *DropBtn, *TruncateBtn, *StartScanBtn, *StopScanBtn;
    QSpinBox *ScanInterval;
    QTimer *ScanTimer;
    void ListAccess();
    void CreateAccessTable();
    void DropAccessTable();
    void TruncateAccessTable();
    void StartScanning();
    void StopScanning();
    void ScanTimerTimer();
    void ShowAccessHelp();
    bool scanning() const;

    // ---- Offensive SQLs in Cache ----
    StatGrid Offend;
    QCheckBox *PerExecution, *NoSessionInfo, *CurrentPerSession, *NoSort, *CaseSensitive;
    QComboBox *ExecOp, *SortsOp, *DiskBufOp, *RowsOp, *GetsAndOr, *ParsingUser;
    QLineEdit *ExecCount, *FirstLoadDays, *SortCount, *TextLike, *BufGets, *DiskReads, *DiskBuf,
        *RowsProcd;
    QCheckBox *UseMachine, *UseProgram, *UseSid, *UseUser, *UseOsUser;
    QComboBox *MachineList, *ProgramList, *SidList, *UserList, *OsUserList;
    void ListOffending();
    void RefreshSessionLists();
    void KillOffendSession();

    // ---- Rollback Segments, System Parameters ----
    StatGrid RBS;
    StatGrid Params;
    QComboBox *ParamDefault, *ParamModifiable, *ParamModified;
    void OpenParams();

    // ---- TableSpace Fragmentation ----
    StatGrid Frag, FragSpec;
    QRadioButton *PerTablespace, *PerDataFile;
    QLabel *FragSpecLabel;
    void BuildFragmentation();
    void ShowFragmentDetail();
    void CoalesceTablespace();

    // ---- Redo Log Stats ----
    StatGrid LogStat;
    QComboBox *LogPerBox, *CurrentUnit, *LastUnit;
    QCheckBox *ForCurrent, *ForLast, *ForDates;
    QDateTimeEdit *FromDate, *ToDate;
    void ShowLogActivity();
    orvix::stats::LogStatChoice logChoice() const;

    // Every dataset of the window.
    QList<StatGrid *> grids();
    void closequeries();
    // A click on column `section` of a grid's title.
    void TitleClick(StatGrid &grid, int section);

    // Questions and messages go through the main window (tests replace them).
    bool Ask(const QString &text);
    void Tell(const QString &text);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void FormCreate();
    void buildFrame();
    void buildTotalPage(QWidget *page);
    void buildSessionPage(QWidget *page);
    void buildTopPage(QWidget *page);
    void buildVariousPage(QWidget *page);
    void buildLibraryPage(QWidget *page);
    void buildLocksPage(QWidget *page);
    void buildAccessPage(QWidget *page);
    void buildOffendPage(QWidget *page);
    void buildRollbackPage(QWidget *page);
    void buildParamsPage(QWidget *page);
    void buildFragPage(QWidget *page);
    void buildRedoPage(QWidget *page);
    void makeGrid(StatGrid &grid, QWidget *parent, const QStringList &captions = {},
                  int orderLine = -1);
    void open(StatGrid &grid, const QStringList &sql);
    void open(StatGrid &grid, const orvix::stats::Statement &statement);
    // Runs fn; an error of the server is shown and false returned.
    bool guarded(const std::function<void()> &fn);
    void trace(bool start);
    void SessionScrolled();
    void LockScrolled();
    void fillOwnerLists();
    QString firstValue(const QString &sql);
    orvix::stats::AccessFilter accessFilter() const;
    orvix::stats::OffendFilter offendFilter() const;
    void killAfterQuestion(const QString &sid, const QString &serial);

    TMF &m_mf;
    orvix::TOracleSession *m_session;
    orvix::stats::ServerVersion m_version;
    QString m_page;
    QHash<QString, QWidget *> m_pages;
    QWidget *m_notBuiltPage = nullptr;
    bool m_scanBusy = false;
};

namespace orvix {
// Makes the main window's "Tuning and Statistics" command open the window.
void provideStatistics(TMF &mf);
TStatistics *openStatistics(TMF &mf);
} // namespace orvix
