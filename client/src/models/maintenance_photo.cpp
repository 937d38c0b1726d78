/*
 * Writes a completion photo as a row for the photo table, making sure first that both ids suit it.
 * A bad photo id is replaced, but a bad maintenance id stops the writing.
 */
#include "models/maintenance_photo.h"

#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/json_utils.h"
#include "utils/uuid.h"

namespace {

QString maintenancePhotoRowId(const QString& id)
{
    if (id.size() == 36 && id.contains(QLatin1Char('-')))
        return id;
    // The new id goes only into the row, not back into the photo, so two toJson calls on a photo
    // whose id has no standard form give two different row ids.
    return Uuid::standardForm(id).value_or(Uuid::v4());
}

} // namespace

QJsonObject MaintenancePhoto::toJson() const
{
    const auto maintenance = Uuid::standardForm(maintenanceId);
    if (!maintenance)
        throw AppException(QStringLiteral("Invalid maintenance id for a maintenance photo: ") + maintenanceId);
    // The checklist item and the uploader are always null, as the struct has no fields for them.
    return QJsonObject{
        {QStringLiteral("id"), maintenancePhotoRowId(id)},
        {QStringLiteral("maintenance_id"), *maintenance},
        {QStringLiteral("checklist_item_id"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("photo_url"), photoUrl},
        {QStringLiteral("uploaded_by"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("uploaded_at"), DateTimeUtils::toIso(uploadedAt)},
        {QStringLiteral("description"), Json::orNull(description)},
        {QStringLiteral("component_type"), Json::orNull(componentType)},
    };
}

QString MaintenancePhoto::toString() const
{
    return QStringLiteral("MaintenancePhoto{id: %1, maintenanceId: %2, componentType: %3}")
        .arg(id, maintenanceId, componentType.value_or(QStringLiteral("null")));
}
