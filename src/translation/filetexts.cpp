/*
 * Turns a RegularFile problem into words in the user's language: fixed texts for three kinds, the
 * system's own text for the rest.
 */
#include "filetexts.h"

#include "tr.h"

namespace Texts {

QString whyNotReadable(const RegularFile::Problem &problem)
{
    switch (problem.kind) {
    case RegularFile::Problem::Missing:
        return tr("no such file");
    case RegularFile::Problem::Folder:
        return tr("a folder, not a file");
    case RegularFile::Problem::NotRegular:
        return tr("not a regular file");
    case RegularFile::Problem::Unreadable:
        // Unreadable has no fixed text; the system's words are returned untranslated.
        break;
    }
    return problem.systemText;
}

} // namespace Texts
