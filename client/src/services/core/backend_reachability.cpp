#include "services/core/backend_reachability.h"

#include "utils/logger.h"

BackendReachability::BackendReachability(QObject* parent) : QObject(parent) {}

BackendReachability::~BackendReachability() = default;

void BackendReachability::setTimers(IntervalTimerFactory timers)
{
    m_timers = std::move(timers);
    m_probeTimer.reset();
}

void BackendReachability::noteAnswered()
{
    if (m_probeTimer)
        m_probeTimer->stop();
    if (m_reachable)
        return;
    m_reachable = true;
    Logger::info(QStringLiteral("BackendReachability - Backend answers again"));
    emit reachableChanged(true);
}

void BackendReachability::noteNoAnswer(const QString& reason, bool timedOut)
{
    const bool wasLate = isLate();
    m_late = timedOut;
    if (!m_probeTimer) {
        m_probeTimer = m_timers();
        connect(m_probeTimer.get(), &IntervalTimer::timeout, this, &BackendReachability::probe);
    }
    if (!m_probeTimer->isActive())
        m_probeTimer->start(kProbeInterval);
    if (!m_reachable) {
        if (wasLate != isLate())
            emit lateChanged(isLate());
        return;
    }
    m_reachable = false;
    Logger::warning(QStringLiteral("BackendReachability - Backend does not answer: ") + reason);
    emit reachableChanged(false);
}

void BackendReachability::probe()
{
    if (m_reachable) {
        m_probeTimer->stop();
        return;
    }
    if (m_probe)
        m_probe();
}

void BackendReachability::follow(QObject* owner, QPointer<BackendReachability>& followed, BackendReachability& backend,
                                 std::function<void(bool)> onChange)
{
    if (followed == &backend)
        return;
    if (followed)
        disconnect(followed, nullptr, owner, nullptr);
    followed = &backend;
    connect(&backend, &BackendReachability::reachableChanged, owner, onChange);
    connect(&backend, &QObject::destroyed, owner, [onChange] { onChange(true); });
}
