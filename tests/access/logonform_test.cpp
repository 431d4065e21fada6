// The logon form's layout modes, the history popup, and the whole logon
// dialog driven like a user would.
#include "tlogonform.h"

#include "orvix/access/logonhistory.h"
#include "orvix/access/oraclesession.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "dbtest.h"

using namespace orvix;

namespace {

// Runs f on the next modal widget or popup once it is shown; gives up
// after ten seconds or when *active turns false.
void whenModalShown(std::function<void(QWidget *)> f,
                    std::shared_ptr<bool> active = std::make_shared<bool>(true), int attempts = 200)
{
    QTimer::singleShot(50, [f, active, attempts] {
        if (!*active || attempts <= 0)
            return;
        QWidget *w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (w)
            f(w);
        else
            whenModalShown(f, active, attempts - 1);
    });
}

} // namespace

TEST(LogOnForm, LayoutModes)
{
    struct Case {
        int options;
        bool aliasBox, databasePanel, historyButton;
    };
    const QList<Case> cases = {
        {ldDatabase, false, true, false},
        {ldDatabase | ldDatabaseList, true, true, false},
        {ldDatabaseList, true, false, false},
        {ldDatabase | ldLogonHistory, false, true, true},
    };
    THistoryItems history;
    for (const Case &c : cases) {
        TLogOnForm form;
        LogonFormSetup setup;
        setup.options = c.options;
        setup.aliases = QStringList{"ALPHA", "BETA"};
        setup.aliasDropDownCount = 16;
        setup.history = &history;
        form.setupLogon(setup, {"scott", "tiger", "BETA"});
        EXPECT_EQ(form.windowTitle(), "Oracle Logon");
        EXPECT_EQ(form.AliasList->isVisibleTo(&form), c.aliasBox && c.databasePanel);
        EXPECT_EQ(form.DatabaseEdit->isVisibleTo(&form), !c.aliasBox && c.databasePanel);
        EXPECT_EQ(form.DatabasePanel->isVisibleTo(&form), c.databasePanel);
        EXPECT_EQ(form.HistoryBtn->isVisibleTo(&form), c.historyButton);
        EXPECT_FALSE(form.HistoryBtn->isEnabled()) << "empty history";
        EXPECT_EQ(form.HistoryBtn->toolTip(), "Logon history");
        EXPECT_EQ(form.fields().user, "scott");
        EXPECT_EQ(form.fields().database, "BETA");
        if (c.aliasBox) {
            EXPECT_EQ(form.AliasList->count(), 2);
            EXPECT_EQ(form.AliasList->maxVisibleItems(), 16);
        }
    }
    TLogOnForm form;
    EXPECT_EQ(form.UsernameLabel->text(), "Username");
    EXPECT_EQ(form.PasswordLabel->text(), "Password");
    EXPECT_EQ(form.DatabaseLabel->text(), "Database");
    EXPECT_EQ(form.OKBtn->text(), "OK");
    EXPECT_EQ(form.CancelBtn->text(), "Cancel");
}

TEST(LogOnForm, ChangePasswordMode)
{
    TLogOnForm form;
    form.setupChangePassword("Your password has expired");
    EXPECT_EQ(form.windowTitle(), "Your password has expired");
    EXPECT_EQ(form.UsernameLabel->text(), "New password");
    EXPECT_EQ(form.PasswordLabel->text(), "Verification");
    EXPECT_EQ(form.UsernameEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form.DatabasePanel->isVisibleTo(&form));
}

TEST(LogOnForm, HistoryPopupFillsTheFields)
{
    for (bool withPassword : {false, true}) {
        THistoryItems history;
        history.WithPassword = withPassword;
        history.add("scott", "tiger", "ORCL", true);
        history.add("system", "manager", "", true);
        TLogOnForm form;
        LogonFormSetup setup;
        setup.options = ldDatabase | ldLogonHistory;
        setup.history = &history;
        form.setupLogon(setup, {});
        EXPECT_TRUE(form.HistoryBtn->isEnabled());
        QStringList entries;
        whenModalShown([&](QWidget *w) {
            auto *menu = qobject_cast<QMenu *>(w);
            ASSERT_TRUE(menu);
            for (QAction *a : menu->actions())
                entries << a->text();
            menu->actions().at(1)->trigger();
            menu->close();
        });
        form.HistoryBtnClick();
        EXPECT_EQ(entries, (QStringList{"system", "scott@ORCL"}));
        EXPECT_EQ(form.UsernameEdit->text(), "scott");
        EXPECT_EQ(form.PasswordEdit->text(), withPassword ? "tiger" : "");
        EXPECT_EQ(form.DatabaseEdit->text(), "ORCL");
    }
}

TEST(LogOnForm, FocusGoesToThePasswordWhenAUserIsGiven)
{
    TLogOnForm form;
    LogonFormSetup setup;
    setup.options = ldDatabase;
    form.setupLogon(setup, {"scott", "", ""});
    form.show();
    form.activateWindow();
    form.FormActivate();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), form.PasswordEdit);
    form.setupLogon(setup, {"", "", ""});
    form.FormActivate();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), form.UsernameEdit);
}

TEST(LogOnDialog, WrongPasswordThenRightOne)
{
    orvix::test::TestInstance::ensure();
    installWidgetAccessUi();
    TOracleSession session;
    TOracleLogon logon;
    logon.Session = &session;
    logon.Retries = 3;
    logon.Options = ldDatabase | ldDatabaseList;
    QStringList seen;
    int pass = 0;
    auto active = std::make_shared<bool>(true);
    std::function<void(QWidget *)> drive = [&](QWidget *w) {
        if (auto *form = qobject_cast<TLogOnForm *>(w)) {
            seen << "form";
            if (pass >= 3) {
                form->CancelBtn->click(); // never leave a dialog open
            } else {
                form->UsernameEdit->setText("scott");
                form->PasswordEdit->setText(pass == 0 ? "wrong" : "TIGER");
                form->AliasList->setCurrentText(orvix::test::TestInstance::alias());
                form->OKBtn->click();
            }
            ++pass;
        } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            seen << box->text().left(9);
            box->accept();
        }
        whenModalShown(drive, active);
    };
    whenModalShown(drive, active);
    EXPECT_TRUE(logon.Execute());
    *active = false;
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ(seen, (QStringList{"form", "ORA-01017", "form"}));
}
