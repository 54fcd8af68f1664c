#pragma once

// The sockets of the FTP client library, where the program closes them itself: the library drops
// the control connection without a word after a refused login, and the printer's server is owed
// its QUIT. One implementation per system in platform/.

#include <QtGlobal>

namespace FtpControl {

// Whether this system's implementation can close the library's sockets.
bool available();
// Sends QUIT on a control connection and waits up to timeoutMs for the server's answer.
void quit(qintptr socket, int timeoutMs);
// Closes a socket; 0 when done.
int close(qintptr socket);

} // namespace FtpControl
