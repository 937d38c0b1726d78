/*
 * Awaits an operation that returns a task, logs how long it took and hands its result or its
 * exception on to the awaiting caller. PerformanceLogger times a single operation, while
 * PerformanceSession gathers the lines of several steps until end() prints them with the total.
 */
#pragma once

#include "utils/logger.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <exception>
#include <utility>

// Times asynchronous operations and prints their durations in whole ms.
class PerformanceSession {
public:
    explicit PerformanceSession(QString name);

    const QString& name() const { return m_name; }
    const QStringList& steps() const { return m_steps; }

    // Times one step; its line is kept when it succeeds. The session must
    // outlive the step.
    template <typename Op>
    auto trackStep(QString stepName, Op operation)
        -> decltype(operation())
    {
        // The name and the callable are by-value parameters, so they live in the coroutine frame
        // across suspension; a lambda coroutine's captures would otherwise be gone when it
        // resumes.
        QElapsedTimer timer;
        timer.start();
        std::exception_ptr failure;
        try {
            // A void task yields nothing to store in a variable, so it needs a branch of its own.
            if constexpr (std::is_void_v<typename decltype(operation())::value_type>) {
                co_await operation();
                stepDone(stepName, timer.elapsed());
                co_return;
            } else {
                auto result = co_await operation();
                stepDone(stepName, timer.elapsed());
                co_return result;
            }
        } catch (...) {
            // The success branches have returned by co_return, so the code below the handler runs
            // for a failure alone.
            failure = std::current_exception();
        }
        Logger::error(QStringLiteral("❌ Session step failed: %1 after %2ms").arg(stepName).arg(timer.elapsed()),
                      failure);
        std::rethrow_exception(failure);
    }

    void end();

private:
    void stepDone(const QString& stepName, qint64 ms);

    QString m_name;
    QElapsedTimer m_timer;
    // -1 means not ended yet; a measured total is 0 or more.
    qint64 m_totalMs = -1;
    // Lines stand in the order the steps complete, which differs from their start order when steps
    // overlap.
    QStringList m_steps;
};

class PerformanceLogger {
public:
    template <typename Op>
    static auto track(QString name, Op operation) -> decltype(operation())
    {
        QElapsedTimer timer;
        timer.start();
        std::exception_ptr failure;
        try {
            if constexpr (std::is_void_v<typename decltype(operation())::value_type>) {
                co_await operation();
                Logger::info(QStringLiteral("⏱️ %1: %2ms").arg(name).arg(timer.elapsed()));
                co_return;
            } else {
                auto result = co_await operation();
                Logger::info(QStringLiteral("⏱️ %1: %2ms").arg(name).arg(timer.elapsed()));
                co_return result;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // The caller still receives the original exception after it is logged.
        Logger::error(QStringLiteral("❌ %1 failed after %2ms").arg(name).arg(timer.elapsed()), failure);
        std::rethrow_exception(failure);
    }

    static PerformanceSession startSession(QString name) { return PerformanceSession(std::move(name)); }
};
