#pragma once

// The raw TCP transport of the send thread. It lives on the send thread and runs each phase of a
// request (command, file) on a connection of its own, inside a local event loop that ends when
// that connection has closed.

#include "sendtypes.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>

class QEventLoop;
class QTcpSocket;

class TcpTransport : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<void(qint64 fileSize, qint64 sent)> progress;
        std::function<void(int code)> result;
    };

    // breakSend is the thread's cancel flag: set by another thread, read and cleared here.
    TcpTransport(std::atomic_bool &breakSend, Hooks hooks, QObject *parent = nullptr);
    ~TcpTransport() override;

    // Command phase: ESC t, a pause of escTimeOutMs, the command, a close by us.
    // Answers false when the phase failed (code 1 reported), so the file phase is pointless.
    bool runCommandPhase(const QString &address, quint16 port, const QByteArray &command,
                         int escTimeOutMs);
    // File phase: the file in chunks of TcpChunkSize, one chunk queued at a time, one progress
    // report per chunk, then code 0 and a close by us.
    void runFilePhase(const QString &address, quint16 port, const QString &fileName);

    // Safe from any thread: close the running connection at once (when the cancel flag is set),
    // or also end the running phase for good (shutdown).
    void requestAbort();
    void requestShutdown();

private:
    enum class PhaseEnd
    {
        Running,
        Completed,
        Failed,
        Cancelled
    };

    void startPhase(TtavSendState state, const QString &address, quint16 port);
    PhaseEnd runLoop();
    void onConnected();
    void onAllSent();
    void onClosed();
    void onPauseOver();
    void pumpFile();
    void sendNextChunk();
    void finishCompleted();
    void fail();
    bool isConnectionOpen() const;

    std::atomic_bool &FBreakSend;
    Hooks FHooks;
    QTcpSocket *FSocket = nullptr; // created on first use and kept between phases
    QEventLoop *FLoop = nullptr;   // the running phase's loop, if any
    QTimer FPause;

    TtavSendState FSendState = tssCommand;
    PhaseEnd FEnd = PhaseEnd::Running;
    bool FConnected = false;
    bool TransferDone = false;
    bool FPumping = false;
    quint64 FPhaseSerial = 0;
    static constexpr int ChunksPerTurn = 256;
    QByteArray FIPBuffer;
    QFile FFileStream;
    qint64 FFileSize = 0;
    QByteArray FChunk;
};
