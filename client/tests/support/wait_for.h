#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

template <typename T>
class OwnedTask;

// Runs a task to completion on a local event loop and returns its result or
// rethrows its exception. (QCoro's own waitFor never returns when the task
// throws after suspending.) Gives up after timeoutMs with a runtime_error.
namespace test {

// How long a test waits for something that must happen: long enough for a
// very busy machine, as only a failing test waits it out.
inline constexpr int kPatienceMs = 30000;

namespace detail {
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* failure, bool* done,
                        QEventLoop* loop)
{
    try {
        *result = co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, std::exception_ptr* failure, bool* done, QEventLoop* loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline void runLoop(QEventLoop& loop, bool& done, int timeoutMs)
{
    if (done)
        return;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(timeoutMs);
    loop.exec();
}
} // namespace detail

template <typename T>
T waitFor(QCoro::Task<T> task, int timeoutMs = kPatienceMs)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr failure;
    bool done = false;
    auto driver = detail::drive(std::move(task), &result, &failure, &done, &loop);
    detail::runLoop(loop, done, timeoutMs);
    if (!done)
        throw std::runtime_error("test::waitFor: task did not finish in time");
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

inline void waitFor(QCoro::Task<void> task, int timeoutMs = kPatienceMs)
{
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    auto driver = detail::driveVoid(std::move(task), &failure, &done, &loop);
    detail::runLoop(loop, done, timeoutMs);
    if (!done)
        throw std::runtime_error("test::waitFor: task did not finish in time");
    if (failure)
        std::rethrow_exception(failure);
}

// An owned task (utils/owned_task.h): its abandonment is a TaskAbandoned failure.
template <typename T>
T waitFor(OwnedTask<T> task, int timeoutMs = kPatienceMs)
{
    if constexpr (std::is_void_v<T>)
        waitFor(QCoro::Task<void>(std::move(task)), timeoutMs);
    else
        return waitFor(QCoro::Task<T>(std::move(task)), timeoutMs);
}

} // namespace test
