#pragma once

// The system's print spooler, as USB updates use it: the list of its printers with their driver,
// port and state, and RAW jobs that pass bytes to a printer untouched. One implementation per
// system in platform/ (CUPS on Unix); an object talks to the spooler from the thread that made it.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One printer of the spooler.
struct SpoolerPrinter
{
    QString name;
    QString driver; // the driver's (make and model) name
    QString port;   // where the spooler sends its jobs: a port name, a device address
    bool offline = false;
    bool paused = false;
};

// A RAW job in the making. Created by Spooler::startJob, held by the spooler from the start: the
// document follows with startPage, the bytes with write, and finish ends the document and only
// then releases the job to the printer. A job that never gets that far (a failure, the spooler or
// the program gone meanwhile) is cancelled, or stays held: nothing incomplete is ever printed.
class SpoolerJob
{
public:
    virtual ~SpoolerJob() = default;
    // Starts the job's one document (its page); false when the spooler refuses.
    virtual bool startPage() = 0;
    // Hands bytes to the job; false unless the spooler took all of them.
    virtual bool write(const char *bytes, qint64 count) = 0;
    // Ends the document and releases the job to the printer; false when the spooler refuses
    // either (the job is then still held).
    virtual bool finish() = 0;
    // Drops the job and what it holds; false when the spooler could not be told (the job then
    // stays held).
    virtual bool cancel() = 0;
    // The job as the spooler's own commands name it ("Printer-12").
    virtual QString name() const = 0;
    // Why the last step failed, in the spooler's words; may be empty.
    virtual QString errorString() const = 0;
};

class Spooler
{
public:
    enum class Lookup
    {
        Found,
        CannotOpen,  // the spooler knows no such printer, or will not give access to it
        CannotRead,  // its information cannot be read
        Unreachable, // the spooler itself cannot be reached
    };

    virtual ~Spooler() = default;

    // The names of all printers, in the spooler's order; nothing when the spooler cannot be
    // reached, with why in *error.
    virtual std::optional<QStringList> printerNames(QString *error) = 0;
    // One printer's information; anything but Found comes with why in *error.
    virtual Lookup printer(const QString &name, SpoolerPrinter &info, QString *error) = 0;
    // Whether a printer's port is a USB port.
    virtual bool isUsbPort(const QString &port) const = 0;
    // Creates a RAW job named document for a printer, held until its document is whole;
    // nothing when the spooler refuses, with why in *error.
    virtual std::unique_ptr<SpoolerJob> startJob(const QString &printer, const QString &document,
                                                 QString *error) = 0;
};

// The spooler of this system (a new connection for the calling thread).
std::unique_ptr<Spooler> systemSpooler();
