#include "common/replacementfile.h"

#include <cerrno>
#include <unistd.h>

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

} // namespace ReplacementFileSystem
