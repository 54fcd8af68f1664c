// The terminal of a Unix system: termios for the echo, poll for the wait.

#include "cli/terminal.h"

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace Terminal {

bool stdinIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

bool stderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

struct EchoOff::Saved
{
    termios settings{};
};

// FSaved is set only when the change took effect, so the destructor restores only settings it
// really changed.
EchoOff::EchoOff()
{
    termios before{};
    if (!stdinIsTerminal() || ::tcgetattr(STDIN_FILENO, &before) != 0)
        return;
    termios quiet = before;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // With echo off, ECHONL still echoes the newline, so the Enter key still moves the cursor to
    // the next line after a hidden reply.
    quiet.c_lflag |= ECHONL;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0)
        FSaved = new Saved{before};
}

EchoOff::~EchoOff()
{
    if (!FSaved)
        return;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &FSaved->settings);
    delete FSaved;
}

bool waitForInput(int signalled)
{
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalled, POLLIN, 0}};
    // poll is retried when a signal interrupts it; with signalled < 0 only stdin is watched. The
    // result is false when the signal descriptor is readable, even if input is also waiting.
    while (::poll(fds, signalled >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) {
    }
    return !(signalled >= 0 && (fds[1].revents & POLLIN));
}

} // namespace Terminal
