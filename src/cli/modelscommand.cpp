#include "modelscommand.h"

#include "catalogue/catalogue.h"
#include "exitcodes.h"

#include <cstdio>

namespace {

QString kindsText(int model)
{
    const char *second = Catalogue::secondKindCaption(model);
    return second ? QStringLiteral("Firmware,") + QLatin1String(second)
                  : QStringLiteral("Firmware");
}

QString portsText(int model)
{
    QStringList names;
    for (const Catalogue::PortEntry port : Catalogue::facts(model).ports) {
        switch (port) {
        case Catalogue::PortEntry::Serial:
            names << QStringLiteral("serial");
            break;
        case Catalogue::PortEntry::Parallel:
            names << QStringLiteral("parallel");
            break;
        case Catalogue::PortEntry::Usb:
            names << QStringLiteral("usb");
            break;
        case Catalogue::PortEntry::Ethernet:
            names << (Catalogue::updatesOverFtp(model) ? QStringLiteral("ethernet(ftp)")
                                                       : QStringLiteral("ethernet"));
            break;
        }
    }
    return names.join(QLatin1Char(','));
}

} // namespace

QString ModelsCommand::summary() const
{
    return QStringLiteral("one line a model: index, display name, update kinds, ports, "
                          "firmware extension (tab-separated)");
}

int ModelsCommand::run(const CliEnvironment &, const Arguments &)
{
    for (int model = 0; model < Catalogue::ModelCount; ++model) {
        std::printf("%d\t%s\t%s\t%s\t%s\n", model, qUtf8Printable(Catalogue::displayName(model)),
                    qUtf8Printable(kindsText(model)), qUtf8Printable(portsText(model)),
                    qUtf8Printable(Catalogue::firmwareExtension(model)));
    }
    return ExitCode::Done;
}
