// The one-piece ports of a Unix system: serial and parallel devices. USB printers through the
// print spooler are not built into this version.

#include "deviceport_posix.h"
#include "transfer/portwriter.h"

std::unique_ptr<PortWriter> openPortWriter(const SendProperties &properties, QString *error)
{
    if (properties.PortType == PortTypes::Usb) {
        if (error)
            *error = notAvailableText(properties.PortType);
        return nullptr;
    }
    return openDevicePort(properties, error);
}
