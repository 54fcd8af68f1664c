// The termination signals where the system has none to catch: nothing is ever signalled.

#include "cli/signalnotifier.h"

#include <cstdio>
#include <cstdlib>

SignalNotifier::SignalNotifier(QObject *parent)
    : QObject(parent)
{}

SignalNotifier::~SignalNotifier() = default;

int SignalNotifier::descriptor() const
{
    return -1;
}

int SignalNotifier::takePending()
{
    return 0;
}

void SignalNotifier::endBy(int signalNumber)
{
    std::fflush(nullptr);
    std::_Exit(128 + signalNumber);
}

void SignalNotifier::readSignal() {}
