#pragma once

// A command of quorvane-cli ("models", "send", ...): its options and what it does. The option
// tables are the one source of the help, the manual page and the shell completion.

#include "arguments.h"
#include "settings/inifile.h"

#include <QString>

// What every command gets from the program's own options.
struct CliEnvironment
{
    IniFile *settings = nullptr; // the settings file, read, with the -o values over it
    QString server;              // --server, or empty
};

class Command
{
public:
    virtual ~Command() = default;

    virtual QString name() const = 0;
    // The command's line in the overview of all commands.
    virtual QString summary() const = 0;
    // The command's usage, without the program name.
    virtual QString usage() const = 0;
    virtual QList<OptionSpec> options() const = 0;
    // Runs the command with its parsed options; the exit code.
    virtual int run(const CliEnvironment &environment, const Arguments &arguments) = 0;
};
