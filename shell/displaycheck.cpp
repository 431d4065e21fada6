#include "shell/displaycheck.h"

namespace orvix {

QString readEnvironment(const char *name)
{
    return qEnvironmentVariable(name);
}

namespace {

// The platform named on the command line, or nothing.
QString platformArgument(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if ((a == QLatin1String("-platform") || a == QLatin1String("--platform")) &&
            i + 1 < arguments.size())
            return arguments[i + 1];
        for (const QLatin1String prefix :
             {QLatin1String("-platform="), QLatin1String("--platform=")})
            if (a.startsWith(prefix))
                return a.mid(prefix.size());
    }
    return {};
}

} // namespace

QString noDisplayMessage(const QStringList &arguments, const EnvironmentReader &env)
{
    const bool x11 = !env("DISPLAY").isEmpty();
    const bool wayland = !env("WAYLAND_DISPLAY").isEmpty();
    QString chosen = platformArgument(arguments);
    if (chosen.isEmpty())
        chosen = env("QT_QPA_PLATFORM");

    // A list of platforms ("wayland;xcb") is tried in order; options follow
    // a colon ("xcb:foo=bar").
    QStringList needed;
    for (const QString &entry : chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        if (name.isEmpty())
            continue;
        if (name == QLatin1String("xcb")) {
            if (x11)
                return {};
            needed << QStringLiteral("DISPLAY");
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (wayland)
                return {};
            needed << QStringLiteral("WAYLAND_DISPLAY");
        } else {
            // offscreen, minimal, vnc, eglfs, linuxfb ...: no display server.
            return {};
        }
    }
    if (needed.isEmpty()) {
        // Qt's own choice: X11 or Wayland, whichever the session offers.
        if (x11 || wayland)
            return {};
        needed << QStringLiteral("DISPLAY") << QStringLiteral("WAYLAND_DISPLAY");
    }
    needed.removeDuplicates();
    const QString what = needed.size() == 1
                             ? needed[0] + QStringLiteral(" is not set")
                             : QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    return QStringLiteral("orvix: no display (%1); to run without a screen use Xvfb, "
                          "e.g. xvfb-run -a ./scripts/run.sh")
        .arg(what);
}

} // namespace orvix
