#pragma once

#include "services/interfaces/i_notification_service.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// What a sender gives for one notification.
struct NewNotification {
    QString userId; // the recipient
    QString title;
    QString message;
    NotificationType type = NotificationType::other;
    QString category; // "maintenance", "issue", "other"
    std::optional<QString> relatedId;
    std::optional<QString> priority; // "high", "normal", "medium"
    // The notification's own id, made by the sender once (none: a new one);
    // the same notification sent again after a lost answer is found, not
    // stored twice.
    QString id;
};

// The notification facade: the program's own notifications are made here;
// the reads and changes of the list pass through to the backend service.
class NotificationService {
public:
    explicit NotificationService(INotificationService& backend) : m_backend(backend) {}

    // The new row's id (a random UUID); the row's time is true UTC.
    QCoro::Task<QString> createNotification(NewNotification notification);
    std::shared_ptr<NotificationListChannel> getUserNotifications(QString userId);
    // An empty list on failure.
    QCoro::Task<QList<AppNotification>> getNotificationsByRelatedId(QString relatedId);
    QCoro::Task<void> markAsRead(QString notificationId);
    QCoro::Task<void> markAllAsRead(QString userId);
    QCoro::Task<void> deleteNotification(QString notificationId);

private:
    INotificationService& m_backend;
};
