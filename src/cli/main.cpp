// quorvane-cli: the command-line program, for scripts and for many printers.

#include "catalogue/catalogue.h"
#include "commandline.h"
#include "sendcommand.h"

#include <QCoreApplication>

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
            names << (Catalogue::facts(model).ethernet == Catalogue::EthernetMode::Ftp
                          ? QStringLiteral("ethernet(ftp)")
                          : QStringLiteral("ethernet"));
            break;
        }
    }
    return names.join(QLatin1Char(','));
}

int listModels()
{
    for (int model = 0; model < Catalogue::ModelCount; ++model) {
        std::printf("%d\t%s\t%s\t%s\t%s\n", model, qUtf8Printable(Catalogue::displayName(model)),
                    qUtf8Printable(kindsText(model)), qUtf8Printable(portsText(model)),
                    qUtf8Printable(Catalogue::firmwareExtension(model)));
    }
    return ExitCode::Done;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane"));

    const ParseOutcome parsed = parseCommandLine(QCoreApplication::arguments().mid(1));
    if (parsed.helpRequested) {
        std::fputs(qUtf8Printable(usageText()), stdout);
        return ExitCode::Done;
    }
    if (!parsed.commandLine) {
        std::fprintf(stderr, "quorvane-cli: %s\n\n%s", qUtf8Printable(parsed.error),
                     qUtf8Printable(usageText()));
        return ExitCode::Usage;
    }
    const CommandLine &line = *parsed.commandLine;
    if (line.command == u"models")
        return listModels();
    if (line.command == u"send") {
        SendCommand send(line);
        if (const std::optional<int> early = send.start())
            return *early;
        return QCoreApplication::exec();
    }
    std::fprintf(stderr, "quorvane-cli: the command %s is not available yet in this version.\n",
                 qUtf8Printable(line.command));
    return ExitCode::Usage;
}
