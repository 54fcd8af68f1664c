#include "sendcommand.h"

#include "console.h"
#include "exitcodes.h"
#include "signalnotifier.h"
#include "translation/tr.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// The options of each port; a port option of another port does not apply.
const QStringList RawTcpOptions{QStringLiteral("--ip-port"), QStringLiteral("--connect-timeout"),
                                QStringLiteral("--stall-timeout")};
const QStringList FtpOptions{QStringLiteral("--ftp-password-file"), QStringLiteral("--ftp-active")};
const QStringList SerialOptions{QStringLiteral("--baud"), QStringLiteral("--data-bits"),
                                QStringLiteral("--parity"), QStringLiteral("--stop-bits")};
const QStringList UsbOptions{QStringLiteral("--printer")};

const QString UnreachableHint = QStringLiteral(
    "nothing was sent; check the printer's address and that it is switched on, then try again");

// "--ethernet HOST[:PORT]": an IPv6 address with a port is written in brackets.
std::pair<QString, QString> splitHostPort(const QString &text)
{
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0 && close + 1 < text.size() && text.at(close + 1) == QLatin1Char(':'))
            return {text.left(close + 1), text.mid(close + 2)};
        return {text, QString()};
    }
    if (text.count(QLatin1Char(':')) == 1)
        return {text.section(QLatin1Char(':'), 0, 0), text.section(QLatin1Char(':'), 1)};
    return {text, QString()};
}

std::optional<int> secondsOption(const Arguments &arguments, const QString &name, int highest)
{
    bool ok = false;
    const int value = arguments.value(name).toInt(&ok);
    return ok && value >= 1 && value <= highest ? std::optional<int>(value) : std::nullopt;
}

QString sha256Of(const QString &fileName)
{
    QFile file(fileName);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

SendCommand::SendCommand()
{
    FSinceStart.start();
}

SendCommand::~SendCommand()
{
    FSession.reset();
    if (FThread && !FThread->shutdown(5000))
        TSendThread::release(FThread.release(), 0); // a device write that does not return
}

QString SendCommand::summary() const
{
    return QStringLiteral("send a firmware, bootloader or PPP file to a printer");
}

QString SendCommand::usage() const
{
    return QStringLiteral(
        "send --model M --file F [--kind firmware|bootloader|ppp] PORT [-y] [-n] [--no-wait]\n"
        "       [--json]\n"
        "  M     the model's index (0-29), its display name, or one name in it (K4+T)\n"
        "  PORT  --ethernet HOST[:PORT] [--ip-port N] [--connect-timeout S] [--stall-timeout S]\n"
        "          [--ftp-password-file FILE|-] [--ftp-active]\n"
        "      | --serial DEVICE [--baud N] [--data-bits N] [--parity none|odd|even]\n"
        "          [--stop-bits 1|1.5|2]\n"
        "      | --parallel DEVICE | --usb [--printer QUEUE]");
}

QList<OptionSpec> SendCommand::options() const
{
    const auto option = [](const char *name, const char *value, const char *help,
                           const char *shortName = "", QStringList values = {}) {
        return OptionSpec(QLatin1String(name), QLatin1String(value), QLatin1String(help),
                          QLatin1String(shortName), false, std::move(values));
    };
    return {
        option("--model", "M", "the printer model"),
        option("--file", "F", "the file to send"),
        option("--kind", "KIND", "firmware (the default), bootloader or ppp", "",
               {QStringLiteral("firmware"), QStringLiteral("bootloader"), QStringLiteral("ppp"),
                QStringLiteral("second")}),
        option("--ethernet", "HOST[:PORT]", "the printer's address (IPv4, [IPv6] or host name)"),
        option("--ip-port", "N", "raw TCP port (9100)"),
        option("--connect-timeout", "S", "seconds to wait for the printer's answer (10)"),
        option("--stall-timeout", "S", "seconds the printer may take no data (60)"),
        option("--ftp-password-file", "FILE|-", "the FTP password from a file or stdin"),
        option("--ftp-active", "", "active FTP data connections"),
        option("--serial", "DEVICE", "a serial port"),
        option("--baud", "N", "serial line speed (115200)"),
        option(
            "--data-bits", "N", "serial data bits (8)", "",
            {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}),
        option("--parity", "P", "serial parity (none)", "",
               {QStringLiteral("none"), QStringLiteral("odd"), QStringLiteral("even")}),
        option("--stop-bits", "S", "serial stop bits (1)", "",
               {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}),
        option("--parallel", "DEVICE", "a parallel port"),
        option("--usb", "", "a USB printer of the print spooler"),
        option("--printer", "QUEUE", "the spooler's printer, when several fit"),
        option("--assume-yes", "", "send without asking on a terminal", "-y"),
        option("--dry-run", "", "check everything, send nothing", "-n"),
        option("--no-wait", "", "end when the file is out, without the install wait"),
        option("--json", "", "one JSON object on stdout at the end"),
    };
}

std::optional<int> SendCommand::readChoice(const Arguments &arguments,
                                           Workflow::UpdateChoice &choice, GlobalSettings &settings)
{
    Console &console = Console::instance();
    const auto usageError = [&console](const QString &text) {
        console.usage(text, QStringLiteral("send"));
        return std::optional<int>(ExitCode::Usage);
    };
    if (!arguments.has(QStringLiteral("--model")) || !arguments.has(QStringLiteral("--file")))
        return usageError(QStringLiteral("send needs --model and --file"));

    const QString modelText = arguments.value(QStringLiteral("--model"));
    const std::vector<int> models = Catalogue::modelsMatching(modelText);
    if (models.empty()) {
        console.error(modelText, QStringLiteral("no such printer model"), QString(),
                      QStringLiteral("'quorvane-cli models' lists them"));
        return ExitCode::Usage;
    }
    if (models.size() > 1) {
        QStringList candidates;
        for (const int model : models)
            candidates << QStringLiteral("%1 (%2)").arg(Catalogue::displayName(model)).arg(model);
        console.error(modelText, QStringLiteral("several printer models fit"),
                      candidates.join(QStringLiteral("; ")),
                      QStringLiteral("give the index or a whole name"));
        return ExitCode::Usage;
    }
    choice.model = models.front();

    const QString kind = arguments.value(QStringLiteral("--kind"), QStringLiteral("firmware"));
    choice.kind = kind == u"firmware" ? Catalogue::KindFirmware : Catalogue::KindSecond;
    if ((kind == u"bootloader" || kind == u"ppp") &&
        Workflow::kindName(choice.model, Catalogue::KindSecond) != kind &&
        Catalogue::updateKindCount(choice.model) == 2) {
        console.error(Catalogue::displayName(choice.model),
                      Texts::tr("The printer %1 has no %2 update.")
                          .arg(Catalogue::displayName(choice.model), kind),
                      QStringLiteral("its second update kind is %1")
                          .arg(Workflow::kindName(choice.model, Catalogue::KindSecond)));
        return ExitCode::Refused;
    }
    choice.fileName = arguments.value(QStringLiteral("--file"));
    FFileName = choice.fileName;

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
        choice.device = arguments.value(option);
    }
    if (!choice.port)
        return usageError(
            QStringLiteral("send needs a port: --ethernet, --serial, --parallel or --usb"));
    const bool ftp = Catalogue::updatesOverFtp(choice.model);
    QStringList allowed;
    switch (*choice.port) {
    case Catalogue::PortEntry::Ethernet:
        allowed = ftp ? FtpOptions : RawTcpOptions;
        break;
    case Catalogue::PortEntry::Serial:
        allowed = SerialOptions;
        break;
    case Catalogue::PortEntry::Usb:
        allowed = UsbOptions;
        break;
    case Catalogue::PortEntry::Parallel:
        break;
    }
    for (const QStringList &portOptions : {RawTcpOptions, FtpOptions, SerialOptions, UsbOptions})
        for (const QString &option : portOptions)
            if (arguments.has(option) && !allowed.contains(option))
                return usageError(
                    QStringLiteral("the option '%1' does not apply to this port or printer")
                        .arg(option));

    if (*choice.port == Catalogue::PortEntry::Ethernet) {
        const auto [host, port] = splitHostPort(choice.device);
        choice.address = host;
        choice.device.clear();
        if (!port.isEmpty() && arguments.has(QStringLiteral("--ip-port")))
            return usageError(QStringLiteral("the IP port is given twice (--ethernet and "
                                             "--ip-port)"));
        choice.ipPort =
            arguments.value(QStringLiteral("--ip-port"), port.isEmpty() ? choice.ipPort : port);
        if (arguments.has(QStringLiteral("--connect-timeout"))) {
            const auto seconds =
                secondsOption(arguments, QStringLiteral("--connect-timeout"), 3600);
            if (!seconds)
                return usageError(QStringLiteral("--connect-timeout takes 1 to 3600 seconds"));
            settings.connectTimeOutSeconds = *seconds;
        }
        if (arguments.has(QStringLiteral("--stall-timeout"))) {
            const auto seconds = secondsOption(arguments, QStringLiteral("--stall-timeout"), 86400);
            if (!seconds)
                return usageError(QStringLiteral("--stall-timeout takes 1 to 86400 seconds"));
            settings.stallTimeOutSeconds = *seconds;
        }
        settings.ftpPassive = settings.ftpPassive && !arguments.has(QStringLiteral("--ftp-active"));
    }
    if (*choice.port == Catalogue::PortEntry::Serial && arguments.has(QStringLiteral("--baud"))) {
        bool ok = false;
        choice.serial.baudRate = arguments.value(QStringLiteral("--baud")).toUInt(&ok);
        if (!ok || choice.serial.baudRate == 0)
            return usageError(QStringLiteral("--baud takes a line speed such as 115200"));
    }
    FNoWait = arguments.has(QStringLiteral("--no-wait"));
    FAssumeYes = arguments.has(QStringLiteral("--assume-yes"));
    FDryRun = arguments.has(QStringLiteral("--dry-run"));
    choice.allowEmptyFile = false; // an empty firmware file on the command line is a mistake
    return std::nullopt;
}

int SendCommand::run(const CliEnvironment &environment, const Arguments &arguments)
{
    FJson = arguments.has(QStringLiteral("--json"));
    Workflow::UpdateChoice choice;
    GlobalSettings settings = GlobalSettings::read(*environment.settings);
    if (const auto exitCode = readChoice(arguments, choice, settings)) {
        if (*exitCode != ExitCode::Usage)
            finish(*exitCode, QStringLiteral("refused"), QStringLiteral("checks"), QString());
        return *exitCode;
    }
    const Workflow::PlanResult planned = Workflow::planUpdate(choice, settings);
    if (!planned.plan)
        return refuse(planned.refusal);
    FPlan = *planned.plan;
    if (FDryRun)
        return dryRun();
    if (!confirmPrepare(FPlan)) {
        finish(ExitCode::Refused, QStringLiteral("declined"), QStringLiteral("checks"),
               QStringLiteral("not confirmed; nothing was sent"));
        return ExitCode::Refused;
    }
    send();
    return QCoreApplication::exec();
}

int SendCommand::refuse(const Workflow::Refusal &refusal)
{
    int exitCode = ExitCode::Refused;
    switch (refusal.reason) {
    case Workflow::Refusal::BadFile:
    case Workflow::Refusal::KindNotOffered:
    case Workflow::Refusal::PortNotOffered:
        break;
    case Workflow::Refusal::NotAvailable:
        exitCode = ExitCode::Unavailable;
        break;
    case Workflow::Refusal::BadChoice:
    case Workflow::Refusal::BadAddress:
        exitCode = ExitCode::Usage;
        break;
    }
    Console::instance().error(refusal.subject, refusal.text, refusal.cause);
    finish(exitCode,
           exitCode == ExitCode::Unavailable ? QStringLiteral("unavailable")
                                             : QStringLiteral("refused"),
           QStringLiteral("checks"), refusal.text);
    return exitCode;
}

int SendCommand::dryRun()
{
    // The one check that needs the network: the printer's name must resolve.
    const QString &address = FPlan.properties.IPAddress;
    if (FPlan.properties.PortType == PortTypes::Ip && QHostAddress(address).isNull()) {
        const QHostInfo info = QHostInfo::fromName(address);
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            Console::instance().error(address,
                                      Texts::tr("The printer %1 was not found.").arg(address),
                                      info.errorString());
            finish(ExitCode::Refused, QStringLiteral("refused"), QStringLiteral("checks"),
                   info.errorString());
            return ExitCode::Refused;
        }
    }
    if (!FJson) {
        Console::instance().data(
            QStringLiteral("model: %1 %2\nkind: %3\nfile: %4 (%5 bytes)\ntarget: %6\n"
                           "update command: %7\ninstall wait: %8 s\n")
                .arg(FPlan.model)
                .arg(Catalogue::displayName(FPlan.model),
                     Workflow::kindName(FPlan.model, FPlan.kind),
                     QDir::toNativeSeparators(FPlan.properties.FileName))
                .arg(FPlan.fileSize)
                .arg(FPlan.target, FPlan.properties.Command.isEmpty() ? QStringLiteral("no")
                                                                      : QStringLiteral("yes"))
                .arg(FPlan.waitMs / 1000));
    }
    finish(ExitCode::Done, QStringLiteral("dry-run"), QStringLiteral("checks"),
           QStringLiteral("every check passed; nothing was sent"));
    return ExitCode::Done;
}

bool SendCommand::confirmPrepare(const Workflow::UpdatePlan &plan)
{
    // The printer must be prepared: the text is shown whatever else is asked.
    Console::instance().notice(plan.prepareText);
    if (FAssumeYes || !Console::stdinIsTerminal() || !Console::stderrIsTerminal())
        return true;
    std::fprintf(stderr, "Send %s (%s) to %s at %s? [y/N] ",
                 qUtf8Printable(QFileInfo(plan.properties.FileName).fileName()),
                 qUtf8Printable(Console::bytes(plan.fileSize)),
                 qUtf8Printable(Catalogue::displayName(plan.model)), qUtf8Printable(plan.target));
    std::fflush(stderr);
    char answer[64] = {};
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    const QString reply = QString::fromLocal8Bit(answer).trimmed().toLower();
    return reply == u"y" || reply == u"yes";
}

void SendCommand::send()
{
    FThread = std::make_unique<TSendThread>();
    FSession = std::make_unique<UpdateSession>(*FThread);
    connect(FSession.get(), &UpdateSession::progressChanged, this,
            [this](qint64 total, qint64 sent) { FProgress.transfer(sent, total); });
    connect(FSession.get(), &UpdateSession::transferEnded, this, &SendCommand::onTransferEnded);
    connect(FSession.get(), &UpdateSession::waitProgress, this, [this](double, int secondsLeft) {
        FProgress.waiting(secondsLeft, FPlan.waitMs / 1000);
    });
    connect(FSession.get(), &UpdateSession::finished, this, &SendCommand::onFinished);
    connect(FThread.get(), &TSendThread::stepReached, this, &SendCommand::onStep,
            Qt::QueuedConnection);

    // From here on a signal cancels; before, it simply ended the program with nothing sent.
    FSignals = std::make_unique<SignalNotifier>();
    connect(FSignals.get(), &SignalNotifier::signalled, this, &SendCommand::onSignal);
    FThread->start();
    FSession->start(FPlan);
}

void SendCommand::onStep(SendStep step, qint64 microseconds)
{
    if (step == SendStep::CommandSent)
        FCommandSent = true;
    Console &console = Console::instance();
    if (!console.verbose())
        return;
    switch (step) {
    case SendStep::Connecting:
        console.step(QStringLiteral("connecting to %1").arg(FPlan.target), microseconds);
        break;
    case SendStep::Connected:
        console.step(QStringLiteral("connected"), microseconds);
        break;
    case SendStep::EscTSent:
        console.step(QStringLiteral("ESC t sent; pause of %1 ms").arg(FPlan.properties.ESCtTimeOut),
                     microseconds);
        break;
    case SendStep::PauseOver:
        console.step(QStringLiteral("pause over; sending the update-mode command"), microseconds);
        break;
    case SendStep::CommandSent:
        console.step(QStringLiteral("update-mode command sent"), microseconds);
        break;
    case SendStep::FileStarted:
        console.step(QStringLiteral("sending the file"), microseconds);
        break;
    case SendStep::FileSent:
        console.step(QStringLiteral("the whole file is out"), microseconds);
        break;
    case SendStep::Closed:
        console.step(QStringLiteral("connection closed"), microseconds);
        break;
    }
}

void SendCommand::onSignal(int signalNumber)
{
    if (FSignal)
        return;
    FSignal = signalNumber;
    FSession->cancel();
}

void SendCommand::onTransferEnded(const Workflow::Outcome &outcome)
{
    FProgress.finishLine();
    if (outcome.kind == Workflow::Outcome::Finished) {
        Console::instance().status(outcome.text);
        if (FNoWait && !FSignal)
            finish(ExitCode::Done, QStringLiteral("done"), QStringLiteral("delivered"),
                   outcome.text);
    }
}

void SendCommand::onFinished()
{
    FProgress.finishLine();
    Console &console = Console::instance();
    const Workflow::Outcome &outcome = FSession->outcome();
    const SendReport &report = FSession->report();
    switch (outcome.kind) {
    case Workflow::Outcome::Finished:
        if (FSession->stage() == UpdateSession::Stage::Done) {
            console.status(Workflow::updateDoneText());
            finish(ExitCode::Done, QStringLiteral("done"), QStringLiteral("done"),
                   Workflow::updateDoneText());
        } else {
            // Interrupted while the printer installs the file: only the wait was given up.
            console.notice(Workflow::waitAbandonedText());
            finish(ExitCode::Done, QStringLiteral("cancelled"), QStringLiteral("install-wait"),
                   Workflow::waitAbandonedText());
        }
        return;
    case Workflow::Outcome::Cancelled:
        console.notice(outcome.text);
        finish(ExitCode::Failed, QStringLiteral("cancelled"),
               report.reachedPrinter ? QStringLiteral("transfer") : QStringLiteral("connect"),
               outcome.text);
        return;
    case Workflow::Outcome::LoginRefused:
        console.error(FPlan.target, outcome.text);
        finish(ExitCode::LoginRefused, QStringLiteral("login-refused"), QStringLiteral("connect"),
               outcome.text);
        return;
    case Workflow::Outcome::Failed:
    case Workflow::Outcome::Other:
        break;
    }
    if (report.unreachable && !report.reachedPrinter) {
        console.error(FPlan.target, outcome.text, outcome.cause, UnreachableHint);
        finish(ExitCode::Unreachable, QStringLiteral("unreachable"), QStringLiteral("connect"),
               outcome.text);
        return;
    }
    console.error(FPlan.target, outcome.text, outcome.cause);
    finish(ExitCode::Failed, QStringLiteral("failed"), QStringLiteral("transfer"), outcome.text);
}

void SendCommand::finish(int exitCode, const QString &result, const QString &stage,
                         const QString &message)
{
    if (FFinished)
        return;
    FFinished = true;
    if (FJson) {
        const bool planned = !FPlan.properties.FileName.isEmpty();
        const SendReport report = FSession ? FSession->report() : SendReport();
        QJsonObject json{
            {QStringLiteral("result"), result},
            {QStringLiteral("exitCode"), FSignal ? 128 + FSignal : exitCode},
            {QStringLiteral("stage"), stage},
            {QStringLiteral("message"), Texts::forDisplay(message)},
            {QStringLiteral("file"), FFileName},
            {QStringLiteral("elapsedSeconds"), double(FSinceStart.elapsed()) / 1000.0},
        };
        if (!report.cause.isEmpty())
            json.insert(QStringLiteral("cause"), report.cause);
        if (planned) {
            json.insert(QStringLiteral("target"), FPlan.target);
            json.insert(QStringLiteral("model"), Catalogue::displayName(FPlan.model));
            json.insert(QStringLiteral("modelIndex"), FPlan.model);
            json.insert(QStringLiteral("kind"), Workflow::kindName(FPlan.model, FPlan.kind));
            json.insert(QStringLiteral("bytes"), FPlan.fileSize);
            json.insert(QStringLiteral("sha256"), sha256Of(FPlan.properties.FileName));
            json.insert(QStringLiteral("bytesSent"), report.bytesSent);
            json.insert(QStringLiteral("updateCommand"), !FPlan.properties.Command.isEmpty());
            json.insert(QStringLiteral("updateCommandSent"), FCommandSent);
            json.insert(QStringLiteral("waitSeconds"), FNoWait ? 0 : FPlan.waitMs / 1000);
        }
        Console::instance().data(QString::fromUtf8(QJsonDocument(json).toJson()));
    }
    if (FSignal) {
        // Cancelled by a signal: the program ends by it, as the shell expects.
        FSignals.reset();
        FSession.reset();
        if (FThread)
            FThread->shutdown(5000);
        SignalNotifier::endBy(FSignal);
    }
    if (FSession)
        QCoreApplication::exit(exitCode);
}
