#pragma once

#include "models/activity_record_base.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The user who caused a notification or feed activity.
struct UserInfo {
    QString id;
    QString name = QStringLiteral("Bilinmeyen Kullanıcı");
    QString email;

    // A present name or email that is not text is a type error; id of any kind becomes text.
    static UserInfo fromJson(const QJsonObject& row);
};

// The detail of one notification or activity as the manager operations return it.
struct NotificationDetail : ActivityRecordBase {
    std::optional<QString> entityId;
    std::optional<QJsonObject> relatedData;
    std::optional<UserInfo> userInfo;

    // Raises Json::JsonTypeError / JsonFormatError; catches nothing itself.
    static NotificationDetail fromJson(const QJsonObject& row);
};
