#pragma once

// One way of carrying a request to the printer: raw TCP, a one-piece port (serial, parallel, USB
// spooler), FTP. The send thread runs one request at a time on a transport and hands it a
// context through which the transport learns of a cancel and reports what happened.

#include "sendtypes.h"

#include <QString>

class TransferContext
{
public:
    virtual ~TransferContext() = default;

    // Whether the request was cancelled. A cancel ends all of the request: once this answers
    // true, a transport sends no more of the file and no further phase.
    virtual bool cancelled() const = 0;
    // One progress report: the file's size and the bytes of it that the printer has taken so
    // far. The whole size is reported only once the printer has every byte.
    virtual void progress(qint64 total, qint64 sent) = 0;
    // The bytes of the file that the printer has taken, when the transport learns it apart from
    // a progress report (what a connection's peer had acknowledged when it broke off).
    virtual void delivered(qint64 bytes) = 0;
    // The result code of the request with, for a failure, why in the user's language and what
    // the user may do about it. Only the first result of a request counts; a failure reported
    // after a cancel counts as the cancel.
    virtual void result(SendResult code, const QString &cause = QString(),
                        const QString &hint = QString()) = 0;
    // A failure before anything reached the printer, because the printer or its port could not
    // be reached (no connection, a port that cannot be opened or takes nothing): safe to try
    // again. The hint says what the user may do about it; may be empty.
    virtual void unreachable(const QString &cause, const QString &hint = QString()) = 0;
    // A failure before anything was sent, because the file or the printer refused the update:
    // trying again as it is will not help.
    virtual void refused(const QString &cause) = 0;
    // Bytes of the request may have reached the printer: the port or the connection took some.
    virtual void reachedPrinter() = 0;
    // A step of the request, for a verbose display.
    virtual void step(SendStep step) = 0;
};

class Transport
{
public:
    virtual ~Transport() = default;

    // Runs one request on the send thread and returns when it is over.
    virtual void run(const SendProperties &request, TransferContext &context) = 0;
    // From any thread, while run() may be running: make it end soon. The context already
    // answers cancelled() when this is called; a transport that checks it often enough may
    // do nothing here.
    virtual void abort() = 0;
};
