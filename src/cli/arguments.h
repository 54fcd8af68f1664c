#pragma once

// The options of a command, GNU style: "--name value" or "--name=value" for options with a
// value, "--name" for switches. An option the command does not know, one given twice, or an
// argument where none is expected is a usage error that names it.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct OptionSpec
{
    QString name;      // "--model"
    QString valueName; // "M"; empty for a switch
    QString help;      // one line
};

class Arguments
{
public:
    bool has(const QString &name) const { return FValues.contains(name); }
    QString value(const QString &name, const QString &fallback = QString()) const
    {
        return FValues.value(name, fallback);
    }
    void set(const QString &name, const QString &value) { FValues.insert(name, value); }

private:
    QMap<QString, QString> FValues;
};

struct ParsedArguments
{
    Arguments arguments;
    QStringList rest;  // from the first argument that is not an option on (stopAtArgument)
    QString error;     // set when the arguments are wrong
    bool help = false; // --help or -h was given
};

// Reads options of specs from arguments. With stopAtArgument, the first argument that is not an
// option ends the options, and it and all after it are the rest; otherwise such an argument is
// an error.
ParsedArguments parseArguments(const QList<OptionSpec> &specs, const QStringList &arguments,
                               bool stopAtArgument = false);

// The options as help lines: "  --name VALUE   help".
QString optionsHelp(const QList<OptionSpec> &specs);
