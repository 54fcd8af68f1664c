#pragma once

// Serial and parallel devices on a Unix system, for the one-piece transport. A device is opened
// afresh for every request, for writing, never created, and exclusively: one that another
// program holds (a lock, or exclusive mode on a terminal) cannot be opened. A terminal device is
// a serial port: its line settings are applied before every write, and a write of n bytes is
// allowed 10 ms a byte and 1000 ms more. Any other device (a parallel port, /dev/usb/lp*, a
// FIFO) is written as it is. Every byte is written, in as many pieces as the device takes.

#include "transfer/portwriter.h"

#include <optional>

// Applies a serial port's line settings (speed, data bits, parity, stop bits) to an open
// terminal. The system's way is termios; tests look at what is applied.
class LineSettingsApplier
{
public:
    virtual ~LineSettingsApplier() = default;
    // Nothing when the settings are in force; else which setting the device refused.
    virtual std::optional<QString> apply(int fd, const SendProperties &properties) = 0;
};

// The line settings through termios, read back to see that the device took them. Only these
// four and the raw output are changed; flow control and the rest stay as the driver has them.
std::optional<QString> applyLineSettings(int fd, const SendProperties &properties);

// Opens the device that PortType names. Nothing, with why in *error, when it cannot be opened.
std::unique_ptr<PortWriter> openDevicePort(const SendProperties &properties, PortOpenError *error,
                                           LineSettingsApplier *applier = nullptr);
