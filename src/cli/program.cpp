/*
 * Holds the tables the command line is built from: the program's own options, the list of
 * commands, and applyOverrides for the -o values. applyOverrides handles the overrides in order
 * and stops at the first bad one, returning its message. Overrides before it have already been
 * written into the settings by then.
 */
#include "program.h"

#include "modelscommand.h"
#include "portscommand.h"
#include "sendcommand.h"
#include "settings/globalsettings.h"
#include "translation/tr.h"
#include "webcommands.h"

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

// The vector owns every command; Manual keeps only a reference to such a vector, so the vector
// must outlive any Manual built from it.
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

std::optional<QString> applyOverrides(const QStringList &overrides, IniFile &settings)
{
    for (const QString &item : overrides) {
        // For "Global.EsctTimeOut=1500": equals is 18, key is "Global.EsctTimeOut" and dot is 6,
        // which gives section "Global", name "EsctTimeOut" and value "1500". Without '=', left(-1)
        // returns the whole item.
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString key = item.left(equals);
        const qsizetype dot = key.indexOf(QLatin1Char('.'));
        // The dot is searched in the key only, so a dot in the value does not count. dot <= 0
        // rejects an empty section (".KEY"), and the last test rejects an empty name ("Global.").
        if (equals < 0 || dot <= 0 || dot == key.size() - 1) {
            // Only what comes before the value: the value may be a password.
            return Texts::tr("-o takes SECTION.KEY=VALUE, such as Global.EsctTimeOut=1500, "
                             "not '%1'")
                .arg(key);
        }
        const QString section = key.left(dot);
        const QString name = key.mid(dot + 1);
        const QString value = item.mid(equals + 1);
        // The section is compared case-insensitively, but it is written to the settings as it was
        // typed.
        if (section.compare(GlobalSettings::Section, Qt::CaseInsensitive) != 0) {
            return Texts::tr("-o sets values of section %1 only, not '%2'")
                .arg(GlobalSettings::Section, section);
        }
        if (const auto problem = GlobalSettings::check(name, value))
            return QStringLiteral("-o %1: %2").arg(key, *problem);
        // A value that writeString refuses is reported as one with line breaks or control
        // characters.
        if (!settings.writeString(section, name, value))
            return QStringLiteral("-o %1: %2")
                .arg(key, Texts::tr("a value has no line breaks or other control characters"));
    }
    return std::nullopt;
}
