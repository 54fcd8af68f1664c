#pragma once

// The worker thread that talks to the printer. The owner writes the request's properties while
// the thread is idle and wakes it with Send(); the thread reports only through its two signals,
// which reach the owner queued on the owner's thread:
//   progress(fileSize, bytesSent)  the progress notification (WM_USER+1: WParam, LParam)
//   result(code, 0)                the end of a transfer (WM_USER+2: WParam, LParam)
// and requestDone() when a request is over and the thread waits again.

#include "portwriter.h"
#include "sendtypes.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

class TcpTransport;

class TSendThread : public QThread
{
    Q_OBJECT

public:
    explicit TSendThread(QObject *owner = nullptr);
    // Ends the thread: CancelAll, then a bounded wait. Owners that must not block use release().
    ~TSendThread() override;

    // Properties of the next request; the thread copies them when it wakes.
    SendProperties properties() const;
    void setProperties(const SendProperties &properties);
    void setESCtTimeOut(int milliseconds);

    // True from Send() until the request is over and no further request is pending.
    bool IsSending() const { return FIsSending.load(); }
    // The cancel flag: set by Cancel(), read and cleared by the thread.
    bool BreakSend() const { return FBreakSend.load(); }

    // Wakes the thread for one request. Any number of calls while a request runs give exactly
    // one more request after it (an auto-reset event).
    void Send();
    // Sets the cancel flag and closes a running network connection at once. Never waits.
    void Cancel();
    // Cancel, then end the thread's run. Never waits.
    void CancelAll();

    // CancelAll and wait up to msecs for the run to end; true when it has ended.
    bool shutdown(int msecs);
    // Where the one-piece ports (serial, parallel, USB) come from; set before start().
    void setPortWriterFactory(PortWriterFactory factory) { FOpenPort = std::move(factory); }

    // Hands the thread over to itself: it is told to end and deletes itself once its run is
    // over, like a thread that frees itself on termination. For owners that are going away.
    static void release(TSendThread *thread, int msecs);

signals:
    void progress(qint64 fileSize, qint64 bytesSent);
    void result(qint64 code, qint64 lParam);
    void requestDone();

protected:
    void run() override;

private:
    bool waitForRequest();
    void processRequest(const SendProperties &request);
    void PostResult(int code);
    void PostProgress(qint64 total, qint64 sent);
    void processTcp(const SendProperties &request);
    void processOnePiece(const SendProperties &request);
    bool WritePort(const QByteArray &bytes);
    bool SendWholeFile(const QString &fileName);
    void ClosePort();

    mutable QMutex FPropertiesMutex;
    SendProperties FProperties;

    // The start event: auto-reset, initially not signalled.
    std::mutex FStartMutex;
    std::condition_variable FStartEvent;
    bool FStartSignalled = false;
    std::atomic_bool FTerminated{false};

    std::atomic_bool FIsSending{false};
    std::atomic_bool FBreakSend{false};

    // The TCP transport lives on this thread while it runs; other threads reach it only under
    // this mutex, and only to post requests into its event queue.
    QMutex FTransportMutex;
    TcpTransport *WSocketIP = nullptr;

    PortWriterFactory FOpenPort = openPortWriter;
    std::unique_ptr<PortWriter> FPortWriter; // the open one-piece port, on this thread only
};
