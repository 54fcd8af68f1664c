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
    virtual ~PortWriter() = default;
    // Whether the port is open: a failed write may close it.
    virtual bool isOpen() const = 0;
    // Writes the bytes in one piece; true when the port took them.
    virtual bool write(const QByteArray &bytes) = 0;
    // Why the last write failed, in the user's language; may be empty.
    virtual QString errorString() const { return QString(); }
    // Everything is written: a port that holds its bytes back until the end (a spooler job)
    // hands them on now. False when they will not reach the printer.
    virtual bool finish() { return true; }
    // The request is given up: a port that holds its bytes back drops them; a device has
    // passed them on already.
    virtual void abandon() {}
};

// Opens the port of a request (its PortType and settings). Nothing when it cannot be opened,
// with why in *error.
using PortWriterFactory =
    std::function<std::unique_ptr<PortWriter>(const SendProperties &, QString *error)>;

// The ports this build can open: one implementation per system in platform/.
std::unique_ptr<PortWriter> openPortWriter(const SendProperties &properties, QString *error);
