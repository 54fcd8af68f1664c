#include "common/replacementfile.h"

namespace ReplacementFileSystem {

// Without a system call for it, the data is where flush() left it: with the system.
bool syncToDisk(QFileDevice &)
{
    return true;
}

} // namespace ReplacementFileSystem
