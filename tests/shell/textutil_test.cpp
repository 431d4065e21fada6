// Padding, XML escaping, quote doubling and the sort toggle.
#include "shell/textutil.h"

#include <gtest/gtest.h>

using namespace orvix;

TEST(TextServices, Padding)
{
    struct Case {
        const char *text;
        int width;
        const char *right, *left, *centre;
    } cases[] = {
        {"ab", 5, "ab   ", "   ab", " ab  "},
        {"ab", 6, "ab    ", "    ab", "  ab  "},
        {"ab", 3, "ab ", " ab", "ab "},
        {"", 2, "  ", "  ", "  "},
        {"abcdef", 3, "abcdef", "abcdef", "abcdef"}, // never cut
        {"ab", 0, "ab", "ab", "ab"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(padRight(text, c.width), QString::fromLatin1(c.right)) << c.text << c.width;
        EXPECT_EQ(padLeft(text, c.width), QString::fromLatin1(c.left)) << c.text << c.width;
        EXPECT_EQ(padCentre(text, c.width), QString::fromLatin1(c.centre)) << c.text << c.width;
    }
}

TEST(TextServices, XmlEscapeAndQuoteDoubling)
{
    EXPECT_EQ(xmlEscape(QStringLiteral("a&b<c>d'e\"f")),
              QStringLiteral("a&amp;b&lt;c&gt;d&apos;e&quot;f"));
    // Already escaped text is escaped again: "&amp;" is data, not markup.
    EXPECT_EQ(xmlEscape(QStringLiteral("&amp;")), QStringLiteral("&amp;amp;"));
    EXPECT_EQ(xmlEscape(QStringLiteral("Größe")), QStringLiteral("Größe"));
    // XML 1.0 cannot hold other control characters, not even escaped.
    EXPECT_EQ(xmlEscape(QStringLiteral("a\tb\nc\u0001d")), QStringLiteral("a\tb\nc\uFFFDd"));
    EXPECT_EQ(doubleQuotes(QStringLiteral("O'Brien's")), QStringLiteral("O''Brien''s"));
    EXPECT_EQ(doubleQuotes(QString()), QString());
}

TEST(TextServices, SortToggle)
{
    QStringList sql{QStringLiteral("select * from emp"), QStringLiteral("Order by 1")};
    toggleSortLine(sql, 1, 3);
    EXPECT_EQ(sql[1], QStringLiteral("Order by 3 Desc"));
    toggleSortLine(sql, 1, 3);
    EXPECT_EQ(sql[1], QStringLiteral("Order by 3 Asc"));
    toggleSortLine(sql, 1, 3);
    EXPECT_EQ(sql[1], QStringLiteral("Order by 3 Desc"));
    EXPECT_EQ(sql[0], QStringLiteral("select * from emp"));
    // A sort line beyond the text is added, not written out of bounds.
    QStringList shortSql{QStringLiteral("select 1 from dual")};
    toggleSortLine(shortSql, 2, 1);
    EXPECT_EQ(shortSql.size(), 3);
    EXPECT_EQ(shortSql[2], QStringLiteral("Order by 1 Desc"));
}
