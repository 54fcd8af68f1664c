// quorvane-cli: the command-line program, for scripts and for many printers.

#include "exitcodes.h"
#include "modelscommand.h"
#include "sendcommand.h"
#include "settings/settingspath.h"
#include "unavailablecommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QList<OptionSpec> ProgramOptions{
    {QStringLiteral("--settings"), QStringLiteral("FILE"),
     QStringLiteral("read the settings from FILE instead of the user's")},
    {QStringLiteral("--server"), QStringLiteral("URL"),
     QStringLiteral("the maker's web server (firmware list, update check)")},
};

std::vector<std::unique_ptr<Command>> allCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<ModelsCommand>());
    commands.push_back(std::make_unique<SendCommand>());
    commands.push_back(std::make_unique<UnavailableCommand>(
        QStringLiteral("ports"), QStringLiteral("the serial and parallel ports found"),
        QStringLiteral("ports")));
    commands.push_back(std::make_unique<UnavailableCommand>(
        QStringLiteral("firmware-list"), QStringLiteral("the last available firmware"),
        QStringLiteral("firmware-list")));
    commands.push_back(std::make_unique<UnavailableCommand>(
        QStringLiteral("firmware-download"), QStringLiteral("download a firmware of the list"),
        QStringLiteral("firmware-download")));
    commands.push_back(std::make_unique<UnavailableCommand>(
        QStringLiteral("check-update"), QStringLiteral("look for a newer version of this program"),
        QStringLiteral("check-update")));
    return commands;
}

QString programHelp(const std::vector<std::unique_ptr<Command>> &commands)
{
    QString text = QStringLiteral("Usage: quorvane-cli [OPTIONS] COMMAND [COMMAND OPTIONS]\n"
                                  "Options:\n") +
                   optionsHelp(ProgramOptions) + QStringLiteral("Commands:\n");
    for (const auto &command : commands)
        text += QStringLiteral("  %1  %2\n").arg(command->name(), -24).arg(command->summary());
    text +=
        QStringLiteral("'quorvane-cli COMMAND --help' tells a command's options.\n"
                       "Exit codes: 0 done, 1 transfer failed, 2 cancelled, 3 FTP login refused,\n"
                       "4 refused before sending, 64 wrong usage.\n");
    return text;
}

int usageError(const QString &text, const QString &command = QString())
{
    std::fprintf(stderr, "quorvane-cli: %s\nTry 'quorvane-cli %s--help'.\n", qUtf8Printable(text),
                 qUtf8Printable(command.isEmpty() ? QString() : command + u' '));
    return ExitCode::Usage;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt's own event dispatcher instead of GLib's: nothing here needs a GLib main loop, and a
    // GLib context is woken each time a socket notifier changes, twice for every chunk the send
    // thread writes (a quarter of the time of a raw TCP transfer on loopback).
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(SettingsPath::AppName));

    const auto commands = allCommands();
    const ParsedArguments program =
        parseArguments(ProgramOptions, QCoreApplication::arguments().mid(1), true);
    if (!program.error.isEmpty())
        return usageError(program.error);
    if (program.help || program.rest.isEmpty()) {
        if (!program.help)
            return usageError(QStringLiteral("no command given"));
        std::fputs(qUtf8Printable(programHelp(commands)), stdout);
        return ExitCode::Done;
    }
    Command *command = nullptr;
    for (const auto &candidate : commands)
        if (candidate->name() == program.rest.first())
            command = candidate.get();
    if (!command)
        return usageError(QStringLiteral("unknown command '%1'").arg(program.rest.first()));
    const ParsedArguments own = parseArguments(command->options(), program.rest.mid(1));
    if (own.help) {
        std::printf("Usage: quorvane-cli %s\n%s", qUtf8Printable(command->usage()),
                    qUtf8Printable(optionsHelp(command->options())));
        return ExitCode::Done;
    }
    if (!own.error.isEmpty())
        return usageError(own.error, command->name());

    // The settings: a file named on the command line must be there and be one; the user's own
    // file is read when it can be, and the defaults hold otherwise.
    const bool named = program.arguments.has(QStringLiteral("--settings"));
    IniFile settings(named ? program.arguments.value(QStringLiteral("--settings"))
                           : SettingsPath::fileName());
    const QString shown = QDir::toNativeSeparators(settings.fileName());
    if (named && !QFileInfo::exists(settings.fileName()))
        return usageError(QStringLiteral("the settings file %1 does not exist").arg(shown));
    if (!settings.load()) {
        if (named)
            return usageError(QStringLiteral("the settings file %1 cannot be read: %2")
                                  .arg(shown, settings.errorString()));
        std::fprintf(stderr,
                     "quorvane-cli: warning: the settings file %s cannot be read (%s); the "
                     "defaults are used.\n",
                     qUtf8Printable(shown), qUtf8Printable(settings.errorString()));
    }
    CliEnvironment environment;
    environment.settings = &settings;
    environment.server = program.arguments.value(QStringLiteral("--server"));
    return command->run(environment, own.arguments);
}
