#pragma once

// quorvane-cli ports: the serial and parallel ports this computer has, one a line
// ("serial<TAB>/dev/ttyS0"), or as a JSON object.

#include "command.h"
#include "translation/tr.h"

class PortsCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("ports"); }
    QString summary() const override { return Texts::tr("the serial and parallel ports found"); }
    QString usage() const override { return QStringLiteral("ports [--json]"); }
    QList<OptionSpec> options() const override;
    int run(const CliEnvironment &environment, const Arguments &arguments) override;
};
