#include "models/activity_filter.h"

ActivityFilter ActivityFilter::copyWith(const Changes& changes) const
{
    ActivityFilter copy;
    copy.startDate = changes.startDate ? changes.startDate : startDate;
    copy.endDate = changes.endDate ? changes.endDate : endDate;
    if (!changes.clearNotificationType)
        copy.notificationType = changes.notificationType ? changes.notificationType : notificationType;
    if (!changes.clearEntityType)
        copy.entityType = changes.entityType ? changes.entityType : entityType;
    copy.searchTerm = changes.searchTerm ? *changes.searchTerm : searchTerm;
    copy.technicianId = technicianId;
    return copy;
}

bool ActivityFilter::isFilterApplied() const
{
    const auto filled = [](const std::optional<QString>& text) { return text && !text->isEmpty(); };
    return startDate || endDate || filled(notificationType) || filled(entityType) || filled(searchTerm) ||
           filled(technicianId);
}
