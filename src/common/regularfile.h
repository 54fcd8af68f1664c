#pragma once

// Files that the program reads whole or streams (firmware files, the settings file) must be
// regular files: a FIFO would block the open for ever, a device such as /dev/zero never ends.
// A symbolic link to a regular file is fine.

#include <QFile>
#include <QString>

#include <optional>

namespace RegularFile {

// Opens name for reading when it is a readable regular file. Otherwise the file stays closed and
// the answer is why, in the user's language ("not a regular file", "Permission denied", ...).
std::optional<QString> open(QFile &file, const QString &name);

} // namespace RegularFile
