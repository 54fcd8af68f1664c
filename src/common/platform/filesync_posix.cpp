#include "common/filelock.h"
#include "common/replacementfile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::FileLock(const QString &lockFileName, int waitMs, Creation creation)
{
    int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    if (creation == Creation::Create)
        flags |= O_CREAT;
    do {
        FHandle = ::open(QFile::encodeName(lockFileName).constData(), flags, 0600);
    } while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0)
        return; // NoLock: for a writer, the write that follows says why the folder takes none
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::flock(FHandle, LOCK_EX | LOCK_NB) == 0) {
            FState = State::Locked;
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return; // NoLock: a file system without locks
        if (deadline.hasExpired()) {
            FState = State::TimedOut;
            return;
        }
        QThread::msleep(10);
    }
}

FileLock::~FileLock()
{
    if (FHandle >= 0)
        ::close(FHandle); // lets go of the lock
}

namespace ReplacementFileSystem {

bool syncToDisk(QFileDevice &file)
{
    int result;
    do {
        result = ::fsync(file.handle());
    } while (result != 0 && errno == EINTR);
    // A file system that cannot sync (EINVAL: a special one) still holds the data.
    return result == 0 || errno == EINVAL;
}

Renamed rename(const QString &from, const QString &to, bool replace, QString &error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (replace) {
        if (::rename(source.constData(), target.constData()) == 0)
            return Renamed::Done;
        error = QString::fromLocal8Bit(std::strerror(errno));
        return Renamed::Failed;
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return Renamed::Done;
    if (errno == EEXIST)
        return Renamed::TargetExists;
    if (errno != EINVAL && errno != ENOSYS) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return Renamed::Failed;
    }
#endif
    // Where the file system has no such rename: a link fails on an existing name just as well.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return Renamed::Done;
    }
    if (errno == EEXIST)
        return Renamed::TargetExists;
    error = QString::fromLocal8Bit(std::strerror(errno));
    return Renamed::Failed;
}

QFileDevice::Permissions allowedByUmask(QFileDevice::Permissions permissions)
{
    // Read where the system shows it: setting it to read it back would change it for the
    // program's other threads meanwhile.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
            }
        }
    }
    QFileDevice::Permissions allowed = permissions;
    const std::pair<mode_t, QFileDevice::Permission> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner},  {S_IWUSR, QFileDevice::WriteOwner},
        {S_IXUSR, QFileDevice::ExeOwner},   {S_IRGRP, QFileDevice::ReadGroup},
        {S_IWGRP, QFileDevice::WriteGroup}, {S_IXGRP, QFileDevice::ExeGroup},
        {S_IROTH, QFileDevice::ReadOther},  {S_IWOTH, QFileDevice::WriteOther},
        {S_IXOTH, QFileDevice::ExeOther}};
    for (const auto &[bit, permission] : bits) {
        if (mask & bit)
            allowed &= ~QFileDevice::Permissions(permission);
    }
    return allowed;
}

} // namespace ReplacementFileSystem
