/*
 * Builds and runs the preferences dialog: five tabbed pages of controls, an Oracle session, and
 * the logon set-up, with the load, save and Cancel logic around them. The controls themselves hold
 * the live preferences. One table of settings keys and controls drives both reading them into
 * PreferenceValues and writing values back, and Load fills the controls from the SettingsStore
 * during construction. Every time the dialog is shown it snapshots its controls, so a reject can
 * restore them along with their immediate effects on the session. Callers either open one page
 * through ShowPage, or run the export or DDL options modally and learn whether OK was pressed.
 */
#include "shell/tprfs.h"

#include "shell/helptexts.h"
#include "shell/radiogroup.h"
#include "shell/settingsstore.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace orvix;

namespace {

// Points at the most recently constructed form. The destructor clears it only while it still
// points at that form, so destroying an older form does not clear a newer one.
TPrfs *g_instance = nullptr;

// These small factories give each control an object name equal to its field name, so the control
// can be looked up by name.
QCheckBox *check(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QSpinBox *spin(QWidget *parent, const char *name, int min, int max)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    return s;
}

QLineEdit *edit(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Sets the object name on any widget type and hands the same pointer back, so construction, naming
// and assignment fit in one expression.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// What the form showed when it opened, for Cancel.
struct TPrfs::Snapshot {
    // Covers every bound control and both fonts.
    PreferenceValues values;
    // The remaining fields hold what the bindings leave out: the selection method, export type,
    // destination, the export text fields, the field-names box, the view prefix and the session's
    // AutoCommit.
    int selectionMethod = 0;
    int exportAs = 0;
    int destination = 0;
    QString insertInto, separator, enclosedBy, separatorHint;
    bool fieldNames = true;
    QString viewPrefix;
    bool autoCommit = false;
};

TPrfs::TPrfs(SettingsStore &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("Prfs"));
    setWindowTitle(QStringLiteral("Preferences"));
    g_instance = this;
    // The session is parented to the form, so it is destroyed along with it.
    OracleSession1 = new TOracleSession(this);
    OracleSession1->setObjectName(QStringLiteral("OracleSession1"));
    // Windows run long statements on worker threads of this session.
    OracleSession1->setThreadSafe(true);
    OracleSession1->Cursor = crSQLWait;
    // Text columns are sized for the database's character width, which the
    // session finds out once it is connected.
    OracleSession1->BytesPerCharacter = bcAutoDetect;
    // The main logon offers three more tries, a long alias list and the
    // history (its options and size come from the "Startup and Logon" page).
    OracleLogon1.Session = OracleSession1;
    OracleLogon1.Retries = 3;
    OracleLogon1.Options = ldDatabase | ldDatabaseList | ldLogonHistory;
    OracleLogon1.AliasDropDownCount = 16;
    OracleLogon1.HistoryRegSection = QStringLiteral("Software\\Orvix\\Logon History");
    OracleLogon1.HistorySize = 10;

    // Tab positions follow this build order: DDL 0, General 1, Data Extract 2, Startup 3, Creation
    // 4. ShowPage and the Execute methods use Page values directly as tab indices, so the enum and
    // this order must stay in step.
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    buildDdlPage();
    buildGeneralPage();
    buildDataExtractPage();
    buildStartupPage();
    buildCreationPage();

    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    // As the default button, OK is pressed by Enter in any field.
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &TPrfs::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TPrfs::CancelBtnClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    // The file prompt is held as a callable; prepareExportFileName uses it only when it is set.
    SaveDialog = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export to File"), suggested);
    };
    // Load runs last because setValues touches every bound control, and those exist only once all
    // pages are built. It also replaces the logon options set above with the stored ones.
    Load();
}

TPrfs::~TPrfs()
{
    if (g_instance == this)
        g_instance = nullptr;
}

TPrfs *TPrfs::instance()
{
    return g_instance;
}

void TPrfs::buildDdlPage()
{
    auto *page = new QWidget;
    CheckBox1 = check(page, "CheckBox1", QStringLiteral("Alway Show Before Extract"));
    CheckBox2 = check(page, "CheckBox2", QStringLiteral("Include Drop Statement"));
    CheckBox14 = check(page, "CheckBox14", QStringLiteral("Include Schema Name Prefix"));
    CheckBox7 = check(page, "CheckBox7", QStringLiteral("Include Grants"));
    CheckBox6 = check(page, "CheckBox6", QStringLiteral("Recompile Dependencies"));
    CheckBox10 = check(page, "CheckBox10", QStringLiteral("Write Output Directly to File"));
    CheckBox27 = check(page, "CheckBox27", QStringLiteral("Include Public Synonyms"));
    CheckBox3 = check(page, "CheckBox3", QStringLiteral("Include Triggers"));
    CheckBox4 = check(page, "CheckBox4", QStringLiteral("Include Indexes"));
    CheckBox13 = check(page, "CheckBox13", QStringLiteral("Include Constraints"));
    CheckBox8 = check(page, "CheckBox8", QStringLiteral("Initial Extent = Sum(Extents)"));
    CheckBox5 = check(page, "CheckBox5", QStringLiteral("Initial Extent = Sum(Extents)"));
    CheckBox16 = check(page, "CheckBox16", QStringLiteral("Use FORCE Option"));
    CheckBox26 = check(page, "CheckBox26", QStringLiteral("Include Column Names"));
    CheckBox17 = check(page, "CheckBox17", QStringLiteral("Extract Header AND Body"));
    RadioGroup6 = named(new TRadioGroup(QStringLiteral("Selection Method"),
                                        {QStringLiteral("Individual"), QStringLiteral("All")}, page),
                        "RadioGroup6");
    // Selection Method is not in the bindings, so it is never stored. It starts at Individual, and
    // only the show-time snapshot brings it back on Cancel.
    RadioGroup6->setItemIndex(0);
    NotesBtn = named(new QPushButton(QStringLiteral("Notes about this Window..."), page), "NotesBtn");
    connect(NotesBtn, &QPushButton::clicked, this, &TPrfs::NotesBtnClick);

    // Wraps the given controls in a titled vertical group box on this page.
    auto group = [page](const QString &title, std::initializer_list<QWidget *> items) {
        auto *box = new QGroupBox(title, page);
        auto *l = new QVBoxLayout(box);
        for (QWidget *w : items)
            l->addWidget(w);
        return box;
    };
    auto *grid = new QGridLayout(page);
    // The All Objects box spans rows 0 and 1 of column 0, beside the Tables and Indexes boxes
    // stacked in column 1.
    grid->addWidget(group(QStringLiteral("All Objects"), {CheckBox1, CheckBox2, CheckBox14, CheckBox7, CheckBox6,
                                                          CheckBox10, CheckBox27}),
                    0, 0, 2, 1);
    grid->addWidget(group(QStringLiteral("Tables"), {CheckBox3, CheckBox4, CheckBox13, CheckBox8}), 0, 1);
    grid->addWidget(group(QStringLiteral("Indexes"), {CheckBox5}), 1, 1);
    grid->addWidget(group(QStringLiteral("Views"), {CheckBox16, CheckBox26}), 2, 0);
    grid->addWidget(group(QStringLiteral("Packages and Types"), {CheckBox17}), 2, 1);
    grid->addWidget(RadioGroup6, 3, 0);
    grid->addWidget(NotesBtn, 3, 1, Qt::AlignBottom);
    PageControl1->addTab(page, QStringLiteral("DDL Extraction"));
}

void TPrfs::buildGeneralPage()
{
    auto *page = new QWidget;
    Checkbox12 = check(page, "Checkbox12", QStringLiteral("Auto Commit Queries"));
    CheckBox9 = check(page, "CheckBox9", QStringLiteral("Generate Stats for SQLs"));
    CheckBox28 = check(page, "CheckBox28", QStringLiteral("Show Save Dialog on Close"));
    CheckBox29 = check(page, "CheckBox29", QStringLiteral("Always Open in a New Window"));
    Edit6 = edit(page, "Edit6");
    Edit4 = edit(page, "Edit4");
    Edit4->setToolTip(QStringLiteral("SQLPLUS, SQLPLUSW, PLUS33, PLUS33W, etc."));
    CheckBox18 = check(page, "CheckBox18", QStringLiteral("Only Show Users who Own Objects in User Drop-Down Lists"));
    EditorFontBtn = named(new QPushButton(QStringLiteral("Editors"), page), "EditorFontBtn");
    GridFontBtn = named(new QPushButton(QStringLiteral("Grids"), page), "GridFontBtn");
    RadioGroup5 = named(new TRadioGroup(QStringLiteral("Views to Retrieve Data from (where applicable)"),
                                        {DbaPrefix, AllPrefix}, page, 2),
                        "RadioGroup5");
    CheckBox19 = check(page, "CheckBox19", QStringLiteral("Always try to use DBA_ views first"));
    SpinEdit1 = spin(page, "SpinEdit1", 0, 32768);
    SpinEdit1->setToolTip(QStringLiteral("0 days means Edited Today"));

    // All three boxes re-run AutoCommitClick, which reads only Checkbox12, so the session follows
    // the Auto Commit box as soon as it is clicked.
    for (QCheckBox *c : {Checkbox12, CheckBox9, CheckBox28})
        connect(c, &QCheckBox::toggled, this, &TPrfs::AutoCommitClick);
    connect(RadioGroup5, &TRadioGroup::itemIndexChanged, this, &TPrfs::RadioGroup5Click);
    connect(EditorFontBtn, &QPushButton::clicked, this, &TPrfs::EditorFontBtnClick);
    connect(GridFontBtn, &QPushButton::clicked, this, &TPrfs::GridFontBtnClick);

    auto *sql = new QGroupBox(QStringLiteral("SQL Windows"), page);
    auto *sqlLayout = new QFormLayout(sql);
    sqlLayout->addRow(Checkbox12);
    sqlLayout->addRow(CheckBox9);
    sqlLayout->addRow(CheckBox28);
    sqlLayout->addRow(CheckBox29);
    sqlLayout->addRow(QStringLiteral("Plan_table schema (blank for current)"), Edit6);
    sqlLayout->addRow(QStringLiteral("SQL*Plus Command"), Edit4);
    auto *fonts = new QGroupBox(QStringLiteral("Fonts"), page);
    auto *fontLayout = new QHBoxLayout(fonts);
    fontLayout->addWidget(EditorFontBtn);
    fontLayout->addWidget(GridFontBtn);
    auto *recent = new QHBoxLayout;
    recent->addWidget(new QLabel(QStringLiteral("\"Edited Recently\" means in the last"), page));
    recent->addWidget(SpinEdit1);
    recent->addWidget(new QLabel(QStringLiteral("days."), page));
    recent->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(sql);
    layout->addWidget(CheckBox18);
    layout->addWidget(fonts);
    layout->addWidget(RadioGroup5);
    layout->addWidget(CheckBox19);
    layout->addLayout(recent);
    layout->addStretch();
    PageControl1->addTab(page, QStringLiteral("General"));
}

void TPrfs::buildDataExtractPage()
{
    auto *page = new QWidget;
    RadioGroup1 = named(new TRadioGroup(QStringLiteral("Export as"),
                                        {QStringLiteral("Insert Statements"), QStringLiteral("Fixed Field Spacing"),
                                         QStringLiteral("Delimited Fields"), QStringLiteral("SQL Loader File"),
                                         QStringLiteral("XML Data File")},
                                        page),
                        "RadioGroup1");
    // These defaults (Insert Statements, File destination, ";" separator, double-quote enclosure,
    // field names on) are never loaded from the store, because these controls are outside the
    // bindings. Only a snapshot restore changes them back.
    RadioGroup1->setItemIndex(0);
    Label1 = named(new QLabel(QStringLiteral("Insert into :"), page), "Label1");
    Edit1 = edit(page, "Edit1");
    Label3 = named(new QLabel(QStringLiteral("Field Separator :"), page), "Label3");
    Edit3 = edit(page, "Edit3", QStringLiteral(";"));
    TabBtn = named(new QPushButton(QStringLiteral("|<- ->|"), page), "TabBtn");
    TabBtn->setToolTip(QStringLiteral("Use a Tab as the Separator"));
    Label2 = named(new QLabel(QStringLiteral("String Fields Enclosed by"), page), "Label2");
    Edit2 = edit(page, "Edit2", QStringLiteral("\""));
    CheckBox11 = check(page, "CheckBox11", QStringLiteral("Put Field Names on First Line"));
    CheckBox11->setChecked(true);
    CheckBox15 = check(page, "CheckBox15", QStringLiteral("Include Separator at End of Line"));
    Label5 = named(new QLabel(QStringLiteral("Commit Every"), page), "Label5");
    SpinEdit5 = spin(page, "SpinEdit5", 0, 32768);
    Label6 = named(new QLabel(QStringLiteral("Records (0 to disable)"), page), "Label6");
    RadioGroup2 = named(new TRadioGroup(QStringLiteral("Destination"),
                                        {QStringLiteral("File"), QStringLiteral("Printer (Port.)"),
                                         QStringLiteral("Printer (Land.)"), QStringLiteral("Clipboard")},
                                        page),
                        "RadioGroup2");
    RadioGroup2->setItemIndex(0);
    LoaderNoteLabel = named(new QLabel(LoaderNote, page), "LoaderNoteLabel");
    LoaderNoteLabel->setWordWrap(true);

    // Changing the export type re-runs applyExportVisibility, so only the fields that type uses
    // are shown.
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this, &TPrfs::RadioGroup1Click);
    connect(TabBtn, &QPushButton::clicked, this, &TPrfs::TabBtnClick);
    // textEdited fires only when the user types, not on setText. The Tab hint set by TabBtnClick
    // therefore survives its own setText and is cleared once the user edits the field.
    connect(Edit3, &QLineEdit::textEdited, this, &TPrfs::Edit3Change);

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 2);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(Edit3, 1, 1);
    grid->addWidget(TabBtn, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(CheckBox11, 3, 0, 1, 3);
    grid->addWidget(CheckBox15, 4, 0, 1, 3);
    auto *commit = new QHBoxLayout;
    commit->addWidget(Label5);
    commit->addWidget(SpinEdit5);
    commit->addWidget(Label6);
    commit->addStretch();
    auto *right = new QVBoxLayout;
    right->addLayout(grid);
    right->addLayout(commit);
    right->addWidget(LoaderNoteLabel);
    right->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(RadioGroup1);
    left->addWidget(RadioGroup2);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    PageControl1->addTab(page, QStringLiteral("Data Extract"));
}

void TPrfs::buildStartupPage()
{
    auto *page = new QWidget;
    RadioGroup3 = named(new TRadioGroup(QStringLiteral("Open Window on Startup"),
                                        {QStringLiteral("None"), QStringLiteral("Schemas"),
                                         QStringLiteral("Object Editor"), QStringLiteral("SQL"),
                                         QStringLiteral("Statistics"), QStringLiteral("DB Search")},
                                        page),
                        "RadioGroup3");
    RadioGroup4 = named(
        new TRadioGroup(QStringLiteral("Object Type to Show on Creation of Schema Window"),
                        {QStringLiteral("Table"), QStringLiteral("Index"), QStringLiteral("Constraint"),
                         QStringLiteral("Trigger"), QStringLiteral("View"), QStringLiteral("Function"),
                         QStringLiteral("Procedure"), QStringLiteral("Package"), QStringLiteral("Package Body"),
                         QStringLiteral("Cluster"), QStringLiteral("Synonym"), QStringLiteral("Sequence"),
                         QStringLiteral("Database Link"), QStringLiteral("Tablespace"),
                         QStringLiteral("Rollback Segment")},
                        page, 3),
        "RadioGroup4");
    CheckBox21 = check(page, "CheckBox21", QStringLiteral("Show Logon History"));
    CheckBox22 = check(page, "CheckBox22", QStringLiteral("Show DB List from TNSNAMES"));
    CheckBox20 = check(page, "CheckBox20", QStringLiteral("Include Password in Logon History"));
    // With a range of 1 to 1000, the logon history size applied from this box is never zero.
    SpinEdit2 = spin(page, "SpinEdit2", 1, 1000);
    auto *logon = new QGroupBox(QStringLiteral("Logon"), page);
    auto *logonLayout = new QVBoxLayout(logon);
    logonLayout->addWidget(CheckBox21);
    logonLayout->addWidget(CheckBox22);
    logonLayout->addWidget(CheckBox20);
    auto *count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("Store last"), logon));
    count->addWidget(SpinEdit2);
    count->addWidget(new QLabel(QStringLiteral("distinct logons"), logon));
    count->addStretch();
    logonLayout->addLayout(count);
    auto *layout = new QGridLayout(page);
    layout->addWidget(RadioGroup3, 0, 0);
    layout->addWidget(logon, 0, 1);
    layout->addWidget(RadioGroup4, 1, 0, 1, 2);
    PageControl1->addTab(page, QStringLiteral("Startup and Logon"));
}

void TPrfs::buildCreationPage()
{
    auto *page = new QWidget;
    CheckBox23 = check(page, "CheckBox23", QStringLiteral("Always use this tablespace when creating indexes"));
    Edit5 = edit(page, "Edit5", QStringLiteral("INDX"));
    CheckBox24 = check(page, "CheckBox24", QStringLiteral("Always use this pctincrease when creating indexes"));
    SpinEdit3 = spin(page, "SpinEdit3", 0, 100);
    CheckBox25 = check(page, "CheckBox25", QStringLiteral("Always use this pctincrease when creating tables"));
    SpinEdit4 = spin(page, "SpinEdit4", 0, 100);
    // Each Use box enables its value control through UseCheckBoxClick, which re-reads all three
    // boxes.
    for (QCheckBox *c : {CheckBox23, CheckBox24, CheckBox25})
        connect(c, &QCheckBox::toggled, this, &TPrfs::UseCheckBoxClick);
    auto *layout = new QGridLayout(page);
    layout->addWidget(CheckBox23, 0, 0);
    layout->addWidget(Edit5, 0, 1);
    layout->addWidget(CheckBox24, 1, 0);
    layout->addWidget(SpinEdit3, 1, 1);
    layout->addWidget(CheckBox25, 2, 0);
    layout->addWidget(SpinEdit4, 2, 1);
    layout->setRowStretch(3, 1);
    PageControl1->addTab(page, QStringLiteral("Table and Index Creation"));
}

// ---- values -------------------------------------------------------------

namespace {

// Pairs one settings key with the control that holds its value.
struct Binding {
    const char *name;
    QWidget *control;
};

} // namespace

// The list is a macro rather than a static table because its entries are this form's member
// pointers, which can only be read inside a member function. Expanding the same list in values()
// and setValues() keeps the keys and controls of reading and writing identical.
#define ORVIX_PRFS_BINDINGS                                                                                    \
    const Binding bindings[] = {                                                                              \
        {"Show Prefs", CheckBox1},        {"Include Drop", CheckBox2},        {"Include Triggers", CheckBox3},  \
        {"Include Indexes", CheckBox4},   {"Index Sum Extents", CheckBox5},   {"Dependencies", CheckBox6},      \
        {"Include Grants", CheckBox7},    {"Table Sum Extents", CheckBox8},   {"Save DDL to File", CheckBox10}, \
        {"Include Constraints", CheckBox13}, {"Include Schema", CheckBox14},  {"Force Views", CheckBox16},      \
        {"Header and Body", CheckBox17},  {"ViewColNames", CheckBox26},       {"PubSyn", CheckBox27},           \
        {"AutoCommit", Checkbox12},       {"Generate SQL Stats", CheckBox9},  {"SaveDlg", CheckBox28},          \
        {"OpenNew", CheckBox29},          {"PlanSchema", Edit6},              {"Pluscmd", Edit4},               \
        {"Show Only Obj Owners", CheckBox18}, {"Data Source", RadioGroup5},   {"Try DBA", CheckBox19},          \
        {"Edited Recently", SpinEdit1},   {"EOL Separator", CheckBox15},      {"CommitEvery", SpinEdit5},       \
        {"Startup Window", RadioGroup3},  {"Startup Schema", RadioGroup4},    {"LogHist", CheckBox21},          \
        {"DBList", CheckBox22},           {"LogPW", CheckBox20},              {"LogCount", SpinEdit2},          \
        {"UseIndexTS", CheckBox23},       {"IndexTS", Edit5},                 {"UseIndexPct", CheckBox24},      \
        {"IndexPct", SpinEdit3},          {"UseTblPCT", CheckBox25},          {"TblPct", SpinEdit4},            \
    }

PreferenceValues TPrfs::values() const
{
    ORVIX_PRFS_BINDINGS;
    PreferenceValues v;
    // The control's class picks the stored type: a checkbox as a bool, a spin box as a number, a
    // line edit as text, and a radio group as its item index.
    for (const Binding &b : bindings) {
        const QString name = QString::fromLatin1(b.name);
        if (auto *c = qobject_cast<QCheckBox *>(b.control))
            v.set(name, c->isChecked());
        else if (auto *s = qobject_cast<QSpinBox *>(b.control))
            v.set(name, s->value());
        else if (auto *e = qobject_cast<QLineEdit *>(b.control))
            v.set(name, e->text());
        else if (auto *r = qobject_cast<TRadioGroup *>(b.control))
            v.set(name, r->ItemIndex());
    }
    // Fonts are stored only as family and point size, so other font attributes are not kept.
    v.set(QStringLiteral("Font Name"), EditorFont.family());
    v.set(QStringLiteral("Font Size"), EditorFont.pointSize());
    v.set(QStringLiteral("Grid Font"), GridFont.family());
    v.set(QStringLiteral("Grid FSize"), GridFont.pointSize());
    return v;
}

// Puts every bound value into its control and rebuilds both fonts from family and size. It then
// refreshes the state that control signals might not update: the view prefix and the enabled state
// of the creation fields.
void TPrfs::setValues(const PreferenceValues &v)
{
    ORVIX_PRFS_BINDINGS;
    for (const Binding &b : bindings) {
        const QString name = QString::fromLatin1(b.name);
        if (auto *c = qobject_cast<QCheckBox *>(b.control))
            c->setChecked(v.flag(name));
        else if (auto *s = qobject_cast<QSpinBox *>(b.control))
            s->setValue(v.number(name));
        else if (auto *e = qobject_cast<QLineEdit *>(b.control))
            e->setText(v.text(name));
        else if (auto *r = qobject_cast<TRadioGroup *>(b.control))
            r->setItemIndex(v.number(name));
    }
    EditorFont = QFont(v.text(QStringLiteral("Font Name")), v.number(QStringLiteral("Font Size")));
    GridFont = QFont(v.text(QStringLiteral("Grid Font")), v.number(QStringLiteral("Grid FSize")));
    // Set directly rather than relying on the radio group's signal.
    m_viewPrefix = viewPrefixForIndex(RadioGroup5->ItemIndex());
    // toggled fires only on a change, so a box loaded with the value it already had would
    // otherwise leave its value field's enabled state stale.
    UseCheckBoxClick();
}

// Reads the stored preferences into the controls, then writes the editor font family back to the
// store. It also applies the Auto Commit box to the session and the logon boxes to the logon
// set-up.
void TPrfs::Load()
{
    PreferenceValues v;
    v.load(m_store);
    setValues(v);
    m_store.writeString(QStringLiteral("Font Name"), EditorFont.family());
    OracleSession1->AutoCommit = Checkbox12->isChecked();
    applyLogonOptions();
}

// For example, with the DB list on and history off the options are ldDatabase | ldDatabaseList;
// ldDatabase is always set. Password inclusion and history size come straight from their controls.
void TPrfs::applyLogonOptions()
{
    int options = ldDatabase;
    if (CheckBox22->isChecked())
        options |= ldDatabaseList;
    if (CheckBox21->isChecked())
        options |= ldLogonHistory;
    OracleLogon1.Options = options;
    OracleLogon1.HistoryWithPassword = CheckBox20->isChecked();
    OracleLogon1.HistorySize = SpinEdit2->value();
}

// Lets other code pick the data source and keeps m_viewPrefix in step without depending on the
// radio group's signal.
void TPrfs::setDataSource(int index)
{
    RadioGroup5->setItemIndex(index);
    m_viewPrefix = viewPrefixForIndex(index);
}

// ---- showing, OK and Cancel ---------------------------------------------

TPrfs::Snapshot TPrfs::snapshot() const
{
    // Captures the bound values plus everything the bindings leave out. This includes the
    // separator's tooltip, so a Tab hint comes back together with the Tab.
    Snapshot s;
    s.values = values();
    s.selectionMethod = RadioGroup6->ItemIndex();
    s.exportAs = RadioGroup1->ItemIndex();
    s.destination = RadioGroup2->ItemIndex();
    s.insertInto = Edit1->text();
    s.separator = Edit3->text();
    s.separatorHint = Edit3->toolTip();
    s.enclosedBy = Edit2->text();
    s.fieldNames = CheckBox11->isChecked();
    s.viewPrefix = m_viewPrefix;
    s.autoCommit = OracleSession1->AutoCommit;
    return s;
}

void TPrfs::restore(const Snapshot &s)
{
    // setValues runs first. m_viewPrefix and the session's AutoCommit are set afterwards because
    // setValues, and the toggled signals it can fire, would otherwise leave them derived from the
    // controls instead of from the snapshot.
    setValues(s.values);
    RadioGroup6->setItemIndex(s.selectionMethod);
    RadioGroup1->setItemIndex(s.exportAs);
    RadioGroup2->setItemIndex(s.destination);
    Edit1->setText(s.insertInto);
    Edit3->setText(s.separator);
    Edit3->setToolTip(s.separatorHint);
    Edit2->setText(s.enclosedBy);
    CheckBox11->setChecked(s.fieldNames);
    m_viewPrefix = s.viewPrefix;
    OracleSession1->AutoCommit = s.autoCommit;
}

void TPrfs::ShowPage(Page page)
{
    // Hides every tab but the requested one, so the form shows a single page; hideEvent makes them
    // all visible again.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, i == page);
    PageControl1->setCurrentIndex(page);
    // Shown modal but not through exec, so this returns at once and the outcome is handled by
    // OKBtnClick and reject.
    setModal(true);
    show();
    raise();
    activateWindow();
}

bool TPrfs::ExecuteExportOptions()
{
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, i == pgDataExtract);
    PageControl1->setCurrentIndex(pgDataExtract);
    // Cleared first so a cancelled run leaves no file name from an earlier export. exec returns
    // Accepted only after OKBtnClick.
    m_exportFileName.clear();
    return exec() == QDialog::Accepted;
}

bool TPrfs::ExecuteDDLOptions()
{
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, i == pgDDL);
    PageControl1->setCurrentIndex(pgDDL);
    // OK on this page saves the preferences, because OKBtnClick saves for every page except Data
    // Extract.
    return exec() == QDialog::Accepted;
}

void TPrfs::showEvent(QShowEvent *e)
{
    // Visibility is matched to the current export type before the form appears. A fresh snapshot
    // is taken on every show, so Cancel returns to the state of this particular opening.
    applyExportVisibility();
    m_shown = std::make_unique<Snapshot>(snapshot());
    QDialog::showEvent(e);
}

void TPrfs::hideEvent(QHideEvent *e)
{
    // Makes all tabs visible and selects the first page again after any single-page opening, so
    // the next show starts from the full tab widget.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, true);
    PageControl1->setCurrentIndex(pgDDL);
    QDialog::hideEvent(e);
}

void TPrfs::OKBtnClick()
{
    // On the Data Extract page, OK only works out the export file name and writes nothing to the
    // store. On any other page, all bound values are saved and flushed, and the logon options are
    // re-applied.
    if (PageControl1->currentIndex() == pgDataExtract) {
        prepareExportFileName();
    } else {
        values().save(m_store);
        m_store.Flush();
        applyLogonOptions();
    }
    // Dropping the snapshot before accept ensures the changes cannot be undone if reject runs
    // later.
    m_shown.reset();
    accept();
}

void TPrfs::CancelBtnClick()
{
    reject();
}

// QDialog routes Cancel, Esc and the window's close button through reject, so each of them undoes
// the changes made while the form was open.
void TPrfs::reject()
{
    // The controls are the live preferences: put back what was shown when
    // the form opened, with its immediate effects.
    if (m_shown)
        restore(*m_shown);
    m_shown.reset();
    QDialog::reject();
}

void TPrfs::prepareExportFileName()
{
    // When the suggested name equals PrinterFileName, no dialog appears. Otherwise the user is
    // asked with the suggestion as the default, and cancelling the file dialog leaves an empty
    // name.
    m_exportFileName = exportFileName(RadioGroup1->ItemIndex(), RadioGroup2->ItemIndex(), Edit1->text());
    if (m_exportFileName != PrinterFileName && SaveDialog)
        m_exportFileName = SaveDialog(m_exportFileName);
}

void TPrfs::applyExportVisibility()
{
    // Each export-related label and field follows its flag. The Tab button follows the separator
    // field, and both commit labels follow the commit count.
    const ExportControlsVisible v = exportControlsVisible(RadioGroup1->ItemIndex());
    Label1->setVisible(v.insertInto);
    Edit1->setVisible(v.insertInto);
    Label5->setVisible(v.commitEvery);
    SpinEdit5->setVisible(v.commitEvery);
    Label6->setVisible(v.commitEvery);
    Label3->setVisible(v.fieldSeparator);
    Edit3->setVisible(v.fieldSeparator);
    TabBtn->setVisible(v.fieldSeparator);
    CheckBox11->setVisible(v.fieldNames);
    CheckBox15->setVisible(v.eolSeparator);
    Label2->setVisible(v.enclosedBy);
    Edit2->setVisible(v.enclosedBy);
    LoaderNoteLabel->setVisible(v.loaderNote);
}

// ---- immediate effects --------------------------------------------------

void TPrfs::AutoCommitClick()
{
    // Applied at once while the form is open; Cancel puts back the shown value from the snapshot.
    OracleSession1->AutoCommit = Checkbox12->isChecked();
}

void TPrfs::RadioGroup5Click()
{
    // Keeps the prefix in step with the user's choice as it is clicked.
    m_viewPrefix = viewPrefixForIndex(RadioGroup5->ItemIndex());
}

void TPrfs::RadioGroup1Click()
{
    applyExportVisibility();
}

void TPrfs::TabBtnClick()
{
    // Tab moves focus rather than typing into a line edit, so this button inserts the character,
    // and the tooltip names the otherwise invisible text.
    Edit3->setText(QStringLiteral("\t"));
    Edit3->setToolTip(QStringLiteral("This is a TAB Character"));
}

void TPrfs::Edit3Change()
{
    // Clears the Tab hint once the user types over the separator.
    Edit3->setToolTip(QString());
}

void TPrfs::UseCheckBoxClick()
{
    // Each value control is usable only while its Use box is ticked.
    Edit5->setEnabled(CheckBox23->isChecked());
    SpinEdit3->setEnabled(CheckBox24->isChecked());
    SpinEdit4->setEnabled(CheckBox25->isChecked());
}

void TPrfs::EditorFontBtnClick()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, EditorFont, this, QStringLiteral("Editor Font"));
    // A cancelled font dialog leaves the font unchanged. The new font reaches the store only when
    // OK saves the values, and Cancel restores the old one.
    if (ok)
        EditorFont = f;
}

void TPrfs::GridFontBtnClick()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, GridFont, this, QStringLiteral("Grid Font"));
    // Follows the same rule as the editor font.
    if (ok)
        GridFont = f;
}

void TPrfs::NotesBtnClick()
{
    // Shows the help text about the Selection Method choices on the DDL page.
    QMessageBox::information(this, QStringLiteral("Notes about this Window"), helptexts::selectionMethodNotes());
}
