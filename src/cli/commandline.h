#pragma once

// The command line of quorvane-cli, parsed into one value.

#include <QString>
#include <QStringList>

#include <optional>

struct CommandLine
{
    enum class Port
    {
        None,
        Ethernet,
        Serial,
        Parallel,
        Usb
    };

    QString settingsFile;
    QString server;
    QString command; // models, send, firmware-list, firmware-download, check-update

    // send
    QString model;
    QString file;
    QString kind = QStringLiteral("firmware");
    Port port = Port::None;
    QString portArgument; // the address or device
    QString ipPort = QStringLiteral("9100");
    bool ipPortGiven = false;
    QString ftpPassword;
    bool noWait = false;
    bool debug = false;

    // other commands
    bool json = false;
    QString printer;
    QString output;
    QString download;
};

struct ParseOutcome
{
    std::optional<CommandLine> commandLine;
    QString error; // set when the command line is wrong
    bool helpRequested = false;
};

ParseOutcome parseCommandLine(const QStringList &arguments);
QString usageText();
