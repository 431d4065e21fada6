#pragma once
// The command line: the logon it names and the client-library options it may
// carry.

#include <QString>
#include <QStringList>

namespace orvix {

struct CommandLineLogon {
    QString user;
    QString password;
    QString database;
    // Three logon parameters were given: log on without the dialog first.
    bool direct = false;
};

// True for parameters that configure the client library ("ocidll=...",
// "oraclehome=...") rather than name a logon.
bool isClientLibraryParameter(const QString &parameter);
// parameters: the command line without the program name.
CommandLineLogon parseCommandLine(const QStringList &parameters);

} // namespace orvix
