#pragma once
// TPrfs: the preferences form. Its controls are the live preference values
// that every window reads; the settings store keeps them between runs. The
// form also holds the main session and its logon component, and its
// "Data Extract" page is the export options dialog.

#include "shell/preferences.h"

#include <QDialog>
#include <QFont>

#include <functional>
#include <memory>

#include "orvix/access/oraclelogon.h"
#include "orvix/access/oraclesession.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TRadioGroup;

namespace orvix {
class SettingsStore;
}

class TPrfs : public QDialog {
    Q_OBJECT
public:
    enum Page { pgDDL = 0, pgGeneral, pgDataExtract, pgStartup, pgCreation };

    // Loads every preference from store (the main window's store).
    TPrfs(orvix::SettingsStore &store, QWidget *parent = nullptr);
    ~TPrfs() override;

    // The one preferences form of the program, null before it is created.
    static TPrfs *instance();

    orvix::TOracleSession *OracleSession1;
    orvix::TOracleLogon OracleLogon1;

    // The dictionary view prefix, "DBA_" or "ALL_".
    QString ViewPrefix() const { return m_viewPrefix; }
    // Chooses the "Data Source" item (0 DBA_, 1 ALL_) with its immediate effect.
    void setDataSource(int index);

    // The stored preferences as the controls show them now.
    orvix::PreferenceValues values() const;
    void setValues(const orvix::PreferenceValues &values);

    // Shows the form with only one page visible.
    void ShowPage(Page page);
    // The export options dialog: shows the "Data Extract" page modally; true
    // on OK. ExportFileName() then holds the chosen file or "Printer".
    bool ExecuteExportOptions();
    // The options of a DDL extract: shows the "DDL Extraction" page modally;
    // true on OK (the preferences are then saved).
    bool ExecuteDDLOptions();
    QString ExportFileName() const { return m_exportFileName; }
    // The save dialog of the export; tests replace it. Returns the chosen
    // file, empty when cancelled.
    std::function<QString(const QString &suggested)> SaveDialog;

    // Logon options of OracleLogon1 from the "Startup and Logon" page.
    void applyLogonOptions();
    void Load();
    // Cancel, Escape and the close button: the controls go back to what
    // they showed when the form opened.
    void reject() override;

    QFont EditorFont;
    QFont GridFont;

    QTabWidget *PageControl1;
    // DDL Extraction
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5, *CheckBox6, *CheckBox7, *CheckBox8,
        *CheckBox10, *CheckBox13, *CheckBox14, *CheckBox16, *CheckBox17, *CheckBox26, *CheckBox27;
    TRadioGroup *RadioGroup6;
    QPushButton *NotesBtn;
    // General
    QCheckBox *Checkbox12, *CheckBox9, *CheckBox28, *CheckBox29, *CheckBox18, *CheckBox19;
    QLineEdit *Edit6, *Edit4;
    QPushButton *EditorFontBtn, *GridFontBtn;
    TRadioGroup *RadioGroup5;
    QSpinBox *SpinEdit1;
    // Data Extract
    TRadioGroup *RadioGroup1, *RadioGroup2;
    QLabel *Label1, *Label3, *Label2, *Label5, *Label6, *LoaderNoteLabel;
    QLineEdit *Edit1, *Edit3, *Edit2;
    QPushButton *TabBtn;
    QCheckBox *CheckBox11, *CheckBox15;
    QSpinBox *SpinEdit5;
    // Startup and Logon
    TRadioGroup *RadioGroup3, *RadioGroup4;
    QCheckBox *CheckBox21, *CheckBox22, *CheckBox20;
    QSpinBox *SpinEdit2;
    // Table and Index Creation
    QCheckBox *CheckBox23, *CheckBox24, *CheckBox25;
    QLineEdit *Edit5;
    QSpinBox *SpinEdit3, *SpinEdit4;
    QPushButton *OKBtn, *CancelBtn;

public slots:
    void OKBtnClick();
    void CancelBtnClick();
    void NotesBtnClick();
    void AutoCommitClick();
    void RadioGroup5Click();
    void RadioGroup1Click();
    void TabBtnClick();
    void Edit3Change();
    void UseCheckBoxClick();
    void EditorFontBtnClick();
    void GridFontBtnClick();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    struct Snapshot;
    void buildDdlPage();
    void buildGeneralPage();
    void buildDataExtractPage();
    void buildStartupPage();
    void buildCreationPage();
    Snapshot snapshot() const;
    void restore(const Snapshot &s);
    void applyExportVisibility();
    void prepareExportFileName();

    orvix::SettingsStore &m_store;
    QString m_viewPrefix = orvix::DbaPrefix;
    QString m_exportFileName;
    std::unique_ptr<Snapshot> m_shown;
};
