/*
 * Builds the three texts that come from the option tables: the --help text, a roff manual page and
 * a bash completion script. Each of them walks the program options first and then the commands in
 * their order, asking each command for its name, summary, usage and options. helpOption is
 * appended to the program's and each command's list for help and page. The exit status table is
 * shared by help and page. roff escapes text for the page, and names gathers option words for the
 * completion.
 */
#include "manual.h"

#include "translation/tr.h"
#include "version.h"

namespace {

// Each row holds a code and its meaning. help passes the meaning through Texts::tr when it prints
// it, while page uses it untranslated.
const char *const ExitStatus[][2] = {
    {"0", QV_TR_NOOP("done: the printer took every byte of the file (and the install time was "
                     "waited for, unless --no-wait)")},
    {"1", QV_TR_NOOP("the transfer failed after bytes went out; bytesSent in --json says how "
                     "many the printer took")},
    {"3", QV_TR_NOOP("the printer's FTP server refused the login")},
    {"4",
     QV_TR_NOOP("refused before sending: the file, its extension, a port the model does not offer, "
                "a USB printer missing, offline or paused, the printer's FTP server refusing the "
                "file, or the question answered with no")},
    {"7", QV_TR_NOOP("the printer could not be reached and nothing was sent (connection refused "
                     "or timed out, host not found, an FTP server that never got as far as the "
                     "upload, a device that cannot be opened or takes nothing, the spooler "
                     "unreachable): safe to try again")},
    {"10", QV_TR_NOOP("check-update: a newer version exists")},
    {"64", QV_TR_NOOP("wrong usage")},
    {"69", QV_TR_NOOP("not available in this version")},
    {"130, 143, 129",
     QV_TR_NOOP("cancelled by SIGINT (Ctrl+C), SIGTERM or SIGHUP: nothing more is sent, and "
                "the program ends by that signal")},
};

QString roff(QString text)
{
    // Backslashes are escaped before hyphens. The other order would turn the backslash of each
    // inserted \- into \e, printing a stray backslash.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    // '\-' sets a real minus, as option names need, where a bare '-' may be set as a hyphen.
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    return text;
}

QString optionLine(const OptionSpec &spec)
{
    // Names are set in bold and the value name in italic, with \fR returning to roman after each:
    // '\fB\-y\fR, \fB\-\-assume\-yes\fR'.
    QString line = spec.shortName.isEmpty()
                       ? QString()
                       : QStringLiteral("\\fB%1\\fR, ").arg(roff(spec.shortName));
    line += QStringLiteral("\\fB%1\\fR").arg(roff(spec.name));
    if (!spec.valueName.isEmpty())
        line += QStringLiteral(" \\fI%1\\fR").arg(roff(spec.valueName));
    return line;
}

QString optionsPage(const QList<OptionSpec> &specs)
{
    QString text;
    for (const OptionSpec &spec : specs)
        text += QStringLiteral(".TP\n%1\n%2\n").arg(optionLine(spec), roff(spec.help));
    return text;
}

// The names of options and their values in the words of a bash "case" pattern.
QStringList names(const QList<OptionSpec> &specs, bool withValue)
{
    QStringList list;
    for (const OptionSpec &spec : specs) {
        // withValue picks the options that take a value, and otherwise the switches; each option
        // contributes its long name and, when it has one, its short name.
        if (spec.valueName.isEmpty() == withValue)
            continue;
        list << spec.name;
        if (!spec.shortName.isEmpty())
            list << spec.shortName;
    }
    return list;
}

} // namespace

// The command list is held, not copied (a vector of unique_ptr cannot be copied), so the caller's
// vector must outlive the Manual.
Manual::Manual(QList<OptionSpec> programOptions,
               const std::vector<std::unique_ptr<Command>> &commands)
    : FProgramOptions(std::move(programOptions))
    , FCommands(commands)
{}

QString Manual::help() const
{
    QString text = Texts::tr("Usage: quorvane-cli [OPTIONS] COMMAND [COMMAND OPTIONS]\n"
                             "Firmware updates for label printers.\n\nOptions:\n") +
                   optionsHelp(FProgramOptions + QList<OptionSpec>{helpOption()}) +
                   Texts::tr("\nCommands:\n");
    for (const auto &command : FCommands)
        text += QStringLiteral("  %1 %2\n").arg(command->name(), -18).arg(command->summary());
    text += Texts::tr("\n'quorvane-cli COMMAND --help' tells a command's options.\n\n"
                      "Exit status:\n");
    // Codes are padded to 14 columns, which fits the widest one, '130, 143, 129'.
    for (const auto &row : ExitStatus)
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(row[0]), -14).arg(Texts::tr(row[1]));
    return text;
}

QString Manual::help(const Command &command) const
{
    // A full stop is added after the summary here, so a summary that already ended in one would
    // show two.
    return Texts::tr("Usage: quorvane-cli [OPTIONS] %1\n%2.\n\nOptions:\n")
               .arg(command.usage(), command.summary()) +
           optionsHelp(command.options() + QList<OptionSpec>{helpOption()});
}

QString Manual::page() const
{
    // The .TH date field is left empty, and the version fills the field after it.
    QString page =
        QStringLiteral(
            ".TH QUORVANE\\-CLI 1 \"\" \"quorvane\\-cli %1\" \"User Commands\"\n"
            ".SH NAME\n"
            "quorvane\\-cli \\- firmware updates for label printers, for scripts and many "
            "printers\n"
            ".SH SYNOPSIS\n"
            ".B quorvane\\-cli\n"
            "[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fICOMMAND OPTIONS\\fR]\n"
            ".br\n"
            ".B quorvane\\-cli\n"
            "\\fB\\-\\-version\\fR | \\fB\\-\\-help\\fR | \\fICOMMAND\\fR \\fB\\-\\-help\\fR\n"
            ".SH DESCRIPTION\n"
            "Sends firmware, bootloader and PPP files to the label printers of the range, with the "
            "same checks, port set\\-up and update\\-mode command as the window's Update button. "
            "Data (tables, JSON, a dry run's plan) goes to stdout; progress, status, questions and "
            "errors go to stderr. Options take their value as \\fB\\-\\-opt value\\fR or "
            "\\fB\\-\\-opt=value\\fR; an option that does not apply, or is given twice, is "
            "refused.\n"
            ".SH OPTIONS\n")
            .arg(QStringLiteral(QUORVANE_VERSION));
    page += optionsPage(FProgramOptions + QList<OptionSpec>{helpOption()});
    page += QStringLiteral(".SH COMMANDS\n");
    for (const auto &command : FCommands) {
        // The usage is set between .nf and .fi, so roff keeps it as written instead of filling it
        // into the paragraph.
        page += QStringLiteral(".SS %1\n%2.\n.PP\n.nf\nquorvane\\-cli %3\n.fi\n")
                    .arg(roff(command->name()), roff(command->summary()), roff(command->usage()));
        page += optionsPage(command->options());
    }
    page += QStringLiteral(".SH EXIT STATUS\n");
    // The codes are used without roff because they hold no hyphen or backslash; the meanings are
    // escaped but stay in English.
    for (const auto &row : ExitStatus)
        page += QStringLiteral(".TP\n.B %1\n%2\n")
                    .arg(QLatin1String(row[0]), roff(QLatin1String(row[1])));
    page += QStringLiteral(
        ".SH EXAMPLES\n"
        ".nf\n"
        "quorvane\\-cli send \\-\\-model K4+T \\-\\-file fw.n2 \\-\\-ethernet 192.168.10.110 \\-y\n"
        "quorvane\\-cli send \\-n \\-\\-json \\-\\-model 13 \\-\\-file fw.n2 \\-\\-ethernet "
        "printer7.local\n"
        "for p in 10.0.0.11 10.0.0.12; do quorvane\\-cli send \\-y \\-\\-model 13 \\-\\-file "
        "fw.n2 \\-\\-ethernet $p || break; done\n"
        ".fi\n"
        ".SH FILES\n"
        ".TP\n"
        ".I ~/.config/tav/quorvane/quorvane.ini\n"
        "the settings, shared with the window (section Global: EsctTimeOut, ConnectTimeOut, "
        "StallTimeOut, FTPPassive)\n");
    return page;
}

QString Manual::bashCompletion() const
{
    QStringList commandNames;
    for (const auto &command : FCommands)
        commandNames << command->name();
    // The generated function scans the words before the cursor for the first command name, so that
    // later completion knows whose options to offer.
    QString script =
        QStringLiteral("# bash completion for quorvane-cli, made from its option tables\n"
                       "_quorvane_cli()\n"
                       "{\n"
                       "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                       "    local command= i\n"
                       "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
                       "        case ${COMP_WORDS[i]} in\n"
                       "        %1) command=${COMP_WORDS[i]}; break ;;\n"
                       "        esac\n"
                       "    done\n"
                       "    case $prev in\n")
            .arg(commandNames.join(QLatin1Char('|')));
    // Options whose values are a few words, files, or devices.
    QList<OptionSpec> all = FProgramOptions;
    for (const auto &command : FCommands)
        all += command->options();
    QStringList done;
    // There is one case branch per value-taking long name. done keeps the first spec of each name,
    // program options before commands, since a later bash branch with the same pattern could never
    // match.
    for (const OptionSpec &spec : std::as_const(all)) {
        if (spec.valueName.isEmpty() || done.contains(spec.name))
            continue;
        done << spec.name;
        QString words;
        // A fixed value list wins over the value name. A value name containing FILE or DIR
        // completes paths, DEVICE completes paths starting at /dev/ while nothing is typed yet,
        // and anything else offers nothing.
        if (!spec.values.isEmpty())
            words = QStringLiteral("COMPREPLY=($(compgen -W '%1' -- \"$cur\"))")
                        .arg(spec.values.join(QLatin1Char(' ')));
        else if (spec.valueName.contains(u"FILE") || spec.valueName.contains(u"DIR"))
            words = QStringLiteral("COMPREPLY=($(compgen -f -- \"$cur\"))");
        else if (spec.valueName == u"DEVICE")
            words = QStringLiteral("COMPREPLY=($(compgen -f -- \"${cur:-/dev/}\"))");
        else
            words = QStringLiteral("COMPREPLY=()");
        const QString pattern =
            spec.shortName.isEmpty() ? spec.name : spec.name + QLatin1Char('|') + spec.shortName;
        // The return after each branch keeps option names from being offered where a value is
        // expected.
        script += QStringLiteral("    %1) %2; return ;;\n").arg(pattern, words);
    }
    // With no command yet, the program options (value options, then switches) and the command
    // names are offered. After a command, only its own options are offered, matching main, where
    // parseArguments refuses program options after the command.
    script += QStringLiteral("    esac\n"
                             "    local words\n"
                             "    case $command in\n"
                             "    '') words='%1 %2 --help' ;;\n")
                  .arg((names(FProgramOptions, true) + names(FProgramOptions, false)).join(u' '),
                       commandNames.join(u' '));
    for (const auto &command : FCommands)
        script += QStringLiteral("    %1) words='%2 --help' ;;\n")
                      .arg(command->name(),
                           (names(command->options(), true) + names(command->options(), false))
                               .join(u' '));
    script += QStringLiteral("    esac\n"
                             "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
                             "}\n"
                             "complete -F _quorvane_cli quorvane-cli\n");
    return script;
}
