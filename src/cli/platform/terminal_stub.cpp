// The terminal where the system offers no way to ask it: no terminal, a line as the C library
// reads it.

#include "cli/terminal.h"

#include <cstdio>

namespace Terminal {

bool stdinIsTerminal()
{
    return false;
}

bool stderrIsTerminal()
{
    return false;
}

struct EchoOff::Saved
{};

EchoOff::EchoOff() = default;

EchoOff::~EchoOff() = default;

std::optional<QString> readLine(int, int maxBytes)
{
    QByteArray line(maxBytes, '\0');
    if (!std::fgets(line.data(), maxBytes, stdin))
        return std::nullopt;
    line.truncate(qsizetype(qstrlen(line.constData())));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}

} // namespace Terminal
