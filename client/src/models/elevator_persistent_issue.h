#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A checklist problem that keeps recurring on an elevator across maintenances.
struct ElevatorPersistentIssue {
    QString id;
    QString elevatorId;
    QString checklistItemTitle; // the checklist item that keeps failing
    QDateTime firstDetectedAt;
    QDateTime lastDetectedAt;
    int detectionCount = 0; // maintenances that found it
    bool isActive = true;   // still open
    std::optional<QString> createdBy;
    std::optional<QDateTime> resolvedAt;
    std::optional<QString> resolvedBy;
    std::optional<QString> resolutionNotes;
    QDateTime createdAt;
    QDateTime updatedAt;

    // snake_case keys.
    QJsonObject toJson() const;
    QString toString() const;
};
