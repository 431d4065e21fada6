// The statistics window's SQL against the embedded instance: every page and
// every canned diagnostic runs, the history scan adds only rows it has not
// recorded, and top sessions find a session by what it did.
#include "dbtest.h"
#include "sessionsid.h"

#include "tuning/statisticssql.h"

#include "orvix/access/oracleerror.h"

#include <gtest/gtest.h>

using namespace orvix;
using namespace orvix::stats;
using orvix::test::TestInstance;

namespace {

const ServerVersion Embedded =
    ServerVersion::fromBanner(QStringLiteral("Oracle8i Release 8.1.7.0.0"));

// Every statement runs on the system session through the one shared query object.
class StatisticsDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        dba = TestInstance::logOn(QStringLiteral("system"), QStringLiteral("MANAGER"));
        query.setSession(dba.get());
    }

    // Runs the statement and returns its rows; a failure names the SQL.
    QList<QVariantList> rows(const Statement &s)
    {
        // An EAccessError is recorded as a non-fatal failure with the server's message and the SQL
        // text, and the rows read so far are returned, so loops over many statements go on to the
        // next one.
        QList<QVariantList> out;
        try {
            prepare(query, s);
            query.Execute();
            while (!query.Eof()) {
                QVariantList row;
                for (int i = 0; i < query.FieldCount(); ++i)
                    row << query.Field(i);
                out << row;
                query.Next();
            }
            query.Close();
        } catch (const EAccessError &e) {
            ADD_FAILURE() << e.Message().toStdString() << "\n" << s.text().toStdString();
        }
        return out;
    }
    // Plain SQL, with no binds.
    QList<QVariantList> rows(const QStringList &sql) { return rows(Statement{sql, {}}); }

    std::unique_ptr<TOracleSession> dba;
    TOracleQuery query;
};

} // namespace

TEST_F(StatisticsDb, EveryCannedDiagnosticRuns)
{
    for (const CannedStatistic &c : variousStatistics(Embedded)) {
        // The trace puts the item's name on any failure inside the loop.
        SCOPED_TRACE(c.item.toStdString());
        rows(c.sql);
    }
    // The ratios of one value give one row.
    const auto items = variousStatistics(Embedded);
    // These five items are expected to give one row each, except item 16, which gives four.
    for (int i : {0, 3, 7, 10, 16})
        EXPECT_EQ(rows(items.at(i).sql).size(), i == 16 ? 4 : 1) << items.at(i).item.toStdString();
}

TEST_F(StatisticsDb, EveryPageRuns)
{
    EXPECT_FALSE(rows(sysStatSql(true)).isEmpty());
    const QList<QVariantList> sessions = rows(sessionMasterSql());
    ASSERT_FALSE(sessions.isEmpty());
    // The first column of the first session row is taken as a SID for the per-session statements.
    const qint64 sid = sessions.first().at(0).toLongLong();
    rows(sessionDetailSql(true, sid));
    EXPECT_EQ(rows(sessionHitRatioInputs(sid)).size(), 1);
    rows(sessionSqlQuery(QStringLiteral("SYSTEM"), sid, false));
    rows(sessionSqlQuery(QStringLiteral("SYSTEM"), sid, true));
    // With an empty filter the minimal form returns exactly one row for each name in
    // minimalStatisticNames.
    EXPECT_EQ(rows(statisticNamesQuery(true, QString())).size(), minimalStatisticNames().size());
    // The pattern is upper case, yet every name returned is expected to start with lower-case
    // "redo w".
    const QList<QVariantList> redo = rows(statisticNamesQuery(false, QStringLiteral("%REDO W%")));
    EXPECT_FALSE(redo.isEmpty());
    for (const QVariantList &r : redo)
        EXPECT_TRUE(r.at(0).toString().startsWith(QLatin1String("redo w")))
            << r.at(0).toString().toStdString();
    rows(topSessionsQuery(QStringLiteral("user commits"), true));
    LibraryCacheFilter lc;
    for (const char *owner : {"ALL", "NULL", "SYS"}) {
        lc.owner = QString::fromLatin1(owner);
        rows(libraryCacheQuery(lc));
    }
    // Bits 0 to 7 cover all eight combinations of the three lock flags.
    for (int bits = 0; bits < 8; ++bits)
        rows(lockQuery({bool(bits & 1), bool(bits & 2), bool(bits & 4)}));
    rows(accessQuery(AccessFilter{}, false));
    OffendFilter offend;
    EXPECT_FALSE(rows(offendQuery(offend)).isEmpty());
    offend.perExecution = offend.currentPerSession = true;
    offend.textLike = QStringLiteral("%SELECT%");
    offend.machine = QString();
    offend.user = QStringLiteral("SYSTEM");
    rows(offendQuery(offend));
    offend.showSession = false;
    rows(offendQuery(offend));
    for (const char *column : {"machine", "program", "sid", "username", "osuser"})
        rows(offendSessionListQuery(QString::fromLatin1(column)));
    EXPECT_FALSE(rows(rollbackSql()).isEmpty());
    // Each of the three binds is "%", which matches any parameter.
    EXPECT_FALSE(rows(Statement{parameterSql(),
                                {{QStringLiteral(":DEF"), QStringLiteral("%")},
                                 {QStringLiteral(":ISMOD"), QStringLiteral("%")},
                                 {QStringLiteral(":MODIF"), QStringLiteral("%")}}})
                     .isEmpty());
    const QList<QVariantList> perTablespace = rows(fragmentationSql(false, Embedded));
    ASSERT_FALSE(perTablespace.isEmpty());
    EXPECT_FALSE(rows(fragmentationSql(true, Embedded)).isEmpty());
    // The first column of the first per-tablespace row is the name passed to the detail query.
    EXPECT_FALSE(
        rows(fragmentDetailQuery(perTablespace.first().at(0).toString(), std::nullopt)).isEmpty());
    LogStatChoice log;
    // Three ranges by five units make 15 statements, and a Between range over the last day
    // follows.
    for (LogRange range : {LogRange::None, LogRange::Current, LogRange::Last})
        for (LogUnit unit :
             {LogUnit::Hour, LogUnit::Day, LogUnit::Week, LogUnit::Month, LogUnit::Year}) {
            log.range = range;
            log.unit = unit;
            rows(logStatSql(log));
        }
    log.range = LogRange::Between;
    log.from = QDateTime::currentDateTime().addDays(-1);
    log.to = QDateTime::currentDateTime();
    rows(logStatSql(log));
}

TEST_F(StatisticsDb, StartupTimeComesFromTheNewerQuery)
{
    const QList<QVariantList> started = rows(startupQuery(true));
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(
        started.first().at(0).toString().startsWith(QLatin1String("Database was Started at ")));
    // The version 7 form does not exist on an 8.1 instance: the window falls back.
    prepare(query, Statement{startupQuery(false), {}});
    // On 8.1 the older form throws EOracleError, which is the case the window falls back from.
    EXPECT_THROW(query.Execute(), EOracleError);
}

TEST_F(StatisticsDb, CurrentHourStartsAtTheTopOfTheHour)
{
    // Truncating sysdate to the hour must leave minutes and seconds at 00:00, and the time since
    // then must be less than one hour.
    const QList<QVariantList> r =
        rows(QStringList{QStringLiteral("select to_char(trunc(sysdate, 'HH24'), 'MI:SS'), "
                                        "round((sysdate - trunc(sysdate, 'HH24')) * 24, 6) "
                                        "from dual")});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.first().at(0).toString(), QStringLiteral("00:00"));
    EXPECT_LT(r.first().at(1).toDouble(), 1.0);
}

TEST_F(StatisticsDb, HistoryScanRecordsOnlyNewRows)
{
    // The result of the first drop is ignored, but the create must return an empty error string.
    TestInstance::asSystem({QStringLiteral("drop table Orvix_ACCESS")});
    ASSERT_EQ(TestInstance::asSystem({createAccessTable()}), QString());
    auto scott = TestInstance::logOn();
    TOracleQuery onEmp;
    onEmp.setSession(scott.get());
    onEmp.SQL = QStringList{QStringLiteral("select * from emp")};
    onEmp.ReadBuffer = 1;
    // With a read buffer of 1 the cursor stays open, so SCOTT keeps using EMP while the scans run.
    onEmp.Execute(); // held open: SCOTT uses EMP

    AccessFilter filter;
    filter.accessedBy = QStringLiteral("SCOTT");
    auto scan = [&] {
        prepare(query, accessScanInsert(filter));
        query.Execute();
        // The scan's result is the insert's RowsProcessed, that is, the number of rows newly
        // recorded.
        return query.RowsProcessed();
    };
    auto recorded = [&] { return rows(accessQuery(filter, true)); };
    EXPECT_GE(scan(), 1);
    const QList<QVariantList> first = recorded();
    bool emp = false;
    for (const QVariantList &r : first)
        emp = emp || (r.at(0).toString() == QLatin1String("SCOTT") &&
                      r.at(1).toString() == QLatin1String("EMP"));
    EXPECT_TRUE(emp);
    // A second scan finds EMP already recorded and adds nothing.
    EXPECT_EQ(scan(), 0);
    EXPECT_EQ(recorded().size(), first.size());

    TOracleQuery onDept;
    onDept.setSession(scott.get());
    onDept.SQL = QStringList{QStringLiteral("select * from dept")};
    onDept.ReadBuffer = 1;
    onDept.Execute();
    // Opening DEPT adds exactly one new row to the history.
    EXPECT_EQ(scan(), 1);
    EXPECT_EQ(recorded().size(), first.size() + 1);
    onEmp.Close();
    onDept.Close();
    dba->Rollback();
    TestInstance::asSystem({dropAccessTable()});
}

TEST_F(StatisticsDb, TopSessionsFindTheSessionThatCommits)
{
    auto scott = TestInstance::logOn();
    for (int i = 0; i < 3; ++i) {
        scott->ExecSQL(QStringLiteral("update emp set sal = sal where empno = 7369"));
        scott->Commit();
    }
    const qint64 sid = tuningtest::sidOf(*scott, *dba);
    // sidOf returns -1 when no session matches, so this assertion stops the test there.
    ASSERT_GT(sid, 0);
    bool found = false;
    // Column 0 is the statistic's value, column 1 the SID and column 2 the user name.
    for (const QVariantList &r : rows(topSessionsQuery(QStringLiteral("user commits"), true)))
        if (r.at(1).toLongLong() == sid) {
            found = true;
            EXPECT_GE(r.at(0).toLongLong(), 3);
            EXPECT_EQ(r.at(2).toString(), QStringLiteral("SCOTT"));
        }
    EXPECT_TRUE(found);
}
