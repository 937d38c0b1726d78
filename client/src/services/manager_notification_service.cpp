/*
 * Answers the activity feed from a cache and a backend. The recent list and the details look in
 * the cache first and store what they read only after the backend has answered, so a failure is
 * never cached and the next call asks again. Filtered reads bypass the cache.
 */
#include "services/manager_notification_service.h"

#include "services/cache/data_cache_service.h"

QCoro::Task<QList<ManagerActivityItem>> ManagerNotificationService::getRecentActivities()
{
    try {
        if (const auto cached = m_cache.get<QList<ManagerActivityItem>>(kRecentKey))
            co_return *cached;
        const QList<ManagerActivityItem> items = co_await m_backend.getRecentActivities();
        // An empty list that was read successfully is cached too, so for 120 seconds it is
        // returned without asking the backend again.
        m_cache.set(kRecentKey, items, kRecentLifetime);
        co_return items;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting recent activities"), e);
    }
    co_return QList<ManagerActivityItem>();
}

QCoro::Task<QList<ManagerActivityItem>> ManagerNotificationService::getFilteredActivities(
    int limit, int offset, std::optional<ActivityFilter> filter)
{
    try {
        // The await has to stand inside the try: an exception of the read is rethrown here, where
        // the catch can turn it into an empty list.
        co_return co_await readFilteredActivities(limit, offset, std::move(filter));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting filtered activities"), e);
    }
    co_return QList<ManagerActivityItem>();
}

QCoro::Task<QList<ManagerActivityItem>> ManagerNotificationService::readFilteredActivities(
    int limit, int offset, std::optional<ActivityFilter> filter)
{
    co_return co_await m_backend.getFilteredActivities(std::move(filter), limit, offset);
}

QCoro::Task<std::optional<NotificationDetail>> ManagerNotificationService::getNotificationDetails(
    QString notificationId)
{
    const QString key = kDetailsPrefix + notificationId;
    try {
        if (const auto cached = m_cache.get<NotificationDetail>(key))
            co_return cached;
        const NotificationDetail detail = co_await m_backend.getNotificationDetails(notificationId);
        m_cache.set(key, detail, kDetailsLifetime);
        co_return detail;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting notification details"), e);
    }
    co_return std::nullopt;
}

void ManagerNotificationService::clearCache()
{
    // Removes the recent list alone; cached details have a key for each id and stay until they
    // expire or clearNotificationCache names them.
    m_cache.remove(kRecentKey);
}

void ManagerNotificationService::clearNotificationCache(const QString& notificationId)
{
    m_cache.remove(kDetailsPrefix + notificationId);
}
