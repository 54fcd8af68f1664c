#pragma once

// The commands that talk to the maker's web server: the last available firmware, downloading
// one, and the check for a newer version of the program.

#include "command.h"

#include <QUrl>

#include <optional>

class WebCommand : public Command
{
protected:
    // The server: --server, else the settings; nothing (and a usage error said) when --server
    // is no http:// or https:// address.
    static std::optional<QUrl> server(const CliEnvironment &environment);
};

class FirmwareListCommand : public WebCommand
{
public:
    QString name() const override { return QStringLiteral("firmware-list"); }
    QString summary() const override;
    QString usage() const override { return QStringLiteral("firmware-list [--json]"); }
    QList<OptionSpec> options() const override;
    int run(const CliEnvironment &environment, const Arguments &arguments) override;
};

class FirmwareDownloadCommand : public WebCommand
{
public:
    QString name() const override { return QStringLiteral("firmware-download"); }
    QString summary() const override;
    QString usage() const override
    {
        return QStringLiteral("firmware-download --model CATALOGUE-NAME -o FILE|DIR/");
    }
    QList<OptionSpec> options() const override;
    int run(const CliEnvironment &environment, const Arguments &arguments) override;
};

class CheckUpdateCommand : public WebCommand
{
public:
    // A newer version exists.
    static constexpr int NewerVersion = 10;

    QString name() const override { return QStringLiteral("check-update"); }
    QString summary() const override;
    QString usage() const override
    {
        return QStringLiteral("check-update [--download FILE|DIR/] [--json]");
    }
    QList<OptionSpec> options() const override;
    int run(const CliEnvironment &environment, const Arguments &arguments) override;
};
