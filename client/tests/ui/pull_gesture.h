#pragma once

// A finger's pull-to-refresh on a screen's page, for the screens' tests.

#include "components/pull_to_refresh.h"
#include "ui/ui_test_helpers.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <functional>

namespace uitest {

// Presses on the widget under `at` in `host` (near its top centre when not
// given), drags down by `distance` in steps and releases there; with
// `pauseMs` it rests that long halfway. Every event goes to that one widget,
// as a real press and its moves do.
inline void pullDown(QWidget* host, QPoint at = {}, int distance = PullToRefresh::kThreshold + 60, int pauseMs = 0)
{
    if (at.isNull())
        at = QPoint(host->width() / 2, 24);
    QWidget* target = host->childAt(at);
    if (!target)
        target = host;
    const QPoint from = target->mapFrom(host, at);
    QTest::mousePress(target, Qt::LeftButton, {}, from);
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(target, from + QPoint(0, distance * i / steps), 5);
        if (i == steps / 2 && pauseMs > 0)
            QTest::qWait(pauseMs);
    }
    QTest::mouseRelease(target, Qt::LeftButton, {}, from + QPoint(0, distance));
}

struct PullOutcome {
    bool started = false;  // the pull started one refresh
    bool finished = false; // and its indicator stopped and went away
};

// Pulls `host` down and waits for its indicator to stop. `atFinish` runs the
// moment it stops: what the refresh has done by then.
inline PullOutcome pullToRefresh(QWidget* host, std::function<void()> atFinish = {}, QPoint at = {})
{
    PullOutcome outcome;
    PullToRefresh* pull = PullToRefresh::of(host);
    if (!pull)
        return outcome;
    QSignalSpy started(pull, &PullToRefresh::refreshStarted);
    QMetaObject::Connection finish;
    if (atFinish)
        finish = QObject::connect(pull, &PullToRefresh::refreshFinished, pull, std::move(atFinish));
    pullDown(host, at);
    outcome.started = started.count() == 1;
    outcome.finished = outcome.started && waitUntil([pull] { return !pull->isRefreshing(); }) &&
                       !pull->indicator()->isVisible();
    QObject::disconnect(finish);
    return outcome;
}

} // namespace uitest
