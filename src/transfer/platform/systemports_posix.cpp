// The ports of a Unix system: serial ports as the serial port library finds them (device paths),
// parallel ports as the device files /dev/lp* and /dev/usb/lp* that exist.

#include "transfer/systemports.h"

#include <QDir>
#include <QSerialPortInfo>

namespace SystemPorts {

bool listPlatformPorts(Kind kind, QStringList &list)
{
    if (kind == Kind::Serial) {
        for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
            list << port.systemLocation();
        return true;
    }
    // As the system enumerates them: not sorted.
    for (const QString &folder : {QStringLiteral("/dev"), QStringLiteral("/dev/usb")}) {
        const QStringList names =
            QDir(folder).entryList({QStringLiteral("lp*")}, QDir::System, QDir::Unsorted);
        for (const QString &name : names)
            list << folder + QLatin1Char('/') + name;
    }
    return true;
}

QString platformDefaultPort(Kind kind)
{
    return kind == Kind::Serial ? QStringLiteral("/dev/ttyS0") : QStringLiteral("/dev/lp0");
}

} // namespace SystemPorts
