#include "sendthread.h"

#include "tcptransport.h"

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
    // ClosePort: release the transports, which belong to this thread.
    QMutexLocker lock(&FTransportMutex);
    delete WSocketIP;
    WSocketIP = nullptr;
}

void TSendThread::processRequest(const SendProperties &request)
{
    FBreakSend = false;
    if (request.PortType == PortTypes::Ip)
        processTcp(request);
    else
        PostResult(SendResult::Failed); // no transport for this port type in this build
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
