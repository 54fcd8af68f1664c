#pragma once

// The language in use: its code ("de", "fr", or a locale code such as "de_DE") is chosen at
// start-up from the settings file, else from the system, and written back when the main window
// closes.

#include <QString>

namespace Language {

QString currentLanguage();
void setCurrentLanguage(const QString &code);

// The code of the system's language: from LANG (without its encoding), else the system locale.
QString systemLanguage();

// The start-up choice: the stored "AppLanguage" of section "Global", else the system's.
QString startupLanguage(const QString &settingsFile);

} // namespace Language
