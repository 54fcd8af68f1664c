#pragma once

// quorvane-cli models: one line a model, tab-separated: index, display name, update kinds,
// ports, firmware extension; or all of it as a JSON array.

#include "command.h"

class ModelsCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("models"); }
    QString summary() const override;
    QString usage() const override { return QStringLiteral("models [--json]"); }
    QList<OptionSpec> options() const override;
    int run(const CliEnvironment &environment, const Arguments &arguments) override;
};
