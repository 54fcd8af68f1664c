// The ports of a Unix system: serial ports as the serial port library finds them (device paths),
// parallel ports as the device files /dev/lp* and /dev/usb/lp* that exist.

#include "transfer/systemports.h"

#include <QCollator>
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
    QCollator numeric;
    numeric.setNumericMode(true);
    for (const QString &folder : {QStringLiteral("/dev"), QStringLiteral("/dev/usb")}) {
        QStringList names = QDir(folder).entryList({QStringLiteral("lp*")}, QDir::System);
        std::sort(names.begin(), names.end(), numeric);
        for (const QString &name : std::as_const(names))
            list << folder + QLatin1Char('/') + name;
    }
    return true;
}

QString platformDefaultPort(Kind kind)
{
    return kind == Kind::Serial ? QStringLiteral("/dev/ttyS0") : QStringLiteral("/dev/lp0");
}

} // namespace SystemPorts
