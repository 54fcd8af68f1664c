/*
 * Parses the program's command line into one CommandLine value by matching each argument against a
 * fixed chain of option names, then checks that a known command was named and that send has what
 * it needs. ArgumentReader holds the position in the list, and options with a value take the next
 * argument through it. Every fault is written into the outcome's error, which the lambda, the
 * reader and setPort all reach through the same reference. commandLine is set only when every
 * check passes, so an outcome carries either a command line, an error, or helpRequested alone.
 */
#include "commandline.h"

namespace {

// Walks the arguments one by one; options take their value from the next argument.
class ArgumentReader
{
public:
    explicit ArgumentReader(const QStringList &arguments)
        : FArguments(arguments)
    {}

    bool atEnd() const { return FIndex >= FArguments.size(); }
    QString next() { return FArguments.at(FIndex++); }
    // At the end of the list it sets error and returns nothing. Otherwise it consumes the next
    // argument even if that starts with '-', so '--file --json' makes the file '--json'.
    std::optional<QString> value(const QString &option, QString &error)
    {
        if (atEnd()) {
            error = QStringLiteral("the option %1 needs a value").arg(option);
            return std::nullopt;
        }
        return next();
    }

private:
    QStringList FArguments;
    qsizetype FIndex = 0;
};

bool setPort(CommandLine &line, CommandLine::Port port, const QString &argument, QString &error)
{
    // A second port option is an error rather than a replacement, so '--usb --serial /dev/ttyS0'
    // is refused.
    if (line.port != CommandLine::Port::None) {
        error = QStringLiteral("give exactly one port: --ethernet, --serial, --parallel or --usb");
        return false;
    }
    line.port = port;
    line.portArgument = argument;
    return true;
}

} // namespace

ParseOutcome parseCommandLine(const QStringList &arguments)
{
    ParseOutcome outcome;
    CommandLine line;
    ArgumentReader reader(arguments);
    QString &error = outcome.error;

    // Options that take a value, with where the value goes.
    const auto takeValue = [&](const QString &option, QString &target) {
        if (auto v = reader.value(option, error)) {
            target = *v;
            return true;
        }
        return false;
    };

    // Options may come before or after the command, and a repeated one overwrites the earlier
    // value: '--model 1 --model 2' leaves the model '2'.
    while (!reader.atEnd()) {
        const QString arg = reader.next();
        bool ok = true;
        // Help ends the parse at once: later arguments are neither read nor checked, and no
        // command line is returned.
        if (arg == u"-h" || arg == u"--help") {
            outcome.helpRequested = true;
            return outcome;
        } else if (arg == u"--settings") {
            ok = takeValue(arg, line.settingsFile);
        } else if (arg == u"--server") {
            ok = takeValue(arg, line.server);
        } else if (arg == u"--model") {
            ok = takeValue(arg, line.model);
        } else if (arg == u"--file") {
            ok = takeValue(arg, line.file);
        } else if (arg == u"--kind") {
            ok = takeValue(arg, line.kind);
            if (ok && line.kind != u"firmware" && line.kind != u"second") {
                error = QStringLiteral("--kind takes firmware or second");
                ok = false;
            }
        } else if (arg == u"--ethernet" || arg == u"--serial" || arg == u"--parallel") {
            QString value;
            const CommandLine::Port port = arg == u"--ethernet" ? CommandLine::Port::Ethernet
                                           : arg == u"--serial" ? CommandLine::Port::Serial
                                                                : CommandLine::Port::Parallel;
            // && short-circuits, so setPort is not reached when the value is missing, and the port
            // stays unset.
            ok = takeValue(arg, value) && setPort(line, port, value, error);
        } else if (arg == u"--usb") {
            ok = setPort(line, CommandLine::Port::Usb, QString(), error);
        } else if (arg == u"--ip-port") {
            ok = takeValue(arg, line.ipPort);
            // ipPort already holds the default 9100, so this flag is the only way to tell a port
            // given on the command line from the default.
            line.ipPortGiven = true;
        } else if (arg == u"--printer") {
            ok = takeValue(arg, line.printer);
        } else if (arg == u"--ftp-password") {
            ok = takeValue(arg, line.ftpPassword);
        } else if (arg == u"--output") {
            ok = takeValue(arg, line.output);
        } else if (arg == u"--download") {
            ok = takeValue(arg, line.download);
        } else if (arg == u"--baud" || arg == u"--data-bits" || arg == u"--parity" ||
                   arg == u"--stop-bits") {
            QString ignored; // serial line settings: taken when the serial port is offered
            // The value is still consumed, so that it is not taken for the command name.
            ok = takeValue(arg, ignored);
        } else if (arg == u"--no-wait") {
            line.noWait = true;
        } else if (arg == u"--debug") {
            line.debug = true;
        } else if (arg == u"--json") {
            line.json = true;
        } else if (arg.startsWith(u"-")) {
            error = QStringLiteral("unknown option %1").arg(arg);
            ok = false;
        } else if (line.command.isEmpty()) {
            line.command = arg;
        } else {
            error = QStringLiteral("unexpected argument %1").arg(arg);
            ok = false;
        }
        if (!ok)
            return outcome;
    }

    // Command names are checked only after all arguments are read, so an unknown option is
    // reported before an unknown command.
    static const QStringList commands{
        QStringLiteral("models"), QStringLiteral("send"), QStringLiteral("firmware-list"),
        QStringLiteral("firmware-download"), QStringLiteral("check-update")};
    if (line.command.isEmpty()) {
        error = QStringLiteral("no command given");
        return outcome;
    }
    if (!commands.contains(line.command)) {
        error = QStringLiteral("unknown command %1").arg(line.command);
        return outcome;
    }
    // Only send has required options; the other commands accept whatever options were given here.
    if (line.command == u"send") {
        if (line.model.isEmpty() || line.file.isEmpty()) {
            error = QStringLiteral("send needs --model and --file");
            return outcome;
        }
        if (line.port == CommandLine::Port::None) {
            error = QStringLiteral("send needs a port: --ethernet, --serial, --parallel or --usb");
            return outcome;
        }
    }
    outcome.commandLine = line;
    return outcome;
}

// The text is fixed and not built from the parser, so an option added above must be added here by
// hand.
QString usageText()
{
    return QStringLiteral(
        "Usage: quorvane-cli [--settings FILE] [--server URL] COMMAND [OPTIONS]\n"
        "  models                         one line a model: index, display name, update kinds,\n"
        "                                 ports, firmware extension (separated by tabs)\n"
        "  send --model M --file F [--kind firmware|second] PORT [--ftp-password P]\n"
        "       [--no-wait] [--debug]\n"
        "       M    model index 0-29, or its display name exactly\n"
        "       PORT --ethernet ADDRESS [--ip-port N] | --serial DEVICE [--baud N]\n"
        "            [--data-bits N] [--parity none|odd|even] [--stop-bits 1|1.5|2]\n"
        "            | --parallel DEVICE | --usb [--printer NAME]\n"
        "  firmware-list [--json]         the last available firmware\n"
        "  firmware-download --printer CATALOGUE-NAME --output FILE\n"
        "  check-update [--download FILE] look for a newer version of this program\n"
        "Exit codes: 0 done, 1 transfer failed, 2 cancelled, 3 FTP login refused,\n"
        "4 refused before sending, 64 wrong usage.\n");
}
