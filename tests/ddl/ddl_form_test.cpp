// The main window's "Extract DDL" command as a user drives it: pick SCOTT's
// tables, confirm the options, and find the script in a new worksheet or in
// the chosen file.
#include "dbtest.h"
#include "shellfixture.h"

#include "ddl/ddlrun.h"
#include "ddl/tddlextract.h"
#include "editor/colormemo.h"
#include "shell/radiogroup.h"
#include "worksheet/tsql_form.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using orvix::test::TestInstance;

namespace {

// Fixture: a shell logged on as SCOTT with a TDdlExtractRun whose prompts are callbacks that
// record what the run asks and answer from the fields below.
class DdlExtractCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestInstance::ensure();
        orvix::TOracleSession *main = shell.prfs->OracleSession1;
        main->LogonUsername = QStringLiteral("scott");
        main->LogonPassword = QStringLiteral("TIGER");
        main->LogonDatabase = TestInstance::alias();
        // LogOn needs the three logon fields set first; every test here queries SCOTT's schema
        // through this session.
        main->LogOn();
        // These are the names the User object type lists; the last test expects both of them.
        shell.mf->UserNames = QStringList{QStringLiteral("SCOTT"), QStringLiteral("SYSTEM")};
        shell.prfs->setDataSource(1); // SCOTT reads the ALL_ views
        run = std::make_unique<orvix::TDdlExtractRun>(*shell.mf);
        // Counts each time the options dialog would open and answers with acceptOptions, so a test
        // cancels by clearing that flag.
        run->AskOptions = [this] {
            ++optionsShown;
            return acceptOptions;
        };
        // Records the file name the run suggests and returns chosenFile, which stays empty unless
        // a test sets it.
        run->AskFileName = [this](const QString &suggested) {
            suggestedFile = suggested;
            return chosenFile;
        };
        run->ShowMessage = [this](const QString &m) { messages << m; };
    }

    // Preferences are replaced as a whole: read all values, change one, and write them all back.
    void setPreference(const QString &name, const QVariant &value)
    {
        orvix::PreferenceValues v = shell.prfs->values();
        v.set(name, value);
        shell.prfs->setValues(v);
    }

    shelltest::Shell shell;
    std::unique_ptr<orvix::TDdlExtractRun> run;
    // Stays 0 when the run skips the options step.
    int optionsShown = 0;
    bool acceptOptions = true;
    QString suggestedFile, chosenFile;
    QStringList messages;
};

TEST_F(DdlExtractCommand, ScriptOfTheChosenTablesGoesToANewWorksheet)
{
    // The names are passed DEPT first, and the script keeps that order: it begins with DEPT's
    // header and ends with EMP's.
    ASSERT_TRUE(run->Run(QStringLiteral("SCOTT"),
                         QStringLiteral("Table"),
                         {QStringLiteral("DEPT"), QStringLiteral("EMP")}));
    EXPECT_EQ(optionsShown, 1);
    ASSERT_NE(run->Worksheet, nullptr);
    // One run opens exactly one worksheet window.
    EXPECT_EQ(shell.mf->MdiArea->subWindowList().size(), 1);
    const QString text = run->Worksheet->ColorMemo1->toPlainText();
    EXPECT_TRUE(text.startsWith(QLatin1String("-- Begin DDL Extract of Table SCOTT.DEPT\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("\ncreate table SCOTT.EMP\n(\n")));
    // EMP's foreign key to DEPT comes as a separate add-constraint statement ended by a slash
    // line.
    EXPECT_TRUE(text.contains(QLatin1String("\n add Constraint FK_DEPTNO\n foreign key (DEPTNO)\n "
                                            "references SCOTT.DEPT\n ( DEPTNO )\n/\n")));
    EXPECT_TRUE(text.contains(QLatin1String("-- End DDL Extract of Table SCOTT.EMP\n")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The first status panel shows owner and count: two names passed gives "2 Table(s)".
    EXPECT_EQ(shell.mf->StatusPanel[0]->text(), QStringLiteral("SCOTT : 2 Table(s)"));
}

TEST_F(DdlExtractCommand, CancelledOptionsWriteNothing)
{
    // Declining the options makes Run return false before any worksheet is created.
    acceptOptions = false;
    EXPECT_FALSE(
        run->Run(QStringLiteral("SCOTT"), QStringLiteral("Table"), {QStringLiteral("EMP")}));
    EXPECT_EQ(run->Worksheet, nullptr);
    EXPECT_TRUE(shell.mf->MdiArea->subWindowList().isEmpty());
}

TEST_F(DdlExtractCommand, WriteDirectlyToFileReplacesTheFileAndOpensNoWorksheet)
{
    // With output to file on and the options prompt off, Run asks only for a file name.
    setPreference(QStringLiteral("Save DDL to File"), true);
    setPreference(QStringLiteral("Show Prefs"), false);
    QTemporaryDir dir;
    chosenFile = dir.filePath(QStringLiteral("scott.sql"));
    // Older content already in the file shows whether the run overwrites or appends.
    QFile old(chosenFile);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older script\n");
    old.close();
    ASSERT_TRUE(
        run->Run(QStringLiteral("SCOTT"), QStringLiteral("Table"), {QStringLiteral("SALGRADE")}));
    EXPECT_EQ(optionsShown, 0);
    // The suggestion is owner, then type, then ".SQL": "SCOTT" + "Table" + ".SQL".
    EXPECT_EQ(suggestedFile, QStringLiteral("SCOTTTable.SQL"));
    EXPECT_EQ(run->Worksheet, nullptr);
    EXPECT_TRUE(shell.mf->MdiArea->subWindowList().isEmpty());
    QFile written(chosenFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    // The file now starts with the extract header, so the older line is gone.
    EXPECT_TRUE(text.startsWith(QLatin1String("-- Begin DDL Extract of Table SCOTT.SALGRADE\n")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QLatin1String("\ndrop table SCOTT.SALGRADE cascade constraints\n/\n")));
}

TEST_F(DdlExtractCommand, AllModeIsUsedForOneRunOnly)
{
    // Index 1 on this preference group lasts one run; afterwards the group reads 0 again.
    shell.prfs->RadioGroup6->setItemIndex(1);
    ASSERT_TRUE(
        run->Run(QStringLiteral("SCOTT"), QStringLiteral("Table"), {QStringLiteral("EMP")}));
    EXPECT_EQ(shell.prfs->RadioGroup6->ItemIndex(), 0);
    EXPECT_TRUE(run->Worksheet->ColorMemo1->toPlainText().contains(
        QLatin1String("\ncreate table SCOTT.EMP\n")));
}

TEST_F(DdlExtractCommand, TheCommandListsTheOwnersObjectsOfTheChosenType)
{
    // Registers the command on the main window, after which its action is enabled.
    orvix::provideDdlExtract(*shell.mf);
    EXPECT_TRUE(shell.mf->action(QStringLiteral("ExtractDDL1"))->isEnabled());
    // The chooser opens on the session's owner and on type Table, and lists that owner's tables.
    orvix::TDDLExtract choose(*shell.mf);
    EXPECT_EQ(choose.Owner(), QStringLiteral("SCOTT"));
    EXPECT_EQ(choose.ObjectType(), QStringLiteral("Table"));
    QStringList listed;
    for (int i = 0; i < choose.ListBox1->count(); ++i)
        listed << choose.ListBox1->item(i)->text();
    EXPECT_TRUE(listed.contains(QStringLiteral("EMP")));
    EXPECT_TRUE(listed.contains(QStringLiteral("DEPT")));
    // Changing the type refills the list, and nothing is selected after the refill.
    choose.ComboBox2->setCurrentText(QStringLiteral("Constraint"));
    bool pk = false;
    for (int i = 0; i < choose.ListBox1->count(); ++i)
        pk = pk || choose.ListBox1->item(i)->text() == QLatin1String("PK_EMP");
    EXPECT_TRUE(pk);
    EXPECT_TRUE(choose.SelectedNames().isEmpty());
    // The User type lists the names put in UserNames during SetUp.
    choose.ComboBox2->setCurrentText(QStringLiteral("User"));
    listed.clear();
    for (int i = 0; i < choose.ListBox1->count(); ++i)
        listed << choose.ListBox1->item(i)->text();
    EXPECT_TRUE(listed.contains(QStringLiteral("SCOTT"))) << listed.join(' ').toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("SYSTEM")));
}

} // namespace
