#pragma once

// A command that this version does not offer yet: it says so.

#include "command.h"

class UnavailableCommand : public Command
{
public:
    UnavailableCommand(QString name, QString summary, QString usage)
        : FName(std::move(name))
        , FSummary(std::move(summary))
        , FUsage(std::move(usage))
    {}

    QString name() const override { return FName; }
    QString summary() const override { return FSummary; }
    QString usage() const override { return FUsage; }
    QList<OptionSpec> options() const override { return {}; }
    int run(const CliEnvironment &environment, const Arguments &arguments) override;

private:
    QString FName;
    QString FSummary;
    QString FUsage;
};
