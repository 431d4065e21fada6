// Whether the program may open its windows here or must say that there is
// no display.
#include "shell/displaycheck.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace orvix;

TEST(DisplayCheck, EnvironmentAndPlatformChoice)
{
    struct Case {
        QHash<QString, QString> env;
        QStringList args;
        const char *missing; // nullptr: the program starts
    } cases[] = {
        {{}, {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{{"DISPLAY", ":0"}}, {}, nullptr},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, nullptr},
        {{{"DISPLAY", ""}}, {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        // A platform that needs no display server.
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, nullptr},
        {{{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, {}, nullptr},
        // The platform named needs what is missing, even when the other is there.
        {{{"QT_QPA_PLATFORM", "xcb"}}, {}, "DISPLAY is not set"},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {}, "DISPLAY is not set"},
        {{{"QT_QPA_PLATFORM", "wayland-egl"}, {"DISPLAY", ":0"}}, {}, "WAYLAND_DISPLAY is not set"},
        {{{"QT_QPA_PLATFORM", "xcb:dpi=96"}, {"DISPLAY", ":0"}}, {}, nullptr},
        // A list is tried in order: one that works is enough.
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, {}, nullptr},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{{"QT_QPA_PLATFORM", "xcb;offscreen"}}, {}, nullptr},
        // The command line wins over the environment.
        {{}, {"orvix", "-platform", "offscreen"}, nullptr},
        {{}, {"orvix", "--platform=minimal"}, nullptr},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {"orvix", "-platform", "xcb"}, "DISPLAY is not set"},
        // Logon arguments are not platform choices.
        {{{"DISPLAY", ":1"}}, {"orvix", "scott", "tiger", "demo"}, nullptr},
        {{},
         {"orvix", "scott", "tiger", "offscreen"},
         "neither DISPLAY nor WAYLAND_DISPLAY is set"},
    };
    for (const Case &c : cases) {
        const QString message = noDisplayMessage(
            c.args, [&](const char *name) { return c.env.value(QString::fromLatin1(name)); });
        const QString context = QStringLiteral("env %1 args %2")
                                    .arg(QStringList(c.env.keys()).join(QLatin1Char(',')),
                                         c.args.join(QLatin1Char(' ')));
        if (!c.missing) {
            EXPECT_TRUE(message.isEmpty()) << qPrintable(context) << ": " << qPrintable(message);
            continue;
        }
        EXPECT_TRUE(message.contains(QLatin1String(c.missing)))
            << qPrintable(context) << ": " << qPrintable(message);
        EXPECT_TRUE(message.startsWith(QLatin1String("orvix: no display"))) << qPrintable(message);
        EXPECT_TRUE(message.contains(QLatin1String("xvfb-run -a ./scripts/run.sh")))
            << qPrintable(message);
        EXPECT_FALSE(message.contains(QLatin1Char('\n')));
    }
}
