/*
 * Reads one line of stdin, and gives up if the signal descriptor becomes readable first.
 */
#include "terminal.h"

#include <cstdio>

namespace Terminal {

std::optional<QString> readLine(int signalled, int maxBytes)
{
    if (!waitForInput(signalled))
        return std::nullopt;
    QByteArray line(maxBytes, '\0');
    if (!std::fgets(line.data(), maxBytes, stdin))
        return std::nullopt;
    // Cuts the buffer at the first NUL, which fgets writes after the line.
    line.truncate(qsizetype(qstrlen(line.constData())));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}

} // namespace Terminal
