#pragma once

#include "models/activity_filter.h"
#include "models/manager_activity_item.h"
#include "models/notification_detail.h"
#include "services/core/base_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The firm's activity feed as the backend keeps it, and the detail of one entry.
class IManagerNotificationService : public BaseService {
public:
    virtual QCoro::Task<QList<ManagerActivityItem>> getRecentActivities() = 0;
    virtual QCoro::Task<QList<ManagerActivityItem>> getFilteredActivities(std::optional<ActivityFilter> filter,
                                                                          int limit, int offset) = 0;
    virtual QCoro::Task<NotificationDetail> getNotificationDetails(QString notificationId) = 0;
};
