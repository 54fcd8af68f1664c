#pragma once

// A command that this version does not offer yet: its options are known (so that its usage is
// checked as it will be), and it says that it is not available.

#include "command.h"

class UnavailableCommand : public Command
{
public:
    UnavailableCommand(QString name, QString summary, QString usage, QList<OptionSpec> options)
        : FName(std::move(name))
        , FSummary(std::move(summary))
        , FUsage(std::move(usage))
        , FOptions(std::move(options))
    {}

    QString name() const override { return FName; }
    QString summary() const override { return FSummary; }
    QString usage() const override { return FUsage; }
    QList<OptionSpec> options() const override { return FOptions; }
    int run(const CliEnvironment &environment, const Arguments &arguments) override;

private:
    QString FName;
    QString FSummary;
    QString FUsage;
    QList<OptionSpec> FOptions;
};
