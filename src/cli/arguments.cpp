#include "arguments.h"

namespace {

const OptionSpec *find(const QList<OptionSpec> &specs, const QString &name)
{
    for (const OptionSpec &spec : specs)
        if (spec.name == name)
            return &spec;
    return nullptr;
}

} // namespace

ParsedArguments parseArguments(const QList<OptionSpec> &specs, const QStringList &arguments,
                               bool stopAtArgument)
{
    ParsedArguments parsed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"-h" || argument == u"--help") {
            parsed.help = true;
            continue;
        }
        if (!argument.startsWith(u'-') || argument == u"-") {
            if (stopAtArgument) {
                parsed.rest = arguments.mid(i);
                return parsed;
            }
            parsed.error = QStringLiteral("unexpected argument '%1'").arg(argument);
            return parsed;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        const OptionSpec *spec = find(specs, name);
        if (!spec) {
            parsed.error = QStringLiteral("unknown option '%1'").arg(name);
            return parsed;
        }
        if (parsed.arguments.has(name)) {
            parsed.error = QStringLiteral("the option '%1' is given twice").arg(name);
            return parsed;
        }
        if (spec->valueName.isEmpty()) {
            if (equals >= 0) {
                parsed.error = QStringLiteral("the option '%1' takes no value").arg(name);
                return parsed;
            }
            parsed.arguments.set(name, QString());
        } else if (equals >= 0) {
            parsed.arguments.set(name, argument.mid(equals + 1));
        } else if (i + 1 < arguments.size()) {
            parsed.arguments.set(name, arguments.at(++i));
        } else {
            parsed.error = QStringLiteral("the option '%1' needs a value").arg(name);
            return parsed;
        }
    }
    return parsed;
}

QString optionsHelp(const QList<OptionSpec> &specs)
{
    QString text;
    for (const OptionSpec &spec : specs) {
        const QString left =
            spec.valueName.isEmpty() ? spec.name : spec.name + u' ' + spec.valueName;
        text += QStringLiteral("  %1  %2\n").arg(left, -24).arg(spec.help);
    }
    return text;
}
