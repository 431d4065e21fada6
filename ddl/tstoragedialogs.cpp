/*
 * Builds the option dialogs for index rebuild, table storage and deallocate scripts, and the two
 * commands that show them. Each dialog pairs a two-item radio group with its value controls
 * through choice(), and its Options() copies a value only when that group is on its second item,
 * leaving the other fields as the ddl options struct default-constructs them. BuildStorageScript
 * shows the index or the table dialog, drives a ddl::DdlRun on the preferences' session with the
 * result, and puts the produced lines into a new worksheet. DeallocateUnusedSpace instead executes
 * the statements at once through ddl::runDeallocate. Both take a DialogRunner so the modal step
 * can be replaced; an empty one falls back to exec.
 */
#include "ddl/tstoragedialogs.h"

#include "ddl/ddlrun.h"
#include "editor/colormemo.h"
#include "orvix/access/oracleerror.h"
#include "shell/radiogroup.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"
#include "worksheet/tsql_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace orvix {

namespace {

// Item 0 of most choice groups; Options() treats index 0 as "leave this setting out of the
// options".
const QString NoChange = QStringLiteral("No Change");
const QString ThisValue = QStringLiteral("This Value :");
// Written into a max-extents spin when "Unlimited" is checked; it is also that spin's upper bound
// and its starting value, so a new dialog starts consistent with the checked box.
constexpr int UnlimitedExtents = 2147483645;
// The value the max-extents spin jumps to when "Unlimited" is cleared.
constexpr int LimitedExtents = 121;

// The order is the contract with unitOf and with the index passed to unitBox: 0 is Bytes, 1 is K,
// 2 is M.
QStringList units()
{
    return {QStringLiteral("Bytes"), QStringLiteral("K"), QStringLiteral("M")};
}

// Any index other than 1 or 2, including -1 for a box with no current item, is read as Bytes.
ddl::SizeUnit unitOf(const QComboBox *box)
{
    switch (box->currentIndex()) {
    case 1:
        return ddl::SizeUnit::K;
    case 2:
        return ddl::SizeUnit::M;
    default:
        return ddl::SizeUnit::Bytes;
    }
}

// The object names given are the same as the public member names, so widgets can be found by name.
template <class T> void name(T *widget, const char *objectName)
{
    widget->setObjectName(QLatin1String(objectName));
}

// A "No Change" / "This Value :" pair: the value controls are enabled when
// the second item is chosen.
TRadioGroup *choice(QWidget *parent, const char *objectName, const QString &caption,
                    const QStringList &items, QGridLayout *grid, int row,
                    const QList<QWidget *> &controls)
{
    // The group is set to item 0 before the connection is made, so the loop below disables the
    // controls itself rather than relying on a signal.
    auto *group = new TRadioGroup(caption, items, parent, 2);
    name(group, objectName);
    group->setItemIndex(0);
    grid->addWidget(group, row, 0);
    auto *values = new QHBoxLayout;
    for (QWidget *c : controls) {
        values->addWidget(c);
        c->setEnabled(false);
    }
    values->addStretch();
    grid->addLayout(values, row, 1);
    // The list is captured by value and the connection is tied to parent, so it ends with the
    // dialog; only index 1 enables the controls.
    QObject::connect(group, &TRadioGroup::itemIndexChanged, parent, [controls](int index) {
        for (QWidget *c : controls)
            c->setEnabled(index == 1);
    });
    return group;
}

QSpinBox *spin(QWidget *parent, const char *objectName, int low, int high, int value)
{
    auto *s = new QSpinBox(parent);
    name(s, objectName);
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

// A size spin with its unit box: "Bytes" steps by 2048, "K" and "M" by 1.
QComboBox *unitBox(QWidget *parent, const char *objectName, QSpinBox *size, int unit)
{
    auto *box = new QComboBox(parent);
    name(box, objectName);
    box->addItems(units());
    // Example: switching to "K" makes the arrows step 10240 to 10241 instead of 12288.
    QObject::connect(box, &QComboBox::currentIndexChanged, parent, [size](int index) {
        size->setSingleStep(index == 0 ? 2048 : 1);
    });
    // After addItems the box is already at index 0, so for unit 0 this fires no signal; the next
    // line sets the step directly for that case.
    box->setCurrentIndex(unit);
    size->setSingleStep(unit == 0 ? 2048 : 1);
    return box;
}

// "Unlimited" writes the largest number of extents, cleared a small one.
QCheckBox *unlimitedBox(QWidget *parent, QSpinBox *extents)
{
    // Starts checked to match spins created at UnlimitedExtents. Toggling overwrites the spin, but
    // typing in the spin never changes the box.
    auto *box = new QCheckBox(QStringLiteral("Unlimited"), parent);
    name(box, "CheckBox3");
    box->setChecked(true);
    QObject::connect(box, &QCheckBox::toggled, parent, [extents](bool on) {
        extents->setValue(on ? UnlimitedExtents : LimitedExtents);
    });
    return box;
}

// Both out-parameters are always assigned; OK is the default button so Enter accepts, and "Abort"
// rejects.
void buttons(QDialog *dialog, QGridLayout *grid, int row, QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    name(ok, "BitBtn1");
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Abort"), dialog);
    name(cancel, "BitBtn2");
    auto *row1 = new QHBoxLayout;
    row1->addStretch();
    row1->addWidget(ok);
    row1->addWidget(cancel);
    grid->addLayout(row1, row, 0, 1, 2);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

QToolButton *pickerButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    name(b, "SpeedButton1");
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Select a TableSpace"));
    return b;
}

// mf is captured by reference, so the picker must not be called after mf is gone; it returns the
// picked value as a string.
TablespacePicker defaultPicker(TMF &mf)
{
    return [&mf] {
        return mf
            .PickValue(QStringLiteral("Select * from dba_tablespaces order by 1"),
                       QStringLiteral("Select a TableSpace"))
            .toString();
    };
}

} // namespace

// ---- "Index Rebuild Script Options" ----

TRIndForm::TRIndForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Index Rebuild Script Options"));
    name(this, "RIndForm");
    auto *grid = new QGridLayout(this);
    // Grid rows: 0 the two checkboxes, 1 to 6 one choice group each, 7 the buttons.
    CheckBox1 = new QCheckBox(QStringLiteral("Use Unrecoverable Option"), this);
    name(CheckBox1, "CheckBox1");
    CheckBox2 = new QCheckBox(QStringLiteral("Rebuild into Single Extent"), this);
    name(CheckBox2, "CheckBox2");
    grid->addWidget(CheckBox1, 0, 0);
    grid->addWidget(CheckBox2, 0, 1);

    Edit1 = new QLineEdit(this);
    name(Edit1, "Edit1");
    SpeedButton1 = pickerButton(this);
    RadioGroup1 = choice(this,
                         "RadioGroup1",
                         QStringLiteral("Table Space to use in the Script"),
                         {NoChange, QStringLiteral("This One :")},
                         grid,
                         1,
                         {Edit1, SpeedButton1});
    // PctIncrease is limited to 0–100 here; PctFree below to 0–99.
    SpinEdit1 = spin(this, "SpinEdit1", 0, 100, 0);
    RadioGroup2 = choice(this,
                         "RadioGroup2",
                         QStringLiteral("PctIncrease"),
                         {NoChange, ThisValue},
                         grid,
                         2,
                         {SpinEdit1});
    SpinEdit2 = spin(this, "SpinEdit2", 1, UnlimitedExtents, UnlimitedExtents);
    CheckBox3 = unlimitedBox(this, SpinEdit2);
    RadioGroup3 = choice(this,
                         "RadioGroup3",
                         QStringLiteral("Max Extents to use in the Script"),
                         {NoChange, ThisValue},
                         grid,
                         3,
                         {SpinEdit2, CheckBox3});
    // Extent sizes start at 10240 in Bytes, which steps by 2048.
    SpinEdit3 = spin(this, "SpinEdit3", 0, 2147483647, 10240);
    ComboBox1 = unitBox(this, "ComboBox1", SpinEdit3, 0);
    RadioGroup4 = choice(this,
                         "RadioGroup4",
                         QStringLiteral("Initial Extent size to use in the Script"),
                         {NoChange, ThisValue},
                         grid,
                         4,
                         {SpinEdit3, ComboBox1});
    SpinEdit4 = spin(this, "SpinEdit4", 0, 2147483647, 10240);
    ComboBox2 = unitBox(this, "ComboBox2", SpinEdit4, 0);
    RadioGroup5 = choice(this,
                         "RadioGroup5",
                         QStringLiteral("Next Extent Size to use in the Script"),
                         {NoChange, ThisValue},
                         grid,
                         5,
                         {SpinEdit4, ComboBox2});
    SpinEdit5 = spin(this, "SpinEdit5", 0, 99, 0);
    RadioGroup6 = choice(this,
                         "RadioGroup6",
                         QStringLiteral("PctFree"),
                         {NoChange, ThisValue},
                         grid,
                         6,
                         {SpinEdit5});
    buttons(this, grid, 7, BitBtn1, BitBtn2);
    connect(SpeedButton1, &QToolButton::clicked, this, &TRIndForm::SpeedButton1Click);
}

// Does nothing without a picker; an empty pick keeps what Edit1 already holds.
void TRIndForm::SpeedButton1Click()
{
    if (!PickTablespace)
        return;
    const QString chosen = PickTablespace();
    if (!chosen.isEmpty())
        Edit1->setText(chosen);
}

ddl::IndexRebuildOptions TRIndForm::Options() const
{
    ddl::IndexRebuildOptions o;
    o.unrecoverable = CheckBox1->isChecked();
    o.singleExtent = CheckBox2->isChecked();
    // A blank or all-space edit leaves the tablespace unset even when "This One :" is chosen;
    // otherwise it is trimmed and uppercased, e.g. " users " becomes "USERS".
    if (RadioGroup1->ItemIndex() == 1 && !Edit1->text().trimmed().isEmpty())
        o.tablespace = Edit1->text().trimmed().toUpper();
    if (RadioGroup2->ItemIndex() == 1)
        o.pctIncrease = SpinEdit1->value();
    if (RadioGroup3->ItemIndex() == 1)
        o.maxExtents = SpinEdit2->value();
    if (RadioGroup4->ItemIndex() == 1)
        o.initial = ddl::SizeChoice{SpinEdit3->value(), unitOf(ComboBox1)};
    if (RadioGroup5->ItemIndex() == 1)
        o.next = ddl::SizeChoice{SpinEdit4->value(), unitOf(ComboBox2)};
    if (RadioGroup6->ItemIndex() == 1)
        o.pctFree = SpinEdit5->value();
    return o;
}

// ---- "Alter Table Storage Script Options" ----

TRTblForm::TRTblForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Alter Table Storage Script Options"));
    name(this, "RTblForm");
    auto *grid = new QGridLayout(this);
    Edit1 = new QLineEdit(this);
    name(Edit1, "Edit1");
    SpeedButton1 = pickerButton(this);
    CheckBox1 = new QCheckBox(QStringLiteral("Rebuild into a Single Extent"), this);
    name(CheckBox1, "CheckBox1");
    // Grid rows 0 to 4 hold the groups and row 5 the buttons; CheckBox1 is among the controls, so
    // it is enabled only while "Move To :" is chosen.
    RadioGroup1 = choice(this,
                         "RadioGroup1",
                         QStringLiteral("These features only work in Oracle 8i and later"),
                         {QStringLiteral("Same TableSpace"), QStringLiteral("Move To :")},
                         grid,
                         0,
                         {Edit1, SpeedButton1, CheckBox1});
    // A single extent comes with a move, and only then.
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this, [this](int index) {
        // Choosing "Move To :" checks the box and going back to "Same TableSpace" clears it; the
        // user may still uncheck it while moving.
        CheckBox1->setChecked(index == 1);
    });
    SpinEdit1 = spin(this, "SpinEdit1", 0, 100, 0);
    RadioGroup2 = choice(this,
                         "RadioGroup2",
                         QStringLiteral("Percent Increase"),
                         {NoChange, ThisValue},
                         grid,
                         1,
                         {SpinEdit1});
    SpinEdit2 = spin(this, "SpinEdit2", 1, UnlimitedExtents, UnlimitedExtents);
    CheckBox3 = unlimitedBox(this, SpinEdit2);
    RadioGroup3 = choice(this,
                         "RadioGroup3",
                         QStringLiteral("Max Extents Increase to use in the script"),
                         {NoChange, ThisValue},
                         grid,
                         2,
                         {SpinEdit2, CheckBox3});
    SpinEdit3 = spin(this, "SpinEdit3", 0, 2147483647, 10240);
    ComboBox1 = unitBox(this, "ComboBox1", SpinEdit3, 0);
    RadioGroup4 = choice(this,
                         "RadioGroup4",
                         QStringLiteral("Next Extent Size to use in the script"),
                         {NoChange, ThisValue},
                         grid,
                         3,
                         {SpinEdit3, ComboBox1});
    SpinEdit4 = spin(this, "SpinEdit4", 0, 99, 0);
    RadioGroup5 = choice(this,
                         "RadioGroup5",
                         QStringLiteral("Percent Free"),
                         {NoChange, ThisValue},
                         grid,
                         4,
                         {SpinEdit4});
    buttons(this, grid, 5, BitBtn1, BitBtn2);
    connect(SpeedButton1, &QToolButton::clicked, this, &TRTblForm::SpeedButton1Click);
}

void TRTblForm::SpeedButton1Click()
{
    if (!PickTablespace)
        return;
    const QString chosen = PickTablespace();
    if (!chosen.isEmpty())
        Edit1->setText(chosen);
}

ddl::TableStorageOptions TRTblForm::Options() const
{
    ddl::TableStorageOptions o;
    // singleExtent is read only together with a non-blank move target; without one both stay
    // unset.
    if (RadioGroup1->ItemIndex() == 1 && !Edit1->text().trimmed().isEmpty()) {
        o.moveTo = Edit1->text().trimmed().toUpper();
        o.singleExtent = CheckBox1->isChecked();
    }
    if (RadioGroup2->ItemIndex() == 1)
        o.pctIncrease = SpinEdit1->value();
    if (RadioGroup3->ItemIndex() == 1)
        o.maxExtents = SpinEdit2->value();
    if (RadioGroup4->ItemIndex() == 1)
        o.next = ddl::SizeChoice{SpinEdit3->value(), unitOf(ComboBox1)};
    if (RadioGroup5->ItemIndex() == 1)
        o.pctFree = SpinEdit4->value();
    return o;
}

// ---- "Deallocate Unused Space" ----

TDealloc::TDealloc(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Deallocate Unused Space"));
    name(this, "Dealloc");
    auto *grid = new QGridLayout(this);
    // The default kept amount is 10 M, since unit index 2 is chosen below.
    SpinEdit1 = spin(this, "SpinEdit1", 0, 2147483647, 10);
    ComboBox1 = new QComboBox(this);
    name(ComboBox1, "ComboBox1");
    ComboBox1->addItems(units());
    ComboBox1->setCurrentIndex(2);
    RadioGroup1 = choice(this,
                         "RadioGroup1",
                         QString(),
                         {QStringLiteral("Deallocate All Unused Space"), QStringLiteral("Keep")},
                         grid,
                         0,
                         {SpinEdit1, ComboBox1});
    buttons(this, grid, 1, BitBtn1, BitBtn2);
}

ddl::DeallocateOptions TDealloc::Options() const
{
    ddl::DeallocateOptions o;
    // "Deallocate All Unused Space" leaves keep unset.
    if (RadioGroup1->ItemIndex() == 1)
        o.keep = ddl::SizeChoice{SpinEdit1->value(), unitOf(ComboBox1)};
    return o;
}

// ---- the commands ----

namespace {

// A given runner replaces exec and must return an exec-style result; only QDialog::Accepted lets
// the commands go on.
int runModal(const DialogRunner &runDialog, QDialog &dialog)
{
    return runDialog ? runDialog(dialog) : dialog.exec();
}

} // namespace

TSQL_Form *BuildStorageScript(TMF &mf, const QString &objectType, const QString &owner,
                              const QStringList &names, const DialogRunner &runDialog)
{
    // An empty selection returns before any dialog or session use.
    if (names.isEmpty())
        return nullptr;
    TPrfs *prfs = mf.Prfs();
    // The run starts from default DdlOptions; the dialog's choices go to the specific run call
    // below.
    ddl::DdlRun run(prfs->OracleSession1, prfs->ViewPrefix(), ddl::DdlOptions());
    // Progress goes to the first status panel; processEvents lets the window repaint during a long
    // run. The lambda only lives as long as run, inside this call.
    run.extractor().onStatus = [&mf](const QString &text) {
        mf.StatusPanel[0]->setText(text);
        QCoreApplication::processEvents();
    };
    bool ok = false;
    // Compared case-insensitively, so "INDEX" also takes this route; every other objectType takes
    // the table route.
    if (objectType.compare(QLatin1String("Index"), Qt::CaseInsensitive) == 0) {
        TRIndForm dialog(&mf);
        dialog.PickTablespace = defaultPicker(mf);
        if (runModal(runDialog, dialog) != QDialog::Accepted)
            return nullptr;
        ok = run.runIndexRebuild(owner, names, dialog.Options());
    } else {
        TRTblForm dialog(&mf);
        dialog.PickTablespace = defaultPicker(mf);
        // When the table dialog is accepted with nothing chosen, no script is built and null is
        // returned.
        if (runModal(runDialog, dialog) != QDialog::Accepted || !dialog.Options().anyChosen())
            return nullptr;
        ok = run.runTableStorage(owner, names, dialog.Options());
    }
    // The worksheet is opened even after a failed run so the lines produced before the error are
    // visible; if none opens, the message is still shown.
    TSQL_Form *sheet = openWorksheet(mf);
    if (sheet)
        sheet->ColorMemo1->setPlainText(ddl::scriptText(run.lines()));
    if (!ok)
        mf.ShowMessage(ddl::ExtractErrorMessage + QStringLiteral("\n\n") + run.errorText());
    return sheet;
}

bool DeallocateUnusedSpace(TMF &mf, const QString &objectType, const QString &owner,
                           const QStringList &names,
                           const std::function<void(const QString &)> &status,
                           const DialogRunner &runDialog)
{
    // Returns false without showing the dialog when nothing is selected.
    if (names.isEmpty())
        return false;
    TDealloc dialog(&mf);
    if (runModal(runDialog, dialog) != QDialog::Accepted)
        return false;
    // Only EAccessError is caught and shown; statements that ran before it are not undone here.
    try {
        ddl::runDeallocate(mf.Prfs()->OracleSession1,
                           objectType,
                           owner,
                           names,
                           dialog.Options(),
                           [&status](const QString &text) {
                               // The status callback is optional, but events are processed after
                               // each report either way.
                               if (status)
                                   status(text);
                               QCoreApplication::processEvents();
                           });
    } catch (const EAccessError &error) {
        mf.ShowMessage(error.Message());
        return false;
    }
    return true;
}

} // namespace orvix
