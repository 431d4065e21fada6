// The schema browser as a user drives it on the embedded instance: opened by
// the main window's command on SCOTT's tables, filtered, searched, its menu
// for the selection, a table's DDL extracted, a report run and a drop with a
// scripted answer.
#include "dbtest.h"
#include "shellfixture.h"

#include "ddl/tddlextract.h"
#include "editor/colormemo.h"
#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "schema/tschema.h"
#include "shell/radiogroup.h"
#include "worksheet/tsql_form.h"

#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

using orvix::TSchemaForm;
using orvix::test::TestInstance;

namespace {

// Reads column 0 of every row in the browser's object list model, in display order.
QStringList listed(const TSchemaForm &f)
{
    QStringList names;
    const QAbstractItemModel *m = f.UserSchemas->model();
    for (int i = 0; i < m->rowCount(); ++i)
        names << m->index(i, 0).data().toString();
    return names;
}

// Each test gets a fresh shell whose main session is logged on as scott. The test gives the main
// window its known user names and registers the schema browser command before any form is opened.
class SchemaBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestInstance::ensure();
        orvix::TOracleSession *main = shell.prfs->OracleSession1;
        main->LogonUsername = QStringLiteral("scott");
        main->LogonPassword = QStringLiteral("TIGER");
        main->LogonDatabase = TestInstance::alias();
        main->LogOn();
        // The user box later shows these two names followed by PUBLIC, three entries in all.
        shell.mf->UserNames = QStringList{QStringLiteral("SCOTT"), QStringLiteral("SYSTEM")};
        shell.mf->UserIds = QList<int>{54, 5};
        shell.prfs->setDataSource(1); // SCOTT reads the ALL_ views
        // Registers the main window's command. open() expects it to be enabled.
        orvix::provideSchemaBrowser(*shell.mf);
    }

    // Triggers the main window's command and takes the newest MDI sub-window as the browser.
    // Returns null if no window opened or if it is not a schema form. The form's dialogs are then
    // replaced as in the other fixture: answers are consumed in order and become "No" once used
    // up.
    TSchemaForm *open()
    {
        QAction *explore = shell.mf->action(QStringLiteral("SchemaWindow1"));
        EXPECT_TRUE(explore->isEnabled());
        explore->trigger();
        const auto subs = shell.mf->MdiArea->subWindowList();
        if (subs.isEmpty())
            return nullptr;
        auto *f = qobject_cast<TSchemaForm *>(subs.last()->widget());
        if (f) {
            f->AskYesNo = [this](const QString &q) {
                questions << q;
                return answers.isEmpty() ? false : answers.takeFirst();
            };
            f->ShowMessage = [this](const QString &m) { messages << m; };
            f->AskText = [this](const QString &, const QString &, const QString &, bool) {
                return texts.isEmpty() ? QString() : texts.takeFirst();
            };
            // Each DDL extraction run has its options dialog accepted and its messages dropped, so
            // Extract DDL needs no interaction.
            f->PrepareExtract = [](orvix::TDdlExtractRun &run) {
                run.AskOptions = [] { return true; };
                run.ShowMessage = [](const QString &) {};
            };
        }
        return f;
    }

    void select(TSchemaForm &f, const QStringList &names) { f.SelectRows(names); }

    shelltest::Shell shell;
    QList<bool> answers;
    QStringList questions, messages, texts;
};

TEST_F(SchemaBrowser, OpensOnScottsTablesFiltersExtractsAndRunsAReport)
{
    TSchemaForm *f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Schemas Available to SCOTT"));
    EXPECT_EQ(f->UserBox->count(), 3);
    EXPECT_EQ(f->UserBox->itemText(2), QStringLiteral("PUBLIC"));
    EXPECT_EQ(f->ObjectType(), QStringLiteral("Table"));
    EXPECT_EQ(listed(*f),
              (QStringList{QStringLiteral("BONUS"),
                           QStringLiteral("DEPT"),
                           QStringLiteral("EMP"),
                           QStringLiteral("SALGRADE")}));
    // The status line reads owner, count and type, e.g. 4 tables for SCOTT.
    EXPECT_EQ(f->StatusBar1->currentMessage(), QStringLiteral("SCOTT : 4 Table(s)"));

    texts = {QStringLiteral("e%"),
             QStringLiteral("E%")}; // asked each time a pattern filter is chosen
    // The lower-case "e%" still lists EMP. The next choice, NotLike, consumes "E%" and leaves the
    // other three.
    f->RadioGroup2->setItemIndex(orvix::schema::Like);
    EXPECT_EQ(listed(*f), QStringList{QStringLiteral("EMP")});
    f->RadioGroup2->setItemIndex(orvix::schema::NotLike);
    EXPECT_EQ(
        listed(*f),
        (QStringList{QStringLiteral("BONUS"), QStringLiteral("DEPT"), QStringLiteral("SALGRADE")}));
    // Descending order applies on top of the NotLike filter still in force.
    f->RadioGroup1->setItemIndex(1); // descending
    EXPECT_EQ(
        listed(*f),
        (QStringList{QStringLiteral("SALGRADE"), QStringLiteral("DEPT"), QStringLiteral("BONUS")}));
    // Filter and order are reset, so the later commands work from the full ascending list.
    f->RadioGroup2->setItemIndex(orvix::schema::All);
    f->RadioGroup1->setItemIndex(0);

    select(*f, {QStringLiteral("EMP")});
    f->RunCommand(QStringLiteral("&Extract DDL"));
    ASSERT_NE(f->LastWorksheet, nullptr);
    const QString ddl = f->LastWorksheet->ColorMemo1->toPlainText();
    // The extracted DDL lands in the worksheet the command opened, and it names the table with its
    // owner.
    EXPECT_TRUE(ddl.contains(QLatin1String("\ncreate table SCOTT.EMP\n(\n"))) << ddl.toStdString();

    // Switching the type to User lists user names instead of tables.
    f->SchemaBox->setCurrentText(QStringLiteral("User"));
    EXPECT_TRUE(listed(*f).contains(QStringLiteral("SCOTT")));
    select(*f, {QStringLiteral("SCOTT")});
    f->RunCommand(QStringLiteral("List Object Coun&ts"));
    ASSERT_NE(f->LastWorksheet, nullptr);
    // The report's SQL is put into a new worksheet and run there. It reads ALL_OBJECTS because
    // data source 1 was chosen in SetUp.
    EXPECT_EQ(
        f->LastWorksheet->ColorMemo1->toPlainText(),
        QStringLiteral("select   OBJECT_TYPE, count(OWNER) OBJECT_COUNT\nfrom     ALL_OBJECTS\n"
                       "where    OWNER = 'SCOTT'\ngroup by OBJECT_TYPE"));
    orvix::TDataSetModel *model = f->LastWorksheet->DataSource1;
    ASSERT_GE(model->rowCount(), 2); // tables and indexes at least
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SchemaBrowser, MenuOffersTheSelectionsCommandsAndMarksMissingWindows)
{
    TSchemaForm *f = open();
    ASSERT_NE(f, nullptr);
    select(*f, {QStringLiteral("EMP")});
    // Prepares the menu for the current selection, as opening the popup would.
    f->Popup1Popup();
    EXPECT_TRUE(f->command(QStringLiteral("&Drop"))->isVisible());
    EXPECT_TRUE(f->command(QStringLiteral("&Drop"))->isEnabled());
    EXPECT_TRUE(f->command(QStringLiteral("&Extract DDL"))->isEnabled());
    QAction *describe = f->command(QStringLiteral("Des&cribe"));
    EXPECT_TRUE(describe->isVisible());
    EXPECT_FALSE(describe->isEnabled());
    // A command with no window yet stays visible but disabled, with a tooltip that says so.
    EXPECT_EQ(describe->toolTip(), QStringLiteral("Not available yet"));
    EXPECT_FALSE(f->command(QStringLiteral("&Compile"))->isVisible());
    EXPECT_EQ(f->command(QStringLiteral("E&xport Data..."))->text(),
              QStringLiteral("Export Table Data"));

    select(*f, {QStringLiteral("EMP"), QStringLiteral("DEPT")});
    f->Popup1Popup();
    // With two names selected, the menu's first entry is a header giving the count.
    EXPECT_TRUE(f->Popup1->actions().first()->text() == QStringLiteral("2 Selected"));
    EXPECT_FALSE(f->command(QStringLiteral("Cop&y Locally"))->isVisible());
    EXPECT_TRUE(f->command(QStringLiteral("&Truncate Table (s)"))->isVisible());

    // For PUBLIC, the type box is cut down to the two types that owner can hold.
    f->UserBox->setCurrentText(QStringLiteral("PUBLIC"));
    QStringList types;
    for (int i = 0; i < f->SchemaBox->count(); ++i)
        types << f->SchemaBox->itemText(i);
    EXPECT_EQ(types, (QStringList{QStringLiteral("Database Link"), QStringLiteral("Synonym")}));
}

TEST_F(SchemaBrowser, TypingSearchesTheListAndTheStatusLineComesBack)
{
    TSchemaForm *f = open();
    ASSERT_NE(f, nullptr);
    // The form is shown so that key clicks reach the list view.
    f->show();
    QTest::keyClick(f->UserSchemas, Qt::Key_D);
    EXPECT_EQ(f->StatusBar1->currentMessage(), QStringLiteral("Searching for D"));
    EXPECT_EQ(f->UserSchemas->currentIndex().data().toString(), QStringLiteral("DEPT"));
    QTest::keyClick(f->UserSchemas, Qt::Key_S);
    QTest::keyClick(f->UserSchemas, Qt::Key_A); // a new search after no pause: "DSA" finds nothing
    EXPECT_EQ(f->StatusBar1->currentMessage(), QStringLiteral("Searching for DSA"));
    // Waiting longer than the search pause makes the next key start a new search, so "S" alone
    // then finds SALGRADE.
    QTest::qWait(1400);
    QTest::keyClick(f->UserSchemas, Qt::Key_S);
    EXPECT_EQ(f->UserSchemas->currentIndex().data().toString(), QStringLiteral("SALGRADE"));
    EXPECT_EQ(f->SelectedNames(), QStringList{QStringLiteral("SALGRADE")});
    // Once the search ends, the status line returns to the count within three seconds.
    QTRY_COMPARE_WITH_TIMEOUT(
        f->StatusBar1->currentMessage(), QStringLiteral("SCOTT : 4 Table(s)"), 3000);
}

TEST_F(SchemaBrowser, DropAsksAndTheListFollowsAndDisabledTriggersAreGreen)
{
    // The table and the disabled trigger are created through a separate session before the browser
    // opens, so its first list already holds them.
    auto scott = TestInstance::logOn();
    scott->ExecSQL(QStringLiteral("create table br_drop (x number)"));
    scott->ExecSQL(QStringLiteral(
        "create or replace trigger br_trg before insert on br_drop for each row begin "
        "null; end;"));
    scott->ExecSQL(QStringLiteral("alter trigger br_trg disable"));
    TSchemaForm *f = open();
    ASSERT_NE(f, nullptr);

    f->SchemaBox->setCurrentText(QStringLiteral("Trigger"));
    ASSERT_EQ(listed(*f), QStringList{QStringLiteral("BR_TRG")});
    // The disabled trigger is drawn in green, RGB 0, 128, 0.
    EXPECT_EQ(f->UserSchemas->model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(0, 128, 0));

    f->SchemaBox->setCurrentText(QStringLiteral("Table"));
    select(*f, {QStringLiteral("BR_DROP")});
    answers = {false};
    f->RunCommand(QStringLiteral("&Drop"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Drop Aborted.")});
    EXPECT_TRUE(listed(*f).contains(QStringLiteral("BR_DROP")));
    answers = {true};
    messages.clear();
    f->RunCommand(QStringLiteral("&Drop"));
    EXPECT_FALSE(listed(*f).contains(QStringLiteral("BR_DROP")));
    // After the drop, the list reloads and the status line is back to four tables.
    EXPECT_EQ(f->StatusBar1->currentMessage(), QStringLiteral("SCOTT : 4 Table(s)"));
}

TEST_F(SchemaBrowser, TableReportsRunInANewWorksheetAndSubobjectsAreSelected)
{
    TSchemaForm *f = open();
    ASSERT_NE(f, nullptr);
    // Each report caption is paired with the minimum rows its worksheet must hold for EMP.
    const std::pair<const char *, int> reports[] = {{"Max Column Si&zes", 1},
                                                    {"&Row Statistics", 1},
                                                    {"&List Parent/Child Tables...", 1},
                                                    {"List All...", 2},
                                                    {"&Select * From", 14},
                                                    {"Ed&it Data", 14}};
    for (const auto &[caption, minimum] : reports) {
        select(*f, {QStringLiteral("EMP")});
        // LastWorksheet is cleared before each command, so a worksheet left by the previous report
        // cannot pass the check.
        f->LastWorksheet = nullptr;
        f->RunCommand(QString::fromLatin1(caption));
        ASSERT_NE(f->LastWorksheet, nullptr) << caption;
        EXPECT_GE(f->LastWorksheet->DataSource1->rowCount(), minimum)
            << caption << "\n"
            << f->LastWorksheet->ColorMemo1->toPlainText().toStdString();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    select(*f, {QStringLiteral("EMP")});
    // Indexes switches the browser to the Index type and selects EMP's index.
    f->command(QStringLiteral("&Indexes..."))->trigger();
    EXPECT_EQ(f->ObjectType(), QStringLiteral("Index"));
    EXPECT_EQ(f->SelectedNames(), QStringList{QStringLiteral("PK_EMP")});
}

TEST_F(SchemaBrowser, DoubleClickOpensTheObjectWithItsTable)
{
    TSchemaForm *f = open();
    ASSERT_NE(f, nullptr);
    QStringList opened;
    // Replaced so the arguments are captured instead of a window being opened.
    f->OpenObject = [&opened](const QString &owner,
                              const QString &name,
                              const QString &type,
                              const QString &table) { opened << owner << name << type << table; };
    f->SchemaBox->setCurrentText(QStringLiteral("Index"));
    select(*f, {QStringLiteral("PK_EMP")});
    // A double-click passes the owner, the name, the type in upper case and the index's table.
    f->UserSchemasDblClick();
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("SCOTT"),
                           QStringLiteral("PK_EMP"),
                           QStringLiteral("INDEX"),
                           QStringLiteral("EMP")}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST(SchemaBrowserStart, OpensOnTheTypeChosenForStartUpAndWithoutAListForAnUnknownUser)
{
    TestInstance::ensure();
    // The setting is written before the shell is built.
    shelltest::Shell shell([](orvix::SettingsStore &store) {
        store.writeInteger(QStringLiteral("Startup Schema"), 4); // "View"
    });
    orvix::TOracleSession *main = shell.prfs->OracleSession1;
    main->LogonUsername = QStringLiteral("scott");
    main->LogonPassword = QStringLiteral("TIGER");
    main->LogonDatabase = TestInstance::alias();
    main->LogOn();
    shell.prfs->setDataSource(1);
    shell.mf->UserNames = QStringList{QStringLiteral("SCOTT")};
    // openSchemaBrowser opens the form directly, without the main window's action.
    TSchemaForm *f = orvix::openSchemaBrowser(*shell.mf);
    EXPECT_EQ(f->ObjectType(), QStringLiteral("View"));
    EXPECT_EQ(f->StatusBar1->currentMessage(), QStringLiteral("SCOTT : 0 View(s)"));

    // With SYSTEM as the only known name, the form opens with "Users" in the user box and an empty
    // list.
    shell.mf->UserNames = QStringList{QStringLiteral("SYSTEM")};
    TSchemaForm *g = orvix::openSchemaBrowser(*shell.mf);
    EXPECT_EQ(g->UserBox->currentText(), QStringLiteral("Users"));
    EXPECT_EQ(g->UserSchemas->model()->rowCount(), 0);
}

} // namespace
