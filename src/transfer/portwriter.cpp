#include "portwriter.h"

std::unique_ptr<PortWriter> openPortWriter(const SendProperties &properties)
{
    // Serial and parallel devices and the print spooler are not built into this version yet:
    // their requests end as a port that cannot be opened (code 1).
    Q_UNUSED(properties);
    return nullptr;
}
