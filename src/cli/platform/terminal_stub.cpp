// The terminal where the system offers no way to ask it: no terminal, and input waited for as the
// C library reads it.

#include "cli/terminal.h"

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

bool waitForInput(int)
{
    return true;
}

} // namespace Terminal
