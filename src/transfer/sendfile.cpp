#include "sendfile.h"

#include "common/regularfile.h"
#include "translation/tr.h"

#include <QDir>

namespace SendFile {

std::optional<QString> open(QFile &file, const QString &name)
{
    if (const auto problem = RegularFile::open(file, name))
        return Texts::tr("The file %1 cannot be read: %2.")
            .arg(QDir::toNativeSeparators(name), *problem);
    return std::nullopt;
}

QString endedEarlyCause(const QString &name)
{
    return Texts::tr("The file %1 became shorter while it was being sent.")
        .arg(QDir::toNativeSeparators(name));
}

} // namespace SendFile
