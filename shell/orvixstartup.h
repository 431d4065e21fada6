#pragma once
// Program start: creates the global forms in their order, logs on and runs
// the event loop.

#include <QStringList>

#include <functional>

class QApplication;
class TMF;

namespace orvix {

// arguments: the command line without the program name. Returns the exit
// code; 1 when no logon succeeded. provideWindows lets the window libraries
// above the shell make their commands work before the logon opens the
// start-up window.
int runOrvix(QApplication &app, const QStringList &arguments,
             const std::function<void(TMF &)> &provideWindows = {});

} // namespace orvix
