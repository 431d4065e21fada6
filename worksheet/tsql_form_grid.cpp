// The worksheet's result grid: column widths, locate, copies to the
// clipboard, a cell in a notes window, the export through the options
// dialog to a file, a printer or the clipboard, and the single record editor.
#include "worksheet/tsql_form.h"

#include "worksheet/gridexport.h"
#include "worksheet/gridprint.h"
#include "worksheet/tsrecform.h"

#include "editor/colormemo.h"
#include "shell/preferences.h"
#include "shell/radiogroup.h"
#include "shell/tmemo_form.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"

#include "orvix/access/datasetmodel.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>

#include <set>

namespace orvix {

namespace {

// The floor for every column width, also given to the header as its smallest section, and the
// value each data width starts from before any row is read.
constexpr int MinimumWidth = 12;
// A date column is given exactly this width once a non-empty value has been seen in it.
constexpr int DateWidth = 108;
// Caps the width a definition alone asks for; date widening on the lines after it can still go
// past this cap, up to DateWidth.
constexpr int MaximumDefinitionWidth = 400;

// A field counts as a date when its external type is otDate or its internal type is 12.
bool isDateField(const TDataSetField &f)
{
    return f.ExternalType == otDate || f.InternalType == 12;
}

// The characters a column's definition asks room for.
int definitionChars(const TDataSetField &f)
{
    // Dates ask for 19 characters whatever their declared size.
    if (isDateField(f))
        return 19;
    // Precision 8 asks for 10 characters; a NUMBER without a precision (0) also gets 10.
    if (f.InternalType == 2) // NUMBER
        return f.Precision > 0 ? f.Precision + 2 : 10;
    // Any other field asks for its size, at least 1, so a zero-size field still gets one
    // character.
    return std::max(1, f.Size);
}

} // namespace

// Adds the Record button, the NOT NULL check box and the width chooser to the navigator row, fills
// the grid's popup menu and wires grid, dataset and button signals. It also sets the ChooseFont,
// ChoosePdfFile and ExecuteExportOptions callables, which the methods further down call in place
// of the dialogs themselves.
void TSQL_Form::buildGridControls(QLayout *navigator)
{
    SpeedButton21 = new QPushButton(QStringLiteral("Record"), this);
    SpeedButton21->setObjectName(QStringLiteral("SpeedButton21"));
    SpeedButton21->setToolTip(QStringLiteral("View Single Record"));
    // Stays disabled until SDQuery1AfterOpen finds an active dataset, and is disabled again after
    // each close.
    SpeedButton21->setEnabled(false);
    navigator->addWidget(SpeedButton21);
    CheckBox1 = new QCheckBox(QStringLiteral("Ignore NOT NULLs When Editing"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    navigator->addWidget(CheckBox1);
    auto *colWidth = new QWidget(this);
    auto *colWidthRow = new QHBoxLayout(colWidth);
    colWidthRow->setContentsMargins(0, 0, 0, 0);
    colWidthRow->addWidget(new QLabel(QStringLiteral("Col Width :"), colWidth));
    ComboBox3 = new QComboBox(colWidth);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    // adjustcolumns compares these texts literally, so an item renamed here falls back to the
    // definition widths.
    ComboBox3->addItems({QStringLiteral("Field Def"),
                         QStringLiteral("Data"),
                         QStringLiteral("Field Name"),
                         QStringLiteral("Minimum"),
                         QStringLiteral("Maximum")});
    colWidthRow->addWidget(ComboBox3);
    navigator->addWidget(colWidth);

    // Hidden overlay that detachGrid places over the grid and shows while it has repainting turned
    // off.
    GridNotice =
        new QLabel(QStringLiteral("Datagrid is temporarily disabled to improve performace.") +
                       QStringLiteral(" It will be reenabled when this function finishes."),
                   this);
    GridNotice->setObjectName(QStringLiteral("GridNotice"));
    GridNotice->setAlignment(Qt::AlignCenter);
    GridNotice->setFrameShape(QFrame::Box);
    GridNotice->setAutoFillBackground(true);
    GridNotice->hide();

    PopupMenu1->addAction(QStringLiteral("Locate Value..."), this, &TSQL_Form::LocateValue1Click);
    PopupMenu1->addAction(QStringLiteral("Copy Entire Column to Clipboard"),
                          this,
                          &TSQL_Form::CopyColumntoClipboard1Click);
    PopupMenu1->addAction(QStringLiteral("Copy Selected Rows in Column"),
                          this,
                          &TSQL_Form::CopySelectedRowsinColumntoClipBoard1Click);
    // Checkable: TurnonGridMultiSelect1Click reads its checked state to choose the selection mode.
    TurnonGridMultiSelect1 = PopupMenu1->addAction(QStringLiteral("Allow MultiSelect in Grid"));
    TurnonGridMultiSelect1->setObjectName(QStringLiteral("TurnonGridMultiSelect1"));
    TurnonGridMultiSelect1->setCheckable(true);
    connect(
        TurnonGridMultiSelect1, &QAction::triggered, this, &TSQL_Form::TurnonGridMultiSelect1Click);
    PopupMenu1->addSeparator();
    SQLTextFont1 = PopupMenu1->addAction(
        QStringLiteral("SQL Text Font..."), this, &TSQL_Form::SQLTextFont1Click);
    SQLTextFont1->setObjectName(QStringLiteral("SQLTextFont1"));
    DataGridFont1 = PopupMenu1->addAction(
        QStringLiteral("Data Grid Font..."), this, &TSQL_Form::DataGridFont1Click);
    DataGridFont1->setObjectName(QStringLiteral("DataGridFont1"));
    // Changes font only when the dialog is accepted and returns whether it was, so a cancel leaves
    // the caller's font untouched.
    ChooseFont = [this](const QString &title, QFont &font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, this, title);
        if (ok)
            font = chosen;
        return ok;
    };

    // A double click opens the cell in a notes window: editing starts by
    // typing, F2 or a click on the current cell.
    DBGrid1->horizontalHeader()->setMinimumSectionSize(MinimumWidth);
    // The pages above the grid give way to its rows however much their
    // tallest page (the history) would like.
    PageControl1->setMinimumHeight(80);
    DBGrid1->setEditTriggers(QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TSQL_Form::DBGrid1DblClick);
    // Each newly current row goes through SDQuery1AfterScroll, so the data widths keep growing as
    // the user moves through the rows.
    connect(DBGrid1->selectionModel(),
            &QItemSelectionModel::currentRowChanged,
            this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    SDQuery1AfterScroll(current.row());
            });
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, &TSQL_Form::ComboBox3Change);
    connect(CheckBox1, &QCheckBox::clicked, this, &TSQL_Form::CheckBox1Click);
    connect(SpeedButton21, &QPushButton::clicked, this, &TSQL_Form::SpeedButton21Click);
    BitBtn7->setToolTip(QStringLiteral("Export"));
    connect(BitBtn7, &QPushButton::clicked, this, &TSQL_Form::BitBtn7Click);

    TOracleDataSet &ds = m_runner.DataSet();
    // Only opening and closing are hooked here; SDQuery1AfterOpen is reached through sizeColumns.
    ds.BeforeOpen = [this](TOracleDataSet *) { SDQuery1BeforeOpen(); };
    ds.AfterClose = [this](TOracleDataSet *) { SDQuery1AfterClose(); };

    // Returns an empty string when the dialog is cancelled; a name typed without an extension gets
    // ".pdf".
    ChoosePdfFile = [this](const QString &proposed) {
        QFileDialog dialog(
            this, QStringLiteral("Print to File"), proposed, QStringLiteral("PDF Files (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    ExecuteExportOptions = [](TPrfs &prfs) { return prfs.ExecuteExportOptions(); };
}

// ---- dataset events and column widths ----

void TSQL_Form::SDQuery1BeforeOpen()
{
    // Resets the widths seen in data so a new result does not keep the widths of the previous one.
    for (int &w : DataWidths)
        w = MinimumWidth;
}

void TSQL_Form::sizeColumns()
{
    // Measures the whole result again: all three width lists are rebuilt and applied.
    SDQuery1AfterOpen();
}

void TSQL_Form::SDQuery1AfterOpen()
{
    TOracleDataSet &ds = m_runner.DataSet();
    // At most 255 columns are measured; a closed dataset gives zero, which empties all three width
    // lists.
    const int n = ds.Active() ? std::min(ds.FieldCount(), 255) : 0;
    DefinitionWidths.clear();
    NameWidths.clear();
    DataWidths.clear();
    const QFontMetrics fm = DBGrid1->fontMetrics();
    const QFontMetrics titles = DBGrid1->horizontalHeader()->fontMetrics();
    for (int c = 0; c < n; ++c) {
        // Example: a '0' 7 px wide, a NUMBER of precision 8 (10 characters, 70 px) and a title
        // "AMOUNT" 45 px wide give max(70, 45) + 8 = 78; a 4000-character text column asks for
        // 28008 px and is cut to 400.
        const TDataSetField &f = ds.FieldDef(c);
        // As the grid first lays a column out: room for the characters its
        // definition allows, or for its title when that is wider.
        int width = std::max(fm.horizontalAdvance(QLatin1Char('0')) * definitionChars(f),
                             titles.horizontalAdvance(f.Name)) +
                    8;
        width = std::min(width, MaximumDefinitionWidth);
        // Widened for a date only when rows have been fetched and the field is not null in the
        // dataset's current record.
        const bool dated = isDateField(f) && ds.FetchedCount() > 0 && !ds.FieldIsNull(c);
        if (dated)
            width = std::max(width, DateWidth);
        DefinitionWidths << width;
        // Eight pixels per character whatever the font: the name "ID" gives 16.
        NameWidths << 8 * int(f.Name.size());
        DataWidths << MinimumWidth;
    }
    const bool open = ds.Active();
    SpeedButton21->setEnabled(open);
    // Seeds the data widths from the first row; further rows add to them as they become current.
    if (ds.FetchedCount() > 0)
        SDQuery1AfterScroll(0);
    adjustcolumns();
    // The NOT NULL choice is applied to this result's fields only when the box is checked;
    // unchecked, nothing is changed here.
    if (open && CheckBox1->isChecked())
        CheckBox1Click();
}

void TSQL_Form::SDQuery1AfterScroll(int row)
{
    TOracleDataSet &ds = m_runner.DataSet();
    // The row is checked against the model's row count, not against what the dataset reports.
    if (!ds.Active() || row < 0 || row >= DataSource1->rowCount())
        return;
    for (int c = 0; c < DataWidths.size(); ++c) {
        const QString text = DataSource1->data(DataSource1->index(row, c)).toString();
        // A non-empty date sets exactly DateWidth, even over a larger width seen before; other
        // text only ever widens, at 12 px per character, so "hello" asks for 60.
        if (isDateField(ds.FieldDef(c)) && !text.isEmpty())
            DataWidths[c] = DateWidth;
        else
            DataWidths[c] = std::max(DataWidths[c], 12 * int(text.size()));
    }
}

void TSQL_Form::SDQuery1AfterClose()
{
    // Opening a single record editor needs an open result.
    SpeedButton21->setEnabled(false);
}

void TSQL_Form::fitPagesToQuery(int lines)
{
    // A short query leaves the room below it to its rows: the pages get 14 px
    // a line and 160 more, the grid the rest.
    auto *split = qobject_cast<QSplitter *>(PageControl1->parentWidget());
    // Does nothing unless the pages sit in a splitter and the query is shorter than 14 lines.
    if (!split || lines >= 14)
        return;
    // Example: a splitter 600 px tall with a 6 px handle leaves 594; 5 lines give the pages min(70
    // + 160, 534) = 230 and the grid 364.
    const int total = split->height() - split->handleWidth();
    // The grid keeps at least 60 px; a splitter under 60 px tall yields no positive size and is
    // left alone.
    const int pages = std::min(14 * lines + 160, total - 60);
    const QList<int> sizes{pages, total - pages};
    // Laid out again only when that changes anything.
    if (pages > 0 && split->sizes() != sizes)
        split->setSizes(sizes);
}

void TSQL_Form::ComboBox3Change()
{
    adjustcolumns();
}

void TSQL_Form::adjustcolumns()
{
    // Any text other than the four compared below, "Field Def" included, keeps the definition
    // width.
    const QString mode = ComboBox3->currentText();
    // The widths are set all at once and the grid laid out and painted once
    // with them: told of each column, it would paint them again in a second
    // paint of its own after the first.
    const QSignalBlocker quiet(DBGrid1->horizontalHeader());
    // Columns past the measured ones (beyond 255, or before any open) keep the width they have.
    for (int c = 0; c < DataSource1->columnCount() && c < DefinitionWidths.size(); ++c) {
        // All three lists are built together in SDQuery1AfterOpen, so they share one length.
        const int seen = DataWidths[c], def = DefinitionWidths[c], name = NameWidths[c];
        int width = def;
        // Example: seen 60, definition 78, name 48 give 48 for Minimum and 78 for Maximum.
        if (mode == QLatin1String("Data"))
            width = seen;
        else if (mode == QLatin1String("Field Name"))
            width = name;
        else if (mode == QLatin1String("Minimum"))
            width = std::min({seen, def, name});
        else if (mode == QLatin1String("Maximum"))
            width = std::max({seen, def, name});
        // A one-letter name asks for 8 px and still gets 12.
        DBGrid1->setColumnWidth(c, std::max(width, MinimumWidth));
    }
    // With the header's signals blocked it never reported the new widths, so the layout is asked
    // for here once.
    DBGrid1->doItemsLayout();
}

// ---- locate, copies, multi-selection ----

void TSQL_Form::LocateValue1Click()
{
    TOracleDataSet &ds = m_runner.DataSet();
    // SortColumn is one-based; a value below 1 means no column is chosen and the method returns.
    const int field = SortColumn - 1;
    if (!ds.Active() || field < 0 || field >= ds.FieldCount())
        return;
    const QString name = ds.FieldName(field);
    const QString value = AskText(QStringLiteral("Data Entry"),
                                  QStringLiteral("Enter ") + name + QStringLiteral(" to locate"),
                                  QString());
    // An empty answer ends the search with no message.
    if (value.isEmpty())
        return;
    // The first record, from the top, whose text starts with the value in
    // any case; rows are read a batch at a time until it turns up.
    try {
        for (int row = 0;; ++row) {
            // A ReadBuffer of zero or less would fetch nothing and spin forever, hence the floor
            // of one record per batch.
            while (row >= DataSource1->rowCount() && !ds.AllRecordsFetched())
                ds.FetchRecords(std::max(1, ds.ReadBuffer));
            // Every row has been read and none matched: the not-found text is shown below.
            if (row >= DataSource1->rowCount())
                break;
            const QString text = DataSource1->data(DataSource1->index(row, field)).toString();
            // Example: "sm" finds "Smith" as well as "SMALL".
            if (text.startsWith(value, Qt::CaseInsensitive)) {
                const QModelIndex at = DataSource1->index(row, field);
                DBGrid1->setCurrentIndex(at);
                DBGrid1->scrollTo(at);
                return;
            }
        }
    } catch (const EAccessError &e) {
        // A fetch error is shown in a message box and the not-found status is not written.
        ShowMessage(e.Message());
        return;
    }
    // Reported on the status bar, not in a dialog.
    StatusPanel[0]->setText(name + QStringLiteral(" ") + value + QStringLiteral(" not found"));
}

void TSQL_Form::detachGrid(bool detached)
{
    // While every row is read the grid neither repaints nor follows the
    // rows arriving; the notice says why it looks frozen.
    DBGrid1->setUpdatesEnabled(!detached);
    if (detached) {
        // The geometry is set first and then narrowed: twice the label's own height, placed 20 px
        // inside the grid in this form's coordinates, 40 px narrower than the grid but never under
        // 100.
        GridNotice->setGeometry(DBGrid1->geometry().adjusted(20, 20, -20, 0));
        GridNotice->setFixedHeight(GridNotice->sizeHint().height() * 2);
        GridNotice->move(DBGrid1->mapTo(this, QPoint(20, 20)));
        GridNotice->setFixedWidth(std::max(DBGrid1->width() - 40, 100));
        GridNotice->show();
        GridNotice->raise();
        // Painted at once, since the fetch that follows keeps the event loop from painting it.
        GridNotice->repaint();
    } else {
        GridNotice->hide();
    }
}

void TSQL_Form::CopyColumntoClipboard1Click()
{
    TOracleDataSet &ds = m_runner.DataSet();
    const int field = SortColumn - 1;
    if (!ds.Active() || field < 0 || field >= ds.FieldCount())
        return;
    // Cleared first, so a failed fetch leaves the clipboard empty rather than holding older text.
    QApplication::clipboard()->clear();
    QStringList values;
    detachGrid(true);
    try {
        // Every record is fetched so the copy holds the whole column, not only the rows read so
        // far.
        while (!ds.AllRecordsFetched())
            ds.FetchRecords(std::max(1, ds.ReadBuffer));
        const int rows = DataSource1->rowCount();
        values.reserve(rows);
        for (int row = 0; row < rows; ++row)
            values << DataSource1->data(DataSource1->index(row, field)).toString();
    } catch (const EAccessError &e) {
        // The grid is given back before the message so it is not left frozen behind it.
        detachGrid(false);
        ShowMessage(e.Message());
        return;
    }
    detachGrid(false);
    // One value per line, with no newline after the last one.
    QApplication::clipboard()->setText(values.join(QLatin1Char('\n')));
    ShowMessage(QStringLiteral("Finished copying data to clipboard."));
}

void TSQL_Form::CopySelectedRowsinColumntoClipBoard1Click()
{
    TOracleDataSet &ds = m_runner.DataSet();
    const int field = SortColumn - 1;
    if (!ds.Active() || field < 0 || field >= ds.FieldCount())
        return;
    // The set collapses the one index per cell a row selection gives into one entry per row and
    // sorts the rows from the top, whatever order they were selected in.
    std::set<int> rows;
    for (const QModelIndex &i : DBGrid1->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    QStringList values;
    // Only rows already fetched can be selected, so nothing is fetched here.
    for (int row : rows)
        values << DataSource1->data(DataSource1->index(row, field)).toString();
    // With nothing selected the clipboard is set to an empty string.
    QApplication::clipboard()->setText(values.join(QLatin1Char('\n')));
}

void TSQL_Form::TurnonGridMultiSelect1Click()
{
    const bool multi = TurnonGridMultiSelect1->isChecked();
    // On, whole rows are selected with shift and control; off, one cell at a time, which limits
    // the selected-rows copy to one row.
    DBGrid1->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
    DBGrid1->setSelectionBehavior(multi ? QAbstractItemView::SelectRows
                                        : QAbstractItemView::SelectItems);
}

// ---- a cell in the notes window, NOT NULL columns ----

void TSQL_Form::DBGrid1DblClick(const QModelIndex &index)
{
    TOracleDataSet &ds = m_runner.DataSet();
    if (!ds.Active() || !index.isValid())
        return;
    const QString name = ds.FieldName(index.column());
    // The edit-role text is what the notes window shows.
    const QString text = DataSource1->data(index, Qt::EditRole).toString();
    // With the main window present the notes open through it; otherwise a window of its own with
    // no parent is shown.
    if (TMF *mf = TMF::instance()) {
        TMemo_form *memo = mf->OpenNotes(name, text);
        memo->setHighlighting(false);
        return;
    }
    auto *memo = new TMemo_form;
    memo->setHighlighting(true);
    memo->setText(text);
    memo->setWindowTitle(name);
    memo->setHighlighting(false);
    memo->show();
}

void TSQL_Form::CheckBox1Click()
{
    TOracleDataSet &ds = m_runner.DataSet();
    if (!ds.Active())
        return;
    // Unchecked, a NOT NULL column must be given a value before a post;
    // checked, the database decides (a trigger or default may fill it).
    const bool ignore = CheckBox1->isChecked();
    // Example: a NOT NULL column with the box unchecked becomes required; with it checked no
    // column is required.
    for (int i = 0; i < ds.FieldCount(); ++i)
        ds.SetFieldRequired(i, !ignore && !ds.FieldDef(i).Nullable);
}

// ---- export ----

void TSQL_Form::BitBtn7Click()
{
    TOracleDataSet &ds = m_runner.DataSet();
    if (!ds.Active()) {
        ShowMessage(QStringLiteral("Dataset must be active to export data."));
        return;
    }
    TPrfs *prfs = TPrfs::instance();
    if (!prfs)
        return;
    // Each time the dialog opens it starts on fixed fields with "n/a" as the insert table.
    prfs->RadioGroup1->setItemIndex(eaFixedFields);
    prfs->Edit1->setText(QStringLiteral("n/a"));
    // A cancelled dialog exports nothing.
    if (!ExecuteExportOptions(*prfs))
        return;
    const QString target = prfs->ExportFileName();
    // An empty file name ends here whatever the destination, clipboard and printer included.
    if (target.isEmpty())
        return;
    // The dialog's settings are kept in members: writeExport reads them, and later ExportTo calls
    // reuse them.
    InsertTable = prfs->Edit1->text();
    CommitEvery = prfs->SpinEdit5->value();
    FieldSeparator = prfs->Edit3->text();
    FieldNamesOnFirstLine = prfs->CheckBox11->isChecked();
    writeExport(prfs->RadioGroup1->ItemIndex(), prfs->RadioGroup2->ItemIndex(), target);
}

bool TSQL_Form::ExportTo(ExportFormat format, const QString &path)
{
    // Any format not named here becomes XML; the result always goes to a file, formatted with the
    // settings the export dialog last stored.
    const int exportAs = format == InsertStatements    ? eaInsertStatements
                         : format == FixedFieldSpacing ? eaFixedFields
                         : format == DelimitedFields   ? eaDelimitedFields
                                                       : eaXml;
    return writeExport(exportAs, edFile, path);
}

bool TSQL_Form::writeExport(int exportAs, int destination, const QString &target)
{
    TOracleDataSet &ds = m_runner.DataSet();
    if (!ds.Active()) {
        ShowMessage(QStringLiteral("Dataset must be active to export data."));
        return false;
    }
    // Returns false after its message whatever the destination.
    if (exportAs == eaSqlLoader) {
        // Not offered for a query's rows; a file target is left empty.
        if (destination == edFile) {
            QSaveFile file(target);
            if (file.open(QIODevice::WriteOnly))
                file.commit();
        }
        ShowMessage(QStringLiteral("The SQL Loader File option only works when you right-click a "
                                   "table or view from the schema browser, then choose 'Export.'"));
        return false;
    }
    QStringList lines;
    detachGrid(true);
    try {
        // A pending edit is part of what the user sees: post it first.
        if (ds.State() != dsBrowse && !DataSource1->submit()) {
            detachGrid(false);
            return false;
        }
        // The rows are read once and then formatted in the chosen shape.
        const ExportData rows = exportData(ds);
        switch (exportAs) {
        case eaInsertStatements:
            lines = exportInserts(rows, InsertTable, CommitEvery);
            break;
        case eaFixedFields:
            lines = exportFixed(rows, FieldNamesOnFirstLine);
            break;
        case eaDelimitedFields:
            lines = exportDelimited(rows, FieldSeparator, FieldNamesOnFirstLine);
            break;
        // eaXml and any unknown value both give XML.
        default:
            lines = exportXml(rows);
            break;
        }
    } catch (const EAccessError &e) {
        detachGrid(false);
        ShowMessage(e.Message());
        return false;
    }
    // Every line ends with a newline, the last included: two lines give "a\nb\n".
    const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    bool ok = false;
    QString failure;
    if (destination == edClipboard) {
        // Straight onto the clipboard: no file is left behind anywhere.
        QApplication::clipboard()->setText(text);
        ok = true;
    } else if (destination == edPrinterPortrait || destination == edPrinterLandscape) {
        // The printed lines are kept in LastPrintedLines after the print.
        LastPrintedLines = lines;
        // Printing to a PDF asks for a file name through ChoosePdfFile, proposing Export.pdf.
        const PrintOutcome printed = printLines(lines, destination == edPrinterLandscape, [this] {
            return ChoosePdfFile(QStringLiteral("Export.pdf"));
        });
        ok = printed.ok;
        failure = printed.message;
        // A cancelled print returns false with no message.
        if (printed.cancelled) {
            detachGrid(false);
            return false;
        }
    } else {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing file as it was.
        QSaveFile file(target);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.toUtf8());
            ok = file.commit();
        }
        if (!ok)
            failure = QStringLiteral("Cannot write ") + target + QStringLiteral(": ") +
                      file.errorString();
    }
    // Every export that gets this far leaves the grid on its first row.
    DBGrid1->scrollToTop();
    detachGrid(false);
    ShowMessage(ok ? QStringLiteral("Export Complete.") : failure);
    return ok;
}

// ---- the single record editor ----

void TSQL_Form::SpeedButton21Click()
{
    if (!m_runner.DataSet().Active())
        return;
    QWidget *frame = this;
    // Inside an MDI subwindow it is the subwindow's geometry that is copied.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame = sub;
    const QRect mine = frame->geometry();
    // Same left edge and width, 20 px lower and a tenth shorter: a frame 500 px tall gives 450.
    const QRect placed(
        mine.left(), mine.top() + 20, mine.width(), mine.height() - qRound(mine.height() / 10.0));
    // The editor works on this form's dataset, model and grid.
    auto *editor = new TSRecForm(&m_runner.DataSet(), DataSource1, DBGrid1, placed.size());
    editor->AskText = AskText;
    editor->ChoosePdfFile = ChoosePdfFile;
    // It goes into the MDI area only when a main window exists and this form is itself a
    // subwindow; otherwise it is a window of its own.
    if (TMF *mf = TMF::instance(); mf && frame != this) {
        QMdiSubWindow *sub = mf->addChild(editor);
        sub->setGeometry(placed);
    } else {
        editor->setGeometry(placed);
        editor->show();
    }
    emit singleRecordEditorOpened(editor);
}

void TSQL_Form::SQLTextFont1Click()
{
    QFont font = ColorMemo1->font();
    if (ChooseFont(QStringLiteral("SQL Text Font"), font))
        ColorMemo1->setFont(font);
}

void TSQL_Form::DataGridFont1Click()
{
    QFont font = DBGrid1->font();
    if (!ChooseFont(QStringLiteral("Data Grid Font"), font))
        return;
    DBGrid1->setFont(font);
    // Rows follow the new font: a font 16 px high gives rows of 22.
    DBGrid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
}

} // namespace orvix
