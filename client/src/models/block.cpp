#include "models/block.h"

#include "utils/date_time_utils.h"
#include "utils/json_utils.h"

QJsonObject Block::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("buildingId"), buildingId},
        {QStringLiteral("description"), description},
        {QStringLiteral("includeInMaintenance"), includeInMaintenance},
        {QStringLiteral("elevatorIds"), Json::array(elevatorIds)},
        {QStringLiteral("createdAt"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updatedAt"), DateTimeUtils::toIso(updatedAt)},
    };
}
