/*
 * Turns the send command's arguments into a SendOptions. It has two parts: an option table built
 * from the fixed options plus every port kind's own options, and a reader that checks the model,
 * the kind, exactly one port and only that port's options before applying them to the choice and
 * the settings. readSendOptions runs its checks in order and returns at the first problem, as a
 * usage text. Only the FTP password prompt returns a problem of another sort: an empty text with
 * signal set to -1. With no problem, the options are filled and nullopt comes back.
 */
#include "sendoptions.h"

#include "catalogue/catalogue.h"
#include "common/regularfile.h"
#include "terminal.h"
#include "translation/filetexts.h"
#include "translation/tr.h"
#include "workflow/portkinds.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

// Builds an OptionSpec from the Latin-1 C strings that the port table and the fixed options below
// use. Every spec made here passes the same false flag.
OptionSpec spec(const char *name, const char *value, const QString &help,
                const char *shortName = "", QStringList values = {})
{
    return OptionSpec(QLatin1String(name), QLatin1String(value), help, QLatin1String(shortName),
                      false, std::move(values));
}

SendOptionsProblem usage(const QString &text)
{
    // Signal 0 marks a plain usage error, which tells it apart from the -1 that the password
    // prompt returns.
    return SendOptionsProblem{text, 0};
}

// The model the user named: by its index, its display name or one name in it.
std::optional<SendOptionsProblem> readModel(const QString &text, Workflow::UpdateChoice &choice)
{
    const Catalogue::ModelMatches matches = Catalogue::modelsMatching(text);
    // A single exact match settles the model. With none, the candidates become suggestions.
    if (matches.named.size() == 1) {
        choice.model = matches.named.front();
        return std::nullopt;
    }
    // None named so (more than one cannot be: the names differ), perhaps the beginning of some.
    QStringList candidates;
    // Each candidate reads as its display name with its index in parentheses, so the user sees
    // both forms that readModel accepts.
    for (const int model : matches.candidates)
        candidates << QStringLiteral("%1 (%2)").arg(Catalogue::displayName(model)).arg(model);
    // With no candidate at all, the message points to the models command instead of suggesting
    // names.
    return usage(candidates.isEmpty()
                     ? Texts::tr("no printer model is named '%1'; 'quorvane-cli models' lists them")
                           .arg(text)
                     : Texts::tr("no printer model is named '%1'; did you mean %2?")
                           .arg(text,
                                // TRANSLATORS: between the model names offered: "A (1), or B (2)"
                                candidates.join(Texts::tr(", or "))));
}

// The FTP password, from --ftp-password-file (its first line; "-" for stdin, typed unseen at a
// terminal), --ftp-password, or the environment; none of them: the default of the settings.
std::optional<SendOptionsProblem> readFtpPassword(const Arguments &arguments, SendOptions &options,
                                                  int signalDescriptor)
{
    const QString file = arguments.value(QStringLiteral("--ftp-password-file"));
    const bool given = arguments.has(QStringLiteral("--ftp-password"));
    // Giving both sources is refused before anything is read, so stdin is never consumed for a
    // usage error.
    if (!file.isEmpty() && given)
        return usage(
            Texts::tr("give the FTP password once: --ftp-password-file or --ftp-password"));
    QString &password = options.ftpPassword;
    if (file == u"-") {
        // The echo stays off for the whole read. When stdin is no terminal, EchoOff does nothing.
        const Terminal::EchoOff quiet;
        // The prompt goes to stderr and only at a terminal, so a password piped in produces no
        // stray text.
        if (Terminal::stdinIsTerminal()) {
            std::fputs("FTP password: ", stderr);
            std::fflush(stderr);
        }
        const std::optional<QString> line = Terminal::readLine(signalDescriptor);
        // While a descriptor is watched, a missing line is handed back as signal problem -1 for
        // the caller to look up. The newline closes the prompt line that the unseen typing left
        // open. Without a descriptor, a missing line becomes an empty password, which is refused
        // below.
        if (!line && signalDescriptor >= 0) {
            std::fputc('\n', stderr);
            return SendOptionsProblem{QString(), -1}; // the caller takes the signal
        }
        password = line.value_or(QString());
    } else if (!file.isEmpty()) {
        QFile source;
        if (const auto problem = RegularFile::open(source, file))
            return usage(Texts::tr("the FTP password file %1 cannot be read: %2")
                             .arg(file, Texts::whyNotReadable(*problem)));
        // Only the first line counts, read up to 4096 bytes, with its CR and LF removed, so a file
        // ending in CRLF or in LF gives the same password.
        password = QString::fromUtf8(source.readLine(4096))
                       .remove(QLatin1Char('\n'))
                       .remove(QLatin1Char('\r'));
    } else if (given) {
        password = arguments.value(QStringLiteral("--ftp-password"));
    } else if (!qEnvironmentVariable("QUORVANE_FTP_PASSWORD").isEmpty()) {
        password = qEnvironmentVariable("QUORVANE_FTP_PASSWORD");
    } else {
        return std::nullopt; // the default password of the settings
    }
    // An empty first line, from a file or from stdin, is refused. An empty --ftp-password is
    // accepted as given.
    if (!file.isEmpty() && password.isEmpty())
        return usage(Texts::tr("the first line of the FTP password file %1 is empty")
                         .arg(file == u"-" ? QStringLiteral("(stdin)") : file));
    // Any password taken here, even an empty --ftp-password, replaces the settings' default
    // passwords for this run.
    options.choice.useDefaultPasswords = false;
    return std::nullopt;
}

} // namespace

// The specs come in a fixed order: model, file and kind, then the ports with their options, then
// the general switches.
QList<OptionSpec> sendOptionSpecs()
{
    QList<OptionSpec> specs{
        spec("--model", "M", Texts::tr("the printer model")),
        spec("--file", "FILE", Texts::tr("the file to send")),
        spec("--kind", "KIND", Texts::tr("firmware (the default), bootloader or ppp"), "",
             {QStringLiteral("firmware"), QStringLiteral("bootloader"), QStringLiteral("ppp"),
              QStringLiteral("second")}),
    };
    // The ports, each with the options that apply to it.
    QStringList seen;
    for (const Workflow::PortKindRow &row : Workflow::portKinds()) {
        // Rows can share a port option or a port's own option. The seen list keeps each name to
        // one spec, the one from the first row that has it.
        if (!seen.contains(QLatin1String(row.option))) {
            seen << QLatin1String(row.option);
            specs << spec(row.option, row.valueName, Texts::tr(row.help));
        }
        for (const Workflow::PortOption &option : row.options) {
            if (seen.contains(QLatin1String(option.name)))
                continue;
            seen << QLatin1String(option.name);
            specs << spec(option.name, option.valueName, option.helpText(), "", option.values);
        }
    }
    specs << spec("--assume-yes", "", Texts::tr("send without asking on a terminal"), "-y")
          << spec("--dry-run", "", Texts::tr("check everything, send nothing"), "-n")
          << spec("--no-wait", "", Texts::tr("end when the file is out, without the install wait"))
          << spec("--json", "", Texts::tr("one JSON object on stdout at the end"));
    return specs;
}

std::optional<SendOptionsProblem> readSendOptions(const Arguments &arguments, SendOptions &options,
                                                  int signalDescriptor)
{
    Workflow::UpdateChoice &choice = options.choice;
    // Both are checked before the model is looked up, so a missing option is reported ahead of a
    // wrong model name.
    if (!arguments.has(QStringLiteral("--model")) || !arguments.has(QStringLiteral("--file")))
        return usage(Texts::tr("send needs --model and --file"));
    if (auto problem = readModel(arguments.value(QStringLiteral("--model")), choice))
        return problem;

    const QString kind = arguments.value(QStringLiteral("--kind"), QStringLiteral("firmware"));
    // Only "firmware" gives the firmware kind; every other value gives the second kind.
    // "bootloader" and "ppp" also name which second kind, and "second" names none.
    choice.kind = kind == u"firmware" ? Catalogue::KindFirmware : Catalogue::KindSecond;
    if (kind == u"bootloader")
        choice.namedSecondKind = Catalogue::SecondKind::Bootloader;
    else if (kind == u"ppp")
        choice.namedSecondKind = Catalogue::SecondKind::Ppp;
    choice.fileName = arguments.value(QStringLiteral("--file"));
    choice.allowEmptyFile = false; // an empty firmware file on the command line is a mistake

    // Exactly one port.
    const QStringList ports = Workflow::portOptions();
    // Builds the list for the messages: for example, ports A, B and C give "A, B or C", with the
    // last one joined by the translated " or ".
    const QString oneOf = ports.mid(0, ports.size() - 1).join(QStringLiteral(", ")) +
                          Texts::tr(" or ") + ports.last();
    QString portOption;
    // Every port option given is counted, and a second one is refused at once.
    for (const QString &option : ports) {
        if (!arguments.has(option))
            continue;
        if (!portOption.isEmpty())
            return usage(Texts::tr("give exactly one port: %1").arg(oneOf));
        portOption = option;
    }
    if (portOption.isEmpty())
        return usage(Texts::tr("send needs a port: %1").arg(oneOf));
    const Workflow::PortKindRow *kindRow = nullptr;
    // The first row for that option that is offered for the chosen model wins, so one option can
    // stand for different port entries with different models.
    for (const Workflow::PortKindRow &row : Workflow::portKinds())
        if (QLatin1String(row.option) == portOption && row.offeredFor(choice.model)) {
            kindRow = &row;
            break;
        }
    // An option that no row offers for this model is reported as not applying to it.
    if (!kindRow)
        return usage(
            Texts::tr("the option '%1' does not apply to this port or printer").arg(portOption));
    choice.port = kindRow->entry;

    // Only the options of that port, each put into the choice or this run's settings.
    for (const Workflow::PortKindRow &row : Workflow::portKinds())
        for (const Workflow::PortOption &option : row.options)
            if (&row != kindRow && arguments.has(QLatin1String(option.name)) &&
                std::none_of(kindRow->options.begin(), kindRow->options.end(),
                             [&](const Workflow::PortOption &own) {
                                 // An option of another row is still allowed when the chosen row
                                 // has one of the same name, compared as C strings.
                                 return qstrcmp(own.name, option.name) == 0;
                             }))
                return usage(Texts::tr("the option '%1' does not apply to this port or printer")
                                 .arg(QLatin1String(option.name)));
    // The port's own value is applied first, then each of its given options in the row's order.
    // The first failure is returned as a usage error, and the options after it are not applied.
    if (kindRow->applyOption) {
        if (const auto problem =
                kindRow->applyOption(arguments.value(portOption), choice, options.settings))
            return usage(*problem);
    }
    for (const Workflow::PortOption &option : kindRow->options) {
        if (!option.apply || !arguments.has(QLatin1String(option.name)))
            continue;
        if (const auto problem =
                option.apply(arguments.value(QLatin1String(option.name)), choice, options.settings))
            return usage(*problem);
    }
    // The FTP password is read only for ports with an account, so the prompt on stdin appears only
    // when the password can be used.
    if (kindRow->account) {
        if (auto problem = readFtpPassword(arguments, options, signalDescriptor))
            return problem;
    }

    // These switches are read last, so they have no effect on any problem found above.
    options.noWait = arguments.has(QStringLiteral("--no-wait"));
    options.assumeYes = arguments.has(QStringLiteral("--assume-yes"));
    options.dryRun = arguments.has(QStringLiteral("--dry-run"));
    options.json = arguments.has(QStringLiteral("--json"));
    return std::nullopt;
}
