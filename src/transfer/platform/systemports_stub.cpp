// The ports of a system without a port lister yet: none are known.

#include "transfer/systemports.h"

namespace SystemPorts {

bool listPlatformPorts(Kind, QStringList &)
{
    return false;
}

QString platformDefaultPort(Kind)
{
    return QString();
}

} // namespace SystemPorts
