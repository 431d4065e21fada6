// The DDL of users, tablespaces, sequences and database links, and the
// rebuild, storage and deallocation scripts, against an embedded instance:
// their texts, and the round trip of users, tablespaces, sequences and links
// through a fresh instance.

#include "ddl/ddlrun.h"
#include "ddl/storagescripts.h"

#include "dbtest.h"
#include "orvix/access/oracleerror.h"
#include "shell/preferences.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using orvix::ddl::DdlOptions;
using orvix::ddl::DdlRun;
using orvix::ddl::IndexRebuildOptions;
using orvix::ddl::SizeChoice;
using orvix::ddl::SizeUnit;
using orvix::ddl::TableStorageOptions;
using orvix::test::TestInstance;

namespace {

const QString Nines28 = QStringLiteral("9999999999999999999999999999");

// Made by SYSTEM on the source instance. File names are relative: the
// instance keeps them as written.
QStringList systemFixture()
{
    return {
        QStringLiteral("create tablespace ddl_ts datafile 'ddl_ts1.dbf' size 1M autoextend on "
                       "next 64K maxsize 10M, 'ddl_ts2.dbf' size 512K autoextend off "
                       "default storage (initial 16K next 32K minextents 1 maxextents 100 "
                       "pctincrease 0)"),
        QStringLiteral("create tablespace ddl_lmt datafile 'ddl_lmt.dbf' size 2M "
                       "extent management local uniform size 128K"),
        QStringLiteral("alter tablespace ddl_lmt read only"),
        QStringLiteral("create user ddl_u1 identified by secret default tablespace ddl_ts "
                       "temporary tablespace temp quota unlimited on ddl_ts quota 1M on users"),
        QStringLiteral("grant connect, resource to ddl_u1"),
        QStringLiteral("grant create view to ddl_u1 with admin option"),
        QStringLiteral("grant create database link to ddl_u1"),
        QStringLiteral("alter user ddl_u1 default role connect"),
        // Object grants: SYSTEM's own table, so that SYSTEM can make them
        // again from the user's script.
        QStringLiteral("create table ddl_shared (x number)"),
        QStringLiteral("grant select on ddl_shared to ddl_u1 with grant option"),
        QStringLiteral("grant update on ddl_shared to ddl_u1"),
        QStringLiteral("create user ddl_ext identified externally"),
        QStringLiteral("create public database link ddl_pub connect to scott identified by tiger "
                       "using 'remote_db'"),
    };
}

// Made by DDL_U1.
QStringList userFixture()
{
    return {
        QStringLiteral("create sequence s28 maxvalue ") + Nines28 +
            QStringLiteral(" start with 41 cache 20 cycle order"),
        QStringLiteral("create sequence s_desc increment by -1 minvalue -") + Nines28 +
            QStringLiteral(" maxvalue 10 nocache"),
        QStringLiteral("create database link ddl_priv.world connect to \"lower\" identified by "
                       "\"Pw\" using 'far''away'"),
        QStringLiteral("create table t1 (id number, name varchar2(10))"),
        QStringLiteral("create index t1_id on t1 (id)"),
        QStringLiteral("create index t1xid on t1 (name)"),
    };
}

QString run(orvix::TOracleSession *session, const QStringList &statements)
{
    for (const QString &statement : statements) {
        try {
            session->ExecSQL(statement);
        } catch (const orvix::EAccessError &error) {
            return statement + QStringLiteral(": ") + error.Message();
        }
    }
    return {};
}

QStringList extract(orvix::TOracleSession *session, const QString &owner, const QString &type,
                    const QStringList &names, DdlOptions options = DdlOptions())
{
    DdlRun r(session, orvix::ddl::detectViewPrefix(session), options);
    EXPECT_TRUE(r.runObjects(owner, type, names)) << r.errorText().toStdString();
    return r.lines();
}

QStringList withoutHeaderFacts(QStringList lines)
{
    lines.removeIf([](const QString &l) {
        return l.startsWith(QLatin1String("-- Extracted at ")) ||
               l.startsWith(QLatin1String("-- Extracted from "));
    });
    return lines;
}

std::string text(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

class DdlAccounts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TestInstance::ensure();
        static bool done = false;
        if (done)
            return;
        done = true;
        ASSERT_EQ(TestInstance::asSystem(systemFixture()).toStdString(), "");
        auto u1 = TestInstance::logOn(QStringLiteral("ddl_u1"), QStringLiteral("secret"));
        ASSERT_EQ(run(u1.get(), userFixture()).toStdString(), "");
    }
    static std::unique_ptr<orvix::TOracleSession> system()
    {
        return TestInstance::logOn(QStringLiteral("system"), QStringLiteral("MANAGER"));
    }
};

// The lines of a script, in order, each found after the one before.
void expectInOrder(const QStringList &script, const std::vector<QString> &lines)
{
    qsizetype at = 0;
    for (const QString &line : lines) {
        const qsizetype found = script.indexOf(line, at);
        ASSERT_GE(found, 0) << "missing (in order) \"" << line.toStdString() << "\" in\n"
                            << text(script);
        at = found + 1;
    }
}

TEST_F(DdlAccounts, UserKeepsItsPasswordHashGrantsQuotasAndDefaultRoles)
{
    auto s = system();
    orvix::ddl::DdlExtractor reader(s.get(), orvix::DbaPrefix, DdlOptions());
    const QString hash =
        reader
            .select(QStringLiteral("select password from sys.dba_users where username = 'DDL_U1'"))
            .front()
            .value(QStringLiteral("PASSWORD"));
    ASSERT_EQ(hash.size(), 16);
    const QStringList script =
        extract(s.get(), QString(), QStringLiteral("User"), {QStringLiteral("DDL_U1")});
    expectInOrder(
        script,
        {QStringLiteral("-- Begin DDL Extract of User DDL_U1"),
         QStringLiteral("-- Drop and all owned objects"),
         QStringLiteral("Drop user DDL_U1 cascade"),
         QStringLiteral("/"),
         QStringLiteral("Create User DDL_U1 Identified By Values '") + hash + QLatin1Char('\''),
         QStringLiteral("  Default   Tablespace DDL_TS"),
         QStringLiteral("  Temporary Tablespace TEMP"),
         QStringLiteral("  Profile DEFAULT"),
         QStringLiteral("/"),
         QStringLiteral("GRANT CONNECT TO DDL_U1"),
         QStringLiteral("/"),
         QStringLiteral("GRANT CREATE DATABASE LINK TO DDL_U1"),
         QStringLiteral("/"),
         QStringLiteral("GRANT CREATE VIEW TO DDL_U1 WITH admin OPTION"),
         QStringLiteral("/"),
         QStringLiteral("GRANT RESOURCE TO DDL_U1"),
         QStringLiteral("/"),
         QStringLiteral("GRANT SELECT ON SYSTEM.DDL_SHARED TO DDL_U1 WITH GRANT OPTION"),
         QStringLiteral("/"),
         QStringLiteral("GRANT UNLIMITED TABLESPACE TO DDL_U1"),
         QStringLiteral("/"),
         QStringLiteral("GRANT UPDATE ON SYSTEM.DDL_SHARED TO DDL_U1"),
         QStringLiteral("/"),
         QStringLiteral("Alter User DDL_U1"),
         QStringLiteral("  QUOTA UNLIMITED on DDL_TS"),
         QStringLiteral("  QUOTA 1048576 on USERS"),
         QStringLiteral("/"),
         QStringLiteral("Alter user DDL_U1 default role CONNECT"),
         QStringLiteral("/"),
         QStringLiteral("-- End DDL Extract of User DDL_U1")});
    for (const QString &line : script)
        EXPECT_FALSE(line.contains(QLatin1String("Identified By DDL_U1"), Qt::CaseInsensitive))
            << line.toStdString();
}

TEST_F(DdlAccounts, ExternalUserIsIdentifiedExternallyAndAMissingUserWritesNothing)
{
    auto s = system();
    DdlOptions noDrop;
    noDrop.includeDrop = false;
    const QStringList script = extract(s.get(),
                                       QString(),
                                       QStringLiteral("User"),
                                       {QStringLiteral("DDL_EXT"), QStringLiteral("NO_SUCH_USER")},
                                       noDrop);
    EXPECT_TRUE(script.contains(QStringLiteral("Create User DDL_EXT Identified Externally")))
        << text(script);
    EXPECT_FALSE(script.join(QLatin1Char('\n')).contains(QLatin1String("NO_SUCH_USER")))
        << text(script);
    EXPECT_FALSE(script.contains(QStringLiteral("Drop user DDL_EXT cascade")));
}

TEST_F(DdlAccounts, TablespaceWritesItsFilesWithTheAutoextendStepInBytes)
{
    auto s = system();
    const QStringList script =
        extract(s.get(), QString(), QStringLiteral("Tablespace"), {QStringLiteral("DDL_TS")});
    expectInOrder(script,
                  {QStringLiteral("-- Begin DDL Extract of tablespace DDL_TS"),
                   QStringLiteral("drop tablespace DDL_TS including contents"),
                   QStringLiteral("/"),
                   QStringLiteral("Create tablespace DDL_TS"),
                   QStringLiteral("DataFile "),
                   QStringLiteral("  'ddl_ts1.dbf' Size 1048576 AutoExtend On Next 65536  "
                                  "MAXSIZE 10485760,"),
                   QStringLiteral("  'ddl_ts2.dbf' Size 524288 AutoExtend Off"),
                   QStringLiteral("Default Storage ("),
                   QStringLiteral("  Initial  16384"),
                   QStringLiteral("  Next  32768"),
                   QStringLiteral("  Minextents  1"),
                   QStringLiteral("  Maxextents  100"),
                   QStringLiteral("  Pctincrease  0"),
                   QStringLiteral("                 )"),
                   QStringLiteral("ONLINE"),
                   QStringLiteral("PERMANENT"),
                   QStringLiteral("/"),
                   QStringLiteral("-- End DDL Extract of Tablespace DDL_TS")});
}

TEST_F(DdlAccounts, LocallyManagedReadOnlyTablespaceIsMadeThenSetReadOnly)
{
    auto s = system();
    DdlOptions noDrop;
    noDrop.includeDrop = false;
    const QStringList script = extract(
        s.get(), QString(), QStringLiteral("Tablespace"), {QStringLiteral("DDL_LMT")}, noDrop);
    expectInOrder(script,
                  {QStringLiteral("Create tablespace DDL_LMT"),
                   QStringLiteral("DataFile "),
                   QStringLiteral("  'ddl_lmt.dbf' Size 2097152 AutoExtend Off"),
                   QStringLiteral("Extent Management Local Uniform Size 65536"),
                   QStringLiteral("ONLINE"),
                   QStringLiteral("PERMANENT"),
                   QStringLiteral("/"),
                   QStringLiteral("Alter tablespace DDL_LMT read only"),
                   QStringLiteral("/")});
    EXPECT_FALSE(script.contains(QStringLiteral("Default Storage ("))) << text(script);
}

TEST_F(DdlAccounts, SequenceLimitsAreWrittenExactly)
{
    auto u1 = TestInstance::logOn(QStringLiteral("ddl_u1"), QStringLiteral("secret"));
    const QStringList script = extract(u1.get(),
                                       QStringLiteral("DDL_U1"),
                                       QStringLiteral("Sequence"),
                                       {QStringLiteral("S28"), QStringLiteral("S_DESC")});
    expectInOrder(script,
                  {QStringLiteral("Create sequence DDL_U1.S28"),
                   QStringLiteral("  Start with    41"),
                   QStringLiteral("  Increment by  1"),
                   QStringLiteral("  Minvalue      1"),
                   QStringLiteral("  Maxvalue      ") + Nines28,
                   QStringLiteral("  Cycle"),
                   QStringLiteral("  Order"),
                   QStringLiteral("  Cache         20"),
                   QStringLiteral("/"),
                   QStringLiteral("Create sequence DDL_U1.S_DESC"),
                   QStringLiteral("  Increment by  -1"),
                   QStringLiteral("  Minvalue      -") + Nines28,
                   QStringLiteral("  Maxvalue      10"),
                   QStringLiteral("  Nocycle"),
                   QStringLiteral("  Noorder"),
                   QStringLiteral("  Nocache")});
}

TEST_F(DdlAccounts, DatabaseLinksPrivateAndPublic)
{
    auto u1 = TestInstance::logOn(QStringLiteral("ddl_u1"), QStringLiteral("secret"));
    auto s = system();
    // DDL_U1 reads its own link without the link table; SYSTEM reads it there.
    for (orvix::TOracleSession *session : {u1.get(), s.get()}) {
        const QStringList script = extract(session,
                                           QStringLiteral("DDL_U1"),
                                           QStringLiteral("Database Link"),
                                           {QStringLiteral("DDL_PRIV.WORLD")});
        expectInOrder(script,
                      {QStringLiteral("-- Begin DDL Extract of DB Link DDL_U1.DDL_PRIV.WORLD"),
                       QStringLiteral("drop database link DDL_PRIV.WORLD"),
                       QStringLiteral("/"),
                       QStringLiteral("Create Database Link DDL_PRIV.WORLD"),
                       QStringLiteral("  connect to     \"lower\""),
                       QStringLiteral("  Identified by  \"Pw\""),
                       QStringLiteral("  using          'far''away'"),
                       QStringLiteral("/"),
                       QStringLiteral("-- End DDL Extract of DB Link DDL_U1.DDL_PRIV.WORLD")});
    }
    const QStringList pub = extract(s.get(),
                                    QStringLiteral("PUBLIC"),
                                    QStringLiteral("Database Link"),
                                    {QStringLiteral("DDL_PUB")});
    expectInOrder(pub,
                  {QStringLiteral("drop public database link DDL_PUB"),
                   QStringLiteral("/"),
                   QStringLiteral("Create public database link DDL_PUB"),
                   QStringLiteral("  connect to     SCOTT"),
                   QStringLiteral("  Identified by  TIGER"),
                   QStringLiteral("  using          'remote_db'"),
                   QStringLiteral("/")});
}

// Users, tablespaces, sequences and links made again on a fresh instance
// from their script extract the same again.
TEST_F(DdlAccounts, ScriptRunOnAFreshInstanceExtractsTheSameAgain)
{
    DdlOptions options;
    options.includeDrop = false;
    options.recompileDependencies = false;
    auto extractAll = [&options](orvix::TOracleSession *system, orvix::TOracleSession *u1) {
        QStringList lines;
        lines += extract(system,
                         QString(),
                         QStringLiteral("Tablespace"),
                         {QStringLiteral("DDL_TS"), QStringLiteral("DDL_LMT")},
                         options);
        lines += extract(system,
                         QString(),
                         QStringLiteral("User"),
                         {QStringLiteral("DDL_U1"), QStringLiteral("DDL_EXT")},
                         options);
        lines += extract(system,
                         QStringLiteral("PUBLIC"),
                         QStringLiteral("Database Link"),
                         {QStringLiteral("DDL_PUB")},
                         options);
        lines += extract(u1,
                         QStringLiteral("DDL_U1"),
                         QStringLiteral("Database Link"),
                         {QStringLiteral("DDL_PRIV.WORLD")},
                         options);
        lines += extract(u1,
                         QStringLiteral("DDL_U1"),
                         QStringLiteral("Sequence"),
                         {QStringLiteral("S28"), QStringLiteral("S_DESC")},
                         options);
        return lines;
    };
    auto s = system();
    auto u1 = TestInstance::logOn(QStringLiteral("ddl_u1"), QStringLiteral("secret"));
    const QStringList first = extractAll(s.get(), u1.get());

    // The system part runs as SYSTEM; the user's links and sequences as the
    // user, who logs on with the password the hash keeps.
    const qsizetype split = first.indexOf(QStringLiteral("-- Begin DDL Extract of DB Link "
                                                         "DDL_U1.DDL_PRIV.WORLD"));
    ASSERT_GT(split, 0) << text(first);
    QTemporaryDir dir;
    const QString systemFile = dir.filePath(QStringLiteral("system.sql"));
    const QString userFile = dir.filePath(QStringLiteral("user.sql"));
    QString error;
    ASSERT_TRUE(orvix::ddl::saveAtomically(
        systemFile, orvix::ddl::scriptText(first.mid(0, split)), &error));
    ASSERT_TRUE(
        orvix::ddl::saveAtomically(userFile, orvix::ddl::scriptText(first.mid(split)), &error));
    const QString fresh = QStringLiteral("DDLACCFRESH");
    QProcess create;
    create.start(QStringLiteral(ORVIX_DB_TOOL), {QStringLiteral("create"), fresh});
    ASSERT_TRUE(create.waitForFinished(120000));
    ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();
    auto runScript = [&fresh](const QString &logon, const QString &file) {
        QProcess sql;
        sql.start(
            QStringLiteral(ORVIX_DB_TOOL),
            {QStringLiteral("sql"), logon + QLatin1Char('@') + fresh, QLatin1Char('@') + file});
        EXPECT_TRUE(sql.waitForFinished(120000));
        return QString::fromUtf8(sql.readAllStandardOutput() + sql.readAllStandardError());
    };
    // The object grants of DDL_U1 are on a table of SYSTEM's, made first.
    {
        auto freshSystem = std::make_unique<orvix::TOracleSession>();
        freshSystem->LogonUsername = QStringLiteral("system");
        freshSystem->LogonPassword = QStringLiteral("MANAGER");
        freshSystem->LogonDatabase = fresh;
        freshSystem->LogOn();
        ASSERT_EQ(run(freshSystem.get(), {QStringLiteral("create table ddl_shared (x number)")})
                      .toStdString(),
                  "");
    }
    QString output = runScript(QStringLiteral("system/MANAGER"), systemFile);
    EXPECT_FALSE(output.contains(QLatin1String("ORA-"))) << output.toStdString();
    output = runScript(QStringLiteral("ddl_u1/secret"), userFile);
    EXPECT_FALSE(output.contains(QLatin1String("ORA-"))) << output.toStdString();

    auto logOnFresh = [&fresh](const QString &user, const QString &password) {
        auto session = std::make_unique<orvix::TOracleSession>();
        session->LogonUsername = user;
        session->LogonPassword = password;
        session->LogonDatabase = fresh;
        session->LogOn();
        return session;
    };
    auto system2 = logOnFresh(QStringLiteral("system"), QStringLiteral("MANAGER"));
    auto u2 = logOnFresh(QStringLiteral("ddl_u1"), QStringLiteral("secret"));
    const QStringList second = extractAll(system2.get(), u2.get());
    EXPECT_EQ(text(withoutHeaderFacts(second)), text(withoutHeaderFacts(first)));
}

TEST_F(DdlAccounts, CommandLineExtractsTheseKindsInAnOrderThatRuns)
{
    QProcess p;
    p.start(QStringLiteral(ORVIX_DDL_TOOL),
            {QStringLiteral("system/MANAGER@") + TestInstance::alias(),
             QStringLiteral("ddl_u1"),
             QStringLiteral("DATABASE"),
             QStringLiteral("LINK"),
             QStringLiteral("ddl_priv.world"),
             QStringLiteral("SEQUENCE"),
             QStringLiteral("S28"),
             QStringLiteral("user"),
             QStringLiteral("DDL_U1"),
             QStringLiteral("TABLESPACE"),
             QStringLiteral("DDL_TS")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'));
    qsizetype at = -1;
    for (const char *start : {"Create tablespace DDL_TS",
                              "Create User DDL_U1 Identified By Values '",
                              "Create sequence DDL_U1.S28",
                              "Create Database Link DDL_PRIV.WORLD"}) {
        const qsizetype found = lines.indexOf(QRegularExpression(
            QRegularExpression::escape(QLatin1String(start)) + QStringLiteral(".*")));
        EXPECT_GT(found, at) << start << " out of order in\n" << out.toStdString();
        at = found;
    }
}

TEST_F(DdlAccounts, IndexRebuildMatchesANamedIndexExactly)
{
    auto u1 = TestInstance::logOn(QStringLiteral("ddl_u1"), QStringLiteral("secret"));
    DdlRun r(u1.get(), orvix::ddl::detectViewPrefix(u1.get()), DdlOptions());
    // "T1_ID" as a LIKE pattern would match T1XID as well.
    r.extractor().ExtractIndexRebuild(QStringLiteral("DDL_U1"),
                                      QStringLiteral("T1"),
                                      nullptr,
                                      false,
                                      true,
                                      QStringLiteral("T1_ID"));
    const QStringList named = r.lines();
    expectInOrder(named,
                  {QStringLiteral("Alter Index DDL_U1.T1_ID Rebuild"),
                   QStringLiteral("pctfree      10"),
                   QStringLiteral("initrans     2"),
                   QStringLiteral("maxtrans     255"),
                   QStringLiteral("tablespace   DDL_TS"),
                   QStringLiteral("storage    ("),
                   QStringLiteral("             pctincrease 0"),
                   QStringLiteral("           )"),
                   QStringLiteral("Unrecoverable"),
                   QStringLiteral("/")});
    EXPECT_FALSE(named.join(QLatin1Char('\n')).contains(QLatin1String("T1XID"))) << text(named);

    r.extractor().clearLines();
    r.extractor().ExtractIndexRebuild(QStringLiteral("DDL_U1"),
                                      QStringLiteral("T1"),
                                      nullptr,
                                      false,
                                      false,
                                      QStringLiteral("all"));
    EXPECT_EQ(r.lines().filter(QStringLiteral(" Rebuild")),
              QStringList({QStringLiteral("Alter Index DDL_U1.T1XID Rebuild"),
                           QStringLiteral("Alter Index DDL_U1.T1_ID Rebuild")}));
    EXPECT_FALSE(r.lines().contains(QStringLiteral("Unrecoverable")));
}

// Into one extent: initial is what the index's extents hold now, next the
// larger of its next extent and a tenth of that.
TEST_F(DdlAccounts, IndexRebuildIntoASingleExtent)
{
    auto s = system();
    auto u1 = TestInstance::logOn(QStringLiteral("ddl_u1"), QStringLiteral("secret"));
    ASSERT_EQ(run(u1.get(),
                  {QStringLiteral("insert into t1 select rownum, 'x' from all_objects"),
                   QStringLiteral("commit")})
                  .toStdString(),
              "");
    DdlRun r(s.get(), orvix::DbaPrefix, DdlOptions());
    const orvix::ddl::DdlRow facts =
        r.extractor()
            .select(QStringLiteral(
                "select (select sum(bytes) from dba_extents where owner = 'DDL_U1' and "
                "segment_type = 'INDEX' and segment_name = 'T1_ID') s, next_extent n "
                "from dba_indexes where owner = 'DDL_U1' and index_name = 'T1_ID'"))
            .front();
    const double sum = facts.value(QStringLiteral("S")).toDouble();
    const double next = facts.value(QStringLiteral("N")).toDouble();
    ASSERT_GT(sum, 0);
    r.extractor().ExtractIndexRebuild(QStringLiteral("DDL_U1"),
                                      QStringLiteral("T1"),
                                      nullptr,
                                      true,
                                      false,
                                      QStringLiteral("T1_ID"));
    expectInOrder(
        r.lines(),
        {QStringLiteral("-- Initial Extent = SUM(size of existing extents)"),
         QStringLiteral(
             "-- Next Extent = MAX(10% of initial extent, current value for next extent)"),
         QStringLiteral("Alter Index DDL_U1.T1_ID Rebuild"),
         QStringLiteral("             initial     ") + QString::number(qint64(sum)),
         QStringLiteral("             next        ") +
             QString::number(qint64(next > sum / 10 ? next : std::llround(sum / 10)))});
}

TEST_F(DdlAccounts, IndexRebuildWithTheDialogsChoices)
{
    auto u1 = TestInstance::logOn(QStringLiteral("ddl_u1"), QStringLiteral("secret"));
    DdlRun r(u1.get(), orvix::ddl::detectViewPrefix(u1.get()), DdlOptions());
    IndexRebuildOptions o;
    o.unrecoverable = true;
    o.tablespace = QStringLiteral("USERS");
    o.pctIncrease = 5;
    o.maxExtents = 2147483645;
    o.initial = SizeChoice{64, SizeUnit::K};
    o.next = SizeChoice{2, SizeUnit::M};
    o.pctFree = 20;
    ASSERT_TRUE(r.runIndexRebuild(QStringLiteral("DDL_U1"), {QStringLiteral("T1_ID")}, o))
        << r.errorText().toStdString();
    EXPECT_EQ(text(r.lines()),
              text({QStringLiteral("Alter Index DDL_U1.T1_ID Rebuild"),
                    QStringLiteral("pctfree      20"),
                    QStringLiteral("initrans     2"),
                    QStringLiteral("maxtrans     255"),
                    QStringLiteral("tablespace   USERS"),
                    QStringLiteral("storage    ("),
                    QStringLiteral("             initial     64K"),
                    QStringLiteral("             next        2M"),
                    QStringLiteral("             pctincrease 5"),
                    QStringLiteral("             maxextents  2147483645"),
                    QStringLiteral("           )"),
                    QStringLiteral("Unrecoverable"),
                    QStringLiteral("/"),
                    QString()}));
    // The script runs.
    EXPECT_EQ(run(u1.get(), {r.lines().mid(0, 12).join(QLatin1Char('\n'))}).toStdString(), "");
}

TEST_F(DdlAccounts, TableStorageScripts)
{
    auto u1 = TestInstance::logOn(QStringLiteral("ddl_u1"), QStringLiteral("secret"));
    struct Case {
        const char *name;
        TableStorageOptions options;
        QStringList expected;
    };
    TableStorageOptions moveOnly;
    moveOnly.moveTo = QStringLiteral("USERS");
    TableStorageOptions storage;
    storage.pctFree = 15;
    storage.next = SizeChoice{10, SizeUnit::K};
    storage.maxExtents = 2147483645;
    storage.pctIncrease = 0;
    TableStorageOptions pctFreeOnly;
    pctFreeOnly.pctFree = 5;
    const std::vector<Case> cases = {
        {"MoveOnly",
         moveOnly,
         {QStringLiteral("Alter Table DDL_U1.T1"),
          QStringLiteral("Move TableSpace USERS"),
          QStringLiteral("/")}},
        {"Storage",
         storage,
         {QStringLiteral("Alter Table DDL_U1.T1"),
          QStringLiteral("  Pctfree 15"),
          QStringLiteral("  Storage ("),
          QStringLiteral("           Next   10K"),
          QStringLiteral("           MaxExtents   2147483645"),
          QStringLiteral("           PctIncrease 0"),
          QStringLiteral("          )"),
          QStringLiteral("/")}},
        {"PctFreeOnly",
         pctFreeOnly,
         {QStringLiteral("Alter Table DDL_U1.T1"),
          QStringLiteral("  Pctfree 5"),
          QStringLiteral("/")}},
    };
    for (const Case &c : cases) {
        DdlRun r(u1.get(), orvix::ddl::detectViewPrefix(u1.get()), DdlOptions());
        ASSERT_TRUE(r.runTableStorage(QStringLiteral("DDL_U1"), {QStringLiteral("T1")}, c.options))
            << r.errorText().toStdString();
        EXPECT_EQ(text(r.lines()), text(c.expected)) << c.name;
        EXPECT_EQ(
            run(u1.get(), {c.expected.mid(0, c.expected.size() - 1).join('\n')}).toStdString(), "")
            << c.name;
    }
    EXPECT_FALSE(TableStorageOptions().anyChosen());
}

TEST_F(DdlAccounts, DeallocateStatementsRunAndQuoteNames)
{
    orvix::ddl::DeallocateOptions all;
    orvix::ddl::DeallocateOptions keep;
    keep.keep = SizeChoice{10, SizeUnit::M};
    EXPECT_EQ(orvix::ddl::deallocateStatement(
                  QStringLiteral("Table"), QStringLiteral("DDL_U1"), QStringLiteral("T1"), all)
                  .toStdString(),
              "Alter Table DDL_U1.T1 deallocate unused");
    EXPECT_EQ(
        orvix::ddl::deallocateStatement(
            QStringLiteral("Index"), QStringLiteral("DDL_U1"), QStringLiteral("odd\"name"), keep)
            .toStdString(),
        "Alter Index DDL_U1.\"odd\"\"name\" deallocate unused\nKeep 10M");
    auto u1 = TestInstance::logOn(QStringLiteral("ddl_u1"), QStringLiteral("secret"));
    QStringList said;
    orvix::ddl::runDeallocate(u1.get(),
                              QStringLiteral("Table"),
                              QStringLiteral("DDL_U1"),
                              {QStringLiteral("T1")},
                              keep,
                              [&said](const QString &t) { said.append(t); });
    EXPECT_EQ(said, QStringList{QStringLiteral("Working on T1")});
    EXPECT_THROW(orvix::ddl::runDeallocate(u1.get(),
                                           QStringLiteral("Table"),
                                           QStringLiteral("DDL_U1"),
                                           {QStringLiteral("NO_SUCH_TABLE")},
                                           all),
                 orvix::EAccessError);
}

} // namespace
