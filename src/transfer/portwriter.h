#pragma once

// The ports that take a file in one piece: serial and parallel devices, and USB printers through
// the print spooler. The one-piece transport opens one for a request, writes the command and the
// whole file to it, and closes it by destroying it.

#include "sendtypes.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class PortWriter
{
public:
    // Told, as a write goes on, how many of its bytes the port has taken so far.
    using Taken = std::function<void(qint64 bytes)>;

    virtual ~PortWriter() = default;
    // Whether the port is open: a failed write may close it.
    virtual bool isOpen() const = 0;
    // Writes the bytes in one piece; true when the port took all of them. A port that takes
    // them in parts reports each part through taken, counted once they have left the port's
    // own queue.
    virtual bool write(const QByteArray &bytes, const Taken &taken = {}) = 0;
    // Why the last write failed, in the user's language; may be empty.
    virtual QString errorString() const { return QString(); }
    // What the user may do about that failure; may be empty.
    virtual QString errorHint() const { return QString(); }
    // Everything is written: a port that holds its bytes back until the end (a spooler job)
    // hands them on now. False when they will not reach the printer.
    virtual bool finish() { return true; }
    // The request is given up: a port that holds its bytes back drops them; a device has
    // passed them on already.
    virtual void abandon() {}
};

// Why a port could not be opened, in the user's language, and what the user may do about it.
struct PortOpenError
{
    QString cause;
    QString hint;
};

// Opens the port of a request (its PortType and settings). Nothing when it cannot be opened,
// with why in *error.
using PortWriterFactory =
    std::function<std::unique_ptr<PortWriter>(const SendProperties &, PortOpenError *error)>;

// The ports this build can open: one implementation per system in platform/.
std::unique_ptr<PortWriter> openPortWriter(const SendProperties &properties, PortOpenError *error);
