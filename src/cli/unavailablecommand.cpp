#include "unavailablecommand.h"

#include "exitcodes.h"

#include <cstdio>

int UnavailableCommand::run(const CliEnvironment &, const Arguments &)
{
    std::fprintf(stderr, "quorvane-cli: the command %s is not available yet in this version.\n",
                 qUtf8Printable(FName));
    return ExitCode::Usage;
}
