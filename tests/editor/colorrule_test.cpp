// Rule compiler and the fixed rule sets.
#include "editor/colorrule.h"
#include "editor/rulesets.h"
#include "case_name.h"

#include <gtest/gtest.h>

using namespace orvix;

namespace {

struct ColourCase {
    const char *text;
    TRuleColor expected;
};

class ParseColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ParseColourTest, NamesAndHexNumbers)
{
    // Names are trimmed and matched in any letter case; hex may start with # or $ or stand bare,
    // "ff" giving 0x0000FF; anything unparsable, empty included, gives 0xFFFFFF.
    EXPECT_EQ(ParseRuleColor(QString::fromLatin1(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ParseColourTest,
    ::testing::Values(ColourCase{"LIME", 0x00FF00}, ColourCase{" navy ", 0x000080},
                      ColourCase{"Fuchsia", 0xFF00FF}, ColourCase{"#FF8000", 0xFF8000},
                      ColourCase{"$0000FF", 0x0000FF}, ColourCase{"ff", 0x0000FF},
                      ColourCase{"nonsense", 0xFFFFFF}, ColourCase{"", 0xFFFFFF}),
    [](const auto &c) { return testnames::caseName(c.index, c.param.text); });

// Builds a keyword rule from lines of the form word;colour.
TColorRule keywordRule(const QStringList &lines, bool keyCase = false)
{
    TColorRule r;
    r.setKeyDrawingType(TKeyDrawingType::dtKeyShow);
    r.setKeyCase(keyCase);
    r.setKeywords(lines);
    return r;
}

TEST(KeywordCompile, ColourPartsAndDefaults)
{
    // Of the six lines, the blank one is dropped, "plain" has no colour part and "x; " has an
    // empty one.
    const TColorRule r = keywordRule({"END;LIME", "END2;#FF8000", "END3;nonsense", "   ",
                                      "plain", "x; "});
    // The five keywords use four colours: LIME's, 0xFF8000, 0xFFFFFF, and Red for the last two.
    const auto &k = r.CompiledKeywords();
    ASSERT_EQ(k.size(), 5u);  // the blank line is skipped
    EXPECT_EQ(k[0].Text, "END");
    // LIME resolves by name, #FF8000 as hex, and the unknown name to 0xFFFFFF.
    EXPECT_EQ(r.KeywordColor(k[0]), 0x00FF00u);
    EXPECT_EQ(r.KeywordColor(k[1]), 0xFF8000u);
    EXPECT_EQ(r.KeywordColor(k[2]), 0xFFFFFFu);
    EXPECT_EQ(k[3].Text, "PLAIN");  // upper-cased without KeyCase
    EXPECT_EQ(r.KeywordColor(k[3]), RuleColors::Red);  // DefKeyColor
    EXPECT_EQ(r.KeywordColor(k[4]), RuleColors::Red);  // empty colour part
    EXPECT_EQ(r.ColorTable().size(), 4u);             // distinct colours only
}

TEST(KeywordCompile, KeyCaseKeepsKeywordsAsWritten)
{
    EXPECT_EQ(keywordRule({"Select"}, true).CompiledKeywords()[0].Text, "Select");
}

TEST(KeywordCompile, ColourTableHoldsFortyOneColours)
{
    QStringList lines;
    for (int i = 1; i <= 42; ++i)
        lines << QStringLiteral("K%1;#%2").arg(i).arg(i, 6, 16, QLatin1Char('0'));
    const TColorRule r = keywordRule(lines);
    const auto &k = r.CompiledKeywords();
    ASSERT_EQ(k.size(), 42u);
    // The table stops at 41 entries.
    EXPECT_EQ(r.ColorTable().size(), 41u);
    // K41 is the last keyword to get its own colour, 41.
    EXPECT_EQ(r.KeywordColor(k[40]), 41u);
    EXPECT_EQ(r.KeywordColor(k[41]), 41u);  // the 42nd takes the previous keyword's colour
}

TEST(KeywordCompile, ChangingKeyCaseRecompiles)
{
    TColorRule r = keywordRule({"Select"}, true);
    // Changing KeyCase alone recompiles the keywords; they are not set again.
    r.setKeyCase(false);
    EXPECT_EQ(r.CompiledKeywords()[0].Text, "SELECT");
}

struct DelimiterCase {
    TKeyDrawingType type;
    QStringList lines;
    std::vector<TDelimiter> expected;
};

class DelimiterCompileTest : public ::testing::TestWithParam<DelimiterCase> {};

TEST_P(DelimiterCompileTest, Table)
{
    TColorRule r;
    r.setKeyDrawingType(GetParam().type);
    r.setDefKeyColor(RuleColors::Green);
    // Line-end delimiters come from their own list, and begin/end pairs from another.
    if (GetParam().type == TKeyDrawingType::dtBeginLineEnd)
        r.setKeyLineEndLst(GetParam().lines);
    else
        r.setKeyBegEndLst(GetParam().lines);
    const auto &got = r.Delimiters();
    const auto &want = GetParam().expected;
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].Begin, want[i].Begin) << i;
        EXPECT_EQ(got[i].End, want[i].End) << i;
        EXPECT_EQ(got[i].Color, want[i].Color) << i;
    }
}

using DT = TKeyDrawingType;
INSTANTIATE_TEST_SUITE_P(
    Delimiters, DelimiterCompileTest,
    ::testing::Values(
        DelimiterCase{DT::dtBeginEnd, {"/*;*/;"}, {{"/*", "*/", RuleColors::Green}}},
        DelimiterCase{DT::dtBeginEnd, {"';';NAVY"}, {{"'", "'", RuleColors::Navy}}},
        DelimiterCase{
            DT::dtBeginEnd, {"BEGINNING;ENDINGS;red"}, {{"BEGINN", "ENDING", RuleColors::Red}}},
        // A line without a begin string ends the table.
        DelimiterCase{DT::dtBeginEnd, {"<;>", ";x", "{;}"}, {{"<", ">", RuleColors::Green}}},
        DelimiterCase{
            DT::dtBeginEnd, {"<;>", "no separator", "{;}"}, {{"<", ">", RuleColors::Green}}},
        DelimiterCase{DT::dtBeginLineEnd, {"--;"}, {{"--", "", RuleColors::Green}}},
        DelimiterCase{DT::dtBeginLineEnd, {";;BLUE"}, {{";", "", RuleColors::Blue}}},
        DelimiterCase{DT::dtBeginLineEnd,
                      {"REM", "#;Red"},
                      {{"REM", "", RuleColors::Green}, {"#", "", RuleColors::Red}}}),
    [](const auto &c) {
        return testnames::caseName(c.index, c.param.lines.join(QLatin1Char(' ')).toStdString());
    });

TEST(DelimiterCompile, FortyLinesAtMost)
{
    QStringList lines;
    for (int i = 0; i < 45; ++i)
        lines << QStringLiteral("b%1;e%1;").arg(i);
    TColorRule r;
    r.setKeyBegEndLst(lines);
    EXPECT_EQ(r.Delimiters().size(), 40u);
}

TEST(DrawRules, AssignCopiesEveryRule)
{
    TDrawRules a = FullSqlRules();
    TDrawRules b;
    b.Assign(a);
    // Disabling every rule in a after the Assign leaves b's rules enabled, so b holds copies.
    a.SetAllEnabled(false);
    ASSERT_EQ(b.Count(), 7);
    for (int i = 0; i < b.Count(); ++i) {
        EXPECT_TRUE(b.Items(i).Enabled());
        EXPECT_EQ(b.Items(i).ZOrder(), a.Items(i).ZOrder());
        EXPECT_EQ(b.Items(i).CompiledKeywords().size(), a.Items(i).CompiledKeywords().size());
    }
}

// The full SQL set: order, priorities, kinds and colours.
TEST(RuleSets, FullSqlSetLayout)
{
    struct Row {
        quint8 zOrder;
        TKeyDrawingType type;
        TRuleColor colour;
        bool partWord;
        int keywords;
    };
    // One row per rule of FullSqlRules, in order: z-order, drawing type, default colour, part-word
    // matching and keyword count.
    const Row rows[] = {
        {6, DT::dtBeginEnd, RuleColors::Green, false, 0},
        {6, DT::dtBeginLineEnd, RuleColors::Green, false, 0},
        {4, DT::dtKeyShow, RuleColors::Red, true, 11},
        {3, DT::dtKeyShow, RuleColors::Blue, false, 105},
        {2, DT::dtKeyShow, RuleColors::Purple, false, 425},
        {5, DT::dtBeginEnd, RuleColors::Navy, false, 0},
        {1, DT::dtKeyShow, RuleColors::Red, false, 19},
    };
    const TDrawRules rules = FullSqlRules();
    ASSERT_EQ(rules.Count(), 7);
    for (int i = 0; i < 7; ++i) {
        const TColorRule &r = rules.Items(i);
        EXPECT_EQ(r.ZOrder(), rows[i].zOrder) << i;
        EXPECT_EQ(r.KeyDrawingType(), rows[i].type) << i;
        EXPECT_EQ(r.DefKeyColor(), rows[i].colour) << i;
        EXPECT_EQ(r.PartWord(), rows[i].partWord) << i;
        EXPECT_EQ(int(r.CompiledKeywords().size()), rows[i].keywords) << i;
        EXPECT_TRUE(r.HasContent()) << i;
    }
    EXPECT_EQ(rules.Items(0).Delimiters()[0].Begin, "/*");
    EXPECT_EQ(rules.Items(1).Delimiters()[0].Begin, "--");
    EXPECT_EQ(rules.Items(5).Delimiters()[0].End, "'");
}

// Long parameter names are whole keywords; their pieces are not keywords.
TEST(RuleSets, LongKeywordsAreWholeWords)
{
    const QStringList sql = SqlKeywords::SqlWords();
    // Each of these whole names with underscores must be in the word list as one keyword.
    for (const char *whole : {"CLOSED_CACHED_OPEN_CURSORS", "FAILED_LOGIN_ATTEMPTS",
                              "LOGICAL_READS_PER_CALL", "LOGICAL_READS_PER_SESSION",
                              "NLS_NUMERIC_CHARACTERS", "PASSWORD_VERIFY_FUNCTION",
                              "SESSION_CACHED_CURSORS", "SKIP_UNUSABLE_INDEXES"})
        EXPECT_TRUE(sql.contains(QLatin1String(whole))) << whole;
    // Fragments and misspellings of those names must not appear as keywords of their own.
    for (const char *piece : {"S", "TS", "LL", "SSION", "ERS", "CTION", "ORS", "CURSORS",
                              "FAILED_LOGIN_ATTEMP", "SKIM_UNUSABLE_INDEXE"})
        EXPECT_FALSE(sql.contains(QLatin1String(piece))) << piece;
}

TEST(RuleSets, CompactVariantsPlaceOld)
{
    // The two compact variants differ only in whether rule 3 or rule 4 holds OLD.
    const TDrawRules plsqlOld = CompactSqlRules(TOldWordPlacement::AsPlsqlWord);
    const TDrawRules sqlOld = CompactSqlRules(TOldWordPlacement::AsSqlWord);
    EXPECT_TRUE(plsqlOld.Items(3).WordTable().contains("OLD"));
    EXPECT_FALSE(plsqlOld.Items(4).WordTable().contains("OLD"));
    EXPECT_FALSE(sqlOld.Items(3).WordTable().contains("OLD"));
    EXPECT_TRUE(sqlOld.Items(4).WordTable().contains("OLD"));
    // Keyword counts of the compact set with OLD placed in rule 3.
    EXPECT_EQ(plsqlOld.Items(3).CompiledKeywords().size(), 53u);
    EXPECT_EQ(plsqlOld.Items(4).CompiledKeywords().size(), 174u);
    EXPECT_EQ(plsqlOld.Items(6).CompiledKeywords().size(), 11u);
}

} // namespace
