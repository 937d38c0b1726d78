#pragma once

#include "models/activity_record_base.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One row of the managers' recent-activity feed.
struct ManagerActivityItem : ActivityRecordBase {
    std::optional<QString> userName;

    // Raises Json::JsonTypeError / JsonFormatError; catches nothing itself.
    static ManagerActivityItem fromJson(const QJsonObject& row);

    // "5 dakika önce", "2 ay önce", ...
    QString getRelativeTime() const;
    QString getRelativeTime(const QDateTime& now) const;
};
