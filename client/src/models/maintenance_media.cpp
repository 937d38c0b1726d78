/*
 * Converts a photo or video of a maintenance or an issue between its JSON row and a struct, and
 * formats its length and size for display. One entityId serves both owners, and isForIssue decides
 * under which key toJson writes it.
 */
#include "models/maintenance_media.h"

#include "utils/date_time_utils.h"
#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

MaintenanceMedia MaintenanceMedia::fromJson(const QJsonObject& row)
{
    MaintenanceMedia m;
    m.id = Json::requireText(row, "id");
    m.entityId = Json::requireText(row, JsonRead::firstKey(row, {"maintenance_id", "issue_id"}));
    m.checklistItemId = Json::optionalText(row, "checklist_item_id");
    m.photoUrl = Json::requireText(row, "photo_url");
    // A row without a media type is read as if it said "image"; the default goes through the same
    // conversion as a given value.
    m.mediaType = mediaTypeFromString(Json::textOr(row, "media_type", QStringLiteral("image")));
    m.fileSize = Json::optionalInteger(row, "file_size");
    m.durationSeconds = Json::optionalInteger(row, "duration_seconds");
    m.uploadedBy = Json::optionalText(row, "uploaded_by");
    m.uploadedAt = Json::requireIsoDateTime(row, "uploaded_at");
    m.description = Json::optionalText(row, "description");
    m.componentType = Json::optionalText(row, "component_type");
    m.isForIssue = Json::given(row, "issue_id");
    return m;
}

QJsonObject MaintenanceMedia::toJson() const
{
    // These five entries are always written. The optional ones below are left out when empty, not
    // written as null.
    QJsonObject map{
        {QStringLiteral("id"), id},
        {QStringLiteral("photo_url"), photoUrl},
        {QStringLiteral("media_type"), toWire(mediaType)},
        {QStringLiteral("uploaded_at"), DateTimeUtils::toIso(uploadedAt)},
        {isForIssue ? QStringLiteral("issue_id") : QStringLiteral("maintenance_id"), entityId},
    };
    // The checklist item belongs to a maintenance, so it is not written for an issue's medium even
    // when it is set.
    if (!isForIssue && checklistItemId)
        map.insert(QStringLiteral("checklist_item_id"), *checklistItemId);
    if (fileSize)
        map.insert(QStringLiteral("file_size"), *fileSize);
    if (durationSeconds)
        map.insert(QStringLiteral("duration_seconds"), *durationSeconds);
    if (uploadedBy)
        map.insert(QStringLiteral("uploaded_by"), *uploadedBy);
    if (description)
        map.insert(QStringLiteral("description"), *description);
    if (componentType)
        map.insert(QStringLiteral("component_type"), *componentType);
    return map;
}

QString MaintenanceMedia::formattedDuration() const
{
    // A photo gives an empty text even if a duration is stored for it.
    if (!durationSeconds || mediaType != MediaType::video)
        return {};
    // 125 seconds give 2 and 5, shown as "02:05". There is no hours part, so 3725 seconds give
    // "62:05".
    const qint64 minutes = *durationSeconds / 60;
    const qint64 seconds = *durationSeconds % 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

QString MaintenanceMedia::formattedFileSize() const
{
    if (!fileSize)
        return QStringLiteral("Bilinmeyen boyut");
    const double megabytes = double(*fileSize) / 1048576.0;
    // The unit is chosen before rounding: 1572864 bytes give "1.5 MB" and 524288 give "512.0 KB",
    // while one byte short of a megabyte still shows as "1024.0 KB".
    if (megabytes >= 1)
        return QString::number(megabytes, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(*fileSize) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

QString MaintenanceMedia::toString() const
{
    return QStringLiteral("MaintenanceMedia{id: %1, entityId: %2, mediaType: %3, isForIssue: %4}")
        .arg(id, entityId, enumTextForm(mediaType), isForIssue ? QStringLiteral("true") : QStringLiteral("false"));
}
