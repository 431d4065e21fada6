#include "shell/commandline.h"

namespace orvix {

bool isClientLibraryParameter(const QString &parameter)
{
    const QString lower = parameter.toLower();
    return lower.contains(QLatin1String("ocidll=")) ||
           lower.startsWith(QLatin1String("oraclehome="));
}

CommandLineLogon parseCommandLine(const QStringList &parameters)
{
    // Client-library options may stand anywhere; they never count as user
    // name, password or database.
    QStringList logon;
    for (const QString &p : parameters)
        if (!isClientLibraryParameter(p))
            logon << p;
    CommandLineLogon result;
    if (logon.size() > 0)
        result.user = logon[0];
    if (logon.size() > 1)
        result.password = logon[1];
    if (logon.size() > 2)
        result.database = logon[2];
    result.direct = logon.size() >= 3;
    return result;
}

} // namespace orvix
