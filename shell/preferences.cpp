#include "shell/preferences.h"

#include "shell/settingsstore.h"

namespace orvix {

namespace {

PreferenceDef b(const char *name, bool def)
{
    return {QString::fromLatin1(name), PrefType::Bool, def};
}
PreferenceDef i(const char *name, int def)
{
    return {QString::fromLatin1(name), PrefType::Integer, def};
}
PreferenceDef t(const char *name, const char *def)
{
    return {QString::fromLatin1(name), PrefType::Text, QString::fromLatin1(def)};
}

} // namespace

const QList<PreferenceDef> &preferenceTable()
{
    static const QList<PreferenceDef> table = {
        // DDL Extraction
        b("Show Prefs", true),
        b("Include Drop", true),
        b("Include Triggers", true),
        b("Include Indexes", true),
        b("Index Sum Extents", true),
        b("Dependencies", true),
        b("Include Grants", true),
        b("Table Sum Extents", true),
        b("Save DDL to File", false),
        b("Include Constraints", true),
        b("Include Schema", true),
        b("Force Views", false),
        b("Header and Body", true),
        b("ViewColNames", true),
        b("PubSyn", false),
        // General
        b("AutoCommit", false),
        b("Generate SQL Stats", false),
        b("SaveDlg", true),
        b("OpenNew", false),
        t("PlanSchema", ""),
        t("Pluscmd", "SQLPLUS"),
        b("Show Only Obj Owners", true),
        t("Font Name", "Courier"),
        i("Font Size", 10),
        t("Grid Font", "MS Sans Serif"),
        i("Grid FSize", 8),
        i("Data Source", 0),
        b("Try DBA", true),
        i("Edited Recently", 0),
        // Data Extract
        b("EOL Separator", true),
        i("CommitEvery", 100),
        // Startup and Logon
        i("Startup Window", 1),
        i("Startup Schema", 0),
        b("LogHist", true),
        b("DBList", true),
        b("LogPW", false),
        i("LogCount", 6),
        // Table and Index Creation
        b("UseIndexTS", false),
        t("IndexTS", ""),
        b("UseIndexPct", false),
        i("IndexPct", 0),
        b("UseTblPCT", false),
        i("TblPct", 0),
    };
    return table;
}

const PreferenceDef *findPreference(const QString &name)
{
    for (const PreferenceDef &d : preferenceTable())
        if (d.name == name)
            return &d;
    return nullptr;
}

QString viewPrefixForIndex(int dataSourceIndex)
{
    return dataSourceIndex == 1 ? AllPrefix : DbaPrefix;
}

PreferenceValues::PreferenceValues()
{
    for (const PreferenceDef &d : preferenceTable())
        m_values.insert(d.name, d.def);
}

void PreferenceValues::load(const SettingsStore &store)
{
    for (const PreferenceDef &d : preferenceTable()) {
        switch (d.type) {
        case PrefType::Bool: m_values[d.name] = store.readBool(d.name, d.def.toBool()); break;
        case PrefType::Integer: m_values[d.name] = store.readInteger(d.name, d.def.toInt()); break;
        case PrefType::Text: m_values[d.name] = store.readString(d.name, d.def.toString()); break;
        }
    }
    if (flag(QStringLiteral("Try DBA")))
        m_values[QStringLiteral("Data Source")] = 0;
}

void PreferenceValues::save(SettingsStore &store) const
{
    for (const PreferenceDef &d : preferenceTable()) {
        const QVariant v = m_values.value(d.name, d.def);
        switch (d.type) {
        case PrefType::Bool: store.writeBool(d.name, v.toBool()); break;
        case PrefType::Integer: store.writeInteger(d.name, v.toInt()); break;
        case PrefType::Text: store.writeString(d.name, v.toString()); break;
        }
    }
}

bool PreferenceValues::flag(const QString &name) const
{
    return m_values.value(name).toBool();
}

int PreferenceValues::number(const QString &name) const
{
    return m_values.value(name).toInt();
}

QString PreferenceValues::text(const QString &name) const
{
    return m_values.value(name).toString();
}

void PreferenceValues::set(const QString &name, const QVariant &value)
{
    if (const PreferenceDef *d = findPreference(name)) {
        switch (d->type) {
        case PrefType::Bool: m_values[name] = value.toBool(); break;
        case PrefType::Integer: m_values[name] = value.toInt(); break;
        case PrefType::Text: m_values[name] = value.toString(); break;
        }
    }
}

bool isFirstRun(const SettingsStore &store)
{
    return !store.exists(QStringLiteral("Last Connect"));
}

void writeFirstRunDefaults(SettingsStore &store)
{
    store.writeString(QStringLiteral("Last Connect"), QString());
    store.writeString(QStringLiteral("Last User"), QString());
    store.writeString(QStringLiteral("WindowState"), QStringLiteral("Normal"));
    store.writeInteger(QStringLiteral("Top"), 0);
    store.writeInteger(QStringLiteral("Left"), 0);
    store.writeInteger(QStringLiteral("Height"), 480);
    store.writeInteger(QStringLiteral("Width"), 640);
    store.writeInteger(QStringLiteral("Data Source"), 0);
    for (const char *name : {"Include Drop", "Show Prefs", "Create or Replace", "Include Grants", "Include Schema",
                             "Dependencies", "Include Indexes", "Include Constraints", "Include Triggers", "EOL Separator"})
        store.writeBool(QString::fromLatin1(name), true);
    for (const char *name : {"Index Sum Extents", "Table Sum Extents", "Generate SQL Stats", "Save DDL to File",
                             "AutoCommit"})
        store.writeBool(QString::fromLatin1(name), false);
    store.writeInteger(QStringLiteral("Edited Recently"), 0);
}

WindowPlacement readMainPlacement(const SettingsStore &store)
{
    WindowPlacement p;
    p.top = store.readInteger(QStringLiteral("Top"), 0);
    p.left = store.readInteger(QStringLiteral("Left"), 0);
    // The missing-value defaults match the first-run values.
    p.height = store.readInteger(QStringLiteral("Height"), 480);
    p.width = store.readInteger(QStringLiteral("Width"), 640);
    p.state = store.readString(QStringLiteral("WindowState"), QStringLiteral("Normal"));
    if (p.state != QLatin1String("Minimized") && p.state != QLatin1String("Maximized"))
        p.state = QStringLiteral("Normal");
    return p;
}

void writeMainPlacement(SettingsStore &store, const WindowPlacement &p)
{
    if (p.state == QLatin1String("Minimized") || p.state == QLatin1String("Maximized")) {
        store.writeString(QStringLiteral("WindowState"), p.state);
        return;
    }
    store.writeInteger(QStringLiteral("Top"), p.top);
    store.writeInteger(QStringLiteral("Left"), p.left);
    store.writeInteger(QStringLiteral("Height"), p.height);
    store.writeInteger(QStringLiteral("Width"), p.width);
    store.writeString(QStringLiteral("WindowState"), QStringLiteral("Normal"));
}

ToolPlacement readToolPlacement(const SettingsStore &store, const QString &prefix, int designHeight,
                                int designWidth)
{
    ToolPlacement p;
    p.top = store.readInteger(prefix + QStringLiteral(" Top"), 50);
    p.left = store.readInteger(prefix + QStringLiteral(" Left"), 50);
    p.height = store.readInteger(prefix + QStringLiteral(" Height"), designHeight);
    p.width = store.readInteger(prefix + QStringLiteral(" Width"), designWidth);
    p.state = store.readString(prefix + QStringLiteral(" State"), QStringLiteral("Normal"));
    if (p.state != QLatin1String("Minimized") && p.state != QLatin1String("Maximized"))
        p.state = QStringLiteral("Normal");
    return p;
}

void writeToolPlacement(SettingsStore &store, const QString &prefix, const ToolPlacement &p)
{
    store.writeString(prefix + QStringLiteral(" State"), p.state);
    if (p.state == QLatin1String("Maximized"))
        return;
    store.writeInteger(prefix + QStringLiteral(" Top"), p.top);
    store.writeInteger(prefix + QStringLiteral(" Left"), p.left);
    store.writeInteger(prefix + QStringLiteral(" Height"), p.height);
    store.writeInteger(prefix + QStringLiteral(" Width"), p.width);
}

ExportControlsVisible exportControlsVisible(int exportAs)
{
    ExportControlsVisible v{};
    v.insertInto = v.commitEvery = exportAs == eaInsertStatements;
    v.fieldSeparator = exportAs == eaDelimitedFields || exportAs == eaSqlLoader;
    v.fieldNames = exportAs == eaFixedFields || exportAs == eaDelimitedFields;
    v.eolSeparator = exportAs == eaDelimitedFields;
    v.enclosedBy = exportAs == eaSqlLoader;
    v.loaderNote = exportAs == eaXml;
    return v;
}

QString exportFileName(int exportAs, int destination, const QString &insertInto)
{
    if (destination != edFile)
        return PrinterFileName;
    if (exportAs == eaXml)
        return QStringLiteral("Data.XML");
    const QString table = insertInto.trimmed();
    // No usable table name: a neutral name instead of a bare ".SQL".
    if (table.isEmpty() || table == QLatin1String("n/a"))
        return QStringLiteral("Data.sql");
    return table + QStringLiteral(".SQL");
}

bool gridFontApplies(const QString &family, int pointSize)
{
    return !(family == QLatin1String("MS Sans Serif") && pointSize == 8);
}

} // namespace orvix
