#pragma once

// Files that the program reads whole or streams (firmware files, the settings file) must be
// regular files: a FIFO would block the open for ever, a device such as /dev/zero never ends.
// A symbolic link to a regular file is fine.

#include <QFile>
#include <QString>

#include <optional>

namespace RegularFile {

// Why a file cannot be read; the caller words it (Texts::whyNotReadable).
struct Problem
{
    enum Kind
    {
        Missing,    // there is no such file
        Folder,     // a folder, not a file
        NotRegular, // a FIFO, a device, a socket
        Unreadable  // the system refused to open it: systemText says why
    };
    Kind kind;
    QString systemText;
};

// Opens name for reading when it is a readable regular file. Otherwise the file stays closed and
// the answer is why.
std::optional<Problem> open(QFile &file, const QString &name);

} // namespace RegularFile
