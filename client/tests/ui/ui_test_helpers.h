#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "support/wait_for.h"

#include <functional>

namespace uitest {

// Runs the event loop until the condition holds; false after the time limit.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = test::kPatienceMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Pending events, then the deletions they left behind.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace uitest
