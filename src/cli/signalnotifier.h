#pragma once

// The termination signals (SIGINT, SIGTERM, SIGHUP) as a Qt signal: the handler only writes the
// signal's number into a socket pair, and a QSocketNotifier reads it on the program's own
// thread, where the cancel path runs. A signal that the caller set to be ignored (nohup, a
// background job of a script) stays ignored. A second signal of the same kind ends the program
// at once, as it would without this.

#include <QObject>

class QSocketNotifier;

class SignalNotifier : public QObject
{
    Q_OBJECT

public:
    explicit SignalNotifier(QObject *parent = nullptr);
    // The actions the signals had before come back.
    ~SignalNotifier() override;

    // For code that blocks outside the event loop (a question on the terminal): the descriptor
    // that becomes readable when a signal has come, and the signal, if one has (0 otherwise).
    int descriptor() const;
    int takePending();

    // Ends the program by the signal, with its default action, as if it had never been caught.
    [[noreturn]] static void endBy(int signalNumber);

signals:
    void signalled(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *FNotifier = nullptr;
};
