#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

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

// A finger's or the mouse's drag down from `from` by `distance`, in steps:
// what pulls a page to refresh it. With `pauseMs` it rests that long halfway.
inline void dragDown(QWidget* target, QPoint from = QPoint(40, 10), int distance = 140, int pauseMs = 0)
{
    QTest::mousePress(target, Qt::LeftButton, {}, from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(target, from + QPoint(0, distance * i / steps), 5);
        if (i == steps / 2 && pauseMs > 0)
            QTest::qWait(pauseMs);
    }
    QTest::mouseRelease(target, Qt::LeftButton, {}, from + QPoint(0, distance));
}

} // namespace uitest
