#pragma once

#include "utils/interval_timer.h"

#include <QList>
#include <QPointer>

#include <algorithm>

namespace test {

// A timer that fires only when the test says so.
class ManualTimer final : public IntervalTimer {
public:
    void start(std::chrono::milliseconds interval) override
    {
        m_interval = interval;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    std::chrono::milliseconds interval() const { return m_interval; }
    // One tick, as the interval's end would give it; a stopped timer stays silent.
    void fire()
    {
        if (m_active)
            emit timeout();
    }

private:
    std::chrono::milliseconds m_interval{0};
    bool m_active = false;
};

// The factory a service takes, keeping every timer it made.
class ManualTimers {
public:
    IntervalTimerFactory factory()
    {
        return [this] {
            auto timer = std::make_unique<ManualTimer>();
            m_made.append(timer.get());
            return timer;
        };
    }
    // Timers made and not yet destroyed.
    QList<ManualTimer*> alive() const
    {
        QList<ManualTimer*> out;
        for (const QPointer<ManualTimer>& t : m_made)
            if (t)
                out.append(t.data());
        return out;
    }
    int made() const { return int(m_made.size()); }
    int active() const
    {
        const QList<ManualTimer*> timers = alive();
        return int(std::count_if(timers.begin(), timers.end(), [](ManualTimer* t) { return t->isActive(); }));
    }
    // One tick of every running timer.
    void fireAll()
    {
        for (ManualTimer* t : alive())
            t->fire();
    }

private:
    QList<QPointer<ManualTimer>> m_made;
};

} // namespace test
