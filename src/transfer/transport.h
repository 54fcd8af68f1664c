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
    // One progress report: the file's size and the bytes handed over so far.
    virtual void progress(qint64 total, qint64 sent) = 0;
    // The result code of the request with, for a failure, why in the user's language. Only the
    // first result of a request counts; a failure reported after a cancel counts as the cancel.
    virtual void result(int code, const QString &cause = QString()) = 0;
    // A failure because the printer could not be reached: no connection, no port.
    virtual void unreachable(const QString &cause) = 0;
    // Bytes of the request have been handed to the port or an open connection.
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
