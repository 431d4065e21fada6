// The worksheet window as a user drives it: type a query, run it, see the
// rows, edit a cell and post it, run a script that fails and land on the
// error, keep the text through save, load and close.
#include "dbtest.h"
#include "shellfixture.h"
#include "workbookreader.h"

#include "worksheet/tsql_form.h"

#include "editor/colormemo.h"
#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "shell/tprfs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvix;
using orvix::test::TestInstance;

namespace {

// Returns the first column of the first row, or a null QVariant when the query yields no rows.
// Running it on the second session shows only what the form has committed.
QVariant scalar(TOracleSession &s, const QString &sql)
{
    TOracleQuery q;
    q.setSession(&s);
    q.SQL = QStringList{sql};
    q.Execute();
    return q.Eof() ? QVariant() : q.Field(0);
}

// Two sessions are opened: session drives the form, and other checks from outside what has been
// committed. The Ask and Show hooks replace the dialogs and record every question and message, so
// a test can answer them and assert on them.
class WorksheetForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = TestInstance::logOn();
        other = TestInstance::logOn();
        // The drop fails when the table does not exist yet; that error is swallowed so every test
        // starts from a freshly built table.
        try {
            session->ExecSQL(QStringLiteral("drop table ws_form"));
        } catch (const EAccessError &) {
        }
        session->ExecSQL(QStringLiteral("create table ws_form (id number(9), name varchar2(20))"));
        // Copies emp's 14 rows. The tests rely on that count and on ids such as 7369, 7499 and
        // 7521 keeping their names from emp.
        session->ExecSQL(QStringLiteral("insert into ws_form select empno, ename from emp"));
        session->Commit();
        form = std::make_unique<TSQL_Form>(session.get());
        // Yes/no questions get answerYes, which defaults to true; yes/no/cancel questions get
        // answer, which defaults to No.
        form->AskYesNo = [this](const QString &q) {
            questions << q;
            return answerYes;
        };
        form->AskYesNoCancel = [this](const QString &q) {
            questions << q;
            return answer;
        };
        form->ShowMessage = [this](const QString &m) { messages << m; };
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Keys reach the window's shortcuts (F12) only while it is active.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Sends real key clicks to the focused editor, so the form's reaction to typed text runs just
    // as it does for a user; setPlainText would not reproduce that.
    void type(const QString &text)
    {
        form->ColorMemo1->setFocus();
        QTest::keyClicks(form->ColorMemo1, text);
    }

    std::unique_ptr<TOracleSession> session, other;
    std::unique_ptr<TSQL_Form> form;
    QStringList questions, messages;
    bool answerYes = true;
    int answer = QMessageBox::No;
};

TEST_F(WorksheetForm, TypedQueryShowsRowsAndAnEditedCellIsPosted)
{
    // The ROWID in the select list makes the rows editable.
    type(QStringLiteral("select rowid, id, name from ws_form order by id"));
    // F12 runs the statement in the editor.
    QTest::keyClick(form->ColorMemo1, Qt::Key_F12);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    TDataSetModel *model = form->DataSource1;
    ASSERT_EQ(model->columnCount(), 3);
    ASSERT_EQ(model->rowCount(), 14);
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("SMITH"));
    // The status line counts rows from 1, while the model index above counts from 0.
    EXPECT_EQ(form->StatusPanel[0]->text(), QStringLiteral("Record 1 of 14 selected"));
    EXPECT_TRUE(form->StatusPanel[1]->text().startsWith(QStringLiteral("DB : ")));
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("SQL : select rowid, id, name from ws_form order by id"));
    EXPECT_EQ(form->History().item(0),
              QStringLiteral("select rowid, id, name from ws_form order by id"));
    // The output log echoes the statement it ran followed by "...".
    EXPECT_TRUE(form->Memo1->toPlainText().contains(
        QStringLiteral("select rowid, id, name from ws_form order by id...")));

    // Edit the second row's name in the grid as a user does and leave with Enter.
    const QModelIndex cell = model->index(1, 2);
    form->DBGrid1->setFocus();
    form->DBGrid1->setCurrentIndex(cell);
    form->DBGrid1->edit(cell);
    // After edit() the grid's line editor holds the focus, and this is how the test reaches it.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("ALLEN II"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits and closes the editor through queued events, so they must be processed
    // before the database is checked.
    QCoreApplication::processEvents(); // the delegate commits and closes the editor queued
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // Posted and committed: another session sees it.
    EXPECT_EQ(scalar(*other, QStringLiteral("select name from ws_form where id = 7499")).toString(),
              QStringLiteral("ALLEN II"));
    EXPECT_EQ(model->data(cell).toString(), QStringLiteral("ALLEN II"));
}

// Clicking title index 1 sets SortColumn to 2: it takes a 0-based column index and stores the
// 1-based number written into ORDER BY. Desc then replaces "order by name" with "Order by 2 Desc",
// keeping the comment, and runs again. Of the four ids below 7600 (7369, 7499, 7521, 7566), 7566
// comes first. Asc on title 0 adds ", 1 Asc" to the existing clause.
TEST_F(WorksheetForm, ColumnTitleSortRewritesTheOrderByAndRunsAgain)
{
    form->ColorMemo1->setPlainText(QStringLiteral(
        "select name, id -- keep this note\n  from ws_form\n where id < 7600\n order by name"));
    form->BitBtn1->click();
    ASSERT_EQ(form->DataSource1->rowCount(), 4);
    form->DBGrid1TitleClick(1);
    EXPECT_EQ(form->SortColumn, 2);
    // Closes the popup menu before its command is invoked directly.
    form->PopupMenu1->hide();
    form->Desc1Click();
    EXPECT_EQ(form->ColorMemo1->toPlainText(),
              QStringLiteral("select name, id -- keep this note\n  from ws_form\n where id < "
                             "7600\n Order by 2 Desc"));
    EXPECT_EQ(form->DataSource1->data(form->DataSource1->index(0, 1)).toInt(), 7566);
    form->DBGrid1TitleClick(0);
    form->PopupMenu1->hide();
    form->Asc2Click();
    EXPECT_TRUE(form->ColorMemo1->toPlainText().endsWith(QStringLiteral("Order by 2 Desc, 1 Asc")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WorksheetForm, ServerOutputFollowsTheRun)
{
    QStringList asked;
    form->AskText = [&](const QString &title, const QString &prompt, const QString &value) {
        asked << title << prompt << value;
        return value;
    };
    // Turning output on asks for the buffer size through AskText, with 100000 as the offered
    // value; the hook returns that value unchanged.
    form->CheckBox2->click();
    EXPECT_EQ(asked,
              (QStringList{"Enable DBMS_OUTPUT", "Enter Max Buffer Size in Bytes", "100000"}));
    ASSERT_TRUE(form->CheckBox2->isChecked());
    form->ColorMemo1->setPlainText(QStringLiteral(
        "begin\n  dbms_output.put_line('first; line');\n  dbms_output.put_line('second');\nend;"));
    form->BitBtn1->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    const QString log = form->Memo1->toPlainText();
    // The semicolon inside the string literal does not split the block, and both lines reach the
    // log in order.
    EXPECT_TRUE(log.contains(QStringLiteral("first; line\nsecond"))) << log.toStdString();

    // Switched off, nothing more is read.
    form->CheckBox2->click();
    form->BitBtn9Click();
    form->ColorMemo1->setPlainText(QStringLiteral("begin\n  dbms_output.put_line('third');\nend;"));
    form->BitBtn1->click();
    EXPECT_FALSE(form->Memo1->toPlainText().contains(QStringLiteral("third")));
}

// BitBtn5 runs the whole script. The third statement fails on the column nosuch, and the yes/no
// question is answered yes, so the script stops there.
TEST_F(WorksheetForm, ScriptStopsAtItsThirdStatementWithTheCaretOnTheError)
{
    form->ColorMemo1->setPlainText(
        QStringLiteral("update ws_form set name = 'A' where id = 7369;\n"
                       "update ws_form set name = 'B' where id = 7499;\n"
                       "\n"
                       "select id,\n"
                       "       nosuch\n"
                       "  from ws_form;\n"
                       "update ws_form set name = 'C' where id = 7521;\n"));
    form->BitBtn5->click();
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("ORA-00904"))) << messages[0].toStdString();
    EXPECT_EQ(questions, QStringList{QStringLiteral("Stop Script Execution on Errors?")});
    const QTextCursor caret = form->ColorMemo1->textCursor();
    EXPECT_EQ(caret.blockNumber(), 4);
    EXPECT_EQ(caret.selectionStart() - caret.block().position(), 7);
    EXPECT_EQ(caret.selectedText(), QStringLiteral("n"));
    EXPECT_EQ(form->StatusPanel[0]->text(), QStringLiteral("Error @ Line 5, Col 8"));
    // The statements before it ran, the one after it did not.
    EXPECT_EQ(
        scalar(*session, QStringLiteral("select name from ws_form where id = 7499")).toString(),
        QStringLiteral("B"));
    // 7521 is checked after BitBtn2 is clicked; the fourth update never ran, so its name is still
    // WARD.
    form->BitBtn2->click();
    EXPECT_EQ(
        scalar(*session, QStringLiteral("select name from ws_form where id = 7521")).toString(),
        QStringLiteral("WARD"));
    EXPECT_TRUE(form->Memo1->toPlainText().contains(QStringLiteral("ERROR :ORA-00904")));
}

// A failed single run puts the caret on the error's line (block 1) and adds nothing to History.
TEST_F(WorksheetForm, SingleRunErrorAndStepping)
{
    form->ColorMemo1->setPlainText(QStringLiteral("update ws_form\n   set nosuch = 1;"));
    form->BitBtn1->click();
    EXPECT_EQ(form->StatusPanel[0]->text(), QStringLiteral("Error @ Line 2, Col 8"));
    EXPECT_EQ(form->ColorMemo1->textCursor().blockNumber(), 1);
    EXPECT_TRUE(form->History().items().isEmpty());

    messages.clear();
    // A line holding only "/" ends a statement. BitBtn25 runs the statement at the caret and moves
    // the caret to the next one, at block 2.
    form->ColorMemo1->setPlainText(
        QStringLiteral("update ws_form set name = 'X' where id = 7369\n/\n"
                       "delete from ws_form where id = 7499\n/\n"));
    form->ColorMemo1->moveCursor(QTextCursor::Start);
    form->BitBtn25->click();
    EXPECT_EQ(form->StatusPanel[0]->text(), QStringLiteral("1 Rows updated"));
    EXPECT_EQ(form->ColorMemo1->textCursor().blockNumber(), 2);
    // BitBtn26 moves the caret to block 4, past the delete. The count stays at 14, so the delete
    // did not run.
    form->BitBtn26->click();
    EXPECT_EQ(form->ColorMemo1->textCursor().blockNumber(), 4);
    EXPECT_EQ(scalar(*session, QStringLiteral("select count(*) from ws_form")).toInt(), 14);
    EXPECT_TRUE(messages.isEmpty());
    form->BitBtn2->click();
}

TEST_F(WorksheetForm, ScriptTextKeptThroughSaveLoadAndClose)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.sql"));
    // The non-ASCII character checks that the text comes back unchanged after the file round trip.
    const QString text = QStringLiteral("select 'é' from dual\n/\n");
    form->ColorMemo1->setPlainText(text);
    form->ColorMemo1->document()->setModified(true);
    // These hooks replace the file dialogs, so save and open use the fixed path.
    form->ChooseSaveFile = [&] { return path; };
    form->ChooseOpenFile = [&] { return path; };

    // Closing with unsaved text asks; cancel keeps the window and the text.
    answer = QMessageBox::Cancel;
    // Cancel makes close() return false and leaves the window open. The question is built from the
    // window title followed by the fixed wording.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(questions.last(),
              form->windowTitle() + QStringLiteral(" has not been saved. Save Now?"));
    EXPECT_EQ(form->ColorMemo1->toPlainText(), text);

    form->SaveBtn->click();
    // A successful save makes the file path the window title.
    EXPECT_EQ(form->windowTitle(), path);
    form->ColorMemo1->setPlainText(QStringLiteral("something else"));
    form->ColorMemo1->document()->setModified(true);
    // The text has unsaved changes, so opening asks first. No discards them, the file is loaded,
    // and the loaded document is marked unmodified.
    answer = QMessageBox::No;
    form->OpenBtn->click();
    EXPECT_EQ(form->ColorMemo1->toPlainText(), text);
    EXPECT_FALSE(form->ColorMemo1->document()->isModified());

    // A save that cannot be written says so and keeps the text unsaved.
    form->ColorMemo1->setPlainText(QStringLiteral("changed"));
    form->ColorMemo1->document()->setModified(true);
    // The directory does not exist, so the write fails. One message reports it and the text stays
    // marked modified.
    form->ChooseSaveFile = [&] { return dir.filePath(QStringLiteral("no/such/dir/x.sql")); };
    form->SaveBtn->click();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(form->ColorMemo1->document()->isModified());
}

TEST(WorksheetCommand, TheMainWindowsTextCommandOpensAnUnsavedWorksheet)
{
    // provideWorksheet puts the worksheet command SQLWindow1 on the main window. Each trigger
    // opens one more sub window, numbered from 0.
    shelltest::Shell shell;
    orvix::provideWorksheet(*shell.mf);
    QAction *text = shell.mf->action(QStringLiteral("SQLWindow1"));
    ASSERT_TRUE(text->isEnabled());
    text->trigger();
    text->trigger();
    const auto windows = shell.mf->MdiArea->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    auto *first = qobject_cast<TSQL_Form *>(windows[0]->widget());
    auto *second = qobject_cast<TSQL_Form *>(windows[1]->widget());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Unsaved SQL 0"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Unsaved SQL 1"));
}

// Every command of the worksheet stays in sight in a narrow main window:
// the rows of buttons wrap instead of running past the window's edge.
TEST(WorksheetCommand, EveryCommandIsInSightInANarrowMainWindow)
{
    shelltest::Shell shell;
    orvix::provideWorksheet(*shell.mf);
    // An 800 by 600 main window is narrow enough that rows of buttons have to wrap to fit.
    shell.mf->resize(800, 600);
    shell.mf->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.mf.get()));
    shell.mf->action(QStringLiteral("SQLWindow1"))->trigger();
    QMdiSubWindow *sub = shell.mf->MdiArea->subWindowList().value(0);
    ASSERT_NE(sub, nullptr);
    auto *form = qobject_cast<TSQL_Form *>(sub->widget());
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    QWidget *viewport = shell.mf->MdiArea->viewport();
    const QRect inSight = viewport->rect();
    // The sub window itself must lie wholly inside the MDI viewport before its children are
    // measured.
    ASSERT_TRUE(inSight.contains(QRect(sub->mapTo(viewport, QPoint(0, 0)), sub->size())));

    QStringList checked;
    // Only buttons, combo boxes and spin boxes are checked, and only those that are visible and
    // named. Each one must lie inside the form and inside the viewport, and be at least as wide as
    // its size hint.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QComboBox *>(w) &&
            !qobject_cast<QSpinBox *>(w))
            continue;
        // Qt's own parts (a grid's corner button, a tab bar's scroll
        // buttons) are not commands.
        if (!w->isVisibleTo(form) || w->objectName().isEmpty() ||
            w->objectName().startsWith(QLatin1String("qt_")) ||
            qobject_cast<QTabBar *>(w->parentWidget()))
            continue;
        checked << w->objectName();
        const QRect inForm(w->mapTo(form, QPoint(0, 0)), w->size());
        const std::string name =
            w->metaObject()->className() + std::string(" ") + w->objectName().toStdString();
        EXPECT_TRUE(form->rect().contains(inForm)) << name;
        EXPECT_TRUE(inSight.contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()))) << name;
        // Not squeezed below what its caption needs either.
        EXPECT_GE(w->width(), w->sizeHint().width()) << name;
    }
    // Every listed command must have passed the filters above, so a hidden or unnamed one fails
    // here instead of being skipped silently.
    for (const char *name : {"BitBtn1",
                             "SaveBtn",
                             "BitBtn8",
                             "SpinButton1",
                             "CheckBox2",
                             "ComboBox2",
                             "PostBtn",
                             "SpeedButton28",
                             "SpeedButton21",
                             "CheckBox1",
                             "ComboBox3"})
        EXPECT_TRUE(checked.contains(QLatin1String(name))) << name;
}

// The font commands preset the dialog with the editor's or the grid's font
// and give the choice to that one only; a cancelled dialog changes nothing.
TEST(WorksheetCommand, FontCommandsPresetTheDialogAndApplyTheChoice)
{
    shelltest::Shell shell;
    orvix::provideWorksheet(*shell.mf);
    shell.mf->action(QStringLiteral("SQLWindow1"))->trigger();
    auto *form = qobject_cast<TSQL_Form *>(shell.mf->MdiArea->subWindowList().value(0)->widget());
    ASSERT_NE(form, nullptr);
    // An explicit editor font makes the editor's starting font known, so it can be compared with
    // what the dialog is given.
    QFont editorFont(QStringLiteral("Monospace"), 13);
    form->ColorMemo1->setFont(editorFont);
    const QFont gridFont = form->DBGrid1->font();
    const QFont chosen(QStringLiteral("Serif"), 17, QFont::Bold);

    // Each case pairs a command with the widget it must change and the widget it must leave alone;
    // the title is the one the dialog must receive.
    const struct {
        QAction *command;
        QWidget *target;
        QWidget *other;
        QString title;
    } cases[] = {
        {form->SQLTextFont1, form->ColorMemo1, form->DBGrid1, QStringLiteral("SQL Text Font")},
        {form->DataGridFont1, form->DBGrid1, form->ColorMemo1, QStringLiteral("Data Grid Font")},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(form->PopupMenu1->actions().contains(c.command)) << c.title.toStdString();
        const QFont before = c.target->font();
        const QFont otherBefore = c.other->font();
        QList<QFont> shown;
        QStringList titles;
        bool accept = false;
        // The hook is handed the title and the font to show. It returns accept, and only when
        // accepting does it overwrite the font with chosen, so returning false acts as a cancelled
        // dialog.
        form->ChooseFont = [&](const QString &title, QFont &font) {
            titles << title;
            shown << font;
            if (accept)
                font = chosen;
            return accept;
        };
        c.command->trigger();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(titles.value(0), c.title);
        EXPECT_EQ(shown[0], before);
        EXPECT_EQ(c.target->font(), before); // cancelled
        accept = true;
        c.command->trigger();
        EXPECT_EQ(c.target->font().family(), chosen.family());
        EXPECT_EQ(c.target->font().pointSize(), 17);
        EXPECT_TRUE(c.target->font().bold());
        EXPECT_EQ(c.other->font(), otherBefore);
    }
    // After both cases the grid's font has changed from the one captured at the start.
    EXPECT_NE(gridFont, form->DBGrid1->font());
}

TEST(WorksheetCommand, ResultGoesToAWorkbookAndToFiles)
{
    // The shell's own session logs on as scott, and the worksheet created by the command runs on
    // it.
    TestInstance::ensure();
    shelltest::Shell shell;
    TOracleSession *main = shell.prfs->OracleSession1;
    main->LogonUsername = QStringLiteral("scott");
    main->LogonPassword = QStringLiteral("TIGER");
    main->LogonDatabase = TestInstance::alias();
    main->LogOn();
    QString opened;
    // Captures the workbook path instead of opening it, so the file can be read back.
    shell.mf->OpenDocument = [&](const QString &path) {
        opened = path;
        return true;
    };
    orvix::provideWorksheet(*shell.mf);
    shell.mf->action(QStringLiteral("SQLWindow1"))->trigger();
    auto *form = qobject_cast<TSQL_Form *>(shell.mf->MdiArea->subWindowList().value(0)->widget());
    ASSERT_NE(form, nullptr);
    QStringList messages;
    form->ShowMessage = [&](const QString &m) { messages << m; };

    // Exporting before any query has run gives only this message.
    form->SpeedButton28->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Dataset must be active to export data.")});
    messages.clear();

    form->ColorMemo1->setPlainText(
        QStringLiteral("select empno, ename, comm from emp order by empno"));
    form->BitBtn1->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    form->SpeedButton28->click();
    ASSERT_FALSE(opened.isEmpty());
    const workbooktest::Workbook book = workbooktest::readWorkbook(opened);
    // The names in bold in row 1, row 2 empty, then all 14 rows (not only
    // the first screen) in rows 3 to 16.
    ASSERT_EQ(book.rows.size(), 15);
    // Text cells hold an index into the shared string table, so the header is looked up through
    // it.
    EXPECT_EQ(book.sharedStrings.value(book.rows[1][QStringLiteral("B")].value.toInt()),
              QStringLiteral("ENAME"));
    EXPECT_TRUE(book.bold(1, QStringLiteral("B")));
    EXPECT_FALSE(book.rows.contains(2));
    EXPECT_EQ(book.rows[3][QStringLiteral("A")].value, QStringLiteral("7369"));
    EXPECT_FALSE(book.bold(3, QStringLiteral("A")));
    EXPECT_FALSE(book.rows[3].contains(QStringLiteral("C"))); // SMITH's NULL commission
    EXPECT_EQ(book.rows.lastKey(), 16);
    EXPECT_EQ(book.rows[16][QStringLiteral("A")].value, QStringLiteral("7934"));

    QTemporaryDir dir;
    form->FieldSeparator = QStringLiteral(",");
    ASSERT_TRUE(
        form->ExportTo(TSQL_Form::DelimitedFields, dir.filePath(QStringLiteral("emp.txt"))));
    QFile text(dir.filePath(QStringLiteral("emp.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(text.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("EMPNO,ENAME,COMM"));
    EXPECT_EQ(lines.value(2), QStringLiteral("7499,ALLEN,300"));
    EXPECT_EQ(lines.size(), 16); // 14 rows, the header and the final line break
    ASSERT_TRUE(form->ExportTo(TSQL_Form::XmlDataFile, dir.filePath(QStringLiteral("emp.xml"))));
    QFile xmlFile(dir.filePath(QStringLiteral("emp.xml")));
    ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(xmlFile.readAll());
    EXPECT_EQ(xml.count(QStringLiteral("<DATA_RECORD>")), 14);
    EXPECT_TRUE(xml.contains(QStringLiteral("<ENAME>MILLER</ENAME>")));
    // Exactly two completion messages appear after the list was cleared.
    EXPECT_EQ(messages.count(QStringLiteral("Export Complete.")), 2);
}

// The timer re-runs the query it was started on, so the grid follows what
// other sessions commit; editing the text stops it before the edit can run.
class WorksheetTimer : public WorksheetForm {
protected:
    void SetUp() override
    {
        WorksheetForm::SetUp();
        // The hook records the current rate it is offered and returns rate. Both are in
        // milliseconds; 50 makes the ticks come fast, a negative value acts as a cancelled prompt,
        // and 0 stops the timer.
        form->AskRefreshRate = [this](int current) {
            asked << current;
            return rate;
        };
    }

    // Reads the first cell of the first row, which is the count for the count(*) query.
    int count() { return form->DataSource1->data(form->DataSource1->index(0, 0)).toInt(); }

    // Inserts through the second session and commits, so the form's next run can see the new row.
    void addRow(int id)
    {
        other->ExecSQL(QStringLiteral("insert into ws_form values (%1, 'NEW')").arg(id));
        other->Commit();
    }

    QList<int> asked;
    int rate = 50;
};

TEST_F(WorksheetTimer, RerunsTheStartedQueryAndStopsWhenTheTextChanges)
{
    const QString query = QStringLiteral("select count(*) from ws_form");
    type(query);
    // The timer button is enabled only after a query has opened rows.
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    QTest::keyClick(form->ColorMemo1, Qt::Key_F12);
    ASSERT_TRUE(form->SpeedButton1->isEnabled());
    ASSERT_EQ(count(), 14);

    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    // The prompt is offered 5000 as the current rate, and the hook's 50 is what gets started.
    EXPECT_EQ(asked, QList<int>{5000});
    ASSERT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->TimerQuery(), QStringList{query});
    addRow(1);
    // Each wait allows up to 5 seconds for a re-run to show the committed row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == 15; }, 5000)) << count();
    addRow(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == 16; }, 5000)) << count();

    // A typed character stops the timer: the half-typed text never runs.
    form->ColorMemo1->moveCursor(QTextCursor::End);
    type(QStringLiteral(" where id = 1"));
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    addRow(3);
    // 300 ms covers several 50 ms ticks. The count staying at 16 shows the timer really stopped,
    // and the log never shows the half-typed text.
    QTest::qWait(300);
    EXPECT_EQ(count(), 16);
    EXPECT_FALSE(form->Memo1->toPlainText().contains(QStringLiteral("where")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WorksheetTimer, StopsWhenARunFails)
{
    // Fails with a division by zero once the table is empty.
    type(QStringLiteral("select 10 / count(*) from ws_form"));
    QTest::keyClick(form->ColorMemo1, Qt::Key_F12);
    ASSERT_TRUE(form->SpeedButton1->isEnabled());
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(form->Timer1->isActive());
    other->ExecSQL(QStringLiteral("delete from ws_form"));
    other->Commit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Timer1->isActive(); }, 5000));
    EXPECT_TRUE(form->StatusPanel[0]->text().contains(QStringLiteral("ORA-01476")))
        << form->StatusPanel[0]->text().toStdString();
    // Stopped for good: the rows coming back do not restart it.
    addRow(1);
    QTest::qWait(300);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WorksheetTimer, OfferedOnlyForTheQueryShownAndZeroOrAPageChangeStopsIt)
{
    // Not after a statement that opens no rows: a DML statement must
    // never be repeated by the timer.
    type(QStringLiteral("update ws_form set name = name where id = 7499"));
    QTest::keyClick(form->ColorMemo1, Qt::Key_F12);
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    // Calling the handler directly, past the disabled button, neither starts the timer nor asks
    // for a rate.
    form->SpeedButton1Click();
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_TRUE(asked.isEmpty());

    form->ColorMemo1->setPlainText(QStringLiteral("select id from ws_form"));
    QTest::keyClick(form->ColorMemo1, Qt::Key_F12);
    ASSERT_TRUE(form->SpeedButton1->isEnabled());
    // A cancelled prompt changes nothing; 0 stops the timer.
    rate = -1;
    form->SpeedButton1Click();
    EXPECT_FALSE(form->Timer1->isActive());
    rate = 60000;
    form->SpeedButton1Click();
    EXPECT_TRUE(form->Timer1->isActive());
    rate = 0;
    form->SpeedButton1Click();
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(asked, (QList<int>{5000, 5000, 60000}));

    rate = 60000;
    form->SpeedButton1Click();
    ASSERT_TRUE(form->Timer1->isActive());
    // Switching to TabSheet4 stops the timer and resets its interval to 0.
    form->PageControl1->setCurrentWidget(form->TabSheet4);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 0);
}

// Ticks are held back while a cell editor is open, so the typed value survives; once it is posted
// the timer keeps running.
TEST_F(WorksheetTimer, WaitsWhileACellIsBeingEdited)
{
    type(QStringLiteral("select rowid, id, name from ws_form order by id"));
    QTest::keyClick(form->ColorMemo1, Qt::Key_F12);
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(form->Timer1->isActive());
    TDataSetModel *model = form->DataSource1;
    const QModelIndex cell = model->index(1, 2);
    form->DBGrid1->setFocus();
    form->DBGrid1->setCurrentIndex(cell);
    form->DBGrid1->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("TYPED"));
    // Ticks come and go; a re-run now would throw the typed value away.
    QTest::qWait(300);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("TYPED"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(*other, QStringLiteral("select name from ws_form where id = 7499")).toString(),
              QStringLiteral("TYPED"));
    EXPECT_TRUE(form->Timer1->isActive());
}

// The refresh rate is asked in seconds as the prompt says.
TEST_F(WorksheetForm, TimerAsksItsRateInSeconds)
{
    QStringList prompts;
    // Without an AskRefreshRate hook the rate is asked through AskText in seconds, offering 5. The
    // reply "3" becomes a 3000 ms interval.
    form->AskText = [&](const QString &title, const QString &prompt, const QString &value) {
        prompts << title << prompt << value;
        return QStringLiteral("3");
    };
    type(QStringLiteral("select id from ws_form"));
    QTest::keyClick(form->ColorMemo1, Qt::Key_F12);
    form->SpeedButton1Click();
    EXPECT_EQ(prompts,
              (QStringList{QStringLiteral("Data Entry"),
                           QStringLiteral("Enter Refresh Rate In Seconds (0 to Cancel)"),
                           QStringLiteral("5")}));
    EXPECT_EQ(form->Timer1->interval(), 3000);
    EXPECT_TRUE(form->Timer1->isActive());
}

// "Run as": runs use the picked schema as the current schema and give the
// logon user's schema back afterwards; a name that is not a plain upper-case
// name is written quoted.
class WorksheetRunAs : public WorksheetForm {
protected:
    void SetUp() override
    {
        WorksheetForm::SetUp();
        // Quoted names keep their exact case and spaces, so "Ws Run as" is a distinct schema. The
        // first user gets the privileges to log on and to read and insert into other schemas. Each
        // other user owns ws_t holding one row with its own name.
        const QStringList users{
            QStringLiteral("WS_RUNNER"), QStringLiteral("WS_RUNAS"), QStringLiteral("Ws Run as")};
        for (const QString &user : users) {
            const QString name = QLatin1Char('"') + user + QLatin1Char('"');
            // The drop's result is ignored because the user may not exist yet; only the setup
            // statements must succeed.
            TestInstance::asSystem(
                {QStringLiteral("drop user ") + name + QStringLiteral(" cascade")});
            QStringList setup{QStringLiteral("create user ") + name +
                              QStringLiteral(" identified by pw quota unlimited on system")};
            if (user == users.front())
                setup << QStringLiteral("grant create session, create table, select any table, "
                                        "insert any table to ") +
                             name;
            else
                setup << QStringLiteral("create table ") + name +
                             QStringLiteral(".ws_t (v varchar2(20))")
                      << QStringLiteral("insert into ") + name + QStringLiteral(".ws_t values ('") +
                             user + QStringLiteral("')");
            const QString failed = TestInstance::asSystem(setup);
            ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        }
        // The worksheet of a user who may read and add to other schemas' tables.
        runner = TestInstance::logOn(QStringLiteral("ws_runner"), QStringLiteral("PW"));
        // The base fixture's form is replaced by one on the runner's session. Only AskYesNo and
        // ShowMessage are hooked on the new form.
        form = std::make_unique<TSQL_Form>(runner.get());
        form->AskYesNo = [](const QString &) { return true; };
        form->ShowMessage = [this](const QString &m) { messages << m; };
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The list lacks WS_RUNNER and is given the logon name in lower case. The first test shows
        // that name is added upper-cased and selected, giving 5 entries.
        form->SetRunAsList({QStringLiteral("SYSTEM"),
                            QStringLiteral("WS_RUNAS"),
                            QStringLiteral("Ws Run as"),
                            QStringLiteral("WS_NOBODY")},
                           QStringLiteral("ws_runner"));
    }

    std::unique_ptr<TOracleSession> runner;

    // setCurrentIndex alone does not emit activated, so it is emitted by hand as a user's pick
    // would.
    void pick(const QString &schema)
    {
        const int i = form->ComboBox2->findText(schema);
        ASSERT_GE(i, 0) << schema.toStdString();
        form->ComboBox2->setCurrentIndex(i);
        emit form->ComboBox2->activated(i);
    }

    // Asked on the form's own session, so it shows whether the logon schema was given back after a
    // run.
    QString currentSchema()
    {
        return scalar(*runner, QStringLiteral("select userenv('CURRENT_SCHEMA') from dual"))
            .toString();
    }

    // The first cell of the result, which for ws_t is the name of the schema it came from.
    QString shown() { return form->DataSource1->data(form->DataSource1->index(0, 0)).toString(); }
};

TEST_F(WorksheetRunAs, TheLogonUserIsAddedAndSelected)
{
    EXPECT_EQ(form->ComboBox2->count(), 5);
    EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("WS_RUNNER"));
    EXPECT_EQ(form->ComboBox2Tag, 0);
    // When the list already holds the logon user, the name given in different case is matched to
    // it. Nothing is added, and that entry is selected.
    form->SetRunAsList({QStringLiteral("WS_RUNNER"), QStringLiteral("SYSTEM")},
                       QStringLiteral("Ws_Runner"));
    EXPECT_EQ(form->ComboBox2->count(), 2);
    EXPECT_EQ(form->ComboBox2->currentIndex(), 0);
}

TEST_F(WorksheetRunAs, RunsUseThePickedSchemaAndRestoreTheLogonOne)
{
    // The same texts run in both schemas: each run must resolve its names
    // in the schema picked for it.
    for (const QString &schema : {QStringLiteral("WS_RUNAS"), QStringLiteral("Ws Run as")}) {
        // Both schemas own a ws_t, so the value shown proves which schema the unqualified name
        // resolved in.
        SCOPED_TRACE(schema.toStdString());
        pick(schema);
        form->ColorMemo1->setPlainText(QStringLiteral("select v from ws_t"));
        QTest::keyClick(form->ColorMemo1, Qt::Key_F12);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(shown(), schema);
        EXPECT_EQ(currentSchema(), QStringLiteral("WS_RUNNER"));
        // Another schema's rows are shown read-only.
        EXPECT_FALSE(form->DataSource1->flags(form->DataSource1->index(0, 0)) & Qt::ItemIsEditable);

        // A script's statements run there too.
        form->ColorMemo1->setPlainText(QStringLiteral("insert into ws_t values ('SCRIPT')\n/\n"));
        form->ColorMemo1->moveCursor(QTextCursor::Start);
        form->BitBtn5Click();
        // The quoted schema name finds the row the script inserted, even for the mixed-case
        // schema.
        EXPECT_EQ(scalar(*runner,
                         QStringLiteral("select count(*) from \"") + schema +
                             QStringLiteral("\".ws_t where v = 'SCRIPT'"))
                      .toInt(),
                  1)
            << form->Memo1->toPlainText().toStdString();
        EXPECT_EQ(currentSchema(), QStringLiteral("WS_RUNNER"));
        messages.clear();
    }
    // BitBtn2Click is called after both schemas have been tried.
    form->BitBtn2Click();

    // Back to one's own schema: the rows are editable again.
    runner->ExecSQL(QStringLiteral("create table ws_own (name varchar2(20))"));
    runner->ExecSQL(QStringLiteral("insert into ws_own values ('MINE')"));
    pick(QStringLiteral("WS_RUNNER"));
    form->ColorMemo1->setPlainText(QStringLiteral("select rowid, name from ws_own"));
    QTest::keyClick(form->ColorMemo1, Qt::Key_F12);
    EXPECT_TRUE(form->DataSource1->flags(form->DataSource1->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(WorksheetRunAs, ASchemaThatCannotBeSetRunsNothing)
{
    // WS_NOBODY is not a user, so setting it as the schema fails with ORA-01435. The insert never
    // runs, the count stays at 14, and the logon schema stays current.
    pick(QStringLiteral("WS_NOBODY"));
    form->ColorMemo1->setPlainText(QStringLiteral("insert into scott.ws_form values (1, 'X')"));
    QTest::keyClick(form->ColorMemo1, Qt::Key_F12);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("ORA-01435")))
        << messages.front().toStdString();
    EXPECT_EQ(scalar(*runner, QStringLiteral("select count(*) from scott.ws_form")).toInt(), 14);
    EXPECT_EQ(currentSchema(), QStringLiteral("WS_RUNNER"));
}

} // namespace
