// How a worksheet script is cut into statements, which statements go to the
// grid, and the texts the worksheet reports.
#include "worksheet/scriptsplit.h"

#include "case_name.h"

#include <gtest/gtest.h>

using namespace orvix;

namespace {

// One split case: the text, the mode, the statements expected, and the line where an unterminated
// last statement starts, or -1 when there is none.
struct SplitCase {
    const char *name;
    const char *text;
    SplitMode mode;
    // The statements as "firstLine-endLine:text" (lines joined by "|").
    std::vector<std::string> statements;
    int unterminatedFrom;
};

std::vector<std::string> describe(const ScriptSplit &split)
{
    std::vector<std::string> out;
    for (const auto &s : split.statements)
        out.push_back(std::to_string(s.firstLine) + "-" + std::to_string(s.endLine) + ":" +
                      s.lines.join(QLatin1Char('|')).toStdString());
    return out;
}

// In Script mode a slash line ends a statement even with blanks round it; in Step mode it does
// not. Semicolons end plain statements, but a block keeps them until its slash. Semicolons and
// slashes inside literals and comments are text, and blank and comment lines before a statement
// are kept with it.
const SplitCase kSplits[] = {
    {"slash lines",
     "select 1 from dual\n/\nupdate t set a = 1\n/\n",
     SplitMode::Script,
     {"0-1:select 1 from dual", "2-3:update t set a = 1"},
     -1},
    {"slash with blanks ends in a script",
     "select 1 from dual\n / \nselect 2 from dual\n/",
     SplitMode::Script,
     {"0-1:select 1 from dual", "2-3:select 2 from dual"},
     -1},
    {"slash with blanks does not end a step",
     "select 1 from dual\n / \nselect 2 from dual\n/",
     SplitMode::Step,
     {"0-3:select 1 from dual| / |select 2 from dual"},
     -1},
    {"semicolons end plain statements",
     "insert into t values (1);\n\ninsert into t\n  values (2);  -- two\n",
     SplitMode::Script,
     {"0-0:insert into t values (1)", "1-3:|insert into t|  values (2)  -- two"},
     -1},
    {"semicolon and slash together run once",
     "delete from t;\n/\n",
     SplitMode::Script,
     {"0-0:delete from t"},
     -1},
    {"block keeps its semicolons until the slash",
     "begin\n  insert into t values (1);\n  commit;\nend;\n/\nselect 1 from dual;",
     SplitMode::Script,
     {"0-4:begin|  insert into t values (1);|  commit;|end;", "5-5:select 1 from dual"},
     -1},
    {"stored unit after a comment",
     "-- the procedure\ncreate or replace procedure p is\nbegin\n  null;\nend;\n/",
     SplitMode::Script,
     {"0-5:-- the procedure|create or replace procedure p is|begin|  null;|end;"},
     -1},
    {"semicolon inside literals and comments",
     "insert into t values ('a;\nb;', 'x'';');\nselect 1 /* ; */ from dual -- ;\n;",
     SplitMode::Script,
     {"0-1:insert into t values ('a;|b;', 'x'';')", "2-3:select 1 /* ; */ from dual -- ;|"},
     -1},
    {"slash inside a literal is text",
     "insert into t values ('\n/\n');\n",
     SplitMode::Script,
     {"0-2:insert into t values ('|/|')"},
     -1},
    {"last statement without terminator is reported",
     "select 1 from dual;\nselect 2\n  from dual\n",
     SplitMode::Script,
     {"0-0:select 1 from dual"},
     1},
    {"blank and comment lines are no statement", "\n-- nothing\n/\n\n", SplitMode::Script, {}, -1},
};

class Split : public ::testing::TestWithParam<SplitCase> { };

TEST_P(Split, CutsStatements)
{
    const SplitCase &c = GetParam();
    const ScriptSplit split =
        splitScript(QString::fromUtf8(c.text).split(QLatin1Char('\n')), 0, c.mode);
    EXPECT_EQ(describe(split), c.statements);
    EXPECT_EQ(split.unterminatedFrom, c.unterminatedFrom);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Split, ::testing::ValuesIn(kSplits),
                         [](const auto &c) { return testnames::caseName(c.index, c.param.name); });

TEST(SplitFrom, StartsAtTheCaretLineAndStopsAfterOne)
{
    const QStringList lines =
        QStringLiteral("select 1 from dual\n/\nselect 2 from dual\n/\nselect 3 from dual\n/")
            .split(QLatin1Char('\n'));
    const ScriptSplit split = splitScript(lines, 2, SplitMode::Step, 1);
    ASSERT_EQ(split.statements.size(), 1u);
    EXPECT_EQ(split.statements[0].lines, QStringList{QStringLiteral("select 2 from dual")});
    EXPECT_EQ(split.statements[0].firstLine, 2);
    EXPECT_EQ(split.statements[0].endLine, 3);
    EXPECT_EQ(split.unterminatedFrom, -1);
}

TEST(QueryText, LeadingBlankAndCommentLinesStillMakeAQuery)
{
    const QStringList query{
        QString(), QStringLiteral("  -- the employees"), QStringLiteral("  SeLeCt * from emp")};
    EXPECT_TRUE(startsWithSelect(query));
    // The blank line and the comment line are the two noise lines before the SELECT; letter case
    // does not matter.
    EXPECT_EQ(leadingNoiseLines(query), 2);
    // A block comment in front is not skipped, so that text does not count as a query.
    EXPECT_FALSE(startsWithSelect({QStringLiteral("/* c */ select * from emp")}));
    EXPECT_FALSE(startsWithSelect({QStringLiteral("update emp set sal = 1")}));
    EXPECT_FALSE(startsWithSelect({QStringLiteral("-- only a comment")}));
}

TEST(StatusText, ByFunctionCode)
{
    // Each known function code gets its own text, with the row count 7 put in for inserts, updates
    // and deletes. Codes without a text, including -1 and 4, give "Statement Processed".
    const std::pair<int, const char *> cases[] = {
        {1, "Table Created."},
        {3, "7 Rows inserted"},
        {5, "7 Rows updated"},
        {9, "7 Rows deleted"},
        {8, "Table dropped"},
        {54, "Commit Complete"},
        {27, "Plan Expained"},
        {73, "Shapshot log Dropped"},
        {34, "Statement Processed"},
        {-1, "Statement Processed"},
        {4, "Statement Processed"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(statusText(code, 7).toStdString(), text) << code;
    EXPECT_EQ(errorPositionText(4, 8), QStringLiteral("Error @ Line 4, Col 8"));
}

TEST(History, KeepsTenUniqueMostRecentFirst)
{
    TQueryHistory history;
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(history.add(QStringLiteral("select %1 from dual").arg(i)));
    // A text already in the history is not added again: add returns false, the size stays 10, and
    // as the next check shows, it is not moved to the front.
    EXPECT_FALSE(history.add(QStringLiteral("select 4 from dual")));
    EXPECT_EQ(history.items().size(), 10);
    EXPECT_EQ(history.item(0), QStringLiteral("select 10 from dual"));
    // An eleventh text goes to the front and drops the oldest, "select 1", so "select 2" becomes
    // the last of the ten.
    EXPECT_TRUE(history.add(QStringLiteral("select 11 from dual")));
    EXPECT_EQ(history.items().size(), 10);
    EXPECT_EQ(history.item(0), QStringLiteral("select 11 from dual"));
    EXPECT_EQ(history.item(9), QStringLiteral("select 2 from dual"));
    EXPECT_FALSE(history.items().contains(QStringLiteral("select 1 from dual")));
}

} // namespace
