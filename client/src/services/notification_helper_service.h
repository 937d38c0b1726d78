#pragma once

#include "models/building.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "services/notification_service.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class BackendClient;
class SimplifiedDeviceTokenService;

// Asks the backend whether a push may go to a user.
class NotificationPreferencesService {
public:
    explicit NotificationPreferencesService(BackendClient& client) : m_client(client) {}

    // notificationType: the qualified form "NotificationType.<name>". Any
    // failure (an answer that is not a truth value included) counts as true.
    QCoro::Task<bool> shouldSendNotification(QString notificationType, QString userId);

private:
    BackendClient& m_client;
};

// Where the sender finds the push sender: the service registry's, and the
// registration of the shared one when the registry holds none.
struct PushSenderAccess {
    std::function<SimplifiedDeviceTokenService*()> find;
    std::function<SimplifiedDeviceTokenService&()> registerShared; // may throw
};

// Sends one notification to one user: the row first, then, when the push
// preference allows, a push through the backend. Nothing here fails to its
// callers: every failure ends in a log line.
class NotificationHelperService {
public:
    NotificationHelperService(NotificationService& notifications, NotificationPreferencesService& preferences,
                              BackendClient& client, PushSenderAccess pushSender)
        : m_notifications(notifications),
          m_preferences(preferences),
          m_client(client),
          m_pushSender(std::move(pushSender))
    {
    }

    static constexpr int kMaxManagersNotified = 5;

    // The building's manager, then up to five active managers, one after the other.
    QCoro::Task<void> notifyMaintenanceStarted(Maintenance maintenance, Elevator elevator, Building building);
    QCoro::Task<void> sendCustomNotification(NewNotification notification);
    // Whether a notification was stored for its user (a push that fails
    // afterwards does not count); unknown: neither its send nor the check
    // sent after a lost answer got an answer.
    enum class Stored { yes, no, unknown };
    // As sendCustomNotification, answering whether the notification was
    // stored. A notification whose answer was lost is sent once more under
    // its id (give it one) to check it, and onChecking is called first.
    QCoro::Task<Stored> sendCustomNotificationReporting(NewNotification notification,
                                                        std::function<void()> onChecking = {});

private:
    QCoro::Task<void> sendNotification(NewNotification notification);
    QCoro::Task<Stored> storeAndPush(NewNotification notification, std::function<void()> onChecking = {});
    QCoro::Task<void> sendPush(NewNotification notification, QString notificationId);
    static QCoro::Task<void> storeOnce(NotificationService* notifications, NewNotification notification);
    QCoro::Task<void> notifySystemManagers(QString message, QString relatedId);

    NotificationService& m_notifications;
    NotificationPreferencesService& m_preferences;
    BackendClient& m_client;
    PushSenderAccess m_pushSender;
};
