#include "regularfile.h"

#include <QFileInfo>

namespace RegularFile {

std::optional<Problem> open(QFile &file, const QString &name)
{
    file.close();
    file.setFileName(name);
    const QFileInfo info(name);
    if (!info.exists())
        return Problem{Problem::Missing, QString()};
    // Checked before the open, which would wait for a writer on a FIFO.
    if (!info.isFile())
        return Problem{info.isDir() ? Problem::Folder : Problem::NotRegular, QString()};
    if (!file.open(QIODevice::ReadOnly))
        return Problem{Problem::Unreadable, file.errorString()};
    if (file.isSequential()) { // replaced by something else since the look above
        file.close();
        return Problem{Problem::NotRegular, QString()};
    }
    return std::nullopt;
}

} // namespace RegularFile
