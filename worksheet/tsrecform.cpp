/*
 * Shows the grid's current row as one labelled box per field: small fields as line edits laid out
 * in columns on the first page, large fields as scrolling text boxes on the second. The boxes are
 * built once from the dataset's field definitions. The grid's current-row signal and the model's
 * change signals refresh them through showRecord, and commitEdits writes typed text back into the
 * model with setData before any move, insert, post or refresh. m_showing keeps box updates and
 * writes from feeding each other. When the model is destroyed, or the dataset's fields stop
 * matching the boxes, unbind detaches and closes the window.
 */
#include "worksheet/tsrecform.h"

#include "worksheet/gridprint.h"

#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace orvix {

namespace {

// A Size of 100 stays on the small page; 101 goes to the large one.
constexpr int SmallFieldSize = 100;

// The four internal types count as large whatever their Size.
bool isLarge(const TDataSetField &f)
{
    // LONG, LONG RAW, CLOB and BLOB hold more than any size says.
    return f.Size > SmallFieldSize || f.InternalType == 8 || f.InternalType == 24 ||
           f.InternalType == 112 || f.InternalType == 113;
}

} // namespace

TSRecForm::TSRecForm(TOracleDataSet *dataset, TDataSetModel *source, QTableView *grid,
                     const QSize &size, QWidget *parent)
    : QWidget(parent), m_dataset(dataset), m_source(source), m_grid(grid)
{
    setObjectName(QStringLiteral("SRecForm"));
    setWindowTitle(QStringLiteral("Single Record Editor"));
    // Closing, including the close from unbind, deletes the form.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(size);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    auto *nav = new QHBoxLayout;
    top->addLayout(nav);
    static const char *const hints[] = {"First record",
                                        "Prior record",
                                        "Next record",
                                        "Last record",
                                        "Insert record",
                                        "Delete record",
                                        "Edit record",
                                        "Post edit",
                                        "Cancel edit",
                                        "Refresh data"};
    static const char *const captions[] = {
        "|<", "<", ">", ">|", "+", "-", "Edit", "Post", "Cancel", "Refresh"};
    // The index i is the button code that NavigatorClick's switch receives.
    for (int i = 0; i < 10; ++i) {
        Navigator[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Navigator[i]->setObjectName(QStringLiteral("Navigator") + QString::number(i));
        Navigator[i]->setToolTip(QString::fromLatin1(hints[i]));
        nav->addWidget(Navigator[i]);
        connect(Navigator[i], &QPushButton::clicked, this, [this, i] { NavigatorClick(i); });
    }
    LocateBtn = new QPushButton(QStringLiteral("Locate Record..."), this);
    LocateBtn->setObjectName(QStringLiteral("LocateBtn"));
    nav->addWidget(LocateBtn);
    PrintBtn = new QPushButton(QStringLiteral("Print Screen Image"), this);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    nav->addWidget(PrintBtn);
    nav->addStretch(1);

    auto *info = new QHBoxLayout;
    top->addLayout(info);
    Label1 =
        new QLabel(QStringLiteral("Use Pg Up / Pg Down to go to the Next or Prior Record."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    info->addWidget(Label1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    info->addWidget(Label2, 1);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setPlaceholderText(QStringLiteral("Select Field to Search"));
    // Hidden until Locate Record shows it.
    ComboBox1->hide();
    info->addWidget(ComboBox1);

    auto *middle = new QHBoxLayout;
    top->addLayout(middle, 1);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Small Fields"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Large Fields"));
    middle->addWidget(PageControl1, 1);
    ScrollBar2 = new QScrollBar(Qt::Vertical, this);
    ScrollBar2->setObjectName(QStringLiteral("ScrollBar2"));
    middle->addWidget(ScrollBar2);
    ScrollBar1 = new QScrollBar(Qt::Horizontal, this);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setSingleStep(10);
    ScrollBar1->setPageStep(100);
    ScrollBar2->setSingleStep(10);
    ScrollBar2->setPageStep(100);
    top->addWidget(ScrollBar1);

    // The pages' size as laid out now decides where a new block of small
    // fields starts.
    const int chrome = 120;
    // The form size less the chrome and a 30-pixel side margin, floored at 300 by 120. An 800 by
    // 600 form gives pages of 770 by 480.
    buildFields(QSize(std::max(300, size.width() - 30), std::max(120, size.height() - chrome)));

    connect(LocateBtn, &QPushButton::clicked, this, &TSRecForm::LocateBtnClick);
    connect(ComboBox1, &QComboBox::activated, this, &TSRecForm::ComboBox1Change);
    connect(PrintBtn, &QPushButton::clicked, this, &TSRecForm::PrintBtnClick);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TSRecForm::ScrollBar1Change);
    // m_followGrid, set next, keeps the selection-model connection so that unbind can cut it,
    // since it is not on m_source.
    connect(ScrollBar2, &QScrollBar::valueChanged, this, &TSRecForm::ScrollBar2Change);
    // The record follows the grid, and the grid's model (posts, fetches,
    // refreshes) feeds the boxes.
    m_followGrid = connect(m_grid->selectionModel(),
                           &QItemSelectionModel::currentRowChanged,
                           this,
                           &TSRecForm::showRecord);
    // The worksheet going away takes its rows along: the editor closes.
    connect(m_source, &QObject::destroyed, this, &TSRecForm::unbind);
    connect(m_source, &QAbstractItemModel::dataChanged, this, &TSRecForm::showRecord);
    connect(m_source, &QAbstractItemModel::modelReset, this, &TSRecForm::showRecord);
    // Fetched rows change only the count, so only the label is redrawn.
    connect(m_source, &QAbstractItemModel::rowsInserted, this, &TSRecForm::showLabel2);
    connect(m_source, &QAbstractItemModel::rowsRemoved, this, &TSRecForm::showRecord);

    AskText = [this](const QString &title, const QString &prompt, const QString &value) {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, title, prompt, QLineEdit::Normal, value, &ok);
        return ok ? text : QString();
    };
    AskYesNo = [this](const QString &text) {
        return QMessageBox::question(
                   this, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    // With no current row the grid is moved to the first one, so the editor opens on a record.
    if (m_grid->currentIndex().row() < 0 && m_source->rowCount() > 0)
        m_grid->setCurrentIndex(m_source->index(0, 0));
    showRecord();
}

TSRecForm::~TSRecForm() = default;

// Small fields stack 25 pixels apart and start a new column 335 pixels to the right once top+2
// passes the page height minus 60. At a height of 480 that is 17 fields per column.
void TSRecForm::buildFields(const QSize &page)
{
    // An inactive dataset yields no boxes at all.
    const int fields = m_dataset->Active() ? m_dataset->FieldCount() : 0;
    int top = 10, block = 0, largeTop = 10;
    for (int c = 0; c < fields; ++c) {
        const TDataSetField &f = m_dataset->FieldDef(c);
        ComboBox1->addItem(f.Name);
        QLabel *label = nullptr;
        QLineEdit *edit = nullptr;
        QPlainTextEdit *memo = nullptr;
        if (!isLarge(f)) {
            label = new QLabel(f.Name, TabSheet1);
            label->setGeometry(10 + 335 * block, top + 2, 185, 20);
            edit = new QLineEdit(TabSheet1);
            edit->setObjectName(QStringLiteral("Edit_") + f.Name);
            edit->setGeometry(200 + 335 * block, top, 137, 22);
            edit->setReadOnly(f.ReadOnly);
            edit->installEventFilter(this);
            // m_initial holds the edit's x for a small field and the box's y for a large one; the
            // scroll handlers offset from these.
            m_initial << 200 + 335 * block;
            top += 25;
            if (top + 2 > page.height() - 60) {
                top = 10;
                ++block;
            }
        } else {
            label = new QLabel(f.Name, TabSheet2);
            label->setGeometry(10, largeTop, 185, 20);
            memo = new QPlainTextEdit(TabSheet2);
            memo->setObjectName(QStringLiteral("Memo_") + f.Name);
            memo->setGeometry(200, largeTop, std::max(100, page.width() - 220), 200);
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            memo->setReadOnly(f.ReadOnly);
            memo->installEventFilter(this);
            m_initial << largeTop;
            largeTop += 200;
        }
        // Each field adds one entry to Labels, Edits, Memos and m_initial, with exactly one of
        // Edits[c] and Memos[c] non-null, so index c means the same field in every list.
        Labels << label;
        Edits << edit;
        Memos << memo;
    }
    // The scroll ranges span the page size measured at build time.
    ScrollBar1->setMaximum(page.width());
    ScrollBar2->setMaximum(page.height());
}

void TSRecForm::unbind()
{
    disconnect(m_followGrid);
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    // With m_source null, showRecord, showLabel2 and NavigatorClick return at once.
    m_source = nullptr;
    m_dataset = nullptr;
    m_grid = nullptr;
    // In the main window its frame goes too.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

bool TSRecForm::sameFields() const
{
    // Names are compared in order with the label texts, so a reordered column list counts as
    // different.
    if (m_dataset->FieldCount() != Labels.size())
        return false;
    for (int c = 0; c < Labels.size(); ++c)
        if (m_dataset->FieldName(c) != Labels[c]->text())
            return false;
    return true;
}

QString TSRecForm::fieldText(int row, int column) const
{
    // Text is read with CR LF line breaks and written without CRs: the
    // boxes hold plain line feeds, so that an untouched memo is no change.
    QString text = m_source->data(m_source->index(row, column), Qt::EditRole).toString();
    // Worked example: "a\r\nb" is shown as "a\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

int TSRecForm::Row() const
{
    if (!m_source || !m_dataset->Active() || m_source->rowCount() == 0)
        return -1;
    const int row = m_grid->currentIndex().row();
    // No current row counts as row 0, as the constructor chooses.
    return row < 0 ? 0 : row;
}

void TSRecForm::showRecord()
{
    // A true m_showing means a write or a display is in progress, and a model signal during it
    // must not redraw the boxes.
    if (m_showing || !m_source)
        return;
    // Another query's rows have other columns: the boxes would write into
    // the wrong ones, so the editor closes.
    if (m_dataset->Active() && !sameFields()) {
        unbind();
        return;
    }
    m_showing = true;
    const int row = Row();
    for (int c = 0; c < Labels.size(); ++c) {
        // Columns past the model's columnCount, or no row at all, show empty text.
        const QString text =
            row < 0 || c >= m_source->columnCount() ? QString() : fieldText(row, c);
        // Boxes that already show the value are not touched.
        if (Edits[c] && Edits[c]->text() != text)
            Edits[c]->setText(text);
        if (Memos[c] && Memos[c]->toPlainText() != text)
            Memos[c]->setPlainText(text);
    }
    m_showing = false;
    showLabel2();
}

void TSRecForm::showLabel2()
{
    if (!m_source)
        return;
    const int row = Row();
    // A "+" marks rows still to fetch; 25 fetched with more to come, on row 3, reads "Record 4 of
    // 25+ selected.".
    const QString count = QString::number(m_source->rowCount()) +
                          (m_dataset->AllRecordsFetched() ? QString() : QStringLiteral("+"));
    Label2->setText(QStringLiteral("Record ") + QString::number(row + 1) + QStringLiteral(" of ") +
                    count + QStringLiteral(" selected."));
}

bool TSRecForm::commitEdits()
{
    const int row = Row();
    // With no row there is nothing to write, and this counts as success.
    if (row < 0)
        return true;
    // Each value written changes the record in the model: the boxes not
    // yet written must keep what was typed into them meanwhile.
    const QScopedValueRollback<bool> writing(m_showing, true);
    for (int c = 0; c < Labels.size() && c < m_source->columnCount(); ++c) {
        const QModelIndex at = m_source->index(row, c);
        const QString shown = fieldText(row, c);
        const QString typed = Edits[c] ? Edits[c]->text() : Memos[c]->toPlainText();
        // Unchanged and read-only boxes are skipped.
        if (typed == shown || (Edits[c] ? Edits[c]->isReadOnly() : Memos[c]->isReadOnly()))
            continue;
        // The first refusal stops the loop, so later boxes keep their typed text unwritten.
        if (!m_source->setData(at, typed, Qt::EditRole))
            return false;
    }
    return true;
}

void TSRecForm::moveTo(int row)
{
    // Fetches until the row exists or nothing more can come, then clamps. With 50 rows and no more
    // to fetch, 60 becomes 49 and -1 becomes 0.
    while (row >= m_source->rowCount() && m_source->canFetchMore(QModelIndex()))
        m_source->fetchMore(QModelIndex());
    row = std::clamp(row, 0, std::max(0, m_source->rowCount() - 1));
    if (m_source->rowCount() == 0)
        return;
    // The grid keeps its current column, or column 0 when it has none.
    const int column = std::max(0, m_grid->currentIndex().column());
    // Leaving the row posts it (the grid's model does on a row change).
    m_grid->setCurrentIndex(m_source->index(row, column));
    showRecord();
}

void TSRecForm::NavigatorClick(int button)
{
    if (!m_source)
        return;
    // Failures are reported by the grid's model; the editor goes on.
    const int row = Row();
    // row is taken before any action, so Prior and Next are relative to the row at the time of the
    // click.
    switch (button) {
    case nbFirst:
    case nbPrior:
    case nbNext:
    case nbLast:
        // If writing or submitting fails, there is no move and the typed text stays in the boxes.
        if (!commitEdits() || !m_source->submit())
            break;
        if (button == nbFirst)
            moveTo(0);
        else if (button == nbPrior)
            moveTo(row - 1);
        else if (button == nbNext)
            moveTo(row + 1);
        else {
            // Last fetches every row first, so the move reaches the true end.
            while (m_source->canFetchMore(QModelIndex()))
                m_source->fetchMore(QModelIndex());
            moveTo(m_source->rowCount() - 1);
        }
        break;
    case nbInsert:
        // Inserts at the current row, or at 0 when there are no rows, then moves there.
        if (commitEdits() && m_source->submit() && m_source->insertRows(std::max(0, row), 1))
            moveTo(std::max(0, row));
        break;
    case nbDelete:
        // After removal, moving to the same index lands on the following row, or on the last row
        // when the removed one was last.
        if (row >= 0 && AskYesNo(QStringLiteral("Delete record?")) && m_source->removeRows(row, 1))
            moveTo(row);
        break;
    case nbEdit:
        try {
            // Errors from Edit are swallowed; only a row in browse state is put into edit.
            if (row >= 0 && m_dataset->State() == dsBrowse) {
                m_dataset->MoveTo(row);
                m_dataset->Edit();
            }
        } catch (const EAccessError &) {
        }
        break;
    case nbPost:
        if (commitEdits())
            m_source->submit();
        showRecord();
        break;
    case nbCancel:
        m_source->revert();
        m_showing = false;
        showRecord();
        // Boxes typed in but not yet written show the record again.
        for (int c = 0; c < Labels.size(); ++c) {
            // Uses the row taken before revert.
            const QString text = row < 0 ? QString() : fieldText(row, c);
            if (Edits[c])
                Edits[c]->setText(text);
            else
                Memos[c]->setPlainText(text);
        }
        break;
    case nbRefresh:
        try {
            if (commitEdits() && m_source->submit()) {
                // Refresh is followed by a move to the same row index, clamped if the row count
                // shrank.
                m_dataset->Refresh();
                moveTo(row);
            }
        } catch (const EAccessError &) {
        }
        break;
    default:
        break;
    }
    showLabel2();
}

void TSRecForm::LocateBtnClick()
{
    // Cleared so that the placeholder shows and any field can then be picked.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->show();
    ComboBox1->setFocus();
}

void TSRecForm::ComboBox1Change(int index)
{
    if (index < 0)
        return;
    // The combo's items were added in field order, so index is also the model column.
    const QString field = ComboBox1->itemText(index);
    const QString value = AskText(QStringLiteral("Data Entry"),
                                  QStringLiteral("Enter ") + field + QStringLiteral(" to locate"),
                                  QString());
    ComboBox1->hide();
    // A cancelled or empty value, a failed write or a failed submit ends the search.
    if (value.isEmpty() || !m_source || !commitEdits() || !m_source->submit())
        return;
    for (int row = 0;; ++row) {
        while (row >= m_source->rowCount() && m_source->canFetchMore(QModelIndex()))
            m_source->fetchMore(QModelIndex());
        if (row >= m_source->rowCount())
            break;
        // The search is a case-insensitive prefix match from row 0, fetching as it goes, and the
        // first match wins; "sm" finds "SMITH".
        if (m_source->data(m_source->index(row, index))
                .toString()
                .startsWith(value, Qt::CaseInsensitive)) {
            moveTo(row);
            break;
        }
    }
    showLabel2();
}

void TSRecForm::PrintBtnClick()
{
    const QImage image = grab().toImage();
    printImage(image, [this] {
        // With no ChoosePdfFile set, printImage gets an empty file name.
        return ChoosePdfFile ? ChoosePdfFile(QStringLiteral("Single Record.pdf")) : QString();
    });
}

void TSRecForm::ScrollBar1Change(int position)
{
    int i = 0;
    for (int c = 0; c < Labels.size(); ++c) {
        if (!Edits[c])
            continue;
        const int left = m_initial[c] - position;
        // Labels sit 190 pixels left of their edit, as buildFields places them. An edit first at x
        // 535, scrolled by 100, moves to 435 and its label to 245.
        Edits[c]->move(left, Edits[c]->y());
        Labels[c]->move(left - 190, Labels[c]->y());
        ++i;
    }
}

void TSRecForm::ScrollBar2Change(int position)
{
    for (int c = 0; c < Labels.size(); ++c) {
        if (!Memos[c])
            continue;
        // A large box first at y 410, scrolled by 200, moves to 210 with its label.
        const int top = m_initial[c] - position;
        Memos[c]->move(Memos[c]->x(), top);
        Labels[c]->move(Labels[c]->x(), top);
    }
}

void TSRecForm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The range now follows the page's width, and the current offset is applied again so the boxes
    // match it.
    ScrollBar1->setMaximum(std::max(0, TabSheet1->width()));
    ScrollBar1Change(ScrollBar1->value());
}

bool TSRecForm::handleKey(int key)
{
    // As the form says: Page Up goes on to the next record, Page Down back.
    if (key == Qt::Key_PageUp) {
        NavigatorClick(nbNext);
        return true;
    }
    if (key == Qt::Key_PageDown) {
        NavigatorClick(nbPrior);
        return true;
    }
    // false lets the key go on to normal handling.
    return false;
}

bool TSRecForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The filter is installed on every box, so unmodified Page keys change record even while a
        // box has focus; keys with modifiers pass through.
        if (key->modifiers() == Qt::NoModifier && handleKey(key->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TSRecForm::keyPressEvent(QKeyEvent *e)
{
    // The same keys work when the form itself has focus.
    if (e->modifiers() == Qt::NoModifier && handleKey(e->key()))
        return;
    QWidget::keyPressEvent(e);
}

} // namespace orvix
