/*
 * Builds the settings location from the system's generic config folder. folder() always ends in a
 * slash, and fileName() and ensureFolder() both build on it.
 */
#include "settingspath.h"

#include <QDir>
#include <QStandardPaths>

namespace SettingsPath {

QString folder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir::cleanPath(config + QStringLiteral("/tav/") + QLatin1String(AppName)) +
           QLatin1Char('/');
}

QString fileName()
{
    return folder() + QLatin1String(AppName) + QStringLiteral(".ini");
}

bool ensureFolder()
{
    return QDir().mkpath(folder());
}

} // namespace SettingsPath
