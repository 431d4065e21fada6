// The schema browser's list queries, status colours, incremental search and
// context menu rules, without a database.
#include "schema/schemalist.h"
#include "schema/schemamenu.h"

#include "case_name.h"

#include <gtest/gtest.h>

using namespace orvix::schema;

namespace {

// One row per expected list query: the browser choice that goes in, and the SQL, binds and
// filterReset that must come out.
struct ListCase {
    const char *type;
    // filter holds a filter value from orvix::schema, such as All, Like or Invalid.
    int filter;
    bool byDate;
    bool descending;
    const char *prefix;
    const char *sql; // lines joined by '\n'
    // Binds are compared in the order buildListQuery emits them.
    const char *binds; // name=value pairs joined by ';'
    // The expected filterReset. In this table it is true exactly for Database Link, Role, User and
    // Snapshot, whose queries take no filter clause.
    bool reset;
};

// Plain object types query <prefix>objects with the owner and the upper-cased type as binds.
// Tables also skip SYS_IOT_OVER_ segments. Like and NotLike add :object_name bound to the pattern.
// RecentEdit and OldEdit compare last_ddl_time with trunc(sysdate - dayCount), which is 0 here.
// Indexes, triggers, tablespaces, constraints, links, roles, users and snapshots each have their
// own query. They sort by column number, and database links always read sys.link$ whatever the
// prefix.
const ListCase kLists[] = {
    {"Table",
     All,
     false,
     false,
     "DBA_",
     "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = :owner\nand object_type = "
     ":object_type\n"
     "and object_name not like 'SYS_IOT_OVER_%'\nOrder By object_name Asc",
     "owner=SCOTT;object_type=TABLE",
     false},
    {"Table",
     Like,
     false,
     true,
     "ALL_",
     "Select Object_name, Status\nFrom sys.ALL_objects\nwhere owner = :owner\nand object_type = "
     ":object_type\n"
     "and object_name not like 'SYS_IOT_OVER_%'\nAnd object_name like :object_name\nOrder By "
     "object_name Desc",
     "owner=SCOTT;object_type=TABLE;object_name=E%",
     false},
    {"Package Body",
     NotLike,
     true,
     false,
     "DBA_",
     "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = :owner\nand object_type = "
     ":object_type\n"
     "And object_name not like :object_name\nOrder By last_ddl_time Asc",
     "owner=SCOTT;object_type=PACKAGE BODY;object_name=E%",
     false},
    {"View",
     Invalid,
     false,
     false,
     "DBA_",
     "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = :owner\nand object_type = "
     ":object_type\n"
     "And Status = 'INVALID'\nOrder By object_name Asc",
     "owner=SCOTT;object_type=VIEW",
     false},
    {"Function",
     Valid,
     true,
     true,
     "DBA_",
     "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = :owner\nand object_type = "
     ":object_type\n"
     "And Status = 'VALID'\nOrder By last_ddl_time Desc",
     "owner=SCOTT;object_type=FUNCTION",
     false},
    {"Sequence",
     RecentEdit,
     false,
     false,
     "DBA_",
     "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = :owner\nand object_type = "
     ":object_type\n"
     "And last_ddl_time >= trunc(sysdate - 0)\nOrder By object_name Asc",
     "owner=SCOTT;object_type=SEQUENCE",
     false},
    {"Synonym",
     OldEdit,
     false,
     false,
     "DBA_",
     "Select Object_name, Status\nFrom sys.DBA_objects\nwhere owner = :owner\nand object_type = "
     ":object_type\n"
     "And last_ddl_time <= trunc(sysdate - 0)\nOrder By object_name Asc",
     "owner=SCOTT;object_type=SYNONYM",
     false},
    {"Index",
     All,
     false,
     false,
     "DBA_",
     "select i.index_name name, i.status\nFrom SYS.DBA_indexes i\nwhere i.owner = :owner\n"
     "Order By i.index_name Asc",
     "owner=SCOTT",
     false},
    {"Index",
     Invalid,
     false,
     true,
     "ALL_",
     "select i.index_name name, i.status\nFrom SYS.ALL_indexes i\nwhere i.owner = :owner\n"
     "And i.Status <> 'VALID'\nOrder By i.index_name Desc",
     "owner=SCOTT",
     false},
    {"Index",
     RecentEdit,
     true,
     false,
     "DBA_",
     "select i.index_name name,\n       i.status, o.last_ddl_time\nFrom SYS.DBA_indexes i, "
     "SYS.DBA_objects o\n"
     "where  o.object_name = i.index_name\nand    o.owner = i.owner\nand  o.owner = :owner\n"
     "And o.last_ddl_time >= trunc(sysdate - 0)\nOrder By o.last_ddl_time Asc",
     "owner=SCOTT",
     false},
    {"Index",
     Like,
     false,
     false,
     "DBA_",
     "select i.index_name name, i.status\nFrom SYS.DBA_indexes i\nwhere i.owner = :owner\n"
     "And i.index_name like :object_name\nOrder By i.index_name Asc",
     "owner=SCOTT;object_name=E%",
     false},
    {"Trigger",
     Disabled,
     true,
     true,
     "DBA_",
     "select o.object_name, o.status, t.status enabled,\n       t.triggering_event, o.created, "
     "o.last_ddl_time\n"
     "from sys.DBA_objects o, sys.DBA_triggers t\nwhere  o.object_name = t.trigger_name\n"
     "and    o.owner = t.owner\nand    o.owner = :trig_own\nAnd t.Status = 'DISABLED'\nOrder By 6 "
     "Desc",
     "trig_own=SCOTT",
     false},
    {"Trigger",
     Invalid,
     false,
     false,
     "ALL_",
     "select o.object_name, o.status, t.status enabled,\n       t.triggering_event, o.created, "
     "o.last_ddl_time\n"
     "from sys.ALL_objects o, sys.ALL_triggers t\nwhere  o.object_name = t.trigger_name\n"
     "and    o.owner = t.owner\nand    o.owner = :trig_own\nAnd o.Status = 'INVALID'\nOrder By 1",
     "trig_own=SCOTT",
     false},
    {"Trigger",
     Enabled,
     false,
     false,
     "DBA_",
     "select o.object_name, o.status, t.status enabled,\n       t.triggering_event, o.created, "
     "o.last_ddl_time\n"
     "from sys.DBA_objects o, sys.DBA_triggers t\nwhere  o.object_name = t.trigger_name\n"
     "and    o.owner = t.owner\nand    o.owner = :trig_own\nAnd t.Status = 'ENABLED'\nOrder By 1",
     "trig_own=SCOTT",
     false},
    {"Database Link",
     Like,
     false,
     true,
     "DBA_",
     "Select  l.name, u.name owner_name, l.userid, l.host, l.password\nFrom sys.link$ l, sys.user$ "
     "u\n"
     "Where u.name = :uname\nand l.owner# = u.user#\nOrder By 1 Desc",
     "uname=SCOTT",
     true},
    {"Tablespace",
     Disabled,
     false,
     false,
     "DBA_",
     "Select tablespace_name, initial_extent, next_extent, min_extents,\n       max_extents, "
     "pct_increase, status, "
     "contents\nFrom   Sys.DBA_TABLESPACES\nWhere 1=1\nand status = 'OFFLINE'\nOrder By 1",
     "",
     false},
    {"Tablespace",
     Enabled,
     false,
     true,
     "DBA_",
     "Select tablespace_name, initial_extent, next_extent, min_extents,\n       max_extents, "
     "pct_increase, status, "
     "contents\nFrom   Sys.DBA_TABLESPACES\nWhere 1=1\nand status = 'ONLINE'\nOrder By 1 Desc",
     "",
     false},
    {"Constraint",
     OldEdit,
     true,
     false,
     "DBA_",
     "Select   constraint_name, table_name,\n         decode(constraint_type, 'C', 'Check', 'R', "
     "'Foreign Key', "
     "'P', 'Primary Key',\n                'U', 'Unique', 'Other') constraint_type,\n         "
     "Status, last_change\n"
     "From     sys.DBA_constraints\nwhere    owner = :owner\nAnd last_change <= trunc(sysdate - "
     "0)\nOrder By 5",
     "owner=SCOTT",
     false},
    {"Constraint",
     Disabled,
     false,
     false,
     "ALL_",
     "Select   constraint_name, table_name,\n         decode(constraint_type, 'C', 'Check', 'R', "
     "'Foreign Key', "
     "'P', 'Primary Key',\n                'U', 'Unique', 'Other') constraint_type,\n         "
     "Status, last_change\n"
     "From     sys.ALL_constraints\nwhere    owner = :owner\nAnd Status = 'DISABLED'\nOrder By 1",
     "owner=SCOTT",
     false},
    {"Role",
     Invalid,
     false,
     true,
     "DBA_",
     "Select * from sys.DBA_roles\nOrder By Role Desc",
     "",
     true},
    {"User",
     All,
     true,
     false,
     "ALL_",
     "Select username \"User Name\", user_id \"User ID\", created Created\nFrom "
     "sys.ALL_users\nOrder By CREATED",
     "",
     true},
    {"Snapshot",
     All,
     false,
     true,
     "DBA_",
     "Select D.NAME, D.TABLE_NAME, D.MASTER_VIEW, D.MASTER_OWNER,\nD.MASTER, D.MASTER_LINK, "
     "D.CAN_USE_LOG, "
     "D.UPDATABLE, D.LAST_REFRESH,\nD.NEXT\nFrom sys.DBA_SNAPSHOTS D\nWhere owner = :owner\nOrder "
     "By 9 Desc",
     "owner=SCOTT",
     true},
};

// Runs TextBindsAndFilterReset once for each row of kLists.
class ListQueries : public ::testing::TestWithParam<ListCase> { };

TEST_P(ListQueries, TextBindsAndFilterReset)
{
    const ListCase &c = GetParam();
    // Every case uses owner SCOTT and pattern E%, so the pattern appears in the binds only where
    // the filter uses it.
    ListChoice choice;
    choice.type = QString::fromLatin1(c.type);
    choice.owner = QStringLiteral("SCOTT");
    choice.filter = c.filter;
    choice.pattern = QStringLiteral("E%");
    choice.byEditDate = c.byDate;
    choice.descending = c.descending;
    choice.viewPrefix = QString::fromLatin1(c.prefix);
    // The result carries the SQL as lines, the ordered name and value binds, and filterReset.
    const ListQuery q = buildListQuery(choice);
    // The lines are joined with '\n' so the whole text is compared at once.
    EXPECT_EQ(q.sql.join(QLatin1Char('\n')).toStdString(), std::string(c.sql));
    QStringList binds;
    for (const auto &[name, value] : q.binds)
        binds << name + QLatin1Char('=') + value;
    EXPECT_EQ(binds.join(QLatin1Char(';')).toStdString(), std::string(c.binds));
    EXPECT_EQ(q.filterReset, c.reset);
}

// Each instance is named through testnames::caseName from its index, type, filter and prefix.
INSTANTIATE_TEST_SUITE_P(Types, ListQueries, ::testing::ValuesIn(kLists), [](const auto &p) {
    return testnames::caseName(p.index, p.param.type, p.param.filter, p.param.prefix);
});

// dayCount replaces the 0 in the edit-date test. With server8 false, constraints lose the
// last_change column, so sorting by edit date falls back to the first column.
TEST(ListQuery, RecentEditUsesTheDayCountAndAnOldServerHasNoConstraintDates)
{
    ListChoice c;
    c.type = QStringLiteral("Procedure");
    c.owner = QStringLiteral("SCOTT");
    c.filter = RecentEdit;
    // dayCount 7 gives trunc(sysdate - 7).
    c.dayCount = 7;
    EXPECT_TRUE(
        buildListQuery(c).sql.contains(QStringLiteral("And last_ddl_time >= trunc(sysdate - 7)")));
    c.type = QStringLiteral("Constraint");
    c.server8 = false;
    c.byEditDate = true;
    const QStringList sql = buildListQuery(c).sql;
    // Without last_change, Status stands alone on its line rather than as "Status, last_change".
    EXPECT_TRUE(sql.contains(QStringLiteral("         Status")));
    EXPECT_FALSE(sql.join(QLatin1Char(' ')).contains(QLatin1String("last_change")));
    EXPECT_EQ(sql.last(), QStringLiteral("Order By 1"));
}

// PUBLIC gets only the two types a public owner can hold. Any other owner gets the full list of
// 21, beginning with Cluster.
TEST(ListQuery, PublicOwnsOnlyLinksAndSynonyms)
{
    EXPECT_EQ(typesForOwner(QStringLiteral("PUBLIC")),
              (QStringList{QStringLiteral("Database Link"), QStringLiteral("Synonym")}));
    EXPECT_EQ(typesForOwner(QStringLiteral("SCOTT")).size(), 21);
    EXPECT_EQ(typesForOwner(QStringLiteral("SCOTT")).first(), QStringLiteral("Cluster"));
}

// For a trigger, INVALID outranks DISABLED, and DISABLED outranks VALID. Types without a status,
// such as User, show VALID.
TEST(ListStatus, TriggersShowInvalidThenDisabledAndColoursFollowTheStatus)
{
    EXPECT_EQ(shownStatus(
                  QStringLiteral("Trigger"), QStringLiteral("INVALID"), QStringLiteral("DISABLED")),
              QStringLiteral("INVALID"));
    EXPECT_EQ(
        shownStatus(QStringLiteral("Trigger"), QStringLiteral("VALID"), QStringLiteral("DISABLED")),
        QStringLiteral("DISABLED"));
    EXPECT_EQ(
        shownStatus(QStringLiteral("Trigger"), QStringLiteral("VALID"), QStringLiteral("ENABLED")),
        QStringLiteral("VALID"));
    EXPECT_EQ(shownStatus(QStringLiteral("User"), QString(), QString()), QStringLiteral("VALID"));

    // INVALID, OFFLINE and UNUSABLE are red. DISABLED is green. Every other status listed keeps
    // the normal colour.
    const std::pair<const char *, StatusColour> colours[] = {
        {"INVALID", StatusColour::Red},
        {"OFFLINE", StatusColour::Red},
        {"UNUSABLE", StatusColour::Red},
        {"DISABLED", StatusColour::Green},
        {"VALID", StatusColour::Normal},
        {"ONLINE", StatusColour::Normal},
        {"ENABLED", StatusColour::Normal},
    };
    for (const auto &[status, colour] : colours)
        EXPECT_EQ(statusColour(QString::fromLatin1(status)), colour) << status;
    // The status line reads "<owner> : <count> <type>(s)".
    EXPECT_EQ(statusLine(QStringLiteral("SCOTT"), 4, QStringLiteral("Table")),
              QStringLiteral("SCOTT : 4 Table(s)"));
}

// The clock is injected so the test controls time. A key within 1300 ms of the previous key
// extends the search text; a longer gap starts it again. find returns the index of the first name
// starting with the text, or -1.
TEST(IncrementalSearchTest, KeysWithin1300MsExtendTheTextLaterOnesStartAgain)
{
    qint64 now = 10000;
    IncrementalSearch s;
    s.clock = [&now] { return now; };
    const QStringList names = {QStringLiteral("BONUS"),
                               QStringLiteral("DEPT"),
                               QStringLiteral("SALGRADE"),
                               QStringLiteral("SCOTT_T"),
                               QStringLiteral("SCX")};
    // Typed letters are upper-cased: 's' becomes "S", which finds SALGRADE at index 2.
    EXPECT_EQ(s.type(QLatin1Char('s')), QStringLiteral("S"));
    EXPECT_EQ(s.find(names), 2);
    now += 1300; // just within
    EXPECT_EQ(s.type(QLatin1Char('C')), QStringLiteral("SC"));
    // The gap is counted from the previous key, not the first. "o" arrives 1800 ms after "s" and
    // still extends the text.
    now += 500;
    EXPECT_EQ(s.type(QLatin1Char('o')), QStringLiteral("SCO"));
    EXPECT_EQ(s.find(names), 3);
    // A gap of 1301 ms is just over the limit, so "d" starts a new search and finds DEPT at index
    // 1.
    now += 1301; // a pause: a new search
    EXPECT_EQ(s.type(QLatin1Char('d')), QStringLiteral("D"));
    EXPECT_EQ(s.find(names), 1);
    now += 100;
    EXPECT_EQ(s.type(QLatin1Char('x')), QStringLiteral("DX"));
    // No name starts with "DX", so find gives -1.
    EXPECT_EQ(s.find(names), -1);
}

// searchCharacter takes the key, its text and whether Shift is held. It returns a null character
// for keys that must not feed the search.
TEST(IncrementalSearchTest, LettersDigitsAndMinusSearchShiftedKeysDoNot)
{
    EXPECT_EQ(searchCharacter(Qt::Key_A, QStringLiteral("a"), false), QLatin1Char('A'));
    EXPECT_EQ(searchCharacter(Qt::Key_7, QStringLiteral("7"), false), QLatin1Char('7'));
    // Minus searches as '_', the character that appears in object names.
    EXPECT_EQ(searchCharacter(Qt::Key_Minus, QStringLiteral("-"), false), QLatin1Char('_'));
    // A shifted key never searches, even a letter.
    EXPECT_TRUE(searchCharacter(Qt::Key_A, QStringLiteral("A"), true).isNull());
    EXPECT_TRUE(searchCharacter(Qt::Key_Down, QString(), false).isNull());
    // Non-text keys and space give null.
    EXPECT_TRUE(searchCharacter(Qt::Key_Space, QStringLiteral(" "), false).isNull());
}

// ---- the context menu ------------------------------------------------------

struct MenuCase {
    // type is the object type of the selection; count is the number of selected rows.
    const char *type;
    int count;
    // status is the status of the row the menu is opened on.
    const char *status;
    const char *offered; // captions joined by '|', in menu order
};

// Single-row commands such as Analyze, Describe and Select * From disappear when three tables are
// selected. Compile appears for code types but not tables. Tablespaces and rollback segments offer
// Set Offline or Set Online opposite to their status. Roles, clusters and rollback segments offer
// no Extract DDL.
const MenuCase kMenus[] = {
    {"Table",
     1,
     "VALID",
     "&Extract DDL|Copy to Remote Database|&Drop|&Truncate Table (s)|E&nable All|&Disable "
     "All|Analyze|"
     "&Build SQL to Rebuild Storage or Move...|Deallocate Unused Space|DBMS_Space.Unused_Space "
     "Info...|"
     "Estimate Required Si&ze|Cache Table(s)|Create Public Synonym|&Privileges...|&List "
     "Parent/Child Tables...|"
     "&Find Duplicate Values...|Lock...|Cop&y Locally|&Select * From|Des&cribe|Describe "
     "(&Long)|&Count Records|"
     "Ed&it Data|Copy Data to Remote Database|List All...|Max Column Si&zes|Drop Column|E&xport "
     "Data...|"
     "&Row Statistics|View De&pendencies|Extract Compile SQL for Dependencies|Space &Usage "
     "Statistics|"
     "Go to Subobjects"},
    {"Table",
     3,
     "VALID",
     "&Extract DDL|Copy to Remote Database|&Drop|&Truncate Table (s)|E&nable All|&Disable All|"
     "&Build SQL to Rebuild Storage or Move...|Deallocate Unused Space|DBMS_Space.Unused_Space "
     "Info...|"
     "Cache Table(s)|Create Public Synonym|&Count Records|Copy Data to Remote Database|E&xport "
     "Data..."},
    {"View",
     1,
     "INVALID",
     "&Extract DDL|Copy to Remote Database|&Drop|&Compile|Extract Compile &Statement(s)|Create "
     "Public Synonym|"
     "&Privileges...|&List Parent/Child Tables...|&Find Duplicate Values...|Lock...|Cop&y "
     "Locally|&Select * From|"
     "Des&cribe|&Count Records|Ed&it Data|Copy Data to Remote Database|Max Column Si&zes|E&xport "
     "Data...|"
     "View De&pendencies|&View References|Extract Compile SQL for Dependencies"},
    {"Package Body",
     2,
     "VALID",
     "&Extract DDL|Copy to Remote Database|&Drop|&Compile|Extract Compile &Statement(s)|Pin into "
     "&Library Cache|"
     "&Unpin from Library Cache"},
    {"Trigger",
     1,
     "DISABLED",
     "&Extract DDL|Copy to Remote Database|&Drop|&Compile|Extract Compile "
     "&Statement(s)|E&nable|Di&sable|"
     "Des&cribe"},
    {"Tablespace",
     1,
     "ONLINE",
     "&Extract DDL|Copy to Remote Database|&Drop|Space &Usage Statistics|Set O&ffline|"
     "&Coalesce Neighboring Free Segments|Object Summary|Users with this TS as a Default|"
     "Users with this TS as a Temporary|List Quotas|List All Objects in Tablespace"},
    {"Rollback Segment", 2, "OFFLINE", "&Drop|Set O&nline|S&hrink"},
    {"Role", 1, "VALID", "&Drop|&Object Privileges|Extract &Grant Statements"},
    {"Cluster",
     1,
     "VALID",
     "&Drop|Analyze|Deallocate Unused Space|DBMS_Space.Unused_Space Info..."},
    {"Sequence",
     1,
     "VALID",
     "&Extract DDL|Copy to Remote Database|&Drop|Create Public Synonym|View De&pendencies|Show "
     "&Current Value|"
     "Show &Next Value"},
    {"Database Link", 4, "VALID", "&Extract DDL|Copy to Remote Database|&Drop"},
};

// Runs OffersTheCommandsOfTypeAndSelection once for each row of kMenus.
class MenuMatrix : public ::testing::TestWithParam<MenuCase> { };

TEST_P(MenuMatrix, OffersTheCommandsOfTypeAndSelection)
{
    const MenuCase &c = GetParam();
    // The last argument is true here. MenuMatrixRules shows that false hides Drop Column.
    const QStringList offered =
        offeredCommands(QString::fromLatin1(c.type), c.count, QString::fromLatin1(c.status), true);
    // Joining with '|' also checks the order in which commands are offered.
    EXPECT_EQ(offered.join(QLatin1Char('|')).toStdString(), std::string(c.offered));
    // Every caption offered must also be one of menuCommands().
    for (const QString &caption : offered)
        EXPECT_TRUE(menuCommands().contains(caption)) << caption.toStdString();
}

// Each instance is named from its index, type and count.
INSTANTIATE_TEST_SUITE_P(Types, MenuMatrix, ::testing::ValuesIn(kMenus), [](const auto &p) {
    return testnames::caseName(p.index, p.param.type, p.param.count);
});

TEST(MenuMatrixRules, DropColumnNeedsAn8ServerAndCaptionsFollowTheSelection)
{
    // With the fourth argument false, Drop Column is no longer offered for a single table.
    EXPECT_FALSE(offeredCommands(QStringLiteral("Table"), 1, QStringLiteral("VALID"), false)
                     .contains(QStringLiteral("Drop Column")));
    // exportCaption names the type for one row. For more rows it offers a multi-object export to a
    // file, in the plural.
    EXPECT_EQ(exportCaption(QStringLiteral("Table"), 1), QStringLiteral("Export Table Data"));
    EXPECT_EQ(exportCaption(QStringLiteral("View"), 1), QStringLiteral("Export View Data"));
    EXPECT_EQ(exportCaption(QStringLiteral("Table"), 2),
              QStringLiteral("Export Multiple Tables to &File"));
    EXPECT_EQ(exportCaption(QStringLiteral("View"), 5),
              QStringLiteral("Export Multiple Views to &File"));
    // The menu header shows the object name for one row and "<count> Selected" for more.
    EXPECT_EQ(headerCaption(QStringLiteral("EMP"), 1), QStringLiteral("EMP"));
    EXPECT_EQ(headerCaption(QStringLiteral("EMP"), 3), QStringLiteral("3 Selected"));
    // Every type offers Drop; the remote copy comes exactly with Extract DDL.
    for (const QString &type : objectTypes())
        for (int count : {1, 2}) {
            // Checks every type from objectTypes() at counts 1 and 2, with an ONLINE status.
            const QStringList o = offeredCommands(type, count, QStringLiteral("ONLINE"), true);
            EXPECT_TRUE(o.contains(QStringLiteral("&Drop"))) << type.toStdString();
            // Copy to Remote Database must appear exactly when Extract DDL does.
            EXPECT_EQ(o.contains(QStringLiteral("&Extract DDL")),
                      o.contains(QStringLiteral("Copy to Remote Database")))
                << type.toStdString();
        }
}

} // namespace
