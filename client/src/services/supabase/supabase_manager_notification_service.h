#pragma once

#include "services/interfaces/i_manager_notification_service.h"

#include <QJsonObject>

class EdgeFunctionService;

// The activity feed through the edge function manager-operations. A reply
// with an error, or with success false, is a failure even when it carries a list.
class SupabaseManagerNotificationService : public IManagerNotificationService {
public:
    explicit SupabaseManagerNotificationService(EdgeFunctionService& functions) : m_functions(functions) {}

    QCoro::Task<QList<ManagerActivityItem>> getRecentActivities() override;
    QCoro::Task<QList<ManagerActivityItem>> getFilteredActivities(std::optional<ActivityFilter> filter, int limit,
                                                                  int offset) override;
    QCoro::Task<NotificationDetail> getNotificationDetails(QString notificationId) override;

    // The data of a filtered read: limit and offset, then each filter value given.
    static QJsonObject filteredData(const std::optional<ActivityFilter>& filter, int limit, int offset);

private:
    // The reply's payload under key; throws with failurePrefix before the error.
    QCoro::Task<QJsonValue> payloadOf(QString action, QJsonObject data, QString key, QString failurePrefix,
                                      QString missingLog);
    static QList<ManagerActivityItem> itemsOf(const QJsonValue& list);

    EdgeFunctionService& m_functions;
};
