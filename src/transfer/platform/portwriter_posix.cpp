// The one-piece ports of a Unix system: serial and parallel devices, and USB printers through
// the print spooler.

#include "deviceport_posix.h"
#include "transfer/portwriter.h"
#include "transfer/spoolerport.h"

std::unique_ptr<PortWriter> openPortWriter(const SendProperties &properties, PortOpenError *error)
{
    if (properties.Kind == PortKind::Usb)
        return openSpoolerPort(systemSpooler(), properties, error);
    return openDevicePort(properties, error);
}
