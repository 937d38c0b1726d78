/*
 * Puts QTimer behind the IntervalTimer interface, passing its timeout on as the interface's
 * signal; each call of the factory gives the caller a new timer that is not yet running.
 */
#include "utils/interval_timer.h"

#include <QTimer>

namespace {

class SystemIntervalTimer final : public IntervalTimer {
public:
    SystemIntervalTimer()
    {
        connect(&m_timer, &QTimer::timeout, this, &IntervalTimer::timeout);
    }
    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

IntervalTimerFactory systemIntervalTimers()
{
    return [] { return std::make_unique<SystemIntervalTimer>(); };
}
