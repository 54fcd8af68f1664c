// The FTP client library's sockets where the program does not close them itself yet: the
// library's own close stays in use.

#include "transfer/ftpcontrol.h"

namespace FtpControl {

bool available()
{
    return false;
}

void quit(qintptr, int) {}

int close(qintptr)
{
    return -1;
}

} // namespace FtpControl
