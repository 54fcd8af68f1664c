#include "common/filelock.h"
#include "common/replacementfile.h"

#include <filesystem>
#include <system_error>

// Without a lock that the system lets go of by itself, writers go unordered.
FileLock::FileLock(const QString &, int, Creation) {}

FileLock::~FileLock() = default;

namespace ReplacementFileSystem {

// Without a system call for it, the data is where flush() left it: with the system.
bool syncToDisk(QFileDevice &)
{
    return true;
}

Renamed rename(const QString &from, const QString &to, bool replace, QString &error)
{
    const std::filesystem::path source(from.toStdU16String());
    const std::filesystem::path target(to.toStdU16String());
    std::error_code code;
    // Without a rename that refuses an existing name, the look comes just before.
    if (!replace && std::filesystem::symlink_status(target, code).type() !=
                        std::filesystem::file_type::not_found)
        return Renamed::TargetExists;
    std::filesystem::rename(source, target, code);
    if (!code)
        return Renamed::Done;
    error = QString::fromStdString(code.message());
    return Renamed::Failed;
}

QFileDevice::Permissions allowedByUmask(QFileDevice::Permissions permissions)
{
    return permissions;
}

} // namespace ReplacementFileSystem
