#pragma once
// The main window's caption and the application's title.

#include <QString>

namespace orvix {

inline const QString ProgramTitle = QStringLiteral("Orvix");
// "Orvix : SCOTT Connected to ORCL", or "... Connected to Local Database".
QString mainCaption(const QString &user, const QString &database);
// "Orvix:SCOTT@ORCL", or "Orvix:SCOTT@Local DB".
QString applicationTitle(const QString &user, const QString &database);

} // namespace orvix
