#include "sendcommand.h"

#include "common/regularfile.h"
#include "console.h"
#include "exitcodes.h"
#include "signalnotifier.h"
#include "translation/filetexts.h"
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
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The options of each port; a port option of another port does not apply.
const QStringList RawTcpOptions{QStringLiteral("--ip-port"), QStringLiteral("--connect-timeout"),
                                QStringLiteral("--stall-timeout")};
const QStringList FtpOptions{QStringLiteral("--ftp-password-file"),
                             QStringLiteral("--ftp-password"), QStringLiteral("--ftp-active")};
const QStringList SerialOptions{QStringLiteral("--baud"), QStringLiteral("--data-bits"),
                                QStringLiteral("--parity"), QStringLiteral("--stop-bits")};
const QStringList UsbOptions{QStringLiteral("--printer")};

// "--ethernet HOST[:PORT]": an IPv6 address with a port is written in brackets.
std::optional<std::pair<QString, QString>> splitHostPort(const QString &text)
{
    QString host = text;
    QString port;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0 && close + 1 < text.size()) {
            if (text.at(close + 1) != QLatin1Char(':'))
                return std::nullopt;
            host = text.left(close + 1);
            port = text.mid(close + 2);
            if (port.isEmpty())
                return std::nullopt;
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        host = text.section(QLatin1Char(':'), 0, 0);
        port = text.section(QLatin1Char(':'), 1);
        if (port.isEmpty())
            return std::nullopt;
    }
    return std::pair{host, port};
}

// Turns the echo of a terminal off for its lifetime; nothing for other files.
class EchoOff
{
public:
    explicit EchoOff(int fd)
    {
        if (fd >= 0 && isatty(fd) && tcgetattr(fd, &FSaved) == 0) {
            termios quiet = FSaved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            quiet.c_lflag |= ECHONL;
            if (tcsetattr(fd, TCSAFLUSH, &quiet) == 0)
                FFd = fd;
        }
    }
    ~EchoOff()
    {
        if (FFd >= 0)
            tcsetattr(FFd, TCSAFLUSH, &FSaved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    int FFd = -1;
    termios FSaved{};
};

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
    return Texts::tr("send a firmware, bootloader or PPP file to a printer");
}

QString SendCommand::usage() const
{
    return Texts::tr(
        "send --model M --file FILE [--kind KIND] PORT [-y] [-n] [--no-wait] [--json]\n"
        "  M     the model's index (0-29), its display name, or one name in it (K4+T)\n"
        "  PORT  --ethernet HOST[:PORT] [raw TCP or FTP options]\n"
        "      | --serial DEVICE [line options] | --parallel DEVICE | --usb [--printer QUEUE]");
}

QList<OptionSpec> SendCommand::options() const
{
    const auto option = [](const char *name, const char *value, const QString &help,
                           const char *shortName = "", QStringList values = {}) {
        return OptionSpec(QLatin1String(name), QLatin1String(value), help, QLatin1String(shortName),
                          false, std::move(values));
    };
    const GlobalSettings defaults;
    const Workflow::SerialLine line;
    return {
        option("--model", "M", Texts::tr("the printer model")),
        option("--file", "FILE", Texts::tr("the file to send")),
        option("--kind", "KIND", Texts::tr("firmware (the default), bootloader or ppp"), "",
               {QStringLiteral("firmware"), QStringLiteral("bootloader"), QStringLiteral("ppp"),
                QStringLiteral("second")}),
        option("--ethernet", "HOST[:PORT]",
               Texts::tr("the printer's address (IPv4, [IPv6] or host name); the port is "
                         "the raw TCP port, or the FTP server's for an FTP model")),
        option("--ip-port", "N",
               Texts::tr("raw TCP port (%1)").arg(Workflow::UpdateChoice().ipPort)),
        option("--connect-timeout", "S",
               Texts::tr("seconds to wait for the printer's answer (settings: "
                         "Global.ConnectTimeOut, %1 by default)")
                   .arg(defaults.connectTimeOutSeconds)),
        option("--stall-timeout", "S",
               Texts::tr("seconds the printer may take no data (settings: "
                         "Global.StallTimeOut, %1 by default)")
                   .arg(defaults.stallTimeOutSeconds)),
        option("--ftp-password-file", "FILE|-",
               Texts::tr("the FTP password: the first line of FILE, or of stdin for -; "
                         "else $QUORVANE_FTP_PASSWORD; else the default of the settings")),
        option("--ftp-password", "P",
               Texts::tr("the FTP password itself; every user of this computer can read "
                         "it in the process list: prefer --ftp-password-file")),
        option("--ftp-active", "", Texts::tr("active FTP data connections")),
        option("--serial", "DEVICE", Texts::tr("a serial port")),
        option("--baud", "N", Texts::tr("serial line speed (%1)").arg(line.baudRate)),
        option(
            "--data-bits", "N", Texts::tr("serial data bits (%1)").arg(line.byteSize), "",
            {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}),
        option("--parity", "P", Texts::tr("serial parity (none)"), "",
               {QStringLiteral("none"), QStringLiteral("odd"), QStringLiteral("even")}),
        option("--stop-bits", "S", Texts::tr("serial stop bits (1)"), "",
               {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}),
        option("--parallel", "DEVICE", Texts::tr("a parallel port")),
        option("--usb", "",
               Texts::tr("the USB printer of the model in the print spooler (when there are "
                         "several, name one with --printer)")),
        option("--printer", "QUEUE",
               Texts::tr("this printer of the print spooler, whatever its driver and port")),
        option("--assume-yes", "", Texts::tr("send without asking on a terminal"), "-y"),
        option("--dry-run", "", Texts::tr("check everything, send nothing"), "-n"),
        option("--no-wait", "", Texts::tr("end when the file is out, without the install wait")),
        option("--json", "", Texts::tr("one JSON object on stdout at the end")),
    };
}

std::optional<QString> SendCommand::readFtpPassword(const Arguments &arguments,
                                                    Workflow::UpdateChoice &choice)
{
    const QString file = arguments.value(QStringLiteral("--ftp-password-file"));
    const bool given = arguments.has(QStringLiteral("--ftp-password"));
    if (!file.isEmpty() && given)
        return Texts::tr("give the FTP password once: --ftp-password-file or --ftp-password");
    if (!file.isEmpty()) {
        QFile source;
        if (file == u"-") {
            if (!source.open(stdin, QIODevice::ReadOnly))
                return Texts::tr("the FTP password cannot be read from stdin");
        } else if (const auto problem = RegularFile::open(source, file)) {
            return Texts::tr("the FTP password file %1 cannot be read: %2")
                .arg(file, Texts::whyNotReadable(*problem));
        }
        {
            // Typed at a terminal, the password is not shown.
            const EchoOff quiet(file == u"-" ? STDIN_FILENO : -1);
            if (file == u"-" && isatty(STDIN_FILENO)) {
                std::fputs("FTP password: ", stderr);
                std::fflush(stderr);
            }
            FFtpPassword = QString::fromUtf8(source.readLine(4096))
                               .remove(QLatin1Char('\n'))
                               .remove(QLatin1Char('\r'));
        }
        if (FFtpPassword.isEmpty())
            return Texts::tr("the first line of the FTP password file %1 is empty")
                .arg(file == u"-" ? QStringLiteral("(stdin)") : file);
    } else if (given) {
        FFtpPassword = arguments.value(QStringLiteral("--ftp-password"));
    } else if (!qEnvironmentVariable("QUORVANE_FTP_PASSWORD").isEmpty()) {
        FFtpPassword = qEnvironmentVariable("QUORVANE_FTP_PASSWORD");
    } else {
        return std::nullopt; // the default password of the settings
    }
    choice.useDefaultPasswords = false;
    return std::nullopt;
}

int SendCommand::usageError(const QString &text)
{
    Console::instance().usage(text, QStringLiteral("send"));
    finish(ExitCode::Usage, QStringLiteral("usage"), QStringLiteral("checks"), text);
    return ExitCode::Usage;
}

std::optional<int> SendCommand::readChoice(const Arguments &arguments,
                                           Workflow::UpdateChoice &choice, GlobalSettings &settings)
{
    FFileName = arguments.value(QStringLiteral("--file"));
    if (!arguments.has(QStringLiteral("--model")) || !arguments.has(QStringLiteral("--file")))
        return usageError(Texts::tr("send needs --model and --file"));

    const QString modelText = arguments.value(QStringLiteral("--model"));
    const Catalogue::ModelMatches matches = Catalogue::modelsMatching(modelText);
    if (matches.named.size() != 1) {
        // None named so (more than one cannot be: the names differ), perhaps the beginning of some.
        QStringList candidates;
        for (const int model : matches.candidates)
            candidates << QStringLiteral("%1 (%2)").arg(Catalogue::displayName(model)).arg(model);
        return usageError(
            candidates.isEmpty()
                ? Texts::tr("no printer model is named '%1'; 'quorvane-cli models' lists them")
                      .arg(modelText)
                : Texts::tr("no printer model is named '%1'; did you mean %2?")
                      .arg(modelText,
                           // TRANSLATORS: between the model names offered: "A (1), or B (2)"
                           candidates.join(Texts::tr(", or "))));
    }
    choice.model = matches.named.front();

    const QString kind = arguments.value(QStringLiteral("--kind"), QStringLiteral("firmware"));
    choice.kind = kind == u"firmware" ? Catalogue::KindFirmware : Catalogue::KindSecond;
    if (kind == u"bootloader")
        choice.namedSecondKind = Catalogue::SecondKind::Bootloader;
    else if (kind == u"ppp")
        choice.namedSecondKind = Catalogue::SecondKind::Ppp;
    choice.fileName = FFileName;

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
                Texts::tr("give exactly one port: --ethernet, --serial, --parallel or --usb"));
        choice.port = entry;
        choice.device = arguments.value(option);
    }
    if (!choice.port)
        return usageError(
            Texts::tr("send needs a port: --ethernet, --serial, --parallel or --usb"));
    QStringList allowed;
    switch (*choice.port) {
    case Catalogue::PortEntry::Ethernet:
        allowed = Catalogue::updatesOverFtp(choice.model) ? FtpOptions : RawTcpOptions;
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
                    Texts::tr("the option '%1' does not apply to this port or printer")
                        .arg(option));

    if (*choice.port == Catalogue::PortEntry::Ethernet) {
        const auto hostPort = splitHostPort(choice.device);
        if (!hostPort)
            return usageError(Texts::tr("--ethernet takes HOST, HOST:PORT or [IPv6]:PORT, "
                                        "not '%1'")
                                  .arg(choice.device));
        choice.address = hostPort->first;
        choice.device.clear();
        if (!hostPort->second.isEmpty() && arguments.has(QStringLiteral("--ip-port")))
            return usageError(Texts::tr("the IP port is given twice (--ethernet and "
                                        "--ip-port)"));
        if (Catalogue::updatesOverFtp(choice.model) && !hostPort->second.isEmpty()) {
            // The port of an FTP printer is the port of its FTP server.
            if (const auto problem =
                    GlobalSettings::check(QStringLiteral("FTPPort"), hostPort->second))
                return usageError(QStringLiteral("--ethernet: %1").arg(*problem));
            settings.ftpPort = hostPort->second.toInt();
        } else {
            choice.ipPort =
                arguments.value(QStringLiteral("--ip-port"),
                                hostPort->second.isEmpty() ? choice.ipPort : hostPort->second);
        }
        // The time-outs as settings values of this run, checked as such.
        for (const auto &[option, key] :
             {std::pair{QStringLiteral("--connect-timeout"), QStringLiteral("ConnectTimeOut")},
              std::pair{QStringLiteral("--stall-timeout"), QStringLiteral("StallTimeOut")}}) {
            if (!arguments.has(option))
                continue;
            if (const auto problem = GlobalSettings::check(key, arguments.value(option)))
                return usageError(QStringLiteral("%1: %2").arg(option, *problem));
            const int seconds = arguments.value(option).trimmed().toInt();
            (key == u"ConnectTimeOut" ? settings.connectTimeOutSeconds
                                      : settings.stallTimeOutSeconds) = seconds;
        }
        settings.ftpPassive = settings.ftpPassive && !arguments.has(QStringLiteral("--ftp-active"));
        if (const auto problem = readFtpPassword(arguments, choice))
            return usageError(*problem);
    }
    if (*choice.port == Catalogue::PortEntry::Usb) {
        choice.usbPrinter = arguments.value(QStringLiteral("--printer"));
        if (arguments.has(QStringLiteral("--printer")) && choice.usbPrinter.trimmed().isEmpty())
            return usageError(Texts::tr("--printer takes the name of a spooler printer"));
    }
    if (*choice.port == Catalogue::PortEntry::Serial) {
        if (arguments.has(QStringLiteral("--baud"))) {
            bool ok = false;
            choice.serial.baudRate = arguments.value(QStringLiteral("--baud")).toUInt(&ok);
            if (!ok || choice.serial.baudRate == 0)
                return usageError(Texts::tr("--baud takes a line speed such as 115200"));
        }
        // The other line options take their values from their lists (checked by the parser).
        choice.serial.byteSize = quint8(
            arguments.value(QStringLiteral("--data-bits"), QString::number(choice.serial.byteSize))
                .toUInt());
        const QStringList parities{QStringLiteral("none"), QStringLiteral("odd"),
                                   QStringLiteral("even")};
        if (arguments.has(QStringLiteral("--parity")))
            choice.serial.parity =
                quint8(parities.indexOf(arguments.value(QStringLiteral("--parity"))));
        const QStringList stopBits{QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
        if (arguments.has(QStringLiteral("--stop-bits")))
            choice.serial.stopBits =
                quint8(stopBits.indexOf(arguments.value(QStringLiteral("--stop-bits"))));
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
    // From here on a signal cancels: before the transfer, by ending the program by it (nothing
    // was sent), during it through the cancel path.
    FSignals = std::make_unique<SignalNotifier>();
    connect(FSignals.get(), &SignalNotifier::signalled, this, &SendCommand::onSignal);

    Workflow::UpdateChoice choice;
    GlobalSettings settings = GlobalSettings::read(*environment.settings);
    if (const auto exitCode = readChoice(arguments, choice, settings))
        return *exitCode;
    // USB printers from the print spooler; a printer it cannot read is only mentioned.
    UsbDiscovery usb(systemSpooler(), [](SendResult code) {
        if (Console::instance().verbose())
            Console::instance().status(
                code == SendResult::PrinterOpenFailed
                    ? Texts::tr("a printer of the spooler cannot be opened (%1)")
                          .arg(resultNumber(code))
                    : Texts::tr("a printer's information cannot be read (%1)")
                          .arg(resultNumber(code)));
    });
    if (FDryRun) {
        const Workflow::PlanResult planned = Workflow::planUpdate(choice, settings);
        if (!planned.plan)
            return refuse(planned.refusal);
        FPlan = *planned.plan;
        if (FPlan.properties.PortType == PortTypes::Usb) {
            Workflow::Refusal refusal;
            if (Workflow::findUsbPrinter(choice, usb, *this, FPlan, refusal) !=
                Workflow::Preparation::Ready)
                return refuse(refusal);
        }
        return dryRun();
    }
    // The checks, then the questions, answered from the options and on a terminal.
    const Workflow::Preparation prepared = Workflow::prepare(choice, settings, *this, &usb);
    if (prepared.status == Workflow::Preparation::Refused)
        return refuse(prepared.refusal);
    FPlan = prepared.plan;
    if (prepared.status == Workflow::Preparation::Declined) {
        endIfSignalled();
        finish(ExitCode::Refused, QStringLiteral("declined"), QStringLiteral("checks"),
               Texts::tr("not confirmed; nothing was sent"));
        return ExitCode::Refused;
    }
    endIfSignalled();
    send();
    return QCoreApplication::exec();
}

void SendCommand::endIfSignalled()
{
    if (const int signalNumber = FSignals->takePending()) {
        std::fputc('\n', stderr);
        FSignal = signalNumber;
        finish(128 + signalNumber, QStringLiteral("cancelled"), QStringLiteral("checks"),
               Texts::tr("cancelled before anything was sent"));
    }
}

int SendCommand::refuse(const Workflow::Refusal &refusal)
{
    switch (refusal.reason) {
    case Workflow::Refusal::BadFile:
    case Workflow::Refusal::KindNotOffered:
    case Workflow::Refusal::PortNotOffered:
        break;
    case Workflow::Refusal::NotAvailable:
        Console::instance().error(refusal.subject, refusal.text, refusal.cause);
        finish(ExitCode::Unavailable, QStringLiteral("unavailable"), QStringLiteral("checks"),
               refusal.text);
        return ExitCode::Unavailable;
    case Workflow::Refusal::SpoolerUnreachable:
        Console::instance().error(refusal.subject, refusal.text, refusal.cause);
        finish(ExitCode::Unreachable, QStringLiteral("unreachable"), QStringLiteral("checks"),
               refusal.text);
        return ExitCode::Unreachable;
    case Workflow::Refusal::SeveralPrinters:
        // The printers that fit, one a line, and how to name one.
        Console::instance().error(refusal.subject, refusal.text);
        std::fprintf(stderr, "%s\nhint: %s\n", qUtf8Printable(refusal.cause),
                     qUtf8Printable(Texts::tr("choose one with --printer NAME")));
        std::fflush(stderr);
        finish(ExitCode::Refused, QStringLiteral("refused"), QStringLiteral("checks"),
               refusal.text);
        return ExitCode::Refused;
    case Workflow::Refusal::PrinterNotFound:
    case Workflow::Refusal::PrinterNotReady:
        break;
    case Workflow::Refusal::BadChoice:
    case Workflow::Refusal::BadAddress:
        // Typed on the command line: wrong usage.
        return usageError(
            refusal.subject.isEmpty()
                ? Texts::forDisplay(refusal.text)
                : QStringLiteral("%1: %2").arg(refusal.subject, Texts::forDisplay(refusal.text)));
    }
    Console::instance().error(refusal.subject, refusal.text, refusal.cause);
    finish(ExitCode::Refused, QStringLiteral("refused"), QStringLiteral("checks"), refusal.text);
    return ExitCode::Refused;
}

int SendCommand::dryRun()
{
    Console::instance().status(FPlan.prepareText);
    // The one check that needs the network: the printer's name must resolve.
    const QString &address = FPlan.properties.IPAddress;
    if (FPlan.properties.PortType == PortTypes::Ip && QHostAddress(address).isNull()) {
        const QHostInfo info = QHostInfo::fromName(address);
        endIfSignalled();
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            Console::instance().error(address, Texts::tr("The printer was not found."),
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
           Texts::tr("every check passed; nothing was sent"));
    return ExitCode::Done;
}

bool SendCommand::confirmPrepare(const Workflow::UpdatePlan &plan)
{
    // The printer must be prepared: the text comes with the question, and without one it is
    // status (not with --quiet).
    const bool ask = !FAssumeYes && Console::stdinIsTerminal() && Console::stderrIsTerminal();
    if (!ask) {
        Console::instance().status(plan.prepareText);
        return true;
    }
    Console::instance().notice(plan.prepareText);
    std::fprintf(stderr, "%s ",
                 qUtf8Printable(Texts::tr("Send %1 (%2) to %3 at %4? [y/N]")
                                    .arg(QFileInfo(plan.properties.FileName).fileName(),
                                         Console::bytes(plan.fileSize),
                                         Catalogue::displayName(plan.model), plan.target)));
    std::fflush(stderr);
    // The answer, unless a signal comes first.
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {FSignals->descriptor(), POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    if (fds[1].revents & POLLIN)
        return false;
    char answer[64] = {};
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    const QString reply = QString::fromLocal8Bit(answer).trimmed().toLower();
    return reply == u"y" || reply == u"yes" || reply == Texts::tr("y") || reply == Texts::tr("yes");
}

bool SendCommand::ftpPassword(const QString &, QString &password)
{
    password = FFtpPassword; // read from its source with the options
    return true;
}

int SendCommand::chooseUsbPrinter(const QList<TUSBPrinter> &)
{
    return CannotChoose; // the user names one with --printer
}

void SendCommand::send()
{
    FThread = std::make_unique<TSendThread>();
    FSession = std::make_unique<UpdateSession>(*FThread);
    connect(FSession.get(), &UpdateSession::progressChanged, this,
            [this](qint64 total, qint64 sent) { FProgress.transfer(sent, total); });
    connect(FSession.get(), &UpdateSession::transferEnded, this, &SendCommand::onTransferEnded);
    if (!FNoWait)
        connect(FSession.get(), &UpdateSession::waitProgress, this,
                [this](double, int secondsLeft) {
                    FProgress.waiting(secondsLeft, FPlan.waitMs / 1000);
                });
    connect(FSession.get(), &UpdateSession::finished, this, &SendCommand::onFinished);
    connect(FThread.get(), &TSendThread::stepReached, this, &SendCommand::onStep,
            Qt::QueuedConnection);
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
    QString text;
    switch (step) {
    case SendStep::Connecting:
        text = Texts::tr("connecting to %1").arg(FPlan.target);
        break;
    case SendStep::Connected:
        text = Texts::tr("connected");
        break;
    case SendStep::EscTSent:
        text = Texts::tr("ESC t sent; pause of %1 ms").arg(FPlan.properties.ESCtTimeOut);
        break;
    case SendStep::PauseOver:
        text = Texts::tr("pause over; sending the update-mode command");
        break;
    case SendStep::CommandSent:
        text = Texts::tr("update-mode command sent");
        break;
    case SendStep::FileStarted:
        text = Texts::tr("sending the file");
        break;
    case SendStep::FileSent:
        text = Texts::tr("the whole file is out");
        break;
    case SendStep::Closed:
        text = Texts::tr("connection closed");
        break;
    }
    console.step(text, microseconds);
}

void SendCommand::onSignal(int signalNumber)
{
    if (FSignal)
        return;
    FSignal = signalNumber;
    if (FSession)
        FSession->cancel();
}

void SendCommand::onTransferEnded(const Workflow::Outcome &outcome)
{
    FProgress.finishLine();
    if (outcome.kind != Workflow::Outcome::Finished)
        return;
    if (!FNoWait) {
        Console::instance().status(outcome.text);
        return;
    }
    // Delivered, and no wait was asked for: done, a late signal or not.
    const QString text = Texts::tr("File transfer finished; the install wait was skipped.");
    Console::instance().status(text);
    finish(ExitCode::Done, QStringLiteral("done"), QStringLiteral("delivered"), text);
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
    case Workflow::Outcome::Unreachable:
        console.error(FPlan.target, outcome.text, outcome.cause,
                      Workflow::nothingSentText(outcome.hint));
        finish(ExitCode::Unreachable, QStringLiteral("unreachable"), QStringLiteral("connect"),
               outcome.text);
        return;
    case Workflow::Outcome::Refused:
        // Nothing went out: the file, or the printer, refused the update.
        console.error(FPlan.target, outcome.text, outcome.cause);
        finish(ExitCode::Refused, QStringLiteral("refused"), QStringLiteral("transfer"),
               outcome.text);
        return;
    case Workflow::Outcome::Failed:
        console.error(FPlan.target, outcome.text, outcome.cause, outcome.hint);
        finish(ExitCode::Failed, QStringLiteral("failed"), QStringLiteral("transfer"),
               outcome.text);
        return;
    case Workflow::Outcome::Other: {
        const int number = outcome.code ? resultNumber(*outcome.code) : -1;
        console.error(FPlan.target, Texts::tr("The transfer ended with the code %1.").arg(number));
        finish(ExitCode::Failed, QStringLiteral("failed"), QStringLiteral("transfer"),
               Texts::tr("unexpected result code %1").arg(number));
        return;
    }
    }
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
            json.insert(QStringLiteral("waitSkipped"), FNoWait);
        }
        Console::instance().data(QString::fromUtf8(QJsonDocument(json).toJson()));
    }
    if (FSignal) {
        // Cancelled by a signal: the program ends by it, as the shell expects.
        FSession.reset();
        if (FThread)
            FThread->shutdown(5000);
        FSignals.reset();
        SignalNotifier::endBy(FSignal);
    }
    if (FSession)
        QCoreApplication::exit(exitCode);
}
