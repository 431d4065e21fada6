#include "shell/tdatasel.h"

#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/sqlscan.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace orvix;

TDataSEL::TDataSEL(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DataSEL"));
    setWindowTitle(QStringLiteral("Data Select Dialog"));
    Data1 = new TOracleDataSet(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    Data1->ReadBuffer = 100;
    Data1->QueryAllRecords = false;
    Data1->ReadOnly = true;
    Model = new TDataSetModel(Data1, this);

    Label1 = new QLabel(DefaultHeading, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setText(QStringLiteral("Click a column title to sort by that column."));
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(Model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    connect(DBGrid1->horizontalHeader(),
            &QHeaderView::sectionClicked,
            this,
            &TDataSEL::DBGrid1TitleClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
        if (m_pickMode && OKBtn->isEnabled())
            OKBtnClick();
    });
    // The first row is current as soon as there is one.
    connect(Model, &QAbstractItemModel::modelReset, this, [this] {
        if (Model->rowCount() > 0)
            DBGrid1->setCurrentIndex(Model->index(0, 0));
    });

    const auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    OKBtn = button(QStringLiteral("OK"), "OKBtn");
    OKBtn->setDefault(true);
    DescBtn = button(QStringLiteral("Desc"), "DescBtn");
    CloseBtn = button(QStringLiteral("Close"), "CloseBtn");
    EditorBtn = button(QStringLiteral("Goto Editor"), "EditorBtn");
    PrintBtn = button(QStringLiteral("Print"), "PrintBtn");
    // The describe window, the object editor and grid printing come later.
    for (QPushButton *b : {DescBtn, EditorBtn, PrintBtn})
        b->setToolTip(NotAvailable);
    connect(OKBtn, &QPushButton::clicked, this, &TDataSEL::OKBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(DescBtn, &QPushButton::clicked, this, [this] { done(ResultDesc); });
    connect(EditorBtn, &QPushButton::clicked, this, [this] { done(ResultEditor); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, &TDataSEL::Timer1Timer);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PrintBtn);
    buttons->addStretch(1);
    for (QPushButton *b : {OKBtn, DescBtn, EditorBtn, CloseBtn})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Label2);
    layout->addLayout(buttons);
    resize(560, 400);
}

TDataSEL::~TDataSEL() = default;

void TDataSEL::setButtonsEnabled(bool enabled)
{
    OKBtn->setEnabled(enabled);
    CloseBtn->setEnabled(enabled);
    // Not until their windows exist.
    DescBtn->setEnabled(false);
    EditorBtn->setEnabled(false);
    PrintBtn->setEnabled(false);
}

void TDataSEL::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Timer1->start();
}

void TDataSEL::Timer1Timer()
{
    Timer1->stop();
    setButtonsEnabled(false);
    if (!Data1->Active()) {
        Label1->setText(QueryingHeading);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        try {
            Data1->Open();
        } catch (...) {
            // Raised to the caller once the dialog is gone.
            m_openError = std::current_exception();
            Label1->setText(m_heading);
            reject();
            return;
        }
        Label1->setText(m_heading);
    }
    if (ApplyGridFont)
        ApplyGridFont(DBGrid1);
    setButtonsEnabled(true);
    DBGrid1->setFocus();
}

void TDataSEL::DBGrid1TitleClick(int column)
{
    if (!Data1->Active())
        return;
    const QString text = Data1->SQL.join(QLatin1Char('\n'));
    QString previous;
    sqlscan::replaceOrderBy(text, column + 1, false, &previous);
    // Again on a column sorted descending: ascending; otherwise descending
    // once some order was there, ascending when there was none.
    const QString descending = QStringLiteral("order by %1 desc").arg(column + 1);
    const bool desc = !previous.isEmpty() && previous.simplified() != descending;
    const QString sorted = sqlscan::replaceOrderBy(text, column + 1, desc);
    Data1->Close();
    Data1->SQL = sorted.split(QLatin1Char('\n'));
    try {
        Data1->Open();
    } catch (const EAccessError &error) {
        if (ShowError)
            ShowError(error.Message());
        // Back to the text that worked.
        Data1->SQL = text.split(QLatin1Char('\n'));
        try {
            Data1->Open();
        } catch (const EAccessError &) {
        }
    }
}

void TDataSEL::OKBtnClick()
{
    accept();
}

int TDataSEL::run(TOracleSession *session, const QString &sql, const QString &heading, bool pick)
{
    m_pickMode = pick;
    m_openError = nullptr;
    m_heading = heading.isEmpty() ? (pick ? DefaultHeading : ListHeading) : heading;
    Label1->setText(m_heading);
    OKBtn->setVisible(pick);
    DescBtn->setVisible(!pick);
    CloseBtn->setVisible(!pick);
    EditorBtn->setVisible(!pick);
    Data1->Close();
    Data1->setSession(session);
    Data1->SQL = sql.split(QLatin1Char('\n'));
    struct Cleanup {
        TOracleDataSet *data;
        ~Cleanup()
        {
            data->Close();
            data->DeleteVariables();
        }
    } cleanup{Data1};
    m_chosen = QVariant();
    const int result = exec();
    if (m_openError)
        std::rethrow_exception(std::exchange(m_openError, nullptr));
    if (result == QDialog::Accepted && Data1->Active() && Data1->FetchedCount() > 0 &&
        Data1->FieldCount() > 0) {
        const QModelIndex current = DBGrid1->currentIndex();
        m_chosen = Data1->Value(current.isValid() ? current.row() : 0, 0);
    }
    return result;
}

QVariant TDataSEL::PickValue(TOracleSession *session, const QString &sql, const QString &heading)
{
    if (run(session, sql, heading, true) != QDialog::Accepted)
        return QVariant();
    return m_chosen;
}

int TDataSEL::ListObjects(TOracleSession *session, const QString &sql, const QString &heading)
{
    return run(session, sql, heading, false);
}
