#pragma once

// quorvane-cli send: the window's Update for scripts. The workflow checks the choice and sets up
// the port, the update session sends the file and counts the install time; this class turns the
// options into the choice and draws what the session reports.

#include "command.h"
#include "terminalprogress.h"
#include "workflow/updateworkflow.h"

#include <QObject>

#include <memory>

class SignalNotifier;
class TSendThread;
class UpdateSession;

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
    bool confirmPrepare(const QString &text) override;
    // The options as the user's choice; an exit code when they are wrong.
    std::optional<int> readChoice(const Arguments &arguments, Workflow::UpdateChoice &choice);
    void onSignal();
    void onTransferEnded(const Workflow::Outcome &outcome);
    void onFinished();
    void finish(int exitCode);

    TerminalProgress FProgress;
    std::unique_ptr<TSendThread> FThread;
    std::unique_ptr<UpdateSession> FSession;
    std::unique_ptr<SignalNotifier> FSignals;
    bool FNoWait = false;
    bool FInterrupted = false;
    bool FFinished = false;
};
