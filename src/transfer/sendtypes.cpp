#include "sendtypes.h"

#include "translation/tr.h"

QString notAvailableText(const QString &port)
{
    return Texts::tr("Updates over the port %s are not available yet in this version.")
        .replace(QLatin1String("%s"), port);
}

QString stalledCause(qint64 ms)
{
    return Texts::tr("the printer took no data for %1 s").arg(double(ms) / 1000.0);
}

QString networkUnreachableHint()
{
    return Texts::tr("check the printer's address and that it is switched on, then try again");
}
