// Which object a DESC or DESCRIBE command names.
#include "worksheet/describecommand.h"

#include "case_name.h"

#include <gtest/gtest.h>

using namespace orvix;

namespace {

// One command text with its expected result; owner and name are compared only when describe is
// true, so the rejected cases leave them empty.
struct DescribeCase {
    const char *text;
    bool describe;
    const char *owner;
    const char *name;
};

class DescribeCommand : public ::testing::TestWithParam<DescribeCase> { };

TEST_P(DescribeCommand, FindsOwnerAndName)
{
    const DescribeCase &c = GetParam();
    // The text is split at line breaks into editor lines, and "scott" is passed as the owner for
    // names given without one. The cases expect it back as SCOTT, unquoted names upper-cased, and
    // quoted ones such as "Mixed"."a.b" kept as written, dot included.
    const DescribeTarget t =
        parseDescribe(QString::fromUtf8(c.text).split(QLatin1Char('\n')), QStringLiteral("scott"));
    EXPECT_EQ(t.describe, c.describe);
    if (c.describe) {
        EXPECT_EQ(t.owner, QString::fromUtf8(c.owner));
        EXPECT_EQ(t.name, QString::fromUtf8(c.name));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DescribeCommand,
    ::testing::Values(DescribeCase{"desc emp", true, "SCOTT", "EMP"},
                      DescribeCase{"DESCRIBE emp", true, "SCOTT", "EMP"},
                      DescribeCase{"  Describe  sys.dual ;", true, "SYS", "DUAL"},
                      DescribeCase{"desc \"Mixed\".\"a.b\"", true, "Mixed", "a.b"},
                      DescribeCase{"desc hr . emp\nmore", true, "HR", "EMP"},
                      DescribeCase{"description", false, "", ""},
                      DescribeCase{"select * from desc_table", false, "", ""},
                      DescribeCase{"desc", false, "", ""}),
    [](const ::testing::TestParamInfo<DescribeCase> &p) {
        // Test names come from the index and the command text, so a failing case shows which text
        // it was.
        return testnames::caseName(p.index, p.param.text);
    });

} // namespace
