#include "sendtypes.h"

#include "translation/tr.h"

QString notAvailableText(const QString &port)
{
    return Texts::tr("Updates over the port %s are not available yet in this version.")
        .replace(QLatin1String("%s"), port);
}

QString networkUnreachableHint()
{
    return Texts::tr("check the printer's address and that it is switched on, then try again");
}
