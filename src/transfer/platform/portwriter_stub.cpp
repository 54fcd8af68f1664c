// The one-piece ports of a system without a device or spooler backend: none can be opened.

#include "transfer/portwriter.h"

std::unique_ptr<PortWriter> openPortWriter(const SendProperties &properties, QString *error)
{
    if (error)
        *error = notAvailableText(properties.PortType);
    return nullptr;
}
