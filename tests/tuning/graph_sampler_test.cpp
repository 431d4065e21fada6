// The graph window's sampling rules without a window: the five line slots
// and their limit, totals against growth since the last scan, trimming to
// the page's maximum, the data file's lines, and ticks that never overlap.
#include "tuning/graphsampler.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace orvix::graph;

// add returns the slot it filled. Slot 2 is given session 17 and the others session 0, so the
// legends read "(SID 17)" and "(global)".
TEST(GraphLines, FiveSlotsThenTheLimit)
{
    StatisticLines lines;
    for (int i = 0; i < MaxLines; ++i)
        EXPECT_EQ(lines.add(QStringLiteral("stat %1").arg(i), i == 2 ? 17 : 0, 100.0 * i), i);
    // A full set of slots reports -1 as its first free slot.
    EXPECT_EQ(lines.firstFree(), -1);
    // A sixth changes nothing.
    EXPECT_EQ(lines.add(QStringLiteral("sixth"), 0, 1.0), -1);
    EXPECT_EQ(lines.usedCount(), MaxLines);
    for (int i = 0; i < MaxLines; ++i)
        EXPECT_EQ(lines.slot(i).statistic, QStringLiteral("stat %1").arg(i));
    EXPECT_EQ(lines.slot(0).legend(), QStringLiteral("stat 0 (global)"));
    EXPECT_EQ(lines.slot(2).legend(), QStringLiteral("stat 2 (SID 17)"));
    EXPECT_EQ(
        MaxLinesMessage,
        QStringLiteral("There is a maximum of 5 lines per graph.  Open another window for more."));
    EXPECT_EQ(slotColours(),
              (QStringList{QStringLiteral("blue"),
                           QStringLiteral("red"),
                           QStringLiteral("lime"),
                           QStringLiteral("yellow"),
                           QStringLiteral("white")}));
    // Clearing frees every slot, so slot 0 is the first free one again.
    lines.clear();
    EXPECT_EQ(lines.firstFree(), 0);
}

// The growth line is added at 1000 and sampled at 1003, so it plots 3. It is then sampled at 1010,
// so it plots 7, and last becomes 1010. The total line plots its raw value of 8. plotted(true, 5,
// 3) gives the total 5, and plotted(false, 5, 3) gives 5 - 3 = 2.
TEST(GraphLines, GrowthSinceLastScanOrTotal)
{
    StatisticLines lines;
    const int growth = lines.add(QStringLiteral("user commits"), 0, 1000);
    const int total = lines.add(QStringLiteral("logons current"), 0, 7);
    lines.slot(total).total = true;
    lines.sample(growth, 1003, 10000);
    lines.sample(total, 8, 10000);
    // A new line starts near zero: its first point is the growth since it was added.
    ASSERT_EQ(lines.slot(growth).points.size(), 2);
    EXPECT_EQ(lines.slot(growth).points.at(0).y(), 0.0);
    EXPECT_EQ(lines.slot(growth).points.at(1), QPointF(10000, 3));
    EXPECT_EQ(lines.slot(total).points.at(1), QPointF(10000, 8));
    lines.sample(growth, 1010, 13000);
    EXPECT_EQ(lines.slot(growth).points.last(), QPointF(13000, 7));
    EXPECT_EQ(lines.slot(growth).last, 1010);
    EXPECT_EQ(plotted(true, 5, 3), 5);
    EXPECT_EQ(plotted(false, 5, 3), 2);
}

// add puts one point and ten samples add ten more, for 11 points. trimAll(4) keeps the newest
// four, with x from 7000 to 10000.
TEST(GraphLines, LoweringMaxPointsTrimsOnTheNextTick)
{
    StatisticLines lines;
    const int i = lines.add(QStringLiteral("execute count"), 0, 0);
    for (int t = 1; t <= 10; ++t)
        lines.sample(i, t, t * 1000);
    EXPECT_EQ(lines.slot(i).points.size(), 11);
    lines.trimAll(4);
    ASSERT_EQ(lines.slot(i).points.size(), 4);
    // The oldest go first.
    EXPECT_EQ(lines.slot(i).points.first().x(), 7000);
    EXPECT_EQ(lines.slot(i).points.last().x(), 10000);
    QList<QPointF> none;
    // Trimming an empty list leaves it empty.
    trim(none, 3);
    EXPECT_TRUE(none.isEmpty());
}

// start seeds five zero points that end at 60000, one second apart, so they run from 56000 to
// 60000. The sample plots reads 530 - 500 = 30 and writes 41 - 40 = 1. The list stays at five, so
// the oldest point goes and the first x becomes 57000.
TEST(GraphLines, DataFileLinesStartAtZeroAndPlotTheirGrowth)
{
    FileLines file;
    file.start(500, 40, 60000, 5);
    ASSERT_EQ(file.reads.size(), 5);
    EXPECT_EQ(file.reads.first(), QPointF(56000, 0));
    EXPECT_EQ(file.reads.last(), QPointF(60000, 0));
    file.sample(530, 41, 63000, 5);
    EXPECT_EQ(file.reads.size(), 5);
    EXPECT_EQ(file.reads.last(), QPointF(63000, 30));
    EXPECT_EQ(file.writes.last(), QPointF(63000, 1));
    EXPECT_EQ(file.reads.first().x(), 57000);
}

// In difference mode the first point is 0 and the next is 14 - 10 = 4. With the flag off the raw
// 15 is plotted. A maximum of 2 keeps only the last two points.
TEST(GraphLines, QueryLineDifferenceStartsAtZero)
{
    QueryLine line;
    line.sample(10, true, 1000, 60);
    line.sample(14, true, 2000, 60);
    line.sample(15, false, 3000, 60);
    EXPECT_EQ(line.points, (QList<QPointF>{{1000, 0}, {2000, 4}, {3000, 15}}));
    line.sample(16, false, 4000, 2);
    EXPECT_EQ(line.points, (QList<QPointF>{{3000, 15}, {4000, 16}}));
    // Three days after the epoch in UTC gives 3.0, so dateValue counts in days.
    EXPECT_DOUBLE_EQ(dateValue(QDateTime::fromMSecsSinceEpoch(86400000LL * 3, QTimeZone::utc())),
                     3.0);
}

// The inner tick runs while the outer Hold is still alive, so entered() is false and it returns
// without counting. Once the outer Hold is destroyed the gate is free, and the next tick counts.
TEST(GraphTicks, ATickWhileOneRunsSkips)
{
    TickGate gate;
    int samples = 0;
    auto tick = [&](const std::function<void()> &during) {
        TickGate::Hold hold(gate);
        if (!hold.entered())
            return;
        ++samples;
        during();
    };
    // The second tick arrives while the first one lets events through.
    tick([&] { tick([] {}); });
    EXPECT_EQ(samples, 1);
    EXPECT_FALSE(gate.busy());
    tick([] {});
    EXPECT_EQ(samples, 2);
}

// The path is bound as :fname and never spliced into the text, so neither "brien" nor its quote
// appears in the SQL. Without a file the query has four lines, and the timed session statistic
// binds two values.
TEST(GraphSql, FileNameIsBound)
{
    const auto s = fileQuery(QStringLiteral("/data/o'brien.dbf"));
    EXPECT_EQ(s.sql.size(), 5);
    EXPECT_EQ(s.sql.last(), QStringLiteral("and vd.name = :fname"));
    EXPECT_FALSE(s.text().contains(QLatin1String("brien")));
    ASSERT_EQ(s.binds.size(), 1);
    EXPECT_EQ(s.binds.first().value.toString(), QStringLiteral("/data/o'brien.dbf"));
    EXPECT_EQ(fileQuery().sql.size(), 4);
    EXPECT_EQ(sessStatTimed(QStringLiteral("user commits"), 12).binds.size(), 2);
}
