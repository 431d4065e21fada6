// The settings store's section rules and typed values, the preference
// defaults table, first-run defaults and the main window placement.
#include "shell/preferences.h"
#include "shell/settingsstore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvix;

namespace {

class StoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("orvix.ini")); }
    std::unique_ptr<SettingsStore> open() { return std::make_unique<SettingsStore>(file()); }
};

} // namespace

TEST_F(StoreTest, SectionSpellingsOfTheMainKeyMeanTheSameKey)
{
    auto store = open();
    store->WriteString(QStringLiteral("\\Software\\Orvix"), QStringLiteral("Last User"), QStringLiteral("SCOTT"));
    for (const char *section : {"\\Software\\Orvix", "\\Software\\Orvix\\", "\\software\\orvix", ""})
        EXPECT_EQ(store->ReadString(QString::fromLatin1(section), QStringLiteral("Last User"), QString()),
                  QStringLiteral("SCOTT"))
            << section;
    // A relative section is a key below the main key.
    store->WriteString(QStringLiteral("Shortcuts"), QStringLiteral("CA"), QStringLiteral("As "));
    EXPECT_EQ(store->ReadString(QStringLiteral("\\Software\\Orvix\\Shortcuts"), QStringLiteral("CA"), QString()),
              QStringLiteral("As "));
    // A key elsewhere is not the main key.
    store->WriteInteger(QStringLiteral("\\Software\\QPL\\Explorer"), QStringLiteral("Top"), 7);
    EXPECT_EQ(store->readInteger(QStringLiteral("Top"), -1), -1);
    EXPECT_EQ(store->ReadInteger(QStringLiteral("\\Software\\QPL\\Explorer\\"), QStringLiteral("Top"), -1), 7);
}

TEST_F(StoreTest, TypedValuesSurviveReopeningAndMissingValuesReadTheirDefault)
{
    {
        auto store = open();
        store->writeBool(QStringLiteral("Include Drop"), false);
        store->writeBool(QStringLiteral("Try DBA"), true);
        store->writeInteger(QStringLiteral("LogCount"), 12);
        store->writeString(QStringLiteral("Pluscmd"), QStringLiteral("sqlplus -s"));
        store->Flush();
    }
    auto store = open();
    EXPECT_FALSE(store->readBool(QStringLiteral("Include Drop"), true));
    EXPECT_TRUE(store->readBool(QStringLiteral("Try DBA"), false));
    EXPECT_EQ(store->readInteger(QStringLiteral("LogCount"), 6), 12);
    EXPECT_EQ(store->readString(QStringLiteral("Pluscmd"), QString()), QStringLiteral("sqlplus -s"));
    EXPECT_EQ(store->readInteger(QStringLiteral("Nothing"), 42), 42);
    EXPECT_TRUE(store->readBool(QStringLiteral("Nothing"), true));
    // Booleans are kept as the integers 0 and 1.
    EXPECT_EQ(store->readInteger(QStringLiteral("Try DBA"), -1), 1);
    EXPECT_EQ(store->readInteger(QStringLiteral("Include Drop"), -1), 0);
    // A text where a number is expected reads as the default.
    EXPECT_EQ(store->readInteger(QStringLiteral("Pluscmd"), 5), 5);
}

struct DefaultCase {
    const char *name;
    QVariant def;
};

TEST_F(StoreTest, PreferencesReadTheirDefaultsFromAnEmptyStore)
{
    const DefaultCase cases[] = {
        {"Show Prefs", true},         {"Include Drop", true},       {"Include Triggers", true},
        {"Include Indexes", true},    {"Index Sum Extents", true},  {"Dependencies", true},
        {"Include Grants", true},     {"Table Sum Extents", true},  {"Save DDL to File", false},
        {"Include Constraints", true}, {"Include Schema", true},    {"Force Views", false},
        {"Header and Body", true},    {"ViewColNames", true},       {"PubSyn", false},
        {"AutoCommit", false},        {"Generate SQL Stats", false}, {"SaveDlg", true},
        {"OpenNew", false},           {"PlanSchema", QString()},    {"Pluscmd", QStringLiteral("SQLPLUS")},
        {"Show Only Obj Owners", true}, {"Font Name", QStringLiteral("Courier")}, {"Font Size", 10},
        {"Grid Font", QStringLiteral("MS Sans Serif")}, {"Grid FSize", 8}, {"Data Source", 0},
        {"Try DBA", true},            {"Edited Recently", 0},       {"EOL Separator", true},
        {"CommitEvery", 100},         {"Startup Window", 1},        {"Startup Schema", 0},
        {"LogHist", true},            {"DBList", true},             {"LogPW", false},
        {"LogCount", 6},              {"UseIndexTS", false},        {"IndexTS", QString()},
        {"UseIndexPct", false},       {"IndexPct", 0},              {"UseTblPCT", false},
        {"TblPct", 0},
    };
    EXPECT_EQ(preferenceTable().size(), qsizetype(std::size(cases)));
    auto store = open();
    PreferenceValues prefs;
    prefs.load(*store);
    for (const DefaultCase &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        ASSERT_NE(findPreference(name), nullptr) << c.name;
        EXPECT_EQ(prefs.value(name), c.def) << c.name;
    }
}

TEST_F(StoreTest, SavedPreferencesLoadAgainAtTheNextStart)
{
    PreferenceValues prefs;
    prefs.set(QStringLiteral("UseIndexPct"), true);
    prefs.set(QStringLiteral("IndexPct"), 20);
    prefs.set(QStringLiteral("IndexTS"), QStringLiteral("INDX"));
    prefs.set(QStringLiteral("Include Drop"), false);
    prefs.set(QStringLiteral("Try DBA"), false);
    prefs.set(QStringLiteral("Data Source"), 1);
    {
        auto store = open();
        prefs.save(*store);
        store->Flush();
    }
    auto store = open();
    PreferenceValues again;
    again.load(*store);
    EXPECT_EQ(again, prefs);
    EXPECT_EQ(again.number(QStringLiteral("IndexPct")), 20);
    EXPECT_EQ(again.viewPrefix(), QStringLiteral("ALL_"));
}

TEST_F(StoreTest, TryDbaStartsOnTheDbaViewsWhateverIsStored)
{
    auto store = open();
    store->writeInteger(QStringLiteral("Data Source"), 1);
    store->writeBool(QStringLiteral("Try DBA"), true);
    PreferenceValues prefs;
    prefs.load(*store);
    EXPECT_EQ(prefs.number(QStringLiteral("Data Source")), 0);
    EXPECT_EQ(prefs.viewPrefix(), QStringLiteral("DBA_"));
    // A later switch to ALL_ is what OK stores.
    prefs.set(QStringLiteral("Data Source"), 1);
    prefs.save(*store);
    EXPECT_EQ(store->readInteger(QStringLiteral("Data Source"), -1), 1);
}

TEST_F(StoreTest, FirstRunWritesTheStartValuesOnce)
{
    auto store = open();
    ASSERT_TRUE(isFirstRun(*store));
    writeFirstRunDefaults(*store);
    EXPECT_FALSE(isFirstRun(*store));
    EXPECT_EQ(store->readString(QStringLiteral("Last Connect"), QStringLiteral("x")), QString());
    EXPECT_EQ(store->readString(QStringLiteral("Last User"), QStringLiteral("x")), QString());
    EXPECT_EQ(store->readString(QStringLiteral("WindowState"), QString()), QStringLiteral("Normal"));
    const std::pair<const char *, int> ints[] = {{"Top", 0}, {"Left", 0}, {"Height", 480}, {"Width", 640},
                                                 {"Data Source", 0}, {"Edited Recently", 0}};
    for (auto [name, value] : ints)
        EXPECT_EQ(store->readInteger(QString::fromLatin1(name), -1), value) << name;
    const std::pair<const char *, bool> bools[] = {
        {"Include Drop", true},       {"Show Prefs", true},        {"Create or Replace", true},
        {"Include Grants", true},     {"Include Schema", true},    {"Dependencies", true},
        {"Include Indexes", true},    {"Include Constraints", true}, {"Include Triggers", true},
        {"Index Sum Extents", false}, {"Table Sum Extents", false}, {"Generate SQL Stats", false},
        {"Save DDL to File", false},  {"AutoCommit", false},       {"EOL Separator", true}};
    for (auto [name, value] : bools) {
        EXPECT_TRUE(store->exists(QString::fromLatin1(name))) << name;
        EXPECT_EQ(store->readBool(QString::fromLatin1(name), !value), value) << name;
    }
    const WindowPlacement p = readMainPlacement(*store);
    EXPECT_EQ(p.top, 0);
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
}

TEST_F(StoreTest, MissingPlacementValuesMatchTheFirstRunSize)
{
    auto store = open();
    const WindowPlacement p = readMainPlacement(*store);
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.state, QStringLiteral("Normal"));
}

TEST_F(StoreTest, PlacementIsWrittenOnlyForTheNormalState)
{
    auto store = open();
    writeMainPlacement(*store, {10, 20, 500, 700, QStringLiteral("Normal")});
    writeMainPlacement(*store, {0, 0, 1, 1, QStringLiteral("Maximized")});
    const WindowPlacement p = readMainPlacement(*store);
    EXPECT_EQ(p.state, QStringLiteral("Maximized"));
    EXPECT_EQ(p.top, 10);
    EXPECT_EQ(p.left, 20);
    EXPECT_EQ(p.height, 500);
    EXPECT_EQ(p.width, 700);
    store->writeString(QStringLiteral("WindowState"), QStringLiteral("Sideways"));
    EXPECT_EQ(readMainPlacement(*store).state, QStringLiteral("Normal"));
}

TEST_F(StoreTest, ToolWindowPlacementDefaultsAndMaximisedState)
{
    auto store = open();
    ToolPlacement p = readToolPlacement(*store, QStringLiteral("DBSearch"), 300, 450);
    EXPECT_EQ(p.top, 50);
    EXPECT_EQ(p.left, 50);
    EXPECT_EQ(p.height, 300);
    EXPECT_EQ(p.width, 450);
    EXPECT_EQ(p.state, QStringLiteral("Normal"));
    writeToolPlacement(*store, QStringLiteral("DBSearch"), {10, 20, 200, 400, QStringLiteral("Normal")});
    EXPECT_EQ(store->readInteger(QStringLiteral("DBSearch Top"), -1), 10);
    EXPECT_EQ(store->readInteger(QStringLiteral("DBSearch Width"), -1), 400);
    // Maximised: only the state; the normal geometry stays for the next start.
    writeToolPlacement(*store, QStringLiteral("DBSearch"), {0, 0, 999, 999, QStringLiteral("Maximized")});
    p = readToolPlacement(*store, QStringLiteral("DBSearch"), 300, 450);
    EXPECT_EQ(p.state, QStringLiteral("Maximized"));
    EXPECT_EQ(p.height, 200);
    EXPECT_EQ(p.width, 400);
    // Each prefix is its own window.
    EXPECT_EQ(readToolPlacement(*store, QStringLiteral("Grants"), 1, 2).top, 50);
}
