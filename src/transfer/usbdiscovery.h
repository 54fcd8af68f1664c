#pragma once

// USB printers through the print spooler, before an update: the printers of a model that sit on
// a USB port, and the state of one printer. Runs on the caller's thread. Printers the spooler
// cannot open or describe are reported with -3 or -4 (as the send thread's result) and skipped.

#include "sendtypes.h"
#include "spooler.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One printer found for an update.
struct TUSBPrinter
{
    QString PrinterName;
    QString PrinterPort;
    TtavPrinterStatus PrinterStatus = tssPrinterReady;
};

// The state of a spooler printer: ready, offline, or paused (paused wins over offline).
TtavPrinterStatus printerStatus(const SpoolerPrinter &printer);

// Whether a printer's driver name fits the model text: the text is split at commas into
// entries, and with all spaces removed and in upper case, the driver name contains one of them.
bool driverFitsModel(const QString &driverName, const QString &modelText);

class UsbDiscovery
{
public:
    // Reports a spooler failure: PrinterOpenFailed (-3) or PrinterInfoFailed (-4).
    using ResultPoster = std::function<void(SendResult code)>;

    UsbDiscovery(std::unique_ptr<Spooler> spooler, ResultPoster post);

    // Appends each printer whose driver fits the model text and whose port is a USB port, once,
    // in the spooler's order. Nothing when the spooler answered; else the spooler's words on why
    // it cannot be reached. In debug mode the report dumpFileName() is written anew.
    std::optional<QString> GetUSBPrinters(const QString &PrinterName,
                                          QList<TUSBPrinter> &Printerlist, bool DebugMode);
    // The state of one printer: tssNoPrinter for an empty name (the spooler is not asked), ready
    // when its information cannot be had (with -3 or -4 posted).
    TtavPrinterStatus GetUSBPrinterStatus(const QString &USBPrinterName);
    // One printer, by name: Found with printer filled, or why not (with -3 or -4 posted for
    // CannotOpen and CannotRead), the spooler's words in *error.
    Spooler::Lookup lookUp(const QString &name, TUSBPrinter &printer, QString *error);

    // The debug report: "WinDrivers.txt" in the user's desktop folder.
    static QString dumpFileName();
    void setDumpFileName(const QString &fileName) { FDumpFileName = fileName; }

private:
    std::unique_ptr<Spooler> FSpooler;
    ResultPoster FPost;
    QString FDumpFileName;
};
