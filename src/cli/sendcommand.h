#pragma once

// quorvane-cli send: the same checks, port set-up and command choice as the window's Update
// button, a progress display, and the wait while the printer installs the update.

#include "commandline.h"
#include "terminalprogress.h"
#include "transfer/sendthread.h"

#include <QObject>
#include <QTimer>

#include <atomic>

namespace ExitCode {
constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int Cancelled = 2;
constexpr int LoginRefused = 3;
constexpr int Refused = 4;
constexpr int Usage = 64;
} // namespace ExitCode

class SendCommand : public QObject
{
    Q_OBJECT

public:
    explicit SendCommand(const CommandLine &commandLine, QObject *parent = nullptr);
    ~SendCommand() override;

    // Checks and starts the transfer. Returns an exit code when the command ends before sending;
    // otherwise nothing, and the application's event loop ends with the exit code later.
    std::optional<int> start();

private:
    void drawProgress();
    void onResult(qint64 code);
    void onRequestDone();
    void onInterruptPoll();
    void onWaitTick();
    void finish(int exitCode);

    CommandLine FLine;
    TSendThread FThread;
    TerminalProgress FProgress;
    QTimer FInterruptPoll;
    QTimer FProgressDraw;
    // The latest progress report, written on the send thread, drawn from this thread's timer:
    // a report per 4 KiB chunk is far more than a terminal needs.
    std::atomic<qint64> FReportedTotal{-1};
    std::atomic<qint64> FReportedSent{0};
    QTimer FWaitTimer;
    int FModel = -1;
    int FKind = 0;
    int FLastCode = SendResult::Failed;
    bool FGotResult = false;
    bool FFinished = false;
    int FWaitTotalSeconds = 0;
    int FWaitElapsedSeconds = 0;
};
