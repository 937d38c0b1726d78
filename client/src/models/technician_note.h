#pragma once

#include "enums/technician_note_enums.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// A technician's note, agenda item or reminder: one row of technician_notes.
// Note times are instants, written with their offset.
struct TechnicianNote {
    QString id;
    QString technicianId;
    QString title;
    std::optional<QString> content;
    TechnicianNoteType noteType = TechnicianNoteType::personal;
    TechnicianNotePriority priority = TechnicianNotePriority::medium;
    TechnicianNoteCategory category = TechnicianNoteCategory::general;
    std::optional<QString> buildingId;
    std::optional<QString> elevatorId;
    std::optional<QString> maintenanceId;
    std::optional<QString> issueId;
    bool isCompleted = false;
    std::optional<QDateTime> reminderDateTime;
    std::optional<QDateTime> dueDate;
    bool addToAgenda = false;
    std::optional<QDateTime> scheduledDate;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    bool isAllDay = false;
    bool isRecurring = false;
    std::optional<QJsonObject> recurringPattern;
    std::optional<qint64> durationMinutes;
    AgendaStatus agendaStatus = AgendaStatus::scheduled;
    std::optional<QJsonObject> notificationSettings;
    QJsonArray photoValues; // as the row gave them; see photos()
    std::optional<QJsonObject> relatedBuildingInfo;
    std::optional<QJsonObject> relatedElevatorInfo;
    std::optional<QJsonObject> relatedCustomerInfo;
    std::optional<QJsonObject> relatedMaintenanceInfo;
    std::optional<QJsonObject> relatedIssueInfo;
    QString createdBy;
    std::optional<QString> assignedBy;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> completedAt;

    // Logs the failing row (without secrets) and raises again on any error.
    static TechnicianNote fromJson(const QJsonObject& row);
    // The 35 snake_case keys of the row.
    QJsonObject toJson() const;
    // A held note time in the wire convention (null when none).
    static QJsonValue noteTimeToJson(const std::optional<QDateTime>& time);

    // Photo addresses; an element that is not a text raises Json::JsonTypeError here.
    QStringList photos() const;

    // Only content and update time change.
    TechnicianNote copyWith(const std::optional<QString>& newContent, const QDateTime& newUpdatedAt) const;
    QString toString() const;
};
