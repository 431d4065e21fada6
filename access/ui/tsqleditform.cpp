#include "tsqleditform.h"

#include "tvariablesform.h"

#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/variabletext.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace orvix {

TSQLEditForm::TSQLEditForm(const TOracleQuery &source, QWidget *parent)
    : QDialog(parent), m_query(std::make_unique<TOracleQuery>())
{
    setObjectName(QStringLiteral("SQLEditForm"));
    setWindowTitle(QStringLiteral("SQL Editor"));
    setSizeGripEnabled(true);
    m_query->setSession(source.Session());
    m_query->SQL = source.SQL;
    copyVariables(source, *m_query);
    m_query->Threaded = true;
    m_query->ThreadSynchronized = true;

    auto *layout = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Vertical, this);
    layout->addWidget(split, 1);
    SQLMemo = new QPlainTextEdit(split);
    SQLMemo->setObjectName(QStringLiteral("SQLMemo"));
    SQLMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SQLMemo->setPlainText(source.SQL.join(QLatin1Char('\n')));
    ResultGrid = new QTableWidget(split);
    ResultGrid->setObjectName(QStringLiteral("ResultGrid"));
    ResultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultGrid->verticalHeader()->setDefaultSectionSize(ResultGrid->fontMetrics().height() + 6);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setTextFormat(Qt::PlainText);
    StatusLabel->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(StatusLabel);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto make = [this, buttons](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    ExecuteBtn = make("ExecuteBtn",
                      QStringLiteral("Execute"),
                      QStringLiteral("Run the statement in the background"));
    BreakBtn = make(
        "BreakBtn", QStringLiteral("Break"), QStringLiteral("Break off the running statement"));
    VariablesBtn = make(
        "VariablesBtn", QStringLiteral("Variables..."), QStringLiteral("Edit the bind variables"));
    buttons->addStretch(1);
    OKBtn = make("OKBtn", QStringLiteral("OK"), QStringLiteral("Keep the text and variables"));
    CancelBtn = make("CancelBtn", QStringLiteral("Cancel"), QStringLiteral("Forget the changes"));
    connect(ExecuteBtn, &QPushButton::clicked, this, &TSQLEditForm::ExecuteBtnClick);
    connect(BreakBtn, &QPushButton::clicked, this, &TSQLEditForm::BreakBtnClick);
    connect(VariablesBtn, &QPushButton::clicked, this, &TSQLEditForm::VariablesBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    EditVariables = [](TVariablesForm &form) { return form.exec(); };

    // The thread's events arrive on this thread, one at a time, while the
    // thread waits for each: reading the row here is safe.
    m_query->OnThreadExecuted = [this](TOracleQuery *q) {
        const int columns = q->FieldCount();
        ResultGrid->setColumnCount(columns);
        QStringList titles;
        for (int i = 0; i < columns; ++i)
            titles << q->FieldName(i);
        ResultGrid->setHorizontalHeaderLabels(titles);
        if (columns == 0)
            StatusLabel->setText(QStringLiteral("Statement Processed, ") +
                                 QString::number(q->RowsProcessed()) +
                                 QStringLiteral(" rows processed"));
        else
            StatusLabel->setText(QStringLiteral("Fetching..."));
    };
    m_query->OnThreadRecord = [this](TOracleQuery *q) {
        ++m_rows;
        if (ResultGrid->rowCount() < MaxRows) {
            const int row = ResultGrid->rowCount();
            ResultGrid->insertRow(row);
            for (int i = 0; i < q->FieldCount(); ++i)
                ResultGrid->setItem(
                    row,
                    i,
                    new QTableWidgetItem(q->FieldIsNull(i) ? QString() : q->FieldAsString(i)));
        }
        if (m_rows % 100 == 0)
            StatusLabel->setText(QString::number(m_rows) + QStringLiteral(" rows fetched..."));
    };
    m_query->OnThreadError = [this](TOracleQuery *, int code, const QString &message) {
        m_failed = true;
        m_lastErrorCode = code;
        StatusLabel->setText(message);
    };
    m_query->OnThreadFinished = [this](TOracleQuery *q) {
        if (!m_failed && q->FieldCount() > 0)
            StatusLabel->setText(QString::number(m_rows) + QStringLiteral(" rows fetched") +
                                 (m_rows > ResultGrid->rowCount()
                                      ? QStringLiteral(" (the first ") +
                                            QString::number(ResultGrid->rowCount()) +
                                            QStringLiteral(" shown)")
                                      : QString()));
        showRunning(false);
        emit runFinished();
    };
    showRunning(false);
    resize(600, 450);
}

TSQLEditForm::~TSQLEditForm()
{
    // The thread's last events still reach the widgets; after that the
    // statement must not call back into a window that is going away.
    if (m_query->ThreadIsRunning())
        m_query->BreakThread();
    m_query->OnThreadExecuted = nullptr;
    m_query->OnThreadRecord = nullptr;
    m_query->OnThreadError = nullptr;
    m_query->OnThreadFinished = nullptr;
}

bool TSQLEditForm::Running() const
{
    return m_running;
}

void TSQLEditForm::takeText()
{
    m_query->SQL = SQLMemo->toPlainText().split(QLatin1Char('\n'));
}

void TSQLEditForm::showRunning(bool running)
{
    m_running = running;
    ExecuteBtn->setEnabled(!running);
    VariablesBtn->setEnabled(!running);
    BreakBtn->setEnabled(running);
    SQLMemo->setReadOnly(running);
}

void TSQLEditForm::ExecuteBtnClick()
{
    if (m_running)
        return;
    // The last run has delivered its end, and its thread stops right after
    // that: a click in between must run, not be dropped.
    while (m_query->ThreadIsRunning())
        QThread::yieldCurrentThread();
    takeText();
    ResultGrid->clear();
    ResultGrid->setRowCount(0);
    ResultGrid->setColumnCount(0);
    m_rows = 0;
    m_failed = false;
    m_lastErrorCode = 0;
    StatusLabel->setText(QStringLiteral("Executing..."));
    showRunning(true);
    try {
        m_query->Execute();
    } catch (const EAccessError &e) {
        m_failed = true;
        StatusLabel->setText(e.Message());
        showRunning(false);
    }
}

void TSQLEditForm::BreakBtnClick()
{
    if (!m_query->ThreadIsRunning())
        return;
    StatusLabel->setText(QStringLiteral("Breaking..."));
    m_query->BreakThread();
}

void TSQLEditForm::VariablesBtnClick()
{
    if (m_running)
        return;
    takeText();
    TVariablesForm form(m_query.get(), this);
    form.setWindowTitle(QStringLiteral("Variables"));
    EditVariables(form);
}

void TSQLEditForm::done(int result)
{
    // Leaving never leaves a statement running behind the window.
    if (m_query->ThreadIsRunning())
        m_query->BreakThread();
    if (result == QDialog::Accepted)
        takeText();
    QDialog::done(result);
}

} // namespace orvix
