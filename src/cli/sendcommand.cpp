/*
 * Runs the send command. It reads the options, lets Workflow::prepare check them and ask its
 * questions, then either reports a dry run or starts a TSendThread with an UpdateSession and runs
 * the Qt event loop until the session ends. The command is also the object prepare asks for
 * confirmation, the FTP password and the USB printer choice. Every path ends in finish, which
 * writes the JSON report at most once. After a signal, finish stops the session and thread and
 * ends the process by that signal; otherwise it quits the event loop with the exit code when a
 * session exists.
 */
#include "sendcommand.h"

#include "common/regularfile.h"
#include "common/sha256.h"
#include "console.h"
#include "exitcodes.h"
#include "sendoptions.h"
#include "signalnotifier.h"
#include "terminal.h"
#include "translation/filetexts.h"
#include "translation/tr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// An empty string when the file cannot be opened, so the JSON "sha256" is then empty.
QString sha256Of(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? Sha256::ofDevice(file) : QString();
}

} // namespace

SendCommand::SendCommand()
{
    // The JSON "elapsedSeconds" is counted from construction of the command.
    FSinceStart.start();
}

SendCommand::~SendCommand()
{
    // The session goes before its thread; if the thread does not shut down within 5000 ms,
    // ownership is given up to TSendThread::release instead of deleting the thread.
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
    return sendOptionSpecs();
}

int SendCommand::usageError(const QString &text)
{
    Console::instance().usage(text, QStringLiteral("send"));
    // A usage error is reported in the JSON as result "usage" at stage "checks".
    finish(ExitCode::Usage, QStringLiteral("usage"), QStringLiteral("checks"), text);
    return ExitCode::Usage;
}

int SendCommand::run(const CliEnvironment &environment, const Arguments &arguments)
{
    // These are read before anything can fail, so every JSON report carries the file name that was
    // asked for.
    FJson = arguments.has(QStringLiteral("--json"));
    FFileName = arguments.value(QStringLiteral("--file"));
    // From here on a signal cancels: before the transfer, by ending the program by it (nothing
    // was sent), during it through the cancel path.
    FSignals = std::make_unique<SignalNotifier>();
    connect(FSignals.get(), &SignalNotifier::signalled, this, &SendCommand::onSignal);

    SendOptions options;
    options.settings = GlobalSettings::read(*environment.settings);
    // The notifier's descriptor lets option reading notice a signal. problem->signal then leads to
    // endIfSignalled, whose finish does not return.
    if (const auto problem = readSendOptions(arguments, options, FSignals->descriptor())) {
        if (problem->signal) {
            endIfSignalled();
            return ExitCode::Refused; // not reached: the signal ends the program
        }
        return usageError(problem->usage);
    }
    FFtpPassword = options.ftpPassword;
    FNoWait = options.noWait;
    FAssumeYes = options.assumeYes;
    FDryRun = options.dryRun;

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
    // The checks, then (unless this is a dry run) the questions, answered from the options and
    // on a terminal.
    const Workflow::Preparation prepared =
        Workflow::prepare(options.choice, options.settings, *this, &usb,
                          FDryRun ? Workflow::PrepareMode::Check : Workflow::PrepareMode::Send);
    // A refusal comes before FPlan is set, so finish sees an empty plan and leaves the plan fields
    // out of the JSON.
    if (prepared.status == Workflow::Preparation::Refused)
        return refuse(prepared.refusal);
    FPlan = prepared.plan;
    if (FDryRun)
        return dryRun();
    if (prepared.status == Workflow::Preparation::Declined) {
        endIfSignalled();
        finish(ExitCode::Refused, QStringLiteral("declined"), QStringLiteral("checks"),
               Texts::tr("not confirmed; nothing was sent"));
        return ExitCode::Refused;
    }
    // A signal that came during the questions ends the program here, before the thread and session
    // exist.
    endIfSignalled();
    send();
    // exec returns the code that finish passes to QCoreApplication::exit.
    return QCoreApplication::exec();
}

void SendCommand::endIfSignalled()
{
    // Acts only when a signal byte is pending; finish then sees FSignal and calls endBy, so this
    // does not return. The newline puts stderr back at the start of a line.
    if (const int signalNumber = FSignals->takePending()) {
        std::fputc('\n', stderr);
        FSignal = signalNumber;
        finish(128 + signalNumber, QStringLiteral("cancelled"), QStringLiteral("checks"),
               Texts::tr("cancelled before anything was sent"));
    }
}

int SendCommand::refuse(const Workflow::Refusal &refusal)
{
    // Bad file, kind or port refusals, and printer-not-found or not-ready refusals, fall through
    // to the general refusal below, with exit code Refused.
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
        std::fprintf(stderr, "%s\nhint: %s\n", qUtf8Printable(Console::printable(refusal.cause)),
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
    if (!address.isEmpty() && QHostAddress(address).isNull()) {
        const QHostInfo info = QHostInfo::fromName(address);
        // The lookup blocks, so a signal that came during it is acted on only afterwards.
        endIfSignalled();
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            Console::instance().error(address, Texts::tr("The printer was not found."),
                                      info.errorString());
            finish(ExitCode::Refused, QStringLiteral("refused"), QStringLiteral("checks"),
                   info.errorString());
            return ExitCode::Refused;
        }
    }
    // With --json only the report from finish is printed.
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
    const bool ask = !FAssumeYes && Terminal::stdinIsTerminal() && Terminal::stderrIsTerminal();
    if (!ask) {
        Console::instance().status(plan.prepareText);
        return true;
    }
    Console::instance().notice(plan.prepareText);
    std::fprintf(
        stderr, "%s ",
        qUtf8Printable(Console::printable(
            Texts::tr("Send %1 (%2) to %3 at %4? [y/N]")
                .arg(QFileInfo(plan.properties.FileName).fileName(), Console::bytes(plan.fileSize),
                     Catalogue::displayName(plan.model), plan.target))));
    std::fflush(stderr);
    // The answer, unless a signal comes first.
    const std::optional<QString> answer = Terminal::readLine(FSignals->descriptor(), 64);
    if (!answer)
        return false;
    const QString reply = answer->trimmed().toLower();
    // Only "y" or "yes", in English or translated, confirms, after trimming and lowercasing; so "
    // YES " is accepted, while "" or "n" declines.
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
    // The session is built on the thread, which is why the destructor and finish reset the session
    // before shutting the thread down.
    FThread = std::make_unique<TSendThread>();
    FSession = std::make_unique<UpdateSession>(*FThread);
    connect(FSession.get(), &UpdateSession::progressChanged, this,
            [this](qint64 total, qint64 sent) { FProgress.transfer(sent, total); });
    connect(FSession.get(), &UpdateSession::transferEnded, this, &SendCommand::onTransferEnded);
    // With --no-wait the wait progress is not shown, and onTransferEnded finishes the run as soon
    // as the file is delivered.
    if (!FNoWait)
        connect(FSession.get(), &UpdateSession::waitProgress, this,
                [this](double, int secondsLeft) {
                    FProgress.waiting(secondsLeft, FPlan.waitMs / 1000);
                });
    connect(FSession.get(), &UpdateSession::finished, this, &SendCommand::onFinished);
    // Queued, so onStep always runs in the event loop's thread, whatever thread emits stepReached.
    connect(FThread.get(), &TSendThread::stepReached, this, &SendCommand::onStep,
            Qt::QueuedConnection);
    FThread->start();
    FSession->start(FPlan);
}

void SendCommand::onStep(SendStep step, qint64 microseconds)
{
    // Recorded even without --verbose, because the JSON's "updateCommandSent" reads it.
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
    // Only the first signal is kept; it asks the session to cancel, and the finish that follows
    // the session's end ends the program by that signal.
    if (FSignal)
        return;
    FSignal = signalNumber;
    if (FSession)
        FSession->cancel();
}

void SendCommand::onTransferEnded(const Workflow::Outcome &outcome)
{
    FProgress.finishLine();
    // Every outcome other than Finished is left to onFinished.
    if (outcome.kind != Workflow::Outcome::Finished)
        return;
    // When the wait was not skipped, only the transfer's text is shown here, and onFinished
    // reports the end of the wait.
    if (!FNoWait) {
        Console::instance().status(outcome.text);
        return;
    }
    // Delivered, and no wait was asked for: done, a late signal or not.
    const QString text = Texts::tr("File transfer finished; the install wait was skipped.");
    Console::instance().status(text);
    // This finish wins: the later call from onFinished returns at once because FFinished is
    // already set.
    finish(ExitCode::Done, QStringLiteral("done"), QStringLiteral("delivered"), text);
}

void SendCommand::onFinished()
{
    FProgress.finishLine();
    Console &console = Console::instance();
    const Workflow::Outcome &outcome = FSession->outcome();
    const ExitOf exit = exitOf(outcome.kind);
    switch (outcome.kind) {
    case Workflow::Outcome::Finished:
        // The Done stage means the install wait ran to its end; any other stage means the wait was
        // interrupted.
        if (FSession->stage() == UpdateSession::Stage::Done) {
            console.status(Workflow::updateDoneText());
            finish(exit.code, QStringLiteral("done"), QStringLiteral("done"),
                   Workflow::updateDoneText());
        } else {
            // Interrupted while the printer installs the file: only the wait was given up.
            console.notice(Workflow::waitAbandonedText());
            finish(exit.code, QStringLiteral("cancelled"), QStringLiteral("install-wait"),
                   Workflow::waitAbandonedText());
        }
        return;
    case Workflow::Outcome::Cancelled:
        console.notice(outcome.text);
        finish(exit.code, QLatin1String(exit.result),
               FSession->report().reachedPrinter ? QStringLiteral("transfer")
                                                 : QStringLiteral("connect"),
               outcome.text);
        return;
    case Workflow::Outcome::Other: {
        // -1 stands for an outcome that carries no result code.
        const int number = outcome.code ? resultNumber(*outcome.code) : -1;
        console.error(FPlan.target, Texts::tr("The transfer ended with the code %1.").arg(number));
        finish(exit.code, QLatin1String(exit.result), QLatin1String(exit.stage),
               Texts::tr("unexpected result code %1").arg(number));
        return;
    }
    case Workflow::Outcome::Failed:
    case Workflow::Outcome::LoginRefused:
    case Workflow::Outcome::Refused:
    case Workflow::Outcome::Unreachable:
        break;
    }
    // A failure: where and why, and what to do; nothing sent is said so.
    console.error(FPlan.target, outcome.text, outcome.cause,
                  outcome.kind == Workflow::Outcome::Unreachable
                      ? Workflow::nothingSentText(outcome.hint)
                      : outcome.hint);
    finish(exit.code, QLatin1String(exit.result), QLatin1String(exit.stage), outcome.text);
}

void SendCommand::finish(int exitCode, const QString &result, const QString &stage,
                         const QString &message)
{
    // Only the first call has any effect; later calls, such as the one from onFinished after a
    // --no-wait delivery, are ignored.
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
    // The session, then the thread, then the notifier are taken down before endBy re-raises the
    // signal, so the notifier's destructor has restored the earlier signal actions.
    if (FSignal) {
        // Cancelled by a signal: the program ends by it, as the shell expects.
        FSession.reset();
        if (FThread)
            FThread->shutdown(5000);
        FSignals.reset();
        SignalNotifier::endBy(FSignal);
    }
    // Without a session the event loop was never started, and the caller returns the exit code
    // itself.
    if (FSession)
        QCoreApplication::exit(exitCode);
}
