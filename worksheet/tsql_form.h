#pragma once
// TSQL_Form: the SQL worksheet. The user types SQL and PL/SQL in the editor
// and runs the whole text (F12), a script of statements, or one statement at
// a time; queries open in the editable grid below, everything else reports
// in the status bar and the run log, and errors land the caret on their spot.

#include "worksheet/backgroundcall.h"
#include "worksheet/sqlrunner.h"

#include "shell/preferences.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QFont;
class QHBoxLayout;
class QLayout;
class QModelIndex;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;
class TRadioGroup;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class TMF;
class TPrfs;

namespace orvix {

class TColorMemo;
struct DescribeTarget;
class TDataSetModel;
class TOracleQuery;
class TOracleSession;
class TSRecForm;
class TSQLEditForm;
class TVariablesForm;

class TSQL_Form : public QWidget {
    Q_OBJECT
public:
    explicit TSQL_Form(TOracleSession *session, QWidget *parent = nullptr);
    ~TSQL_Form() override;

    // ---- controls ----
    TColorMemo *ColorMemo1; // the statement editor
    TColorMemo *Memo1; // "Server Output": the run log
    QPlainTextEdit *HistoryMemo[TQueryHistory::Size]; // Memo2 .. Memo11
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet4;
    QWidget *TabSheet5;
    QWidget *TabSheet3; // "Explain Plan"
    TColorMemo *ColorMemo2; // the plan
    QWidget *TabSheet2; // "SQL Statistics", shown while statistics are collected
    static constexpr int StatisticCount = 10;
    QLabel *Stat[StatisticCount]; // "Total From Last SQL"
    QLabel *Statt[StatisticCount]; // "Total for this Session"
    QWidget *TabSheet7; // "Run in Multiple Databases"
    QListWidget *ListBox1; // the known connect strings
    QListWidget *ListBox2; // the chosen ones
    QListWidget *ResultBox;
    TRadioGroup *RadioGroup1; // how the other databases are logged on to
    QPushButton *BitBtn31; // Run Single SQL in Selected Databases Without Stopping in Between
    QPushButton *BitBtn32; // Run SQL in 1 Database, then Stop
    // This window's place in the one-database-at-a-time run (the count of
    // databases run so far).
    int MultiPosition = 0;
    int MultiResultPauseMs = 2000; // how long the rows of each database stay in sight
    // The logon dialog for another database; true when the session is connected.
    std::function<bool(TOracleSession &session)> MultiLogon;
    void FillDatabaseList(const QStringList &names);
    QTableView *DBGrid1;
    TDataSetModel *DataSource1;
    QLabel *StatusPanel[4];
    QPushButton *BitBtn1; // Run Single SQL (F12)
    QPushButton *BitBtn5; // Run SQL Script
    QPushButton *BitBtn25; // Run Single SQL in Script from Cursor
    QPushButton *BitBtn26; // Skip Single SQL in Script from Cursor
    QPushButton *BitBtn3; // Commit
    QPushButton *BitBtn2; // Rollback
    QPushButton *BitBtn4; // Clear SQL Window (Esc)
    QPushButton *OpenBtn; // Load From File (F10)
    QPushButton *SaveBtn; // Save SQL to File (F11)
    QCheckBox *CheckBox2; // "Use DBMS_Output"
    QComboBox *ComboBox2; // "Run as :": the schema the runs use
    int ComboBox2Tag = 0; // 1 once the user has picked a schema
    QPushButton *BitBtn7; // Export
    QPushButton *SpeedButton28; // Export DataSet to Excel
    QMenu *PopupMenu1; // the column title menu
    int SortColumn = 0; // the column whose title was clicked last (from 1)
    QPushButton *PostBtn; // the navigator's post
    QPushButton *CancelBtn; // and cancel
    QPushButton *SpeedButton1; // Run SELECT query continually on a timer
    QTimer *Timer1; // re-runs that query; its interval is the refresh rate
    QPushButton *SpeedButton29; // Run Single SQL in a Threaded Window
    QPushButton *SpeedButton18; // Edit Variables
    QPushButton *BitBtn12; // Parse (SELECT Only)
    QPushButton *BitBtn11; // Go to Line #
    QPushButton *BitBtn10; // Select ALL
    QPushButton *BitBtn8; // SQL Window Tips
    QSpinBox *SpinButton1; // Adjust window split: 1 small pages, 2 half, 3 tall pages
    // Sizes the page area for a split position (1 to 3).
    void SetWindowSplit(int position);

    // The user's bind variables, as "Edit Variables" shows them.
    TOracleQuery &VariableQuery() { return *m_variableQuery; }
    // Shows the breakable editor and the variables editor modal; tests
    // replace them.
    std::function<int(TSQLEditForm &)> ExecSQLEditor;
    std::function<int(TVariablesForm &)> EditVariables;

    // The preferences a window without the main window reads (tests).
    PreferenceValues LocalPreferences;
    // Explains the editor's statement into the plan page, creating the
    // plan table when it is missing; false when there is no plan.
    bool ShowPlan();
    // Reads this session's statistics into the statistics page.
    bool CollectStatistics();

    TSqlRunner &Runner() { return m_runner; }
    const TQueryHistory &History() const { return m_history; }
    // The file the editor was loaded from or saved to; empty when none.
    QString FileName() const { return m_fileName; }

    // Runs lines, the statement whose first line is editor line firstLine
    // (from 0). interactive: errors are shown in a box and the caret goes to
    // them; single: a stand-alone run (timing, history). True on success.
    bool RunSQL(const QStringList &lines, int firstLine, bool interactive, bool single);

    enum ExportFormat { InsertStatements, FixedFieldSpacing, DelimitedFields, XmlDataFile };
    // Writes every row of the open result to path; false (after saying why)
    // when there is none or the file cannot be written.
    bool ExportTo(ExportFormat format, const QString &path);
    QString InsertTable = QStringLiteral("n/a"); // "Insert into :"
    int CommitEvery = 100;
    QString FieldSeparator = QStringLiteral(";");
    bool FieldNamesOnFirstLine = true;

    // Fills the "Run as" list with users and selects the logon user
    // (upper-cased, added when missing).
    void SetRunAsList(const QStringList &users, const QString &logonUser);
    // Makes the picked schema the session's current schema for a run; false
    // (after saying why) when it cannot, and the run must not happen.
    bool SetUserSession();
    // Makes the logon user's schema current again.
    void RestoreUserSession();

    bool LoadFromFile(const QString &path);
    bool SaveToFile(const QString &path);
    // Offers to save unsaved text; false when the user cancelled.
    bool CanDiscardText();

    // Questions, messages and file choices; tests replace them.
    std::function<bool(const QString &text)> AskYesNo;
    std::function<int(const QString &text)> AskYesNoCancel; // QMessageBox::Yes, No or Cancel
    std::function<void(const QString &text)> ShowMessage;
    std::function<QString()> ChooseOpenFile;
    std::function<QString()> ChooseSaveFile;
    std::function<QString(const QString &proposed)> ChooseExportFile;
    // A text typed by the user (title, prompt, default); empty when cancelled.
    std::function<QString(const QString &title, const QString &prompt, const QString &value)>
        AskText;
    // The timer's refresh rate in ms, asked with the current one as default:
    // 0 stops the timer, a negative value leaves everything as it was.
    std::function<int(int currentMs)> AskRefreshRate;
    // The text the timer re-runs (empty while it is off).
    QStringList TimerQuery() const { return m_timerLines; }

    // ---- the result grid's commands (tsql_form_grid.cpp) ----
    QComboBox *ComboBox3; // "Col Width :"
    QCheckBox *CheckBox1; // "Ignore NOT NULLs When Editing"
    QPushButton *SpeedButton21; // View Single Record
    QAction *TurnonGridMultiSelect1; // "Allow MultiSelect in Grid"
    QAction *SQLTextFont1; // "SQL Text Font..."
    QAction *DataGridFont1; // "Data Grid Font..."
    // The font dialog: shows font and puts the user's choice in it; false
    // when cancelled. Tests replace it.
    std::function<bool(const QString &title, QFont &font)> ChooseFont;
    QLabel *GridNotice; // shown while a walk over all rows has the grid detached
    // Per column (from 0): the width as first laid out, 8 px per character
    // of the name, 12 px per character of the longest text the cursor met.
    QList<int> DefinitionWidths, NameWidths, DataWidths;
    // Where the single record editor and the export print when the system
    // has no printer: a PDF file; empty asks for one.
    std::function<QString(const QString &proposed)> ChoosePdfFile;
    // The export options dialog: the "Data Extract" page of the preferences,
    // OK gives the target name ("Printer" or a file). Tests replace it.
    std::function<bool(TPrfs &prfs)> ExecuteExportOptions;
    // The last export's text when it went to a printer (tests read it).
    QStringList LastPrintedLines;

    static inline const QString FileFilter =
        QStringLiteral("SQL Files (*.SQL *.sql);;Text Files (*.TXT *.txt);;DAT Files (*.DAT "
                       "*.dat);;All Files (*)");

public slots:
    void BitBtn1Click();
    void BitBtn5Click();
    void BitBtn25Click();
    void BitBtn26Click();
    void BitBtn3Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void OpenBtnClick();
    void SaveBtnClick();
    void BitBtn9Click();
    void BitBtn10Click();
    void RestoreHistory(int index);
    void PostClick();
    void SpeedButton28Click();
    void CheckBox2Click();
    void DBGrid1TitleClick(int section);
    void ASC1Click(); // "New ORDER BY" "Asc"
    void Desc1Click();
    void Asc2Click(); // "Add to ORDER BY" "Asc"
    void Desc2Click();
    void CancelClick();
    void SpeedButton1Click();
    void ComboBox2Change();
    void Timer1Timer();
    void StopTimer();
    void ComboBox3Change();
    void adjustcolumns();
    void LocateValue1Click();
    void CopyColumntoClipboard1Click();
    void CopySelectedRowsinColumntoClipBoard1Click();
    void TurnonGridMultiSelect1Click();
    void DBGrid1DblClick(const QModelIndex &index);
    void CheckBox1Click();
    void SQLTextFont1Click();
    void DataGridFont1Click();
    void BitBtn7Click();
    void SpeedButton21Click();
    void SpeedButton29Click();
    void SpeedButton18Click();
    void BitBtn12Click();
    void BitBtn31Click();
    void BitBtn11Click();
    void BitBtn8Click();
    void BitBtn32Click();

signals:
    // "View Single Record" opened an editor on this window's rows.
    void singleRecordEditorOpened(orvix::TSRecForm *editor);

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QStringList editorLines() const;
    void log(const QStringList &lines);
    void placeCaret(int line, int column, bool selectOne);
    void moveAfterNextSlash(int fromLine);
    void showRecordStatus();
    void showHistory();
    void sizeColumns();
    void resort(bool add, bool descending);
    void readServerOutput();
    void updateTimerButton();
    void buildGridControls(QLayout *navigator);
    void SDQuery1BeforeOpen();
    void SDQuery1AfterOpen();
    void SDQuery1AfterScroll(int row);
    void SDQuery1AfterClose();
    void detachGrid(bool detached);
    void fitPagesToQuery(int lines);
    bool writeExport(int exportAs, int destination, const QString &target);
    void createStatementTools(QLayout *buttons);
    // Runs a statement on the worker thread while the window repaints.
    RunOutcome runStatement(const QStringList &lines);
    // The values a statement gave its variables go back to the user's set.
    void takeVariablesBack();
    // DESC and DESCRIBE: finds the object's type and opens its describe window.
    bool describeObject(const QStringList &lines, const DescribeTarget &target, bool interactive);
    PreferenceValues preferences() const;
    void createPlanAndStatisticsPages();
    void updateStatisticsPage();
    void statisticsAfterRun();
    void createMultiDatabasePage();
    void applyPreferenceFonts();
    void pageShownForSplit(QWidget *page);
    void bindStatements(TOracleSession *session);
    void releaseMultiSession();
    bool connectMulti(const QString &name);
    bool runInMultiSession(const QString &name, bool interactive);

    TSqlRunner m_runner;
    std::unique_ptr<TOracleQuery> m_variableQuery;
    TBackgroundCall m_background;
    std::unique_ptr<TOracleQuery> m_statisticsQuery;
    qlonglong m_sessionStatistics[StatisticCount] = {};
    bool m_forcedSplit = false; // a page that takes the whole window is shown
    int m_splitPosition = 2;
    QPointer<TOracleSession> m_mainSession;
    std::unique_ptr<TOracleSession> m_multiSession;
    TQueryHistory m_history;
    QString m_fileName;
    QStringList m_lastQuery; // the whole-editor run whose rows are open
    QStringList m_timerLines;
    bool m_running = false; // a run lets events through; no second run starts meanwhile
};

// Makes the main window's "Text" command (and so the start-up choice that
// names it) open worksheets.
void provideWorksheet(TMF &mf);
// Opens a new worksheet in the main window.
TSQL_Form *openWorksheet(TMF &mf);

} // namespace orvix
