#pragma once
// TSchemaForm: the schema browser. It lists the objects of one type owned by
// one user with a filter and an order, searches the list as the user types,
// and runs the context menu's commands on the selected objects.

#include "schema/schemalist.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QListView;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class TMF;
class TRadioGroup;

namespace orvix {

class TDdlExtractRun;
class TOracleQuery;
class TSQL_Form;

namespace schema {
class SchemaCommands;
}
class SchemaListModel;

class TSchemaForm : public QWidget {
    Q_OBJECT
public:
    explicit TSchemaForm(TMF &mf, QWidget *parent = nullptr);
    ~TSchemaForm() override;

    // Fills the owner box, chooses the logon user and the start-up type, and
    // builds the list when the logon user is among the owners.
    void FormShow();

    QComboBox *SchemaBox; // object type
    QComboBox *UserBox; // owner
    TRadioGroup *RadioGroup2; // "Schema Filter"
    TRadioGroup *RadioGroup3; // order: "Name" / "Edit date"
    TRadioGroup *RadioGroup1; // "Ascending" / "Descending"
    QTabWidget *PageControl1;
    QListView *UserSchemas;
    QStatusBar *StatusBar1;
    QToolButton *NotesButton, *ReportButton, *SelectAllButton, *RefreshButton, *TreeButton;
    QMenu *Popup1;
    QTimer *Timer1;

    // Kept parallel to the list: names and statuses.
    QStringList ListTS, Cols;
    QString FilterPattern;

    // The command of a caption in the context menu.
    QAction *command(const QString &caption) const;
    // Prepares the context menu for the current selection (what opening it does).
    void Popup1Popup();

    QString ObjectType() const;
    QString Owner() const;
    QStringList SelectedNames() const;
    QString FocusedName() const;
    QString FocusedStatus() const;
    // Selects the entries of these names (the first gets the focus).
    void SelectRows(const QStringList &names);

    // Replaceable questions and dialogs (tests script them).
    std::function<bool(const QString &question)> AskYesNo;
    std::function<void(const QString &message)> ShowMessage;
    std::function<QString(const QString &title, const QString &prompt, const QString &value,
                          bool secret)>
        AskText;
    // One of the rows (its index), or -1 when cancelled.
    std::function<int(const QString &heading, const QStringList &rows)> PickRow;
    // The analyze options: false cancels; option of schema::AnalyzeOption, percent 1..100.
    std::function<bool(const QString &caption, bool forUser, int &option, int &percent)> AskAnalyze;
    // Shows objects (OWNER, NAME, TYPE) of a query in the row-picking dialog.
    std::function<void(const QString &sql, const QString &heading)> ListObjects;
    // Prepares an extract run (tests answer its options dialog).
    std::function<void(TDdlExtractRun &run)> PrepareExtract;
    // Opens an object in its editor (type in upper case; table: the table of
    // an index, constraint or trigger); not set while no editor window exists.
    std::function<void(const QString &owner, const QString &name, const QString &type,
                       const QString &table)>
        OpenObject;

    // The worksheet that received the last report, compile script or DDL.
    TSQL_Form *LastWorksheet = nullptr;
    // The statements the last command ran.
    QStringList LastStatements() const;

    // Runs the command of a caption on the selection, as choosing it does.
    void RunCommand(const QString &caption);

public slots:
    void BuildList();
    void SchemaBoxChange();
    void UserBoxChange();
    void RadioGroup2Click();
    void UserSchemasDblClick();
    void Timer1Timer();
    void SelectAllClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    QList<int> selectedRows() const;
    int focusedRow() const;
    void setTypes(const QStringList &types);
    void showStatusLine();
    void searchKey(QChar c);
    schema::SchemaCommands &commands();
    void afterCommand(bool rebuild);
    TSQL_Form *newWorksheet(const QString &text, bool run);
    void extractDDL();
    void report(const QString &caption);
    void analyze();

    TMF &m_mf;
    std::unique_ptr<TOracleQuery> m_query;
    SchemaListModel *m_model;
    std::unique_ptr<schema::SchemaCommands> m_commands;
    schema::IncrementalSearch m_search;
    QHash<QString, QAction *> m_actions;
    QAction *m_header = nullptr;
    QMenu *m_subobjects = nullptr;
    bool m_building = false;
    QString m_listedType, m_listedOwner;
};

// Offers the main window's schema browser command ("Explore").
void provideSchemaBrowser(TMF &mf);
// Opens a browser window as the command does.
TSchemaForm *openSchemaBrowser(TMF &mf);

} // namespace orvix
