/*
 * Keeps a local copy of dashboard figures and recent activities, refilled by two independent
 * coroutines, one for each kind. Each coroutine raises its own busy flag, awaits its source,
 * replaces the copy only if the comparison finds a difference, and lowers the flag. Timers, a
 * start and a manual refresh all go through these same two coroutines, so the busy flags keep
 * updates of one kind from overlapping. Because the object may be destroyed while a source is
 * awaited, members are touched after a wait only once a QPointer to it has been tested.
 */
#include "services/background_dashboard_service.h"

#include "services/manager_notification_service.h"
#include "services/manager_service.h"
#include "utils/json_utils.h"
#include "utils/logger.h"

namespace {

const QString kRefresherLog = QStringLiteral("BackgroundDashboardService - ");

// A key missing on one side is a missing value, like a null one.
QJsonValue refresherFigure(const QJsonObject& stats, const QString& key)
{
    // QJsonValue treats undefined and null as different, so without this step a key that vanished
    // would count as a change from null.
    const QJsonValue value = stats.value(key);
    return value.isUndefined() ? QJsonValue() : value;
}

} // namespace

// The lambdas hold references, so both services must outlive the returned sources and any
// refresher built from them.
DashboardSources DashboardSources::of(ManagerService& manager, ManagerNotificationService& feed)
{
    DashboardSources sources;
    sources.stats = [&manager] { return manager.getDashboardStatsLightweight(); };
    sources.activities = [&feed] { return feed.getRecentActivities(); };
    return sources;
}

const QStringList& BackgroundDashboardService::comparedStatsKeys()
{
    static const QStringList keys{QStringLiteral("activeBuildings"),   QStringLiteral("activeCustomers"),
                                  QStringLiteral("activeElevators"),   QStringLiteral("activeTechnicians"),
                                  QStringLiteral("pendingMaintenance"), QStringLiteral("faultyElevators")};
    return keys;
}

BackgroundDashboardService::BackgroundDashboardService(DashboardSources sources, std::chrono::milliseconds interval,
                                                       IntervalTimerFactory timers, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)), m_interval(interval), m_timers(std::move(timers))
{
}

BackgroundDashboardService::~BackgroundDashboardService() = default;

// Ownership passes from the factory's smart pointer to this object as QObject parent. Each tick
// launches the given update without waiting for it; a tick that falls into a running update of
// that kind does nothing.
IntervalTimer* BackgroundDashboardService::makeTimer(OwnedTask<void> (BackgroundDashboardService::*update)())
{
    IntervalTimer* timer = m_timers().release();
    timer->setParent(this);
    connect(timer, &IntervalTimer::timeout, this, [this, update] { QCoro::connect((this->*update)(), this, [] {}); });
    timer->start(m_interval);
    return timer;
}

void BackgroundDashboardService::startBackgroundUpdates()
{
    if (m_isRunning)
        return;
    stopBackgroundUpdates();
    // Set before the updates are launched, since they emit changed() and a listener that calls
    // start again must be turned back.
    m_isRunning = true;
    QCoro::connect(updateStatsInBackground(), this, [] {});
    QCoro::connect(updateActivitiesInBackground(), this, [] {});
    if (m_hasManualRefresh) {
        m_statsTimer = makeTimer(&BackgroundDashboardService::updateStatsInBackground);
        m_activitiesTimer = makeTimer(&BackgroundDashboardService::updateActivitiesInBackground);
    }
    Logger::info(kRefresherLog + QStringLiteral("Background updates started (every 180 minutes)"));
}

void BackgroundDashboardService::stopBackgroundUpdates()
{
    if (!m_isRunning)
        return;
    // The QPointers become null by themselves once the timers are deleted, so hasTimers() then
    // reports false. An update already in flight is not cancelled and still finishes.
    delete m_statsTimer;
    delete m_activitiesTimer;
    m_isRunning = false;
    Logger::info(kRefresherLog + QStringLiteral("Background updates stopped"));
}

OwnedTask<void> BackgroundDashboardService::manualRefresh()
{
    QPointer<BackgroundDashboardService> self(this);
    // Has to be set before the start at the end of this method, which creates timers only when it
    // finds the flag true.
    m_hasManualRefresh = true;
    co_await updateStatsInBackground();
    if (!self)
        co_return;
    co_await updateActivitiesInBackground();
    if (!self)
        co_return;
    if (!m_isRunning)
        startBackgroundUpdates();
}

void BackgroundDashboardService::dispose()
{
    stopBackgroundUpdates();
    disconnect(this, &BackgroundDashboardService::changed, nullptr, nullptr);
}

OwnedTask<void> BackgroundDashboardService::updateStatsInBackground()
{
    if (m_isUpdatingStats)
        co_return;
    // Lives in the coroutine frame, not in the object, so it can still be tested after the object
    // has gone.
    QPointer<BackgroundDashboardService> self(this);
    m_isUpdatingStats = true;
    notify();
    try {
        const QJsonObject fresh = co_await m_sources.stats();
        if (!self)
            co_return;
        // A difference outside the compared keys and marks leaves the old copy in place.
        if (hasStatsChanged(fresh)) {
            const QJsonObject before = m_currentStats;
            m_currentStats = fresh;
            logStatsChanges(before, fresh);
            notify();
        }
    } catch (const std::exception& e) {
        Logger::error(kRefresherLog + QStringLiteral("Error updating stats"), e);
    }
    // Needed again here because a source that throws skips the test inside the try block. After a
    // failure the previous figures stay and the flag is still lowered, so the next update can run.
    if (!self)
        co_return;
    m_isUpdatingStats = false;
    notify();
}

OwnedTask<void> BackgroundDashboardService::updateActivitiesInBackground()
{
    if (m_isUpdatingActivities)
        co_return;
    QPointer<BackgroundDashboardService> self(this);
    m_isUpdatingActivities = true;
    notify();
    try {
        const QList<ManagerActivityItem> fetched = co_await m_sources.activities();
        if (!self)
            co_return;
        // Cut before comparing: with 8 entries fetched and 5 kept, the sizes would otherwise
        // differ on every update.
        const QList<ManagerActivityItem> fresh = fetched.mid(0, kKeptActivities);
        if (hasActivitiesChanged(fresh)) {
            m_currentActivities = fresh;
            notify();
        }
    } catch (const std::exception& e) {
        Logger::error(kRefresherLog + QStringLiteral("Error updating activities"), e);
    }
    if (!self)
        co_return;
    m_isUpdatingActivities = false;
    notify();
}

bool BackgroundDashboardService::hasStatsChanged(const QJsonObject& fresh) const
{
    // With nothing held yet, whatever arrives counts as a change, even an empty object.
    if (m_currentStats.isEmpty())
        return true;
    // figures that could not be read, or read again, change what the home shows
    for (const char* mark : {ManagerService::kUnreadKey, ManagerService::kPartlyUnreadKey,
                             ManagerService::kUnreadFiguresKey})
        if (m_currentStats.value(QLatin1String(mark)) != fresh.value(QLatin1String(mark)))
            return true;
    for (const QString& key : comparedStatsKeys())
        if (refresherFigure(m_currentStats, key) != refresherFigure(fresh, key))
            return true;
    return false;
}

// Compares ids position by position, so the same entries in another order count as a change, while
// an entry altered under the same id does not.
bool BackgroundDashboardService::hasActivitiesChanged(const QList<ManagerActivityItem>& fresh) const
{
    if (fresh.size() != m_currentActivities.size())
        return true;
    for (qsizetype i = 0; i < fresh.size(); ++i)
        if (fresh[i].id != m_currentActivities[i].id)
            return true;
    return false;
}

void BackgroundDashboardService::logStatsChanges(const QJsonObject& before, const QJsonObject& after)
{
    QStringList changes;
    // On the first load the earlier object is empty, so each figure that is not null gets listed.
    // When only one of the unread marks changed, the list stays empty and nothing is logged.
    for (const QString& key : comparedStatsKeys()) {
        const QJsonValue old = refresherFigure(before, key);
        const QJsonValue now = refresherFigure(after, key);
        if (old != now)
            changes.append(key + QStringLiteral(": ") + Json::text(old, QStringLiteral("null")) + QStringLiteral(" → ") +
                           Json::text(now, QStringLiteral("null")));
    }
    if (!changes.isEmpty())
        Logger::info(kRefresherLog + QStringLiteral("Stats changes: ") + changes.join(QStringLiteral(", ")));
}
