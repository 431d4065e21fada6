// The main window's caption and the application's title.
#include "shell/captions.h"

#include <gtest/gtest.h>

using namespace orvix;

// Both functions upper-case the user and database names. An empty database name gets fixed wording
// instead of a name: "Local Database" in the caption and "Local DB" in the title.
TEST(Captions, CaptionAndApplicationTitle)
{
    EXPECT_EQ(mainCaption(QStringLiteral("scott"), QStringLiteral("orcl")),
              QStringLiteral("Orvix : SCOTT Connected to ORCL"));
    EXPECT_EQ(applicationTitle(QStringLiteral("scott"), QStringLiteral("orcl")),
              QStringLiteral("Orvix:SCOTT@ORCL"));
    EXPECT_EQ(mainCaption(QStringLiteral("System"), QString()),
              QStringLiteral("Orvix : SYSTEM Connected to Local Database"));
    EXPECT_EQ(applicationTitle(QStringLiteral("System"), QString()),
              QStringLiteral("Orvix:SYSTEM@Local DB"));
}
