/*
 * Builds the translated causes that transports report about a request's file, naming the file with
 * the platform's separators. open passes a RegularFile::open failure through readErrorCause and
 * returns nothing on success.
 */
#include "sendfile.h"

#include "common/regularfile.h"
#include "translation/filetexts.h"
#include "translation/tr.h"

#include <QDir>

namespace SendFile {

std::optional<QString> open(QFile &file, const QString &name)
{
    if (const auto problem = RegularFile::open(file, name))
        return readErrorCause(name, Texts::whyNotReadable(*problem));
    return std::nullopt;
}

QString readErrorCause(const QString &name, const QString &why)
{
    return Texts::tr("cannot read %1: %2").arg(QDir::toNativeSeparators(name), why);
}

QString endedEarlyCause(const QString &name)
{
    return Texts::tr("%1 became shorter while it was being sent")
        .arg(QDir::toNativeSeparators(name));
}

} // namespace SendFile
