#pragma once

// The help texts, the manual page and the bash completion of quorvane-cli, all made from the
// option tables of the program and its commands, so that they never disagree.

#include "command.h"

#include <memory>
#include <vector>

class Manual
{
public:
    Manual(QList<OptionSpec> programOptions, const std::vector<std::unique_ptr<Command>> &commands);

    // "quorvane-cli --help": the program's options and the commands.
    QString help() const;
    // "quorvane-cli COMMAND --help".
    QString help(const Command &command) const;
    // The manual page, in the man macros of groff.
    QString page() const;
    // A bash completion script for the commands, options and their values.
    QString bashCompletion() const;

private:
    QList<OptionSpec> FProgramOptions;
    const std::vector<std::unique_ptr<Command>> &FCommands;
};
