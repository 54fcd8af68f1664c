/*
 * Reads a command's arguments against a table of OptionSpec entries, and turns such a table into
 * help lines. parseArguments walks the list once and finds each option by its long or short name
 * through find. It stores the values under the long name in an Arguments map, so both spellings
 * count as one option. Grouped short switches are split and parsed again by a recursive call
 * before they are merged. The first fault ends the walk and comes back in error.
 */
#include "arguments.h"
#include "translation/tr.h"

#include <optional>

namespace {

// The returned pointer points into specs, so it is valid only while that list lives; the first
// match wins.
const OptionSpec *find(const QList<OptionSpec> &specs, const QString &name)
{
    for (const OptionSpec &spec : specs)
        if (spec.name == name || (!spec.shortName.isEmpty() && spec.shortName == name))
            return &spec;
    return nullptr;
}

} // namespace

ParsedArguments parseArguments(const QList<OptionSpec> &specs, const QStringList &arguments,
                               bool stopAtArgument, const QList<OptionSpec> &elsewhere,
                               const QString &elsewhereWhere)
{
    ParsedArguments parsed;
    // Returns a copy of parsed, so the options read before the fault come back with the error.
    const auto fail = [&parsed](const QString &error) {
        parsed.error = error;
        return parsed;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"-h" || argument == u"--help") {
            parsed.help = true;
            continue;
        }
        // With stopAtArgument, everything after '--' is the rest; otherwise only a bare trailing
        // '--' is accepted, and ['--', 'x'] fails on 'x'.
        if (argument == u"--") {
            if (stopAtArgument)
                parsed.rest = arguments.mid(i + 1);
            else if (i + 1 < arguments.size())
                return fail(Texts::tr("unexpected argument '%1'").arg(arguments.at(i + 1)));
            return parsed;
        }
        if (!argument.startsWith(u'-') || argument == u"-") {
            if (stopAtArgument) {
                parsed.rest = arguments.mid(i);
                return parsed;
            }
            return fail(Texts::tr("unexpected argument '%1'").arg(argument));
        }
        // "--name=value", "--name", "-x", "-xvalue", "-xy" (switches together)
        QString name = argument;
        std::optional<QString> inlineValue;
        if (argument.startsWith(u"--")) {
            const qsizetype equals = argument.indexOf(u'=');
            if (equals >= 0) {
                name = argument.left(equals);
                inlineValue = argument.mid(equals + 1);
            }
        } else if (argument.size() > 2) {
            name = argument.left(2);
            const OptionSpec *first = find(specs, name);
            if (first && first->valueName.isEmpty()) {
                // Switches written together: each of them in turn.
                QStringList apart;
                for (qsizetype k = 1; k < argument.size(); ++k)
                    apart << QStringLiteral("-") + argument.at(k);
                // The recursive call refuses unknown or value-taking letters in the group.
                // Duplicates are checked below against everything read earlier in this list, which
                // the recursive call cannot see.
                ParsedArguments more =
                    parseArguments(specs, apart, false, elsewhere, elsewhereWhere);
                if (!more.error.isEmpty())
                    return fail(more.error);
                for (const QString &each : apart) {
                    const OptionSpec *spec = find(specs, each);
                    if (!spec) // -h
                        continue;
                    if (parsed.arguments.has(spec->name) && !spec->repeatable)
                        return fail(Texts::tr("the option '%1' is given twice").arg(spec->name));
                    parsed.arguments.add(spec->name, QString());
                }
                parsed.help = parsed.help || more.help;
                continue;
            }
            inlineValue = argument.mid(2);
        }
        const OptionSpec *spec = find(specs, name);
        if (!spec) {
            if (find(elsewhere, name))
                return fail(Texts::tr("the option '%1' goes %2").arg(name, elsewhereWhere));
            return fail(Texts::tr("unknown option '%1'").arg(name));
        }
        if (parsed.arguments.has(spec->name) && !spec->repeatable)
            return fail(Texts::tr("the option '%1' is given twice").arg(spec->name));
        if (spec->valueName.isEmpty()) {
            if (inlineValue)
                return fail(Texts::tr("the option '%1' takes no value").arg(name));
            parsed.arguments.add(spec->name, QString());
        } else if (inlineValue) {
            parsed.arguments.add(spec->name, *inlineValue);
        } else if (i + 1 < arguments.size()) {
            parsed.arguments.add(spec->name, arguments.at(++i));
        } else {
            return fail(Texts::tr("the option '%1' needs a value").arg(name));
        }
        // value() gives the last value added, which is the one just stored, so each occurrence of
        // a repeatable option is checked.
        if (!spec->values.isEmpty() && !spec->values.contains(parsed.arguments.value(spec->name)))
            return fail(Texts::tr("the option '%1' takes %2, not '%3'")
                            .arg(spec->name, spec->values.join(QLatin1Char('|')),
                                 parsed.arguments.value(spec->name)));
    }
    return parsed;
}

OptionSpec helpOption()
{
    return OptionSpec(QStringLiteral("--help"), QString(), Texts::tr("this help"),
                      QStringLiteral("-h"));
}

QString optionsHelp(const QList<OptionSpec> &specs)
{
    QString text;
    for (const OptionSpec &spec : specs) {
        QString left = spec.shortName.isEmpty() ? QStringLiteral("    ")
                                                : spec.shortName + QStringLiteral(", ");
        left += spec.name;
        if (!spec.valueName.isEmpty())
            left += u' ' + spec.valueName;
        // Four spaces stand in for a short name and its ', '. The option column is left-aligned to
        // 30 characters and never cut, so a longer one pushes its help text along.
        text += QStringLiteral("  %1 %2\n").arg(left, -30).arg(spec.help);
    }
    return text;
}
