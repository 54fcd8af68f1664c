#pragma once

// The catalogue in use and where catalogues lie. The catalogue of a language code C is
// FOLDER/C/LC_MESSAGES/default.mo, FOLDER being "locale" beside the executable, then the
// installed data folder (share/quorvane/locale, reached from the executable's folder: usually
// ../share/quorvane/locale); when no folder holds C, the first two characters of C are tried
// ("de" for "de_DE").
//
// Lookups may come from any thread: the catalogue is immutable and replaced as a whole.

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace Translation {

// The folders searched, in order. Tests set their own; an empty list restores the defaults.
QStringList catalogueFolders();
void setCatalogueFolders(const QStringList &folders);

// The catalogue file used for a code (with the two-character fallback), or an empty string.
QString catalogueFile(const QString &code);
// Whether a catalogue exists for exactly this code (what the Language menu offers).
bool hasCatalogue(const QString &code);

struct Selection
{
    bool translated = false; // a catalogue is in use
    QString file;            // the catalogue file found for the code (empty: none)
    QString problem;         // why a catalogue that exists is not used (empty: none)
};

// Uses the catalogue of code from now on; without a usable one the texts are English.
Selection select(const QString &code);

// The translation of an English text in the catalogue in use, or the text itself.
QString lookup(const char *english);

// Makes Qt's own lookups (QObject::tr) answer from the catalogue in use. Once per application.
void installTranslator(QCoreApplication &application);

} // namespace Translation
