#pragma once
// The option dialogs of the rebuild and storage scripts ("Index Rebuild
// Script Options", "Alter Table Storage Script Options", "Deallocate Unused
// Space") and the commands that run them for objects chosen elsewhere (the
// schema browser's selected entries).

#include "ddl/storagescripts.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TMF;
class TRadioGroup;

namespace orvix {

class TSQL_Form;

// The picker behind a tablespace edit: the chosen tablespace, empty when
// none was chosen.
using TablespacePicker = std::function<QString()>;

class TRIndForm : public QDialog {
    Q_OBJECT
public:
    explicit TRIndForm(QWidget *parent = nullptr);

    QCheckBox *CheckBox1; // "Use Unrecoverable Option"
    QCheckBox *CheckBox2; // "Rebuild into Single Extent"
    TRadioGroup *RadioGroup1; // tablespace: "No Change" / "This One :"
    QLineEdit *Edit1;
    QToolButton *SpeedButton1;
    TRadioGroup *RadioGroup2; // PctIncrease
    QSpinBox *SpinEdit1;
    TRadioGroup *RadioGroup3; // Max Extents
    QSpinBox *SpinEdit2;
    QCheckBox *CheckBox3; // "Unlimited"
    TRadioGroup *RadioGroup4; // Initial Extent
    QSpinBox *SpinEdit3;
    QComboBox *ComboBox1;
    TRadioGroup *RadioGroup5; // Next Extent
    QSpinBox *SpinEdit4;
    QComboBox *ComboBox2;
    TRadioGroup *RadioGroup6; // PctFree
    QSpinBox *SpinEdit5;
    QPushButton *BitBtn1, *BitBtn2; // OK, Cancel

    TablespacePicker PickTablespace;

    ddl::IndexRebuildOptions Options() const;

public slots:
    void SpeedButton1Click();
};

class TRTblForm : public QDialog {
    Q_OBJECT
public:
    explicit TRTblForm(QWidget *parent = nullptr);

    TRadioGroup *RadioGroup1; // "Same TableSpace" / "Move To :"
    QLineEdit *Edit1;
    QToolButton *SpeedButton1;
    QCheckBox *CheckBox1; // "Rebuild into a Single Extent"
    TRadioGroup *RadioGroup2; // Percent Increase
    QSpinBox *SpinEdit1;
    TRadioGroup *RadioGroup3; // Max Extents
    QSpinBox *SpinEdit2;
    QCheckBox *CheckBox3; // "Unlimited"
    TRadioGroup *RadioGroup4; // Next Extent
    QSpinBox *SpinEdit3;
    QComboBox *ComboBox1;
    TRadioGroup *RadioGroup5; // Percent Free
    QSpinBox *SpinEdit4;
    QPushButton *BitBtn1, *BitBtn2;

    TablespacePicker PickTablespace;

    ddl::TableStorageOptions Options() const;

public slots:
    void SpeedButton1Click();
};

class TDealloc : public QDialog {
    Q_OBJECT
public:
    explicit TDealloc(QWidget *parent = nullptr);

    TRadioGroup *RadioGroup1; // "Deallocate All Unused Space" / "Keep"
    QSpinBox *SpinEdit1;
    QComboBox *ComboBox1; // "Bytes" / "K" / "M"
    QPushButton *BitBtn1, *BitBtn2;

    ddl::DeallocateOptions Options() const;
};

// How a command shows its dialog; QDialog::exec by default.
using DialogRunner = std::function<int(QDialog &)>;

// "&Build SQL to Rebuild Storage or Move..." for owner's objects: indexes
// (objectType "Index") through "Index Rebuild Script Options", tables
// through "Alter Table Storage Script Options". The script goes to a new
// SQL worksheet, which is returned; null when the dialog was cancelled or
// chose nothing. An error is shown with the script up to it.
TSQL_Form *BuildStorageScript(TMF &mf, const QString &objectType, const QString &owner,
                              const QStringList &names, const DialogRunner &runDialog = {});

// "Deallocate Unused Space" for owner's objects of objectType ("Table",
// "Index", "Cluster"): the statements run at once; status gets "Working on
// " + name after each. False when cancelled or an error stopped it (the
// error is shown).
bool DeallocateUnusedSpace(TMF &mf, const QString &objectType, const QString &owner,
                           const QStringList &names,
                           const std::function<void(const QString &)> &status = {},
                           const DialogRunner &runDialog = {});

} // namespace orvix
