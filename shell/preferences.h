#pragma once
// The stored preferences: value names, types and defaults, loading and
// saving them through the settings store, the first-run defaults, the main
// window's placement values, the grid font rule and the export options of the
// data export.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace orvix {

class SettingsStore;

enum class PrefType { Bool, Integer, Text };

struct PreferenceDef {
    QString name; // value name under "\Software\Orvix"
    PrefType type;
    QVariant def; // default when the value is missing
};

// Every stored preference of the preferences form, in page order.
const QList<PreferenceDef> &preferenceTable();
const PreferenceDef *findPreference(const QString &name);

// "Data Source" item texts, the dictionary view prefixes.
inline const QString DbaPrefix = QStringLiteral("DBA_");
inline const QString AllPrefix = QStringLiteral("ALL_");
QString viewPrefixForIndex(int dataSourceIndex);

class PreferenceValues {
public:
    // All defaults.
    PreferenceValues();

    // Reads every preference with its default. With "Try DBA" set the
    // "Data Source" becomes 0 (the DBA_ views) whatever is stored.
    void load(const SettingsStore &store);
    void save(SettingsStore &store) const;

    bool flag(const QString &name) const;
    int number(const QString &name) const;
    QString text(const QString &name) const;
    QVariant value(const QString &name) const { return m_values.value(name); }
    void set(const QString &name, const QVariant &value);

    QString viewPrefix() const { return viewPrefixForIndex(number(QStringLiteral("Data Source"))); }

    bool operator==(const PreferenceValues &o) const { return m_values == o.m_values; }

private:
    QHash<QString, QVariant> m_values;
};

// ---- first run and main window placement -------------------------------

// No "Last Connect" value yet.
bool isFirstRun(const SettingsStore &store);
void writeFirstRunDefaults(SettingsStore &store);

struct WindowPlacement {
    int top = 0;
    int left = 0;
    int height = 480;
    int width = 640;
    QString state = QStringLiteral("Normal"); // "Normal", "Minimized", "Maximized"
};
WindowPlacement readMainPlacement(const SettingsStore &store);
// Normal: all four values and the state; minimised or maximised: the state only.
void writeMainPlacement(SettingsStore &store, const WindowPlacement &placement);

// The grid font of the preferences applies to a window's grids unless it is
// the stock "MS Sans Serif" at size 8.
bool gridFontApplies(const QString &family, int pointSize);

// ---- tool window placement ---------------------------------------------

// A tool window keeps prefix + " State" ("Normal", "Minimized",
// "Maximized") and, unless maximised, prefix + " Top", " Left", " Height"
// and " Width" (for example "DBSearch Top").
struct ToolPlacement {
    int top = 50;
    int left = 50;
    int height = 0;
    int width = 0;
    QString state = QStringLiteral("Normal");
};
ToolPlacement readToolPlacement(const SettingsStore &store, const QString &prefix, int designHeight,
                                int designWidth);
void writeToolPlacement(SettingsStore &store, const QString &prefix, const ToolPlacement &placement);

// ---- export options ("Data Extract" page) ------------------------------

enum ExportAs { eaInsertStatements = 0, eaFixedFields, eaDelimitedFields, eaSqlLoader, eaXml };
enum ExportDestination { edFile = 0, edPrinterPortrait, edPrinterLandscape, edClipboard };

struct ExportControlsVisible {
    bool insertInto;     // "Insert into :" and its edit
    bool commitEvery;    // "Commit Every", its spin box, "Records (0 to disable)"
    bool fieldSeparator; // "Field Separator :", its edit and the TAB button
    bool fieldNames;     // "Put Field Names on First Line"
    bool eolSeparator;   // "Include Separator at End of Line"
    bool enclosedBy;     // "String Fields Enclosed by" and its edit
    bool loaderNote;     // the note under the XML choice
};
ExportControlsVisible exportControlsVisible(int exportAs);

inline const QString PrinterFileName = QStringLiteral("Printer");
// The name the export writes to: "Printer" for any destination but a
// file, else the name the save dialog proposes.
QString exportFileName(int exportAs, int destination, const QString &insertInto);

inline const QString LoaderNote = QStringLiteral(
    "Note - SQL Loader export only works when table is right-clicked from Schema Browser window.  "
    "It is not available for SELECT statements from SQL Text window.");

} // namespace orvix
