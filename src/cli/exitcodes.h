#pragma once

// The exit codes of quorvane-cli. A cancel by SIGINT, SIGTERM or SIGHUP has none: the program
// ends by that signal, so that the shell sees it (130, 143, 129) and loops stop.
namespace ExitCode {
constexpr int Done = 0;
constexpr int Failed = 1;       // the transfer failed after bytes went out
constexpr int LoginRefused = 3; // the printer's FTP server refused the login
constexpr int Refused = 4;      // refused before sending: file, extension, port, the answer "no"
constexpr int Unreachable = 7;  // the printer could not be reached; nothing was sent
constexpr int Usage = 64;       // wrong usage
constexpr int Unavailable = 69; // not available in this version
} // namespace ExitCode
