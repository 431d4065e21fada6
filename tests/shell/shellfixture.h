#pragma once
// A main window and preferences form over a settings file in a temporary
// directory, with scripted questions, messages and logon dialogs.

#include "shell/settingsstore.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"

#include "orvix/access/oraclelogon.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace shelltest {

// Answers the logon dialog from a queue; an empty queue cancels.
class ScriptedPrompter : public orvix::TLogonPrompter {
public:
    QList<orvix::LogonFields> answers;
    QList<orvix::LogonFields> shown; // what the dialog showed each time
    QList<int> options;
    QList<int> dropDownCounts;
    QStringList messages;

    bool showLogon(const orvix::LogonFormSetup &setup, orvix::LogonFields &fields) override
    {
        shown << fields;
        options << setup.options;
        dropDownCounts << setup.aliasDropDownCount;
        if (answers.isEmpty())
            return false;
        fields = answers.takeFirst();
        return true;
    }
    bool confirm(const QString &, const QString &) override { return false; }
    void showMessage(const QString &text) override { messages << text; }
    bool askNewPassword(const QString &, QString &, QString &) override { return false; }
};

struct Shell {
    QTemporaryDir dir;
    QString storeFile;
    std::unique_ptr<TMF> mf;
    TPrfs *prfs = nullptr;
    ScriptedPrompter prompter;
    QStringList messages;
    QStringList questions;
    bool answerYes = false;
    int terminated = 0;

    explicit Shell(const std::function<void(orvix::SettingsStore &)> &prepare = {})
    {
        storeFile = dir.filePath(QStringLiteral("orvix.ini"));
        if (prepare) {
            orvix::SettingsStore store(storeFile);
            prepare(store);
            store.Flush();
        }
        open();
    }

    void open()
    {
        mf = std::make_unique<TMF>(storeFile);
        prfs = new TPrfs(mf->Store(), mf.get());
        mf->setPrfs(prfs);
        prfs->OracleLogon1.Prompter = &prompter;
        prfs->OracleLogon1.SettingsFactory = [this] {
            return std::make_unique<QSettings>(storeFile, QSettings::IniFormat);
        };
        mf->AskYesNo = [this](const QString &q) {
            questions << q;
            return answerYes;
        };
        mf->ShowMessage = [this](const QString &m) { messages << m; };
        mf->Terminate = [this] { ++terminated; };
    }

    void reopen()
    {
        mf->close();
        mf.reset();
        open();
    }
};

} // namespace shelltest
