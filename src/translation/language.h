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

// The language of a command-line program, in gettext's order: the first entry of the list in
// LANGUAGE that has a catalogue (the first entry when none has), unless the locale of messages is
// C or POSIX; the locale from LC_ALL, LC_MESSAGES, LANG. "C" stands for the program's own
// English texts.
QString gettextLanguage();

// The start-up choice: the stored language (the settings' "AppLanguage"), else the system's.
QString startupLanguage(const QString &stored);

} // namespace Language
