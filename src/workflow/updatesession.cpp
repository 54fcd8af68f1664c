#include "updatesession.h"

#include <cmath>

UpdateSession::UpdateSession(TSendThread &thread, QObject *parent, const TickerFactory &tickers)
    : QObject(parent)
    , FThread(thread)
    , FProgressPace(tickers())
    , FWaitDelay(tickers())
    , TimerStepProgressBar(tickers())
{
    connect(FProgressPace.get(), &Ticker::timeout, this, &UpdateSession::onPaceOver);
    connect(FWaitDelay.get(), &Ticker::timeout, this, [this] {
        if (FCancelled || isOver())
            return;
        // One step a second: the bytes' worth of bar that one second of install time stands
        // for. No install time at all ends with the first step.
        const double seconds = double(FWaitMs) / StepMs;
        FStepValue = seconds > 0 ? double(FTotal) / seconds : maximum();
        FPosition = double(FTotal);
        FStage = Stage::Waiting;
        TimerStepProgressBar->start(StepMs, false);
        emit waitProgress(FPosition, secondsLeft());
    });
    connect(TimerStepProgressBar.get(), &Ticker::timeout, this,
            &UpdateSession::TimerStepProgressBarTimer);
    connect(&thread, &TSendThread::progressAvailable, this, &UpdateSession::onProgressAvailable,
            Qt::QueuedConnection);
    connect(&thread, &TSendThread::requestDone, this, &UpdateSession::onRequestDone,
            Qt::QueuedConnection);
}

UpdateSession::~UpdateSession() = default;

void UpdateSession::start(const Workflow::UpdatePlan &plan, int waitMs)
{
    FPlan = plan;
    FWaitMs = waitMs;
    FStage = Stage::Sending;
    FThread.setProperties(plan.properties);
    FThread.Send();
}

void UpdateSession::cancel()
{
    if (FStage == Stage::Idle || isOver())
        return;
    FCancelled = true;
    FWaitDelay->stop();
    TimerStepProgressBar->stop();
    if (!FReport.code)
        FThread.Cancel(); // its outcome comes as for every request
    else
        finish(Stage::Cancelled); // the file is out: only the count of the install time stops
}

bool UpdateSession::isOver() const
{
    return FFinished;
}

int UpdateSession::secondsLeft() const
{
    if (FStage != Stage::Waiting)
        return -1;
    if (FCountOver)
        return 0;
    if (FStepValue <= 0)
        return 1; // an empty file: the next step ends the count
    const double steps = std::ceil((maximum() - FPosition) / FStepValue - 1e-9);
    return qMax(1, int(steps));
}

void UpdateSession::onProgressAvailable()
{
    // One report now, then none until the pace is over: the thread signals no more until the
    // report has been taken, so at most one notification is ever on its way.
    if (FProgressPace->isActive())
        return;
    if (takeProgress())
        FProgressPace->start(ProgressIntervalMs, true);
}

void UpdateSession::onPaceOver()
{
    // What came meanwhile, and the pace again if anything did.
    if (takeProgress())
        FProgressPace->start(ProgressIntervalMs, true);
}

bool UpdateSession::takeProgress()
{
    const auto [total, sent] = FThread.takeProgress();
    if (total < 0 || (total == FTotal && sent == FSent && FReported))
        return false;
    applyProgress(total, sent);
    return true;
}

void UpdateSession::applyProgress(qint64 total, qint64 sent)
{
    FTotal = total;
    FSent = sent;
    if (!FWaitBegun)
        FPosition = double(sent);
    FReported = true;
    emit progressChanged(total, sent);
    if (sent == total && !FCancelled && !FWaitBegun && !isOver())
        beginWait();
}

void UpdateSession::beginWait()
{
    FWaitBegun = true;
    FStage = Stage::Delay;
    FWaitDelay->start(qMax(0, FPlan.waitDelayMs), true);
}

void UpdateSession::onRequestDone(const SendReport &report)
{
    if (FStage == Stage::Idle || isOver())
        return;
    FProgressPace->stop();
    takeProgress(); // the last report comes before the outcome
    FReport = report;
    FOutcome = Workflow::outcomeOf(report);
    if (FOutcome.kind == Workflow::Outcome::Finished) {
        // An empty file reports no bytes: its end is its one report, and starts the install time.
        if (!FReported)
            applyProgress(0, 0);
        else if (!FWaitBegun && !FCancelled)
            beginWait();
        emit transferEnded(FOutcome);
        if (FCancelled)
            finish(Stage::Cancelled); // the file is out, but the user stopped the count
        else if (FCountOver)
            announceDone();
        return;
    }
    FWaitDelay->stop();
    TimerStepProgressBar->stop();
    emit transferEnded(FOutcome);
    finish(FOutcome.kind == Workflow::Outcome::Cancelled ? Stage::Cancelled : Stage::Failed);
}

void UpdateSession::TimerStepProgressBarTimer()
{
    FPosition += FStepValue;
    if (FPosition < maximum()) {
        emit waitProgress(FPosition, secondsLeft());
        return;
    }
    TimerStepProgressBar->stop();
    emit waitProgress(FPosition, 0);
    // The count began with the last bytes handed over; the transfer is over only when its
    // outcome has come (a slow printer may still be taking the last of the file).
    FCountOver = true;
    if (FReport.code == SendResult::Done)
        announceDone();
}

void UpdateSession::announceDone()
{
    FStage = Stage::Done;
    emit updateDone();
    finish(Stage::Done);
}

void UpdateSession::finish(Stage stage)
{
    if (FFinished)
        return;
    FFinished = true;
    FStage = stage;
    FProgressPace->stop();
    FWaitDelay->stop();
    TimerStepProgressBar->stop();
    emit finished();
}
