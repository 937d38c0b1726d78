#include "models/app_notification.h"

#include "utils/date_time_utils.h"
#include "utils/json_utils.h"

QJsonObject AppNotification::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), notificationTypeName(type)},
        {QStringLiteral("title"), title},
        {QStringLiteral("message"), message},
        {QStringLiteral("isRead"), isRead},
        {QStringLiteral("createdAt"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("relatedId"), Json::orNull(relatedId)},
        {QStringLiteral("userId"), userId},
    };
}

QString AppNotification::toString() const
{
    return QStringLiteral("AppNotification(id: %1, type: %2, title: %3, isRead: %4)")
        .arg(id, notificationTypeName(type), title, isRead ? QStringLiteral("true") : QStringLiteral("false"));
}
