// The logon a command line names; client-library options never count.
#include "shell/commandline.h"

#include <gtest/gtest.h>

using namespace orvix;

TEST(CommandLine, LogonParameters)
{
    // Each case pairs the arguments with the user, password and database expected back and with
    // whether the logon counts as direct. An empty string means that field stays empty.
    struct Case {
        QStringList args;
        const char *user, *password, *database;
        bool direct;
    } cases[] = {
        {{}, "", "", "", false},
        {{"scott"}, "scott", "", "", false},
        {{"scott", "tiger"}, "scott", "tiger", "", false},
        {{"scott", "tiger", "orcl"}, "scott", "tiger", "orcl", true},
        {{"scott", "tiger", "orcl", "extra"}, "scott", "tiger", "orcl", true},
        // A client-library option is never a user name, in any letter case.
        {{"ocidll=/opt/lib/libclntsh.so"}, "", "", "", false},
        {{"OCIDLL=/opt/lib/libclntsh.so"}, "", "", "", false},
        {{"OciDll=x"}, "", "", "", false},
        {{"OCIDLL=/x.so", "scott", "tiger", "orcl"}, "scott", "tiger", "orcl", true},
        {{"scott", "tiger", "ORACLEHOME=OraHome1"}, "scott", "tiger", "", false},
    };
    // By the table, direct is expected only when three positional values are given, and a fourth
    // is ignored. A key=value option is skipped wherever it sits, so "scott tiger
    // ORACLEHOME=OraHome1" yields no database and no direct logon.
    for (const Case &c : cases) {
        const CommandLineLogon l = parseCommandLine(c.args);
        // The trace labels any failing expectation with the case's arguments joined by spaces.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(l.user, QString::fromLatin1(c.user));
        EXPECT_EQ(l.password, QString::fromLatin1(c.password));
        EXPECT_EQ(l.database, QString::fromLatin1(c.database));
        EXPECT_EQ(l.direct, c.direct);
    }
}
