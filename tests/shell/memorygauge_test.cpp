// The memory gauges: /proc/meminfo figures, blinking panels and the status texts.
#include "shell/memorygauge.h"

#include <gtest/gtest.h>

using namespace orvix;

TEST(MemoryGauge, ParsesMeminfoAndRoundsToTheNearestPercent)
{
    const QByteArray text = "MemTotal:        1000 kB\n"
                            "MemFree:          100 kB\n"
                            "MemAvailable:     374 kB\n"
                            "SwapTotal:        200 kB\n"
                            "SwapFree:          19 kB\n";
    const auto m = parseMeminfo(text);
    ASSERT_TRUE(m);
    EXPECT_EQ(physicalUsePercent(*m), 63); // 62.6
    EXPECT_EQ(totalUsePercent(*m), 91); // 90.5 rounds up
    // No swap at all is 0 %, not a division by zero.
    const auto noSwap =
        parseMeminfo("MemTotal: 800 kB\nMemAvailable: 800 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n");
    ASSERT_TRUE(noSwap);
    EXPECT_EQ(physicalUsePercent(*noSwap), 0);
    EXPECT_EQ(totalUsePercent(*noSwap), 0);
    // Without the physical figures there is nothing to show.
    EXPECT_FALSE(parseMeminfo("SwapTotal: 10 kB\n"));
    EXPECT_FALSE(parseMeminfo(""));
}

TEST(MemoryGauge, PanelsBlinkOnlyAboveTheirThresholds)
{
    struct Case {
        int use, threshold;
        bool raisedNow, raisedNext;
    } cases[] = {
        {96, PhysBlinkAbove, false, true},
        {96, PhysBlinkAbove, true, false},
        {95, PhysBlinkAbove, false, false},
        {95, PhysBlinkAbove, true, false},
        {91, TotalBlinkAbove, false, true},
        {90, TotalBlinkAbove, true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nextPanelRaised(c.raisedNow, c.use, c.threshold), c.raisedNext)
            << c.use << " " << c.threshold;
    // At 96 % the bevel flips on every tick.
    bool raised = false;
    QList<bool> seen;
    for (int tick = 0; tick < 4; ++tick)
        seen << (raised = nextPanelRaised(raised, 96, PhysBlinkAbove));
    EXPECT_EQ(seen, (QList<bool>{true, false, true, false}));
}

TEST(MemoryGauge, StatusTextsShowTheDatabaseClock)
{
    MemoryStatus m{1000, 40, 100, 5};
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0, 30));
    // The local clock runs 90 seconds ahead of the database.
    const StatusTexts t = statusTexts(now, 90'000, m);
    EXPECT_EQ(t.clock, QStringLiteral("Sysdate : 01/03/2026 11:59:00"));
    EXPECT_EQ(t.physical, QStringLiteral("Phys Mem Used : 96%"));
    EXPECT_EQ(t.total, QStringLiteral("Tot Mem Used : 95%"));
}
