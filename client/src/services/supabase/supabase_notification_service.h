#pragma once

#include "services/interfaces/i_notification_service.h"
#include "services/supabase/live_record_list.h"
#include "utils/owned_task.h"

#include <QObject>

class BackendClient;
class IRealtimeChannelSupervisor;
class IRealtimeTableStreams;

// Notifications through the backend client's table interface and one
// procedure, with the realtime stream of the notifications table.
class SupabaseNotificationService : public QObject, public INotificationService {
public:
    static inline const QString kChannelName = QStringLiteral("notifications_stream");
    // The newest notifications kept as they come in (what the list shows):
    // a long session's live notifications keep no more.
    static constexpr int kKeptNotifications = 200;

    // streams, supervisor: none leaves the service without its stream.
    explicit SupabaseNotificationService(BackendClient& client, IRealtimeTableStreams* streams = nullptr,
                                         IRealtimeChannelSupervisor* supervisor = nullptr, QObject* parent = nullptr);

    std::shared_ptr<NotificationListChannel> getUserNotifications(QString userId) override;
    OwnedTask<QList<AppNotification>> getNotificationsByRelatedId(QString relatedId) override;
    OwnedTask<void> addNotification(AppNotification notification, QJsonObject extra) override;
    OwnedTask<void> markAsRead(QString notificationId) override;
    OwnedTask<void> markAllAsRead(QString userId) override;
    OwnedTask<void> deleteNotification(QString notificationId) override;

    // A row as a record; any value of another form (an unknown type among
    // them) throws. The record as the row's first eight columns.
    static AppNotification fromRow(const QJsonObject& row);
    static QJsonObject toRow(const AppNotification& notification);

    // The last list handed to the stream.
    const QList<AppNotification>& currentList() const { return m_live.current; }

private:
    OwnedTask<void> fetchUserNotifications(QString userId);

    BackendClient& m_client;
    LiveRecordList<AppNotification> m_live;
};
