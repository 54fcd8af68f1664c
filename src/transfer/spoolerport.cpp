#include "spoolerport.h"

#include "rawprint.h"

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

    bool write(const QByteArray &bytes) override
    {
        if (!FOpen)
            return false;
        if (FPrinter->Write(bytes))
            return true;
        FOpen = false; // the document has been cancelled
        return false;
    }

    QString errorString() const override { return FPrinter->errorString(); }

    bool finish() override
    {
        if (!FOpen)
            return false;
        FOpen = false;
        return FPrinter->End();
    }

    void abandon() override
    {
        FOpen = false;
        FPrinter->Abort();
    }

private:
    std::unique_ptr<Spooler> FSpooler;
    std::unique_ptr<TWinRawPrinter> FPrinter;
    bool FOpen = true;
};

} // namespace

std::unique_ptr<PortWriter> openSpoolerPort(std::unique_ptr<Spooler> spooler,
                                            const SendProperties &properties, QString *error)
{
    try {
        auto printer = std::make_unique<TWinRawPrinter>(*spooler, properties.USBPrinterName,
                                                        properties.USBPrinterPort,
                                                        QStringLiteral("Firmware update"));
        return std::make_unique<SpoolerPort>(std::move(spooler), std::move(printer));
    } catch (const ERawPrinterException &e) {
        if (error)
            *error = e.cause().isEmpty() ? e.message()
                                         : QStringLiteral("%1 (%2)").arg(e.message(), e.cause());
        return nullptr;
    }
}
