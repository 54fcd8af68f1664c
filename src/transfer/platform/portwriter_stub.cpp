// The one-piece ports of a system without a device or spooler backend: none can be opened.

#include "transfer/portwriter.h"
#include "translation/tr.h"

std::unique_ptr<PortWriter> openPortWriter(const SendProperties &properties, QString *error)
{
    if (error)
        *error = Texts::tr("Updates over the port %1 are not available in this version.")
                     .arg(properties.PortType);
    return nullptr;
}
