// quorvane-cli: the command-line program, for scripts and for many printers.

#include "console.h"
#include "exitcodes.h"
#include "manual.h"
#include "modelscommand.h"
#include "portscommand.h"
#include "sendcommand.h"
#include "settings/globalsettings.h"
#include "settings/settingspath.h"
#include "translation/language.h"
#include "translation/tr.h"
#include "translation/translation.h"
#include "version.h"
#include "webcommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

QList<OptionSpec> programOptions()
{
    return {
        {QStringLiteral("--settings"), QStringLiteral("FILE"),
         Texts::tr("read the settings from FILE instead of the user's")},
        {QStringLiteral("--option"), QStringLiteral("SECTION.KEY=VALUE"),
         Texts::tr("a settings value for this run (-o Global.EsctTimeOut=1500)"),
         QStringLiteral("-o"), true},
        {QStringLiteral("--server"), QStringLiteral("URL"),
         Texts::tr("the maker's web server (firmware list, update check)")},
        {QStringLiteral("--quiet"), QString(), Texts::tr("errors only, no progress"),
         QStringLiteral("-q")},
        {QStringLiteral("--verbose"), QString(),
         Texts::tr("the steps of a transfer, with timestamps"), QStringLiteral("-v")},
        {QStringLiteral("--version"), QString(), Texts::tr("the program's and Qt's version")},
    };
}

std::vector<std::unique_ptr<Command>> allCommands()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<ModelsCommand>());
    commands.push_back(std::make_unique<PortsCommand>());
    commands.push_back(std::make_unique<SendCommand>());
    commands.push_back(std::make_unique<FirmwareListCommand>());
    commands.push_back(std::make_unique<FirmwareDownloadCommand>());
    commands.push_back(std::make_unique<CheckUpdateCommand>());
    return commands;
}

// -o SECTION.KEY=VALUE over the settings read from the file.
bool applyOverrides(const QStringList &overrides, IniFile &settings)
{
    for (const QString &item : overrides) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString key = item.left(equals);
        const qsizetype dot = key.indexOf(QLatin1Char('.'));
        if (equals < 0 || dot <= 0 || dot == key.size() - 1) {
            // Only what comes before the value: the value may be a password.
            Console::instance().usage(
                Texts::tr("-o takes SECTION.KEY=VALUE, such as Global.EsctTimeOut=1500, "
                          "not '%1'")
                    .arg(key));
            return false;
        }
        const QString section = key.left(dot);
        const QString name = key.mid(dot + 1);
        const QString value = item.mid(equals + 1);
        if (section.compare(GlobalSettings::Section, Qt::CaseInsensitive) != 0) {
            Console::instance().usage(Texts::tr("-o sets values of section %1 only, not '%2'")
                                          .arg(GlobalSettings::Section, section));
            return false;
        }
        if (const auto problem = GlobalSettings::check(name, value)) {
            Console::instance().usage(QStringLiteral("-o %1: %2").arg(key, *problem));
            return false;
        }
        settings.writeString(section, name, value);
    }
    return true;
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
    Console &console = Console::instance();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool generate = arguments.size() == 1 && (arguments.first() == u"--generate-manual" ||
                                                    arguments.first() == u"--generate-completion");

    // The user's language from the start, for the help and the usage errors too. Scripts read
    // JSON in English, and the manual page and the completion are made in English.
    Language::setCurrentLanguage(generate || arguments.contains(QStringLiteral("--json"))
                                     ? QStringLiteral("C")
                                     : Language::gettextLanguage());
    Translation::installTranslator(app);
    const Translation::Selection language = Translation::select(Language::currentLanguage());
    if (!language.problem.isEmpty())
        std::fprintf(stderr, "quorvane-cli: warning: %s\n",
                     qUtf8Printable(Console::printable(Texts::forDisplay(language.problem))));

    const auto commands = allCommands();
    if (generate) {
        // Used by the build: the manual page and the bash completion from the option tables.
        const Manual manual(programOptions(), commands);
        console.data(arguments.first() == u"--generate-manual" ? manual.page()
                                                               : manual.bashCompletion());
        return ExitCode::Done;
    }
    const ParsedArguments program = parseArguments(programOptions(), arguments, true);
    if (!program.error.isEmpty()) {
        console.usage(program.error);
        return ExitCode::Usage;
    }
    if (program.arguments.has(QStringLiteral("--version"))) {
        console.data(QStringLiteral("quorvane-cli %1 (Qt %2)\n")
                         .arg(QStringLiteral(QUORVANE_VERSION), QLatin1String(qVersion())));
        return ExitCode::Done;
    }
    if (program.help) {
        console.data(Manual(programOptions(), commands).help());
        return ExitCode::Done;
    }
    if (program.rest.isEmpty()) {
        console.usage(Texts::tr("no command given"));
        return ExitCode::Usage;
    }
    if (program.arguments.has(QStringLiteral("--quiet")) &&
        program.arguments.has(QStringLiteral("--verbose"))) {
        console.usage(Texts::tr("--quiet and --verbose exclude each other"));
        return ExitCode::Usage;
    }
    console.setVerbosity(
        program.arguments.has(QStringLiteral("--quiet"))     ? Console::Verbosity::Quiet
        : program.arguments.has(QStringLiteral("--verbose")) ? Console::Verbosity::Verbose
                                                             : Console::Verbosity::Normal);

    Command *command = nullptr;
    for (const auto &candidate : commands)
        if (candidate->name() == program.rest.first())
            command = candidate.get();
    if (!command) {
        console.usage(Texts::tr("unknown command '%1'").arg(program.rest.first()));
        return ExitCode::Usage;
    }
    const ParsedArguments own = parseArguments(command->options(), program.rest.mid(1), false,
                                               programOptions(), Texts::tr("before the command"));
    if (own.help) {
        console.data(Manual(programOptions(), commands).help(*command));
        return ExitCode::Done;
    }
    if (!own.error.isEmpty()) {
        console.usage(own.error, command->name());
        return ExitCode::Usage;
    }

    // The settings: a file named on the command line must be there and be one; the user's own
    // file is read when it can be, and the defaults hold otherwise.
    const bool named = program.arguments.has(QStringLiteral("--settings"));
    IniFile settings(named ? program.arguments.value(QStringLiteral("--settings"))
                           : SettingsPath::fileName());
    const QString shown = QDir::toNativeSeparators(settings.fileName());
    if (named && !QFileInfo::exists(settings.fileName())) {
        console.usage(Texts::tr("the settings file %1 does not exist").arg(shown));
        return ExitCode::Usage;
    }
    if (!settings.load()) {
        if (named) {
            console.usage(Texts::tr("the settings file %1 cannot be read: %2")
                              .arg(shown, settings.errorString()));
            return ExitCode::Usage;
        }
        std::fprintf(stderr,
                     "quorvane-cli: warning: the settings file %s cannot be read (%s); the "
                     "defaults are used.\n",
                     qUtf8Printable(Console::printable(shown)),
                     qUtf8Printable(settings.errorString()));
    }
    if (!applyOverrides(program.arguments.values(QStringLiteral("--option")), settings))
        return ExitCode::Usage;
    CliEnvironment environment;
    environment.settings = &settings;
    environment.server = program.arguments.value(QStringLiteral("--server"));
    return command->run(environment, own.arguments);
}
