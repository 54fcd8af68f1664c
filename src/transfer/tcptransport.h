#pragma once

// The raw TCP transport. It lives on the send thread and runs each phase of a request (command,
// file) on a connection of its own, inside a local event loop that ends when that connection
// has closed. Command phase: ESC t, a pause of ESCtTimeOut, the command, a close by us. File
// phase: the file in chunks of TcpChunkSize, one chunk queued at a time, one progress report per
// chunk, then code 0 and a close by us. A phase is over only once the printer's side has
// acknowledged every byte of it: the sending side is shut down and the acknowledgements are
// waited for; the last progress report (the whole file) and code 0 come only then. A connection
// attempt that is not answered within ConnectTimeOut, and a printer that takes no data for
// StallTimeOut, end the request with 1. A failed or cancelled phase resets its connection, so
// that what the system still holds for the printer is dropped instead of sent.

#include "tcpdelivery.h"
#include "transport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class QEventLoop;
class QTcpSocket;

class TcpTransport : public QObject, public Transport
{
    Q_OBJECT

public:
    explicit TcpTransport(QObject *parent = nullptr);
    ~TcpTransport() override;

    void run(const SendProperties &request, TransferContext &context) override;
    // Safe from any thread: closes the running connection once the request is cancelled.
    void abort() override;

private:
    enum class PhaseEnd
    {
        Running,
        Completed,
        Failed,
        Cancelled
    };

    PhaseEnd runPhase(TtavSendState state);
    void onConnected();
    void onBytesWritten();
    void noteWritten();
    void onAllSent();
    void onClosed();
    void onPauseOver();
    void queue(const QByteArray &bytes);
    void checkStall();
    void pumpFile();
    void sendNextChunk();
    bool deliverAll();
    void finishCompleted();
    void fail(const QString &cause, bool unreachable = false);
    void abortConnection();
    void closeConnection();
    void releaseDelivery();
    std::optional<qint64> takenOnConnection() const;
    bool isConnectionOpen() const;
    QString target() const;
    QString closedCause() const;

    TransferContext *FContext = nullptr; // the running request's, on this thread only
    SendProperties FRequest;
    quint16 FPort = 0;
    QTcpSocket *FSocket = nullptr; // created on first use and kept between phases
    QEventLoop *FLoop = nullptr;   // the running phase's loop, if any
    QTimer FPause;
    QDeadlineTimer FPauseEnd;
    QTimer FConnectTimer;
    std::unique_ptr<TcpDelivery> FDelivery; // the running phase's connection, once connected
    qint64 FQueued = 0;                     // bytes handed to the socket on that connection
    qint64 FWrittenToSystem = 0;            // of them, those the system took
    // The printer's progress is watched by a periodic look at a count of write confirmations:
    // restarting a timer for every chunk would cost more than sending it.
    QTimer FStallTimer;
    QElapsedTimer FSinceProgress;
    quint64 FWrites = 0;
    quint64 FWritesSeen = 0;

    TtavSendState FSendState = tssCommand;
    PhaseEnd FEnd = PhaseEnd::Running;
    bool FConnected = false;
    bool FFilePhase = false;
    bool TransferDone = false;
    bool FPumping = false;
    quint64 FPhaseSerial = 0;
    static constexpr int ChunksPerTurn = 256;
    QByteArray FIPBuffer;
    QFile FFileStream;
    qint64 FFileSize = 0;
    qint64 FFileSent = 0;
    QByteArray FChunk;
};
