#pragma once

#include "constants/notification_types.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The fields that feed activities and notification details share: both are
// rows of the manager operations.
struct ActivityRecordBase {
    QString id;
    QString title;
    QString message;
    QString notificationType = QStringLiteral("unknown");
    QString entityType = QStringLiteral("unknown");
    QString entityName;
    QDateTime createdAt;

    QString getIcon() const { return NotificationTypes::getIconForType(notificationType); }
    NotificationTypes::Argb getColor() const { return NotificationTypes::getColorForType(notificationType); }

protected:
    // id and created_at are required texts, the others texts when given.
    void readCommonFields(const QJsonObject& row);
};
