#pragma once

// The options of quorvane-cli send: their table (the one source of the help, the manual page and
// the completion), and the user's choice read from them. The port options come from the port
// kinds' table of the workflow: exactly one port, and only the options of that port.

#include "arguments.h"
#include "settings/globalsettings.h"
#include "workflow/updateworkflow.h"

#include <optional>

struct SendOptions
{
    Workflow::UpdateChoice choice;
    GlobalSettings settings; // those of the settings file, with this run's options over them
    QString ftpPassword;     // from --ftp-password-file, the environment or --ftp-password
    bool assumeYes = false;
    bool dryRun = false;
    bool noWait = false;
    bool json = false;
};

// Why the options cannot be used: a usage error, or the signal that came while the FTP password
// was being typed.
struct SendOptionsProblem
{
    QString usage;
    int signal = 0;
};

QList<OptionSpec> sendOptionSpecs();

// Reads the options into options (whose settings hold the settings file's values). A signal's
// arrival at the password prompt is seen through signalDescriptor (-1: none).
std::optional<SendOptionsProblem> readSendOptions(const Arguments &arguments, SendOptions &options,
                                                  int signalDescriptor);
