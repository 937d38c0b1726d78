#pragma once

#include "services/interfaces/i_manager_notification_service.h"

#include <chrono>
#include <optional>

class DataCacheService;

// The activity feed for the screens: the recent list and the details are
// kept in the data cache for a while; every failure becomes an empty result,
// except for the feed page's own read, which has a failure to show.
class ManagerNotificationService : public BaseService {
public:
    static inline const QString kRecentKey = QStringLiteral("manager_recent_activities");
    static inline const QString kDetailsPrefix = QStringLiteral("notification_details_");
    static constexpr std::chrono::seconds kRecentLifetime{120};
    static constexpr std::chrono::seconds kDetailsLifetime{1800};

    ManagerNotificationService(IManagerNotificationService& backend, DataCacheService& cache)
        : m_backend(backend), m_cache(cache)
    {
    }

    QCoro::Task<QList<ManagerActivityItem>> getRecentActivities();
    QCoro::Task<QList<ManagerActivityItem>> getFilteredActivities(int limit, int offset,
                                                                  std::optional<ActivityFilter> filter = std::nullopt);
    // The same read, failing to its caller.
    QCoro::Task<QList<ManagerActivityItem>> readFilteredActivities(int limit, int offset,
                                                                   std::optional<ActivityFilter> filter);
    QCoro::Task<std::optional<NotificationDetail>> getNotificationDetails(QString notificationId);
    void clearCache();
    void clearNotificationCache(const QString& notificationId);

private:
    IManagerNotificationService& m_backend;
    DataCacheService& m_cache;
};
