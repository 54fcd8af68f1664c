// The delivery watch of a Unix system. Linux tells how much of what was written the peer has not
// acknowledged yet (SIOCOUTQ); where a system does not, the watch waits for the printer to close
// the connection in order after the end of the data, which a printer reading to the end does.

#include "transfer/tcpdelivery.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/sockios.h>
#endif

namespace {

constexpr int LookEveryMs = 2; // acknowledgements raise no event: they are looked at this often

} // namespace

TcpDelivery::TcpDelivery(qintptr socket)
{
    if (socket >= 0)
        FSocket = ::fcntl(int(socket), F_DUPFD_CLOEXEC, 0);
}

TcpDelivery::~TcpDelivery()
{
    release();
}

std::optional<qint64> TcpDelivery::unacknowledged() const
{
#ifdef SIOCOUTQ
    int queued = 0;
    if (FSocket >= 0 && ::ioctl(FSocket, SIOCOUTQ, &queued) == 0) {
        // The end of the data takes one place in the count until the printer acknowledges it.
        return qMax<qint64>(0, qint64(queued) - (FShutDown && queued > 0 ? 1 : 0));
    }
#endif
    return std::nullopt;
}

TcpDelivery::End TcpDelivery::finishSending(qint64 stallMs, const std::function<bool()> &cancelled)
{
    if (FSocket < 0)
        return End::Unknown;
    // What the printer has acknowledged counts first: a printer that took every byte and then
    // resets the connection (it restarts to install) has the file.
    const auto acknowledgedAll = [this] {
        return unacknowledged() == 0;
    };
    const auto broken = [this](int error) {
        FError = QString::fromLocal8Bit(std::strerror(error));
        return End::Broken;
    };
    if (::shutdown(FSocket, SHUT_WR) != 0)
        return acknowledgedAll() ? End::Acknowledged : broken(errno);
    FShutDown = true;
    const bool counted = unacknowledged().has_value();
    std::optional<qint64> last;
    QDeadlineTimer stall(stallMs);
    bool peerClosed = false;
    for (;;) {
        // Every byte of the data; the printer's stack may acknowledge its end (the FIN) only
        // later, with its own answer.
        const std::optional<qint64> queued = unacknowledged();
        if (queued == 0 || (!counted && peerClosed)) {
            dropReceived();
            return End::Acknowledged;
        }
        if (cancelled())
            return End::Cancelled;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(FSocket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0)
            return acknowledgedAll() ? End::Acknowledged : broken(error);
        if (counted && last != queued) {
            last = queued;
            stall.setRemainingTime(stallMs);
        }
        // Without a count only the printer's close tells: silence is not a failure then.
        if (stall.hasExpired())
            return counted ? End::Stalled : End::Unknown;
        // The printer's bytes (it sends none we need) are read and dropped; its close is seen
        // as the end of them. After its close only the count is looked at.
        if (peerClosed) {
            ::usleep(LookEveryMs * 1000);
            continue;
        }
        pollfd fd{FSocket, POLLIN, 0};
        if (::poll(&fd, 1, LookEveryMs) > 0 && (fd.revents & POLLIN)) {
            char scratch[4096];
            const ssize_t n = ::recv(FSocket, scratch, sizeof scratch, MSG_DONTWAIT);
            if (n == 0)
                peerClosed = true;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return acknowledgedAll() ? End::Acknowledged : broken(errno);
        }
    }
}

void TcpDelivery::dropReceived()
{
    // Bytes of the printer's left unread would turn the close into a reset.
    char scratch[4096];
    while (::recv(FSocket, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
    }
}

void TcpDelivery::resetOnClose()
{
    if (FSocket < 0)
        return;
    const linger reset{1, 0};
    ::setsockopt(FSocket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

void TcpDelivery::release()
{
    if (FSocket >= 0)
        ::close(FSocket);
    FSocket = -1;
}
