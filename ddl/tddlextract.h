#pragma once
// The main window's "Extract DDL" command: the choice of objects, the
// options dialog, and the run delivered to a new SQL worksheet or to a file.

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QListWidget;
class QPushButton;
class TMF;

namespace orvix {

class TSQL_Form;

// Picks the owner, the object type and the objects to extract.
class TDDLExtract : public QDialog {
    Q_OBJECT
public:
    explicit TDDLExtract(TMF &mf, QWidget *parent = nullptr);

    QComboBox *ComboBox1; // owner
    QComboBox *ComboBox2; // object type
    QListWidget *ListBox1; // the owner's objects of that type
    QPushButton *BitBtn1, *BitBtn2; // OK, Cancel

    QString Owner() const;
    QString ObjectType() const;
    QStringList SelectedNames() const;

    static const QStringList &objectTypes();

public slots:
    void ComboBoxChange(); // lists the objects again

private:
    TMF &m_mf;
};

// One extract run as the main window makes it.
class TDdlExtractRun {
public:
    explicit TDdlExtractRun(TMF &mf);

    // The options dialog; false abandons the run. By default the preferences
    // form with its "DDL Extraction" page.
    std::function<bool()> AskOptions;
    // The save dialog for "Write Output Directly to File"; empty cancels.
    std::function<QString(const QString &suggested)> AskFileName;
    std::function<void(const QString &text)> ShowMessage;

    // Extracts names (objects of objectType owned by owner); false when
    // nothing was delivered or an error stopped the run (the partial script
    // is delivered then).
    bool Run(const QString &owner, const QString &objectType, const QStringList &names);

    // The worksheet that received the last script, or null.
    TSQL_Form *Worksheet = nullptr;

private:
    TMF &m_mf;
};

// Offers the main window's "Extract DDL" command.
void provideDdlExtract(TMF &mf);

} // namespace orvix
