#pragma once
// TMF: the main window. It logs the main session on, keeps what every window
// needs to know about the connection (banner, clock offset, partitioning,
// the database users), opens the tool windows as MDI children, arranges and
// closes them, and runs the status bar's clock and memory gauges.

#include "shell/memorygauge.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TMemo_form;
class TDataSEL;
class TPrfs;

namespace orvix {
class SettingsStore;
class TFind_Form;
class TOracleQuery;
} // namespace orvix

class TMF : public QMainWindow {
    Q_OBJECT
public:
    // Opens the settings store (the user's own when storeFile is empty),
    // writes the first-run defaults and places the window.
    explicit TMF(const QString &storeFile = QString(), QWidget *parent = nullptr);
    ~TMF() override;

    static TMF *instance();
    static inline const QString NotAvailableHint = QStringLiteral("Not available yet");

    orvix::SettingsStore &Store() { return *m_store; }
    // The preferences form holding the main session; set before FormShow.
    void setPrfs(TPrfs *prfs) { m_prfs = prfs; }
    TPrfs *Prfs() const { return m_prfs; }
    void setFindForm(orvix::TFind_Form *form) { m_findForm = form; }

    // Logs on and prepares the connection; false when no logon succeeded
    // (the program then ends). arguments: the command line without the
    // program name, looked at on the first call only.
    bool FormShow(const QStringList &arguments = {});

    // ---- facts about the connection ----
    QStringList UserNames;
    QList<int> UserIds;
    QString Banner;
    std::optional<qint64> ClockOffsetMs;
    bool Partitioning = false;
    bool Closing = false;
    QString ApplicationTitle; // "Orvix:USER@DB", the application's display name once connected
    const QString DictionaryPrefixText = QStringLiteral("From Sys.");
    orvix::TOracleQuery *Query1;
    orvix::TOracleQuery *UserQuery;

    // ---- commands ----
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QList<QAction *> actions() const { return m_actionOrder; }
    // Makes a command that was "Not available yet" work: enables it, sets
    // its hint and runs handler when chosen.
    void provideCommand(const QString &name, std::function<void()> handler, const QString &hint = QString());
    QToolBar *ToolBar1;
    QList<QToolButton *> toolButtons() const;
    QMdiArea *MdiArea;

    // Adds a tool window as an MDI child and shows it.
    QMdiSubWindow *addChild(QWidget *window);
    int childCount() const;

    // Tool window placement under prefix ("DBSearch", "Grants", "MD", ...):
    // restore when the window is created, save when it closes.
    void RestorePlacement(QMdiSubWindow *window, const QString &prefix, const QSize &designSize);
    void SavePlacement(QMdiSubWindow *window, const QString &prefix);

    // Opens a notes window; highlighting off.
    TMemo_form *OpenNotes(const QString &caption, const QString &text);
    // Opens the describe window of an object (owner, name, kind "S", object
    // type) for a window; empty while no describe window is built.
    std::function<void(QWidget *owner, const QString &schema, const QString &name,
                       const QString &kind, const QString &type)>
        CreateDescribeWindow;

    // Yes/No questions and messages; tests replace them.
    std::function<bool(const QString &text)> AskYesNo;
    std::function<void(const QString &text)> ShowMessage;
    // Ends the program when no logon succeeded.
    std::function<void()> Terminate;
    // Where the memory gauges read /proc/meminfo.
    orvix::MeminfoSource Meminfo = orvix::readProcMeminfo;
    // Opens a file with the desktop's default application.
    std::function<bool(const QString &path)> OpenDocument;

    // ---- services ----
    // The row-picking dialog, created with the window and reused.
    TDataSEL *DataSEL;
    // Runs sql in the row-picking dialog (variables may be declared and set
    // on DataSEL->Data1 first) and returns the chosen row's first column, or
    // an invalid QVariant when none was chosen. The dataset is closed and its
    // variables deleted afterwards, also on errors, which reach the caller.
    QVariant PickValue(const QString &sql, const QString &heading = QString());
    // Lists objects (OWNER, NAME, TYPE) in the row-picking dialog.
    int ListObjects(const QString &sql, const QString &heading = QString());
    // Line `line` of the query's SQL becomes the sort of column `column`
    // (descending, or ascending when it was descending) and the query runs again.
    void ToggleSort(orvix::TOracleQuery &query, int line, int column);
    void SetEditorFont(QWidget *editor, const QString &name, int size);
    // The preferences' grid font on a grid, unless it is the stock one.
    void ApplyGridFont(QWidget *grid);
    // Writes the rows to a workbook and opens it with the desktop's
    // spreadsheet program.
    bool ExportToSpreadsheet(const QString &sheetName, const QStringList &fields,
                             const QList<QVariantList> &rows, int firstDataRow = 2);
    bool ExportQueryToSpreadsheet(const QString &sheetName, orvix::TOracleQuery &query);

    // ---- status bar ----
    QLabel *StatusPanel[4];
    QTimer *Timer1;
    bool panelRaised(int panel) const;

signals:
    void Connected();

public slots:
    // File
    void CloseAll1Click();
    void FileCloseItemClick();
    void PrinterSetup1Click();
    void NewDatabaseConnection1Click();
    void FileExitItemClick();
    void ToolButton1Click();
    // Search, Preferences
    void FindandReplace1Click();
    void DDLExtract1Click();
    void Startup1Click();
    void General1Click();
    void TableandIndexCreation1Click();
    void HideToolbar1Click();
    // Window
    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void TileVertically1Click();
    void WindowMinimizeItemClick();
    void UpdateMenuItems();
    // Help
    void HelpAboutItemClick();
    void WhatsNew1Click();
    void Tipsforusingthisprogram1Click();
    void SQLWritingTips1Click();
    void PLSQLHelp1Click();
    void HowtheRuleBasedOptimizerDecidestoExecuteSQL1Click();

    void Timer1Timer();
    void FormResize();

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;

private:
    void FormCreate();
    void buildCommands();
    void buildStatusBar();
    QAction *addAction(QMenu *menu, const char *name, const QString &caption, const QString &hint = QString());
    QToolButton *addToolButton(const char *name, const QString &caption, const QString &hint, QAction *command);
    void afterConnect();
    void loadUserList();
    void openStartupWindow();
    void FormClose();
    void tile(bool horizontal);
    void placeLikeSqlWindow(QMdiSubWindow *sub);
    void runCommand(const QString &name);

    std::unique_ptr<orvix::SettingsStore> m_store;
    TPrfs *m_prfs = nullptr;
    orvix::TFind_Form *m_findForm = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    QWidget *m_aboutBox = nullptr;
    QList<QAction *> m_actionOrder;
    QList<QToolButton *> m_toolButtons;
    bool m_started = false;
    bool m_raised[4] = {false, false, false, false};
    bool m_formClosed = false;
};
