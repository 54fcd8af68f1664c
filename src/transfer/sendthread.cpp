#include "sendthread.h"

#include "tcptransport.h"

#include <QFile>
#include <QMutexLocker>

#include <optional>

TSendThread::TSendThread(QObject *owner)
    : QThread(owner)
{}

TSendThread::~TSendThread()
{
    if (isRunning()) {
        CancelAll();
        wait();
    }
}

SendProperties TSendThread::properties() const
{
    QMutexLocker lock(&FPropertiesMutex);
    return FProperties;
}

void TSendThread::setProperties(const SendProperties &properties)
{
    QMutexLocker lock(&FPropertiesMutex);
    FProperties = properties;
}

void TSendThread::setESCtTimeOut(int milliseconds)
{
    QMutexLocker lock(&FPropertiesMutex);
    FProperties.ESCtTimeOut = milliseconds;
}

void TSendThread::Send()
{
    {
        std::lock_guard lock(FStartMutex);
        FStartSignalled = true;
        FIsSending = true;
    }
    FStartEvent.notify_one();
}

void TSendThread::Cancel()
{
    FBreakSend = true;
    QMutexLocker lock(&FTransportMutex);
    if (WSocketIP)
        WSocketIP->requestAbort();
}

void TSendThread::CancelAll()
{
    Cancel();
    {
        std::lock_guard lock(FStartMutex);
        FTerminated = true;
    }
    FStartEvent.notify_one();
    QMutexLocker lock(&FTransportMutex);
    if (WSocketIP)
        WSocketIP->requestShutdown();
}

bool TSendThread::shutdown(int msecs)
{
    CancelAll();
    return wait(QDeadlineTimer(msecs));
}

void TSendThread::release(TSendThread *thread, int msecs)
{
    if (!thread)
        return;
    if (thread->shutdown(msecs)) {
        delete thread;
        return;
    }
    // Still busy (a device write that has not returned yet): let it free itself when its run
    // ends. Its signals are disconnected from receivers that are destroyed meanwhile.
    thread->setParent(nullptr);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

bool TSendThread::waitForRequest()
{
    std::unique_lock lock(FStartMutex);
    FStartEvent.wait(lock, [this] { return FStartSignalled || FTerminated.load(); });
    if (FTerminated.load()) {
        FIsSending = false;
        return false;
    }
    FStartSignalled = false;
    FIsSending = true;
    return true;
}

void TSendThread::run()
{
    while (waitForRequest()) {
        processRequest(properties());
        {
            std::lock_guard lock(FStartMutex);
            if (!FStartSignalled)
                FIsSending = false;
        }
        emit requestDone();
    }
    // Release the transports, which belong to this thread.
    ClosePort();
    QMutexLocker lock(&FTransportMutex);
    delete WSocketIP;
    WSocketIP = nullptr;
}

void TSendThread::processRequest(const SendProperties &request)
{
    FBreakSend = false;
    if (request.PortType == PortTypes::Ip)
        processTcp(request);
    else if (request.PortType == PortTypes::Ftp)
        PostResult(SendResult::Failed); // no FTP transport in this build yet
    else
        processOnePiece(request);
}

void TSendThread::processOnePiece(const SendProperties &request)
{
    // Serial, parallel and USB ports: opened afresh for every request.
    ClosePort();
    FPortWriter = FOpenPort(request);
    if (!request.Command.isEmpty())
        WritePort(request.Command); // its outcome shows in the file phase
    if (request.FileName.isEmpty() || FTerminated.load()) {
        ClosePort();
        return;
    }
    if (!FPortWriter || !FPortWriter->isOpen())
        FPortWriter = FOpenPort(request); // one more try
    SendWholeFile(request.FileName);
}

bool TSendThread::WritePort(const QByteArray &bytes)
{
    return FPortWriter && FPortWriter->isOpen() && FPortWriter->write(bytes);
}

void TSendThread::ClosePort()
{
    FPortWriter.reset();
}

bool TSendThread::SendWholeFile(const QString &fileName)
{
    QFile file(fileName);
    bool result = false;
    if (!file.open(QIODevice::ReadOnly)) {
        PostResult(SendResult::Failed);
        ClosePort();
        return false;
    }
    const qint64 size = file.size();
    if (size == 0) {
        // Nothing to write: the transfer is complete as it stands.
        result = true;
    } else {
        const QByteArray buffer = file.readAll();
        if (buffer.size() != size) {
            PostResult(SendResult::Failed);
        } else {
            PostProgress(size, size); // ahead of the write, which may take long
            result = WritePort(buffer);
            if (!result) {
                WritePort(EscT); // reaches the printer only if the port is still open
                PostResult(SendResult::Failed);
            } else if (FBreakSend.load()) {
                // A cancel never interrupts the write; it is dealt with once the write is over.
                result = false;
                WritePort(EscT);
                FBreakSend = false;
                PostResult(SendResult::Cancelled);
            }
        }
    }
    if (result)
        PostResult(SendResult::Done);
    file.close();
    ClosePort();
    return result;
}

void TSendThread::processTcp(const SendProperties &request)
{
    if (FTerminated.load())
        return;
    bool portOk = false;
    const quint16 port = request.IPPort.trimmed().toUShort(&portOk);
    if (!portOk || port == 0) {
        PostResult(SendResult::Failed);
        return;
    }
    {
        QMutexLocker lock(&FTransportMutex);
        if (!WSocketIP) {
            WSocketIP =
                new TcpTransport(FBreakSend, TcpTransport::Hooks{[this](qint64 total, qint64 sent) {
                                                                     PostProgress(total, sent);
                                                                 },
                                                                 [this](int code) {
                                                                     PostResult(code);
                                                                 }});
            // A CancelAll that came before the transport existed must still end this request.
            if (FTerminated.load())
                WSocketIP->requestShutdown();
        }
    }
    if (!request.Command.isEmpty()) {
        if (!WSocketIP->runCommandPhase(request.IPAddress, port, request.Command,
                                        request.ESCtTimeOut))
            return;
    }
    if (FTerminated.load() || request.FileName.isEmpty())
        return;
    WSocketIP->runFilePhase(request.IPAddress, port, request.FileName);
}

void TSendThread::PostResult(int code)
{
    emit result(code, 0);
}

void TSendThread::PostProgress(qint64 total, qint64 sent)
{
    emit progress(total, sent);
}
