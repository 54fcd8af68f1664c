// quorvane-cli's command line with its real option tables: the program's options, the
// command's, the send options read into a choice through the port kinds' table, and the -o
// values checked and put over the settings. Arguments are the input split at NUL bytes.

#include "cli/program.h"
#include "cli/sendoptions.h"

#include <QCoreApplication>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const auto commands = allCommands();
    static const QList<OptionSpec> programSpecs = programOptions();
    QStringList arguments;
    for (const QByteArray &part :
         QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0'))
        arguments << QString::fromUtf8(part);

    const ParsedArguments program = parseArguments(programSpecs, arguments, true);
    if (!program.error.isEmpty() || program.rest.isEmpty())
        return 0;
    IniFile settings;
    (void)applyOverrides(program.arguments.values(QStringLiteral("--option")), settings);
    for (const auto &command : commands) {
        if (command->name() != program.rest.first())
            continue;
        const ParsedArguments own =
            parseArguments(command->options(), program.rest.mid(1), false, programSpecs,
                           QStringLiteral("before the command"));
        // "-" would read the password from stdin.
        if (!own.error.isEmpty() || command->name() != u"send" ||
            own.arguments.value(QStringLiteral("--ftp-password-file")) == u"-")
            return 0;
        SendOptions options;
        options.settings = GlobalSettings::read(settings);
        (void)readSendOptions(own.arguments, options, -1);
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}
