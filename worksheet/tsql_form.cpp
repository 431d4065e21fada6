/*
 * A worksheet window: an SQL editor, a server output page and a history page above an editable
 * grid, with commands to run one statement, a script, a step or a skip, and to commit, roll back,
 * load and save. Every run goes through the form's TSqlRunner, whose dataset feeds the grid's
 * model. The form's RunSQL writes the outcome to the four status panels and the output log, keeps
 * the history and places the caret at an error. Runs are bracketed by SetUserSession and
 * RestoreUserSession, which switch the current schema once a "Run as" user has been chosen, and
 * m_running keeps a second run from starting while processEvents lets clicks through. Dialogs go
 * through std::function members set in the constructor, and a single-shot timer re-runs the last
 * query while the editor still shows it.
 */
#include "worksheet/tsql_form.h"

#include "worksheet/describecommand.h"
#include "worksheet/flowlayout.h"
#include "worksheet/gridexport.h"
#include "worksheet/sortclause.h"

#include "editor/colormemo.h"
#include "shell/spreadsheetexport.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"

#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"
#include "orvix/access/sqlscan.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStringConverter>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace orvix {

namespace {

// Creates a named button, adds it to the layout and returns it for connecting; when no hint is
// given, the caption doubles as the tooltip.
QPushButton *button(QWidget *parent, QLayout *layout, const char *name, const QString &caption,
                    const QString &hint = QString())
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint.isEmpty() ? caption : hint);
    layout->addWidget(b);
    return b;
}

// The grid's row numbers. Qt's header measures the text of up to 200 of its
// sections for its width whenever the rows change (each run, each batch of
// rows fetched); these are plain numbers, so the widest one is as wide as its
// count of nines, measured once per count of digits.
class RowNumberHeader : public QHeaderView {
public:
    explicit RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) { }

    // The width is measured again only when the count of digits or the font changes. Example: 999
    // rows measure "999", and the 1000th row makes it "9999". Zero rows count as one digit.
    QSize sizeHint() const override
    {
        const int rows = model() ? model()->rowCount(rootIndex()) : 0;
        const int digits = int(QString::number(std::max(rows, 1)).size());
        if (digits != m_digits || font() != m_font) {
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.text = QString(digits, QLatin1Char('9'));
            const QFontMetrics fm(font());
            const QSize text(fm.horizontalAdvance(option.text), fm.height());
            m_width =
                style()->sizeFromContents(QStyle::CT_HeaderSection, &option, text, this).width();
            m_digits = digits;
            m_font = font();
        }
        return {m_width, defaultSectionSize()};
    }

private:
    // Mutable because the cache is filled inside the const sizeHint.
    mutable int m_digits = 0;
    mutable int m_width = 0;
    mutable QFont m_font;
};

} // namespace

TSQL_Form::TSQL_Form(TOracleSession *session, QWidget *parent) : QWidget(parent), m_runner(session)
{
    setObjectName(QStringLiteral("SQL_Form"));
    setWindowTitle(QStringLiteral("Unsaved SQL"));
    resize(640, 560);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    // The commands wrap onto further rows where the window is too narrow for
    // one.
    auto *buttons = new TFlowLayout;
    top->addLayout(buttons);
    BitBtn1 = button(
        this, buttons, "BitBtn1", QStringLiteral("Run"), QStringLiteral("Run Single SQL (F12)"));
    BitBtn5 = button(this,
                     buttons,
                     "BitBtn5",
                     QStringLiteral("Script"),
                     QStringLiteral("Run SQL Script with Statements Separated by '/'"));
    BitBtn25 = button(this,
                      buttons,
                      "BitBtn25",
                      QStringLiteral("Step"),
                      QStringLiteral("Run Single SQL in Script from Cursor"));
    BitBtn26 = button(this,
                      buttons,
                      "BitBtn26",
                      QStringLiteral("Skip"),
                      QStringLiteral("Skip Single SQL in Script from Cursor"));
    BitBtn3 = button(this, buttons, "BitBtn3", QStringLiteral("Commit"));
    BitBtn2 = button(this, buttons, "BitBtn2", QStringLiteral("Rollback"));
    BitBtn4 = button(this,
                     buttons,
                     "BitBtn4",
                     QStringLiteral("Clear"),
                     QStringLiteral("Clear SQL Window (Esc)"));
    OpenBtn = button(
        this, buttons, "OpenBtn", QStringLiteral("Load"), QStringLiteral("Load From File (F10)"));
    SaveBtn = button(
        this, buttons, "SaveBtn", QStringLiteral("Save"), QStringLiteral("Save SQL to File (F11)"));
    createStatementTools(buttons);
    CheckBox2 = new QCheckBox(QStringLiteral("Use DBMS_Output"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    buttons->addWidget(CheckBox2);
    auto *runAs = new QWidget(this);
    auto *runAsRow = new QHBoxLayout(runAs);
    runAsRow->setContentsMargins(0, 0, 0, 0);
    runAsRow->addWidget(new QLabel(QStringLiteral("Run as :"), runAs));
    ComboBox2 = new QComboBox(runAs);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    runAsRow->addWidget(ComboBox2);
    buttons->addWidget(runAs);

    auto *split = new QSplitter(Qt::Vertical, this);
    top->addWidget(split, 1);
    PageControl1 = new QTabWidget(split);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *l1 = new QVBoxLayout(TabSheet1);
    l1->setContentsMargins(0, 0, 0, 0);
    ColorMemo1 = new TColorMemo(TabSheet1);
    ColorMemo1->setObjectName(QStringLiteral("ColorMemo1"));
    SetupSqlStatementPane(*ColorMemo1);
    l1->addWidget(ColorMemo1);
    PageControl1->addTab(TabSheet1, QStringLiteral("Enter and Run SQLs"));

    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    auto *l4 = new QVBoxLayout(TabSheet4);
    l4->setContentsMargins(0, 0, 0, 0);
    Memo1 = new TColorMemo(TabSheet4);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    l4->addWidget(Memo1);
    auto *outButtons = new QHBoxLayout;
    l4->addLayout(outButtons);
    QPushButton *clearOut =
        button(TabSheet4, outButtons, "BitBtn9", QStringLiteral("Clear Server Output Window"));
    outButtons->addStretch(1);
    PageControl1->addTab(TabSheet4, QStringLiteral("Server Output"));

    TabSheet5 = new QWidget;
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    auto *l5 = new QVBoxLayout(TabSheet5);
    auto *note = new QLabel(
        QStringLiteral("These are your last 10 unique queries, from most recent to oldest.  The "
                       "restore buttons take their queries back to the SQL page."),
        TabSheet5);
    note->setWordWrap(true);
    l5->addWidget(note);
    // Builds ten history rows: text boxes named Memo2 to Memo11 and restore buttons BitBtn15 to
    // BitBtn24. Each button captures its own index i.
    for (int i = 0; i < TQueryHistory::Size; ++i) {
        auto *row = new QHBoxLayout;
        l5->addLayout(row);
        auto *label = new QLabel(QStringLiteral("Query ") + QString::number(i + 1), TabSheet5);
        row->addWidget(label);
        HistoryMemo[i] = new QPlainTextEdit(TabSheet5);
        HistoryMemo[i]->setObjectName(QStringLiteral("Memo") + QString::number(i + 2));
        HistoryMemo[i]->setReadOnly(true);
        HistoryMemo[i]->setMaximumHeight(48);
        row->addWidget(HistoryMemo[i], 1);
        const QByteArray name = "BitBtn" + QByteArray::number(15 + i);
        QPushButton *restore = button(TabSheet5, row, name.constData(), QStringLiteral("Restore"));
        connect(restore, &QPushButton::clicked, this, [this, i] { RestoreHistory(i); });
    }
    PageControl1->addTab(TabSheet5, QStringLiteral("SQL History"));

    auto *gridPane = new QWidget(split);
    auto *lg = new QVBoxLayout(gridPane);
    lg->setContentsMargins(0, 0, 0, 0);
    auto *nav = new TFlowLayout;
    lg->addLayout(nav);
    PostBtn = button(gridPane, nav, "PostBtn", QStringLiteral("Post"), QStringLiteral("Post edit"));
    CancelBtn =
        button(gridPane, nav, "CancelBtn", QStringLiteral("Cancel"), QStringLiteral("Cancel edit"));
    BitBtn7 = button(gridPane, nav, "BitBtn7", QStringLiteral("Export"));
    SpeedButton28 = button(gridPane,
                           nav,
                           "SpeedButton28",
                           QStringLiteral("Excel"),
                           QStringLiteral("Export DataSet to Excel"));
    SpeedButton1 = button(gridPane,
                          nav,
                          "SpeedButton1",
                          QStringLiteral("Timer"),
                          QStringLiteral("Run SELECT query continually on a timer"));
    // Enabled later by updateTimerButton, once a query's rows are open.
    SpeedButton1->setEnabled(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Single-shot: Timer1Timer starts it again only after its run is over, so ticks do not pile up
    // behind a slow query. The 5000 ms is what the first refresh prompt offers, as 5 seconds.
    Timer1->setSingleShot(true);
    Timer1->setInterval(5000);

    DBGrid1 = new QTableView(gridPane);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setVerticalHeader(new RowNumberHeader(DBGrid1));
    // The model reads the runner's dataset; the destructor takes it off the grid and deletes it
    // before the runner goes.
    DataSource1 = new TDataSetModel(&m_runner.DataSet(), this);
    DBGrid1->setModel(DataSource1);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    PopupMenu1 = new QMenu(DBGrid1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu *newOrder = PopupMenu1->addMenu(QStringLiteral("New ORDER BY"));
    newOrder->addAction(QStringLiteral("Asc"), this, &TSQL_Form::ASC1Click);
    newOrder->addAction(QStringLiteral("Desc"), this, &TSQL_Form::Desc1Click);
    QMenu *addOrder = PopupMenu1->addMenu(QStringLiteral("Add to ORDER BY"));
    addOrder->addAction(QStringLiteral("Asc"), this, &TSQL_Form::Asc2Click);
    addOrder->addAction(QStringLiteral("Desc"), this, &TSQL_Form::Desc2Click);
    connect(DBGrid1->horizontalHeader(),
            &QHeaderView::sectionClicked,
            this,
            &TSQL_Form::DBGrid1TitleClick);
    lg->addWidget(DBGrid1, 1);
    buildGridControls(nav);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto *status = new QHBoxLayout;
    top->addLayout(status);
    // Panel 0 holds messages and record status, 1 the database time, 2 the total time, and 3 the
    // caret position or script progress. Panel 0 stretches three times as much as the others.
    for (int i = 0; i < 4; ++i) {
        StatusPanel[i] = new QLabel(this);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel") + QString::number(i));
        StatusPanel[i]->setTextFormat(Qt::PlainText);
        StatusPanel[i]->setFrameShape(QFrame::StyledPanel);
        status->addWidget(StatusPanel[i], i == 0 ? 3 : 1);
    }

    AskYesNo = [this](const QString &text) {
        return QMessageBox::question(
                   this, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    // Returns the pressed button as an int, which CanDiscardText compares with QMessageBox::Cancel
    // and Yes.
    AskYesNoCancel = [this](const QString &text) {
        return int(QMessageBox::question(this,
                                         QStringLiteral("Confirm"),
                                         text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
    };
    ShowMessage = [this](const QString &text) {
        QMessageBox::warning(this, QStringLiteral("Orvix"), text);
    };
    ChooseOpenFile = [this] {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Load From File"), m_fileName, FileFilter);
    };
    ChooseSaveFile = [this] {
        QFileDialog dialog(this, QStringLiteral("Save SQL to File"), m_fileName, FileFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A chosen name with no suffix gets ".SQL".
        dialog.setDefaultSuffix(QStringLiteral("SQL"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };

    connect(BitBtn1, &QPushButton::clicked, this, &TSQL_Form::BitBtn1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TSQL_Form::BitBtn5Click);
    connect(BitBtn25, &QPushButton::clicked, this, &TSQL_Form::BitBtn25Click);
    connect(BitBtn26, &QPushButton::clicked, this, &TSQL_Form::BitBtn26Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TSQL_Form::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TSQL_Form::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TSQL_Form::BitBtn4Click);
    connect(OpenBtn, &QPushButton::clicked, this, &TSQL_Form::OpenBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TSQL_Form::SaveBtnClick);
    connect(clearOut, &QPushButton::clicked, this, &TSQL_Form::BitBtn9Click);
    ChooseExportFile = [this](const QString &proposed) {
        QFileDialog dialog(
            this, QStringLiteral("Export"), proposed, QStringLiteral("All Files (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    AskText = [this](const QString &title, const QString &prompt, const QString &value) {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, title, prompt, QLineEdit::Normal, value, &ok);
        return ok ? text : QString();
    };
    // Returns -1 when the dialog is cancelled (its empty text does not parse), when the text is
    // not a number, or when it is negative or longer than a day. Example: "10" gives 10000 ms and
    // "0" gives 0, which SpeedButton1Click takes as a stop. The current interval is offered in
    // seconds, so 5000 ms shows as "5".
    AskRefreshRate = [this](int currentMs) {
        const QString text = AskText(QStringLiteral("Data Entry"),
                                     QStringLiteral("Enter Refresh Rate In Seconds (0 to Cancel)"),
                                     QString::number(currentMs / 1000));
        bool ok = false;
        const int seconds = text.trimmed().toInt(&ok);
        if (!ok || seconds < 0 || seconds > 24 * 3600)
            return -1;
        return seconds * 1000;
    };
    connect(CheckBox2, &QCheckBox::clicked, this, &TSQL_Form::CheckBox2Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TSQL_Form::SpeedButton1Click);
    connect(ComboBox2, &QComboBox::activated, this, &TSQL_Form::ComboBox2Change);
    // With an empty list, only the logon user, upper-cased, is offered and selected.
    SetRunAsList({}, session ? session->LogonUsername : QString());
    connect(Timer1, &QTimer::timeout, this, &TSQL_Form::Timer1Timer);
    // The timer re-runs the text it was started on: once that text is
    // edited it is no longer what the user sees, so the timer stops.
    connect(ColorMemo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_timerLines.isEmpty() && editorLines() != m_timerLines)
            StopTimer();
        updateTimerButton();
    });
    // Any page change stops the timer, and the zero interval makes 0 the next refresh rate
    // offered.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        StopTimer();
        Timer1->setInterval(0);
    });
    connect(SpeedButton28, &QPushButton::clicked, this, &TSQL_Form::SpeedButton28Click);
    connect(PostBtn, &QPushButton::clicked, this, &TSQL_Form::PostClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TSQL_Form::CancelClick);
    connect(DataSource1, &TDataSetModel::errorOccurred, this, [this](const QString &message) {
        StatusPanel[0]->setText(message);
        ShowMessage(message);
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        showRecordStatus();
    });
    connect(ColorMemo1, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        StatusPanel[3]->setText(QStringLiteral("Line : ") +
                                QString::number(ColorMemo1->textCursor().blockNumber() + 1) +
                                QStringLiteral(", Col : ") +
                                QString::number(ColorMemo1->textCursor().positionInBlock() + 1));
    });

    // WidgetWithChildrenShortcut makes F10 to F12 act only while focus is inside this form, so
    // each open worksheet handles its own keys.
    auto key = [this](QKeySequence sequence, void (TSQL_Form::*slot)()) {
        auto *s = new QShortcut(sequence, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    key(Qt::Key_F12, &TSQL_Form::BitBtn1Click);
    key(Qt::Key_F10, &TSQL_Form::OpenBtnClick);
    key(Qt::Key_F11, &TSQL_Form::SaveBtnClick);
    // Esc reacts only while the editor itself has focus and always asks before clearing.
    auto *esc = new QShortcut(Qt::Key_Escape, ColorMemo1);
    esc->setContext(Qt::WidgetShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        if (AskYesNo(QStringLiteral("Esc Pressed.  Clear Screen?")))
            BitBtn4Click();
    });
    createPlanAndStatisticsPages();
    createMultiDatabasePage();
    applyPreferenceFonts();
    // A second slot on the same signal; Qt calls the slots in connection order, so the timer is
    // already stopped when this one runs.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        pageShownForSplit(PageControl1->widget(index));
    });
}

TSQL_Form::~TSQL_Form()
{
    // The statements leave the window's own session before it goes.
    releaseMultiSession();
    // The model goes before the dataset it reads.
    DBGrid1->setModel(nullptr);
    delete DataSource1;
}

QStringList TSQL_Form::editorLines() const
{
    // One entry per text block, so list indices match block numbers. An empty editor gives one
    // empty line.
    return ColorMemo1->toPlainText().split(QLatin1Char('\n'));
}

void TSQL_Form::log(const QStringList &lines)
{
    for (const QString &line : lines)
        Memo1->appendPlainText(line);
}

void TSQL_Form::placeCaret(int line, int column, bool selectOne)
{
    QTextDocument *doc = ColorMemo1->document();
    QTextBlock block = doc->findBlockByNumber(std::clamp(line, 0, doc->blockCount() - 1));
    QTextCursor c(block);
    c.setPosition(block.position() + std::clamp(column, 0, std::max(0, block.length() - 1)));
    if (selectOne && c.position() < block.position() + block.length() - 1)
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    ColorMemo1->setTextCursor(c);
    ColorMemo1->ensureCursorVisible();
}

bool TSQL_Form::RunSQL(const QStringList &lines, int firstLine, bool interactive, bool single)
{
    StatusPanel[0]->setText(QStringLiteral("Executing..."));
    const QString caption = windowTitle();
    // Only an unsaved or already run-named title changes, so a file name in the title stays.
    if (caption.contains(QLatin1String("Unsaved")) || caption.startsWith(QLatin1String("SQL : ")))
        setWindowTitle(QStringLiteral("SQL : ") + lines.value(leadingNoiseLines(lines)).trimmed());
    const DescribeTarget described = parseDescribe(
        lines,
        m_runner.Statement().Session() ? m_runner.Statement().Session()->LogonUsername : QString());
    if (described.describe)
        return describeObject(lines, described, interactive);
    // Lets "Executing..." paint before the statement blocks the event loop. m_running keeps the
    // clicks handled here from starting another run.
    QCoreApplication::processEvents();
    QElapsedTimer total;
    total.start();

    const RunOutcome r = runStatement(lines);
    if (r.ok)
        StatusPanel[0]->setText(r.query ? QString() : r.status);
    else {
        if (interactive)
            ShowMessage(r.message);
        StatusPanel[0]->setText(r.message);
    }
    // Timings, statistics, history and m_lastQuery follow only single runs. Script statements pass
    // single = false.
    if (single)
        StatusPanel[1]->setText(QString::asprintf("DB : %3.5gs", r.dbSeconds));
    log(TSqlRunner::LogLines(lines, r));
    if (single)
        StatusPanel[2]->setText(
            QString::asprintf("Tot : %3.5gs", double(total.nsecsElapsed()) / 1e9));
    if (single)
        statisticsAfterRun();
    if (r.ok && single && m_history.add(lines.join(QLatin1Char('\n'))))
        showHistory();
    // A failed or non-query run empties m_lastQuery, which disables the timer button.
    if (single)
        m_lastQuery = r.query ? lines : QStringList();
    if (r.query) {
        sizeColumns();
        showRecordStatus();
        if (single)
            fitPagesToQuery(int(lines.size()));
    }
    updateTimerButton();
    ColorMemo1->setFocus();
    // Server output is read after each run, failed ones included, while the check box is on.
    if (CheckBox2->isChecked())
        readServerOutput();
    if (!r.ok && interactive) {
        const int line = TSqlRunner::EditorErrorLine(firstLine, r);
        const int column = std::max(1, r.errorColumn);
        placeCaret(line - 1, column - 1, true);
        StatusPanel[0]->setText(errorPositionText(line, column));
    }
    return r.ok;
}

void TSQL_Form::showRecordStatus()
{
    TOracleDataSet &ds = m_runner.DataSet();
    if (!ds.Active())
        return;
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    // A "+" marks a count that can still grow. Example: 500 fetched with more to come and row
    // index 3 current reads "Record 4 of 500+ selected". No rows read "Record 0 of 0 selected".
    const QString count = ds.AllRecordsFetched()
                              ? QString::number(ds.FetchedCount())
                              : QString::number(ds.FetchedCount()) + QStringLiteral("+");
    StatusPanel[0]->setText(QStringLiteral("Record ") +
                            QString::number(ds.FetchedCount() ? row + 1 : 0) +
                            QStringLiteral(" of ") + count + QStringLiteral(" selected"));
}

void TSQL_Form::showHistory()
{
    for (int i = 0; i < TQueryHistory::Size; ++i)
        HistoryMemo[i]->setPlainText(m_history.item(i));
}

void TSQL_Form::BitBtn1Click()
{
    if (m_running)
        return;
    m_running = true;
    if (SetUserSession()) {
        const QStringList lines = editorLines();
        RunSQL(lines, 0, true, true);
        // takeVariablesBack is called only for text that is not a describe command.
        if (!parseDescribe(lines, QString()).describe)
            takeVariablesBack();
        RestoreUserSession();
    }
    m_running = false;
}

void TSQL_Form::BitBtn5Click()
{
    if (m_running)
        return;
    const bool stopOnErrors = AskYesNo(QStringLiteral("Stop Script Execution on Errors?"));
    const QTextCursor caret = ColorMemo1->textCursor();
    int from = 0;
    if (caret.position() != 0 &&
        !AskYesNo(QStringLiteral(
            "Run script from beginning? (\"No\" will begin script from cursor location.)")))
        from = caret.blockNumber();
    m_running = true;
    m_runner.DataSet().Close();
    updateTimerButton();
    if (!SetUserSession()) {
        m_running = false;
        return;
    }
    const QStringList lines = editorLines();
    QElapsedTimer total;
    total.start();
    int number = 0;
    bool errors = false;
    bool stopped = false;
    const ScriptSplit split = splitScript(lines, from, SplitMode::Script);
    for (const ScriptStatement &s : split.statements) {
        ++number;
        StatusPanel[3]->setText(QStringLiteral("Script : line ") + QString::number(s.endLine) +
                                QStringLiteral(" of ") + QString::number(lines.size()) +
                                QStringLiteral(", query # ") + QString::number(number));
        // Statements run with interactive equal to stopOnErrors, so a message box and caret move
        // come only when the script is to stop.
        const bool ok = RunSQL(s.lines, s.firstLine, stopOnErrors, false);
        StatusPanel[2]->setText(
            QString::asprintf("Tot : %3.5gs", double(total.nsecsElapsed()) / 1e9));
        // Keeps the window painting between statements; m_running blocks a second run.
        QCoreApplication::processEvents();
        if (!ok) {
            errors = true;
            if (stopOnErrors) {
                stopped = true;
                break;
            }
        }
    }
    // The unterminated tail is reported only when the script ran to its end. It is shown with its
    // line counted from 1.
    if (!stopped && split.unterminatedFrom >= 0)
        log({QStringLiteral("Not run: the text from line ") +
                 QString::number(split.unterminatedFrom + 1) +
                 QStringLiteral(" on ends with no \";\" or \"/\"."),
             QString()});
    RestoreUserSession();
    m_running = false;
    // On a stop the caret stays where RunSQL placed it at the error. Otherwise it moves to the
    // last line and a summary is shown.
    if (!stopped) {
        placeCaret(int(lines.size()) - 1, 0, false);
        const QString done = errors ? QStringLiteral("Finished Script Execution With Errors.")
                                    : QStringLiteral("Finished Script Execution Without Errors");
        StatusPanel[0]->setText(done);
        ShowMessage(done);
    }
}

void TSQL_Form::moveAfterNextSlash(int fromLine)
{
    const QStringList lines = editorLines();
    int line = fromLine;
    while (line < lines.size() && lines.at(line) != QLatin1String("/"))
        ++line;
    placeCaret(std::min(line + 1, int(lines.size()) - 1), 0, false);
}

// Runs the first statement found from the caret's line in Step mode. Nothing runs when none is
// found or the schema switch fails.
void TSQL_Form::BitBtn25Click()
{
    if (m_running)
        return;
    m_running = true;
    const int from = ColorMemo1->textCursor().blockNumber();
    const ScriptSplit split = splitScript(editorLines(), from, SplitMode::Step, 1);
    QElapsedTimer total;
    total.start();
    bool ok = true;
    if (!split.statements.empty() && SetUserSession()) {
        const ScriptStatement &s = split.statements.front();
        ok = RunSQL(s.lines, s.firstLine, true, false);
        RestoreUserSession();
        StatusPanel[2]->setText(
            QString::asprintf("Tot : %3.5gs", double(total.nsecsElapsed()) / 1e9));
        // The caret moves past the terminator only on success, so after a failure it stays on the
        // error for the next try.
        if (ok)
            placeCaret(std::min(s.endLine + 1, int(editorLines().size()) - 1), 0, false);
    }
    m_running = false;
}

// Not guarded by m_running. The open rows are closed, and the caret moves past the next
// statement's terminator without running it.
void TSQL_Form::BitBtn26Click()
{
    m_runner.DataSet().Close();
    updateTimerButton();
    const int from = ColorMemo1->textCursor().blockNumber();
    const ScriptSplit split = splitScript(editorLines(), from, SplitMode::Step, 1);
    if (!split.statements.empty())
        placeCaret(std::min(split.statements.front().endLine + 1, int(editorLines().size()) - 1),
                   0,
                   false);
    else
        moveAfterNextSlash(from);
}

void TSQL_Form::BitBtn3Click()
{
    try {
        // Commits on the dataset's session; a failure is shown and the status stays as it was.
        m_runner.DataSet().Session()->Commit();
        StatusPanel[0]->setText(QStringLiteral("Commit Complete"));
    } catch (const EAccessError &e) {
        ShowMessage(e.Message());
    }
}

void TSQL_Form::BitBtn2Click()
{
    try {
        m_runner.DataSet().Session()->Rollback();
        StatusPanel[0]->setText(QStringLiteral("Rollback Complete"));
    } catch (const EAccessError &e) {
        ShowMessage(e.Message());
    }
}

void TSQL_Form::BitBtn4Click()
{
    // Variables are removed from the dataset and cleared from both query objects along with the
    // text.
    m_runner.DataSet().DeleteVariables();
    m_runner.Statement().Clear();
    m_variableQuery->Clear();
    ColorMemo1->clear();
    if (auto *mf = TMF::instance())
        setWindowTitle(QStringLiteral("Unsaved SQL ") +
                       QString::number(std::max(0, mf->childCount() - 1)));
    // Later load and save dialogs no longer start at the old file.
    m_fileName.clear();
}

bool TSQL_Form::CanDiscardText()
{
    // Unmodified text can be dropped without asking. On the question, Cancel keeps the text, No
    // drops it, and Yes drops it only after a save succeeds.
    if (!ColorMemo1->document()->isModified())
        return true;
    const int answer =
        AskYesNoCancel(windowTitle() + QStringLiteral(" has not been saved. Save Now?"));
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes) {
        const QString path = ChooseSaveFile();
        // A cancelled save dialog or a failed save also keeps the text.
        if (path.isEmpty() || !SaveToFile(path))
            return false;
    }
    return true;
}

void TSQL_Form::OpenBtnClick()
{
    if (!CanDiscardText())
        return;
    const QString path = ChooseOpenFile();
    if (!path.isEmpty())
        LoadFromFile(path);
}

void TSQL_Form::SaveBtnClick()
{
    const QString path = ChooseSaveFile();
    if (!path.isEmpty())
        SaveToFile(path);
}

bool TSQL_Form::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ShowMessage(QStringLiteral("Cannot open ") + path + QStringLiteral(": ") +
                    file.errorString());
        return false;
    }
    QTextStream in(&file);
    // Read as UTF-8. Text mode turns CRLF into "\n", which editorLines splits on.
    in.setEncoding(QStringConverter::Utf8);
    ColorMemo1->setPlainText(in.readAll());
    // Loaded text counts as saved, so CanDiscardText does not ask about it.
    ColorMemo1->document()->setModified(false);
    m_fileName = path;
    setWindowTitle(path);
    return true;
}

bool TSQL_Form::SaveToFile(const QString &path)
{
    // Written whole or not at all: a failed save leaves the old file.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QByteArray text = ColorMemo1->toPlainText().toUtf8();
        // The file always ends with a newline.
        if (!text.endsWith('\n'))
            text += '\n';
        file.write(text);
        if (file.commit()) {
            ColorMemo1->document()->setModified(false);
            m_fileName = path;
            setWindowTitle(path);
            return true;
        }
    }
    // Reached when opening or committing fails; errorString tells which.
    ShowMessage(QStringLiteral("Cannot save ") + path + QStringLiteral(": ") + file.errorString());
    return false;
}

void TSQL_Form::BitBtn9Click()
{
    Memo1->clear();
}

void TSQL_Form::BitBtn10Click()
{
    ColorMemo1->selectAll();
    ColorMemo1->setFocus();
}

void TSQL_Form::RestoreHistory(int index)
{
    const QString text = m_history.item(index);
    // An empty history slot leaves the editor as it is.
    if (text.isEmpty())
        return;
    // setPlainText clears the editor's undo history, unlike the single edit in resort.
    ColorMemo1->setPlainText(text);
    PageControl1->setCurrentWidget(TabSheet1);
}

void TSQL_Form::PostClick()
{
    // Posts the grid's pending edit; the runner's dataset commits each post.
    DataSource1->submit();
}

void TSQL_Form::CancelClick()
{
    DataSource1->revert();
}

void TSQL_Form::SpeedButton28Click()
{
    TOracleDataSet &ds = m_runner.DataSet();
    if (!ds.Active()) {
        ShowMessage(QStringLiteral("Dataset must be active to export data."));
        return;
    }
    ExportData result;
    try {
        result = exportData(ds);
    } catch (const EAccessError &) {
        ShowMessage(QStringLiteral("There was a problem moving the data to Excel."));
        return;
    }
    QStringList fields;
    for (const ExportField &f : result.fields)
        fields << f.name;
    // The names in row 1, row 2 left empty, the records from row 3.
    constexpr int FirstDataRow = 3;
    // With a main window, the export goes through it; otherwise a spreadsheet is written to a
    // temporary path.
    if (TMF *mf = TMF::instance()) {
        mf->ExportToSpreadsheet(
            QStringLiteral("DataSet from Orvix"), fields, result.rows, FirstDataRow);
        return;
    }
    const QString path = spreadsheetTempPath(QStringLiteral("DataSet from Orvix"));
    if (!writeSpreadsheet(
             path, QStringLiteral("DataSet from Orvix"), fields, result.rows, FirstDataRow)
             .ok)
        ShowMessage(QStringLiteral("There was a problem moving the data to Excel."));
}

void TSQL_Form::CheckBox2Click()
{
    // Unchecking disables server output. Checking asks for a buffer size, 100000 by default, and a
    // cancelled, non-numeric or non-positive answer unchecks the box again.
    TOracleSession *session = m_runner.Statement().Session();
    try {
        if (!CheckBox2->isChecked()) {
            session->DBMS_Output()->Disable();
            return;
        }
        const QString size = AskText(QStringLiteral("Enable DBMS_OUTPUT"),
                                     QStringLiteral("Enter Max Buffer Size in Bytes"),
                                     QStringLiteral("100000"));
        bool ok = false;
        const int bytes = size.trimmed().toInt(&ok);
        if (!ok || bytes <= 0) {
            CheckBox2->setChecked(false);
            return;
        }
        session->DBMS_Output()->Enable(bytes);
    } catch (const EAccessError &e) {
        // Any failure leaves the box unchecked, so it shows output as off.
        CheckBox2->setChecked(false);
        ShowMessage(e.Message());
    }
}

void TSQL_Form::readServerOutput()
{
    try {
        TDBMS_Output *output = m_runner.Statement().Session()->DBMS_Output();
        int status = 0;
        // Reads lines while GetLine reports status 0 and stops at the first other status.
        for (QString line = output->GetLine(status); status == 0; line = output->GetLine(status))
            Memo1->appendPlainText(line);
    } catch (const EAccessError &e) {
        Memo1->appendPlainText(QStringLiteral("ERROR :") + e.Message());
    }
}

void TSQL_Form::DBGrid1TitleClick(int section)
{
    // Header sections count from 0 and ORDER BY positions from 1. Example: clicking the first
    // column and choosing Asc gives "Order by 1 Asc".
    SortColumn = section + 1;
    PopupMenu1->popup(QCursor::pos());
}

void TSQL_Form::resort(bool add, bool descending)
{
    // SortColumn stays below 1 until a header has been clicked.
    if (SortColumn < 1 || m_running)
        return;
    const QString text = ColorMemo1->toPlainText();
    const QString sorted =
        add ? addToOrderBy(text, SortColumn, descending) : newOrderBy(text, SortColumn, descending);
    // Replaced as one edit, so that undo brings the old text back.
    QTextCursor all(ColorMemo1->document());
    all.select(QTextCursor::Document);
    all.insertText(sorted);
    // The re-sorted text is run at once as the whole editor.
    BitBtn1Click();
}

void TSQL_Form::ASC1Click()
{
    resort(false, false);
}

void TSQL_Form::Desc1Click()
{
    resort(false, true);
}

void TSQL_Form::Asc2Click()
{
    resort(true, false);
}

void TSQL_Form::Desc2Click()
{
    resort(true, true);
}

void TSQL_Form::updateTimerButton()
{
    // Offered while the rows of the editor's own query are open, so that
    // what the timer re-runs is what the user sees and is a query.
    SpeedButton1->setEnabled(m_runner.DataSet().Active() && !m_lastQuery.isEmpty() &&
                             editorLines() == m_lastQuery);
}

void TSQL_Form::SpeedButton1Click()
{
    if (!SpeedButton1->isEnabled())
        return;
    // A negative answer keeps the timer as it was. A zero answer stops it and saves 0 as the next
    // proposal.
    const int ms = AskRefreshRate(Timer1->interval());
    if (ms < 0)
        return;
    StopTimer();
    Timer1->setInterval(ms);
    if (ms == 0)
        return;
    // The timer works on its own copy of the query, which the editor's textChanged check compares
    // against.
    m_timerLines = m_lastQuery;
    Timer1->start();
}

void TSQL_Form::StopTimer()
{
    Timer1->stop();
    m_timerLines.clear();
}

void TSQL_Form::Timer1Timer()
{
    if (m_timerLines.isEmpty())
        return;
    // Never in the middle of another run, nor over an edit the user has
    // not posted yet: the next tick tries again.
    const QWidget *focus = QApplication::focusWidget();
    // Focus inside the grid's viewport, but not on the viewport itself, means a cell editor is
    // open.
    const bool cellEditorOpen =
        focus && focus != DBGrid1->viewport() && DBGrid1->viewport()->isAncestorOf(focus);
    if (m_running) {
        Timer1->start();
        return;
    }
    const TDataSetState state = m_runner.DataSet().State();
    if (state == dsEdit || state == dsInsert || cellEditorOpen) {
        Timer1->start();
        return;
    }
    m_running = true;
    const QStringList lines = m_timerLines;
    bool ok = false;
    if (SetUserSession()) {
        // Runs as a single, non-interactive run: a failure shows no message box and moves no
        // caret.
        ok = RunSQL(lines, 0, false, true);
        RestoreUserSession();
    }
    m_running = false;
    // Stops on failure, and also when m_timerLines changed during the run, for example when the
    // page switch or an edit let through by processEvents stopped the timer.
    if (!ok || m_timerLines != lines) {
        StopTimer();
        return;
    }
    Timer1->start();
}

void TSQL_Form::SetRunAsList(const QStringList &users, const QString &logonUser)
{
    ComboBox2->clear();
    ComboBox2->addItems(users);
    // The logon user is matched upper-cased and case-sensitively; when missing, it is added at the
    // end and selected.
    const QString me = logonUser.toUpper();
    if (me.isEmpty())
        return;
    int i = ComboBox2->findText(me, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) {
        ComboBox2->addItem(me);
        i = ComboBox2->count() - 1;
    }
    ComboBox2->setCurrentIndex(i);
}

void TSQL_Form::ComboBox2Change()
{
    // QComboBox emits activated only on a user's choice, so SetRunAsList does not set the tag.
    // Once set it stays 1, and every later run switches the schema, even back to the logon user.
    ComboBox2Tag = 1;
}

bool TSQL_Form::SetUserSession()
{
    TOracleDataSet &ds = m_runner.DataSet();
    // Reset on every run, so rows are editable again when no schema is switched.
    ds.ReadOnly = false;
    if (ComboBox2Tag != 1)
        return true;
    // A statement parsed under one schema keeps the objects it resolved
    // to: with schemas switching, every run parses its text again.
    m_runner.Statement().Optimize = false;
    ds.Optimize = false;
    TOracleSession *session = m_runner.Statement().Session();
    const QString schema = ComboBox2->currentText();
    // A schema's name is written as an identifier: quoted unless it is a
    // plain upper-case name, so that no name can change the statement.
    try {
        session->ExecSQL(QStringLiteral("Alter session set current_schema = ") +
                         sqlscan::quoteIdentifier(schema));
    } catch (const EAccessError &e) {
        const QString message = e.Message();
        StatusPanel[0]->setText(message);
        ShowMessage(message);
        return false;
    }
    // The rows of another schema's tables are shown, not edited: their
    // changes would be written after the schema is restored, under the
    // logon user's names.
    ds.ReadOnly = schema != session->LogonUsername.toUpper();
    return true;
}

void TSQL_Form::RestoreUserSession()
{
    // Nothing to undo when SetUserSession never switched the schema.
    if (ComboBox2Tag != 1)
        return;
    TOracleSession *session = m_runner.Statement().Session();
    try {
        // A failure here is shown, but the run's result stands.
        session->ExecSQL(QStringLiteral("Alter session set current_schema = ") +
                         sqlscan::quoteIdentifier(session->LogonUsername.toUpper()));
    } catch (const EAccessError &e) {
        StatusPanel[0]->setText(e.Message());
        ShowMessage(e.Message());
    }
}

void TSQL_Form::closeEvent(QCloseEvent *e)
{
    // A statement still running keeps its window.
    if (m_running) {
        e->ignore();
        return;
    }
    if (!CanDiscardText()) {
        e->ignore();
        return;
    }
    // A pending grid edit is posted, not dropped; a failed post keeps the
    // window open with the user's values.
    TOracleDataSet &ds = m_runner.DataSet();
    if (ds.Active() && ds.State() != dsBrowse && !DataSource1->submit()) {
        e->ignore();
        return;
    }
    // The text counts as handled, so no later check asks about it again.
    ColorMemo1->document()->setModified(false);
    // Stopped so no tick runs against a closing window.
    StopTimer();
    e->accept();
}

TSQL_Form *openWorksheet(TMF &mf)
{
    // Every worksheet gets the preferences' shared session.
    auto *form = new TSQL_Form(mf.Prfs()->OracleSession1);
    form->SetRunAsList(mf.UserNames, mf.Prfs()->OracleSession1->LogonUsername);
    form->setWindowTitle(QStringLiteral("Unsaved SQL ") + QString::number(mf.childCount()));
    QMdiSubWindow *sub = mf.addChild(form);
    if (!sub->isMaximized()) {
        // Example: a main window 1200 wide gives 900; one of 790 or less gives 490. The height is
        // the main window's minus 114, but at least 200.
        const int width = mf.width() <= 790 ? 490 : mf.width() - 300;
        sub->setGeometry(255, 0, width, std::max(200, mf.height() - 114));
    }
    form->ColorMemo1->setFocus();
    return form;
}

void provideWorksheet(TMF &mf)
{
    // Each use of the "SQLWindow1" command opens a new worksheet. mf is captured by reference, so
    // it must outlive the registered command.
    mf.provideCommand(
        QStringLiteral("SQLWindow1"),
        [&mf] { openWorksheet(mf); },
        QStringLiteral("Text SQL Window"));
}

} // namespace orvix
