#pragma once

// The termination signals (SIGINT, SIGTERM, SIGHUP) as a Qt signal: the handler only writes the
// signal's number into a socket pair, and a QSocketNotifier reads it on the program's own
// thread, where the cancel path runs. A second signal of the same kind ends the program at once,
// as it would without this.

#include <QObject>

class QSocketNotifier;

class SignalNotifier : public QObject
{
    Q_OBJECT

public:
    explicit SignalNotifier(QObject *parent = nullptr);
    // The default actions come back.
    ~SignalNotifier() override;

    // Ends the program by the signal, with its default action, as if it had never been caught.
    [[noreturn]] static void endBy(int signalNumber);

signals:
    void signalled(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *FNotifier = nullptr;
};
