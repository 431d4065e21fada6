// Text -> coloured runs: rule producers, the priority merge and the scan range.
#include "editor/colorruns.h"
#include "editor/rulesets.h"
#include "case_name.h"

#include <gtest/gtest.h>

using namespace orvix;

namespace {

// "text:RRGGBB" per run; runs of the special kinds show their kind instead.
std::string describe(const QString &text, const std::vector<TKeyDescr> &runs, int base = 0)
{
    QStringList parts;
    for (const TKeyDescr &r : runs) {
        const QString piece = text.mid(r.Start - base, r.End - r.Start + 1);
        if (r.Kind >= TokenKind::HotSpotText)
            parts << QStringLiteral("%1:k%2").arg(piece).arg(r.Kind);
        else
            parts << QStringLiteral("%1:%2").arg(piece).arg(r.Color, 6, 16, QLatin1Char('0'));
    }
    return parts.join(QLatin1Char(' ')).toUpper().toStdString();
}

std::string colour(const TDrawRules &rules, const QString &text)
{
    TColorRunProducer p;
    TScanInput in;
    in.Text = text;
    return describe(text, p.Produce(rules, in));
}

struct RunCase {
    const char *text;
    const char *expected;
};

class FullSqlRunsTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(FullSqlRunsTest, Colours)
{
    static const TDrawRules rules = FullSqlRules();
    EXPECT_EQ(colour(rules, QString::fromUtf8(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FullSqlRunsTest,
    ::testing::Values(
        RunCase{"SELECT x FROM t", "SELECT:800080 FROM:800080"},
        RunCase{"select x from t", "SELECT:800080 FROM:800080"}, RunCase{"a.b", ".:FF0000"},
        RunCase{"my_select", ""}, RunCase{"t.select", ".:FF0000"},
        RunCase{"(SELECT", "(:FF0000 SELECT:800080"}, RunCase{"INTO IN", "INTO:800080 IN:FF0000"},
        RunCase{"BEGIN NULL; END;", "BEGIN:0000FF NULL:FF0000 END:0000FF"},
        RunCase{"NEW", "NEW:0000FF"}, // PL/SQL (3) over SQL (2)
        RunCase{"x := y + 1", ":=:FF0000 +:FF0000"}, RunCase{"a,b%c", "%:FF0000"},
        // Comments (6) hide everything inside them; literals (5) hide keywords.
        RunCase{"-- select", "-- SELECT:008000"}, RunCase{"x--y\nFROM", "--Y:008000 FROM:800080"},
        RunCase{"/* select 'x' */ FROM", "/* SELECT 'X' */:008000 FROM:800080"},
        RunCase{"'from' FROM", "'FROM':000080 FROM:800080"},
        RunCase{"'a -- b' x", "'A :000080 -- B' X:008000"}, RunCase{"'/* x'", "'/* X':000080"},
        RunCase{"'it''s'", "'IT''S':000080"},
        // An unterminated literal stays uncoloured; earlier ones keep their colour.
        RunCase{"'a' || 'b", "'A':000080"}, RunCase{"x */ SELECT", "/:FF0000 SELECT:800080"},
        // "/*/" opens a comment; "*/*" closes one without opening another.
        RunCase{"/*/ x */ y", "/*/ X */:008000"},
        RunCase{"/* a */* b */", "/* A */:008000 /:FF0000"},
        // Long names are whole keywords, their former pieces are plain names.
        RunCase{"S TS LL ERS ORS CTION SSION", ""},
        RunCase{"FAILED_LOGIN_ATTEMPTS x", "FAILED_LOGIN_ATTEMPTS:800080"},
        RunCase{"SKIP_UNUSABLE_INDEXES", "SKIP_UNUSABLE_INDEXES:800080"},
        RunCase{"numbers 42 3.5", ".:FF0000"}),
    [](const auto &c) { return testnames::caseName(c.index, c.param.text); });

TEST(CompactRuns, OldWordVariants)
{
    EXPECT_EQ(colour(CompactSqlRules(TOldWordPlacement::AsPlsqlWord), "OLD NVL x"),
              "OLD:0000FF NVL:0000FF");
    EXPECT_EQ(colour(CompactSqlRules(TOldWordPlacement::AsSqlWord), "OLD NVL x"),
              "OLD:800080 NVL:0000FF");
    EXPECT_EQ(colour(FullSqlRules(), "NVL"), "");
}

TEST(PlanRuns, PhrasesWithPriorities)
{
    const TDrawRules plan = PlanRules();
    EXPECT_EQ(colour(plan, "TABLE ACCESS FULL EMP"), "TABLE ACCESS FULL:FF0000");
    EXPECT_EQ(colour(plan, "TABLE ACCESS BY ROWID EMP"),
              "TABLE ACCESS:00FF00 BY ROWID:00FF00");
    EXPECT_EQ(colour(plan, "INDEX RANGE SCAN PK"), "INDEX RANGE SCAN:008000");
    EXPECT_EQ(colour(plan, "SORT AGGREGATE\nSORT UNIQUE"),
              "SORT AGGREGATE:000080 SORT UNIQUE:0000FF");
}

TEST(KeywordMatching, KeyCaseAndPartWord)
{
    TDrawRules rules;
    TColorRule &exact = rules.Add();
    exact.setKeyDrawingType(TKeyDrawingType::dtKeyShow);
    exact.setKeyCase(true);
    exact.setKeywords({"Go;BLUE"});
    EXPECT_EQ(colour(rules, "go Go GO"), "GO:0000FF");
    exact.setPartWord(true);
    EXPECT_EQ(colour(rules, "GoGo xGo"), "GOGO:0000FF GO:0000FF");
}

TEST(KeywordMatching, PhraseKeywordsNeedSeparatorsAround)
{
    TDrawRules rules;
    TColorRule &r = rules.Add();
    r.setKeyDrawingType(TKeyDrawingType::dtKeyShow);
    r.setKeywords({"SORT UNIQUE;BLUE", "SORT;RED"});
    EXPECT_EQ(colour(rules, "XSORT UNIQUE SORT UNIQUEX"), "SORT:FF0000");
    EXPECT_EQ(colour(rules, "SORT UNIQUE"), "SORT:FF0000  UNIQUE:0000FF");  // later entry wins
}

// Equal kinds: the later token wins; higher kinds win regardless of order.
TEST(Merge, PriorityByKindThenOrder)
{
    TDrawRules rules;
    auto add = [&](quint8 z, const char *kw, TRuleColor c) {
        TColorRule &r = rules.Add();
        r.setKeyDrawingType(TKeyDrawingType::dtKeyShow);
        r.setPartWord(true);
        r.setZOrder(z);
        r.setDefKeyColor(c);
        r.setKeywords({kw});
    };
    add(3, "ABCD", 0x000001);
    add(3, "CDEF", 0x000002);  // same kind, later: wins on CD
    add(2, "ABCDEF", 0x000003);  // lower kind: only where nothing else is... nowhere
    add(9, "F", 0x000004);
    EXPECT_EQ(colour(rules, "ABCDEF"), "AB:000001 CDE:000002 F:000004");
}

TScanInput input(QStringView text)
{
    TScanInput in;
    in.Text = text;
    return in;
}

TEST(SpecialTokens, HotSpotsTabsSelectionAndCaretReset)
{
    const TDrawRules rules = FullSqlRules();
    TColorRunProducer p;

    const QString hot = QStringLiteral("a \x1Eword\x1F b \x1Eopn");
    TScanInput in = input(hot);
    in.HotSpot.Active = true;
    in.HotSpot.MarkerColor = 0xEEEEEE;
    EXPECT_EQ(describe(hot, p.Produce(rules, in)), "\x1E:K253 WORD:K252 \x1F:K253");
    in.HotSpot.BeginChar = QChar();  // begin char code 0: hot spots off
    EXPECT_EQ(describe(hot, p.Produce(rules, in)), "");

    const QString tabbed = QStringLiteral("SELECT\tFROM");
    in = input(tabbed);
    EXPECT_EQ(describe(tabbed, p.Produce(rules, in)), "SELECT:800080 \t:K255 FROM:800080");

    const QString sel = QStringLiteral("SELECT x");
    in = input(sel);
    in.SelStart = 0;
    in.SelLength = 3;
    EXPECT_EQ(describe(sel, p.Produce(rules, in)), "SEL:K254 ECT:800080");
    in.SelStart = 0;
    in.SelLength = 100000;  // a selection beyond the scanned text is cut to it
    EXPECT_EQ(describe(sel, p.Produce(rules, in)), "SELECT X:K254");

    const QString line = QStringLiteral("ab SELECT x");
    in = input(line);
    in.CaretLineReset = true;
    in.CaretLineStart = 0;
    in.CaretPos = 10;
    in.FontColor = 0x111111;
    EXPECT_EQ(describe(line, p.Produce(rules, in)), "AB :111111 SELECT:800080  :111111");
}

TEST(SpecialTokens, EventDrawRule)
{
    TDrawRules rules;
    TColorRule &r = rules.Add();
    r.setKeyDrawingType(TKeyDrawingType::dtEventDraw);
    r.setZOrder(7);
    const QString text = QStringLiteral("0123456789");
    TScanInput in = input(QStringView(text).mid(2));
    in.ScanStart = 2;
    int calls = 0;
    in.OnDraw = [&](const TColorRule &sender, QStringView from, std::vector<TKeyDescr> &a,
                    int &count) {
        ++calls;
        EXPECT_EQ(&sender, &r);
        EXPECT_EQ(from, u"23456789");
        ASSERT_EQ(a.size(), 2u);
        a[0] = {0, 1, 0x0000AA, 0, 0};    // kind 0: the rule's ZOrder
        a[1] = {3, 3, 0x0000BB, 200, 0};  // its own kind
        count = 5;  // more than the buffer holds: cut to it
    };
    TColorRunProducer p;
    EXPECT_TRUE(p.Produce(rules, in).empty());  // no buffer: nothing, no call
    EXPECT_EQ(calls, 0);
    in.ColorLimMax = 2;
    const auto &runs = p.Produce(rules, in);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], (TKeyDescr{2, 3, 0x0000AA, 7, 0}));
    EXPECT_EQ(runs[1], (TKeyDescr{5, 5, 0x0000BB, 200, 0}));
}

TEST(SpecialTokens, DisabledRulesProduceNothing)
{
    TDrawRules rules = FullSqlRules();
    rules.SetAllEnabled(false);
    EXPECT_EQ(colour(rules, "SELECT 'x' -- y"), "");
}

// Lines of 10 characters plus a line break; lines up to lastFitting fit.
class FakeLines : public TLineGeometry {
public:
    explicit FakeLines(int lastFitting) : m_lastFitting(lastFitting) {}
    int LineStart(int line) const override { return line * 11; }
    int LineLength(int) const override { return 10; }
    bool LineFits(int line) const override { return line <= m_lastFitting; }

private:
    int m_lastFitting;
};

struct RangeCase {
    int first, last, keyMaxHeight, lastFitting;
    bool hasRules;
    TScanRange expected;
};

class ScanRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ScanRangeTest, LinesAndOffsets)
{
    const RangeCase &c = GetParam();
    const TScanRange r = ComputeScanRange(FakeLines(c.lastFitting), c.first, c.last,
                                          c.keyMaxHeight, c.hasRules);
    EXPECT_EQ(r.StartLine, c.expected.StartLine);
    EXPECT_EQ(r.Start, c.expected.Start);
    EXPECT_EQ(r.End, c.expected.End);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ScanRangeTest,
    ::testing::Values(
        // Visible lines 5..9 fit, line 10 is cut by the bottom edge: it is left out.
        RangeCase{5, 99, 1, 9, true, {5, 55, 110}},
        // KeyMaxHeight 3 starts two lines higher, not above the first line.
        RangeCase{5, 99, 3, 9, true, {3, 33, 110}}, RangeCase{1, 99, 3, 9, true, {0, 0, 110}},
        RangeCase{5, 99, 3, 9, false, {5, 55, 110}},
        // The caret line alone.
        RangeCase{7, 7, 1, 9, true, {7, 77, 87}},
        // Everything fits: the scan ends at the end of the last line.
        RangeCase{0, 3, 1, 99, true, {0, 0, 43}}),
    [](const auto &c) {
        return testnames::caseName(c.index, "lines", c.param.first, "to", c.param.last);
    });

TEST(HotSpotText, PointerAndClick)
{
    const QChar b(char16_t(30)), e(char16_t(31));
    const QString line = QStringLiteral("see \x1Etable_a\x1F and \x1Eview_b\x1F");
    EXPECT_TRUE(IsOverHotSpot(QStringView(line).mid(7), b, e));   // inside table_a
    EXPECT_FALSE(IsOverHotSpot(QStringView(line).mid(15), b, e)); // " and ", next begin first
    EXPECT_FALSE(IsOverHotSpot(u"plain", b, e));
    EXPECT_EQ(HotSpotTextAt(line, 7, b, e), "table_a");
    EXPECT_EQ(HotSpotTextAt(line, 22, b, e), "view_b");
}

} // namespace
