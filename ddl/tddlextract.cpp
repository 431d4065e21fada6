/*
 * Puts the "Extract DDL" command together: TDDLExtract is a dialog where the user picks an owner,
 * an object type and the names to extract, and it refills the name list from the data dictionary
 * whenever either combo box changes. TDdlExtractRun takes those choices, reads the DDL options
 * from the preferences, and asks for a file name or opens a worksheet. It then runs
 * DdlRun::runObjects under a progress dialog that can cancel the run, and delivers the script. Its
 * AskOptions, AskFileName and ShowMessage callbacks can be replaced before Run is called.
 * provideDdlExtract registers the command that chains the dialog and the run.
 */
#include "ddl/tddlextract.h"

#include "ddl/ddlrun.h"
#include "editor/colormemo.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclesession.h"
#include "shell/preferences.h"
#include "shell/radiogroup.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"
#include "worksheet/tsql_form.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace orvix {

// The items of the Object Type combo box, in this order. Table is first and so is selected when
// the dialog opens. ComboBoxChange reads Database Link, User, Tablespace and Constraint
// separately; every other item is upper-cased to match object_type, so "Package Body" becomes
// PACKAGE BODY.
const QStringList &TDDLExtract::objectTypes()
{
    static const QStringList types = {
        QStringLiteral("Table"),
        QStringLiteral("View"),
        QStringLiteral("Index"),
        QStringLiteral("Constraint"),
        QStringLiteral("Sequence"),
        QStringLiteral("Synonym"),
        QStringLiteral("Trigger"),
        QStringLiteral("Procedure"),
        QStringLiteral("Function"),
        QStringLiteral("Package"),
        QStringLiteral("Package Body"),
        QStringLiteral("Type"),
        QStringLiteral("Type Body"),
        QStringLiteral("Library"),
        QStringLiteral("Database Link"),
        QStringLiteral("User"),
        QStringLiteral("Tablespace"),
    };
    return types;
}

TDDLExtract::TDDLExtract(TMF &mf, QWidget *parent) : QDialog(parent), m_mf(mf)
{
    setWindowTitle(QStringLiteral("Extract DDL"));
    setObjectName(QStringLiteral("DDLExtract"));
    auto *grid = new QGridLayout(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(mf.UserNames);
    // The logon user is added when it is missing from UserNames, so it can always be chosen as the
    // owner.
    const QString user = mf.Prfs()->OracleSession1->LogonUsername.toUpper();
    if (ComboBox1->findText(user) < 0)
        ComboBox1->addItem(user);
    ComboBox1->setCurrentText(user);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(objectTypes());
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BitBtn1 = new QPushButton(QStringLiteral("&Extract"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    grid->addWidget(new QLabel(QStringLiteral("Owner"), this), 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Object Type"), this), 1, 0);
    grid->addWidget(ComboBox2, 1, 1);
    grid->addWidget(ListBox1, 2, 0, 1, 2);
    grid->addWidget(BitBtn1, 3, 0);
    grid->addWidget(BitBtn2, 3, 1);
    // The signals are connected after the combo boxes are filled, so filling them starts no
    // queries; the call to ComboBoxChange at the end of the constructor fills the list the first
    // time.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TDDLExtract::ComboBoxChange);
    connect(ComboBox2, &QComboBox::currentTextChanged, this, &TDDLExtract::ComboBoxChange);
    // Extract closes the dialog only when at least one name is selected; otherwise the dialog
    // stays open.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        if (!SelectedNames().isEmpty())
            accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 420);
    ComboBoxChange();
}

QString TDDLExtract::Owner() const
{
    return ComboBox1->currentText();
}

QString TDDLExtract::ObjectType() const
{
    return ComboBox2->currentText();
}

// Names come back in list order, not in the order they were clicked.
QStringList TDDLExtract::SelectedNames() const
{
    QStringList names;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected())
            names.append(ListBox1->item(i)->text());
    return names;
}

void TDDLExtract::ComboBoxChange()
{
    // The list is cleared first, so it stays empty when the session is not connected or the query
    // throws.
    ListBox1->clear();
    TOracleSession *session = m_mf.Prfs()->OracleSession1;
    if (!session->Connected())
        return;
    const QString prefix = m_mf.Prfs()->ViewPrefix();
    // A DdlExtractor with default options is built here only to run the query.
    ddl::DdlExtractor reader(session, prefix, ddl::DdlOptions());
    try {
        ddl::DdlRows rows;
        // Every branch names its column NAME, the one read below. Users are listed for every
        // owner. Tablespaces come from dba_tablespaces with the DBA prefix, else from
        // user_tablespaces.
        if (ObjectType() == QLatin1String("Database Link"))
            rows = reader.select(QStringLiteral("select db_link name from sys.") + prefix +
                                     QStringLiteral("db_links where owner = :own order by 1"),
                                 {{QStringLiteral("own"), Owner()}});
        else if (ObjectType() == QLatin1String("User"))
            rows = reader.select(QStringLiteral("select username name from sys.") + prefix +
                                 QStringLiteral("users order by 1"));
        else if (ObjectType() == QLatin1String("Tablespace"))
            rows = reader.select(
                QStringLiteral("select tablespace_name name from sys.") +
                (prefix == DbaPrefix ? QStringLiteral("dba") : QStringLiteral("user")) +
                QStringLiteral("_tablespaces order by 1"));
        else if (ObjectType() == QLatin1String("Constraint"))
            rows = reader.select(
                QStringLiteral("select constraint_name name from sys.") + prefix +
                    QStringLiteral("constraints where owner = :own and constraint_type in "
                                   "('C', 'P', 'U', 'R') order by 1"),
                {{QStringLiteral("own"), Owner()}});
        else
            rows = reader.select(
                QStringLiteral("select object_name name from sys.") + prefix +
                    QStringLiteral("objects where owner = :own and object_type = :ot order by 1"),
                {{QStringLiteral("own"), Owner()}, {QStringLiteral("ot"), ObjectType().toUpper()}});
        for (const ddl::DdlRow &r : rows)
            ListBox1->addItem(r.value(QStringLiteral("NAME")));
    } catch (const EAccessError &error) {
        // A failed query shows its message in the first status panel and leaves the list empty.
        m_mf.StatusPanel[0]->setText(error.Message());
    }
}

TDdlExtractRun::TDdlExtractRun(TMF &mf) : m_mf(mf)
{
    // The default callbacks capture mf by reference, so the TMF must outlive this object.
    AskOptions = [&mf] { return mf.Prfs()->ExecuteDDLOptions(); };
    AskFileName = [&mf](const QString &suggested) {
        return QFileDialog::getSaveFileName(
            &mf,
            QStringLiteral("Save DDL"),
            suggested,
            QStringLiteral("SQL Files (*.sql *.SQL);;All Files (*)"));
    };
    ShowMessage = [&mf](const QString &text) {
        QMessageBox::information(&mf, QApplication::applicationName(), text);
    };
}

bool TDdlExtractRun::Run(const QString &owner, const QString &objectType, const QStringList &names)
{
    // Worksheet is set again only when the script goes to a worksheet; it stays null after an
    // early return or a run to a file.
    Worksheet = nullptr;
    if (names.isEmpty())
        return false;
    TPrfs *prfs = m_mf.Prfs();
    ddl::DdlOptions options = ddl::DdlOptions::fromPreferences(prfs->values());
    if (options.showBeforeExtract) {
        if (!AskOptions())
            return false;
        // The options are read again because the options dialog may have changed the preferences.
        options = ddl::DdlOptions::fromPreferences(prfs->values());
    }
    options.selectAll = prfs->RadioGroup6->ItemIndex() == 1;
    // "Selection Method" goes back to "Individual" after every run.
    struct Reset {
        TPrfs *p;
        ~Reset() { p->RadioGroup6->setItemIndex(0); }
    } reset{prfs};

    QString fileName;
    if (options.writeToFile) {
        // The suggested name runs the owner and the type together, as in SCOTTTable.SQL for
        // SCOTT's tables.
        fileName = AskFileName(owner + objectType + QStringLiteral(".SQL"));
        if (fileName.isEmpty())
            return false;
    } else {
        Worksheet = openWorksheet(m_mf);
    }

    ddl::DdlRun run(prfs->OracleSession1, prfs->ViewPrefix(), options);
    // A range of 0 to 0 shows a busy indicator; the dialog appears only after the run has lasted
    // 500 ms.
    QProgressDialog progress(
        QStringLiteral("Extracting DDL..."), QStringLiteral("Cancel"), 0, 0, &m_mf);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    run.extractor().onStatus = [this, &progress](const QString &text) {
        m_mf.StatusPanel[0]->setText(text);
        progress.setLabelText(text);
        // Processing events here lets a click on Cancel register; cancelled then reads it between
        // objects.
        QCoreApplication::processEvents();
    };
    run.cancelled = [&progress] { return progress.wasCanceled(); };
    const bool ok = run.runObjects(owner, objectType, names);
    progress.reset();
    const QString text = ddl::scriptText(run.lines());

    // The script is delivered even when the run stopped on an error, so the file or the worksheet
    // holds the part written before the error.
    bool delivered = true;
    if (options.writeToFile) {
        QString error;
        if (!ddl::saveAtomically(fileName, text, &error)) {
            delivered = false;
            ShowMessage(
                QStringLiteral("The script could not be written to %1: %2").arg(fileName, error));
        }
    } else if (Worksheet) {
        m_mf.StatusPanel[0]->setText(QStringLiteral("Moving Data to SQL Window..."));
        Worksheet->ColorMemo1->setPlainText(text);
    }
    if (!ok)
        ShowMessage(ddl::ExtractErrorMessage + QStringLiteral("\n\n") + run.errorText());
    // For example "SCOTT : 3 Table(s)", shown whether or not the run succeeded.
    m_mf.StatusPanel[0]->setText(owner + QStringLiteral(" : ") + QString::number(names.size()) +
                                 QLatin1Char(' ') + objectType + QStringLiteral("(s)"));
    // True only when the run finished and its script was delivered.
    return ok && delivered;
}

void provideDdlExtract(TMF &mf)
{
    // The handler opens the chooser as a modal dialog and runs the extract only when the dialog
    // was accepted.
    mf.provideCommand(
        QStringLiteral("ExtractDDL1"),
        [&mf] {
            TDDLExtract choose(mf, &mf);
            if (choose.exec() != QDialog::Accepted)
                return;
            TDdlExtractRun run(mf);
            run.Run(choose.Owner(), choose.ObjectType(), choose.SelectedNames());
        },
        QStringLiteral("Extract the DDL of a schema's objects"));
}

} // namespace orvix
