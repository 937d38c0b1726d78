/*
 * Builds gallery photos from required and optional parts, reads them from rows in either key
 * style, and writes them back in snake_case. All construction ends in the constructor taking
 * Options, which fills in the id and timestamps left open; fromJson only collects values and hands
 * them over, so both routes share the same defaults.
 */
#include "models/elevator_photo.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/uuid.h"

ElevatorPhoto::ElevatorPhoto(QString elevatorId, QString photoUrl)
    : ElevatorPhoto(std::move(elevatorId), std::move(photoUrl), Options{})
{
}

// Inside the parentheses, elevatorId and photoUrl mean the parameters, not the members of the same
// name. The three default timestamps come from separate clock readings, so they can differ
// slightly; pass them explicitly where they must match.
ElevatorPhoto::ElevatorPhoto(QString elevatorId, QString photoUrl, Options o)
    : id(o.id.value_or(Uuid::v4()))
    , elevatorId(std::move(elevatorId))
    , photoUrl(std::move(photoUrl))
    , description(std::move(o.description))
    , photoOrder(o.photoOrder)
    , fileSize(o.fileSize)
    , uploadedBy(std::move(o.uploadedBy))
    , uploadedByName(std::move(o.uploadedByName))
    , uploadedAt(o.uploadedAt.value_or(FirmTime::now()))
    , deletedAt(o.deletedAt)
    , deletedBy(std::move(o.deletedBy))
    , createdAt(o.createdAt.value_or(FirmTime::now()))
    , updatedAt(o.updatedAt.value_or(FirmTime::now()))
{
}

ElevatorPhoto ElevatorPhoto::fromJson(const QJsonObject& row)
{
    using JsonRead::firstKey;
    Options o;
    // A row without an id gets a new random one on construction, so reading that row twice gives
    // two photos that do not compare equal.
    o.id = Json::optionalText(row, "id");
    // Both required texts are read before any photo is constructed, so an exception here leaves no
    // half-filled object.
    const QString elevatorId = Json::requireText(row, firstKey(row, {"elevator_id", "elevatorId"}));
    const QString photoUrl = Json::requireText(row, firstKey(row, {"photo_url", "photoUrl"}));
    o.description = Json::optionalText(row, "description");
    // A missing order becomes 1, the same default as in Options. The value is narrowed to int.
    o.photoOrder = int(Json::optionalInteger(row, firstKey(row, {"photo_order", "photoOrder"})).value_or(1));
    o.fileSize = Json::optionalInteger(row, firstKey(row, {"file_size", "fileSize"}));
    o.uploadedBy = Json::optionalText(row, firstKey(row, {"uploaded_by", "uploadedBy"}));
    o.uploadedByName = Json::optionalText(row, firstKey(row, {"uploaded_by_name", "uploadedByName"}));
    o.uploadedAt = Json::optionalIsoDateTime(row, firstKey(row, {"uploaded_at", "uploadedAt"}));
    o.deletedAt = Json::optionalIsoDateTime(row, firstKey(row, {"deleted_at", "deletedAt"}));
    o.deletedBy = Json::optionalText(row, firstKey(row, {"deleted_by", "deletedBy"}));
    o.createdAt = Json::optionalIsoDateTime(row, firstKey(row, {"created_at", "createdAt"}));
    o.updatedAt = Json::optionalIsoDateTime(row, firstKey(row, {"updated_at", "updatedAt"}));
    return ElevatorPhoto(elevatorId, photoUrl, std::move(o));
}

// An unknown file size is written as null, not 0. A photo removed from the gallery is written like
// any other, with deleted_at filled in.
QJsonObject ElevatorPhoto::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("elevator_id"), elevatorId},
        {QStringLiteral("photo_url"), photoUrl},
        {QStringLiteral("description"), Json::orNull(description)},
        {QStringLiteral("photo_order"), photoOrder},
        {QStringLiteral("file_size"), Json::orNull(fileSize)},
        {QStringLiteral("uploaded_by"), Json::orNull(uploadedBy)},
        {QStringLiteral("uploaded_at"), DateTimeUtils::toIso(uploadedAt)},
        {QStringLiteral("deleted_at"), Json::orNull(deletedAt)},
        {QStringLiteral("deleted_by"), Json::orNull(deletedBy)},
        {QStringLiteral("created_at"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updated_at"), DateTimeUtils::toIso(updatedAt)},
    };
}

// A missing description prints as the word null, so it looks the same as a description holding
// that word.
QString ElevatorPhoto::toString() const
{
    return QStringLiteral("ElevatorPhoto{id: %1, elevatorId: %2, description: %3, uploadedAt: %4}")
        .arg(id, elevatorId, description.value_or(QStringLiteral("null")), DateTimeUtils::toIso(uploadedAt));
}
