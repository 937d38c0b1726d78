#pragma once

#include <QList>
#include <QString>

#include <optional>

// Kind of an in-app notification row. The row stores the value's name exactly
// ("maintenanceStarted"); push data and the sending procedure use the
// qualified form "NotificationType.maintenanceStarted".
enum class NotificationType {
    issueStatusChanged,
    maintenanceReminder,
    periodicControlReminder,
    issueApproved,
    issueRejected,
    maintenanceCompleted,
    maintenanceStarted,
    newIssueAssigned,
    other,
    buildingAdded,
    buildingRemoved,
    coordinateUpdated,
    customerCreated,
    customerUpdated,
    technicianAssigned,
    technicianCreated,
    maintenanceScheduled,
    maintenanceRescheduled,
    maintenanceCancelled,
    systemUpdate,
    documentExpiration,
    contractCreated,
    contractUpdated,
    contractExpiring,
    contractRenewed,
    contractExpired,
    contractExpiringSoon,
};

// All values in declaration order.
const QList<NotificationType>& allNotificationTypes();
// The wire form: the value's bare name.
QString notificationTypeName(NotificationType type);
// "NotificationType." followed by the name.
QString notificationTypeQualifiedName(NotificationType type);
// Exact, case-sensitive match of a bare name; none for any other text.
std::optional<NotificationType> notificationTypeFromName(const QString& name);
