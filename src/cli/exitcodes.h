#pragma once

// The exit codes of quorvane-cli. A cancel by SIGINT, SIGTERM or SIGHUP has none: the program
// ends by that signal, so that the shell sees it (130, 143, 129) and loops stop.

#include "workflow/updateworkflow.h"

namespace ExitCode {
constexpr int Done = 0;
constexpr int Failed = 1;       // the transfer failed after bytes went out
constexpr int LoginRefused = 3; // the printer's FTP server refused the login
constexpr int Refused = 4;      // refused before sending: file, extension, port, the answer "no"
constexpr int Unreachable = 7;  // the printer could not be reached; nothing was sent
constexpr int Usage = 64;       // wrong usage
constexpr int Unavailable = 69; // not available in this version
} // namespace ExitCode

// What an update's outcome (as the workflow classifies it) means for a script: the exit code, and
// the result and the stage that --json reports.
struct ExitOf
{
    int code;
    const char *result;
    const char *stage;
};

constexpr ExitOf exitOf(Workflow::Outcome::Kind kind)
{
    switch (kind) {
    case Workflow::Outcome::Finished:
        return {ExitCode::Done, "done", "done"};
    case Workflow::Outcome::Failed:
        return {ExitCode::Failed, "failed", "transfer"};
    case Workflow::Outcome::Cancelled:
        return {ExitCode::Failed, "cancelled", "transfer"};
    case Workflow::Outcome::LoginRefused:
        return {ExitCode::LoginRefused, "login-refused", "connect"};
    case Workflow::Outcome::Refused:
        return {ExitCode::Refused, "refused", "transfer"};
    case Workflow::Outcome::Unreachable:
        return {ExitCode::Unreachable, "unreachable", "connect"};
    case Workflow::Outcome::Other:
        break;
    }
    return {ExitCode::Failed, "failed", "transfer"};
}
