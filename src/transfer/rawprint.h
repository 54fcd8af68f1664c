#pragma once

// The raw spooler writer: opens a printer of the print spooler, starts a document of data type
// RAW with one page and passes bytes through to the printer untouched. The document reaches the
// printer when the writer ends it; a write the spooler refuses, or an abort, cancels the whole
// document instead, so that a printer never gets part of a firmware as a finished job. Until it
// ends, the spooler holds the job: one that cannot be cancelled (the spooler is gone) stays held
// and never prints.

#include "spooler.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Why a raw spooler writer could not be made: "StartRawPrintJob failed" or "StartRawPrintPage
// failed" (translated), and the spooler's own words.
class ERawPrinterException
{
public:
    ERawPrinterException(QString message, QString cause)
        : FMessage(std::move(message))
        , FCause(std::move(cause))
    {}
    const QString &message() const { return FMessage; }
    const QString &cause() const { return FCause; }

private:
    QString FMessage;
    QString FCause;
};

class TWinRawPrinter
{
public:
    // Opens the printer and starts the RAW document and its page; throws ERawPrinterException
    // and leaves nothing open when the spooler refuses. The port name is the spooler's business:
    // a document goes where the printer's queue sends it.
    TWinRawPrinter(Spooler &spooler, const QString &PrinterName, const QString &PortName,
                   const QString &DocumentName);
    // Drops the document unless it was ended (End) before: one left half-written never goes
    // to the printer.
    ~TWinRawPrinter();
    TWinRawPrinter(const TWinRawPrinter &) = delete;
    TWinRawPrinter &operator=(const TWinRawPrinter &) = delete;

    // Hands bytes to the document; false unless the spooler took all of them, and then the
    // document is cancelled.
    bool WriteBuf(const char *P, qint64 BufLen);
    bool Write(const QByteArray &S) { return WriteBuf(S.constData(), S.size()); }
    // Ends the page and the document: the job goes to the printer. False when the spooler
    // refuses it (the document is cancelled then) or it was dropped before.
    bool End();
    // Drops the document and all that was written to it.
    void Abort();
    // Why the last step failed, in the spooler's words; may be empty.
    QString errorString() const;
    // The job that the spooler keeps held because it could not be cancelled; empty when none.
    QString leftJob() const { return FLeftJob; }

private:
    void cancelJob();

    std::unique_ptr<SpoolerJob> FJob; // the open document; empty once ended or dropped
    QString FError;
    QString FLeftJob;
};
