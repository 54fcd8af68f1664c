#pragma once

// The worker thread that talks to the printer. The owner writes the request's properties while
// the thread is idle and wakes it with Send(); the thread runs the request on the transport of
// its port type and reports only through its signals, which reach the owner queued on the
// owner's thread:
//   progress(fileSize, bytesSent)  the progress notification (WM_USER+1: WParam, LParam)
//   result(code)                   the end of a transfer (WM_USER+2's code), once per
//                                  request; also -3 and -4 from USB discovery
//   requestDone(report)            the request is over; sent before IsSending() turns false
// and, for an owner that draws progress at its own pace, progressAvailable(): sent for the first
// report after the owner's last takeProgress(), so at most one such notification is on its way.
//
// A cancel belongs to the requests asked for before it: Cancel() ends the running request and a
// pending one, wherever they are, and no byte of their file goes out after it. The next Send()
// starts a request of its own that the earlier cancel does not touch.

#include "portwriter.h"
#include "sendtypes.h"
#include "spooler.h"
#include "transport.h"
#include "usbdiscovery.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class TSendThread : public QThread
{
    Q_OBJECT

public:
    // Makes the transport of a port kind; called on the send thread, at the first request of
    // that kind.
    using TransportFactory = std::function<std::unique_ptr<Transport>(PortKind kind)>;

    explicit TSendThread(QObject *owner = nullptr);
    // Ends the thread: CancelAll, then a wait. Owners that must not block use release().
    ~TSendThread() override;

    // Properties of the next request; the thread copies them when it wakes.
    SendProperties properties() const;
    void setProperties(const SendProperties &properties);

    // True from Send() until the request is over and no further request is pending.
    bool IsSending() const { return FIsSending.load(); }
    // The cancel flag: set by Cancel() for the running or pending request, false when idle.
    bool BreakSend() const;

    // Wakes the thread for one request. Any number of calls while a request runs give exactly
    // one more request after it (an auto-reset event).
    void Send();
    // Cancels the running and the pending request; the running one ends at once. Never waits.
    void Cancel();
    // Cancel, then end the thread's run. Never waits.
    void CancelAll();

    // CancelAll and wait up to msecs for the run to end; true when it has ended.
    bool shutdown(int msecs);
    // Hands the thread over to itself: it is told to end and deletes itself once its run is
    // over, like a thread that frees itself on termination. For owners that are going away.
    static void release(TSendThread *thread, int msecs);

    // The latest progress report of the running request (file size -1: none yet). Re-arms
    // progressAvailable(). Any thread.
    std::pair<qint64, qint64> takeProgress();

    // USB printers of the print spooler, on the calling thread; spooler failures (-3, -4) are
    // reported through result(), emitted on the calling thread.
    std::optional<QString> GetUSBPrinters(const QString &PrinterName,
                                          QList<TUSBPrinter> &Printerlist, bool DebugMode);
    // The state of the printer named by the properties' USBPrinterName.
    TtavPrinterStatus GetUSBPrinterStatus();
    // The discovery behind both, for the update path.
    std::unique_ptr<UsbDiscovery> usbDiscovery();
    // Where discovery finds the spooler (the system's by default); a new one for every search.
    void setSpoolerFactory(std::function<std::unique_ptr<Spooler>()> factory)
    {
        FSpooler = std::move(factory);
    }

    // Where the one-piece ports (serial, parallel, USB) come from; set before start().
    void setPortWriterFactory(PortWriterFactory factory) { FOpenPort = std::move(factory); }
    // Which transport carries a port kind, for a test; set before start(). By default the
    // kind's own transport (raw TCP, the FTP client, the one-piece transport).
    void setTransportFactory(TransportFactory factory) { FMakeTransport = std::move(factory); }

signals:
    void progress(qint64 fileSize, qint64 bytesSent);
    // The result's number (resultNumber()), as the notification carries it.
    void result(int code);
    void requestDone(const SendReport &report);
    void progressAvailable();
    // A step of the running request, microseconds after the request began.
    void stepReached(SendStep step, qint64 microseconds);

protected:
    void run() override;

private:
    class Request;

    Transport &transportFor(PortKind kind);
    bool isCancelled(quint64 request) const { return FCancelledUpTo.load() >= request; }

    // One lock and one wait: the fields up to FActive are guarded by FMutex.
    mutable QMutex FMutex;
    QWaitCondition FStartEvent; // auto-reset: FStartSignalled is cleared when a request is taken
    SendProperties FProperties;
    bool FStartSignalled = false;
    bool FTerminated = false;
    quint64 FLatestRequest = 0;  // number of the request the latest Send() asked for
    quint64 FRunningRequest = 0; // number of the request being run, 0 when none
    Transport *FActive = nullptr;

    std::atomic<quint64> FCancelledUpTo{0}; // requests up to this number are cancelled
    std::atomic_bool FIsSending{false};
    std::atomic<qint64> FLatestTotal{-1};
    std::atomic<qint64> FLatestSent{0};
    std::atomic_bool FProgressSignalled{false};

    std::function<std::unique_ptr<Spooler>()> FSpooler = systemSpooler; // the owner's thread

    // On the send thread only.
    PortWriterFactory FOpenPort = openPortWriter;
    TransportFactory FMakeTransport;
    std::map<PortKind, std::unique_ptr<Transport>> FTransports;
};
