#include "ticker.h"

#include <QTimer>

namespace {

class SystemTicker : public Ticker
{
public:
    SystemTicker()
    {
        // A coarse timer may fire up to 5 % early: a second of install time is a whole second.
        FTimer.setTimerType(Qt::PreciseTimer);
        connect(&FTimer, &QTimer::timeout, this, &Ticker::timeout);
    }

    void start(int intervalMs, bool singleShot) override
    {
        FTimer.setSingleShot(singleShot);
        FTimer.start(qMax(0, intervalMs));
    }
    void stop() override { FTimer.stop(); }
    bool isActive() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

} // namespace

std::unique_ptr<Ticker> systemTicker()
{
    return std::make_unique<SystemTicker>();
}
