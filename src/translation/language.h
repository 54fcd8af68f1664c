#pragma once

// The language in use: its code ("de", "fr", or a locale code such as "de_DE") is chosen at
// start-up from the settings file, else from the system, and written back when the main window
// closes.

#include <QString>

#include <optional>

namespace Language {

// A language code as it may name a catalogue's folder: letters, digits, "_", "-" and "@", once a
// codeset (".UTF-8", before any "@modifier") is dropped. Anything else (a "/", a "..", a blank)
// gives nothing, and such a code is ignored wherever it comes from.
std::optional<QString> validCode(const QString &code);

QString currentLanguage();
void setCurrentLanguage(const QString &code);

// The code of the system's language: from LANG (without its encoding or modifier), else the
// system locale.
QString systemLanguage();

// The language of a command-line program, in gettext's order: the first entry of the list in
// LANGUAGE that has a catalogue (the first entry when none has), unless the locale of messages is
// C or POSIX; the locale from LC_ALL, LC_MESSAGES, LANG. "C" stands for the program's own
// English texts.
QString gettextLanguage();

// The start-up choice: the stored language (the settings' "AppLanguage") when it is a valid
// code, else the system's.
QString startupLanguage(const QString &stored);

} // namespace Language
