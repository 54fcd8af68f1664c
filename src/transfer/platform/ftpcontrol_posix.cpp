// The FTP client library's sockets on a Unix system.

#include "transfer/ftpcontrol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace FtpControl {

bool available()
{
    return true;
}

void quit(qintptr socket, int timeoutMs)
{
    static constexpr char Quit[] = "QUIT\r\n";
    if (::send(int(socket), Quit, sizeof Quit - 1, MSG_NOSIGNAL | MSG_DONTWAIT) !=
        ssize_t(sizeof Quit - 1))
        return;
    // The answer (221) is read and dropped; the server may also just close.
    pollfd fd{int(socket), POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) > 0) {
        char answer[512];
        (void)::recv(int(socket), answer, sizeof answer, MSG_DONTWAIT);
    }
}

int close(qintptr socket)
{
    return ::close(int(socket));
}

} // namespace FtpControl
