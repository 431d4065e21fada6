// The worksheet's result grid as a user drives it: column widths, locate,
// copies to the clipboard, a cell in a notes window, NOT NULL columns, the
// export through its options dialog, and the single record editor.
#include "dbtest.h"
#include "shellfixture.h"
#include "workbookreader.h"

#include "worksheet/tsql_form.h"
#include "worksheet/tsrecform.h"

#include "editor/colormemo.h"
#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "shell/preferences.h"
#include "shell/radiogroup.h"
#include "shell/tmemo_form.h"
#include "shell/tprfs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace orvix;
using orvix::test::TestInstance;

namespace {

// Runs one statement through a fresh query on the given session and returns the first column of
// the first row, or a null QVariant when the statement returns no row. The tests pass the second
// session here, so a value they read back has left the form's own transaction.
QVariant scalar(TOracleSession &s, const QString &sql)
{
    TOracleQuery q;
    q.setSession(&s);
    q.SQL = QStringList{sql};
    q.Execute();
    return q.Eof() ? QVariant() : q.Field(0);
}

// Reads the whole file as UTF-8. A file that cannot be opened gives "<unreadable>" rather than an
// empty string, so a missing file never passes a check that expects an empty one.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                       : QStringLiteral("<unreadable>");
}

// Drives a worksheet form on its own. `session` is the form's connection; `other` is a second
// logon used only to read what the form has committed.
class WorksheetGrid : public ::testing::Test {
protected:
    // Each test starts from a fresh ws_grid copied from emp, so it has 14 rows. Dropping a table
    // that does not exist raises EAccessError, which is ignored. ws_nn is only dropped here; the
    // test that needs it creates it.
    void SetUp() override
    {
        session = TestInstance::logOn();
        other = TestInstance::logOn();
        for (const char *table : {"ws_grid", "ws_nn"}) {
            try {
                session->ExecSQL(QStringLiteral("drop table ") + QLatin1String(table));
            } catch (const EAccessError &) {
            }
        }
        session->ExecSQL(QStringLiteral(
            "create table ws_grid (id number(9), name varchar2(20), hired date, x varchar2(2), "
            "note varchar2(300))"));
        session->ExecSQL(QStringLiteral("insert into ws_grid select empno, ename, hiredate, 'x', "
                                        "'note of ' || ename from emp"));
        // Committed so that `other` and the grid's queries see the rows.
        session->Commit();
        form = std::make_unique<TSQL_Form>(session.get());
        // The form's dialogs are replaced so nothing modal blocks the test. Each question is
        // recorded and answered yes.
        form->AskYesNo = [this](const QString &q) {
            questions << q;
            return true;
        };
        // Messages are only collected. run() fails on any that appear, so a test that expects one
        // must clear the list afterwards.
        form->ShowMessage = [this](const QString &m) { messages << m; };
        // Records "title/prompt" and answers with `typed`, which a test sets before it starts a
        // locate.
        form->AskText = [this](const QString &title, const QString &prompt, const QString &) {
            asked << title + QLatin1Char('/') + prompt;
            return typed;
        };
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Puts the statement in the editor and clicks the execute button. Any message, left over or
    // new, fails the caller at this point.
    void run(const QString &sql)
    {
        form->ColorMemo1->setPlainText(sql);
        form->BitBtn1->click();
        ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }

    // The model's display value at (row, column), as text.
    QString cell(int row, int column) const
    {
        return form->DataSource1->data(form->DataSource1->index(row, column)).toString();
    }

    // -1 when the grid has no current index.
    int currentRow() const { return form->DBGrid1->currentIndex().row(); }

    std::unique_ptr<TOracleSession> session, other;
    std::unique_ptr<TSQL_Form> form;
    QStringList questions, messages, asked;
    QString typed;
};

// The row numbers beside the rows stay readable whole as more rows arrive.
TEST_F(WorksheetGrid, RowNumbersFitAsMoreRowsArrive)
{
    // The cross join of three copies of emp has 2744 rows, and rownum stops it at 1200. The first
    // fetch delivers 500 of them, as the next check expects.
    run(QStringLiteral("select rownum n from emp a, emp b, emp c where rownum <= 1200"));
    QTableView *grid = form->DBGrid1;
    // Events are processed first so the header can resize. The widest row label is the row count
    // itself: "500" after the first fetch, "1200" after all fetches. Four digits need more room
    // than three.
    const auto fits = [&] {
        QCoreApplication::processEvents();
        const int rows = form->DataSource1->rowCount();
        const QString widest = QString::number(rows);
        return grid->verticalHeader()->width() >=
               grid->verticalHeader()->fontMetrics().horizontalAdvance(widest);
    };
    EXPECT_EQ(form->DataSource1->rowCount(), 500);
    EXPECT_TRUE(fits());
    // Fetches until the model reports nothing more, so every row is loaded.
    while (form->DataSource1->canFetchMore(QModelIndex()))
        form->DataSource1->fetchMore(QModelIndex());
    EXPECT_EQ(form->DataSource1->rowCount(), 1200);
    EXPECT_TRUE(fits());
}

TEST_F(WorksheetGrid, ColumnWidthModes)
{
    run(QStringLiteral("select id, name, hired, x from ws_grid order by id"));
    QTableView *grid = form->DBGrid1;
    // Picks a width mode by its text in the combo box. A text missing from the list would give
    // findText's -1.
    auto mode = [&](const char *text) {
        form->ComboBox3->setCurrentIndex(form->ComboBox3->findText(QLatin1String(text)));
    };
    mode("Field Name");
    // "Field Name" allows 8 px for each header character. "NAME" has 4, giving 32. "X" would give
    // 8, which is raised to the floor of 12.
    EXPECT_EQ(grid->columnWidth(0), 16); // 8 px a character of "ID"
    EXPECT_EQ(grid->columnWidth(1), 32);
    EXPECT_EQ(grid->columnWidth(3), 12); // "X" would be 8: never below 12
    mode("Minimum");
    EXPECT_EQ(grid->columnWidth(3), 12);

    // Data: 12 px a character of the longest text the cursor has been on;
    // a date with a value takes 108.
    mode("Data");
    // "Data" allows 12 px for each character of the longest value seen so far. SMITH has 5
    // characters, giving 60.
    EXPECT_EQ(grid->columnWidth(1), 60); // SMITH
    EXPECT_EQ(grid->columnWidth(2), 108);
    grid->setCurrentIndex(form->DataSource1->index(4, 1)); // MARTIN
    // Moving the cursor does not resize on its own. ComboBox3Change applies the current mode
    // again. MARTIN has 6 characters, giving 72.
    form->ComboBox3Change();
    EXPECT_EQ(grid->columnWidth(1), 72);
    grid->setCurrentIndex(form->DataSource1->index(0, 1));
    form->ComboBox3Change();
    EXPECT_EQ(grid->columnWidth(1), 72); // the longest seen stays

    // Field Def: the room the definition asks for, at least 108 for a date
    // with a value; Maximum takes the largest of the three.
    mode("Field Def");
    // NAME is varchar2(20), so its defined width must be wider than 19 zero digits.
    const int definition = grid->columnWidth(1);
    EXPECT_GT(definition, grid->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 19);
    EXPECT_GE(grid->columnWidth(2), 108);
    mode("Maximum");
    // "Maximum" must match the larger of the definition width and the 72 px measured from the
    // data. The 32 px from the header name is smaller than both.
    EXPECT_EQ(grid->columnWidth(1), std::max(definition, 72));

    // A new run starts the data widths afresh.
    run(QStringLiteral("select name from ws_grid where id = 7521"));
    mode("Field Def");
    mode("Data");
    // WARD has 4 characters at 12 px, giving 48. MARTIN's 72 from the earlier run is gone.
    EXPECT_EQ(grid->columnWidth(0), 48); // WARD
}

TEST_F(WorksheetGrid, LocateFindsAPrefixInAnyCaseBeyondTheFirstFetch)
{
    // 14 x 14 x 14 rows: more than one 500-row fetch.
    run(QStringLiteral("select a.name, b.id, c.id cid from ws_grid a, ws_grid b, ws_grid c "
                       "order by a.name, b.id, c.id"));
    // 14 × 14 × 14 = 2744 rows, of which only the first 500 are fetched.
    ASSERT_EQ(form->DataSource1->rowCount(), 500);
    // A title click chooses the column and pops up the menu. The menu is hidden so it does not
    // hold the test.
    form->DBGrid1TitleClick(0);
    form->PopupMenu1->hide();
    // Lower case on purpose: the match ignores case and compares a prefix.
    typed = QStringLiteral("wa");
    form->LocateValue1Click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Data Entry/Enter NAME to locate")});
    // In name order WARD is the 14th and last of emp's names. Each name owns 14 × 14 = 196 rows,
    // so the first WARD row is 13 × 196 = 2548. That lies far past the 500 rows fetched, so locate
    // has to fetch on.
    EXPECT_EQ(currentRow(), 13 * 14 * 14); // WARD sorts last
    EXPECT_EQ(cell(currentRow(), 0), QStringLiteral("WARD"));
    EXPECT_EQ(form->DBGrid1->currentIndex().column(), 0);

    typed = QStringLiteral("zz");
    // No name starts with "zz": the cursor stays on the WARD row and no message is shown.
    form->LocateValue1Click();
    EXPECT_EQ(currentRow(), 13 * 14 * 14);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(WorksheetGrid, CopiesTheWholeColumnOrTheSelectedRows)
{
    run(QStringLiteral("select id, name from ws_grid order by id"));
    form->DBGrid1TitleClick(1);
    form->PopupMenu1->hide();
    // Seeded with other text so a copy that never happens cannot pass by accident.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    form->CopyColumntoClipboard1Click();
    const QStringList names = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // One name per line, in id order: 7369 SMITH first and 7934 MILLER last.
    ASSERT_EQ(names.size(), 14);
    EXPECT_EQ(names.front(), QStringLiteral("SMITH"));
    EXPECT_EQ(names.back(), QStringLiteral("MILLER"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Finished copying data to clipboard.")});
    // Once the copy ends, the notice is hidden again and grid repainting is back on.
    EXPECT_FALSE(form->GridNotice->isVisible());
    EXPECT_TRUE(form->DBGrid1->updatesEnabled());
    messages.clear();

    // Multi-selection: Ctrl-clicks pick rows; only they are copied, in row order.
    form->TurnonGridMultiSelect1->trigger();
    ASSERT_TRUE(form->TurnonGridMultiSelect1->isChecked());
    QTableView *grid = form->DBGrid1;
    auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        const QRect r = grid->visualRect(form->DataSource1->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, r.center());
    };
    // A plain click on row 3 (JONES), then a Ctrl-click on row 1 (ALLEN), leaves just those two
    // rows selected.
    click(3, Qt::NoModifier);
    click(1, Qt::ControlModifier);
    form->DBGrid1TitleClick(1);
    form->PopupMenu1->hide();
    form->CopySelectedRowsinColumntoClipBoard1Click();
    // Copied in row order, not click order: row 1 ALLEN comes before row 3 JONES.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ALLEN\nJONES"));
    EXPECT_TRUE(messages.isEmpty());

    // Triggering the checked action again turns multi-selection off and restores single selection.
    form->TurnonGridMultiSelect1->trigger();
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(WorksheetGrid, DoubleClickShowsTheCellInANotesWindow)
{
    run(QStringLiteral("select id, note from ws_grid order by id"));
    // Row 1 in id order is ALLEN (7499), and column 1 is NOTE.
    const QRect r = form->DBGrid1->visualRect(form->DataSource1->index(1, 1));
    // As the system delivers a double click: a press first.
    QTest::mousePress(form->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseRelease(form->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(form->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    TMemo_form *memo = nullptr;
    // The last visible notes window found among the top-level widgets is the one checked.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<TMemo_form *>(w); m && m->isVisible())
            memo = m;
    ASSERT_NE(memo, nullptr);
    // The window is titled with the column name, holds the cell's text, and does not highlight it
    // as SQL.
    EXPECT_EQ(memo->windowTitle(), QStringLiteral("NOTE"));
    EXPECT_EQ(memo->text(), QStringLiteral("note of ALLEN"));
    EXPECT_FALSE(memo->highlighting());
    memo->close();
}

TEST_F(WorksheetGrid, NotNullColumnsNeedAValueUnlessIgnored)
{
    // NAME has a default but is also NOT NULL. rowid is selected so the model can post the new
    // rows.
    session->ExecSQL(QStringLiteral(
        "create table ws_nn (id number(9) not null, name varchar2(20) default 'DFLT' not null)"));
    run(QStringLiteral("select rowid, id, name from ws_nn"));
    TDataSetModel *model = form->DataSource1;
    ASSERT_TRUE(model->insertRows(0, 1));
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("1")));
    // Only ID is given, so the post is refused before it reaches the database and NAME is named in
    // the message.
    EXPECT_FALSE(model->submit());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Field 'NAME' must have a value")});
    messages.clear();
    // Drops the refused row so the next insert starts clean.
    model->revert();

    // Ignored: the row goes to the database, whose default fills the column.
    form->CheckBox1->click();
    ASSERT_TRUE(model->insertRows(0, 1));
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("2")));
    EXPECT_TRUE(model->submit()) << model->LastError().toStdString();
    // `other` can see the row, so the post was committed.
    EXPECT_EQ(scalar(*other, QStringLiteral("select name from ws_nn where id = 2")).toString(),
              QStringLiteral("DFLT"));

    // And stays so for the next run's rows.
    run(QStringLiteral("select rowid, id, name from ws_nn"));
    // The same model object is reused after the new run, and the checkbox still holds, so id 3
    // posts as well.
    ASSERT_TRUE(model->insertRows(0, 1));
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("3")));
    EXPECT_TRUE(model->submit()) << model->LastError().toStdString();
    // Two rows: id 2 and id 3. The refused id 1 never arrived.
    EXPECT_EQ(scalar(*other, QStringLiteral("select count(*) from ws_nn")).toInt(), 2);
}

// The export asks its options on the preferences' "Data Extract" page.
class WorksheetExport : public ::testing::Test {
protected:
    // Runs the whole shell: the main session logs on as scott, a worksheet is opened through its
    // menu action, and the test uses the first MDI window.
    void SetUp() override
    {
        TestInstance::ensure();
        TOracleSession *main = shell.prfs->OracleSession1;
        main->LogonUsername = QStringLiteral("scott");
        main->LogonPassword = QStringLiteral("TIGER");
        main->LogonDatabase = TestInstance::alias();
        main->LogOn();
        provideWorksheet(*shell.mf);
        shell.mf->action(QStringLiteral("SQLWindow1"))->trigger();
        form = qobject_cast<TSQL_Form *>(shell.mf->MdiArea->subWindowList().value(0)->widget());
        ASSERT_NE(form, nullptr);
        form->ShowMessage = [this](const QString &m) { messages << m; };
        // The dialog itself runs; the user's choices are made once it shows.
        form->ExecuteExportOptions = [this](TPrfs &prfs) {
            QTimer::singleShot(0, &prfs, [this, &prfs] {
                // Saves what the dialog showed before any change, and how many of its pages are
                // visible.
                presetAs = prfs.RadioGroup1->ItemIndex();
                presetTable = prfs.Edit1->text();
                visiblePages = 0;
                for (int i = 0; i < prfs.PageControl1->count(); ++i)
                    visiblePages += prfs.PageControl1->isTabVisible(i) ? 1 : 0;
                // Sets the test's choices and a comma delimiter. The save dialog is replaced so
                // that it records the proposed name and redirects the file into the temporary
                // directory. OK then closes the dialog.
                prfs.RadioGroup1->setItemIndex(exportAs);
                prfs.RadioGroup2->setItemIndex(destination);
                prfs.Edit3->setText(QStringLiteral(","));
                prfs.SaveDialog = [this](const QString &proposed) {
                    proposedName = proposed;
                    return dir.filePath(proposed);
                };
                prfs.OKBtn->click();
            });
            return prfs.ExecuteExportOptions();
        };
        // Redirects the PDF written in place of printing into the temporary directory.
        form->ChoosePdfFile = [this](const QString &proposed) { return dir.filePath(proposed); };
    }

    shelltest::Shell shell;
    TSQL_Form *form = nullptr;
    QTemporaryDir dir;
    QStringList messages;
    // Defaults are delimited text to a file. Tests change these before clicking export.
    int exportAs = eaDelimitedFields, destination = edFile;
    // -1 stays if the dialog never showed.
    int presetAs = -1, visiblePages = -1;
    QString presetTable, proposedName;
};

TEST_F(WorksheetExport, OptionsComeFromTheDataExtractPage)
{
    // Export before any query has run: refused with a message.
    form->BitBtn7->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Dataset must be active to export data.")});
    messages.clear();
    form->ColorMemo1->setPlainText(QStringLiteral("select empno, ename from emp order by empno"));
    form->BitBtn1->click();
    ASSERT_TRUE(messages.isEmpty());

    form->BitBtn7->click();
    // The dialog opens preset to fixed fields and table "n/a", with one page visible. The test
    // then switches it to delimited text.
    EXPECT_EQ(presetAs, int(eaFixedFields));
    EXPECT_EQ(presetTable, QStringLiteral("n/a"));
    EXPECT_EQ(visiblePages, 1);
    // "Data.sql" is proposed even for delimited text.
    EXPECT_EQ(proposedName, QStringLiteral("Data.sql"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Export Complete.")});
    const QStringList lines =
        readFile(dir.filePath(QStringLiteral("Data.sql"))).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("EMPNO,ENAME"));
    EXPECT_EQ(lines.value(14), QStringLiteral("7934,MILLER"));

    // The SQL Loader choice is not for a query's rows: it says so and the
    // file is left empty.
    messages.clear();
    exportAs = eaSqlLoader;
    form->BitBtn7->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The SQL Loader File option only works")));
    // An empty string rather than "<unreadable>": the file exists but has been emptied.
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Data.sql"))), QString());
}

TEST_F(WorksheetExport, ToTheClipboardWithoutAnyFile)
{
    form->ColorMemo1->setPlainText(QStringLiteral("select empno, ename from emp order by empno"));
    form->BitBtn1->click();
    // The working directory is moved to an empty temporary one so any stray file written relative
    // to it would show up.
    const QString cwd = QDir::currentPath();
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    exportAs = eaXml;
    destination = edClipboard;
    form->BitBtn7->click();
    // Restored before the checks, so a failing check cannot leave the process in the temporary
    // directory.
    QDir::setCurrent(cwd);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Export Complete.")});
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    const QString xml = QApplication::clipboard()->text();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\""))) << xml.toStdString();
    // One record element for each of emp's 14 rows.
    EXPECT_EQ(xml.count(QStringLiteral("<DATA_RECORD>")), 14);
}

TEST_F(WorksheetExport, ToThePrinterOrAPdfFileWhereThereIsNone)
{
    // Skipped when a printer exists, because the export would really print. Without one, it goes
    // to a PDF through ChoosePdfFile.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed: the export would print";
    form->ColorMemo1->setPlainText(QStringLiteral("select empno, ename from emp order by empno"));
    form->BitBtn1->click();
    exportAs = eaFixedFields;
    destination = edPrinterLandscape;
    form->BitBtn7->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Export Complete.")});
    EXPECT_EQ(form->LastPrintedLines.value(0), QStringLiteral("EMPNO ENAME"));
    // 15 lines: the header plus 14 rows.
    EXPECT_EQ(form->LastPrintedLines.size(), 15);
    const QString pdf = readFile(dir.filePath(QStringLiteral("Export.pdf")));
    EXPECT_TRUE(pdf.startsWith(QStringLiteral("%PDF"))) << pdf.left(20).toStdString();
    // Landscape: the page is wider than high.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(pdf);
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble());
}

// In the main window the record editor is a window of its own below the
// worksheet's top, as wide as it and a tenth lower; several can be open.
TEST_F(WorksheetExport, RecordEditorsOpenAsWindowsBelowTheWorksheet)
{
    form->ColorMemo1->setPlainText(
        QStringLiteral("select rowid, empno, ename from emp order by empno"));
    form->BitBtn1->click();
    // The button is only enabled once a statement has opened rows.
    ASSERT_TRUE(form->SpeedButton21->isEnabled());
    auto *sheet = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    sheet->showNormal();
    // A fixed 600 × 500 worksheet gives the editors' expected geometry: 600 wide and 450 high, a
    // tenth less.
    sheet->setGeometry(10, 30, 600, 500);
    form->SpeedButton21->click();
    form->SpeedButton21->click();
    const auto windows = shell.mf->MdiArea->subWindowList();
    // The worksheet and two editors. The editors follow the worksheet in the MDI list.
    ASSERT_EQ(windows.size(), 3);
    auto *editor = qobject_cast<TSRecForm *>(windows[1]->widget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(windows[1]->geometry(), QRect(10, 50, 600, 450));
    EXPECT_EQ(editor->Label2->text(), QStringLiteral("Record 1 of 14 selected."));
    // Both follow the worksheet's record.
    form->DBGrid1->setCurrentIndex(form->DataSource1->index(3, 0));
    EXPECT_EQ(qobject_cast<TSRecForm *>(windows[2]->widget())->Label2->text(),
              QStringLiteral("Record 4 of 14 selected."));
    windows[1]->close();
    // Lets the closed window leave the MDI list.
    QCoreApplication::processEvents();
    EXPECT_EQ(shell.mf->MdiArea->subWindowList().size(), 2);
    // A statement that opens no rows leaves nothing to show.
    form->ColorMemo1->setPlainText(QStringLiteral("update emp set sal = sal where 1 = 0"));
    form->BitBtn1->click();
    // An update opens no rows, so the editor button is disabled again.
    EXPECT_FALSE(form->SpeedButton21->isEnabled());

    // Closing the worksheet closes the editor still open on its rows.
    QPointer<TSRecForm> left = qobject_cast<TSRecForm *>(windows[2]->widget());
    // Marks the statement text as unmodified just before the worksheet is closed.
    form->ColorMemo1->document()->setModified(false);
    QPointer<TSQL_Form> gone = form;
    EXPECT_TRUE(sheet->close());
    // Cleared so that nothing uses the pointer after the form is deleted.
    form = nullptr;
    // The worksheet and its remaining editor may be deleted only later, through the event loop.
    // Each is polled for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return left.isNull(); }, 2000));
    EXPECT_TRUE(shell.mf->MdiArea->subWindowList().isEmpty());
}

// The single record editor over the worksheet's rows.
class WorksheetRecordEditor : public WorksheetGrid {
protected:
    void open()
    {
        // Captures the editor that the form announces. The form is the context, so the connection
        // ends with it.
        QObject::connect(form.get(),
                         &TSQL_Form::singleRecordEditorOpened,
                         form.get(),
                         [this](TSRecForm *e) { editor = e; });
        ASSERT_TRUE(form->SpeedButton21->isEnabled());
        form->SpeedButton21->click();
        ASSERT_NE(editor, nullptr);
        // Answers yes to any question the editor asks.
        editor->AskYesNo = [](const QString &) { return true; };
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    }

    // The line edit for a field is named "Edit_" plus the field name. Null when that field is
    // shown in another kind of box.
    QLineEdit *edit(const char *field) const
    {
        return editor->findChild<QLineEdit *>(QStringLiteral("Edit_") + QLatin1String(field));
    }

    TSRecForm *editor = nullptr;
};

TEST_F(WorksheetRecordEditor, PageUpGoesOnAndAnEditIsPosted)
{
    // No statement has run yet, so there is nothing to edit.
    EXPECT_FALSE(form->SpeedButton21->isEnabled());
    run(QStringLiteral("select rowid, id, name, hired, note from ws_grid order by id"));
    open();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Single Record Editor"));
    EXPECT_EQ(editor->Label2->text(), QStringLiteral("Record 1 of 14 selected."));
    EXPECT_EQ(editor->Label1->text(),
              QStringLiteral("Use Pg Up / Pg Down to go to the Next or Prior Record."));
    ASSERT_NE(edit("NAME"), nullptr);
    EXPECT_EQ(edit("NAME")->text(), QStringLiteral("SMITH"));
    // The 300-character column is a memo on "Large Fields".
    EXPECT_EQ(edit("NOTE"), nullptr);
    auto *note = editor->findChild<QPlainTextEdit *>(QStringLiteral("Memo_NOTE"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->parentWidget(), editor->TabSheet2);
    EXPECT_EQ(note->toPlainText(), QStringLiteral("note of SMITH"));
    // One entry for each selected column: rowid, ID, NAME, HIRED and NOTE.
    EXPECT_EQ(editor->ComboBox1->count(), 5);

    // Page Up moves forward, Page Down back, as the form says.
    edit("NAME")->setFocus();
    // Page Up steps to the next record. The worksheet's grid follows it to row 1.
    QTest::keyClick(edit("NAME"), Qt::Key_PageUp);
    EXPECT_EQ(editor->Label2->text(), QStringLiteral("Record 2 of 14 selected."));
    EXPECT_EQ(edit("NAME")->text(), QStringLiteral("ALLEN"));
    EXPECT_EQ(currentRow(), 1);
    QTest::keyClick(edit("NAME"), Qt::Key_PageUp);
    // Up to record 3, then back down to record 2.
    QTest::keyClick(edit("NAME"), Qt::Key_PageDown);
    EXPECT_EQ(edit("NAME")->text(), QStringLiteral("ALLEN"));

    // Typed and posted: another session reads it.
    edit("NAME")->selectAll();
    QTest::keyClicks(edit("NAME"), QStringLiteral("ALLEN II"));
    note->setPlainText(QStringLiteral("a longer note"));
    // Posts both the typed name and the memo. `other` can read them, so they were committed.
    editor->Navigator[TSRecForm::nbPost]->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(
        scalar(*other, QStringLiteral("select name || '/' || note from ws_grid where id = 7499"))
            .toString(),
        QStringLiteral("ALLEN II/a longer note"));
    // The grid shows the posted name in row 1, column NAME.
    EXPECT_EQ(cell(1, 2), QStringLiteral("ALLEN II"));

    // An edit left by Page Up is posted too.
    edit("NAME")->setText(QStringLiteral("ALLEN III"));
    // Leaving the record with Page Up posts the pending edit without a separate click on Post.
    QTest::keyClick(edit("NAME"), Qt::Key_PageUp);
    EXPECT_EQ(scalar(*other, QStringLiteral("select name from ws_grid where id = 7499")).toString(),
              QStringLiteral("ALLEN III"));

    // A memo holding a line break that nobody touched is no change: the row
    // it shows is left as it was read.
    other->ExecSQL(
        QStringLiteral("update ws_grid set note = 'two' || chr(10) || 'lines' where id = 7902"));
    other->Commit();
    // Rerunning the same columns in the same order keeps the editor, and the `note` pointer taken
    // earlier stays in use.
    run(QStringLiteral("select rowid, id, name, hired, note from ws_grid order by id"));
    TDataSetModel *model = form->DataSource1;
    // In id order, row 12 is 7902, whose note now contains a line feed.
    form->DBGrid1->setCurrentIndex(model->index(12, 0));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("two\nlines"));
    QTest::keyClick(edit("NAME"), Qt::Key_PageUp);
    QTest::keyClick(edit("NAME"), Qt::Key_PageDown);
    // After leaving the row and coming back, it is still only fetched and not marked changed.
    EXPECT_EQ(model->data(model->index(12, 0), TDataSetModel::RecordStateRole).toInt(),
              int(rsFetched));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("two\nlines"));

    editor->Navigator[TSRecForm::nbLast]->click();
    EXPECT_EQ(editor->Label2->text(), QStringLiteral("Record 14 of 14 selected."));
    // First goes back to row 0, SMITH.
    editor->Navigator[TSRecForm::nbFirst]->click();
    EXPECT_EQ(edit("NAME")->text(), QStringLiteral("SMITH"));

    // Another query's columns are not the editor's: it closes rather than
    // write its boxes into the wrong columns.
    QPointer<TSRecForm> open = editor;
    // The same columns in another order: the editor closes, and a QPointer watches it go.
    run(QStringLiteral("select rowid, name, id from ws_grid order by id"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 2000));
}

TEST_F(WorksheetRecordEditor, LocateScrollAndPrint)
{
    run(QStringLiteral("select rowid, id, name, hired, note from ws_grid order by id"));
    open();
    // Every prompt is recorded and answered with "tu".
    editor->AskText = [this](const QString &title, const QString &prompt, const QString &) {
        asked << title + QLatin1Char('/') + prompt;
        return QStringLiteral("tu");
    };
    editor->LocateBtn->click();
    EXPECT_TRUE(editor->ComboBox1->isVisible());
    EXPECT_EQ(editor->ComboBox1->placeholderText(), QStringLiteral("Select Field to Search"));
    // Choosing the field starts the prompt. "tu" matches TURNER, 7844, which is the tenth in id
    // order.
    editor->ComboBox1Change(editor->ComboBox1->findText(QStringLiteral("NAME")));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Data Entry/Enter NAME to locate")});
    EXPECT_FALSE(editor->ComboBox1->isVisible());
    EXPECT_EQ(edit("NAME")->text(), QStringLiteral("TURNER"));
    EXPECT_EQ(editor->Label2->text(), QStringLiteral("Record 10 of 14 selected."));

    const int left = edit("NAME")->x();
    // The scroll bar moves the field boxes left by its value in pixels, and setting it back to 0
    // returns them.
    editor->ScrollBar1->setValue(30);
    EXPECT_EQ(edit("NAME")->x(), left - 30);
    editor->ScrollBar1->setValue(0);
    EXPECT_EQ(edit("NAME")->x(), left);

    // With a printer present the print would really run, so printing is only tested through the
    // PDF fallback.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        QTemporaryDir dir;
        editor->ChoosePdfFile = [&](const QString &) {
            return dir.filePath(QStringLiteral("shot.pdf"));
        };
        editor->PrintBtn->click();
        EXPECT_TRUE(
            readFile(dir.filePath(QStringLiteral("shot.pdf"))).startsWith(QStringLiteral("%PDF")));
    }
    editor->close();
}

} // namespace

namespace {

// A user's first session in the main window: open a worksheet, type a
// query, run it, see the rows, edit a cell and post it, run a script that
// fails in its third statement and land on the error, and export the rows
// to a workbook, delimited text and XML, each read back. With
// ORVIX_SHOT_DIR set, the main window is saved as a picture at each step.
class WorksheetUserSession : public WorksheetExport {
protected:
    // Does nothing unless ORVIX_SHOT_DIR is set. Otherwise events are processed so the window has
    // painted, and its picture is saved under the given name.
    void shot(const QString &name)
    {
        const QString to = qEnvironmentVariable("ORVIX_SHOT_DIR");
        if (to.isEmpty())
            return;
        QCoreApplication::processEvents();
        shell.mf->grab().save(QDir(to).filePath(name + QStringLiteral(".png")));
    }
};

TEST_F(WorksheetUserSession, QueryEditScriptErrorAndExports)
{
    {
        // A separate logon that prepares the table. Closing the block ends it after the commit.
        auto setup = TestInstance::logOn();
        try {
            setup->ExecSQL(QStringLiteral("drop table ws_people"));
        } catch (const EAccessError &) {
        }
        setup->ExecSQL(QStringLiteral(
            "create table ws_people (id number(9), name varchar2(30), salary number(9,2))"));
        // Eight of emp's employees have empno below 7800.
        setup->ExecSQL(QStringLiteral(
            "insert into ws_people select empno, ename, sal from emp where empno < 7800"));
        setup->Commit();
    }
    // This fixture does not answer questions, so this test collects them and answers yes.
    QStringList questions;
    form->AskYesNo = [&](const QString &q) {
        questions << q;
        return true;
    };
    shell.mf->resize(1100, 760);
    shell.mf->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.mf.get()));
    shell.mf->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.mf.get()));
    // The worksheet is maximized inside a shown, active main window so that its keys and layout
    // act as they would for a user.
    qobject_cast<QMdiSubWindow *>(form->parentWidget())->showMaximized();

    // Typed and run with F12: the rows are in the grid.
    form->ColorMemo1->setFocus();
    QTest::keyClicks(form->ColorMemo1,
                     QStringLiteral("select rowid, id, name, salary from ws_people order by id"));
    QTest::keyClick(form->ColorMemo1, Qt::Key_F12);
    ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    TDataSetModel *model = form->DataSource1;
    ASSERT_EQ(model->rowCount(), 8);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("SMITH"));
    // The status panel counts records from 1.
    EXPECT_EQ(form->StatusPanel[0]->text(), QStringLiteral("Record 1 of 8 selected"));
    EXPECT_TRUE(form->DBGrid1->isVisible());
    // A one-line query leaves the room to its rows: all eight are on screen.
    QCoreApplication::processEvents();
    // The last row's last cell must lie inside the visible viewport.
    const QRect last = form->DBGrid1->visualRect(model->index(7, 3));
    EXPECT_TRUE(form->DBGrid1->viewport()->rect().contains(last))
        << last.bottom() << " > " << form->DBGrid1->viewport()->height();
    shot(QStringLiteral("1-rows"));

    // A cell typed over in the grid and left with Enter is posted.
    const QModelIndex cell = model->index(2, 2);
    form->DBGrid1->setFocus();
    form->DBGrid1->setCurrentIndex(cell);
    // F2 opens the cell editor, which takes the focus.
    QTest::keyClick(form->DBGrid1, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("WARD-SMITH"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    auto reader = TestInstance::logOn();
    // A new logon reads the change, so pressing Return posted and committed it.
    EXPECT_EQ(
        scalar(*reader, QStringLiteral("select name from ws_people where id = 7521")).toString(),
        QStringLiteral("WARD-SMITH"));
    shot(QStringLiteral("2-edited"));

    // A script whose third statement fails: it stops there, the caret on the
    // misspelt column.
    form->ColorMemo1->setPlainText(QStringLiteral("update ws_people set salary = salary + 1;\n"
                                                  "insert into ws_people values (1, 'NEW', 10);\n"
                                                  "select id, nmae\n"
                                                  "  from ws_people;\n"
                                                  "delete from ws_people;\n"));
    // The script is run from the top, so it starts with the first statement.
    form->ColorMemo1->moveCursor(QTextCursor::Start);
    form->BitBtn5->click();
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    // ORA-00904 is Oracle's invalid identifier error, here raised for the misspelt column "nmae".
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("ORA-00904"))) << messages[0].toStdString();
    const QTextCursor caret = form->ColorMemo1->textCursor();
    EXPECT_EQ(caret.blockNumber(), 2);
    EXPECT_EQ(caret.selectedText(), QStringLiteral("n"));
    EXPECT_EQ(caret.selectionStart() - caret.block().position(), 11);
    EXPECT_EQ(form->StatusPanel[0]->text(), QStringLiteral("Error @ Line 3, Col 12"));
    shot(QStringLiteral("3-script-error"));
    // Rolls back the update and the insert that ran before the failure. The delete after it never
    // ran, so eight rows remain.
    form->BitBtn2->click(); // the two statements before it are rolled back
    EXPECT_EQ(scalar(*reader, QStringLiteral("select count(*) from ws_people")).toInt(), 8);
    messages.clear();

    // The rows exported three ways and read back.
    form->ColorMemo1->setPlainText(
        QStringLiteral("select id, name, salary from ws_people order by id"));
    QTest::keyClick(form->ColorMemo1, Qt::Key_F12);
    ASSERT_TRUE(messages.isEmpty());
    QString workbook;
    // Records the workbook's path instead of opening it.
    shell.mf->OpenDocument = [&](const QString &path) {
        workbook = path;
        return true;
    };
    form->SpeedButton28->click();
    ASSERT_FALSE(workbook.isEmpty());
    const workbooktest::Workbook book = workbooktest::readWorkbook(workbook);
    // Nine rows: the header names in row 1 and the eight records from row 3, with row 2 left
    // empty.
    ASSERT_EQ(book.rows.size(), 9);
    // Text cells hold indexes into the shared strings. Row 5 is the third record, WARD-SMITH.
    EXPECT_EQ(book.sharedStrings.value(book.rows[1][QStringLiteral("B")].value.toInt()),
              QStringLiteral("NAME"));
    EXPECT_FALSE(book.rows.contains(2)); // the records start in row 3
    EXPECT_EQ(book.sharedStrings.value(book.rows[5][QStringLiteral("B")].value.toInt()),
              QStringLiteral("WARD-SMITH"));

    exportAs = eaDelimitedFields;
    form->BitBtn7->click();
    const QStringList text =
        readFile(dir.filePath(QStringLiteral("Data.sql"))).split(QLatin1Char('\n'));
    EXPECT_EQ(text.value(0), QStringLiteral("ID,NAME,SALARY"));
    EXPECT_EQ(text.value(3), QStringLiteral("7521,WARD-SMITH,1250"));
    // A header, eight rows and an empty string after the final line break.
    EXPECT_EQ(text.size(), 10);

    exportAs = eaXml;
    form->BitBtn7->click();
    EXPECT_EQ(proposedName, QStringLiteral("Data.XML"));
    QFile xmlFile(dir.filePath(QStringLiteral("Data.XML")));
    ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&xmlFile);
    QStringList names;
    // Collects the text of every NAME element in document order. The third one belongs to 7521.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("NAME"))
            names << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(names.size(), 8);
    EXPECT_EQ(names.value(2), QStringLiteral("WARD-SMITH"));
    // One "Export Complete." for the delimited export and one for the XML export.
    EXPECT_EQ(messages.count(QStringLiteral("Export Complete.")), 2);
    shot(QStringLiteral("4-exported"));
}

} // namespace
