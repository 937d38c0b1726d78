/*
 * Converts notification types to and from their names by walking a single table. The list of all
 * types and both directions of the conversion read the same rows, so they cannot disagree with
 * each other. The table is separate from the enumeration and has to be kept in step with it by
 * hand.
 */
#include "enums/notification_type.h"

namespace {
struct NotificationTypeName {
    NotificationType type;
    const char* name;
};

// Rows stand in the order of the enumeration's declaration, which allNotificationTypes() passes on
// as it is. A type added without a row would be missing from that list and would be written as
// "other".
constexpr NotificationTypeName notificationTypeNames[] = {
    {NotificationType::issueStatusChanged, "issueStatusChanged"},
    {NotificationType::maintenanceReminder, "maintenanceReminder"},
    {NotificationType::periodicControlReminder, "periodicControlReminder"},
    {NotificationType::issueApproved, "issueApproved"},
    {NotificationType::issueRejected, "issueRejected"},
    {NotificationType::maintenanceCompleted, "maintenanceCompleted"},
    {NotificationType::maintenanceStarted, "maintenanceStarted"},
    {NotificationType::newIssueAssigned, "newIssueAssigned"},
    {NotificationType::other, "other"},
    {NotificationType::buildingAdded, "buildingAdded"},
    {NotificationType::buildingRemoved, "buildingRemoved"},
    {NotificationType::coordinateUpdated, "coordinateUpdated"},
    {NotificationType::customerCreated, "customerCreated"},
    {NotificationType::customerUpdated, "customerUpdated"},
    {NotificationType::technicianAssigned, "technicianAssigned"},
    {NotificationType::technicianCreated, "technicianCreated"},
    {NotificationType::maintenanceScheduled, "maintenanceScheduled"},
    {NotificationType::maintenanceRescheduled, "maintenanceRescheduled"},
    {NotificationType::maintenanceCancelled, "maintenanceCancelled"},
    {NotificationType::systemUpdate, "systemUpdate"},
    {NotificationType::documentExpiration, "documentExpiration"},
    {NotificationType::contractCreated, "contractCreated"},
    {NotificationType::contractUpdated, "contractUpdated"},
    {NotificationType::contractExpiring, "contractExpiring"},
    {NotificationType::contractRenewed, "contractRenewed"},
    {NotificationType::contractExpired, "contractExpired"},
    {NotificationType::contractExpiringSoon, "contractExpiringSoon"},
};
} // namespace

const QList<NotificationType>& allNotificationTypes()
{
    // Built once, on the first call; later calls return the same list, so the reference stays
    // valid while the program runs.
    static const QList<NotificationType> all = [] {
        QList<NotificationType> list;
        for (const auto& entry : notificationTypeNames)
            list.append(entry.type);
        return list;
    }();
    return all;
}

QString notificationTypeName(NotificationType type)
{
    for (const auto& entry : notificationTypeNames)
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    // A value without a row is written as "other", so reading it back gives
    // NotificationType::other instead of the original value.
    return QStringLiteral("other");
}

QString notificationTypeQualifiedName(NotificationType type)
{
    return QStringLiteral("NotificationType.") + notificationTypeName(type);
}

std::optional<NotificationType> notificationTypeFromName(const QString& name)
{
    // Only bare names match: "maintenanceStarted" is found, while
    // "NotificationType.maintenanceStarted" gives nullopt, so a caller holding the qualified form
    // must cut the prefix first.
    for (const auto& entry : notificationTypeNames)
        if (name == QLatin1String(entry.name))
            return entry.type;
    return std::nullopt;
}
