/*
 * Presents a printer of the print spooler as a PortWriter. openSpoolerPort starts one RAW document
 * named "Firmware update". write hands bytes to it in blocks, finish releases it to the printer,
 * and abandon or destruction while open cancels it. After a failed write, finish or abandon, FOpen
 * is false, and write and finish return false from then on.
 */
#include "spoolerport.h"

#include "rawprint.h"
#include "translation/tr.h"

namespace {

class SpoolerPort : public PortWriter
{
public:
    SpoolerPort(std::unique_ptr<Spooler> spooler, std::unique_ptr<TWinRawPrinter> printer)
        : FSpooler(std::move(spooler))
        , FPrinter(std::move(printer))
    {}

    // Destroyed while still open (neither finished nor abandoned): nothing half goes on.
    ~SpoolerPort() override
    {
        if (FOpen)
            FPrinter->Abort();
    }

    bool isOpen() const override { return FOpen; }

    bool write(const QByteArray &bytes, const Taken &taken) override
    {
        if (!FOpen)
            return false;
        // In blocks, so that the spooler's progress can be told and its refusal seen early.
        constexpr qint64 Block = 64 * 1024;
        for (qint64 done = 0; done < bytes.size();) {
            // With 150000 bytes, the blocks are 65536, 65536 and 18928, and taken hears 65536,
            // 131072 and 150000.
            const qint64 n = qMin(Block, bytes.size() - done);
            if (!FPrinter->WriteBuf(bytes.constData() + done, n)) {
                FOpen = false; // the document has been cancelled
                return false;
            }
            done += n;
            if (taken)
                taken(done);
        }
        return true;
    }

    QString errorString() const override
    {
        // A job that could not be cancelled is added to the spooler's own cause, or stands alone
        // when that cause is empty.
        const QString left = FPrinter->leftJob();
        if (left.isEmpty())
            return FPrinter->errorString();
        const QString held =
            Texts::tr("the unfinished job %1 stays held in the print spooler and will not print")
                .arg(left);
        return FPrinter->errorString().isEmpty()
                   ? held
                   : QStringLiteral("%1; %2").arg(FPrinter->errorString(), held);
    }

    QString errorHint() const override
    {
        // The hint names the held job as the spooler's own commands know it.
        const QString left = FPrinter->leftJob();
        return left.isEmpty() ? QString()
                              : Texts::tr("once the print spooler runs again, remove the job "
                                          "with: cancel %1")
                                    .arg(left);
    }

    bool finish() override
    {
        if (!FOpen)
            return false;
        // Closed before End, so a refused end is never tried again; End cancels the job itself
        // when refused.
        FOpen = false;
        return FPrinter->End();
    }

    void abandon() override
    {
        FOpen = false;
        FPrinter->Abort();
    }

private:
    // Declared before FPrinter, so it is destroyed after it: the printer's job was started on this
    // spooler.
    std::unique_ptr<Spooler> FSpooler;
    std::unique_ptr<TWinRawPrinter> FPrinter;
    bool FOpen = true;
};

} // namespace

std::unique_ptr<PortWriter> openSpoolerPort(std::unique_ptr<Spooler> spooler,
                                            const SendProperties &properties, PortOpenError *error)
{
    try {
        auto printer = std::make_unique<TWinRawPrinter>(*spooler, properties.USBPrinterName,
                                                        properties.USBPrinterPort,
                                                        QStringLiteral("Firmware update"));
        return std::make_unique<SpoolerPort>(std::move(spooler), std::move(printer));
    } catch (const ERawPrinterException &e) {
        if (error) {
            // The spooler's cause, when there is one, follows the message in parentheses.
            error->cause = e.cause().isEmpty()
                               ? e.message()
                               : QStringLiteral("%1 (%2)").arg(e.message(), e.cause());
            error->hint = Texts::tr("check that the print spooler runs and has the printer, then "
                                    "try again");
        }
        // The exception stops here: the caller learns of the failure only from the null result
        // and, when given, error.
        return nullptr;
    }
}
