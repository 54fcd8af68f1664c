#pragma once

#include <QString>

namespace SettingsPath {

// The program's name in its settings location (the window and the command line share one file).
inline constexpr const char *AppName = "quorvane";

// The folder of the settings file: <config>/tav/quorvane/, with $XDG_CONFIG_HOME (default
// ~/.config) as <config>. Nothing is created.
QString folder();
// The full name of the settings file: <folder>/quorvane.ini.
QString fileName();
// Creates the folder with its missing parents; false when that is not possible.
bool ensureFolder();

} // namespace SettingsPath
