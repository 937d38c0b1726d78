/*
 * Reads and writes rows of the notifications table and publishes a user's newest ones on a shared
 * channel. m_live holds the current list and the channel: getUserNotifications starts a read,
 * hands the channel back and lets the result arrive there. Rows become records through fromRow and
 * new records become rows through toRow, while marking and deleting send only an id or a user id.
 * Failed writes are logged and mostly rethrown as an AppException with a Turkish sentence.
 */
#include "services/supabase/supabase_notification_service.h"

#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/query_builder.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

#include <QPointer>

namespace {
// Order and size match the query in fetchUserNotifications; change both together, or the stream
// and the first read would disagree on which rows are kept.
TableStreamQuery keptNotifications()
{
    TableStreamQuery query{QStringLiteral("notifications")};
    query.orderColumn = QStringLiteral("created_at");
    query.ascending = false;  // newest first, as the first read gives them
    query.newest = SupabaseNotificationService::kKeptNotifications;
    return query;
}
} // namespace

SupabaseNotificationService::SupabaseNotificationService(BackendClient& client, IRealtimeTableStreams* streams,
                                                         IRealtimeChannelSupervisor* supervisor, QObject* parent)
    : QObject(parent),
      m_client(client),
      m_live(this, *this, kChannelName, keptNotifications(), &fromRow,
             {QStringLiteral("Reinitializing notifications realtime subscription"),
              QStringLiteral("Error processing realtime update"), QStringLiteral("Realtime subscription error"),
              QStringLiteral("Error initializing realtime subscription")})
{
    // Started in the body, when the members are all built, because m_live was given a reference to
    // this object in the initializer list.
    m_live.start(streams, supervisor);
}

AppNotification SupabaseNotificationService::fromRow(const QJsonObject& row)
{
    AppNotification n;
    n.id = Json::requireText(row, "id");
    const QString type = Json::requireText(row, "type");
    // a kind this program does not know reads as a generic notification, so
    // one such row never hides the others
    n.type = notificationTypeFromName(type).value_or(NotificationType::other);
    n.title = Json::requireText(row, "title");
    n.message = Json::requireText(row, "message");
    // A row without is_read counts as unread.
    n.isRead = Json::optionalFlag(row, "is_read").value_or(false);
    n.createdAt = Json::requireIsoDateTime(row, "created_at");
    n.relatedId = Json::optionalText(row, "related_id");
    n.userId = Json::requireText(row, "user_id");
    return n;
}

// Times go out in UTC: 15:00 at UTC+3 is written as 12:00. A record that fromRow read with an
// unknown kind is written with the name of the generic one, so the first name does not survive a
// round trip.
QJsonObject SupabaseNotificationService::toRow(const AppNotification& n)
{
    return QJsonObject{
        {QStringLiteral("id"), n.id},
        {QStringLiteral("type"), notificationTypeName(n.type)},
        {QStringLiteral("title"), n.title},
        {QStringLiteral("message"), n.message},
        {QStringLiteral("is_read"), n.isRead},
        {QStringLiteral("created_at"), DateTimeUtils::toUtcIso(n.createdAt)},
        {QStringLiteral("related_id"), Json::orNull(n.relatedId)},
        {QStringLiteral("user_id"), n.userId},
    };
}

// The read is not awaited here, so the channel comes back without waiting for its rows. A failed
// read is logged in fetchUserNotifications and publishes nothing.
std::shared_ptr<NotificationListChannel> SupabaseNotificationService::getUserNotifications(QString userId)
{
    try {
        fetchUserNotifications(userId);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error setting up notification stream"), e);
        throw;
    }
    return m_live.channel;
}

OwnedTask<void> SupabaseNotificationService::fetchUserNotifications(QString userId)
{
    // The service can be destroyed while the read is pending. QPointer then turns null, and it has
    // to be tested after the co_await before any member is touched.
    QPointer<SupabaseNotificationService> self(this);
    try {
        const QJsonArray rows = co_await m_client.from(QStringLiteral("notifications"))
                                    .select(QStringLiteral("*"))
                                    .eq(QStringLiteral("user_id"), userId)
                                    .order(QStringLiteral("created_at"), false)
                                    .limit(kKeptNotifications)
                                    .rows();
        if (!self)
            co_return;
        m_live.publish(m_live.convertAll(rows));
    } catch (const std::exception& e) {
        if (self)
            logError(QStringLiteral("Error fetching notifications"), e);
    }
}

// Sets no limit, so kKeptNotifications does not bound this list, and the rows go to the caller
// without being published on the channel.
OwnedTask<QList<AppNotification>> SupabaseNotificationService::getNotificationsByRelatedId(QString relatedId)
{
    try {
        const QJsonArray rows = co_await m_client.from(QStringLiteral("notifications"))
                                    .select(QStringLiteral("*"))
                                    .eq(QStringLiteral("related_id"), relatedId)
                                    .order(QStringLiteral("created_at"))
                                    .rows();
        co_return m_live.convertAll(rows);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting notifications by related_id"), e);
        throw AppException(QStringLiteral("Failed to get notifications by related_id: ") + Logger::errorText(e));
    }
}

// Entries of extra become columns of the row, except assigned_by, which is nested. For example,
// assigned_by "u1" and priority 2 give a priority column of 2 and a related_data object that holds
// assigned_by "u1".
OwnedTask<void> SupabaseNotificationService::addNotification(AppNotification notification, QJsonObject extra)
{
    try {
        QJsonObject row = toRow(notification);
        QJsonObject related;
        // insert replaces an existing key, so an entry of extra named like a column from toRow,
        // such as title, wins over the record's value.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            if (it.key() == QLatin1String("assigned_by"))
                related.insert(it.key(), it.value());
            else
                row.insert(it.key(), it.value());
        }
        if (!related.isEmpty())
            row.insert(QStringLiteral("related_data"), related);
        // Written after the loop, so an updated_at in extra cannot replace the current time.
        row.insert(QStringLiteral("updated_at"), DateTimeUtils::toUtcIso(QDateTime::currentDateTimeUtc()));
        co_await m_client.from(QStringLiteral("notifications")).insert(row).execute();
    } catch (const PostgrestException& e) {
        // the id taken already: this very notification, stored by a send
        // whose answer was lost (the sender reads none of its recipients'
        // rows, so it cannot ask the table to pass over it)
        if (e.code() == QLatin1String("23505") && e.message().contains(QLatin1String("notifications_pkey")))
            co_return;
        // Other database refusals end here, among them a unique violation (23505) on a constraint
        // other than the primary key. The caller gets the general sentence; the details stay in
        // the log.
        logError(QStringLiteral("Error adding notification"), e);
        throw AppException(QStringLiteral("Bildirim eklenirken bir hata oluştu"));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error adding notification"), e);
        // one that got no answer may stand: its sender checks it under the same id
        if (noAnswerSentence(e))
            throw;
        throw AppException(QStringLiteral("Bildirim eklenirken bir hata oluştu"));
    }
}

// Sends is_read alone, so no other column is overwritten with an older copy. The list in m_live is
// not edited here.
OwnedTask<void> SupabaseNotificationService::markAsRead(QString notificationId)
{
    try {
        const QJsonObject read{{QStringLiteral("is_read"), true}};
        co_await m_client.from(QStringLiteral("notifications"))
            .update(read)
            .eq(QStringLiteral("id"), notificationId)
            .execute();
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error marking notification as read"), e);
        throw AppException(QStringLiteral("Bildirim okundu olarak işaretlenirken bir hata oluştu"));
    }
}

OwnedTask<void> SupabaseNotificationService::markAllAsRead(QString userId)
{
    try {
        // The backend matches procedure arguments by name, so this key has to equal the parameter
        // name of mark_all_notifications_as_read.
        const QJsonObject arguments{{QStringLiteral("p_user_id"), userId}};
        co_await m_client.rpc(QStringLiteral("mark_all_notifications_as_read"), arguments);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error marking all notifications as read"), e);
        throw AppException(QStringLiteral("Tüm bildirimler okundu olarak işaretlenirken bir hata oluştu"));
    }
}

OwnedTask<void> SupabaseNotificationService::deleteNotification(QString notificationId)
{
    try {
        // The id filter is what confines the removal to one notification; without it the request
        // would address the whole table.
        co_await m_client.from(QStringLiteral("notifications"))
            .remove()
            .eq(QStringLiteral("id"), notificationId)
            .execute();
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error deleting notification"), e);
        throw AppException(QStringLiteral("Bildirim silinirken bir hata oluştu"));
    }
}
