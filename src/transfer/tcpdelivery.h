#pragma once

// What the printer's end of a raw TCP connection has taken. A socket library counts the bytes
// that the system accepted; the printer has them only once its TCP stack has acknowledged them.
// A delivery watch holds its own reference to a connected socket, so that the count can still be
// read after the connection broke off (and the socket library closed its own), and offers the
// two ends a socket library lacks: waiting until every byte is acknowledged, and a close that
// drops what the system still holds for the printer (a reset). One implementation per system in
// platform/: the acknowledgement count where the system tells it, else the printer's own close.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class TcpDelivery
{
public:
    enum class End
    {
        Acknowledged, // the printer's side has every byte (or, where the system cannot tell,
                      // closed the connection in order after reading them)
        Unknown,      // this system cannot tell: the bytes were accepted, no more is known
        Broken,       // the connection broke off (a reset, an error)
        Stalled,      // nothing more was acknowledged for the stall time
        Cancelled,    // the request was cancelled meanwhile
    };

    // Watches the connected socket descriptor; nothing is watched when it is not valid.
    explicit TcpDelivery(qintptr socket);
    ~TcpDelivery();
    TcpDelivery(const TcpDelivery &) = delete;
    TcpDelivery &operator=(const TcpDelivery &) = delete;

    // Bytes written to the connection that the printer has not acknowledged; nothing when this
    // system cannot tell.
    std::optional<qint64> unacknowledged() const;
    // Shuts the sending side down, then waits until every byte is acknowledged, the connection
    // breaks off, nothing moves for stallMs, or cancelled() answers true (asked every few
    // milliseconds). Every byte acknowledged wins over a break or a cancel seen with it. Blocks
    // the calling thread.
    End finishSending(qint64 stallMs, const std::function<bool()> &cancelled);
    // Why the connection broke off, in the system's words, after Broken.
    QString errorString() const { return FError; }
    // The last close of the connection will reset it: what the system holds for the printer
    // is dropped instead of sent.
    void resetOnClose();
    // Lets go of the connection; the socket library's own close then ends it.
    void release();

private:
    void dropReceived();

    int FSocket = -1;
    bool FShutDown = false; // the end of the data (a FIN) is queued and counts as one byte
    QString FError;
};
