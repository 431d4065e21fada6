#include "tlogonform.h"

#include "orvix/access/logonhistory.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvix {

TLogOnForm::TLogOnForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LogOnForm"));
    setWindowTitle(QStringLiteral("Oracle Logon"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    UsernameLabel = new QLabel(QStringLiteral("Username"), this);
    PasswordLabel = new QLabel(QStringLiteral("Password"), this);
    UsernameEdit = new QLineEdit(this);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    HistoryBtn = new QToolButton(this);
    HistoryBtn->setText(QStringLiteral("..."));
    HistoryBtn->setToolTip(QStringLiteral("Logon history"));
    HistoryBtn->setVisible(false);
    grid->addWidget(UsernameLabel, 0, 0);
    grid->addWidget(UsernameEdit, 0, 1);
    grid->addWidget(HistoryBtn, 0, 2);
    grid->addWidget(PasswordLabel, 1, 0);
    grid->addWidget(PasswordEdit, 1, 1);
    layout->addLayout(grid);

    DatabasePanel = new QWidget(this);
    auto *databaseLayout = new QGridLayout(DatabasePanel);
    databaseLayout->setContentsMargins(0, 0, 0, 0);
    DatabaseLabel = new QLabel(QStringLiteral("Database"), DatabasePanel);
    DatabaseEdit = new QLineEdit(DatabasePanel);
    AliasList = new QComboBox(DatabasePanel);
    AliasList->setEditable(true);
    AliasList->setVisible(false);
    databaseLayout->addWidget(DatabaseLabel, 0, 0);
    databaseLayout->addWidget(DatabaseEdit, 0, 1);
    databaseLayout->addWidget(AliasList, 0, 1);
    databaseLayout->setColumnStretch(1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(DatabasePanel);

    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    OKBtn->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    UsernameLabel->setObjectName(QStringLiteral("UsernameLabel"));
    PasswordLabel->setObjectName(QStringLiteral("PasswordLabel"));
    DatabaseLabel->setObjectName(QStringLiteral("DatabaseLabel"));
    UsernameEdit->setObjectName(QStringLiteral("UsernameEdit"));
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    DatabaseEdit->setObjectName(QStringLiteral("DatabaseEdit"));
    AliasList->setObjectName(QStringLiteral("AliasList"));
    HistoryBtn->setObjectName(QStringLiteral("HistoryBtn"));
    DatabasePanel->setObjectName(QStringLiteral("DatabasePanel"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HistoryBtn, &QToolButton::clicked, this, &TLogOnForm::HistoryBtnClick);
    setMinimumWidth(320);
}

void TLogOnForm::setupLogon(const LogonFormSetup &setup, const LogonFields &fields)
{
    m_history = setup.history;
    m_aliasMode = setup.options & ldDatabaseList;
    AliasList->setVisible(m_aliasMode);
    DatabaseEdit->setVisible(!m_aliasMode);
    if (m_aliasMode) {
        AliasList->clear();
        AliasList->addItems(setup.aliases);
        AliasList->setMaxVisibleItems(std::max(1, setup.aliasDropDownCount));
        AliasList->setCurrentText(fields.database);
    }
    const bool withHistory = setup.options & ldLogonHistory;
    HistoryBtn->setVisible(withHistory);
    HistoryBtn->setEnabled(withHistory && m_history && m_history->count() > 0);
    DatabasePanel->setVisible(setup.options & ldDatabase);
    UsernameEdit->setText(fields.user);
    PasswordEdit->setText(fields.password);
    DatabaseEdit->setText(fields.database);
    adjustSize();
}

void TLogOnForm::setupChangePassword(const QString &title)
{
    setWindowTitle(title);
    UsernameLabel->setText(QStringLiteral("New password"));
    PasswordLabel->setText(QStringLiteral("Verification"));
    UsernameEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    UsernameEdit->clear();
    PasswordEdit->clear();
    DatabasePanel->setVisible(false);
    HistoryBtn->setVisible(false);
    adjustSize();
}

LogonFields TLogOnForm::fields() const
{
    return {UsernameEdit->text(), PasswordEdit->text(),
            m_aliasMode ? AliasList->currentText() : DatabaseEdit->text()};
}

void TLogOnForm::HistoryBtnClick()
{
    if (!m_history)
        return;
    QMenu menu(this);
    for (int i = 0; i < m_history->count(); ++i) {
        const THistoryItem item = m_history->at(i);
        QString text = item.UserName;
        if (!item.Database.isEmpty())
            text += QLatin1Char('@') + item.Database;
        QAction *action = menu.addAction(text);
        connect(action, &QAction::triggered, this, [this, item] {
            UsernameEdit->setText(item.UserName);
            PasswordEdit->setText(m_history->WithPassword ? item.Password : QString());
            if (m_aliasMode)
                AliasList->setCurrentText(item.Database);
            else
                DatabaseEdit->setText(item.Database);
        });
    }
    menu.exec(HistoryBtn->mapToGlobal(QPoint(0, HistoryBtn->height())));
}

void TLogOnForm::FormActivate()
{
    if (!UsernameEdit->text().isEmpty() && UsernameEdit->echoMode() == QLineEdit::Normal)
        PasswordEdit->setFocus();
    else
        UsernameEdit->setFocus();
}

void TLogOnForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, &TLogOnForm::FormActivate);
}

bool TWidgetLogonPrompter::showLogon(const LogonFormSetup &setup, LogonFields &fields)
{
    TLogOnForm form(QApplication::activeWindow());
    form.setupLogon(setup, fields);
    if (form.exec() != QDialog::Accepted)
        return false;
    fields = form.fields();
    return true;
}

bool TWidgetLogonPrompter::confirm(const QString &caption, const QString &text)
{
    return QMessageBox::question(QApplication::activeWindow(), caption, text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void TWidgetLogonPrompter::showMessage(const QString &text)
{
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
}

bool TWidgetLogonPrompter::askNewPassword(const QString &title, QString &newPassword, QString &verification)
{
    TLogOnForm form(QApplication::activeWindow());
    form.setupChangePassword(title);
    if (form.exec() != QDialog::Accepted)
        return false;
    newPassword = form.UsernameEdit->text();
    verification = form.PasswordEdit->text();
    return true;
}

void installWidgetAccessUi()
{
    TOracleLogon::defaultPrompter() = [] { return std::make_unique<TWidgetLogonPrompter>(); };
    TOracleSession::cursorHook() = [](int cursor) {
        if (!qApp || QThread::currentThread() != qApp->thread())
            return;
        // The SQL wait cursor (the main session's) leaves the pointer
        // usable: the windows keep repainting while its statements run.
        if (cursor == crSQLWait)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else if (cursor != 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    TOracleQuery::debugHook() = [](const QString &text) {
        if (qApp && QThread::currentThread() == qApp->thread())
            QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Debug"), text);
    };
}

} // namespace orvix
