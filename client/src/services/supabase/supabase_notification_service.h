#pragma once

#include "services/interfaces/i_notification_service.h"
#include "services/supabase/live_record_list.h"

#include <QObject>

class BackendClient;
class IRealtimeChannelSupervisor;
class IRealtimeTableStreams;

// Notifications through the backend client's table interface and one
// procedure, with the realtime stream of the notifications table.
class SupabaseNotificationService : public QObject, public INotificationService {
public:
    static inline const QString kChannelName = QStringLiteral("notifications_stream");

    // streams, supervisor: none leaves the service without its stream.
    explicit SupabaseNotificationService(BackendClient& client, IRealtimeTableStreams* streams = nullptr,
                                         IRealtimeChannelSupervisor* supervisor = nullptr, QObject* parent = nullptr);

    std::shared_ptr<NotificationListChannel> getUserNotifications(QString userId) override;
    QCoro::Task<QList<AppNotification>> getNotificationsByRelatedId(QString relatedId) override;
    QCoro::Task<void> addNotification(AppNotification notification, QJsonObject extra) override;
    QCoro::Task<void> markAsRead(QString notificationId) override;
    QCoro::Task<void> markAllAsRead(QString userId) override;
    QCoro::Task<void> deleteNotification(QString notificationId) override;

    // A row as a record; any value of another form (an unknown type among
    // them) throws. The record as the row's first eight columns.
    static AppNotification fromRow(const QJsonObject& row);
    static QJsonObject toRow(const AppNotification& notification);

    // The last list handed to the stream.
    const QList<AppNotification>& currentList() const { return m_live.current; }

private:
    QCoro::Task<void> fetchUserNotifications(QString userId);

    BackendClient& m_client;
    LiveRecordList<AppNotification> m_live;
};
