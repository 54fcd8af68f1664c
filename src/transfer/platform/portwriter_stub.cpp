// The one-piece ports of a system without a device or spooler backend: none can be opened.

#include "transfer/portwriter.h"

std::unique_ptr<PortWriter> openPortWriter(const SendProperties &properties, PortOpenError *error)
{
    if (error)
        error->cause = notAvailableText(properties.PortType);
    return nullptr;
}
