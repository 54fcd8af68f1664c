/*
 * Finds the spooler's printers on USB ports whose driver fits a model text, and looks up one
 * printer's status by name. Both ask the injected Spooler for a printer record and turn it into a
 * TUSBPrinter, with its status from printerStatus. A printer that cannot be opened or read is
 * posted through FPost as a result code. A spooler that cannot be reached ends the search with its
 * error text. In debug mode the search also writes a tab-separated report to a file on the
 * desktop.
 */
#include "usbdiscovery.h"

#include "translation/tr.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

// Paused is checked last, so a printer that is both offline and paused reports paused.
TtavPrinterStatus printerStatus(const SpoolerPrinter &printer)
{
    TtavPrinterStatus status = tssPrinterReady;
    if (printer.offline)
        status = tssPrinterOffline;
    if (printer.paused)
        status = tssPrinterPaused;
    return status;
}

namespace {

// "Ab 1" becomes "AB1", so spacing and case do not matter when matching.
QString squeezed(const QString &text)
{
    return QString(text).remove(QLatin1Char(' ')).toUpper();
}

// The spooler's words on a failure as the report shows them: no trailing blanks, line breaks or
// full stops.
QString reportCause(QString cause)
{
    cause.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    // The loop strips blanks and full stops in any mix: "denied. ." ends as "denied".
    while (!cause.isEmpty() && (cause.endsWith(QLatin1Char(' ')) || cause.endsWith(u'.')))
        cause.chop(1);
    return cause;
}

} // namespace

// True when any non-empty comma-separated entry, squeezed, is contained in the squeezed driver
// name. For example, the model text "ab 1, cd2" fits the driver "AB1 Series" because "AB1SERIES"
// contains "AB1".
bool driverFitsModel(const QString &driverName, const QString &modelText)
{
    const QString driver = squeezed(driverName);
    const QStringList entries = modelText.split(QLatin1Char(','));
    for (const QString &entry : entries) {
        const QString wanted = squeezed(entry);
        if (!wanted.isEmpty() && driver.contains(wanted)) // an empty entry would fit any driver
            return true;
    }
    return false;
}

UsbDiscovery::UsbDiscovery(std::unique_ptr<Spooler> spooler, ResultPoster post)
    : FSpooler(std::move(spooler))
    , FPost(std::move(post))
    , FDumpFileName(dumpFileName())
{}

QString UsbDiscovery::dumpFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
        .filePath(QStringLiteral("WinDrivers.txt"));
}

std::optional<QString> UsbDiscovery::GetUSBPrinters(const QString &PrinterName,
                                                    QList<TUSBPrinter> &Printerlist, bool DebugMode)
{
    QString error;
    const std::optional<QStringList> names = FSpooler->printerNames(&error);
    if (!names)
        return error;

    // The file is opened only in debug mode, and every write to the stream below is guarded by
    // report.
    QFile dumpFile(FDumpFileName);
    QTextStream dump(&dumpFile);
    bool report = false;
    if (DebugMode) {
        // A report that cannot be written does not stop the search.
        report = dumpFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
        if (!report)
            qWarning("The printer report %s cannot be written: %s", qPrintable(FDumpFileName),
                     qPrintable(dumpFile.errorString()));
    }
    if (report)
        dump << "Total Windows printer found:" << names->size() << "\n\n"
             << "Selected printer name:" << PrinterName << "\n\n"
             << "Driver name\tDriver port\n";
    // Matches are appended to Printerlist without clearing it. A printer that cannot be opened or
    // read is posted and skipped, not treated as a failure of the search.
    for (const QString &name : *names) {
        SpoolerPrinter info;
        switch (FSpooler->printer(name, info, &error)) {
        case Spooler::Lookup::Found:
            break;
        case Spooler::Lookup::CannotOpen:
            if (report)
                dump << "Error -3: " << Texts::tr("Error getting handle to current printer.")
                     << reportCause(error) << name << '\n';
            FPost(SendResult::PrinterOpenFailed);
            continue;
        case Spooler::Lookup::CannotRead:
            if (report)
                dump << "Error -4: " << Texts::tr("Error getting current printer info.")
                     << reportCause(error) << name << '\n';
            FPost(SendResult::PrinterInfoFailed);
            continue;
        case Spooler::Lookup::Unreachable:
            return error; // gone in the middle of the search: not a model without printers
        }
        if (report)
            dump << info.name << '\t' << info.port << '\n';
        // Each printer once, however many entries of the model text its driver contains.
        if (FSpooler->isUsbPort(info.port) && driverFitsModel(info.driver, PrinterName))
            Printerlist.append(TUSBPrinter{info.name, info.port, printerStatus(info)});
    }
    return std::nullopt;
}

// Posts the matching result code for a printer that cannot be opened or read, and overwrites
// printer only when the record was found.
Spooler::Lookup UsbDiscovery::lookUp(const QString &name, TUSBPrinter &printer, QString *error)
{
    SpoolerPrinter info;
    const Spooler::Lookup found = FSpooler->printer(name, info, error);
    if (found == Spooler::Lookup::CannotOpen)
        FPost(SendResult::PrinterOpenFailed);
    else if (found == Spooler::Lookup::CannotRead)
        FPost(SendResult::PrinterInfoFailed);
    else if (found == Spooler::Lookup::Found)
        printer = TUSBPrinter{info.name, info.port, printerStatus(info)};
    return found;
}

TtavPrinterStatus UsbDiscovery::GetUSBPrinterStatus(const QString &USBPrinterName)
{
    if (USBPrinterName.isEmpty())
        return tssNoPrinter;
    TUSBPrinter printer;
    // Any outcome other than Found, Unreachable included, answers ready; only an empty name gives
    // tssNoPrinter.
    return lookUp(USBPrinterName, printer, nullptr) == Spooler::Lookup::Found
               ? printer.PrinterStatus
               : tssPrinterReady;
}
