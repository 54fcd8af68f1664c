/*
 * Lets a RAW spooler document reach the printer whole through End, or not at all. The constructor
 * starts the job and its page and throws when the spooler refuses either. WriteBuf and End cancel
 * the job on any spooler failure and keep the spooler's words in FError. Once FJob is reset,
 * WriteBuf and End return false and Abort does nothing.
 */
#include "rawprint.h"

#include "translation/tr.h"

TWinRawPrinter::TWinRawPrinter(Spooler &spooler, const QString &PrinterName, const QString &,
                               const QString &DocumentName)
{
    QString cause;
    FJob = spooler.startJob(PrinterName, DocumentName, &cause);
    if (!FJob)
        throw ERawPrinterException(Texts::tr("StartRawPrintJob failed"), cause);
    if (!FJob->startPage()) {
        cause = FJob->errorString();
        cancelJob(); // the document was never started: nothing of it stays behind
        throw ERawPrinterException(Texts::tr("StartRawPrintPage failed"), cause);
    }
}

TWinRawPrinter::~TWinRawPrinter()
{
    Abort(); // a document not ended on purpose is dropped, never released half
}

bool TWinRawPrinter::WriteBuf(const char *P, qint64 BufLen)
{
    if (!FJob)
        return false;
    // An empty or negative length succeeds without touching the job.
    if (BufLen <= 0)
        return true;
    if (FJob->write(P, BufLen))
        return true;
    FError = FJob->errorString();
    Abort();
    return false;
}

bool TWinRawPrinter::End()
{
    if (!FJob)
        return false;
    if (FJob->finish()) {
        FJob.reset();
        return true;
    }
    FError = FJob->errorString();
    cancelJob();
    return false;
}

void TWinRawPrinter::Abort()
{
    if (FJob)
        cancelJob();
}

void TWinRawPrinter::cancelJob()
{
    // When the cancel is refused, the spooler keeps holding the job. Its name is kept so that
    // leftJob can report it.
    if (!FJob->cancel())
        FLeftJob = FJob->name();
    FJob.reset();
}

QString TWinRawPrinter::errorString() const
{
    return FError;
}
