/*
 * Collects each signal of a send thread in lists the test reads afterwards: progress pairs, result
 * codes, reports and steps. The connections are queued, so each entry lands on the recorder's own
 * thread and only once its event loop runs.
 */
#pragma once

// Records what a send thread reports, on the test's own thread (queued, as an owner gets it).

#include "transfer/sendthread.h"

#include <QList>
#include <QObject>
#include <QPair>

class SendRecorder : public QObject
{
public:
    explicit SendRecorder(TSendThread &thread)
    {
        connect(
            &thread, &TSendThread::progress, this,
            [this](qint64 total, qint64 sent) {
                progress.append({total, sent});
            },
            Qt::QueuedConnection);
        connect(
            &thread, &TSendThread::result, this, [this](int code) { results.append(code); },
            Qt::QueuedConnection);
        connect(
            &thread, &TSendThread::requestDone, this,
            [this](const SendReport &report) {
                reports.append(report);
                // Kept in step with reports: each requestDone adds one report and one count.
                ++requestsDone;
            },
            Qt::QueuedConnection);
        connect(
            &thread, &TSendThread::stepReached, this,
            [this](SendStep step, qint64) { steps.append(step); }, Qt::QueuedConnection);
    }

    QList<QPair<qint64, qint64>> progress;
    QList<qint64> results;
    QList<SendReport> reports;
    QList<SendStep> steps;
    int requestsDone = 0;
};
