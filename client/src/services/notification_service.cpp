/*
 * Builds the full record for a new notification and forwards the other operations to the backend
 * interface. Failures are logged here and, for creating, marking and deleting, thrown on to the
 * caller. The lookup by related id answers with an empty list instead, and getUserNotifications
 * hands out the backend's channel without catching anything.
 */
#include "services/notification_service.h"

#include "utils/logger.h"
#include "utils/uuid.h"

#include <QDateTime>

QCoro::Task<QString> NotificationService::createNotification(NewNotification notification)
{
    try {
        // A given id is kept and an empty one replaced by a new UUID. The time is taken on each
        // call, so a repeat under the same id carries a later createdAt.
        const AppNotification record{.id = notification.id.isEmpty() ? Uuid::v4() : notification.id,
                                     .type = notification.type,
                                     .title = notification.title,
                                     .message = notification.message,
                                     .isRead = false,
                                     .createdAt = QDateTime::currentDateTimeUtc(),
                                     .relatedId = notification.relatedId,
                                     .userId = notification.userId};
        // Category and priority travel beside the record. Without a priority the key is left out,
        // not sent as null.
        QJsonObject extra{{QStringLiteral("category"), notification.category}};
        if (notification.priority)
            extra.insert(QStringLiteral("priority"), *notification.priority);
        co_await m_backend.addNotification(record, extra);
        co_return QString(record.id);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("NotificationService - Error creating notification"), e);
        // storeAndPush tells its outcomes apart by exception; swallowed here, a failed create
        // would look stored and be followed by a push.
        throw;
    }
}

std::shared_ptr<NotificationListChannel> NotificationService::getUserNotifications(QString userId)
{
    return m_backend.getUserNotifications(std::move(userId));
}

QCoro::Task<QList<AppNotification>> NotificationService::getNotificationsByRelatedId(QString relatedId)
{
    try {
        co_return co_await m_backend.getNotificationsByRelatedId(relatedId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("NotificationService - Error getting notifications by related ID"), e);
    }
    co_return QList<AppNotification>();
}

// A void task carries no result, so the rethrow is how the caller learns that the mark failed.
QCoro::Task<void> NotificationService::markAsRead(QString notificationId)
{
    try {
        co_await m_backend.markAsRead(notificationId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("NotificationService - Error marking notification as read"), e);
        throw;
    }
}

// One backend call covers the whole user; markAsRead is not repeated for each row.
QCoro::Task<void> NotificationService::markAllAsRead(QString userId)
{
    try {
        co_await m_backend.markAllAsRead(userId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("NotificationService - Error marking all notifications as read"), e);
        throw;
    }
}

QCoro::Task<void> NotificationService::deleteNotification(QString notificationId)
{
    try {
        co_await m_backend.deleteNotification(notificationId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("NotificationService - Error deleting notification"), e);
        throw;
    }
}
