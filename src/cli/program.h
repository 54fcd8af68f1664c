#pragma once

// The program's own options and its commands: the tables that the parser, the help, the manual
// page and the completion all read.

#include "command.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The options before the command: --settings, -o, --server, -q, -v, --version.
QList<OptionSpec> programOptions();

std::vector<std::unique_ptr<Command>> allCommands();

// -o SECTION.KEY=VALUE over the settings read from the file; why not, as a usage error.
std::optional<QString> applyOverrides(const QStringList &overrides, IniFile &settings);
