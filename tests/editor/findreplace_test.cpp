// Find and replace over a plain text target.
#include "editor/findreplace.h"
#include "case_name.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

using namespace orvix;

namespace {

class FakeTarget : public TSearchTarget {
public:
    explicit FakeTarget(QString initial) : text(std::move(initial)) { }
    QString Text() const override { return text; }
    int SelStart() const override { return selStart; }
    int SelLength() const override { return selLength; }
    QString SelText() const override { return text.mid(selStart, selLength); }
    void Select(int start, int length) override
    {
        selStart = start;
        selLength = length;
    }
    void ReplaceSelection(const QString &t) override
    {
        text.replace(selStart, selLength, t);
        selStart += int(t.size());
        selLength = 0;
        ++replacements;
    }
    void SetColoring(bool on) override { coloring << on; }

    QString text;
    int selStart = 0;
    int selLength = 0;
    int replacements = 0;
    QList<bool> coloring;
};

struct Harness {
    TFindReplace engine;
    QStringList messages;
    QStringList questions;
    bool answer = true;
    Harness()
    {
        engine.ShowMessage = [this](const QString &m) { messages << m; };
        engine.Confirm = [this](const QString &q) {
            questions << q;
            return answer;
        };
    }
};

TSearchOptions opts(const char *find, const char *replace = "", bool caseSensitive = false,
                    bool verify = false)
{
    return {QString::fromUtf8(find), QString::fromUtf8(replace), caseSensitive, verify};
}

TEST(FindText, CaseRules)
{
    EXPECT_EQ(FindInText(u"x Select", u"SELECT", 0, false), 2);
    EXPECT_EQ(FindInText(u"x Select", u"SELECT", 0, true), -1);
    EXPECT_EQ(FindInText(u"x Select", u"Select", 0, true), 2);
    EXPECT_EQ(FindInText(u"aXa", u"a", 1, false), 2);
    EXPECT_EQ(FindInText(u"abc", u"", 0, false), -1);
    EXPECT_EQ(FindInText(u"abc", u"c", 9, false), -1);
}

TEST(Find, FirstSelectsFromTheStart)
{
    Harness h;
    FakeTarget t("select 1; SELECT 2");
    t.Select(12, 3);
    EXPECT_TRUE(h.engine.FindFirst(t, opts("SELECT")));
    EXPECT_EQ(t.selStart, 0);
    EXPECT_EQ(t.selLength, 6);
    EXPECT_FALSE(h.engine.FindFirst(t, opts("nowhere")));
    EXPECT_EQ(t.selLength, 0);
    EXPECT_TRUE(h.messages.isEmpty());
}

TEST(Find, NextStepsThroughOneCharacterMatches)
{
    Harness h;
    FakeTarget t("a,b,a,a");
    std::vector<int> found;
    while (h.engine.FindNext(t, opts("a")))
        found.push_back(t.selStart);
    EXPECT_EQ(found, (std::vector<int>{0, 4, 6}));
    EXPECT_EQ(h.messages, QStringList{"a not found."});
}

TEST(Find, CaseSensitiveNext)
{
    Harness h;
    FakeTarget t("Select x");
    EXPECT_FALSE(h.engine.FindNext(t, opts("SELECT", "", true)));
    EXPECT_EQ(h.messages, QStringList{"SELECT not found."});
    EXPECT_TRUE(h.engine.FindNext(t, opts("SELECT")));
}

struct ReplaceAllCase {
    const char *text, *find, *replace;
    bool caseSensitive, verify, answer;
    const char *result, *message;
    int count;
};

class ReplaceAllTest : public ::testing::TestWithParam<ReplaceAllCase> {};

TEST_P(ReplaceAllTest, ReplacesAndReports)
{
    const ReplaceAllCase &c = GetParam();
    Harness h;
    h.answer = c.answer;
    FakeTarget t(QString::fromUtf8(c.text));
    t.Select(1, 1);
    EXPECT_EQ(h.engine.ReplaceAll(t, opts(c.find, c.replace, c.caseSensitive, c.verify)), c.count);
    EXPECT_EQ(t.text, QString::fromUtf8(c.result));
    EXPECT_EQ(h.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(t.coloring, (QList<bool>{false, true}));  // colouring off during the run
    EXPECT_EQ(h.questions.size(), c.verify ? qsizetype(QString::fromUtf8(c.text)
                                                           .count(QString::fromUtf8(c.find),
                                                                  Qt::CaseInsensitive))
                                           : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTest,
    ::testing::Values(
        ReplaceAllCase{
            "aaa", "a", "aa", false, false, true, "aaaaaa", "a replaced with aa in 3 place(s).", 3},
        ReplaceAllCase{"select x from t; SELECT y",
                       "select",
                       "SELECT",
                       false,
                       false,
                       true,
                       "SELECT x from t; SELECT y",
                       "select replaced with SELECT in 2 place(s).",
                       2},
        ReplaceAllCase{"select SELECT",
                       "SELECT",
                       "x",
                       true,
                       false,
                       true,
                       "select x",
                       "SELECT replaced with x in 1 place(s).",
                       1},
        ReplaceAllCase{
            "a-a-a", "a", "", false, false, true, "--", "a replaced with  in 3 place(s).", 3},
        // "No" to every question replaces nothing.
        ReplaceAllCase{"aaa", "a", "b", false, true, false, "aaa", "a not found.", 0},
        ReplaceAllCase{
            "aaa", "a", "b", false, true, true, "bbb", "a replaced with b in 3 place(s).", 3},
        ReplaceAllCase{"xyz", "q", "b", false, false, true, "xyz", "q not found.", 0},
        // Overlapping matches: left to right, each starting after the last one.
        ReplaceAllCase{
            "aaaa", "aa", "b", false, false, true, "bb", "aa replaced with b in 2 place(s).", 2},
        ReplaceAllCase{
            "aaaaa", "aa", "x", false, false, true, "xxa", "aa replaced with x in 2 place(s).", 2},
        // A replacement holding the search text is never searched again.
        ReplaceAllCase{"aaaaa",
                       "aa",
                       "aaa",
                       false,
                       false,
                       true,
                       "aaaaaaa",
                       "aa replaced with aaa in 2 place(s).",
                       2},
        ReplaceAllCase{"xAx a",
                       "a",
                       "Aa",
                       false,
                       false,
                       true,
                       "xAax Aa",
                       "a replaced with Aa in 2 place(s).",
                       2}),
    [](const auto &c) {
        return testnames::caseName(c.index, c.param.text, c.param.find, c.param.replace);
    });

TEST(ReplaceAll, EmptySearchTextDoesNothing)
{
    Harness h;
    FakeTarget t("abc");
    EXPECT_EQ(h.engine.ReplaceAll(t, opts("", "x")), 0);
    EXPECT_EQ(t.text, "abc");
    EXPECT_EQ(t.replacements, 0);
    EXPECT_TRUE(t.coloring.isEmpty());
}

TEST(Replace, OnlyASelectionThatMatches)
{
    struct Case {
        int selStart, selLength;
        bool caseSensitive, verify, answer;
        const char *result;
    };
    const Case cases[] = {
        {0, 6, false, false, true, "x from SeLeCt"},              // matches
        {12, 6, false, false, true, "select from x"},             // matches case-insensitively
        {12, 6, true, false, true, "select from SeLeCt"},         // not with case
        {0, 4, false, false, true, "select from SeLeCt"},         // part of a match
        {0, 11, false, false, true, "select from SeLeCt"},        // more than a match
        {0, 0, false, false, true, "select from SeLeCt"},         // nothing selected
        {0, 6, false, true, false, "select from SeLeCt"},         // verify: No
        {0, 6, false, true, true, "x from SeLeCt"},               // verify: Yes
    };
    for (const Case &c : cases) {
        Harness h;
        h.answer = c.answer;
        FakeTarget t("select from SeLeCt");
        t.Select(c.selStart, c.selLength);
        h.engine.Replace(t, opts("select", "x", c.caseSensitive, c.verify));
        EXPECT_EQ(t.text, QString::fromUtf8(c.result)) << c.selStart << "," << c.selLength;
        if (c.verify && c.selLength == 6) {
            EXPECT_EQ(h.questions, QStringList{"Replace this instance of select?"});
        }
    }
}

} // namespace
