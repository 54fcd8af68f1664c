#include "sendcommand.h"

#include "catalogue/catalogue.h"
#include "settings/inifile.h"
#include "settings/settingspath.h"
#include "translation/tr.h"
#include "workflow/ipv4address.h"
#include "workflow/updateworkflow.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic_bool g_interrupted{false};

extern "C" void onInterrupt(int)
{
    g_interrupted = true;
    std::signal(SIGINT, SIG_DFL); // a second Ctrl+C ends the program at once
}

void printError(const QString &text)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(Texts::forDisplay(text)));
}

std::optional<int> modelIndex(const QString &text)
{
    bool isNumber = false;
    const int index = text.toInt(&isNumber);
    if (isNumber)
        return Catalogue::isValidModel(index) ? std::optional<int>(index) : std::nullopt;
    const int byName = Catalogue::modelByDisplayName(text);
    return byName >= 0 ? std::optional<int>(byName) : std::nullopt;
}

QString portName(CommandLine::Port port)
{
    switch (port) {
    case CommandLine::Port::Serial:
        return QStringLiteral("serial");
    case CommandLine::Port::Parallel:
        return QStringLiteral("parallel");
    case CommandLine::Port::Usb:
        return QStringLiteral("USB");
    case CommandLine::Port::Ethernet:
    case CommandLine::Port::None:
        break;
    }
    return QStringLiteral("Ethernet");
}

} // namespace

SendCommand::SendCommand(const CommandLine &commandLine, QObject *parent)
    : QObject(parent)
    , FLine(commandLine)
    , FProgress(stdout)
{
    connect(
        &FThread, &TSendThread::progress, this,
        [this](qint64 fileSize, qint64 sent) {
            FReportedSent.store(sent);
            FReportedTotal.store(fileSize);
        },
        Qt::DirectConnection);
    FProgressDraw.setInterval(100);
    connect(&FProgressDraw, &QTimer::timeout, this, &SendCommand::drawProgress);
    connect(&FThread, &TSendThread::result, this, &SendCommand::onResult, Qt::QueuedConnection);
    connect(&FThread, &TSendThread::requestDone, this, &SendCommand::onRequestDone,
            Qt::QueuedConnection);
    // A Ctrl+C that ends the thread before it took the request: nothing was sent.
    connect(
        &FThread, &QThread::finished, this,
        [this] {
            if (!FFinished)
                finish(ExitCode::Cancelled);
        },
        Qt::QueuedConnection);
    FInterruptPoll.setInterval(50);
    connect(&FInterruptPoll, &QTimer::timeout, this, &SendCommand::onInterruptPoll);
    FWaitTimer.setInterval(1000);
    connect(&FWaitTimer, &QTimer::timeout, this, &SendCommand::onWaitTick);
}

SendCommand::~SendCommand()
{
    FThread.shutdown(5000);
}

std::optional<int> SendCommand::start()
{
    const std::optional<int> model = modelIndex(FLine.model);
    if (!model) {
        printError(QStringLiteral("Unknown printer model \"%1\": give its index (0 to 29) or its "
                                  "display name exactly (see: quorvane-cli models).")
                       .arg(FLine.model));
        return ExitCode::Usage;
    }
    FModel = *model;
    FKind = FLine.kind == u"second" ? Catalogue::KindSecond : Catalogue::KindFirmware;
    if (FKind >= Catalogue::updateKindCount(FModel)) {
        printError(QStringLiteral("The printer %1 has no second update kind.")
                       .arg(Catalogue::displayName(FModel)));
        return ExitCode::Refused;
    }

    const bool ethernet = FLine.port == CommandLine::Port::Ethernet;
    const Catalogue::PortEntry entry =
        ethernet                                    ? Catalogue::PortEntry::Ethernet
        : FLine.port == CommandLine::Port::Serial   ? Catalogue::PortEntry::Serial
        : FLine.port == CommandLine::Port::Parallel ? Catalogue::PortEntry::Parallel
                                                    : Catalogue::PortEntry::Usb;
    if (!Catalogue::offersPort(FModel, entry)) {
        printError(QStringLiteral("The printer %1 cannot be updated over the %2 port.")
                       .arg(Catalogue::displayName(FModel), portName(FLine.port)));
        return ExitCode::Refused;
    }
    if (!ethernet || Catalogue::facts(FModel).ethernet == Catalogue::EthernetMode::Ftp) {
        printError(QStringLiteral("Updates over the %1 port are not available yet in this version.")
                       .arg(ethernet ? QStringLiteral("FTP") : portName(FLine.port)));
        return ExitCode::Usage;
    }
    const std::optional<quint32> address = ipv4Number(FLine.portArgument);
    if (!address) {
        printError(QStringLiteral("\"%1\" is not an IPv4 address such as 192.168.10.110.")
                       .arg(FLine.portArgument));
        return ExitCode::Usage;
    }
    bool portOk = false;
    const uint ipPort = FLine.ipPort.toUInt(&portOk);
    if (!portOk || ipPort < 1 || ipPort > 65535) {
        printError(QStringLiteral("The IP port must be a number from 1 to 65535."));
        return ExitCode::Usage;
    }

    if (const auto refusal = Workflow::checkFile(FModel, FKind, FLine.file)) {
        printError(*refusal);
        return ExitCode::Refused;
    }

    const QString settingsFile =
        FLine.settingsFile.isEmpty() ? SettingsPath::fileName() : FLine.settingsFile;
    IniFile settings(settingsFile);
    settings.load();

    SendProperties properties = FThread.properties();
    properties.ESCtTimeOut = settings.readInteger(
        QStringLiteral("Global"), QStringLiteral("EsctTimeOut"), DefaultEscTimeOutMs);
    Workflow::setUpRawTcp(properties, ipv4Text(*address), QString::number(ipPort));
    Workflow::setUpTransfer(properties, FModel, FKind, FLine.file);
    FThread.setProperties(properties);

    std::signal(SIGINT, onInterrupt);
    FInterruptPoll.start();
    FProgressDraw.start();
    FThread.start();
    FThread.Send();
    return std::nullopt;
}

void SendCommand::drawProgress()
{
    const qint64 total = FReportedTotal.load();
    if (total >= 0)
        FProgress.update(Workflow::transferringText(), FReportedSent.load(), total);
}

void SendCommand::onResult(qint64 code)
{
    // Codes outside 0 to 3 and -2 are not about this transfer.
    if (code != SendResult::TcpCancelled && (code < 0 || code > SendResult::LoginRefused))
        return;
    FLastCode = int(code);
    FGotResult = true;
    drawProgress();
    if (code == SendResult::TcpCancelled)
        FProgress.line(Workflow::resultText(SendResult::Cancelled));
    else
        FProgress.line(Workflow::resultText(int(code)));
}

void SendCommand::onRequestDone()
{
    if (!FGotResult || FLastCode == SendResult::Failed) {
        finish(ExitCode::Failed);
        return;
    }
    if (FLastCode == SendResult::Cancelled || FLastCode == SendResult::TcpCancelled) {
        finish(ExitCode::Cancelled);
        return;
    }
    if (FLastCode == SendResult::LoginRefused) {
        finish(ExitCode::LoginRefused);
        return;
    }
    if (FLine.noWait) {
        finish(ExitCode::Done);
        return;
    }
    FWaitTotalSeconds = Catalogue::updateWaitMs(FModel, FKind) / 1000;
    FWaitElapsedSeconds = 0;
    FProgressDraw.stop();
    FProgress.update(Texts::tr("Waiting to update..."), 0, FWaitTotalSeconds);
    FWaitTimer.start();
}

void SendCommand::onWaitTick()
{
    ++FWaitElapsedSeconds;
    FProgress.update(Texts::tr("Waiting to update..."), FWaitElapsedSeconds, FWaitTotalSeconds);
    if (FWaitElapsedSeconds >= FWaitTotalSeconds) {
        FWaitTimer.stop();
        FProgress.line(Workflow::updateDoneText());
        finish(ExitCode::Done);
    }
}

void SendCommand::onInterruptPoll()
{
    if (!g_interrupted.exchange(false))
        return;
    if (FWaitTimer.isActive()) {
        // The file is on the printer; only the wait is given up.
        FWaitTimer.stop();
        FProgress.line(Texts::tr("Waiting cancelled; the printer goes on installing the update."));
        finish(ExitCode::Cancelled);
        return;
    }
    FThread.CancelAll();
}

void SendCommand::finish(int exitCode)
{
    if (FFinished)
        return;
    FFinished = true;
    FInterruptPoll.stop();
    FProgressDraw.stop();
    FProgress.finishLine();
    QCoreApplication::exit(exitCode);
}
