#include "shell/icons.h"

#include <QStandardPaths>

namespace orvix {

void chooseIconTheme()
{
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList dataIcons = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                            QStringLiteral("icons"),
                                                            QStandardPaths::LocateDirectory);
    bool added = false;
    for (const QString &dir : dataIcons) {
        if (!paths.contains(dir)) {
            paths << dir;
            added = true;
        }
    }
    if (added)
        QIcon::setThemeSearchPaths(paths);
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(InstalledIconTheme);
}

QString toolbarIconName(const QString &button)
{
    static const struct {
        const char *button, *icon;
    } names[] = {
        {"ToolButton6", "dialog-information"}, // Tips
        {"BitBtn5", "system-file-manager"}, // Explore: schema browser
        {"ToolButton8", "preferences-system"}, // Build: object editor
        {"bitbtn1", "text-x-script"}, // Text: SQL window
        {"ToolButton10", "x-office-drawing"}, // Visual: query writer
        {"ToolButton11", "x-office-spreadsheet"}, // 1->Many: master / detail
        {"ToolButton12", "accessories-text-editor"}, // Notes
        {"ToolButton13", "system-run"}, // Tuning
        {"ToolButton14", "x-office-presentation"}, // Graphs
        {"ToolButton15", "edit-find"}, // Search the database
        {"ToolButton16", "media-floppy"}, // Backup
        {"DescButton", "document-properties"}, // Desc
        {"PrivButton", "dialog-password"}, // Privs
        {"CompButton", "edit-copy"}, // Comp: schema comparison
        {"AlertButton", "mail-send-receive"}, // Alerts
        {"ToolButton1", "utilities-terminal"}, // SQL+
    };
    for (const auto &n : names)
        if (button == QLatin1String(n.button))
            return QString::fromLatin1(n.icon);
    return {};
}

QIcon toolbarIcon(const QString &button)
{
    const QString name = toolbarIconName(button);
    if (name.isEmpty())
        return {};
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/orvix/icons/%1.svg").arg(name)));
}

QIcon applicationIcon()
{
    return QIcon(QStringLiteral(":/orvix/icons/orvix.svg"));
}

} // namespace orvix
