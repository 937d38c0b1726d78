/*
 * Turns a recurring checklist problem into a snake_case JSON row and into a one-line text.
 */
#include "models/elevator_persistent_issue.h"

#include "utils/date_time_utils.h"
#include "utils/json_utils.h"

// Unset optional fields still appear, as nulls, so an unresolved issue has the same keys as a
// resolved one. The four plain timestamps start out as invalid QDateTime values, so whoever fills
// the struct must set them before writing.
QJsonObject ElevatorPersistentIssue::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("elevator_id"), elevatorId},
        {QStringLiteral("checklist_item_title"), checklistItemTitle},
        {QStringLiteral("first_detected_at"), DateTimeUtils::toIso(firstDetectedAt)},
        {QStringLiteral("last_detected_at"), DateTimeUtils::toIso(lastDetectedAt)},
        {QStringLiteral("detection_count"), detectionCount},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("created_by"), Json::orNull(createdBy)},
        {QStringLiteral("resolved_at"), Json::orNull(resolvedAt)},
        {QStringLiteral("resolved_by"), Json::orNull(resolvedBy)},
        {QStringLiteral("resolution_notes"), Json::orNull(resolutionNotes)},
        {QStringLiteral("created_at"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updated_at"), DateTimeUtils::toIso(updatedAt)},
    };
}

// All texts go into a single arg call, which substitutes in one pass, so a title that itself
// contains "%4" is not expanded.
QString ElevatorPersistentIssue::toString() const
{
    return QStringLiteral("ElevatorPersistentIssue(id: %1, elevatorId: %2, title: %3, detectionCount: %4, isActive: %5)")
        .arg(id, elevatorId, checklistItemTitle, QString::number(detectionCount),
             isActive ? QStringLiteral("true") : QStringLiteral("false"));
}
