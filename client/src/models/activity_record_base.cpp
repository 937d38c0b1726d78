#include "models/activity_record_base.h"

#include "utils/json_strict.h"

void ActivityRecordBase::readCommonFields(const QJsonObject& row)
{
    id = Json::requireText(row, "id");
    title = Json::textOr(row, "title", QString());
    message = Json::textOr(row, "message", QString());
    notificationType = Json::textOr(row, "notification_type", notificationType);
    entityType = Json::textOr(row, "entity_type", entityType);
    entityName = Json::textOr(row, "entity_name", QString());
    const QString created = Json::requireText(row, "created_at");
    createdAt = Json::parseIsoOrThrow(created, "created_at");
    Json::optionalText(row, "priority"); // read as text, not kept
}
