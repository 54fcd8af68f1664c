#pragma once

// What quorvane-cli needs of the terminal it runs at: whether a stream is one, its echo turned
// off while a password is typed, and waiting for a line of input unless a signal comes first.
// One implementation per system in platform/.

#include <QString>

#include <optional>

namespace Terminal {

bool stdinIsTerminal();
bool stderrIsTerminal();

// Turns the echo of the terminal on stdin off for its lifetime (a password is not shown); nothing
// when stdin is no terminal.
class EchoOff
{
public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    struct Saved;
    Saved *FSaved = nullptr;
};

// A line from stdin, without its line end; nothing at its end, or when the descriptor
// signalled (a termination signal's, -1 for none) became readable first.
std::optional<QString> readLine(int signalled, int maxBytes = 4096);

// Waits until stdin has input, or signalled becomes readable first (false then).
bool waitForInput(int signalled);

} // namespace Terminal
