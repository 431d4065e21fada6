// The worksheet's statement tools: runs on the worker thread, the breakable
// editor, the user's bind variables and the parse check.
#include "worksheet/tsql_form.h"

#include "worksheet/describecommand.h"

#include "editor/colormemo.h"
#include "shell/helptexts.h"
#include "shell/tmemo_form.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"
#include "tsqleditform.h"
#include "tvariablesform.h"

#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"
#include "orvix/access/variabletext.h"

#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>

#include <utility>

namespace orvix {

void TSQL_Form::createStatementTools(QLayout *buttons)
{
    m_variableQuery = std::make_unique<TOracleQuery>();
    m_variableQuery->setSession(m_runner.Statement().Session());
    // Each button is parented to the form and added to the given layout in call order.
    auto make = [this, buttons](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        buttons->addWidget(b);
        return b;
    };
    SpeedButton29 = make("SpeedButton29",
                         QStringLiteral("Breakable"),
                         QStringLiteral("Run Single SQL in a Threaded Window"));
    SpeedButton18 =
        make("SpeedButton18", QStringLiteral("Variables"), QStringLiteral("Edit Variables"));
    BitBtn12 = make("BitBtn12", QStringLiteral("Parse"), QStringLiteral("Parse (SELECT Only)"));
    connect(SpeedButton29, &QPushButton::clicked, this, &TSQL_Form::SpeedButton29Click);
    connect(SpeedButton18, &QPushButton::clicked, this, &TSQL_Form::SpeedButton18Click);
    connect(BitBtn12, &QPushButton::clicked, this, &TSQL_Form::BitBtn12Click);
    BitBtn11 = make("BitBtn11", QStringLiteral("Line #"), QStringLiteral("Go to Line #"));
    BitBtn10 = make("BitBtn10", QStringLiteral("All"), QStringLiteral("Select ALL"));
    BitBtn8 = make("BitBtn8", QStringLiteral("Tips"), QStringLiteral("SQL Window Tips"));
    SpinButton1 = new QSpinBox(this);
    SpinButton1->setObjectName(QStringLiteral("SpinButton1"));
    SpinButton1->setToolTip(QStringLiteral("Adjust window split"));
    // The range 1 to 3 matches the clamp in SetWindowSplit; 2 is the half-and-half split.
    SpinButton1->setRange(1, 3);
    SpinButton1->setValue(2);
    buttons->addWidget(SpinButton1);
    connect(BitBtn11, &QPushButton::clicked, this, &TSQL_Form::BitBtn11Click);
    connect(BitBtn10, &QPushButton::clicked, this, &TSQL_Form::BitBtn10Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TSQL_Form::BitBtn8Click);
    // While m_forcedSplit is set, spin box changes do not move the splitter. pageShownForSplit
    // also blocks the signal when it sets the value itself.
    connect(SpinButton1, &QSpinBox::valueChanged, this, [this](int position) {
        if (!m_forcedSplit)
            SetWindowSplit(position);
    });
    // SpeedButton29Click and SpeedButton18Click run their dialogs only through these two
    // callables, which by default run them modally, so another callable can stand in for them.
    ExecSQLEditor = [](TSQLEditForm &form) { return form.exec(); };
    EditVariables = [](TVariablesForm &form) { return form.exec(); };
}

RunOutcome TSQL_Form::runStatement(const QStringList &lines)
{
    // The session must take calls from two threads; a session that cannot
    // runs the statement here, with the window waiting.
    TOracleSession *session = m_runner.Statement().Session();
    // Without a session, or with one that is not ThreadSafe, RunSQL runs synchronously on the
    // window's thread.
    if (!session || !session->ThreadSafe())
        return m_runner.RunSQL(lines);
    // The grid empties here, on the window's thread; while the worker opens
    // the dataset again the grid neither hears from it nor asks it anything.
    TOracleDataSet &ds = m_runner.DataSet();
    // Closing before the handlers are taken away lets any close handling run with them still in
    // place.
    if (ds.Active())
        ds.Close();
    // The dataset's events belong to the window's thread: they wait while
    // the worker runs, and an open is announced here when it is done.
    const auto beforeOpen = std::exchange(ds.BeforeOpen, nullptr);
    // std::exchange keeps each handler and leaves null in the dataset, so the worker's open
    // reaches none of them.
    const auto afterOpen = std::exchange(ds.AfterOpen, nullptr);
    const auto afterClose = std::exchange(ds.AfterClose, nullptr);
    const auto afterScroll = std::exchange(ds.AfterScroll, nullptr);
    const auto beforeQuery = std::exchange(ds.BeforeQuery, nullptr);
    const auto afterQuery = std::exchange(ds.AfterQuery, nullptr);
    RunOutcome outcome;
    DataSource1->setPaused(true);
    // Puts back the same six handlers and unpauses the data source. It then emits reset so the
    // views reload, and replays BeforeOpen and AfterOpen on this thread if the dataset ended up
    // open.
    auto resume = [&] {
        ds.BeforeOpen = beforeOpen;
        ds.AfterOpen = afterOpen;
        ds.AfterClose = afterClose;
        ds.AfterScroll = afterScroll;
        ds.BeforeQuery = beforeQuery;
        ds.AfterQuery = afterQuery;
        DataSource1->setPaused(false);
        emit ds.reset();
        if (ds.Active()) {
            if (beforeOpen)
                beforeOpen(&ds);
            if (afterOpen)
                afterOpen(&ds);
        }
    };
    try {
        // The blocker ends with the try block, before resume runs, so the reset that resume emits
        // is heard.
        const QSignalBlocker quiet(&ds);
        // The session's wait cursor, shown here: the worker's calls show none.
        const SessionCall cursor(nullptr, session->Cursor);
        // The lambda writes outcome by reference, and outcome is returned after resume.
        m_background.run([&] { outcome = m_runner.RunSQL(lines); });
    } catch (...) {
        // A failed run also gets its handlers and views back before the exception goes on, so the
        // dataset is never left with null handlers.
        resume();
        throw;
    }
    resume();
    return outcome;
}

void TSQL_Form::takeVariablesBack()
{
    const TOracleQuery &statement = m_runner.Statement();
    // Copies only when the statement has variables, so a statement without any does not wipe the
    // user's set.
    if (statement.VariableCount() > 0)
        copyVariables(statement, *m_variableQuery);
}

void TSQL_Form::SpeedButton18Click()
{
    if (m_running)
        return;
    // The dialog works on m_variableQuery loaded with the editor's current text, split on line
    // feeds.
    m_variableQuery->SQL = ColorMemo1->toPlainText().split(QLatin1Char('\n'));
    TVariablesForm form(m_variableQuery.get(), this);
    form.setWindowTitle(QStringLiteral("Query Variables Editor"));
    form.setSizeGripEnabled(true);
    form.HelpBtn->hide();
    // A cancelled dialog leaves both the statement and the dataset as they were.
    if (EditVariables(form) != QDialog::Accepted)
        return;
    // Statements and queries both see the user's set.
    copyVariables(*m_variableQuery, m_runner.Statement());
    TOracleDataSet &ds = m_runner.DataSet();
    // The dataset's variables are replaced wholesale: all are deleted, then each is declared again
    // with its type and value. Variables removed in the dialog therefore leave the dataset too.
    ds.DeleteVariables();
    for (const auto &v : m_variableQuery->Variables()) {
        ds.DeclareVariable(v->Name, v->Type);
        ds.SetVariable(v->Name, m_variableQuery->GetVariable(v->Name));
    }
}

void TSQL_Form::SpeedButton29Click()
{
    if (m_running)
        return;
    TOracleQuery &statement = m_runner.Statement();
    // The statement's SQL is overwritten with the editor lines before the dialog opens.
    statement.SQL = editorLines();
    TSQLEditForm editor(statement, this);
    editor.setWindowTitle(QStringLiteral("Breakable Query Editor"));
    editor.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The dialog covers the form exactly, at the form's screen position.
    editor.setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()));
    // While the dialog is open, Variables, Parse and Explain Plan refuse to start.
    m_running = true;
    int result = QDialog::Rejected;
    // If SetUserSession fails, the dialog is not shown and result stays Rejected.
    if (SetUserSession()) {
        result = ExecSQLEditor(editor);
        RestoreUserSession();
    }
    m_running = false;
    if (result != QDialog::Accepted)
        return;
    // On accept, the SQL and variables of the dialog's own query go back into the statement and
    // the editor.
    statement.SQL = editor.Query().SQL;
    copyVariables(editor.Query(), statement);
    ColorMemo1->setPlainText(statement.SQL.join(QLatin1Char('\n')));
}

void TSQL_Form::BitBtn12Click()
{
    if (m_running || ColorMemo1->toPlainText().trimmed().isEmpty())
        return;
    // Described, never executed; the user's variables stay declared.
    int code = 0;
    try {
        code = m_runner.Parse(editorLines());
    } catch (const EOracleError &e) {
        // Oracle errors go to both the status panel and a dialog; other access errors go only to a
        // dialog.
        StatusPanel[0]->setText(e.Message());
        ShowMessage(e.Message());
        return;
    } catch (const EAccessError &e) {
        ShowMessage(e.Message());
        return;
    }
    // Parse's return code alone picks which of the two messages is shown.
    ShowMessage(code == 4 ? QStringLiteral("Query parsed OK.")
                          : QStringLiteral("This feature only works for SELECT queries."));
}

// Looks up the object's type, opens a describe window through the main window, and logs the
// command and its result in Memo1. Returns true when nothing failed.
bool TSQL_Form::describeObject(const QStringList &lines, const DescribeTarget &target,
                               bool interactive)
{
    QString type;
    QString failure;
    TOracleQuery lookup;
    lookup.setSession(m_runner.Statement().Session());
    // Only the view name changes between tries: a prefix of DBA_ gives sys.DBA_objects.
    auto lookFor = [&lookup](const QString &prefix) {
        lookup.SQL = QStringList{
            QStringLiteral("Select object_type from sys.") + prefix + QStringLiteral("objects"),
            QStringLiteral("where owner = :owner"),
            QStringLiteral("and object_type not in ('PACKAGE BODY','SYNONYM')"),
            QStringLiteral("and object_name = :obj_name")};
    };
    const QString prefix = preferences().viewPrefix();
    lookFor(prefix);
    lookup.DeclareVariable(QStringLiteral("owner"), otString);
    lookup.DeclareVariable(QStringLiteral("obj_name"), otString);
    lookup.SetVariable(QStringLiteral("owner"), target.owner);
    lookup.SetVariable(QStringLiteral("obj_name"), target.name);
    try {
        try {
            // A second try happens only for error 942 and only when the first prefix was not
            // AllPrefix, so there are at most two executions.
            lookup.Execute();
        } catch (const EOracleError &e) {
            // A user without the DBA_ views looks in the ALL_ ones.
            if (e.ErrorCode != 942 || prefix == AllPrefix)
                throw;
            lookFor(AllPrefix);
            lookup.Execute();
        }
        // With no row the failure reads, for example, "ORA-04043: object SCOTT.EMPX does not
        // exist".
        if (lookup.Eof())
            failure = QStringLiteral("ORA-04043: object ") + target.owner + QLatin1Char('.') +
                      target.name + QStringLiteral(" does not exist");
        else
            type = lookup.FieldAsString(0).toUpper();
    } catch (const EAccessError &e) {
        // Any access error becomes the failure text, and no window is opened.
        failure = e.Message();
    }
    if (failure.isEmpty()) {
        TMF *mf = TMF::instance();
        if (mf && mf->CreateDescribeWindow) {
            try {
                // An error from the describe window is swallowed, and the status panel still
                // shows, for example, "TABLE SCOTT.EMP".
                mf->CreateDescribeWindow(
                    this, target.owner, target.name, QStringLiteral("S"), type);
            } catch (const EAccessError &) {
                // The describe window reports its own troubles.
            }
            StatusPanel[0]->setText(type + QLatin1Char(' ') + target.owner + QLatin1Char('.') +
                                    target.name);
        } else {
            // Said plainly, so that the command never seems to do nothing.
            failure = QStringLiteral("Describe (") + type + QLatin1Char(' ') + target.owner +
                      QLatin1Char('.') + target.name + QStringLiteral("): ") +
                      TMF::NotAvailableHint;
        }
    }
    // A failure always reaches the status panel, and reaches a dialog only when interactive.
    if (!failure.isEmpty()) {
        StatusPanel[0]->setText(failure);
        if (interactive)
            ShowMessage(failure);
    }
    ColorMemo1->setFocus();
    // The log gets the first line of the command plus "...", then the result or "ERROR :" and the
    // failure, then a blank line. An empty list logs just "...".
    Memo1->appendPlainText(lines.value(0).trimmed() + QStringLiteral("..."));
    Memo1->appendPlainText(failure.isEmpty() ? StatusPanel[0]->text()
                                             : QStringLiteral("ERROR :") + failure);
    Memo1->appendPlainText(QString());
    return failure.isEmpty();
}

void TSQL_Form::BitBtn11Click()
{
    const int count = ColorMemo1->document()->blockCount();
    const QString typed = AskText(QStringLiteral("Enter Line Number"),
                                  QStringLiteral("1 - ") + QString::number(count),
                                  QStringLiteral("0"));
    bool ok = false;
    const int line = typed.trimmed().toInt(&ok);
    if (!ok || line < 1)
        return;
    // From the top, so that the line shows at the top of the editor where it can.
    ColorMemo1->verticalScrollBar()->setValue(0);
    ColorMemo1->horizontalScrollBar()->setValue(0);
    QTextCursor caret(ColorMemo1->document()->findBlockByNumber(std::min(line, count) - 1));
    ColorMemo1->setTextCursor(caret);
    // A QPlainTextEdit's vertical scroll bar counts lines, so line-1 puts that line at the top
    // when there is enough text below it.
    ColorMemo1->verticalScrollBar()->setValue(std::min(line, count) - 1);
    ColorMemo1->setFocus();
}

void TSQL_Form::BitBtn8Click()
{
    TMF *mf = TMF::instance();
    if (!mf) {
        // Without a main window the tips appear as a plain message.
        ShowMessage(helptexts::tips());
        return;
    }
    TMemo_form *memo = mf->OpenNotes(QStringLiteral("SQL Window Help"), helptexts::tips());
    memo->Memo1->moveCursor(QTextCursor::Start);
    memo->Memo1->horizontalScrollBar()->setValue(0);
    // The notes frame is narrowed to 670 only when the main window is wider than 699.
    if (mf->width() > 699)
        if (auto *sub = qobject_cast<QMdiSubWindow *>(memo->parentWidget()))
            sub->resize(670, sub->height());
}

// Does nothing unless PageControl1 sits directly in a QSplitter.
void TSQL_Form::SetWindowSplit(int position)
{
    auto *split = qobject_cast<QSplitter *>(PageControl1->parentWidget());
    if (!split)
        return;
    position = std::clamp(position, 1, 3);
    const int height = split->height();
    // For a height of 400, position 1 gives 100, position 2 gives 200 and position 3 gives 325,
    // while a forced split gives 370. The result is then clamped to the height.
    int pages = position == 1 ? 100 : position == 2 ? (height + 1) / 2 : height - 75;
    if (m_forcedSplit)
        pages = height - 30;
    pages = std::clamp(pages, 0, height);
    split->setSizes({pages, std::max(0, height - pages)});
    // The clamped position is kept so that resizeEvent knows whether to recompute.
    m_splitPosition = position;
}

void TSQL_Form::applyPreferenceFonts()
{
    TMF *mf = TMF::instance();
    if (!mf || !mf->Prfs())
        return;
    const PreferenceValues values = mf->Prfs()->values();
    const QString name = values.text(QStringLiteral("Font Name"));
    // The stock Courier size 10 font and an empty name both leave the three editors untouched, but
    // the grid font is applied either way.
    const int size = values.number(QStringLiteral("Font Size"));
    // The stock editor font is left to the editor's own choice.
    if (!name.isEmpty() && !(name == QLatin1String("Courier") && size == 10))
        for (QWidget *editor : {static_cast<QWidget *>(ColorMemo1),
                                static_cast<QWidget *>(ColorMemo2),
                                static_cast<QWidget *>(Memo1)})
            mf->SetEditorFont(editor, name, size);
    mf->ApplyGridFont(DBGrid1);
}

void TSQL_Form::pageShownForSplit(QWidget *page)
{
    // The history and the multiple-database pages take the whole window.
    const bool tall = page == TabSheet5 || page == TabSheet7;
    // Acts only when the page switches between tall and normal.
    if (tall == m_forcedSplit)
        return;
    m_forcedSplit = tall;
    // The blocker keeps the spin box lambda from running, and m_forcedSplit is set first, so
    // SetWindowSplit uses the forced height.
    const QSignalBlocker quiet(SpinButton1);
    if (tall) {
        SpinButton1->setValue(3);
        SetWindowSplit(3);
    } else {
        // Going back to a normal page always restores split 2, not whatever the user chose before.
        SpinButton1->setValue(2);
        SetWindowSplit(2);
    }
}

void TSQL_Form::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Only a last split of 3 is recomputed on resize; splits 1 and 2 keep whatever sizes the
    // splitter gives them.
    if (m_splitPosition == 3)
        SetWindowSplit(3);
}

} // namespace orvix
