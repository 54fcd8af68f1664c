#include "sendthread.h"

#include "common/cryptothread.h"

#include "ftptransport.h"
#include "onepiecetransport.h"
#include "tcptransport.h"
#include "translation/tr.h"

#include <QElapsedTimer>
#include <QMutexLocker>

namespace {

// The transport of each port kind: a class of its own, made at the first request of the kind.
std::unique_ptr<Transport> transportOf(PortKind kind, const PortWriterFactory &openPort)
{
    switch (kind) {
    case PortKind::RawTcp:
        return std::make_unique<TcpTransport>();
    case PortKind::Ftp:
        return std::make_unique<FtpTransport>();
    case PortKind::Serial:
    case PortKind::Parallel:
    case PortKind::Usb:
        break;
    }
    return std::make_unique<OnePieceTransport>(openPort);
}

} // namespace

// The context of one request: what its transport reports goes out as the thread's signals,
// with one result per request.
class TSendThread::Request : public TransferContext
{
public:
    Request(TSendThread &thread, quint64 number, const SendProperties &properties)
        : FThread(thread)
        , FNumber(number)
        , FProperties(properties)
    {
        FSince.start();
    }

    bool cancelled() const override { return FThread.isCancelled(FNumber); }

    void progress(qint64 total, qint64 sent) override
    {
        FReport.bytesSent = sent;
        if (sent > 0)
            FReport.reachedPrinter = true;
        emit FThread.progress(total, sent);
        FThread.FLatestTotal = total;
        FThread.FLatestSent = sent;
        if (!FThread.FProgressSignalled.exchange(true))
            emit FThread.progressAvailable();
    }

    void delivered(qint64 bytes) override { FReport.bytesSent = bytes; }

    void result(SendResult code, const QString &cause = QString(),
                const QString &hint = QString()) override
    {
        if (FReport.code)
            return; // the first outcome of a request is its outcome
        if (code == SendResult::Failed && cancelled()) {
            // The abort of a cancelled request breaks its connection or write: a cancel.
            code = cancelResultFor(FProperties.Kind);
        }
        FReport.code = code;
        if (code == SendResult::Failed) {
            FReport.cause = cause;
            FReport.hint = hint;
        }
        emit FThread.result(resultNumber(code));
    }

    void unreachable(const QString &cause, const QString &hint) override
    {
        result(SendResult::Failed, cause, hint);
    }

    void refused(const QString &cause) override
    {
        if (!FReport.code && !cancelled() && !FReport.reachedPrinter)
            FReport.refused = true;
        result(SendResult::Failed, cause);
    }

    void reachedPrinter() override { FReport.reachedPrinter = true; }

    void step(SendStep step) override
    {
        emit FThread.stepReached(step, FSince.nsecsElapsed() / 1000);
    }

    // Every request with a file ends with a result: a cancel that the transport never saw (it
    // came before the request began) is reported here.
    SendReport finish()
    {
        if (!FReport.code) {
            if (cancelled())
                result(cancelResultFor(FProperties.Kind), QString());
            else if (!FProperties.FileName.isEmpty())
                result(SendResult::Failed, Texts::tr("The transfer ended without a result."));
        }
        // A failure with nothing sent that was not a refusal: the printer was not reached.
        FReport.unreachable =
            FReport.code == SendResult::Failed && !FReport.reachedPrinter && !FReport.refused;
        return FReport;
    }

private:
    TSendThread &FThread;
    QElapsedTimer FSince;
    const quint64 FNumber;
    const SendProperties &FProperties;
    SendReport FReport;
};

TSendThread::TSendThread(QObject *owner)
    : QThread(owner)
{
    qRegisterMetaType<SendReport>();
    qRegisterMetaType<SendStep>();
}

TSendThread::~TSendThread()
{
    if (isRunning()) {
        CancelAll();
        wait();
    }
}

SendProperties TSendThread::properties() const
{
    QMutexLocker lock(&FMutex);
    return FProperties;
}

void TSendThread::setProperties(const SendProperties &properties)
{
    QMutexLocker lock(&FMutex);
    FProperties = properties;
}

std::pair<qint64, qint64> TSendThread::takeProgress()
{
    // The flag first: a report that comes after it signals again, so none is missed.
    FProgressSignalled = false;
    return {FLatestTotal.load(), FLatestSent.load()};
}

bool TSendThread::BreakSend() const
{
    QMutexLocker lock(&FMutex);
    const quint64 current = FRunningRequest ? FRunningRequest : FLatestRequest;
    return FIsSending.load() && isCancelled(current);
}

void TSendThread::Send()
{
    QMutexLocker lock(&FMutex);
    ++FLatestRequest;
    FStartSignalled = true;
    FIsSending = true;
    FStartEvent.wakeOne();
}

void TSendThread::Cancel()
{
    QMutexLocker lock(&FMutex);
    FCancelledUpTo = FLatestRequest;
    if (FActive)
        FActive->abort();
}

void TSendThread::CancelAll()
{
    QMutexLocker lock(&FMutex);
    FCancelledUpTo = FLatestRequest;
    FTerminated = true;
    FStartEvent.wakeOne();
    if (FActive)
        FActive->abort();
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
    // Connected before the wait, so that a run ending at any moment frees the thread; when the
    // wait sees the end, the thread is deleted here and the pending deletion goes with it.
    thread->setParent(nullptr);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->shutdown(msecs))
        delete thread;
}

std::unique_ptr<UsbDiscovery> TSendThread::usbDiscovery()
{
    return std::make_unique<UsbDiscovery>(
        FSpooler(), [this](SendResult code) { emit result(resultNumber(code)); });
}

std::optional<QString> TSendThread::GetUSBPrinters(const QString &PrinterName,
                                                   QList<TUSBPrinter> &Printerlist, bool DebugMode)
{
    return usbDiscovery()->GetUSBPrinters(PrinterName, Printerlist, DebugMode);
}

TtavPrinterStatus TSendThread::GetUSBPrinterStatus()
{
    return usbDiscovery()->GetUSBPrinterStatus(properties().USBPrinterName);
}

Transport &TSendThread::transportFor(PortKind kind)
{
    // Each transport is made at its first request and kept until the thread ends.
    std::unique_ptr<Transport> &transport = FTransports[kind];
    if (!transport)
        transport = FMakeTransport ? FMakeTransport(kind) : transportOf(kind, FOpenPort);
    return *transport;
}

void TSendThread::run()
{
    for (;;) {
        SendProperties request;
        quint64 number = 0;
        {
            QMutexLocker lock(&FMutex);
            while (!FStartSignalled && !FTerminated)
                FStartEvent.wait(&FMutex);
            if (FTerminated)
                break;
            FStartSignalled = false;
            number = FLatestRequest;
            request = FProperties;
        }
        Transport &transport = transportFor(request.Kind);
        {
            QMutexLocker lock(&FMutex);
            FRunningRequest = number;
            FActive = &transport;
        }
        FLatestTotal = -1;
        FLatestSent = 0;
        FProgressSignalled = false;
        Request context(*this, number, request);
        if (!context.cancelled())
            transport.run(request, context);
        {
            QMutexLocker lock(&FMutex);
            FActive = nullptr;
        }
        emit requestDone(context.finish());
        QMutexLocker lock(&FMutex);
        FRunningRequest = 0;
        if (!FStartSignalled)
            FIsSending = false;
    }

    // A request asked for but not taken before the end is cancelled: it is reported as such.
    SendProperties pending;
    quint64 pendingNumber = 0;
    {
        QMutexLocker lock(&FMutex);
        if (FStartSignalled)
            pendingNumber = FLatestRequest;
        FStartSignalled = false;
        pending = FProperties;
    }
    if (pendingNumber) {
        Request context(*this, pendingNumber, pending);
        emit requestDone(context.finish());
    }
    // Release the transports, which belong to this thread, and what their libraries hold for it.
    FTransports.clear();
    CryptoThread::release();
    FIsSending = false;
}
