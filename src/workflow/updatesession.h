#pragma once

// One update from the moment its plan is handed to the send thread until the printer has had its
// install time: it starts the request, passes progress on at a pace a display can follow,
// reports the outcome once as code and text, and then counts the printer's install time. The
// window's progress window and the command line's terminal progress both draw from it.
//
// The progress is a two-phase bar: its maximum is twice the file size; the first half counts
// the bytes, the second half the install time, in steps of one second.

#include "ticker.h"
#include "transfer/sendthread.h"
#include "updateworkflow.h"

#include <QObject>

#include <memory>

class UpdateSession : public QObject
{
    Q_OBJECT

public:
    enum class Stage
    {
        Idle,      // not started
        Sending,   // the file goes out
        Delay,     // the file is out; the install time is counted after a delay (USB)
        Waiting,   // the printer installs the file; the seconds are counted
        Done,      // the install time is over
        Failed,    // the transfer failed (code 1) or the login was refused (3)
        Cancelled, // the transfer was cancelled, or the user stopped the count of the install time
    };

    // The thread must outlive the session and run no other request meanwhile. The session counts
    // time with tickers of the given kind (the system's clock unless a test steps one).
    explicit UpdateSession(TSendThread &thread, QObject *parent = nullptr,
                           const TickerFactory &tickers = systemTicker);
    ~UpdateSession() override;

    // Hands the plan to the send thread and wakes it. waitMs: the install time to count.
    void start(const Workflow::UpdatePlan &plan, int waitMs);
    void start(const Workflow::UpdatePlan &plan) { start(plan, plan.waitMs); }
    // The user's cancel: a running transfer ends and the install time is not counted. Once the
    // file is out, only the count stops; the printer goes on installing.
    void cancel();

    Stage stage() const { return FStage; }
    bool isCancelled() const { return FCancelled; }
    bool isOver() const;
    const Workflow::UpdatePlan &plan() const { return FPlan; }
    const Workflow::Outcome &outcome() const { return FOutcome; }
    const SendReport &report() const { return FReport; }

    qint64 total() const { return FTotal; }
    qint64 sent() const { return FSent; }
    double position() const { return FPosition; }
    double maximum() const { return 2.0 * double(FTotal); }
    double StepValue() const { return FStepValue; }
    // The seconds of install time left while they are counted, else -1.
    int secondsLeft() const;

    // At most this often a progress report is passed on.
    static constexpr int ProgressIntervalMs = 40;
    // The install time is counted in steps of this length.
    static constexpr int StepMs = 1000;

signals:
    // Bytes handed over: a few dozen reports a second at most, and always the last one.
    void progressChanged(qint64 total, qint64 sent);
    // The transfer is over: code 0 (the install time follows), or a failure or cancel.
    void transferEnded(const Workflow::Outcome &outcome);
    // The install time is counted: the bar's position and the seconds left.
    void waitProgress(double position, int secondsLeft);
    // The install time is over: "Update done".
    void updateDone();
    // Nothing more comes from this session.
    void finished();

private:
    void onProgressAvailable();
    void onPaceOver();
    bool takeProgress();
    void applyProgress(qint64 total, qint64 sent);
    void onRequestDone(const SendReport &report);
    void beginWait();
    void TimerStepProgressBarTimer();
    void announceDone();
    void finish(Stage stage);

    TSendThread &FThread;
    Workflow::UpdatePlan FPlan;
    Workflow::Outcome FOutcome;
    SendReport FReport;
    Stage FStage = Stage::Idle;
    bool FCancelled = false;
    bool FWaitBegun = false;
    bool FFinished = false;
    bool FCountOver = false;
    int FWaitMs = 0;
    qint64 FTotal = 0;
    qint64 FSent = 0;
    double FPosition = 0;
    double FStepValue = 0;
    bool FReported = false; // a progress report has been passed on
    // While it runs, progress waits: at most one report per ProgressIntervalMs.
    std::unique_ptr<Ticker> FProgressPace;
    std::unique_ptr<Ticker> FWaitDelay;
    std::unique_ptr<Ticker> TimerStepProgressBar;
};
