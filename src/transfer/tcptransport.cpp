#include "tcptransport.h"

#include "sendfile.h"
#include "translation/tr.h"

#include <QEventLoop>
#include <QTcpSocket>

#include <cmath>

TcpTransport::TcpTransport(QObject *parent)
    : QObject(parent)
{
    // The pause after ESC t must never be shorter than asked: a coarse timer may fire up to 5 %
    // early, so the pause runs on a precise one and is checked against its deadline as well.
    FPause.setSingleShot(true);
    FPause.setTimerType(Qt::PreciseTimer);
    connect(&FPause, &QTimer::timeout, this, &TcpTransport::onPauseOver);
    FConnectTimer.setSingleShot(true);
    connect(&FConnectTimer, &QTimer::timeout, this, [this] {
        fail(Texts::tr("timed out after %1 s").arg(FRequest.ConnectTimeOut / 1000.0), true);
    });
    connect(&FStallTimer, &QTimer::timeout, this, &TcpTransport::checkStall);
    FChunk.resize(TcpChunkSize);
}

TcpTransport::~TcpTransport() = default;

void TcpTransport::run(const SendProperties &request, TransferContext &context)
{
    FContext = &context;
    FRequest = request;
    bool portOk = false;
    FPort = request.IPPort.trimmed().toUShort(&portOk);
    if (!portOk || FPort == 0) {
        context.refused(Texts::tr("\"%1\" is not an IP port.").arg(request.IPPort));
    } else if (const auto cause = request.FileName.isEmpty()
                                      ? std::nullopt
                                      : SendFile::open(FFileStream, request.FileName)) {
        // Opened first: a file that cannot be read is refused before the printer is put into
        // update mode. No connection is made.
        context.refused(*cause);
    } else {
        FFileSize = FFileStream.size();
        FFileSent = 0;
        bool goOn = true;
        if (!request.Command.isEmpty()) {
            FIPBuffer = request.Command;
            goOn = runPhase(tssCommand) == PhaseEnd::Completed;
        }
        // A cancel ends the whole request: no file phase after a cancelled command phase.
        if (goOn && !context.cancelled() && !request.FileName.isEmpty())
            runPhase(tssFile);
        FFileStream.close();
    }
    FContext = nullptr;
}

void TcpTransport::abort()
{
    // The connection belongs to the send thread: the abort is carried out there. A request
    // that is not cancelled (this one is over, the next one has begun) is left alone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FContext && FContext->cancelled())
                abortConnection();
        },
        Qt::QueuedConnection);
}

TcpTransport::PhaseEnd TcpTransport::runPhase(TtavSendState state)
{
    if (!FSocket) {
        FSocket = new QTcpSocket(this);
        connect(FSocket, &QTcpSocket::connected, this, &TcpTransport::onConnected);
        connect(FSocket, &QTcpSocket::bytesWritten, this, &TcpTransport::onBytesWritten);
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
    releaseDelivery();
    ++FPhaseSerial;
    FSendState = state;
    FFilePhase = state == tssFile;
    FQueued = 0;
    FWrittenToSystem = 0;
    FEnd = PhaseEnd::Running;
    FConnected = false;
    TransferDone = false;
    if (FContext->cancelled())
        return FEnd = PhaseEnd::Cancelled;
    FConnectTimer.start(FRequest.ConnectTimeOut);
    // Looked at ten times per allowed stall, so that a stall ends within 110 % of it.
    FStallTimer.start(qBound(20, FRequest.StallTimeOut / 10, 1000));
    FSinceProgress.start();
    FContext->step(SendStep::Connecting);
    FSocket->connectToHost(FRequest.IPAddress, FPort);
    // The connection may already have failed inside connectToHost().
    if (FEnd == PhaseEnd::Running) {
        QEventLoop loop;
        FLoop = &loop;
        loop.exec();
        FLoop = nullptr;
    }
    FConnectTimer.stop();
    FStallTimer.stop();
    FPause.stop();
    releaseDelivery();
    return FEnd;
}

bool TcpTransport::isConnectionOpen() const
{
    return FSocket && FSocket->state() != QAbstractSocket::UnconnectedState;
}

QString TcpTransport::target() const
{
    const bool v6 = FRequest.IPAddress.contains(QLatin1Char(':'));
    return (v6 ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2"))
        .arg(FRequest.IPAddress)
        .arg(FPort);
}

void TcpTransport::onConnected()
{
    FConnectTimer.stop();
    FConnected = true;
    FDelivery = std::make_unique<TcpDelivery>(FSocket->socketDescriptor());
    FContext->step(SendStep::Connected);
    if (FContext->cancelled()) {
        abortConnection();
        return;
    }
    if (FSendState == tssCommand) {
        FSendState = tssEscSend;
        queue(EscT);
    } else {
        pumpFile();
    }
}

void TcpTransport::queue(const QByteArray &bytes)
{
    if (FSocket->write(bytes) != bytes.size()) {
        fail(FSocket->errorString());
        return;
    }
    FQueued += bytes.size();
    FContext->reachedPrinter();
}

void TcpTransport::noteWritten()
{
    // What the socket library no longer holds, the system has (a nested write may go untold
    // by bytesWritten()).
    if (isConnectionOpen())
        FWrittenToSystem = qMax(FWrittenToSystem, FQueued - FSocket->bytesToWrite());
}

void TcpTransport::onBytesWritten()
{
    noteWritten();
    ++FWrites; // progress: the stall watch starts over
    if (FSocket->bytesToWrite() == 0)
        onAllSent();
}

void TcpTransport::checkStall()
{
    // Only bytes that wait for the printer can stall; the pause after ESC t does not.
    if (FWrites != FWritesSeen || !isConnectionOpen() || FSocket->bytesToWrite() == 0) {
        FWritesSeen = FWrites;
        FSinceProgress.restart();
        return;
    }
    if (FSinceProgress.elapsed() >= FRequest.StallTimeOut)
        fail(stalledCause(FRequest.StallTimeOut));
}

void TcpTransport::onAllSent()
{
    if (FEnd != PhaseEnd::Running)
        return;
    if (FContext->cancelled()) {
        abortConnection();
        return;
    }
    switch (FSendState) {
    case tssEscSend:
        // ESC t is out: pause, then the command.
        FContext->step(SendStep::EscTSent);
        FSendState = tssCommand;
        FPauseEnd = QDeadlineTimer(qMax(0, FRequest.ESCtTimeOut), Qt::PreciseTimer);
        FPause.start(qMax(0, FRequest.ESCtTimeOut));
        break;
    case tssCommand:
        // The command counts as sent once the printer's side has acknowledged it.
        if (TransferDone && deliverAll()) {
            TransferDone = false;
            FEnd = PhaseEnd::Completed;
            FContext->step(SendStep::CommandSent);
            closeConnection();
            FContext->step(SendStep::Closed);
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
    if (!FPauseEnd.hasExpired()) {
        // Woken early: wait for the rest, rounded up to whole milliseconds.
        FPause.start(int(std::ceil(double(FPauseEnd.remainingTimeNSecs()) / 1e6)));
        return;
    }
    if (FContext->cancelled()) {
        abortConnection();
        return;
    }
    FContext->step(SendStep::PauseOver);
    TransferDone = true;
    if (FIPBuffer.isEmpty())
        onAllSent();
    else
        queue(FIPBuffer);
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
        if (FContext->cancelled()) {
            abortConnection();
            break;
        }
        if (TransferDone) {
            finishCompleted();
            break;
        }
        if (--turnsBeforeYield == 0) {
            // Give queued requests (an abort) their turn, then go on.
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
        noteWritten();
    }
    FPumping = false;
}

void TcpTransport::sendNextChunk()
{
    const qint64 wanted = qMin<qint64>(TcpChunkSize, FFileSize - FFileSent);
    if (wanted <= 0) {
        // An empty file: nothing is queued, so no data-sent event follows.
        finishCompleted();
        return;
    }
    const qint64 n = FFileStream.read(FChunk.data(), wanted);
    if (n < 0) {
        fail(SendFile::readErrorCause(FRequest.FileName, FFileStream.errorString()));
        return;
    }
    if (n == 0) {
        fail(SendFile::endedEarlyCause(FRequest.FileName));
        return;
    }
    if (FFileSent == 0)
        FContext->step(SendStep::FileStarted);
    queue(QByteArray::fromRawData(FChunk.constData(), n));
    if (FEnd != PhaseEnd::Running)
        return;
    FFileSent += n;
    // The whole file is reported once the printer has acknowledged it (finishCompleted).
    if (FFileSent == FFileSize)
        TransferDone = true;
    else
        FContext->progress(FFileSize, FFileSent);
}

bool TcpTransport::deliverAll()
{
    // Blocks this thread: the socket's events wait, so that its library does not close the
    // connection under the watch; a cancel is seen through the request's flag.
    noteWritten();
    const TcpDelivery::End end = FDelivery->finishSending(
        FRequest.StallTimeOut, [context = FContext] { return context->cancelled(); });
    switch (end) {
    case TcpDelivery::End::Acknowledged:
    case TcpDelivery::End::Unknown:
        return true;
    case TcpDelivery::End::Cancelled:
        abortConnection(); // the close ends the phase as cancelled
        return false;
    case TcpDelivery::End::Stalled:
        fail(stalledCause(FRequest.StallTimeOut));
        return false;
    case TcpDelivery::End::Broken:
        fail(closedCause());
        return false;
    }
    return false;
}

void TcpTransport::finishCompleted()
{
    if (!deliverAll())
        return;
    TransferDone = false;
    FEnd = PhaseEnd::Completed;
    FContext->step(SendStep::FileSent);
    if (FFileSize > 0)
        FContext->progress(FFileSize, FFileSize);
    FContext->result(SendResult::Done);
    closeConnection();
    FContext->step(SendStep::Closed);
}

void TcpTransport::fail(const QString &cause, bool unreachable)
{
    if (FEnd != PhaseEnd::Running)
        return;
    FEnd = PhaseEnd::Failed;
    if (unreachable)
        FContext->unreachable(cause, networkUnreachableHint());
    else
        FContext->result(SendResult::Failed, cause);
    abortConnection();
    if (FLoop)
        FLoop->quit();
}

void TcpTransport::abortConnection()
{
    FPause.stop();
    FConnectTimer.stop();
    FStallTimer.stop();
    noteWritten();
    // A reset: the printer gets nothing more than what is already on its way.
    if (FDelivery)
        FDelivery->resetOnClose();
    releaseDelivery();
    if (isConnectionOpen())
        FSocket->abort(); // the close ends the phase
}

void TcpTransport::closeConnection()
{
    releaseDelivery();
    FSocket->disconnectFromHost();
}

void TcpTransport::releaseDelivery()
{
    if (!FDelivery)
        return;
    // What the printer took of the file, as its side acknowledged it, before the watch goes.
    if (FFilePhase) {
        if (const auto taken = takenOnConnection())
            FContext->delivered(*taken);
    }
    FDelivery.reset();
}

std::optional<qint64> TcpTransport::takenOnConnection() const
{
    const std::optional<qint64> unacknowledged =
        FDelivery ? FDelivery->unacknowledged() : std::nullopt;
    if (!unacknowledged)
        return std::nullopt;
    return qBound<qint64>(0, FWrittenToSystem - *unacknowledged, FWrittenToSystem);
}

QString TcpTransport::closedCause() const
{
    if (!FConnected) {
        switch (FSocket->error()) {
        case QAbstractSocket::ConnectionRefusedError:
            return Texts::tr("connection refused");
        case QAbstractSocket::HostNotFoundError:
            return Texts::tr("host not found");
        default:
            return Texts::tr("no connection: %1").arg(FSocket->errorString());
        }
    }
    const QString why = FDelivery && !FDelivery->errorString().isEmpty() ? FDelivery->errorString()
                                                                         : FSocket->errorString();
    if (FFilePhase) {
        if (const auto taken = takenOnConnection())
            return Texts::tr("the printer closed the connection after %1 of %2 bytes (%3)")
                .arg(*taken)
                .arg(FFileSize)
                .arg(why);
    }
    if (FSocket->error() == QAbstractSocket::RemoteHostClosedError)
        return Texts::tr("the printer closed the connection before the end");
    return Texts::tr("the connection broke off: %1").arg(why);
}

void TcpTransport::onClosed()
{
    if (!FLoop && FEnd != PhaseEnd::Running)
        return; // a close that belongs to no running phase
    FPause.stop();
    FConnectTimer.stop();
    FStallTimer.stop();
    if (FEnd == PhaseEnd::Running) {
        if (FContext->cancelled()) {
            FEnd = PhaseEnd::Cancelled;
            FIPBuffer.clear();
            FContext->result(SendResult::TcpCancelled);
        } else if (!FConnected) {
            // Refused, or no way to the printer.
            FEnd = PhaseEnd::Failed;
            FContext->unreachable(closedCause(), networkUnreachableHint());
        } else if (FFilePhase && TransferDone && FFileSize > 0 &&
                   takenOnConnection() == FFileSize) {
            // The printer took every byte, then closed: the file is there.
            FEnd = PhaseEnd::Completed;
            FContext->step(SendStep::FileSent);
            FContext->progress(FFileSize, FFileSize);
            FContext->result(SendResult::Done);
        } else {
            // Closed by the printer before everything was sent.
            FEnd = PhaseEnd::Failed;
            FContext->result(SendResult::Failed, closedCause());
        }
    }
    // The socket library let go of the connection; a failed one ends with a reset.
    if (FDelivery && FEnd != PhaseEnd::Completed)
        FDelivery->resetOnClose();
    releaseDelivery();
    if (FLoop)
        FLoop->quit();
}
