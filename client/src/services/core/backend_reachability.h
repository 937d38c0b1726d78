#pragma once

#include "utils/interval_timer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// Whether the backend answers, as the requests of one backend client find it.
// A request that got no HTTP answer (refused, unreachable, timed out) or a
// gateway's 502/503/504 marks it unreachable; any other answer, a refusal
// included, marks it reachable. While it is unreachable a light request is
// sent now and then, so its return is seen even when nothing else asks.
// The device's own connectivity says nothing about this: a machine on a
// working network can have lost its backend.
class BackendReachability : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kProbeInterval{5000};
    using Probe = std::function<void()>;

    explicit BackendReachability(QObject* parent = nullptr);
    ~BackendReachability() override;

    bool isReachable() const { return m_reachable; }
    // Out of reach because its last request was not answered in time (a
    // hung server), not refused or cut off (a server away).
    bool isLate() const { return !m_reachable && m_late; }

    // What the client learnt from one request.
    void noteAnswered();
    void noteNoAnswer(const QString& reason, bool timedOut = false);

    // The request the probe sends (its outcome comes back through the notes).
    void setProbe(Probe probe) { m_probe = std::move(probe); }
    // Tests hand in timers they fire themselves.
    void setTimers(IntervalTimerFactory timers);

    // Makes `owner` follow `backend` in place of the one `followed` names:
    // onChange on each change; `followed` is cleared (and onChange told
    // "reachable") when the backend goes first.
    static void follow(QObject* owner, QPointer<BackendReachability>& followed, BackendReachability& backend,
                       std::function<void(bool)> onChange);

    // A status that stands for a backend out of reach behind its gateway.
    static bool isGatewayFailure(int status) { return status == 502 || status == 503 || status == 504; }

signals:
    void reachableChanged(bool reachable);
    // isLate changed while the backend stays out of reach.
    void lateChanged(bool late);

private:
    void probe();

    bool m_reachable = true;
    bool m_late = false;
    Probe m_probe;
    IntervalTimerFactory m_timers = systemIntervalTimers();
    std::unique_ptr<IntervalTimer> m_probeTimer;
};
