#pragma once

// The ports that take a file in one piece: serial and parallel devices, and USB printers through
// the print spooler. The send thread opens one for a request, writes the command and the whole
// file to it, and closes it by destroying it.

#include "sendtypes.h"

#include <QByteArray>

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
};

// Opens the port of a request (its PortType and settings); nothing when it cannot be opened.
using PortWriterFactory = std::function<std::unique_ptr<PortWriter>(const SendProperties &)>;

// The ports this build can open.
std::unique_ptr<PortWriter> openPortWriter(const SendProperties &properties);
