// The canned ratios move when the work moves: workloads run through OCI
// against the embedded instance push each ratio the way its advice
// expects, and the figures the instance does not measure come back as NULL
// instead of a zero that would read as a measurement.
#include "dbtest.h"
#include "sessionsid.h"

#include "tuning/statisticssql.h"

#include "orvix/access/oracleerror.h"

#include <gtest/gtest.h>

#include <optional>

using namespace orvix;
using namespace orvix::stats;
using orvix::test::TestInstance;

namespace {

const ServerVersion Embedded =
    ServerVersion::fromBanner(QStringLiteral("Oracle8i Release 8.1.7.0.0"));

class Ratios : public ::testing::Test {
protected:
    void SetUp() override
    {
        dba = TestInstance::logOn(QStringLiteral("system"), QStringLiteral("MANAGER"));
        query.setSession(dba.get());
    }

    // The first column of the canned item's single row; nothing when NULL.
    std::optional<double> canned(const QString &item)
    {
        for (const CannedStatistic &c : variousStatistics(Embedded)) {
            if (c.item != item)
                continue;
            prepare(query, Statement{c.sql, {}});
            query.Execute();
            std::optional<double> value;
            if (!query.Eof() && !query.FieldIsNull(0))
                value = query.FieldAsFloat(0);
            query.Close();
            return value;
        }
        ADD_FAILURE() << "no item " << item.toStdString();
        return std::nullopt;
    }

    std::optional<double> sessionHitRatio(qint64 sid)
    {
        prepare(query, sessionHitRatioInputs(sid));
        query.Execute();
        const auto ratio = bufferCacheHitRatio(
            query.FieldAsFloat(0), query.FieldAsFloat(1), query.FieldAsFloat(2));
        query.Close();
        return ratio;
    }

    static void repeat(TOracleSession &session, const QString &sql, int times)
    {
        TOracleQuery q;
        q.setSession(&session);
        for (int i = 0; i < times; ++i) {
            q.SQL = QStringList{QString(sql).replace(QStringLiteral("%N"), QString::number(i))};
            q.Execute();
            while (!q.Eof())
                q.Next();
            q.Close();
        }
    }

    std::unique_ptr<TOracleSession> dba;
    TOracleQuery query;
};

} // namespace

TEST_F(Ratios, BufferCacheHitRatioFallsOnColdScansAndRisesOnCachedReads)
{
    // Larger than a session's page cache, so every scan of it reads from disk.
    TestInstance::asSystem({QStringLiteral("drop table scott.ratio_big")});
    const QString created = TestInstance::asSystem(
        {QStringLiteral("create table scott.ratio_big as select rownum n, rpad('x', 400, 'x') pad "
                        "from scott.emp a, scott.emp b, scott.emp c, scott.dept d")});
    ASSERT_TRUE(created.isEmpty()) << created.toStdString();
    auto scott = TestInstance::logOn();
    const qint64 sid = tuningtest::sidOf(*scott, *dba);

    repeat(*scott, QStringLiteral("select count(*), max(pad) from ratio_big"), 1);
    const auto cold = sessionHitRatio(sid);
    ASSERT_TRUE(cold.has_value());
    const auto globalCold = canned(QStringLiteral("Buffer Cache Hit Ratio"));
    ASSERT_TRUE(globalCold.has_value());

    repeat(*scott, QStringLiteral("select * from dept where deptno > %N"), 300);
    const auto warm = sessionHitRatio(sid);
    ASSERT_TRUE(warm.has_value());
    EXPECT_GT(*warm, *cold);
    const auto globalWarm = canned(QStringLiteral("Buffer Cache Hit Ratio"));
    EXPECT_GT(*globalWarm, *globalCold);

    repeat(*scott, QStringLiteral("select count(*), max(pad) from ratio_big where n > %N"), 3);
    const auto coldAgain = sessionHitRatio(sid);
    EXPECT_LT(*coldAgain, *warm);
    EXPECT_LT(*canned(QStringLiteral("Buffer Cache Hit Ratio")), *globalWarm);
    TestInstance::asSystem({QStringLiteral("drop table scott.ratio_big")});
}

TEST_F(Ratios, LibraryCacheMissRatioRisesOnReloadsAndFallsOnSharedCursors)
{
    auto scott = TestInstance::logOn();
    // Enough distinct statements to age the first ones out of the cache;
    // parsing those again is a reload.
    repeat(*scott, QStringLiteral("select %N from dual"), 4400);
    const auto before = canned(QStringLiteral("Library Cache Miss Ratio"));
    repeat(*scott, QStringLiteral("select %N from dual"), 300);
    const auto reloaded = canned(QStringLiteral("Library Cache Miss Ratio"));
    ASSERT_TRUE(reloaded.has_value());
    EXPECT_GT(*reloaded, before.value_or(0));
    // One statement executed again and again pins its cursor without a reload.
    TOracleQuery shared;
    shared.setSession(scott.get());
    shared.SQL = QStringList{QStringLiteral("select ename from emp where empno = :e")};
    shared.DeclareVariable(QStringLiteral("e"), otInteger);
    for (int i = 0; i < 2000; ++i) {
        shared.SetVariable(QStringLiteral("e"), 7369);
        shared.Execute();
    }
    shared.Close();
    const auto sharedRatio = canned(QStringLiteral("Library Cache Miss Ratio"));
    EXPECT_LT(*sharedRatio, *reloaded);
}

TEST_F(Ratios, DictionaryCacheMissRatioRisesWithColdSessionsAndFallsWhenWarm)
{
    // The item shows two decimals of a ratio over everything since start-up;
    // the direction is read from the same counters unrounded.
    auto ratio = [this] {
        prepare(query,
                Statement{{QStringLiteral(
                              "select 100 * sum(GetMisses) / sum(Gets) from sys.V_$rowcache")},
                          {}});
        query.Execute();
        const double value = query.FieldAsFloat(0);
        query.Close();
        return value;
    };
    auto warmSession = TestInstance::logOn();
    repeat(*warmSession, QStringLiteral("select ename from emp where empno = %N"), 50);
    const double start = ratio();
    repeat(*warmSession, QStringLiteral("select dname from dept where deptno = %N"), 600);
    const double warm = ratio();
    EXPECT_LT(warm, start);
    // Each new session reads the dictionary from disk into its own cache.
    for (int i = 0; i < 15; ++i) {
        auto cold = TestInstance::logOn();
        repeat(*cold,
               QStringLiteral("select e.ename, d.dname from emp e, dept d where e.deptno = "
                              "d.deptno and e.empno > %N"),
               1);
    }
    EXPECT_GT(ratio(), warm);
    const auto shown = canned(QStringLiteral("Dictionary Cache Miss Ratio (Total)"));
    ASSERT_TRUE(shown.has_value());
    EXPECT_NEAR(*shown, ratio(), 0.01);
}

TEST_F(Ratios, FiguresTheInstanceDoesNotMeasureAreNull)
{
    EXPECT_FALSE(canned(QStringLiteral("Free List Wait Ratio")).has_value());
    prepare(
        query,
        Statement{{QStringLiteral("select name, value from sys.v_$sysstat where name in "
                                  "('sorts (disk)', 'table scans (long tables)', 'sorts (memory)', "
                                  "'user commits') order by name")},
                  {}});
    query.Execute();
    int rows = 0;
    while (!query.Eof()) {
        const QString name = query.FieldAsString(0);
        const bool measured =
            name == QLatin1String("sorts (memory)") || name == QLatin1String("user commits");
        EXPECT_EQ(query.FieldIsNull(1), !measured) << name.toStdString();
        ++rows;
        query.Next();
    }
    query.Close();
    EXPECT_EQ(rows, 4);
    prepare(
        query,
        Statement{{QStringLiteral("select count(*) from sys.v_$waitstat where count is not null")},
                  {}});
    query.Execute();
    EXPECT_EQ(query.FieldAsInteger(0), 0);
    query.Close();
}
