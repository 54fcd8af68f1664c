#pragma once

// The file of a request, as every transport opens and reads it: a readable regular file whose
// size is measured once, when it is opened. A file that ends before that size is a failure;
// bytes beyond it (a file that grows meanwhile) are not sent.

#include <QFile>
#include <QString>

#include <optional>

namespace SendFile {

// Opens the file; nothing when it is open, else the cause of the failure to report.
std::optional<QString> open(QFile &file, const QString &name);
// The cause to report when the file cannot be read.
QString readErrorCause(const QString &name, const QString &why);
// The cause to report when the file ended before the size measured at its opening.
QString endedEarlyCause(const QString &name);

} // namespace SendFile
