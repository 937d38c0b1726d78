#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// A repeating timer that a service owns. Services take a factory of them so
// that tests can hand in timers they fire themselves instead of waiting.
class IntervalTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

using IntervalTimerFactory = std::function<std::unique_ptr<IntervalTimer>()>;

// Timers of the event loop (QTimer).
IntervalTimerFactory systemIntervalTimers();
