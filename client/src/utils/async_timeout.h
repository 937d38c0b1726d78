#pragma once

#include "utils/app_exception.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace Async {

// A wait that ran out; the text form names the time allowed.
class TimeoutException : public AppException {
public:
    TimeoutException(QString message, std::chrono::milliseconds duration);
    std::chrono::milliseconds duration() const { return m_duration; }
    QString toString() const override;

private:
    std::chrono::milliseconds m_duration;
};

namespace detail {

class Settled : public QObject {
    Q_OBJECT
signals:
    void done();
};

template <typename T>
struct RaceState {
    std::optional<T> value;
    std::exception_ptr failure;
    bool finished = false;
    Settled signal;
};

template <typename T>
QCoro::Task<void> watchTask(QCoro::Task<T> task, std::shared_ptr<RaceState<T>> state)
{
    try {
        state->value.emplace(co_await std::move(task));
    } catch (...) {
        state->failure = std::current_exception();
    }
    state->finished = true;
    emit state->signal.done();
}

} // namespace detail

// The task's result, or TimeoutException(message) when it takes longer than
// limit. The task is not cancelled: it runs on and its outcome is dropped, so
// it must not depend on the caller's frame.
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit, QString message)
{
    auto state = std::make_shared<detail::RaceState<T>>();
    auto watcher = detail::watchTask(std::move(task), state);
    if (!state->finished) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &state->signal, &detail::Settled::done);
        timer.start(limit);
        co_await qCoro(&state->signal, &detail::Settled::done);
    }
    if (!state->finished)
        throw TimeoutException(message, limit);
    if (state->failure)
        std::rethrow_exception(state->failure);
    co_return std::move(*state->value);
}

} // namespace Async
