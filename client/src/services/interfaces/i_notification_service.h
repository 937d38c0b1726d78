#pragma once

#include "models/app_notification.h"
#include "services/core/base_service.h"
#include "utils/broadcast_channel.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

using NotificationListChannel = BroadcastChannel<QList<AppNotification>>;

// In-app notifications: one row of the notifications table per recipient.
class INotificationService : public BaseService {
public:
    // The one stream of notification lists (the same for every call and user);
    // the user's list arrives on it later, then every realtime delivery.
    virtual std::shared_ptr<NotificationListChannel> getUserNotifications(QString userId) = 0;
    virtual OwnedTask<QList<AppNotification>> getNotificationsByRelatedId(QString relatedId) = 0;
    // extra: further columns of the row; its assigned_by goes into related_data.
    virtual OwnedTask<void> addNotification(AppNotification notification, QJsonObject extra) = 0;
    virtual OwnedTask<void> markAsRead(QString notificationId) = 0;
    virtual OwnedTask<void> markAllAsRead(QString userId) = 0;
    virtual OwnedTask<void> deleteNotification(QString notificationId) = 0;
};
