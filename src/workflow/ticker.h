#pragma once

// Time as the update session counts it: a ticker calls back after an interval, once or again and
// again. The system's tickers run on its clock; tests hand the session tickers of a clock they
// move on by hand, so that nothing waits for real seconds.

#include <QObject>

#include <functional>
#include <memory>

class Ticker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts, or starts over: timeout() after intervalMs, and then every intervalMs unless
    // singleShot.
    virtual void start(int intervalMs, bool singleShot) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

using TickerFactory = std::function<std::unique_ptr<Ticker>()>;

// A ticker on the system's clock, in whole milliseconds and never early.
std::unique_ptr<Ticker> systemTicker();
