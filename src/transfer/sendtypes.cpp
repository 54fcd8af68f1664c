/*
 * Converts between notification numbers and SendResult, and builds the translated texts for
 * unavailable ports, stalls and unreachable printers.
 */
#include "sendtypes.h"

#include "translation/tr.h"

std::optional<SendResult> resultOfNumber(int number)
{
    // Only the seven numbers that SendResult defines convert; -1 or 4 gives nothing.
    switch (number) {
    case 0:
    case 1:
    case 2:
    case 3:
    case -2:
    case -3:
    case -4:
        return SendResult(number);
    default:
        return std::nullopt;
    }
}

SendResult cancelResultFor(PortKind kind)
{
    return kind == PortKind::RawTcp ? SendResult::TcpCancelled : SendResult::Cancelled;
}

QString notAvailableText(const QString &port)
{
    // The placeholder is %s, not %1, so it is replaced as plain text.
    return Texts::tr("Updates over the port %s are not available yet in this version.")
        .replace(QLatin1String("%s"), port);
}

QString stalledCause(qint64 ms)
{
    // Milliseconds shown as seconds: 60000 gives 60.
    return Texts::tr("the printer took no data for %1 s").arg(double(ms) / 1000.0);
}

QString networkUnreachableHint()
{
    return Texts::tr("check the printer's address and that it is switched on, then try again");
}
