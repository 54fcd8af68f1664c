#pragma once

// quorvane-cli send: the window's Update for scripts. The workflow checks the choice and sets up
// the port, the update session sends the file and counts the install time; this class turns the
// options into the choice, answers the prepare question (on a terminal by asking), and shows
// what the session reports: progress and status on stderr, data (--json, a dry run's plan) on
// stdout. SIGINT, SIGTERM and SIGHUP cancel, and the program then ends by that signal.

#include "command.h"
#include "terminalprogress.h"
#include "workflow/updatesession.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class SignalNotifier;

class SendCommand : public QObject, public Command, private Workflow::UpdateQuestions
{
    Q_OBJECT

public:
    SendCommand();
    ~SendCommand() override;

    QString name() const override { return QStringLiteral("send"); }
    QString summary() const override;
    QString usage() const override;
    QList<OptionSpec> options() const override;
    int run(const CliEnvironment &environment, const Arguments &arguments) override;

private:
    bool confirmPrepare(const Workflow::UpdatePlan &plan) override;
    bool ftpPassword(const QString &userName, QString &password) override;
    int chooseUsbPrinter(const QList<TUSBPrinter> &printers) override;
    int refuse(const Workflow::Refusal &refusal);
    int usageError(const QString &text);
    int dryRun();
    // Ends the program by a signal that came while it waited outside the event loop.
    void endIfSignalled();
    void send();
    void onStep(SendStep step, qint64 microseconds);
    void onSignal(int signalNumber);
    void onTransferEnded(const Workflow::Outcome &outcome);
    void onFinished();
    void finish(int exitCode, const QString &result, const QString &stage, const QString &message);

    Workflow::UpdatePlan FPlan;
    QString FFileName;
    QString FFtpPassword; // from --ftp-password-file, the environment or --ftp-password
    bool FJson = false;
    bool FNoWait = false;
    bool FAssumeYes = false;
    bool FDryRun = false;
    int FSignal = 0;
    bool FCommandSent = false;
    bool FFinished = false;
    QElapsedTimer FSinceStart;
    TerminalProgress FProgress;
    std::unique_ptr<TSendThread> FThread;
    std::unique_ptr<UpdateSession> FSession;
    std::unique_ptr<SignalNotifier> FSignals;
};
