#include "tcptransport.h"

#include <QEventLoop>
#include <QTcpSocket>

TcpTransport::TcpTransport(std::atomic_bool &breakSend, Hooks hooks, QObject *parent)
    : QObject(parent)
    , FBreakSend(breakSend)
    , FHooks(std::move(hooks))
{
    FPause.setSingleShot(true);
    connect(&FPause, &QTimer::timeout, this, &TcpTransport::onPauseOver);
    FChunk.resize(TcpChunkSize);
}

TcpTransport::~TcpTransport() = default;

bool TcpTransport::runCommandPhase(const QString &address, quint16 port, const QByteArray &command,
                                   int escTimeOutMs)
{
    FIPBuffer = command;
    FPause.setInterval(qMax(0, escTimeOutMs));
    startPhase(tssCommand, address, port);
    return runLoop() != PhaseEnd::Failed;
}

void TcpTransport::runFilePhase(const QString &address, quint16 port, const QString &fileName)
{
    FFileStream.setFileName(fileName);
    if (!FFileStream.open(QIODevice::ReadOnly)) {
        // Nothing can be sent; no connection is made.
        FHooks.result(SendResult::Failed);
        return;
    }
    FFileSize = FFileStream.size();
    startPhase(tssFile, address, port);
    runLoop();
    FFileStream.close();
}

void TcpTransport::requestAbort()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FBreakSend.load() && isConnectionOpen())
                FSocket->abort();
        },
        Qt::QueuedConnection);
}

void TcpTransport::requestShutdown()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            FPause.stop();
            if (isConnectionOpen())
                FSocket->abort();
            if (FLoop)
                FLoop->quit();
        },
        Qt::QueuedConnection);
}

void TcpTransport::startPhase(TtavSendState state, const QString &address, quint16 port)
{
    if (!FSocket) {
        FSocket = new QTcpSocket(this);
        connect(FSocket, &QTcpSocket::connected, this, &TcpTransport::onConnected);
        connect(FSocket, &QTcpSocket::bytesWritten, this, [this] {
            if (FSocket->bytesToWrite() == 0)
                onAllSent();
        });
        connect(FSocket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
            if (s == QAbstractSocket::UnconnectedState)
                onClosed();
        });
        connect(FSocket, &QTcpSocket::errorOccurred, this, [this] {
            if (FSocket->state() == QAbstractSocket::UnconnectedState)
                onClosed();
        });
    }
    if (FSocket->state() != QAbstractSocket::UnconnectedState)
        FSocket->abort();
    ++FPhaseSerial;
    FSendState = state;
    FEnd = PhaseEnd::Running;
    FConnected = false;
    TransferDone = false;
    FSocket->connectToHost(address, port);
}

TcpTransport::PhaseEnd TcpTransport::runLoop()
{
    // The connection may already have failed inside connectToHost().
    if (FEnd == PhaseEnd::Running) {
        QEventLoop loop;
        FLoop = &loop;
        loop.exec();
        FLoop = nullptr;
    }
    return FEnd;
}

bool TcpTransport::isConnectionOpen() const
{
    return FSocket && FSocket->state() != QAbstractSocket::UnconnectedState;
}

void TcpTransport::onConnected()
{
    FConnected = true;
    if (FBreakSend.load()) {
        FSocket->abort();
        return;
    }
    if (FSendState == tssCommand) {
        FSendState = tssEscSend;
        FSocket->write(EscT);
    } else {
        pumpFile();
    }
}

void TcpTransport::onAllSent()
{
    if (FEnd != PhaseEnd::Running)
        return;
    if (FBreakSend.load()) {
        FSocket->abort();
        return;
    }
    switch (FSendState) {
    case tssEscSend:
        // ESC t is out: pause, then the command.
        FSendState = tssCommand;
        FPause.start();
        break;
    case tssCommand:
        if (TransferDone) {
            TransferDone = false;
            FEnd = PhaseEnd::Completed;
            FSocket->disconnectFromHost();
        }
        break;
    case tssFile:
        pumpFile();
        break;
    }
}

void TcpTransport::onPauseOver()
{
    if (FEnd != PhaseEnd::Running || !isConnectionOpen())
        return;
    if (FBreakSend.load()) {
        FSocket->abort();
        return;
    }
    TransferDone = true;
    if (FIPBuffer.isEmpty())
        onAllSent();
    else
        FSocket->write(FIPBuffer);
}

void TcpTransport::pumpFile()
{
    // Called when the previous chunk has gone out completely. As long as the socket takes each
    // chunk at once, the next one follows here without a trip through the event loop; when the
    // socket keeps data back, its data-sent event calls again. Our own flush() may report that
    // event from inside this loop: FPumping keeps it from nesting.
    if (FPumping || FSendState != tssFile || !FConnected)
        return;
    FPumping = true;
    int turnsBeforeYield = ChunksPerTurn;
    while (FEnd == PhaseEnd::Running && FSocket->bytesToWrite() == 0) {
        if (FBreakSend.load()) {
            FSocket->abort();
            break;
        }
        if (TransferDone) {
            finishCompleted();
            break;
        }
        if (--turnsBeforeYield == 0) {
            // Give queued requests (abort, shutdown) their turn, then go on.
            QMetaObject::invokeMethod(
                this,
                [this, phase = FPhaseSerial] {
                    if (phase == FPhaseSerial)
                        pumpFile();
                },
                Qt::QueuedConnection);
            break;
        }
        sendNextChunk();
        if (FEnd == PhaseEnd::Running && FSocket->bytesToWrite() > 0)
            FSocket->flush();
    }
    FPumping = false;
}

void TcpTransport::sendNextChunk()
{
    const qint64 n = FFileStream.read(FChunk.data(), TcpChunkSize);
    if (n < 0) {
        fail();
        return;
    }
    if (n > 0) {
        if (FSocket->write(FChunk.constData(), n) != n) {
            fail();
            return;
        }
        FHooks.progress(FFileSize, FFileStream.pos());
    }
    if (n < TcpChunkSize)
        TransferDone = true;
    // Nothing was queued, so no data-sent event follows: the end is dealt with at once.
    if (n == 0)
        finishCompleted();
}

void TcpTransport::finishCompleted()
{
    TransferDone = false;
    FEnd = PhaseEnd::Completed;
    FHooks.result(SendResult::Done);
    FSocket->disconnectFromHost();
}

void TcpTransport::fail()
{
    FEnd = PhaseEnd::Failed;
    FHooks.result(SendResult::Failed);
    FSocket->abort();
}

void TcpTransport::onClosed()
{
    if (!FLoop && FEnd != PhaseEnd::Running)
        return; // a close that belongs to no running phase
    FPause.stop();
    if (FEnd == PhaseEnd::Running) {
        if (FBreakSend.exchange(false)) {
            FEnd = PhaseEnd::Cancelled;
            FIPBuffer.clear();
            FHooks.result(SendResult::TcpCancelled);
        } else {
            // Refused, unreachable, or closed by the printer before everything was sent.
            FEnd = PhaseEnd::Failed;
            FHooks.result(SendResult::Failed);
        }
    }
    if (FLoop)
        FLoop->quit();
}
