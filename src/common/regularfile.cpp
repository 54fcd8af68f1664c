#include "regularfile.h"

#include "translation/tr.h"

#include <QFileInfo>

namespace RegularFile {

std::optional<QString> open(QFile &file, const QString &name)
{
    file.close();
    file.setFileName(name);
    const QFileInfo info(name);
    if (!info.exists())
        return Texts::tr("no such file");
    // Checked before the open, which would wait for a writer on a FIFO.
    if (!info.isFile())
        return info.isDir() ? Texts::tr("a folder, not a file") : Texts::tr("not a regular file");
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    if (file.isSequential()) { // replaced by something else since the look above
        file.close();
        return Texts::tr("not a regular file");
    }
    return std::nullopt;
}

} // namespace RegularFile
