/*
 * Builds a notification's detail and the user embedded in it from a JSON row.
 */
#include "models/notification_detail.h"

#include "utils/json_strict.h"
#include "utils/json_utils.h"

UserInfo UserInfo::fromJson(const QJsonObject& row)
{
    UserInfo info;
    info.id = Json::text(Json::pick(row, {"id"}), QString());
    // The fallback is the member's own default, so the placeholder name is defined only in the
    // header.
    info.name = Json::textOr(row, "name", info.name);
    info.email = Json::textOr(row, "email", QString());
    return info;
}

NotificationDetail NotificationDetail::fromJson(const QJsonObject& row)
{
    NotificationDetail d;
    // Fills the members inherited from ActivityRecordBase; the lines below add only this type's
    // own.
    d.readCommonFields(row);
    d.entityId = Json::optionalText(row, "entity_id");
    d.relatedData = Json::optionalObject(row, "related_data");
    if (const auto user = Json::optionalObject(row, "user_info"))
        d.userInfo = UserInfo::fromJson(*user);
    return d;
}
