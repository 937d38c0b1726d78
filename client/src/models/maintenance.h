#pragma once

#include "enums/maintenance_status.h"
#include "models/checklist_item.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One visit of a technician to one elevator: a periodic maintenance or a repair.
// Built by name: Maintenance{.id = ..., .elevatorId = ..., .date = ..., ...}.
struct Maintenance {
    QString id;
    QString elevatorId;
    QDateTime date;
    MaintenanceStatus status = MaintenanceStatus::PENDING;
    std::optional<QString> description;
    QList<ChecklistItem> checklist;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    std::optional<QString> technicianId;
    std::optional<QString> technicianName;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> notes;
    std::optional<QString> nextMaintenanceNotes;
    QStringList photos; // media addresses
    std::optional<QDateTime> scheduledDate;
    std::optional<double> customerRating;
    bool isPeriodic = false;
    std::optional<int> maintenanceMonth;
    std::optional<int> maintenanceYear;
    // Plain {name, quantity, unit} maps as the running maintenance writes them
    // (ReplacedPart reads them).
    std::optional<QJsonArray> replacedParts;
    // The running maintenance's saved screen state, kept as it comes.
    std::optional<QJsonObject> currentChecklistState;
    std::optional<QJsonObject> pausedChecklistState;
    std::optional<QString> currentNotes;
    std::optional<QStringList> currentPhotos;
    std::optional<int> elapsedTimeSeconds;
    std::optional<QDateTime> lastPausedAt;
    std::optional<QString> buildingName;
    std::optional<QString> elevatorName;

    // A row with camelCase or snake_case keys, optionally joined with its
    // elevator (and the elevator's building) under "elevators".
    static Maintenance fromJson(const QJsonObject& row);
    // The 29 snake_case keys, nulls included.
    QJsonObject toJson() const;

    struct Changes {
        std::optional<QString> id;
        std::optional<MaintenanceStatus> status;
        std::optional<QString> description;
        std::optional<QList<ChecklistItem>> checklist;
        std::optional<QDateTime> startTime;
        std::optional<QString> technicianId;
        std::optional<QString> technicianName;
        std::optional<QDateTime> createdAt;
        std::optional<QDateTime> updatedAt;
        std::optional<QString> notes;
        std::optional<QString> nextMaintenanceNotes;
        std::optional<QStringList> photos;
        std::optional<QJsonArray> replacedParts;
        std::optional<int> elapsedTimeSeconds;
        std::optional<QDateTime> lastPausedAt;
    };
    // A change not given (or given as none) keeps the current value.
    Maintenance copyWith(const Changes& changes) const;
    QString toString() const;
};
