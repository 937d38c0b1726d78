#pragma once

#include "enums/media_type.h"
#include "utils/firm_time.h"
#include "utils/uuid.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A photo or video attached to a maintenance or to an issue. Built by name:
// MaintenanceMedia{.entityId = ..., .photoUrl = ..., .mediaType = MediaType::video}.
// Two media are equal when their ids are.
struct MaintenanceMedia {
    QString id = Uuid::v4();
    QString entityId; // the maintenance's or the issue's id
    std::optional<QString> checklistItemId;
    QString photoUrl;
    MediaType mediaType = MediaType::photo;
    std::optional<qint64> fileSize; // bytes
    std::optional<qint64> durationSeconds;
    std::optional<QString> uploadedBy;
    QDateTime uploadedAt = FirmTime::now();
    std::optional<QString> description;
    std::optional<QString> componentType;
    bool isForIssue = false;

    // A media row; entityId from maintenance_id, else issue_id; an issue's
    // medium whenever issue_id is given.
    static MaintenanceMedia fromJson(const QJsonObject& row);
    QJsonObject toJson() const;

    // "mm:ss" of a video (minutes not capped); empty for a photo or no duration.
    QString formattedDuration() const;
    // "1.5 MB", "512.0 KB" or "Bilinmeyen boyut".
    QString formattedFileSize() const;
    QString toString() const;

    bool operator==(const MaintenanceMedia& other) const { return id == other.id; }
};
