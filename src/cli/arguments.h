#pragma once

// The options of a command, GNU style: "--name value" or "--name=value" for options with a
// value, "--name" for switches, "-x value" or "-xvalue" for short ones. An option the command
// does not know, one given twice (unless it may repeat), or an argument where none is expected
// is a usage error that names it.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct OptionSpec
{
    OptionSpec(QString name, QString valueName, QString help, QString shortName = QString(),
               bool repeatable = false, QStringList values = QStringList())
        : name(std::move(name))
        , valueName(std::move(valueName))
        , help(std::move(help))
        , shortName(std::move(shortName))
        , repeatable(repeatable)
        , values(std::move(values))
    {}

    QString name;       // "--model"
    QString valueName;  // "M"; empty for a switch
    QString help;       // one line
    QString shortName;  // "-y", or empty
    bool repeatable;    // may be given more than once
    QStringList values; // the values it takes, when they are few (for completion)
};

class Arguments
{
public:
    bool has(const QString &name) const { return FValues.contains(name); }
    // The value of an option (the last one of a repeatable option).
    QString value(const QString &name, const QString &fallback = QString()) const
    {
        return FValues.contains(name) ? FValues.value(name).last() : fallback;
    }
    QStringList values(const QString &name) const { return FValues.value(name); }
    void add(const QString &name, const QString &value) { FValues[name].append(value); }

private:
    QMap<QString, QStringList> FValues;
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
// an error. elsewhere: options that belong to another part of the command line, named as such
// when they turn up here ("the option '--settings' goes before the command").
ParsedArguments parseArguments(const QList<OptionSpec> &specs, const QStringList &arguments,
                               bool stopAtArgument = false, const QList<OptionSpec> &elsewhere = {},
                               const QString &elsewhereWhere = QString());

// -h, --help: every command and the program itself take it.
OptionSpec helpOption();

// The options as help lines: "  -y, --assume-yes   help".
QString optionsHelp(const QList<OptionSpec> &specs);
