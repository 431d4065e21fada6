/*
 * Shows a browser window that lists database objects of a chosen type and owner, filtered and
 * ordered by radio groups, with a context menu of commands for the selected entries. BuildList
 * runs the query and fills ListTS and Cols, the names and the shown statuses. SchemaListModel
 * reads those two lists through pointers, so the view shows the form's own lists without copying
 * them. The m_building flag stops rebuilds while the boxes and radio groups are set from code.
 * Popup1Popup decides which menu commands are visible and enabled, and RunCommand dispatches by
 * caption to a fresh SchemaCommands, a new worksheet or a picker. Every prompt goes through
 * replaceable function members.
 */
#include "schema/tschema.h"

#include "ddl/tddlextract.h"
#include "ddl/tstoragedialogs.h"
#include "editor/colormemo.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"
#include "schema/schemacommands.h"
#include "schema/schemamenu.h"
#include "shell/helptexts.h"
#include "shell/radiogroup.h"
#include "shell/settingsstore.h"
#include "shell/tmf.h"
#include "shell/tprfs.h"
#include "worksheet/tsql_form.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvix {

namespace {

// An EAccessError gives its own Message; any other exception falls back to what(), decoded in the
// local 8-bit encoding.
QString errorOf(const std::exception &e)
{
    if (const auto *a = dynamic_cast<const EAccessError *>(&e))
        return a->Message();
    return QString::fromLocal8Bit(e.what());
}

// Keeps only the letters and digits of a caption and appends "1". For example, "Tri&ggers...."
// becomes "Triggers1" and "&Drop" becomes "Drop1". Two captions that differ only in punctuation or
// ampersands would get the same object name.
QString objectNameFor(const QString &caption)
{
    QString name;
    for (QChar c : caption)
        if (c.isLetterOrNumber())
            name += c;
    return name + QLatin1Char('1');
}

// The "Analyze Options" dialog.
bool analyzeDialog(QWidget *parent, const QString &caption, bool forUser, int &option, int &percent)
{
    // The dialog lives on the stack and every widget is parented to it, so all of them are
    // destroyed on return. On cancel, option and percent are left untouched and false is returned.
    // The dialog starts at Estimate with 33 percent whatever the caller passed in, and forUser has
    // no effect on it.
    QDialog d(parent);
    d.setObjectName(QStringLiteral("TAnalForm"));
    d.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&d);
    auto *choice =
        new TRadioGroup(QStringLiteral("Analyze Options"), schema::analyzeCaptions(), &d);
    choice->setItemIndex(schema::Estimate);
    layout->addWidget(choice);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("% Sample for Estimate Stats"), &d));
    auto *sample = new QSpinBox(&d);
    sample->setRange(1, 100);
    sample->setValue(33);
    row->addWidget(sample);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    Q_UNUSED(forUser);
    if (d.exec() != QDialog::Accepted)
        return false;
    option = choice->ItemIndex();
    percent = sample->value();
    return true;
}

// Commands of the menu this window does not run yet: offered, but disabled.
bool pendingCommand(const QString &caption)
{
    // Captions in this list are still offered by schema::offeredCommands, but Popup1Popup shows
    // them disabled with the not-available hint.
    static const QStringList pending = {
        QStringLiteral("Describe (&Long)"),
    };
    return pending.contains(caption);
}

} // namespace

// The list's rows: the names and statuses the form keeps, drawn in the
// status colour, without an item object per row.
class SchemaListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Only the pointers are stored, not copies, so the lists must stay alive as long as the model
    // uses them. The form always passes its own ListTS and Cols after refilling them. The reset
    // around the swap makes attached views drop their cached rows.
    void setRows(const QStringList *names, const QStringList *statuses)
    {
        beginResetModel();
        m_names = names;
        m_statuses = statuses;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // The model is flat: a valid parent has no children. Before the first setRows there are no
        // rows at all.
        return parent.isValid() || !m_names ? 0 : int(m_names->size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the names list is bounds-checked. Statuses are read with value(), so a status list
        // shorter than the names gives an empty status instead of an out-of-range read.
        if (!m_names || !index.isValid() || index.row() >= m_names->size())
            return {};
        if (role == Qt::DisplayRole)
            return m_names->at(index.row());
        if (role == Qt::ForegroundRole) {
            // Normal breaks out to the empty variant, which leaves the view's default text colour
            // in place.
            switch (schema::statusColour(m_statuses->value(index.row()))) {
            case schema::StatusColour::Red:
                return QBrush(Qt::red);
            case schema::StatusColour::Green:
                return QBrush(QColor(0, 128, 0));
            case schema::StatusColour::Normal:
                break;
            }
        }
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Every item is made draggable, which works together with setDragEnabled on the view. No
        // mimeData override exists in this class, so the base model's drag data is used.
        return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled;
    }

private:
    // These are non-owning pointers to the form's ListTS and Cols. Both stay null until setRows is
    // first called.
    const QStringList *m_names = nullptr;
    const QStringList *m_statuses = nullptr;
};

// Widgets are built in this order: toolbar, combo boxes, filter and order tabs, list, status bar
// and timer. The menu and the prompt callbacks follow. Signals are connected last, so setting the
// initial radio indexes cannot start BuildList before the form is complete.
TSchemaForm::TSchemaForm(TMF &mf, QWidget *parent)
    : QWidget(parent), m_mf(mf), m_query(new TOracleQuery)
{
    setObjectName(QStringLiteral("SchemaForm"));
    setWindowTitle(QStringLiteral("Schemas"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_query->setSession(mf.Prfs()->OracleSession1);
    // The query fetches rows in batches of 500 from the main session.
    m_query->ReadBuffer = 500;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *tools = new QHBoxLayout;
    // Each call creates one tool button with its object name, caption and hint, and appends it to
    // the row in call order.
    auto tool = [this, tools](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        tools->addWidget(b);
        return b;
    };
    NotesButton =
        tool("SpeedButton1", QStringLiteral("?"), QStringLiteral("Notes about this Window..."));
    ReportButton = tool("SpeedButton2", QStringLiteral("Rpt"), QStringLiteral("Schema Report"));
    SelectAllButton = tool("SpeedButton3", QStringLiteral("A"), QStringLiteral("Select ALL"));
    RefreshButton = tool("SpeedButton4", QStringLiteral("R"), QStringLiteral("Refresh"));
    TreeButton =
        tool("SpeedButton5", QStringLiteral("Tree"), QStringLiteral("Tree Formatted Explorer"));
    // The report and tree buttons stay visible but disabled, and their hint gets the not-available
    // text appended.
    for (QToolButton *b : {ReportButton, TreeButton}) {
        b->setEnabled(false);
        b->setToolTip(b->toolTip() + QStringLiteral(": ") + TMF::NotAvailableHint);
    }
    tools->addStretch();
    layout->addLayout(tools);

    SchemaBox = new QComboBox(this);
    SchemaBox->setObjectName(QStringLiteral("SchemaBox"));
    SchemaBox->setToolTip(QStringLiteral("Type of Object to Display"));
    UserBox = new QComboBox(this);
    UserBox->setObjectName(QStringLiteral("UserBox"));
    UserBox->setToolTip(QStringLiteral("Show Objects Owned by ... (where applicable)"));
    layout->addWidget(SchemaBox);
    layout->addWidget(UserBox);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The group is created without a parent; addTab reparents it to the tab widget, which then
    // owns it.
    RadioGroup2 =
        new TRadioGroup(QStringLiteral("Schema Filter"), schema::filterCaptions(), nullptr, 3);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    RadioGroup2->setItemIndex(schema::All);
    PageControl1->addTab(RadioGroup2, QStringLiteral("Filter"));
    auto *orderPage = new QWidget;
    auto *orderLayout = new QHBoxLayout(orderPage);
    RadioGroup3 = new TRadioGroup(QStringLiteral("Order"),
                                  {QStringLiteral("Name"), QStringLiteral("Edit date")});
    RadioGroup3->setObjectName(QStringLiteral("RadioGroup3"));
    RadioGroup3->setItemIndex(0);
    RadioGroup1 = new TRadioGroup(QStringLiteral("Direction"),
                                  {QStringLiteral("Ascending"), QStringLiteral("Descending")});
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setItemIndex(0);
    orderLayout->addWidget(RadioGroup3);
    orderLayout->addWidget(RadioGroup1);
    PageControl1->addTab(orderPage, QStringLiteral("Order By"));
    layout->addWidget(PageControl1);

    // "Change 'Edited Recently' Day Count" on the filter's own menu.
    RadioGroup2->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The action is parented to the filter group, and ActionsContextMenu shows it when that group
    // is right-clicked.
    auto *days = new QAction(QStringLiteral("Change 'Edited Recently' Day Count"), RadioGroup2);
    days->setObjectName(QStringLiteral("ChangeEditedRecentlyDayCount1"));
    RadioGroup2->addAction(days);
    // The current preferences are copied, the user is asked for a new day count, and the answer is
    // rejected unless it is an integer from 0 to 100000. Cancel gives an empty string, which fails
    // toInt and changes nothing. For example, " 7 " is trimmed and saved as 7. The value is
    // written to the preferences and saved to the store. The list is rebuilt only when the active
    // filter is one of the two that depend on the day count.
    connect(days, &QAction::triggered, this, [this] {
        TPrfs *prfs = m_mf.Prfs();
        PreferenceValues v = prfs->values();
        const QString text =
            AskText(QStringLiteral("Edited Recently"),
                    QStringLiteral("\"Edited Recently\" means in the last ... days (0 = today)"),
                    QString::number(v.number(QStringLiteral("Edited Recently"))),
                    false);
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 100000)
            return;
        v.set(QStringLiteral("Edited Recently"), n);
        prfs->setValues(v);
        v.save(m_mf.Store());
        if (RadioGroup2->ItemIndex() == schema::RecentEdit ||
            RadioGroup2->ItemIndex() == schema::OldEdit)
            BuildList();
    });

    UserSchemas = new QListView(this);
    m_model = new SchemaListModel(this);
    UserSchemas->setModel(m_model);
    UserSchemas->setObjectName(QStringLiteral("UserSchemas"));
    // Extended selection allows Ctrl and Shift multi-selection, which is what the multi-name
    // commands work on.
    UserSchemas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    UserSchemas->setUniformItemSizes(true);
    UserSchemas->setDragEnabled(true);
    UserSchemas->setContextMenuPolicy(Qt::CustomContextMenu);
    // The event filter takes over type-ahead for incremental search; see eventFilter.
    UserSchemas->installEventFilter(this);
    layout->addWidget(UserSchemas, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    // This single-shot timer puts the normal status line back RestoreMs after the last search key.
    // Each key restarts it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(schema::IncrementalSearch::RestoreMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TSchemaForm::Timer1Timer);

    // The menu must exist before the context-menu handler below can pop it up.
    buildMenu();

    // Every prompt that the form and its SchemaCommands use goes through these function members.
    // They default to Qt message and input dialogs parented to this form.
    AskYesNo = [this](const QString &q) {
        return QMessageBox::question(
                   this, QStringLiteral("Confirm"), q, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    ShowMessage = [this](const QString &m) {
        QMessageBox::information(this, QApplication::applicationName(), m);
    };
    // Cancel and an empty entry both return an empty string, so callers treat either one as "no
    // answer".
    AskText =
        [this](const QString &title, const QString &prompt, const QString &value, bool secret) {
            bool ok = false;
            const QString text = QInputDialog::getText(
                this, title, prompt, secret ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
            return ok ? text : QString();
        };
    // Builds one single-row "from dual" select per choice, each row passed through
    // schema::literal, and joins them with "union all" for m_mf.PickValue. The picked text is
    // mapped back to its index. The result is -1 on cancel, on an error (after showing the
    // message) or if the text is not found. Duplicate rows resolve to the first one.
    PickRow = [this](const QString &heading, const QStringList &rows) {
        QStringList parts;
        for (const QString &r : rows)
            parts << QStringLiteral("select ") + schema::literal(r) +
                         QStringLiteral(" \"Option\" from dual");
        try {
            const QVariant v = m_mf.PickValue(parts.join(QStringLiteral(" union all ")), heading);
            return v.isValid() ? int(rows.indexOf(v.toString())) : -1;
        } catch (const std::exception &e) {
            ShowMessage(errorOf(e));
            return -1;
        }
    };
    ListObjects = [this](const QString &sql, const QString &heading) {
        m_mf.ListObjects(sql, heading);
    };
    AskAnalyze = [this](const QString &caption, bool forUser, int &option, int &percent) {
        return analyzeDialog(this, caption, forUser, option, percent);
    };

    // Both combo handlers and BuildList check m_building, so changes made from code during
    // FocusedName-independent setup do not rebuild.
    connect(SchemaBox, &QComboBox::currentIndexChanged, this, &TSchemaForm::SchemaBoxChange);
    connect(UserBox, &QComboBox::currentIndexChanged, this, &TSchemaForm::UserBoxChange);
    connect(RadioGroup2, &TRadioGroup::itemIndexChanged, this, &TSchemaForm::RadioGroup2Click);
    connect(RadioGroup3, &TRadioGroup::itemIndexChanged, this, &TSchemaForm::BuildList);
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this, &TSchemaForm::BuildList);
    connect(RefreshButton, &QToolButton::clicked, this, &TSchemaForm::BuildList);
    connect(SelectAllButton, &QToolButton::clicked, this, &TSchemaForm::SelectAllClick);
    connect(NotesButton, &QToolButton::clicked, this, [this] {
        m_mf.OpenNotes(
            QStringLiteral("Schema Browser Notes"),
            QStringLiteral(
                "Choose an object type and an owner; the filter and the order choices "
                "rebuild the list at once.\n"
                "Type the first letters of a name in the list to jump to it.\n"
                "Right-click the selected objects for their commands; double-click one to "
                "open it.\n"
                "Red: invalid, offline or unusable.  Green: disabled.\n"));
    });
    connect(UserSchemas, &QListView::doubleClicked, this, &TSchemaForm::UserSchemasDblClick);
    // No menu appears without a selection. Popup1Popup, connected to aboutToShow, fills the menu
    // right before it opens.
    connect(UserSchemas, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (!UserSchemas->selectionModel()->hasSelection())
            return;
        Popup1->popup(UserSchemas->viewport()->mapToGlobal(p));
    });
}

TSchemaForm::~TSchemaForm() = default;

// The menu starts with a disabled header line and a separator, then one action per caption from
// schema::menuCommands. "Go to Subobjects" becomes a submenu with three entries. Every action,
// submenu entries included, is recorded in m_actions by caption, so Popup1Popup can hide them all.
// All other actions pass their caption to RunCommand.
void TSchemaForm::buildMenu()
{
    Popup1 = new QMenu(this);
    Popup1->setObjectName(QStringLiteral("Popup1"));
    Popup1->setToolTipsVisible(true);
    m_header = Popup1->addAction(QString());
    m_header->setObjectName(QStringLiteral("ObjectName1"));
    m_header->setEnabled(false);
    Popup1->addSeparator();
    for (const QString &caption : schema::menuCommands()) {
        QAction *a = nullptr;
        if (caption == QLatin1String("Go to Subobjects")) {
            m_subobjects = Popup1->addMenu(caption);
            m_subobjects->setObjectName(QStringLiteral("GotoSubobjects1"));
            a = m_subobjects->menuAction();
            const std::pair<const char *, const char *> subs[] = {
                {"Tri&ggers....", "Trigger"},
                {"&Indexes...", "Index"},
                {"Co&nstraints...", "Constraint"}};
            for (const auto &[sub, type] : subs) {
                QAction *s = m_subobjects->addAction(QString::fromLatin1(sub));
                s->setObjectName(objectNameFor(QString::fromLatin1(sub)));
                const QString t = QString::fromLatin1(type);
                // The table and owner are read before the type box changes, because setCurrentText
                // rebuilds the list through SchemaBoxChange, and after that FocusedName would name
                // a different entry. The rows named by the subobjects query are then selected in
                // the new list.
                connect(s, &QAction::triggered, this, [this, t] {
                    const QString table = FocusedName();
                    const QString owner = Owner();
                    SchemaBox->setCurrentText(t);
                    try {
                        SelectRows(commands().names(
                            schema::subobjectsSql(m_mf.Prfs()->ViewPrefix(), t, owner, table)));
                    } catch (const std::exception &e) {
                        ShowMessage(errorOf(e));
                    }
                });
                m_actions.insert(QString::fromLatin1(sub), s);
            }
        } else {
            a = Popup1->addAction(caption);
            connect(a, &QAction::triggered, this, [this, caption] { RunCommand(caption); });
        }
        a->setObjectName(objectNameFor(caption));
        m_actions.insert(caption, a);
    }
    connect(Popup1, &QMenu::aboutToShow, this, &TSchemaForm::Popup1Popup);
}

// Returns null for a caption that has no action.
QAction *TSchemaForm::command(const QString &caption) const
{
    return m_actions.value(caption);
}

// Fills the owner box with the known user names plus PUBLIC, sets the object types, and restores
// the startup type. The stored index is mapped to a caption through prfs->RadioGroup4, falling
// back to "Table" when that text is empty. m_building stays true while the boxes are filled, so
// only the single BuildList at the end runs.
void TSchemaForm::FormShow()
{
    TPrfs *prfs = m_mf.Prfs();
    const QString user = prfs->OracleSession1->LogonUsername.toUpper();
    setWindowTitle(QStringLiteral("Schemas Available to ") + user);
    m_building = true;
    UserBox->clear();
    UserBox->addItems(m_mf.UserNames);
    UserBox->addItem(QStringLiteral("PUBLIC"));
    setTypes(schema::objectTypes());
    const int startIndex = m_mf.Store().readInteger(QStringLiteral("Startup Schema"), 0);
    const QString startType = prfs->RadioGroup4->ItemText(startIndex);
    SchemaBox->setCurrentText(startType.isEmpty() ? QStringLiteral("Table") : startType);
    const int at = UserBox->findText(user);
    // If the logon user is not among the names, the box becomes editable and shows the placeholder
    // "Users" with no current index. BuildList then lists nothing until an owner is picked, and
    // focus is not moved to the list.
    if (at < 0) {
        UserBox->setEditable(true);
        UserBox->setCurrentIndex(-1);
        UserBox->setEditText(QStringLiteral("Users"));
        m_building = false;
        return;
    }
    UserBox->setCurrentIndex(at);
    m_building = false;
    BuildList();
    UserSchemas->setFocus();
}

// Keeps the previous type if the new list still has it, otherwise selects the first one. For
// example, if "Index" is missing from the new list, the first type is chosen. m_building is saved
// and restored rather than cleared, so a caller that already set it, such as FormShow, keeps it
// set.
void TSchemaForm::setTypes(const QStringList &types)
{
    const QString previous = SchemaBox->currentText();
    const bool was = m_building;
    m_building = true;
    SchemaBox->clear();
    SchemaBox->addItems(types);
    const int at = SchemaBox->findText(previous);
    SchemaBox->setCurrentIndex(at >= 0 ? at : 0);
    m_building = was;
}

QString TSchemaForm::ObjectType() const
{
    return SchemaBox->currentText();
}

QString TSchemaForm::Owner() const
{
    return UserBox->currentText();
}

void TSchemaForm::SchemaBoxChange()
{
    if (!m_building)
        BuildList();
}

void TSchemaForm::UserBoxChange()
{
    if (m_building)
        return;
    // Picking a real entry ends the editable placeholder mode that FormShow started.
    if (UserBox->isEditable() && UserBox->currentIndex() >= 0)
        UserBox->setEditable(false);
    // setTypes suppresses SchemaBoxChange, so exactly one BuildList runs here, after the types are
    // recomputed for the new owner.
    setTypes(schema::typesForOwner(Owner()));
    BuildList();
}

void TSchemaForm::RadioGroup2Click()
{
    if (m_building)
        return;
    const int f = RadioGroup2->ItemIndex();
    // For the two pattern filters, the last pattern is offered again, or "%" the first time.
    // Cancel or an empty answer switches the group back to All under m_building, so that switch
    // does not call this method again. A pattern is stored upper-cased, so "emp%" becomes "EMP%".
    if (f == schema::Like || f == schema::NotLike) {
        const QString pattern =
            AskText(QStringLiteral("Schema Filter"),
                    f == schema::Like ? QStringLiteral("Show names like (% and _ are wildcards)")
                                      : QStringLiteral("Hide names like (% and _ are wildcards)"),
                    FilterPattern.isEmpty() ? QStringLiteral("%") : FilterPattern,
                    false);
        if (pattern.isEmpty()) {
            m_building = true;
            RadioGroup2->setItemIndex(schema::All);
            m_building = false;
        } else {
            FilterPattern = pattern.toUpper();
        }
    }
    BuildList();
}

void TSchemaForm::BuildList()
{
    if (m_building)
        return;
    const QString owner = Owner();
    const QString type = ObjectType();
    // Needs both a type and a selected owner. The placeholder "Users" has index -1, so it lists
    // nothing.
    if (type.isEmpty() || UserBox->currentIndex() < 0)
        return;
    TPrfs *prfs = m_mf.Prfs();
    const PreferenceValues prefs = prfs->values();
    schema::ListChoice c;
    c.type = type;
    c.owner = owner;
    c.filter = RadioGroup2->ItemIndex();
    c.pattern = FilterPattern;
    c.byEditDate = RadioGroup3->ItemIndex() == 1;
    c.descending = RadioGroup1->ItemIndex() == 1;
    c.dayCount = prefs.number(QStringLiteral("Edited Recently"));
    c.viewPrefix = prfs->ViewPrefix();
    // The server counts as version 8 when its banner contains " 8.".
    c.server8 = m_mf.Banner.contains(QLatin1String(" 8."));
    const schema::ListQuery q = schema::buildListQuery(c);
    // When buildListQuery reports filterReset, the filter group is switched back to All without
    // starting another rebuild.
    if (q.filterReset && RadioGroup2->ItemIndex() != schema::All) {
        m_building = true;
        RadioGroup2->setItemIndex(schema::All);
        m_building = false;
    }

    // The lists are emptied before the query runs. Each bind is declared as a string. Column 0
    // holds the name. STATUS is read when the query returns it, and ENABLED only for triggers.
    // schema::shownStatus combines the two into the status kept in Cols.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ListTS.clear();
    Cols.clear();
    m_query->Close();
    m_query->DeleteVariables();
    m_query->SQL = q.sql;
    for (const auto &[name, value] : q.binds) {
        m_query->DeclareVariable(name, otString);
        m_query->SetVariable(name, value);
    }
    try {
        m_query->Execute();
        const int statusField = m_query->FieldIndex(QStringLiteral("STATUS"));
        const int enabledField =
            type == QLatin1String("Trigger") ? m_query->FieldIndex(QStringLiteral("ENABLED")) : -1;
        for (; !m_query->Eof(); m_query->Next()) {
            ListTS << m_query->FieldAsString(0);
            const QString status =
                statusField >= 0 ? m_query->FieldAsString(statusField) : QString();
            const QString enabled =
                enabledField >= 0 ? m_query->FieldAsString(enabledField) : QString();
            Cols << schema::shownStatus(type, status, enabled);
        }
    } catch (const std::exception &e) {
        // On failure the cursor is restored, the model is reset to the now-empty lists so the view
        // holds no stale rows, and the message is shown. The listed type and owner are still
        // recorded, so the status line reports zero entries for this attempt.
        QApplication::restoreOverrideCursor();
        ListTS.clear();
        Cols.clear();
        m_model->setRows(&ListTS, &Cols);
        ShowMessage(errorOf(e));
        m_listedType = type;
        m_listedOwner = owner;
        showStatusLine();
        return;
    }
    m_query->Close();

    // The model is reset once, after all rows are read, not once per row.
    m_model->setRows(&ListTS, &Cols);
    QApplication::restoreOverrideCursor();
    m_listedType = type;
    m_listedOwner = owner;
    showStatusLine();
}

// Uses the type and owner of the last build rather than the current box values, so the line always
// describes the rows that are actually listed.
void TSchemaForm::showStatusLine()
{
    StatusBar1->showMessage(schema::statusLine(m_listedOwner, int(ListTS.size()), m_listedType));
}

void TSchemaForm::Timer1Timer()
{
    Timer1->stop();
    showStatusLine();
}

void TSchemaForm::SelectAllClick()
{
    UserSchemas->selectAll();
    UserSchemas->setFocus();
}

bool TSchemaForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == UserSchemas &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *k = static_cast<QKeyEvent *>(event);
        // The keypad modifier alone does not count as a modifier, so digits typed on the numeric
        // keypad can still search.
        const bool modifiers = (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier;
        // A null character means the key is not a search key. Such keys, for example arrows, fall
        // through to the list.
        const QChar c = schema::searchCharacter(k->key(), k->text(), modifiers);
        if (!c.isNull()) {
            // The list's own type-ahead stays out; the search runs on key up.
            if (event->type() == QEvent::KeyRelease && !k->isAutoRepeat())
                searchKey(c);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSchemaForm::searchKey(QChar c)
{
    Timer1->stop();
    // The selection is cleared first, so a failed search leaves nothing selected.
    UserSchemas->clearSelection();
    // m_search.type adds the character and returns the text typed so far. find returns its row in
    // ListTS, or -1 if nothing matches.
    const QString text = m_search.type(c);
    StatusBar1->showMessage(QStringLiteral("Searching for ") + text);
    const int at = m_search.find(ListTS);
    if (at >= 0) {
        const QModelIndex index = m_model->index(at);
        UserSchemas->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        UserSchemas->scrollTo(index);
    }
    // Restarting the timer restores the normal status line RestoreMs after the last key.
    Timer1->start();
}

QList<int> TSchemaForm::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : UserSchemas->selectionModel()->selectedRows())
        rows << i.row();
    // The selection model lists rows in the order they were selected. Sorting puts names into list
    // order for the commands.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList TSchemaForm::SelectedNames() const
{
    QStringList names;
    for (int row : selectedRows())
        names << ListTS.value(row);
    return names;
}

// The entry that has the focus, or else the first selected one.
int TSchemaForm::focusedRow() const
{
    const QModelIndex current = UserSchemas->currentIndex();
    if (current.isValid() && UserSchemas->selectionModel()->isSelected(current))
        return current.row();
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.front();
}

QString TSchemaForm::FocusedName() const
{
    return ListTS.value(focusedRow());
}

QString TSchemaForm::FocusedStatus() const
{
    return Cols.value(focusedRow());
}

// Every row whose name appears in names is selected, including repeated names. The current index
// moves to the first match without changing the selection (NoUpdate), so focusedRow resolves to
// it. If nothing matches, the selection is cleared and the current index is left unchanged.
void TSchemaForm::SelectRows(const QStringList &names)
{
    QItemSelection selection;
    int first = -1;
    for (int i = 0; i < ListTS.size(); ++i)
        if (names.contains(ListTS[i])) {
            selection.select(m_model->index(i), m_model->index(i));
            if (first < 0)
                first = i;
        }
    UserSchemas->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (first >= 0)
        UserSchemas->selectionModel()->setCurrentIndex(m_model->index(first),
                                                       QItemSelectionModel::NoUpdate);
}

// Hides every action, including the submenu's entries, then shows only the captions offered for
// this type, count, focused status and server version. Offered captions that have no action are
// skipped. A command is enabled when it is available and not pending. "&Extract DDL" is the
// exception: it depends only on canExtract for the type. Disabled commands get the not-available
// hint as their tooltip.
void TSchemaForm::Popup1Popup()
{
    for (QAction *a : std::as_const(m_actions))
        a->setVisible(false);
    const QStringList selected = SelectedNames();
    const int count = int(selected.size());
    const QString type = ObjectType();
    m_header->setText(schema::headerCaption(FocusedName(), count));
    const QStringList offered = schema::offeredCommands(
        type, count, FocusedStatus(), m_mf.Banner.contains(QLatin1String(" 8.")));
    for (const QString &caption : offered) {
        QAction *a = m_actions.value(caption);
        if (!a)
            continue;
        a->setVisible(true);
        bool available = schema::commandAvailable(caption) && !pendingCommand(caption);
        if (caption == QLatin1String("&Extract DDL"))
            available = schema::canExtract(type);
        a->setEnabled(available);
        a->setToolTip(available ? QString() : TMF::NotAvailableHint);
        // The export caption is recomputed on every popup because it depends on the type and the
        // selection count.
        if (caption == QLatin1String("E&xport Data..."))
            a->setText(schema::exportCaption(type, count));
    }
    // The first loop also hid the three submenu entries, so they are shown again here. The submenu
    // itself still appears only if "Go to Subobjects" was offered.
    if (m_subobjects)
        for (QAction *a : m_subobjects->actions())
            a->setVisible(true);
}

// Each call replaces the previous SchemaCommands with a new one, so a reference from an earlier
// call must not be used afterwards. LastStatements therefore reflects only the latest object. Its
// prompts forward to this form's current callback members.
schema::SchemaCommands &TSchemaForm::commands()
{
    m_commands = std::make_unique<schema::SchemaCommands>(m_mf.Prfs()->OracleSession1,
                                                          m_mf.Prfs()->ViewPrefix());
    m_commands->AskYesNo = [this](const QString &q) { return AskYesNo(q); };
    m_commands->ShowMessage = [this](const QString &m) { ShowMessage(m); };
    m_commands->AskText = [this](const QString &t, const QString &p, const QString &v, bool s) {
        return AskText(t, p, v, s);
    };
    // Processing events, with user input excluded, lets status messages paint during long runs
    // without letting clicks or keys through.
    m_commands->Status = [this](const QString &s) {
        StatusBar1->showMessage(s);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return *m_commands;
}

// Returns an empty list until the first command object has been created.
QStringList TSchemaForm::LastStatements() const
{
    return m_commands ? m_commands->executed : QStringList();
}

// Commands that can change names or statuses rebuild the list. Other commands only restore the
// status line that their progress messages overwrote.
void TSchemaForm::afterCommand(bool rebuild)
{
    if (rebuild)
        BuildList();
    else
        showStatusLine();
}

// Always opens a new worksheet and remembers it in LastWorksheet. When run is true, the text is
// executed through the worksheet's run button handler.
TSQL_Form *TSchemaForm::newWorksheet(const QString &text, bool run)
{
    LastWorksheet = openWorksheet(m_mf);
    LastWorksheet->ColorMemo1->setPlainText(text);
    if (run)
        LastWorksheet->BitBtn1Click();
    return LastWorksheet;
}

void TSchemaForm::extractDDL()
{
    const QStringList names = SelectedNames();
    if (names.isEmpty())
        return;
    TDdlExtractRun run(m_mf);
    // The optional PrepareExtract hook can configure the run before it starts.
    if (PrepareExtract)
        PrepareExtract(run);
    run.Run(Owner(), ObjectType(), names);
    LastWorksheet = run.Worksheet;
    showStatusLine();
}

void TSchemaForm::analyze()
{
    const QString type = ObjectType();
    const QString name = FocusedName();
    const bool forUser = type == QLatin1String("User");
    const QString caption =
        forUser ? QStringLiteral("Analyze Schema ") + name : QStringLiteral("Analyze ") + name;
    // These are the initial values handed to AskAnalyze. The default dialog starts at the same
    // choice and percent anyway.
    int option = schema::Estimate;
    int percent = 33;
    if (!AskAnalyze(caption, forUser, option, percent))
        return;
    commands().Analyze(type, Owner(), name, option, percent);
    showStatusLine();
}

void TSchemaForm::report(const QString &caption)
{
    schema::Report r;
    if (schema::reportForCaption(caption, &r))
        newWorksheet(schema::reportSql(r, FocusedName(), m_mf.Prfs()->ViewPrefix()), true);
}

// The type, owner, selection and focused name are captured before any command runs, because
// several commands rebuild the list. An empty selection does nothing. Report captions are handled
// before the other commands. An exception from any branch is shown as a message, and an unknown
// caption only puts the not-available hint in the status bar.
void TSchemaForm::RunCommand(const QString &caption)
{
    const QString type = ObjectType();
    const QString owner = Owner();
    const QStringList names = SelectedNames();
    const QString name = FocusedName();
    if (names.isEmpty())
        return;
    schema::Report r;
    if (schema::reportForCaption(caption, &r)) {
        report(caption);
        return;
    }
    const auto is = [&caption](const char *c) { return caption == QLatin1String(c); };
    try {
        if (is("&Extract DDL")) {
            extractDDL();
        } else if (is("&Drop")) {
            // The list is rebuilt only when Drop reports at least one dropped object.
            afterCommand(commands().Drop(type, owner, names) > 0);
        } else if (is("&Truncate Table (s)")) {
            commands().Truncate(owner, names);
            afterCommand(false);
        } else if (is("&Compile")) {
            commands().Compile(type, owner, names);
            afterCommand(true);
        } else if (is("Extract Compile &Statement(s)")) {
            newWorksheet(commands().CompileStatements(type, owner, names).join(QLatin1Char('\n')),
                         false);
        } else if (is("E&nable") || is("Di&sable")) {
            commands().Enable(type, owner, names, is("E&nable"));
            afterCommand(true);
        } else if (is("Analyze")) {
            analyze();
        } else if (is("Pin into &Library Cache") || is("&Unpin from Library Cache")) {
            commands().Pin(type, owner, names, is("Pin into &Library Cache"));
            afterCommand(false);
        } else if (is("&Rebuild Index (es)")) {
            commands().RebuildIndexes(owner, names);
            afterCommand(true);
        } else if (is("Create Public Synonym")) {
            commands().CreatePublicSynonyms(owner, names);
            afterCommand(false);
        } else if (is("Cache Table(s)")) {
            commands().CacheTables(owner, names);
        } else if (is("&Coalesce Neighboring Free Segments")) {
            commands().Coalesce(names);
        } else if (is("&Change Password")) {
            commands().ChangePassword(name);
        } else if (is("Cop&y Locally")) {
            const int option =
                PickRow(QStringLiteral("Select Options for Table Copy and Click OK"),
                        {QStringLiteral("Include Data - Use Default Tablespace Storage Options"),
                         QStringLiteral("Include Data - Same Storage Options as Source Table"),
                         QStringLiteral("No Data - Use Default Tablespace Storage Options"),
                         QStringLiteral("No Data - Same Storage Options as Source Table")});
            // The picked index 0 to 3 is passed straight to CopyLocally. The list is rebuilt only
            // when tables are listed, since only then can the copy appear in it.
            if (option >= 0 && commands().CopyLocally(owner, name, option))
                afterCommand(type == QLatin1String("Table"));
        } else if (is("&Select * From")) {
            newWorksheet(QStringLiteral("Select * From ") + schema::qualified(owner, name), true);
        } else if (is("Show &Current Value") || is("Show &Next Value")) {
            newWorksheet(QStringLiteral("Select ") + schema::qualified(owner, name) +
                             (is("Show &Current Value") ? QStringLiteral(".Currval From Dual")
                                                        : QStringLiteral(".Nextval From Dual")),
                         true);
        } else if (is("Space &Usage Statistics")) {
            // Tablespaces use the tablespace space report. Every other type uses the table usage
            // query, which also needs the owner's user id looked up from the known names and ids.
            if (type == QLatin1String("Tablespace"))
                newWorksheet(schema::reportSql(
                                 schema::Report::TablespaceSpace, name, m_mf.Prfs()->ViewPrefix()),
                             true);
            else
                newWorksheet(schema::tableSpaceUsageSql(
                                 owner,
                                 name,
                                 m_mf.Banner.contains(QLatin1String(" 8.")),
                                 schema::userIdByName(owner, m_mf.UserNames, m_mf.UserIds)),
                             true);
        } else if (is("Ed&it Data")) {
            newWorksheet(commands().EditDataSql(owner, name).join(QLatin1Char('\n')), true);
        } else if (is("Extract Compile SQL for Dependencies")) {
            newWorksheet(
                commands().DependencyCompileStatements(owner, name).join(QLatin1Char('\n')), false);
        } else if (is("Extract &Grant Statements")) {
            newWorksheet(commands()
                             .GrantStatements(name, type == QLatin1String("User"))
                             .join(QLatin1Char('\n')),
                         false);
        } else if (is("&Build SQL to Rebuild Storage or Move...")) {
            if (TSQL_Form *w = BuildStorageScript(m_mf, type, owner, names))
                LastWorksheet = w;
        } else if (is("Deallocate Unused Space")) {
            DeallocateUnusedSpace(m_mf, type, owner, names, [this](const QString &s) {
                StatusBar1->showMessage(s);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
            showStatusLine();
        } else if (is("Set O&ffline") || is("Set O&nline")) {
            const bool online = is("Set O&nline");
            QString mode;
            // Only taking a tablespace offline asks for a mode. The mode is the first word of the
            // chosen line, so "TEMPORARY - checkpoints ..." gives "TEMPORARY". Cancel returns
            // before SetOnline runs. Other types, and going online, pass an empty mode.
            if (!online && type == QLatin1String("Tablespace")) {
                static const QStringList modes = {
                    QStringLiteral(
                        "NORMAL - checkpoints all datafiles of the tablespace (cleanest)"),
                    QStringLiteral(
                        "TEMPORARY - checkpoints the datafiles that are online; offline files may "
                        "need media recovery"),
                    QStringLiteral("IMMEDIATE - no checkpoint; media recovery is needed before it "
                                   "goes online"),
                };
                const int m =
                    PickRow(QStringLiteral("Select the Offline Mode and Click OK"), modes);
                // This return, like the one in the lock branch, leaves without calling
                // afterCommand.
                if (m < 0)
                    return;
                mode = modes[m].section(QLatin1Char(' '), 0, 0);
            }
            commands().SetOnline(type, names, online, mode);
            afterCommand(true);
        } else if (is("Set Transaction")) {
            commands().SetTransaction(name);
        } else if (is("S&hrink")) {
            commands().Shrink(names);
        } else if (is("&Refresh")) {
            commands().RefreshSnapshots(owner, names);
        } else if (is("Lock...")) {
            const int m =
                PickRow(QStringLiteral("Select the Lock Mode and Click OK"), schema::lockModes());
            if (m < 0)
                return;
            const bool wait =
                AskYesNo(QStringLiteral("Wait until the lock is granted?  (\"No\" adds NOWAIT)"));
            // The lock mode is the chosen entry of schema::lockModes. The wait answer decides
            // between waiting for the lock and adding NOWAIT.
            newWorksheet(schema::lockSql(owner, name, schema::lockModes()[m], wait), true);
        } else if (is("Max Column Si&zes")) {
            newWorksheet(schema::maxColumnSizesSql(owner, name, commands().Columns(owner, name)),
                         true);
        } else if (is("&Row Statistics")) {
            newWorksheet(schema::rowStatisticsSql(owner, name, commands().Columns(owner, name)),
                         true);
        } else if (is("&List Parent/Child Tables...")) {
            newWorksheet(schema::parentChildSql(m_mf.Prfs()->ViewPrefix(), owner, name), true);
        } else if (is("List All...")) {
            newWorksheet(schema::subobjectsSql(m_mf.Prfs()->ViewPrefix(), QString(), owner, name),
                         true);
        } else if (is("View De&pendencies") || is("&View References")) {
            const bool referenced = is("&View References");
            ListObjects(schema::dependenciesSql(m_mf.Prfs()->ViewPrefix(), owner, name, referenced),
                        (referenced ? QStringLiteral("Objects Referenced By ")
                                    : QStringLiteral("Objects Dependent on ")) +
                            owner + QLatin1Char('.') + name);
        } else if (is("E&nable All") || is("&Disable All")) {
            const bool enable = is("E&nable All");
            const QStringList kinds = {QStringLiteral("Triggers"), QStringLiteral("Constraints")};
            const int k = PickRow(enable ? QStringLiteral("Enable All ... and Click OK")
                                         : QStringLiteral("Disable All ... and Click OK"),
                                  kinds);
            // Cancel skips EnableAll, but the status line is restored in either case.
            if (k >= 0)
                commands().EnableAll(owner, names, kinds[k], enable);
            afterCommand(false);
        } else if (is("Drop Column")) {
            const QStringList columns = commands().Columns(owner, name);
            const int c =
                PickRow(QStringLiteral("Select the Column to Drop and Click OK"), columns);
            if (c >= 0)
                commands().DropColumn(owner, name, columns[c]);
        } else if (is("&Compile Objects in Schema (has options)")) {
            const int o = PickRow(QStringLiteral("Select Compile Option and Click OK"),
                                  {QStringLiteral("All Objects - Stop on Errors"),
                                   QStringLiteral("All Objects - Continue on Errors"),
                                   QStringLiteral("Invalid Only - Stop on Errors"),
                                   QStringLiteral("Invalid Only - Continue on Errors")});
            // Indexes 2 and 3 mean invalid objects only, and even indexes mean stop on errors. For
            // example, o = 3 ("Invalid Only - Continue on Errors") passes true and false.
            if (o >= 0)
                commands().CompileSchema(name, o >= 2, o % 2 == 0);
            afterCommand(false);
        } else {
            StatusBar1->showMessage(TMF::NotAvailableHint);
        }
    } catch (const std::exception &e) {
        ShowMessage(errorOf(e));
    }
}

// Needs a focused entry and an OpenObject handler; without a handler only the status bar hint
// appears. The type is upper-cased before ObjectTable looks up the object's table, and a failure
// there is shown as a message.
void TSchemaForm::UserSchemasDblClick()
{
    const QString name = FocusedName();
    if (name.isEmpty())
        return;
    if (!OpenObject) {
        StatusBar1->showMessage(QStringLiteral("Object editor: ") + TMF::NotAvailableHint);
        return;
    }
    const QString type = ObjectType().toUpper();
    try {
        OpenObject(Owner(), name, type, commands().ObjectTable(type, Owner(), name));
    } catch (const std::exception &e) {
        ShowMessage(errorOf(e));
    }
}

// Each call opens a new browser in an MDI child window. Placement is restored under "Schema" with
// a default of 260 wide and the main window height minus 114, but at least 300; for example, a
// height of 800 gives 686. FormShow runs after placement so the list is built for the shown
// window.
TSchemaForm *openSchemaBrowser(TMF &mf)
{
    auto *form = new TSchemaForm(mf);
    QMdiSubWindow *sub = mf.addChild(form);
    mf.RestorePlacement(
        sub, QStringLiteral("Schema"), QSize(260, std::max(300, mf.height() - 114)));
    form->FormShow();
    return form;
}

// Registers the "SchemaWindow1" command, which opens a new browser each time it is run. The lambda
// captures mf by reference, so mf must outlive the registration.
void provideSchemaBrowser(TMF &mf)
{
    mf.provideCommand(
        QStringLiteral("SchemaWindow1"),
        [&mf] { openSchemaBrowser(mf); },
        QStringLiteral("Schema Browser"));
}

} // namespace orvix
