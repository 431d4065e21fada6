#pragma once
// The program's icons: toolbar buttons show the freedesktop icons of the
// desktop's theme, or our own drawings where no theme has them.

#include <QIcon>
#include <QString>

namespace orvix {

// The theme installed with the program, used when the session names none.
inline const QString InstalledIconTheme = QStringLiteral("Adwaita");

// Outside a desktop session Qt names no icon theme (or only "hicolor") and
// may not even search the system's icon folders: add those folders and use
// the installed theme. A desktop's own theme is kept.
void chooseIconTheme();

// The freedesktop icon name of a toolbar button, by the button's
// objectName; empty for an unknown button.
QString toolbarIconName(const QString &button);

// The button's icon from the theme, else our drawing of the same name.
QIcon toolbarIcon(const QString &button);

// The program's own icon (window icon, desktop menu).
QIcon applicationIcon();

} // namespace orvix
