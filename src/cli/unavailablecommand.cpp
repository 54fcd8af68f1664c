/*
 * Runs a command not offered yet: prints an error under its name and returns the Unavailable code.
 */
#include "unavailablecommand.h"

#include "console.h"
#include "exitcodes.h"
#include "translation/tr.h"

int UnavailableCommand::run(const CliEnvironment &, const Arguments &)
{
    Console::instance().error(FName,
                              Texts::tr("This command is not available yet in this version."));
    return ExitCode::Unavailable;
}
