// The statements and reports of the browser's commands for names that need
// care: lower case, embedded quotes, "_" and dotted link names.
#include "schema/schemacommands.h"

#include <gtest/gtest.h>

using namespace orvix::schema;

namespace {

// sqlName leaves a name bare only when it looks like a plain upper-case identifier, as with
// "EMP_2" and "SYS$X#1". Anything else is wrapped in double quotes. literal wraps text in single
// quotes and doubles any single quote inside it.
TEST(CommandSql, NamesAreQuotedWhenTheyAreNotPlainUpperCase)
{
    EXPECT_EQ(sqlName(QStringLiteral("EMP_2")), QStringLiteral("EMP_2"));
    EXPECT_EQ(sqlName(QStringLiteral("SYS$X#1")), QStringLiteral("SYS$X#1"));
    // Lower case alone is enough to force quoting, because the server would otherwise fold "emp"
    // to EMP.
    EXPECT_EQ(sqlName(QStringLiteral("emp")), QStringLiteral("\"emp\""));
    // Embedded double quotes are doubled inside the quoted form, so the name round-trips exactly.
    EXPECT_EQ(sqlName(QStringLiteral("My \"Odd\" Table")),
              QStringLiteral("\"My \"\"Odd\"\" Table\""));
    // A leading digit forces quoting even though every letter is upper case.
    EXPECT_EQ(sqlName(QStringLiteral("1ST")), QStringLiteral("\"1ST\""));
    EXPECT_EQ(literal(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
}

// got holds the statement the builder produced; expected is the exact text as a plain C string, so
// the table below reads like the SQL itself.
struct SqlCase {
    QString got;
    const char *expected;
};

// Each builder is checked for the cases where its output changes shape: body types, PUBLIC owners,
// dotted link names, constraint parents and the analyze options.
TEST(CommandSql, StatementsOfEveryCommand)
{
    // S is a plain upper-case schema, so any quoting in the expected text comes from the object
    // name alone.
    const QString S = QStringLiteral("SCOTT");
    const QString odd = QStringLiteral("we\"ird");
    // Some expectations to note. "Package Body" compiles as "Alter Package ... Compile Body".
    // Dropping a User, Tablespace, Role or Rollback Segment ignores S. A PUBLIC owner turns the
    // drop into "Drop Public ...". A database link name such as L.WORLD is never quoted or
    // schema-qualified. A User with ValidateStructure yields an empty statement. changePasswordSql
    // always double-quotes both the user and the password.
    const SqlCase cases[] = {
        {compileSql(QStringLiteral("View"), S, QStringLiteral("EMP_V")),
         "Alter View SCOTT.EMP_V Compile"},
        {compileSql(QStringLiteral("Package Body"), S, QStringLiteral("pk")),
         "Alter Package SCOTT.\"pk\" Compile Body"},
        {compileSql(QStringLiteral("Type Body"), S, QStringLiteral("T1")),
         "Alter Type SCOTT.T1 Compile Body"},
        {dropSql(QStringLiteral("Table"), S, odd), "Drop Table SCOTT.\"we\"\"ird\""},
        {dropSql(QStringLiteral("User"), S, QStringLiteral("lower")),
         "Drop user \"lower\" cascade"},
        {dropSql(QStringLiteral("Tablespace"), S, QStringLiteral("TS_1")),
         "Drop Tablespace TS_1 including contents"},
        {dropSql(QStringLiteral("Role"), S, QStringLiteral("R")), "Drop role R"},
        {dropSql(QStringLiteral("Rollback Segment"), S, QStringLiteral("RBS1")),
         "Drop Rollback Segment RBS1"},
        {dropSql(QStringLiteral("Constraint"), S, QStringLiteral("PK_x"), QStringLiteral("EMP")),
         "Alter Table SCOTT.EMP Drop Constraint \"PK_x\""},
        {dropSql(QStringLiteral("Synonym"), QStringLiteral("PUBLIC"), QStringLiteral("EMP")),
         "Drop Public Synonym EMP"},
        {dropSql(QStringLiteral("Synonym"), S, QStringLiteral("EMP")), "Drop Synonym SCOTT.EMP"},
        {dropSql(
             QStringLiteral("Database Link"), QStringLiteral("PUBLIC"), QStringLiteral("L.WORLD")),
         "Drop Public Database Link L.WORLD"},
        {dropSql(QStringLiteral("Database Link"), S, QStringLiteral("L.WORLD")),
         "Drop Database Link L.WORLD"},
        {dropSql(QStringLiteral("Package Body"), S, QStringLiteral("P")),
         "Drop Package Body SCOTT.P"},
        {truncateSql(S, QStringLiteral("emp"), true), "Truncate Table SCOTT.\"emp\" Reuse Storage"},
        {truncateSql(S, QStringLiteral("EMP"), false), "Truncate Table SCOTT.EMP"},
        {enableSql(QStringLiteral("Trigger"), S, QStringLiteral("TR"), {}, false),
         "Alter Trigger SCOTT.TR Disable"},
        {enableSql(
             QStringLiteral("Constraint"), S, QStringLiteral("c1"), QStringLiteral("EMP"), true),
         "Alter Table SCOTT.EMP Enable Constraint \"c1\""},
        {pinSql(S, QStringLiteral("o'k"), true),
         "Begin\n  SYS.DBMS_SHARED_POOL.KEEP('SCOTT.\"o''k\"', 'P');\nEnd;"},
        {pinSql(S, QStringLiteral("PK"), false),
         "Begin\n  SYS.DBMS_SHARED_POOL.UNKEEP('SCOTT.PK', 'P');\nEnd;"},
        {rebuildIndexSql(S, QStringLiteral("EMP_IX")), "Alter Index SCOTT.EMP_IX Rebuild"},
        {publicSynonymSql(S, QStringLiteral("emp")),
         "Create public synonym \"emp\" for SCOTT.\"emp\""},
        {cacheSql(S, QStringLiteral("EMP")), "Alter Table SCOTT.EMP Cache"},
        {coalesceSql(QStringLiteral("USERS")), "Alter tablespace USERS coalesce"},
        {analyzeSql(QStringLiteral("Table"), S, QStringLiteral("EMP"), Estimate, 20),
         "Analyze Table SCOTT.EMP Estimate Statistics\nSample 20 Percent"},
        {analyzeSql(QStringLiteral("Table"), S, QStringLiteral("EMP"), ListChainedRows, 33),
         "Analyze Table SCOTT.EMP List Chained Rows\ninto CHAINED_ROWS"},
        {analyzeSql(QStringLiteral("Index"), S, QStringLiteral("I"), ListChainedRows, 33),
         "Analyze Index SCOTT.I List Chained Rows"},
        {analyzeSql(QStringLiteral("Cluster"), S, QStringLiteral("C"), ValidateStructure, 33),
         "Analyze Cluster SCOTT.C Validate Structure"},
        {analyzeSql(QStringLiteral("User"), S, QStringLiteral("O'X"), Compute, 33),
         "Begin\n  SYS.DBMS_UTILITY.ANALYZE_SCHEMA('O''X','COMPUTE',NULL, NULL);\nEnd;"},
        {analyzeSql(QStringLiteral("User"), S, QStringLiteral("SCOTT"), Estimate, 12),
         "Begin\n  SYS.DBMS_UTILITY.ANALYZE_SCHEMA('SCOTT','ESTIMATE',NULL, 12);\nEnd;"},
        {analyzeSql(QStringLiteral("User"), S, QStringLiteral("SCOTT"), ValidateStructure, 12), ""},
        {changePasswordSql(QStringLiteral("scott2"), QStringLiteral("p w'1")),
         "Alter User \"scott2\" identified by \"p w'1\""},
    };
    // Comparing std::string makes gtest print both texts in full when a case fails.
    for (const SqlCase &c : cases)
        EXPECT_EQ(c.got.toStdString(), std::string(c.expected));
}

// checkNewPassword must reject bad entries and set the message before any Alter User is built.
TEST(CommandSql, PasswordEntriesAreComparedBeforeAnythingRuns)
{
    QString message;
    EXPECT_TRUE(checkNewPassword(QStringLiteral("tiger"), QStringLiteral("tiger"), &message));
    // Entries that differ are refused, and the message says so.
    EXPECT_FALSE(checkNewPassword(QStringLiteral("tiger"), QStringLiteral("tigre"), &message));
    EXPECT_EQ(message, QStringLiteral("The two entries differ.  Password not changed."));
    // Empty entries are refused even though they match.
    EXPECT_FALSE(checkNewPassword(QString(), QString(), &message));
    // A double quote is refused, since changePasswordSql puts the password inside double quotes.
    EXPECT_FALSE(checkNewPassword(QStringLiteral("a\"b"), QStringLiteral("a\"b"), &message));
}

// reportSql takes the report, the selected name and the view prefix. It must double quotes in the
// name and use the prefix it is given.
TEST(ReportSql, NamesInLiteralsAreDoubledAndThePrefixIsUsed)
{
    const QString odd = QStringLiteral("O'HARA_TS");
    // 'O''HARA_TS' shows the apostrophe doubled inside the tablespace literal.
    const QString quotas = reportSql(Report::Quotas, odd, QStringLiteral("DBA_"));
    EXPECT_TRUE(quotas.contains(
        QLatin1String("\nwhere    tablespace_name = 'O''HARA_TS'\norder by USERNAME")))
        << quotas.toStdString();
    const QString invalid =
        reportSql(Report::InvalidObjects, QStringLiteral("scott's"), QStringLiteral("ALL_"));
    // InvalidObjects reads Sys.<prefix>OBJECTS, here ALL_, filtered to the owner and INVALID
    // status.
    EXPECT_EQ(invalid.toStdString(),
              "select   *\nfrom     Sys.ALL_OBJECTS\nwhere    owner = 'scott''s'\n"
              "and      status = 'INVALID'");
    const QString counts =
        reportSql(Report::ObjectCounts, QStringLiteral("SCOTT"), QStringLiteral("DBA_"));
    // ObjectCounts groups the owner's objects by type, using the prefixed view without a Sys.
    // qualifier.
    EXPECT_EQ(counts.toStdString(),
              "select   OBJECT_TYPE, count(OWNER) OBJECT_COUNT\nfrom     DBA_OBJECTS\n"
              "where    OWNER = 'SCOTT'\ngroup by OBJECT_TYPE");
    // Every report listed here embeds the name as a literal. Each must contain the doubled form
    // and never the broken 'O'HARA form.
    for (Report r : {Report::AllObjectsInTablespace,
                     Report::UsersWithDefaultTs,
                     Report::UsersWithTemporaryTs,
                     Report::ObjectSummary,
                     Report::CachedTables,
                     Report::ObjectsUsedByUser,
                     Report::TablesByIndexCount,
                     Report::TablesByIndexCountUniqueness,
                     Report::HitRatioForUser,
                     Report::HitRatiosForSessions,
                     Report::TablespaceSpace}) {
        const QString sql = reportSql(r, odd, QStringLiteral("DBA_"));
        EXPECT_TRUE(sql.contains(QLatin1String("'O''HARA_TS'"))) << sql.toStdString();
        EXPECT_FALSE(sql.contains(QLatin1String("'O'HARA"))) << sql.toStdString();
    }
    Report r;
    // The caption is matched including its '&' accelerator.
    ASSERT_TRUE(reportForCaption(QStringLiteral("List Object Coun&ts"), &r));
    EXPECT_EQ(r, Report::ObjectCounts);
    // A command caption that is not a report returns false.
    EXPECT_FALSE(reportForCaption(QStringLiteral("&Drop"), &r));
}

// userIdByName looks the name up in one list and returns the id at the same position in the
// parallel list.
TEST(ReportSql, TableSpaceUsageTakesTheOwnersIdByName)
{
    const QStringList names = {
        QStringLiteral("SCOTT"), QStringLiteral("SYS"), QStringLiteral("SYSTEM")};
    const QList<int> ids = {54, 0, 5};
    EXPECT_EQ(userIdByName(QStringLiteral("SYSTEM"), names, ids), 5);
    // An unknown name gives -1.
    EXPECT_EQ(userIdByName(QStringLiteral("NOBODY"), names, ids), -1);
    // Before server 8, a known owner id is used directly as o.owner# = 5. The table name goes in
    // as the literal 'T''1' and as the quoted identifier SYSTEM."T'1"; inside the identifier the
    // single quote stays single.
    const QString old =
        tableSpaceUsageSql(QStringLiteral("SYSTEM"), QStringLiteral("T'1"), false, 5);
    EXPECT_TRUE(
        old.contains(QLatin1String("\nAND         o.owner# = 5\nAND         o.name = 'T''1'\n")))
        << old.toStdString();
    EXPECT_TRUE(old.contains(QLatin1String("            SYSTEM.\"T'1\" ut\n")));
    // With id -1 the owner number is looked up by name in sys.user$ instead.
    const QString byName =
        tableSpaceUsageSql(QStringLiteral("NOBODY"), QStringLiteral("T"), false, -1);
    EXPECT_TRUE(byName.contains(QLatin1String(
        "AND         o.owner# = (select user# from sys.user$ where name = 'NOBODY')")));
    // The server-8 form selects from the quoted table and matches SEGMENT_NAME against the literal
    // 'emp', which keeps its case.
    const QString v8 = tableSpaceUsageSql(QStringLiteral("SCOTT"), QStringLiteral("emp"), true, 54);
    EXPECT_TRUE(v8.contains(QLatin1String("FROM SCOTT.\"emp\" T,\n")));
    EXPECT_TRUE(v8.contains(QLatin1String("     AND SEGMENT_NAME = 'emp') S\nGROUP BY S.BLOCKS")));
}

} // namespace
