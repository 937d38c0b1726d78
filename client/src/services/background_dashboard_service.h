#pragma once

#include "models/manager_activity_item.h"
#include "utils/interval_timer.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

class ManagerNotificationService;
class ManagerService;

// Where the refresher reads: the dashboard figures (cached 300 s by their
// service) and the newest activities (cached 120 s by theirs).
struct DashboardSources {
    std::function<QCoro::Task<QJsonObject>()> stats;
    std::function<QCoro::Task<QList<ManagerActivityItem>>()> activities;

    static DashboardSources of(ManagerService& manager, ManagerNotificationService& feed);
};

// The manager dashboard's own copy of the figures and the five newest
// activities. It refreshes them on request and, once a manager has refreshed
// by hand in this process, on two timers; listeners hear of every change and
// of the start and end of every update through changed(). The registry holds
// the one instance.
class BackgroundDashboardService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{10'800'000};
    static constexpr int kKeptActivities = 5;
    // The figures whose change counts as a change of the statistics.
    static const QStringList& comparedStatsKeys();

    explicit BackgroundDashboardService(DashboardSources sources,
                                        std::chrono::milliseconds interval = kDefaultInterval,
                                        IntervalTimerFactory timers = systemIntervalTimers(), QObject* parent = nullptr);
    ~BackgroundDashboardService() override;

    // Fresh copies on every read.
    QJsonObject currentStats() const { return QJsonObject(m_currentStats); }
    QList<ManagerActivityItem> currentActivities() const { return QList<ManagerActivityItem>(m_currentActivities); }
    bool isUpdatingStats() const { return m_isUpdatingStats; }
    bool isUpdatingActivities() const { return m_isUpdatingActivities; }

    bool isRunning() const { return m_isRunning; }
    bool hasManualRefresh() const { return m_hasManualRefresh; }
    bool hasTimers() const { return m_statsTimer || m_activitiesTimer; }
    std::chrono::milliseconds interval() const { return m_interval; }

    // Starts both updates without waiting; the timers come only after a manual refresh.
    void startBackgroundUpdates();
    void stopBackgroundUpdates();
    // Completes when both of its updates have ended; never fails.
    OwnedTask<void> manualRefresh();
    void dispose();

    // One update of each kind; each returns at once while one of its kind runs.
    OwnedTask<void> updateStatsInBackground();
    OwnedTask<void> updateActivitiesInBackground();

signals:
    void changed();

private:
    bool hasStatsChanged(const QJsonObject& fresh) const;
    bool hasActivitiesChanged(const QList<ManagerActivityItem>& fresh) const;
    static void logStatsChanges(const QJsonObject& before, const QJsonObject& after);
    IntervalTimer* makeTimer(OwnedTask<void> (BackgroundDashboardService::*update)());
    void notify() { emit changed(); }

    DashboardSources m_sources;
    std::chrono::milliseconds m_interval;
    IntervalTimerFactory m_timers;
    QJsonObject m_currentStats;
    QList<ManagerActivityItem> m_currentActivities;
    bool m_isUpdatingStats = false;
    bool m_isUpdatingActivities = false;
    bool m_isRunning = false;
    bool m_hasManualRefresh = false;
    QPointer<IntervalTimer> m_statsTimer;
    QPointer<IntervalTimer> m_activitiesTimer;
};
