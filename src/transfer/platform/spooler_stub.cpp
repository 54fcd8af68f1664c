// The print spooler of a system without a spooler backend yet: it cannot be reached.

#include "transfer/sendtypes.h"
#include "transfer/spooler.h"

namespace {

class NoSpooler : public Spooler
{
public:
    std::optional<QStringList> printerNames(QString *error) override
    {
        if (error)
            *error = notAvailableText(PortTypes::Usb);
        return std::nullopt;
    }
    Lookup printer(const QString &, SpoolerPrinter &, QString *error) override
    {
        printerNames(error);
        return Lookup::Unreachable;
    }
    bool isUsbPort(const QString &) const override { return false; }
    std::unique_ptr<SpoolerJob> startJob(const QString &, const QString &, QString *error) override
    {
        printerNames(error);
        return nullptr;
    }
};

} // namespace

std::unique_ptr<Spooler> systemSpooler()
{
    return std::make_unique<NoSpooler>();
}
