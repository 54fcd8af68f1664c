#pragma once

// quorvane-cli models: one line a model, tab-separated: index, display name, update kinds,
// ports, firmware extension.

#include "command.h"

class ModelsCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("models"); }
    QString summary() const override;
    QString usage() const override { return QStringLiteral("models"); }
    QList<OptionSpec> options() const override { return {}; }
    int run(const CliEnvironment &environment, const Arguments &arguments) override;
};
