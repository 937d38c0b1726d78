#pragma once

#include "enums/notification_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One row of the signed-in user's notifications. Built by the notification
// service from a row; its map form uses camelCase keys, unlike the row.
struct AppNotification {
    QString id;
    NotificationType type = NotificationType::other;
    QString title;
    QString message;
    bool isRead = false;
    QDateTime createdAt;
    std::optional<QString> relatedId;
    QString userId; // the recipient

    QJsonObject toJson() const;
    QString toString() const;
};
