#pragma once

// A finger's pull-to-refresh on a screen's page, for the screens' tests.

#include "components/pull_to_refresh.h"
#include "ui/ui_test_helpers.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <functional>

namespace uitest {

// Drags down the widget under `at` in `host` (near its top centre when not
// given): every event goes to that one widget, as a real press and its moves do.
inline void pullDown(QWidget* host, QPoint at = {}, int distance = PullToRefresh::kThreshold + 60, int pauseMs = 0)
{
    if (at.isNull())
        at = QPoint(host->width() / 2, 24);
    QWidget* target = host->childAt(at);
    if (!target)
        target = host;
    dragDown(target, target->mapFrom(host, at), distance, pauseMs);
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
