/*
 * Stores notifications as rows and follows a stored row with a push, for single users and for the
 * start of a maintenance. Every send runs through storeAndPush: it fixes the id, creates the row
 * by way of CreateCheck and NotificationService, asks the preference service, and only then calls
 * sendPush. The order matters, since the push carries the id of a row that must already exist. A
 * failed step costs only what depends on it: without a row there is no push, while a failed push
 * leaves the row in place.
 */
#include "services/notification_helper_service.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/create_check.h"
#include "services/simplified_device_token_service.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "utils/uuid.h"

namespace {
const QString kHelperLog = QStringLiteral("NotificationHelperService - ");
const QString kStartedTitle = QStringLiteral("Bakım Başladı");
} // namespace

QCoro::Task<bool> NotificationPreferencesService::shouldSendNotification(QString notificationType, QString userId)
{
    try {
        const QJsonObject arguments{{QStringLiteral("p_user_id"), userId},
                                    {QStringLiteral("p_notification_type"), notificationType},
                                    {QStringLiteral("p_channel"), QStringLiteral("push")}};
        const QJsonValue answer = co_await m_client.rpc(QStringLiteral("should_send_notification"), arguments);
        // toBool() turns anything that is not a boolean into false, so a null answer would
        // silently suppress the push. Throwing sends it to the handler below and on to the default
        // of true.
        if (!answer.isBool())
            throw AppException(QStringLiteral("Unexpected answer of should_send_notification"));
        co_return answer.toBool();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("NotificationPreferencesService - Error checking if notification should be sent"),
                      e);
    }
    co_return true;
}

// Drops the Stored answer. A caller that has to know the outcome goes through
// sendCustomNotificationReporting instead.
QCoro::Task<void> NotificationHelperService::sendNotification(NewNotification notification)
{
    co_await storeAndPush(std::move(notification));
}

QCoro::Task<NotificationHelperService::Stored> NotificationHelperService::storeAndPush(NewNotification notification,
                                                                                       std::function<void()> onChecking)
{
    // The id is fixed before the first send. Left empty, createNotification would make a fresh
    // UUID on each call, and a repeated create would add a second row instead of meeting the
    // first.
    if (notification.id.isEmpty())
        notification.id = Uuid::v4();
    const QString id = notification.id;
    try {
        // named before the wait: GCC frees a temporary of a co_await's expression twice
        const std::function<QCoro::Task<void>()> create = [notifications = &m_notifications, notification] {
            // Each call copies the captured notification, so a repeat carries the same id and
            // content. The lambda is no coroutine itself; storeOnce takes its arguments by value,
            // so the running task does not depend on the captures.
            return storeOnce(notifications, notification);
        };
        co_await CreateCheck::send(create, onChecking);
    } catch (const CreateCheck::UnknownOutcome& e) {
        // perhaps stored: no push until it is known
        Logger::error(kHelperLog + QStringLiteral("Notification not known to be stored"), e);
        co_return Stored::unknown;
    } catch (const std::exception& e) {
        // no row, no push
        Logger::error(kHelperLog + QStringLiteral("Error sending notification"), e);
        co_return Stored::no;
    }
    const QString qualifiedType = notificationTypeQualifiedName(notification.type);
    const bool allowed = co_await m_preferences.shouldSendNotification(qualifiedType, notification.userId);
    // A refusal skips only the push: with the row stored and the answer false, the result is still
    // Stored::yes.
    if (allowed)
        co_await sendPush(notification, id);
    co_return Stored::yes;
}

// Static and with by-value parameters, so the coroutine frame owns all it needs across the wait.
// It also drops the returned id, which storeAndPush already holds, to fit the void task that the
// create function must return.
QCoro::Task<void> NotificationHelperService::storeOnce(NotificationService* notifications, NewNotification notification)
{
    co_await notifications->createNotification(std::move(notification));
}

QCoro::Task<NotificationHelperService::Stored>
NotificationHelperService::sendCustomNotificationReporting(NewNotification notification, std::function<void()> onChecking)
{
    // Copied first, because the notification is moved away on the next line and the log still
    // needs its user.
    const QString user = notification.userId;
    const Stored stored = co_await storeAndPush(std::move(notification), std::move(onChecking));
    if (stored == Stored::yes)
        Logger::info(kHelperLog + QStringLiteral("Custom notification sent to user: ") + user);
    co_return stored;
}

QCoro::Task<void> NotificationHelperService::sendPush(NewNotification notification, QString notificationId)
{
    try {
        // Calling an empty std::function throws, so find is tested first. An access without find
        // is treated like a registry that holds no sender, and falls through to the registration
        // below.
        SimplifiedDeviceTokenService* sender = m_pushSender.find ? m_pushSender.find() : nullptr;
        if (!sender) {
            Logger::error(kHelperLog + QStringLiteral("SimplifiedDeviceTokenService is not registered"));
            Logger::error(kHelperLog + QStringLiteral("Service registration failed, attempting manual registration"));
            Logger::info(kHelperLog + QStringLiteral("Attempting to register SimplifiedDeviceTokenService manually"));
            try {
                if (!m_pushSender.registerShared)
                    throw AppException(QStringLiteral("no push sender to register"));
                // Only the address is kept, so the registered object has to live at least until
                // the push call below has finished.
                sender = &m_pushSender.registerShared();
                Logger::info(kHelperLog + QStringLiteral("Manual registration successful"));
            } catch (const std::exception& e) {
                Logger::error(kHelperLog + QStringLiteral("Manual registration failed: ") + Logger::errorText(e));
                co_return;
            }
        }
        // related_id is present in every push: a notification without one sends JSON null rather
        // than leaving the key out.
        const QJsonObject data{
            {QStringLiteral("notification_type"), notificationTypeQualifiedName(notification.type)},
            {QStringLiteral("related_id"), notification.relatedId ? QJsonValue(*notification.relatedId) : QJsonValue()},
            {QStringLiteral("notification_id"), notificationId}};
        const bool sent =
            co_await sender->sendPushNotification(notification.userId, notification.title, notification.message, data);
        if (sent)
            Logger::info(kHelperLog + QStringLiteral("Push notification sent successfully to user: ") +
                         notification.userId);
        else
            Logger::warning(kHelperLog + QStringLiteral("Failed to send push notification to user: ") +
                            notification.userId);
    } catch (const std::exception& e) {
        Logger::error(kHelperLog + QStringLiteral("Error sending push notification: ") + Logger::errorText(e));
    }
}

QCoro::Task<void> NotificationHelperService::sendCustomNotification(NewNotification notification)
{
    try {
        // Passed as a copy, not moved, since userId is read again for the log after the wait.
        co_await sendNotification(notification);
        Logger::info(kHelperLog + QStringLiteral("Custom notification sent to user: ") + notification.userId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error sending custom notification"), e);
        throw;
    }
}

QCoro::Task<void> NotificationHelperService::notifyMaintenanceStarted(Maintenance maintenance, Elevator elevator,
                                                                      Building building)
{
    try {
        const QString relatedId = maintenance.id;
        // A failed lookup comes back as an empty list, the same as no earlier notices, so the
        // announcement then goes out rather than being held back.
        const QList<AppNotification> earlier = co_await m_notifications.getNotificationsByRelatedId(relatedId);
        // One maintenanceStarted row under this maintenance's id ends the whole run, whoever
        // received it; rows of other types do not count. This check has to come before the sends,
        // which create such rows themselves.
        for (const AppNotification& n : earlier)
            if (n.type == NotificationType::maintenanceStarted)
                co_return; // announced already
        if (building.manager) {
            const NewNotification toCustomer{.userId = building.manager->id,
                                             .title = kStartedTitle,
                                             .message = elevator.name + QStringLiteral(" asansörü bakımı başladı."),
                                             .type = NotificationType::maintenanceStarted,
                                             .category = QStringLiteral("maintenance"),
                                             .relatedId = relatedId};
            co_await sendNotification(toCustomer);
        }
        // The managers' text names the building as well: elevator A in building B gives "B
        // binasındaki A asansörü bakımı başladı."
        const QString toManagers = building.name + QStringLiteral(" binasındaki ") + elevator.name +
            QStringLiteral(" asansörü bakımı başladı.");
        co_await notifySystemManagers(toManagers, relatedId);
        Logger::info(QStringLiteral("Successfully sent maintenance start notifications for maintenance: ") + relatedId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error sending maintenance started notifications"), e);
    }
}

QCoro::Task<void> NotificationHelperService::notifySystemManagers(QString message, QString relatedId)
{
    QJsonArray managers;
    try {
        // No order is requested, so when more managers match than the limit of five, the backend
        // decides which ones are returned.
        managers = co_await m_client.from(QStringLiteral("profiles"))
                       .select(QStringLiteral("id"))
                       .eq(QStringLiteral("role"), QStringLiteral("manager"))
                       .eq(QStringLiteral("is_active"), true)
                       .limit(kMaxManagersNotified)
                       .rows();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error notifying system managers"), e);
        co_return;
    }
    if (managers.isEmpty()) {
        Logger::warning(kHelperLog + QStringLiteral("No system managers found to notify"));
        co_return;
    }
    // Each pass builds a notification without an id, so storeAndPush makes one per manager: three
    // managers get three rows that share relatedId. A failed store is handled inside storeAndPush,
    // so the loop goes on to the next manager.
    for (const QJsonValue& manager : managers) {
        const NewNotification toManager{.userId = manager.toObject().value(QLatin1String("id")).toString(),
                                        .title = kStartedTitle,
                                        .message = message,
                                        .type = NotificationType::maintenanceStarted,
                                        .category = QStringLiteral("maintenance"),
                                        .relatedId = relatedId,
                                        .priority = QStringLiteral("normal")};
        co_await sendNotification(toManager);
    }
    Logger::info(kHelperLog + QStringLiteral("Notifications sent to %1 system managers").arg(managers.size()));
}
