// The rebuild, storage and deallocation dialogs as a user fills them, and
// the commands behind them on SCOTT's objects: the script in a new worksheet,
// the deallocation run at once.
#include "dbtest.h"
#include "shellfixture.h"

#include "ddl/tstoragedialogs.h"
#include "editor/colormemo.h"
#include "shell/radiogroup.h"
#include "worksheet/tsql_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

using orvix::test::TestInstance;

namespace {

// A new index rebuild dialog asks for no change: every optional setting is empty and both flags
// are off.
TEST(StorageDialogs, IndexRebuildChoicesStartAtNoChange)
{
    orvix::TRIndForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Index Rebuild Script Options"));
    const orvix::ddl::IndexRebuildOptions o = form.Options();
    EXPECT_FALSE(o.unrecoverable || o.singleExtent);
    EXPECT_FALSE(o.tablespace || o.pctIncrease || o.maxExtents || o.initial || o.next || o.pctFree);
    // The pctfree spin box is enabled only while RadioGroup6 is on index 1, and its value then
    // becomes pctFree.
    EXPECT_FALSE(form.SpinEdit5->isEnabled());
    form.RadioGroup6->setItemIndex(1);
    EXPECT_TRUE(form.SpinEdit5->isEnabled());
    form.SpinEdit5->setValue(30);
    EXPECT_EQ(form.Options().pctFree, 30);
}

TEST(StorageDialogs, UnlimitedWritesTheLargestNumberAndUnitsSetTheStep)
{
    orvix::TRIndForm form;
    // Index 1 on RadioGroup3 makes maxExtents set; CheckBox3 starts checked, which gives the
    // largest number.
    form.RadioGroup3->setItemIndex(1);
    EXPECT_EQ(form.Options().maxExtents, 2147483645);
    form.CheckBox3->setChecked(false);
    // Unchecking CheckBox3 gives 121 here instead, and checking it again restores the largest
    // number.
    EXPECT_EQ(form.Options().maxExtents, 121);
    form.CheckBox3->setChecked(true);
    EXPECT_EQ(form.Options().maxExtents, 2147483645);

    // The size spin box steps by 2048 under the starting unit and by 1 once the unit is K.
    EXPECT_EQ(form.SpinEdit3->singleStep(), 2048);
    form.ComboBox1->setCurrentText(QStringLiteral("K"));
    EXPECT_EQ(form.SpinEdit3->singleStep(), 1);
    form.RadioGroup4->setItemIndex(1);
    form.SpinEdit3->setValue(64);
    // The initial size is read as a value and a unit kept apart: 64 and K here.
    ASSERT_TRUE(form.Options().initial);
    EXPECT_EQ(form.Options().initial->value, 64);
    EXPECT_EQ(form.Options().initial->unit, orvix::ddl::SizeUnit::K);
}

TEST(StorageDialogs, TablespacePickerFillsTheEdit)
{
    orvix::TRIndForm form;
    // The picker is a callback, so the test answers without a dialog; a non-empty answer fills
    // Edit1 and with it the tablespace option.
    form.PickTablespace = [] { return QStringLiteral("INDX"); };
    form.RadioGroup1->setItemIndex(1);
    form.SpeedButton1->click();
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("INDX"));
    EXPECT_EQ(form.Options().tablespace, QStringLiteral("INDX"));
    // An empty answer means nothing was chosen and must not clear the earlier pick.
    form.PickTablespace = [] { return QString(); }; // nothing chosen: the edit stays
    form.SpeedButton1->click();
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("INDX"));
}

TEST(StorageDialogs, SingleExtentGoesWithAMoveOnly)
{
    orvix::TRTblForm form;
    // A fresh table dialog chooses nothing, and single extent is disabled and unchecked until a
    // move is chosen.
    EXPECT_FALSE(form.CheckBox1->isEnabled());
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.Options().anyChosen());
    form.RadioGroup1->setItemIndex(1);
    // Choosing the move both enables and checks single extent.
    EXPECT_TRUE(form.CheckBox1->isEnabled());
    EXPECT_TRUE(form.CheckBox1->isChecked());
    form.Edit1->setText(QStringLiteral("tools"));
    // The tablespace name is upper-cased: "tools" becomes "TOOLS".
    EXPECT_EQ(form.Options().moveTo, QStringLiteral("TOOLS"));
    EXPECT_TRUE(form.Options().singleExtent);
    // Going back to index 0 clears the check and leaves moveTo empty.
    form.RadioGroup1->setItemIndex(0);
    EXPECT_FALSE(form.CheckBox1->isEnabled());
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.Options().moveTo);
}

TEST(StorageDialogs, DeallocateKeepsTenMegabytesWhenAsked)
{
    orvix::TDealloc form;
    // Keep is empty and its spin box disabled until RadioGroup1 is on index 1.
    EXPECT_FALSE(form.Options().keep);
    EXPECT_FALSE(form.SpinEdit1->isEnabled());
    form.RadioGroup1->setItemIndex(1);
    ASSERT_TRUE(form.Options().keep);
    // sizeText joins value and unit; the default keep amount prints as "10M".
    EXPECT_EQ(orvix::ddl::sizeText(form.Options().keep->value, form.Options().keep->unit),
              QStringLiteral("10M"));
}

// Fixture: a shell logged on as SCOTT, reading the ALL_ views, for commands that read and alter
// SCOTT's objects.
class StorageCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestInstance::ensure();
        orvix::TOracleSession *main = shell.prfs->OracleSession1;
        main->LogonUsername = QStringLiteral("scott");
        main->LogonPassword = QStringLiteral("TIGER");
        main->LogonDatabase = TestInstance::alias();
        main->LogOn();
        shell.prfs->setDataSource(1); // SCOTT reads the ALL_ views
    }
    shelltest::Shell shell;
};

TEST_F(StorageCommands, IndexRebuildScriptGoesToANewWorksheet)
{
    // The last argument runs the dialog: it receives the dialog, fills it as a user would, and
    // returns the result code that BuildStorageScript acts on.
    orvix::TSQL_Form *sheet = orvix::BuildStorageScript(*shell.mf,
                                                        QStringLiteral("Index"),
                                                        QStringLiteral("SCOTT"),
                                                        {QStringLiteral("PK_EMP")},
                                                        [](QDialog &d) {
                                                            // For type Index the dialog handed over is a
                                                            // TRIndForm; dynamic_cast on a reference throws
                                                            // std::bad_cast if it is anything else.
                                                            auto &form =
                                                                dynamic_cast<orvix::TRIndForm &>(d);
                                                            // CheckBox1 adds the Unrecoverable clause; the
                                                            // pctfree value of 5 is written right after the
                                                            // rebuild line, padded to a column.
                                                            form.CheckBox1->setChecked(true);
                                                            form.RadioGroup6->setItemIndex(1);
                                                            form.SpinEdit5->setValue(5);
                                                            return int(QDialog::Accepted);
                                                        });
    ASSERT_NE(sheet, nullptr);
    const QString text = sheet->ColorMemo1->toPlainText();
    EXPECT_TRUE(
        text.startsWith(QLatin1String("Alter Index SCOTT.PK_EMP Rebuild\npctfree      5\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("\nUnrecoverable\n/\n"))) << text.toStdString();
    // shell.messages collects the errors shown to the user; this run must show none.
    EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.join('\n').toStdString();
}

TEST_F(StorageCommands, TableScriptNeedsAChoiceAndOK)
{
    // Two answers that yield no script: a rejected dialog, and an accepted one with nothing
    // chosen.
    auto cancel = [](QDialog &) { return int(QDialog::Rejected); };
    auto nothing = [](QDialog &) { return int(QDialog::Accepted); };
    EXPECT_EQ(orvix::BuildStorageScript(*shell.mf,
                                        QStringLiteral("Table"),
                                        QStringLiteral("SCOTT"),
                                        {QStringLiteral("EMP")},
                                        cancel),
              nullptr);
    EXPECT_EQ(orvix::BuildStorageScript(*shell.mf,
                                        QStringLiteral("Table"),
                                        QStringLiteral("SCOTT"),
                                        {QStringLiteral("EMP")},
                                        nothing),
              nullptr);
    // Neither call opened a worksheet.
    EXPECT_TRUE(shell.mf->MdiArea->subWindowList().isEmpty());
    orvix::TSQL_Form *sheet =
        orvix::BuildStorageScript(*shell.mf,
                                  QStringLiteral("Table"),
                                  QStringLiteral("SCOTT"),
                                  {QStringLiteral("EMP"), QStringLiteral("DEPT")},
                                  [](QDialog &d) {
                                      // For type Table the dialog handed over is a TRTblForm.
                                      auto &form = dynamic_cast<orvix::TRTblForm &>(d);
                                      form.RadioGroup1->setItemIndex(1);
                                      form.Edit1->setText(QStringLiteral("TOOLS"));
                                      // Choosing the move checks single extent, so it is unchecked
                                      // here and only the Move clause is written.
                                      form.CheckBox1->setChecked(false);
                                      return int(QDialog::Accepted);
                                  });
    ASSERT_NE(sheet, nullptr);
    // One statement per table in the order the names were given, each ended by a slash line.
    EXPECT_EQ(sheet->ColorMemo1->toPlainText().toStdString(),
              "Alter Table SCOTT.EMP\nMove TableSpace TOOLS\n/\n"
              "Alter Table SCOTT.DEPT\nMove TableSpace TOOLS\n/\n");
}

TEST_F(StorageCommands, DeallocationRunsAtOnceAndSaysWhatItWorksOn)
{
    QStringList said;
    // Picks the keep option and accepts; used for both runs below.
    auto keep = [](QDialog &d) {
        dynamic_cast<orvix::TDealloc &>(d).RadioGroup1->setItemIndex(1);
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(orvix::DeallocateUnusedSpace(
        *shell.mf,
        QStringLiteral("Table"),
        QStringLiteral("SCOTT"),
        {QStringLiteral("EMP"), QStringLiteral("DEPT")},
        [&said](const QString &t) { said << t; },
        keep));
    // The progress callback receives one "Working on" line per table, in the order given.
    EXPECT_EQ(said,
              QStringList({QStringLiteral("Working on EMP"), QStringLiteral("Working on DEPT")}));
    // A failing statement stops the run and is shown.
    said.clear();
    // NO_SUCH comes first and its statement fails, so the run returns false and never reaches EMP.
    EXPECT_FALSE(orvix::DeallocateUnusedSpace(
        *shell.mf,
        QStringLiteral("Table"),
        QStringLiteral("SCOTT"),
        {QStringLiteral("NO_SUCH"), QStringLiteral("EMP")},
        [&said](const QString &t) { said << t; },
        keep));
    // Neither the failing name nor the EMP after it is reported.
    EXPECT_TRUE(said.isEmpty());
    // The failure is shown exactly once and carries the server's error code.
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_TRUE(shell.messages.front().contains(QLatin1String("ORA-00942")))
        << shell.messages.front().toStdString();
}

} // namespace
