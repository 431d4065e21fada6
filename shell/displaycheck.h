#pragma once
// Whether Qt will find a screen to open windows on, judged before the
// application object exists: without one Qt aborts with a page about its
// platform plugins, so the program says what is missing instead.

#include <QString>
#include <QStringList>

#include <functional>

namespace orvix {

// Reads an environment variable; empty when unset.
using EnvironmentReader = std::function<QString(const char *name)>;
QString readEnvironment(const char *name);

// The one line to print when no display can be opened, empty when one can
// (or when the chosen platform needs none). arguments: the whole command
// line; "-platform NAME" there wins over QT_QPA_PLATFORM as it does in Qt.
QString noDisplayMessage(const QStringList &arguments,
                         const EnvironmentReader &env = readEnvironment);

} // namespace orvix
