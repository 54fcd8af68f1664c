// quorvane-cli: the command-line program, for scripts and for many printers.

#include "console.h"
#include "exitcodes.h"
#include "manual.h"
#include "program.h"
#include "settings/settingspath.h"
#include "translation/language.h"
#include "translation/tr.h"
#include "translation/translation.h"
#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <vector>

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
    if (const auto problem =
            applyOverrides(program.arguments.values(QStringLiteral("--option")), settings)) {
        console.usage(*problem);
        return ExitCode::Usage;
    }
    CliEnvironment environment;
    environment.settings = &settings;
    environment.server = program.arguments.value(QStringLiteral("--server"));
    return command->run(environment, own.arguments);
}
