#include "sendcommand.h"

#include "exitcodes.h"
#include "signalnotifier.h"
#include "transfer/sendthread.h"
#include "translation/tr.h"
#include "workflow/updatesession.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(Texts::forDisplay(text)));
}

// The model as the user names it: its index (0 to 29) or its display name exactly.
std::optional<int> modelIndex(const QString &text)
{
    bool isNumber = false;
    const int index = text.toInt(&isNumber);
    if (isNumber)
        return Catalogue::isValidModel(index) ? std::optional<int>(index) : std::nullopt;
    const int byName = Catalogue::modelByDisplayName(text);
    return byName >= 0 ? std::optional<int>(byName) : std::nullopt;
}

// The options of each port; any other port option does not apply.
const QStringList EthernetOptions{QStringLiteral("--ip-port")};
const QStringList SerialOptions{QStringLiteral("--baud"), QStringLiteral("--data-bits"),
                                QStringLiteral("--parity"), QStringLiteral("--stop-bits")};
const QStringList UsbOptions{QStringLiteral("--printer")};

} // namespace

SendCommand::SendCommand()
    : FProgress(stdout)
{}

SendCommand::~SendCommand()
{
    FSession.reset();
    if (FThread)
        FThread->shutdown(5000);
}

QString SendCommand::summary() const
{
    return QStringLiteral("send a firmware, bootloader or PPP file to a printer");
}

QString SendCommand::usage() const
{
    return QStringLiteral(
        "send --model M --file F [--kind firmware|second] PORT [--no-wait]\n"
        "       M     model index 0-29, or its display name exactly\n"
        "       PORT  --ethernet ADDRESS [--ip-port N]\n"
        "           | --serial DEVICE [--baud N] [--data-bits N] [--parity none|odd|even]\n"
        "             [--stop-bits 1|1.5|2]\n"
        "           | --parallel DEVICE | --usb [--printer NAME]");
}

QList<OptionSpec> SendCommand::options() const
{
    return {
        {QStringLiteral("--model"), QStringLiteral("M"), QStringLiteral("the printer model")},
        {QStringLiteral("--file"), QStringLiteral("F"), QStringLiteral("the file to send")},
        {QStringLiteral("--kind"), QStringLiteral("KIND"),
         QStringLiteral("firmware (the default) or second (bootloader or PPP)")},
        {QStringLiteral("--ethernet"), QStringLiteral("ADDRESS"),
         QStringLiteral("the printer's IPv4 address")},
        {QStringLiteral("--ip-port"), QStringLiteral("N"), QStringLiteral("raw TCP port (9100)")},
        {QStringLiteral("--serial"), QStringLiteral("DEVICE"), QStringLiteral("a serial port")},
        {QStringLiteral("--baud"), QStringLiteral("N"), QStringLiteral("serial line speed")},
        {QStringLiteral("--data-bits"), QStringLiteral("N"), QStringLiteral("serial data bits")},
        {QStringLiteral("--parity"), QStringLiteral("P"), QStringLiteral("serial parity")},
        {QStringLiteral("--stop-bits"), QStringLiteral("S"), QStringLiteral("serial stop bits")},
        {QStringLiteral("--parallel"), QStringLiteral("DEVICE"), QStringLiteral("a parallel port")},
        {QStringLiteral("--usb"), QString(), QStringLiteral("a USB printer of the print spooler")},
        {QStringLiteral("--printer"), QStringLiteral("NAME"),
         QStringLiteral("the spooler's printer, when several fit")},
        {QStringLiteral("--no-wait"), QString(),
         QStringLiteral("end when the file is sent, without waiting for the install")},
    };
}

std::optional<int> SendCommand::readChoice(const Arguments &arguments,
                                           Workflow::UpdateChoice &choice)
{
    const auto usageError = [](const QString &text) {
        std::fprintf(stderr, "quorvane-cli: %s\nTry 'quorvane-cli send --help'.\n",
                     qUtf8Printable(text));
        return std::optional<int>(ExitCode::Usage);
    };
    if (!arguments.has(QStringLiteral("--model")) || !arguments.has(QStringLiteral("--file")))
        return usageError(QStringLiteral("send needs --model and --file"));

    const QString modelText = arguments.value(QStringLiteral("--model"));
    const std::optional<int> model = modelIndex(modelText);
    if (!model)
        return usageError(QStringLiteral("Unknown printer model \"%1\": give its index (0 to 29) "
                                         "or its display name exactly (see: quorvane-cli "
                                         "models).")
                              .arg(modelText));
    choice.model = *model;
    const QString kind = arguments.value(QStringLiteral("--kind"), QStringLiteral("firmware"));
    if (kind != u"firmware" && kind != u"second")
        return usageError(QStringLiteral("--kind takes firmware or second"));
    choice.kind = kind == u"second" ? Catalogue::KindSecond : Catalogue::KindFirmware;
    choice.fileName = arguments.value(QStringLiteral("--file"));

    // Exactly one port, and only the options of that port.
    const QList<std::pair<QString, Catalogue::PortEntry>> ports{
        {QStringLiteral("--ethernet"), Catalogue::PortEntry::Ethernet},
        {QStringLiteral("--serial"), Catalogue::PortEntry::Serial},
        {QStringLiteral("--parallel"), Catalogue::PortEntry::Parallel},
        {QStringLiteral("--usb"), Catalogue::PortEntry::Usb},
    };
    for (const auto &[option, entry] : ports) {
        if (!arguments.has(option))
            continue;
        if (choice.port)
            return usageError(
                QStringLiteral("give exactly one port: --ethernet, --serial, --parallel or --usb"));
        choice.port = entry;
        if (entry == Catalogue::PortEntry::Ethernet)
            choice.address = arguments.value(option);
        else
            choice.device = arguments.value(option);
    }
    if (!choice.port)
        return usageError(
            QStringLiteral("send needs a port: --ethernet, --serial, --parallel or --usb"));
    const QStringList &allowed = *choice.port == Catalogue::PortEntry::Ethernet ? EthernetOptions
                                 : *choice.port == Catalogue::PortEntry::Serial ? SerialOptions
                                 : *choice.port == Catalogue::PortEntry::Usb    ? UsbOptions
                                                                                : QStringList();
    for (const QStringList &portOptions : {EthernetOptions, SerialOptions, UsbOptions})
        for (const QString &option : portOptions)
            if (arguments.has(option) && !allowed.contains(option))
                return usageError(
                    QStringLiteral("the option '%1' does not apply to this port").arg(option));
    choice.ipPort = arguments.value(QStringLiteral("--ip-port"), choice.ipPort);
    FNoWait = arguments.has(QStringLiteral("--no-wait"));
    return std::nullopt;
}

int SendCommand::run(const CliEnvironment &environment, const Arguments &arguments)
{
    Workflow::UpdateChoice choice;
    if (const auto exitCode = readChoice(arguments, choice))
        return *exitCode;

    const Workflow::Preparation prepared =
        Workflow::prepare(choice, GlobalSettings::read(*environment.settings), *this);
    if (prepared.status != Workflow::Preparation::Ready) {
        printError(prepared.refusal.text);
        switch (prepared.refusal.reason) {
        case Workflow::Refusal::BadFile:
        case Workflow::Refusal::KindNotOffered:
        case Workflow::Refusal::PortNotOffered:
            return ExitCode::Refused;
        case Workflow::Refusal::BadChoice:
        case Workflow::Refusal::NotAvailable:
        case Workflow::Refusal::BadAddress:
            break;
        }
        return ExitCode::Usage;
    }

    FThread = std::make_unique<TSendThread>();
    FSession = std::make_unique<UpdateSession>(*FThread);
    connect(FSession.get(), &UpdateSession::progressChanged, this,
            [this](qint64 total, qint64 sent) {
                FProgress.update(Workflow::transferringText(), sent, total);
            });
    connect(FSession.get(), &UpdateSession::transferEnded, this, &SendCommand::onTransferEnded);
    connect(FSession.get(), &UpdateSession::waitProgress, this, [this](double, int secondsLeft) {
        const int total = qMax(1, FSession->plan().waitMs / 1000);
        FProgress.update(Texts::tr("Waiting to update..."), total - secondsLeft, total);
    });
    connect(FSession.get(), &UpdateSession::updateDone, this,
            [this] { FProgress.line(Workflow::updateDoneText()); });
    connect(FSession.get(), &UpdateSession::finished, this, &SendCommand::onFinished);

    FSignals = std::make_unique<SignalNotifier>();
    connect(FSignals.get(), &SignalNotifier::signalled, this, &SendCommand::onSignal);
    FThread->start();
    FSession->start(prepared.plan);
    return QCoreApplication::exec();
}

bool SendCommand::confirmPrepare(const QString &)
{
    return true; // scripts run unattended: the printer is prepared beforehand
}

void SendCommand::onSignal()
{
    if (FInterrupted)
        return;
    FInterrupted = true;
    FSession->cancel();
}

void SendCommand::onTransferEnded(const Workflow::Outcome &outcome)
{
    FProgress.line(outcome.cause.isEmpty() ? outcome.text : outcome.text + u' ' + outcome.cause);
    if (outcome.kind == Workflow::Outcome::Finished && FNoWait)
        finish(ExitCode::Done);
}

void SendCommand::onFinished()
{
    switch (FSession->outcome().kind) {
    case Workflow::Outcome::Finished:
        if (FSession->stage() == UpdateSession::Stage::Done) {
            finish(ExitCode::Done);
        } else {
            // Interrupted while the printer installs the file: only the wait was given up.
            FProgress.line(Workflow::waitAbandonedText());
            finish(ExitCode::Cancelled);
        }
        return;
    case Workflow::Outcome::Cancelled:
        finish(ExitCode::Cancelled);
        return;
    case Workflow::Outcome::LoginRefused:
        finish(ExitCode::LoginRefused);
        return;
    case Workflow::Outcome::Failed:
    case Workflow::Outcome::Other:
        break;
    }
    finish(ExitCode::Failed);
}

void SendCommand::finish(int exitCode)
{
    if (FFinished)
        return;
    FFinished = true;
    FProgress.finishLine();
    QCoreApplication::exit(exitCode);
}
