// The worksheet's statement tools: runs on the worker thread, the breakable
// editor, the user's bind variables and the parse check.
#include "worksheet/tsql_form.h"

#include "worksheet/describecommand.h"

#include "editor/colormemo.h"
#include "shell/tmf.h"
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
#include <QPushButton>
#include <QSignalBlocker>

#include <utility>

namespace orvix {

void TSQL_Form::createStatementTools(QLayout *buttons)
{
    m_variableQuery = std::make_unique<TOracleQuery>();
    m_variableQuery->setSession(m_runner.Statement().Session());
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
    ExecSQLEditor = [](TSQLEditForm &form) { return form.exec(); };
    EditVariables = [](TVariablesForm &form) { return form.exec(); };
}

RunOutcome TSQL_Form::runStatement(const QStringList &lines)
{
    // The session must take calls from two threads; a session that cannot
    // runs the statement here, with the window waiting.
    TOracleSession *session = m_runner.Statement().Session();
    if (!session || !session->ThreadSafe())
        return m_runner.RunSQL(lines);
    // The grid empties here, on the window's thread; while the worker opens
    // the dataset again the grid neither hears from it nor asks it anything.
    TOracleDataSet &ds = m_runner.DataSet();
    if (ds.Active())
        ds.Close();
    // The dataset's events belong to the window's thread: they wait while
    // the worker runs, and an open is announced here when it is done.
    const auto beforeOpen = std::exchange(ds.BeforeOpen, nullptr);
    const auto afterOpen = std::exchange(ds.AfterOpen, nullptr);
    const auto afterClose = std::exchange(ds.AfterClose, nullptr);
    const auto afterScroll = std::exchange(ds.AfterScroll, nullptr);
    const auto beforeQuery = std::exchange(ds.BeforeQuery, nullptr);
    const auto afterQuery = std::exchange(ds.AfterQuery, nullptr);
    RunOutcome outcome;
    DataSource1->setPaused(true);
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
        const QSignalBlocker quiet(&ds);
        m_background.run([&] { outcome = m_runner.RunSQL(lines); });
    } catch (...) {
        resume();
        throw;
    }
    resume();
    return outcome;
}

void TSQL_Form::takeVariablesBack()
{
    const TOracleQuery &statement = m_runner.Statement();
    if (statement.VariableCount() > 0)
        copyVariables(statement, *m_variableQuery);
}

void TSQL_Form::SpeedButton18Click()
{
    if (m_running)
        return;
    m_variableQuery->SQL = ColorMemo1->toPlainText().split(QLatin1Char('\n'));
    TVariablesForm form(m_variableQuery.get(), this);
    form.setWindowTitle(QStringLiteral("Query Variables Editor"));
    form.setSizeGripEnabled(true);
    form.HelpBtn->hide();
    if (EditVariables(form) != QDialog::Accepted)
        return;
    // Statements and queries both see the user's set.
    copyVariables(*m_variableQuery, m_runner.Statement());
    TOracleDataSet &ds = m_runner.DataSet();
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
    statement.SQL = editorLines();
    TSQLEditForm editor(statement, this);
    editor.setWindowTitle(QStringLiteral("Breakable Query Editor"));
    editor.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    editor.setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()));
    m_running = true;
    int result = QDialog::Rejected;
    if (SetUserSession()) {
        result = ExecSQLEditor(editor);
        RestoreUserSession();
    }
    m_running = false;
    if (result != QDialog::Accepted)
        return;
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
        StatusPanel[0]->setText(e.Message());
        ShowMessage(e.Message());
        return;
    } catch (const EAccessError &e) {
        ShowMessage(e.Message());
        return;
    }
    ShowMessage(code == 4 ? QStringLiteral("Query parsed OK.")
                          : QStringLiteral("This feature only works for SELECT queries."));
}

bool TSQL_Form::describeObject(const QStringList &lines, const DescribeTarget &target,
                               bool interactive)
{
    QString type;
    QString failure;
    TOracleQuery lookup;
    lookup.setSession(m_runner.Statement().Session());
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
            lookup.Execute();
        } catch (const EOracleError &e) {
            // A user without the DBA_ views looks in the ALL_ ones.
            if (e.ErrorCode != 942 || prefix == AllPrefix)
                throw;
            lookFor(AllPrefix);
            lookup.Execute();
        }
        if (lookup.Eof())
            failure = QStringLiteral("ORA-04043: object ") + target.owner + QLatin1Char('.') +
                      target.name + QStringLiteral(" does not exist");
        else
            type = lookup.FieldAsString(0).toUpper();
    } catch (const EAccessError &e) {
        failure = e.Message();
    }
    if (failure.isEmpty()) {
        TMF *mf = TMF::instance();
        if (mf && mf->CreateDescribeWindow) {
            try {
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
    if (!failure.isEmpty()) {
        StatusPanel[0]->setText(failure);
        if (interactive)
            ShowMessage(failure);
    }
    ColorMemo1->setFocus();
    Memo1->appendPlainText(lines.value(0).trimmed() + QStringLiteral("..."));
    Memo1->appendPlainText(failure.isEmpty() ? StatusPanel[0]->text()
                                             : QStringLiteral("ERROR :") + failure);
    Memo1->appendPlainText(QString());
    return failure.isEmpty();
}

} // namespace orvix
