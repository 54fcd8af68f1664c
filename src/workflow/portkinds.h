#pragma once

// The ways to reach a printer, as one table: a row per port kind with what the window shows of
// it, the command line's option and the options that apply to it, how the send properties are
// set up from the user's choice and the settings, and (by its id) the transport that carries it.
// The window, quorvane-cli's send and models commands, the manual page and the update's checks
// all loop over this table: a new way to reach a printer is a transport of its own and a row.

#include "catalogue/catalogue.h"
#include "settings/globalsettings.h"
#include "transfer/sendtypes.h"
#include "updateworkflow.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Workflow {

// An option of the command line that applies to one port kind.
struct PortOption
{
    const char *name = nullptr; // "--baud"
    const char *valueName = ""; // "N"; empty for a switch
    const char *help = nullptr; // English, translated where it is shown; %1: the default
    QStringList values = {};    // the values it takes, when they are few
    // Puts the option's value into the choice or the settings of this run; why not, when the
    // value is wrong. Nothing: the command line reads it itself (a password from a file).
    std::optional<QString> (*apply)(const QString &value, UpdateChoice &choice,
                                    GlobalSettings &settings) = nullptr;
    QString defaultValue = {}; // what %1 of the help stands for
    // The help, translated, with its default.
    QString helpText() const;
};

struct PortKindRow
{
    PortKind id;                // what carries it (the send thread's transport)
    Catalogue::PortEntry entry; // the window's port entry it stands behind
    const char *name;           // in messages, English: "serial", "USB", "Ethernet"
    const char *listName;       // in quorvane-cli models: "serial", "ethernet(ftp)"
    bool device;  // a device the user picks in a port dialog (its name is the caption)
    bool account; // the printer logs the update in to an account (a password)
    // The command line: the option that chooses the kind, its value and help, and the options
    // that apply to it.
    const char *option;    // "--serial"
    const char *valueName; // "DEVICE"; empty for a switch
    const char *help;
    std::vector<PortOption> options;
    // Whether a model reaches the printer this way over its entry.
    bool (*offeredFor)(int model);
    // Puts the option's value (a device, an address) into the choice; why not, when it is wrong.
    std::optional<QString> (*applyOption)(const QString &value, UpdateChoice &choice,
                                          GlobalSettings &settings);
    // Sets up the plan's send properties and target from the checked choice and the settings;
    // the refusal when the choice cannot be sent this way.
    std::optional<Refusal> (*setUp)(const UpdateChoice &choice, const GlobalSettings &settings,
                                    UpdatePlan &plan);
};

// The rows, in the order the command line lists the ports (the window lists a model's entries
// in the catalogue's order).
const std::vector<PortKindRow> &portKinds();
const PortKindRow &portKind(PortKind id);
// The row behind a model's port entry (Ethernet is raw TCP or FTP by the model).
const PortKindRow &portKindFor(int model, Catalogue::PortEntry entry);
// The command line's port options, each once, in the table's order ("--serial" ...).
QStringList portOptions();

} // namespace Workflow
