// Start-up and reconnect against a fresh embedded instance: command-line
// logon, the logon dialog, banner and clock, captions, the user list with
// the switch to the ALL_ views, the start-up window and the spreadsheet
// export of a query.
#include "shellfixture.h"
#include "workbookreader.h"

#include "shell/radiogroup.h"
#include "shell/tdatasel.h"

#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"

#include "orvix/access/ociclient.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace orvix;
using shelltest::Shell;

namespace {

const QString Alias = QStringLiteral("SHELLDB");
// The demo accounts' passwords as the instance creates them.

class Startup : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir root;
        qputenv("ORVIX_DB_DIR", root.path().toLocal8Bit());
        qputenv("ORVIX_SID", "SHELLSID");
        QProcess tool;
        tool.start(QStringLiteral(ORVIX_DB_TOOL), {QStringLiteral("create"), Alias});
        tool.waitForFinished(180000);
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        ClientEnvironment environment;
        environment.arguments = QStringList{QStringLiteral("test"), QStringLiteral("OCIDLL=" ORVIX_DB_LIBRARY)};
        OciClient::instance().setEnvironment(environment);
    }

    static QStringList logon(const char *user, const char *password)
    {
        return {QString::fromLatin1(user), QString::fromLatin1(password), Alias};
    }
};

QString firstValue(TOracleSession &session, const char *sql)
{
    TOracleQuery q;
    q.setSession(&session);
    q.SQL << QString::fromLatin1(sql);
    q.Execute();
    return q.Eof() ? QString() : q.FieldAsString(0);
}

} // namespace

TEST_F(Startup, CommandLineLogonReadsTheConnectionFacts)
{
    Shell shell;
    ASSERT_TRUE(shell.mf->FormShow(logon("scott", "TIGER"))) << shell.messages.join('\n').toStdString();
    EXPECT_TRUE(shell.prompter.shown.isEmpty());
    EXPECT_TRUE(shell.prfs->OracleSession1->Connected());
    EXPECT_EQ(shell.mf->windowTitle(), QStringLiteral("Orvix : SCOTT Connected to SHELLDB"));
    EXPECT_EQ(shell.mf->ApplicationTitle, QStringLiteral("Orvix:SCOTT@SHELLDB"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Orvix:SCOTT@SHELLDB"));
    // SCOTT may read neither V$ view: the clock comes from dual, no banner.
    EXPECT_TRUE(shell.mf->Banner.isEmpty()) << shell.mf->Banner.toStdString();
    EXPECT_FALSE(shell.mf->Partitioning);
    ASSERT_TRUE(shell.mf->ClockOffsetMs);
    EXPECT_LT(std::abs(*shell.mf->ClockOffsetMs), 5000);
    EXPECT_TRUE(shell.mf->Timer1->isActive());
    EXPECT_EQ(shell.mf->Store().readString(QStringLiteral("Last User"), QString()), QStringLiteral("scott"));
    EXPECT_EQ(shell.mf->Store().readString(QStringLiteral("Last Connect"), QString()), Alias);
    // SCOTT may not read the DBA_ views: the list comes from the ALL_ views.
    EXPECT_EQ(shell.prfs->ViewPrefix(), QStringLiteral("ALL_"));
    EXPECT_EQ(shell.prfs->RadioGroup5->ItemIndex(), 1);
    EXPECT_TRUE(shell.mf->UserNames.contains(QStringLiteral("SCOTT"))) << shell.mf->UserNames.join(',').toStdString();
    EXPECT_EQ(shell.mf->UserIds.size(), shell.mf->UserNames.size());
    QStringList sorted = shell.mf->UserNames;
    sorted.sort();
    EXPECT_EQ(shell.mf->UserNames, sorted);
    EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.join('\n').toStdString();
    // The status bar runs.
    shell.mf->Timer1Timer();
    EXPECT_TRUE(shell.mf->StatusPanel[1]->text().startsWith(QLatin1String("Sysdate : ")));
    EXPECT_TRUE(shell.mf->StatusPanel[2]->text().startsWith(QLatin1String("Phys Mem Used : ")));
    EXPECT_TRUE(shell.mf->StatusPanel[3]->text().startsWith(QLatin1String("Tot Mem Used : ")));
}

TEST_F(Startup, ADbaUserKeepsTheDbaViews)
{
    Shell shell;
    ASSERT_TRUE(shell.mf->FormShow(logon("system", "MANAGER")));
    EXPECT_EQ(shell.prfs->ViewPrefix(), QStringLiteral("DBA_"));
    EXPECT_TRUE(shell.mf->UserNames.contains(QStringLiteral("SCOTT")));
    EXPECT_TRUE(shell.mf->Banner.startsWith(QLatin1String("Oracle8i"))) << shell.mf->Banner.toStdString();
    EXPECT_TRUE(shell.mf->Partitioning);
    ASSERT_TRUE(shell.mf->ClockOffsetMs);
    EXPECT_LT(std::abs(*shell.mf->ClockOffsetMs), 5000);
    EXPECT_EQ(shell.mf->windowTitle(), QStringLiteral("Orvix : SYSTEM Connected to SHELLDB"));
}

TEST_F(Startup, WithoutOptionAccessTheBannerComesFromTheVersionView)
{
    {
        TOracleSession sys;
        sys.LogonUsername = QStringLiteral("sys");
        sys.LogonPassword = QStringLiteral("CHANGE_ON_INSTALL");
        sys.LogonDatabase = Alias;
        sys.LogOn();
        for (const char *sql : {"create user BANNERONLY identified by BANNERONLY", "grant create session to BANNERONLY",
                                "grant select on sys.v_$version to BANNERONLY"}) {
            try {
                sys.ExecSQL(QString::fromLatin1(sql));
            } catch (const std::exception &e) {
                if (!QString::fromUtf8(e.what()).startsWith(QLatin1String("ORA-01920"))) // exists already
                    FAIL() << sql << ": " << e.what();
            }
        }
    }
    Shell shell;
    ASSERT_TRUE(shell.mf->FormShow(logon("banneronly", "BANNERONLY"))) << shell.messages.join('\n').toStdString();
    EXPECT_TRUE(shell.mf->Banner.startsWith(QLatin1String("Oracle8i"))) << shell.mf->Banner.toStdString();
    EXPECT_FALSE(shell.mf->Partitioning);
    EXPECT_TRUE(shell.mf->ClockOffsetMs.has_value());
}

TEST_F(Startup, WrongPasswordShowsTheMessageThenTheDialogFilledIn)
{
    Shell shell;
    shell.prompter.answers << LogonFields{QStringLiteral("scott"), QStringLiteral("TIGER"), Alias};
    ASSERT_TRUE(shell.mf->FormShow(logon("scott", "wrong")));
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_TRUE(shell.messages[0].startsWith(QLatin1String("ORA-01017"))) << shell.messages[0].toStdString();
    ASSERT_EQ(shell.prompter.shown.size(), 1);
    EXPECT_EQ(shell.prompter.shown[0].user, QStringLiteral("scott"));
    EXPECT_EQ(shell.prompter.shown[0].database, Alias);
    EXPECT_TRUE(shell.prompter.shown[0].password.isEmpty());
    EXPECT_TRUE(shell.prfs->OracleSession1->Connected());
}

TEST_F(Startup, ClientLibraryParameterAloneLeadsToTheDialog)
{
    Shell shell([](SettingsStore &s) {
        s.writeString(QStringLiteral("Last Connect"), Alias);
        s.writeString(QStringLiteral("Last User"), QStringLiteral("SCOTT"));
    });
    shell.prompter.answers << LogonFields{QStringLiteral("scott"), QStringLiteral("TIGER"), Alias};
    ASSERT_TRUE(shell.mf->FormShow({QStringLiteral("OciDll=" ORVIX_DB_LIBRARY)}));
    ASSERT_EQ(shell.prompter.shown.size(), 1);
    EXPECT_EQ(shell.prompter.shown[0].user, QStringLiteral("SCOTT"));
    EXPECT_EQ(shell.prompter.shown[0].database, Alias);
    EXPECT_TRUE(shell.prompter.shown[0].password.isEmpty());
    // The dialog offers the alias list and the history by default.
    EXPECT_EQ(shell.prompter.options[0], ldDatabase | ldDatabaseList | ldLogonHistory);
}

// The main logon: four tries in all, a long alias list; the main session it
// logs on takes calls from the windows' threads, shows the SQL wait cursor
// and finds out the width of the database's characters.
TEST_F(Startup, TheMainLogonGivesFourTriesOnAThreadSafeSession)
{
    Shell shell;
    for (int i = 0; i < 5; ++i)
        shell.prompter.answers << LogonFields{
            QStringLiteral("scott"), QStringLiteral("wrong"), Alias};
    EXPECT_FALSE(shell.mf->FormShow({}));
    EXPECT_EQ(shell.prompter.shown.size(), 4);
    EXPECT_EQ(shell.prompter.messages.size(), 4);
    EXPECT_EQ(shell.prompter.dropDownCounts.value(0), 16);
    TOracleSession *session = shell.prfs->OracleSession1;
    EXPECT_FALSE(session->Connected());
    EXPECT_TRUE(session->ThreadSafe());
    EXPECT_EQ(session->Cursor, crSQLWait);
    EXPECT_EQ(session->BytesPerCharacter, bcAutoDetect);

    shell.prompter.answers = {LogonFields{QStringLiteral("scott"), QStringLiteral("TIGER"), Alias}};
    ASSERT_TRUE(shell.mf->FormShow({}));
    EXPECT_EQ(session->bytesPerCharacter(),
              firstValue(*session, "select length(chr(2000000000)) from dual").toInt());
}

TEST_F(Startup, CancelledLogonEndsTheStart)
{
    Shell shell;
    EXPECT_FALSE(shell.mf->FormShow({}));
    EXPECT_FALSE(shell.prfs->OracleSession1->Connected());
    EXPECT_FALSE(shell.mf->Timer1->isActive());
}

TEST_F(Startup, TheChosenStartupWindowOpens)
{
    Shell shell([](SettingsStore &s) {
        s.writeString(QStringLiteral("Last Connect"), QString());
        s.writeInteger(QStringLiteral("Startup Window"), 3);
        s.writeBool(QStringLiteral("Hide Toolbar"), true);
    });
    QStringList opened;
    shell.mf->provideCommand(QStringLiteral("SQLWindow1"), [&] { opened << QStringLiteral("SQL"); });
    shell.mf->provideCommand(QStringLiteral("SchemaWindow1"), [&] { opened << QStringLiteral("Schemas"); });
    ASSERT_TRUE(shell.mf->FormShow(logon("scott", "TIGER")));
    EXPECT_EQ(opened, QStringList{"SQL"});
    EXPECT_EQ(shell.prfs->RadioGroup3->ItemIndex(), 3);
    EXPECT_TRUE(shell.mf->action(QStringLiteral("HideToolbar1"))->isChecked());
    EXPECT_TRUE(shell.mf->ToolBar1->isHidden());
}

TEST_F(Startup, NewDatabaseConnectionYesLogsOnAgain)
{
    Shell shell;
    ASSERT_TRUE(shell.mf->FormShow(logon("scott", "TIGER")));
    shell.mf->show();
    shell.mf->ToolButton1Click();
    shell.mf->ToolButton1Click();
    shell.answerYes = true;
    shell.prompter.answers << LogonFields{QStringLiteral("system"), QStringLiteral("MANAGER"), Alias};
    shell.mf->NewDatabaseConnection1Click();
    EXPECT_EQ(shell.mf->childCount(), 0);
    ASSERT_EQ(shell.prompter.shown.size(), 1);
    EXPECT_EQ(shell.prompter.shown[0].user, QStringLiteral("scott")); // "Last User"
    EXPECT_TRUE(shell.prompter.shown[0].password.isEmpty());
    EXPECT_TRUE(shell.prfs->OracleSession1->Connected());
    EXPECT_EQ(shell.mf->windowTitle(), QStringLiteral("Orvix : SYSTEM Connected to SHELLDB"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Orvix:SYSTEM@SHELLDB"));
    EXPECT_EQ(shell.mf->Store().readString(QStringLiteral("Last User"), QString()), QStringLiteral("system"));
    EXPECT_TRUE(shell.mf->Timer1->isActive());
    EXPECT_EQ(shell.terminated, 0);
}

TEST_F(Startup, QueryExportToASpreadsheet)
{
    Shell shell;
    ASSERT_TRUE(shell.mf->FormShow(logon("scott", "TIGER")));
    QStringList openedFiles;
    bool openWorks = true;
    shell.mf->OpenDocument = [&](const QString &path) {
        openedFiles << path;
        return openWorks;
    };
    TOracleQuery query;
    query.setSession(shell.prfs->OracleSession1);
    query.SQL = QStringList{
        QStringLiteral("select empno, ename, sal, hiredate, comm from emp order by empno")};
    query.Execute();
    EXPECT_TRUE(shell.mf->ExportQueryToSpreadsheet(QStringLiteral("EMP"), query));
    ASSERT_EQ(openedFiles.size(), 1);
    EXPECT_TRUE(openedFiles[0].endsWith(QLatin1String(".xlsx")));
    // Every cell of the sheet: the header, then each row's values (dates as
    // days of the spreadsheet calendar, a NULL as no cell at all).
    const workbooktest::Workbook wb = workbooktest::readWorkbook(openedFiles[0]);
    const QStringList expected{
        "EMPNO|ENAME|SAL|HIREDATE|COMM",
        "7369|SMITH|800|29572|",
        "7499|ALLEN|1600|29637|300",
        "7521|WARD|1250|29639|500",
        "7566|JONES|2975|29678|",
        "7654|MARTIN|1250|29857|1400",
        "7698|BLAKE|2850|29707|",
        "7782|CLARK|2450|29746|",
        "7788|SCOTT|3000|31886|",
        "7839|KING|5000|29907|",
        "7844|TURNER|1500|29837|0",
        "7876|ADAMS|1100|31920|",
        "7900|JAMES|950|29923|",
        "7902|FORD|3000|29923|",
        "7934|MILLER|1300|29974|",
    };
    QStringList sheet;
    for (auto row = wb.rows.cbegin(); row != wb.rows.cend(); ++row) {
        QStringList cells;
        for (const char *col : {"A", "B", "C", "D", "E"})
            cells << wb.text(row.key(), col);
        sheet << cells.join(QLatin1Char('|'));
        EXPECT_EQ(row.value().size(), cells.size() - cells.count(QString())) << row.key();
        // Numbers and dates are number cells, names shared strings.
        for (auto cell = row.value().cbegin(); cell != row.value().cend(); ++cell) {
            const bool text = row.key() == 1 || cell.key() == QLatin1String("B");
            EXPECT_EQ(cell.value().type, text ? QStringLiteral("s") : QString())
                << row.key() << cell.key().toStdString();
        }
    }
    EXPECT_EQ(sheet, expected);
    EXPECT_EQ(wb.rows.firstKey(), 1);
    EXPECT_EQ(wb.rows.lastKey(), 15);
    QFile::remove(openedFiles[0]);

    openWorks = false;
    query.Execute();
    EXPECT_FALSE(shell.mf->ExportQueryToSpreadsheet(QStringLiteral("EMP"), query));
    EXPECT_EQ(shell.messages.value(0), QStringLiteral("Excel could not be started."));
    QFile::remove(openedFiles.value(1));
}

// The row picker over the whole of ALL_OBJECTS: it shows the first screen
// while it queries, sorts by a click on a column title (ascending, then
// descending), and returns the first column of the row chosen with OK.
TEST_F(Startup, RowPickerSortsByATitleAndReturnsTheChosenValue)
{
    Shell shell;
    ASSERT_TRUE(shell.mf->FormShow(logon("scott", "TIGER")));
    TOracleSession *session = shell.prfs->OracleSession1;
    const auto scalar = [&](const QString &sql) {
        TOracleQuery q;
        q.setSession(session);
        q.SQL = QStringList{sql};
        q.Execute();
        return q.Field(0);
    };
    const int total = scalar(QStringLiteral("select count(*) from all_objects")).toInt();
    const QString first =
        scalar(QStringLiteral("select min(object_name) from all_objects")).toString();
    const QString last =
        scalar(QStringLiteral("select max(object_name) from all_objects")).toString();
    ASSERT_GT(total, 100);

    TDataSEL *dialog = shell.mf->DataSEL;
    QStringList headingsWhileQuerying;
    dialog->Data1->BeforeQuery = [&](TOracleDataSet *) {
        headingsWhileQuerying << dialog->Label1->text();
    };
    QHeaderView *header = dialog->DBGrid1->horizontalHeader();
    const auto clickTitle = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    const auto shownName = [&](int row) {
        return dialog->Model->data(dialog->Model->index(row, 1)).toString();
    };
    int phase = 0;
    QVariant expected;
    QStringList failures;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!dialog->isVisible() || !dialog->Data1->Active() || !dialog->OKBtn->isEnabled())
            return;
        switch (phase++) {
        case 0:
            // The first screen only: one array fetch, not the whole view.
            if (dialog->Model->rowCount() >= total)
                failures << QStringLiteral("read everything at once");
            if (dialog->Label1->text() != TDataSEL::DefaultHeading || !dialog->OKBtn->isVisible() ||
                dialog->DescBtn->isVisible())
                failures << QStringLiteral("pick mode not shown");
            clickTitle(1); // OBJECT_NAME
            break;
        case 1:
            if (shownName(0) != first || dialog->Data1->SQL.last() != QStringLiteral("order by 2"))
                failures << QStringLiteral("ascending: ") + shownName(0) + QLatin1Char('/') +
                                dialog->Data1->SQL.last();
            clickTitle(1);
            break;
        case 2:
            if (shownName(0) != last ||
                dialog->Data1->SQL.last() != QStringLiteral("order by 2 desc"))
                failures << QStringLiteral("descending: ") + shownName(0) + QLatin1Char('/') +
                                dialog->Data1->SQL.last();
            dialog->DBGrid1->setCurrentIndex(dialog->Model->index(1, 0));
            expected = dialog->Data1->Value(1, 0);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            break;
        default:
            break;
        }
    });
    driver.start();
    const QVariant chosen = shell.mf->PickValue(QStringLiteral("select * from all_objects"));
    driver.stop();
    EXPECT_EQ(failures, QStringList());
    EXPECT_EQ(phase, 3);
    ASSERT_TRUE(expected.isValid());
    EXPECT_EQ(chosen, expected);
    EXPECT_EQ(headingsWhileQuerying.value(0), TDataSEL::QueryingHeading);
    EXPECT_FALSE(dialog->Data1->Active());

    // Closed without a choice: nothing; variables declared by the caller go.
    dialog->Data1->DeclareVariable(QStringLiteral("d"), otInteger);
    dialog->Data1->SetVariable(QStringLiteral("d"), 10);
    QTimer::singleShot(200, dialog, &QDialog::reject);
    EXPECT_FALSE(shell.mf
                     ->PickValue(QStringLiteral("select ename from emp where deptno = :d"),
                                 QStringLiteral("Pick one"))
                     .isValid());
    EXPECT_EQ(dialog->Data1->VariableCount(), 0);
    // An error reaches the caller; the variables are gone all the same.
    dialog->Data1->DeclareVariable(QStringLiteral("d"), otInteger);
    EXPECT_THROW(shell.mf->PickValue(QStringLiteral("select nothing from nowhere where x = :d")),
                 std::exception);
    EXPECT_EQ(dialog->Data1->VariableCount(), 0);

    // List mode: Desc and Goto Editor wait for their windows.
    QTimer::singleShot(200, dialog, [&] {
        EXPECT_FALSE(dialog->OKBtn->isVisible());
        EXPECT_TRUE(dialog->DescBtn->isVisible());
        EXPECT_FALSE(dialog->DescBtn->isEnabled());
        EXPECT_EQ(dialog->EditorBtn->toolTip(), TDataSEL::NotAvailable);
        EXPECT_EQ(dialog->Label1->text(), TDataSEL::ListHeading);
        QTest::mouseClick(dialog->CloseBtn, Qt::LeftButton);
    });
    EXPECT_EQ(shell.mf->ListObjects(QStringLiteral(
                  "select owner, object_name name, object_type type from all_objects")),
              int(QDialog::Rejected));
}

TEST_F(Startup, ToggleSortReordersTheQuery)
{
    Shell shell;
    ASSERT_TRUE(shell.mf->FormShow(logon("scott", "TIGER")));
    TOracleQuery query;
    query.setSession(shell.prfs->OracleSession1);
    query.SQL = QStringList{QStringLiteral("select empno, ename from emp"), QStringLiteral("Order by 1")};
    query.Execute();
    EXPECT_EQ(query.FieldAsString(1), QStringLiteral("SMITH")); // empno 7369
    shell.mf->ToggleSort(query, 1, 2);
    EXPECT_EQ(query.SQL[1], QStringLiteral("Order by 2 Desc"));
    EXPECT_EQ(query.FieldAsString(1), QStringLiteral("WARD"));
    shell.mf->ToggleSort(query, 1, 2);
    EXPECT_EQ(query.SQL[1], QStringLiteral("Order by 2 Asc"));
    EXPECT_EQ(query.FieldAsString(1), QStringLiteral("ADAMS"));
}
