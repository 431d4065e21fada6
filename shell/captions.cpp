#include "shell/captions.h"

namespace orvix {

QString mainCaption(const QString &user, const QString &database)
{
    QString caption = ProgramTitle + QStringLiteral(" : ") + user.toUpper() +
                      QStringLiteral(" Connected to ") + database.toUpper();
    if (database.isEmpty())
        caption += QStringLiteral("Local Database");
    return caption;
}

QString applicationTitle(const QString &user, const QString &database)
{
    return ProgramTitle + QLatin1Char(':') + user.toUpper() + QLatin1Char('@') +
           (database.isEmpty() ? QStringLiteral("Local DB") : database.toUpper());
}

} // namespace orvix
