#pragma once

#include "enums/issue_severity.h"
#include "enums/issue_status.h"
#include "enums/payment_status.h"
#include "models/checklist_item.h"
#include "models/issue_part.h"
#include "utils/firm_time.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A fault of one elevator with its parts, media, costs and approval: one row
// of the issues table. Built by name: Issue{.title = ..., .elevatorId = ...}.
struct Issue {
    std::optional<QString> id; // none until saved
    QString elevatorId;
    QString buildingName;
    QString title;
    QString description;
    std::optional<QString> technicianId;
    std::optional<QString> technicianName;
    bool isUrgent = false;
    QDateTime reportTime = FirmTime::now();
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    std::optional<QDateTime> resolvedTime;
    std::optional<QString> category; // fault category
    std::optional<int> estimatedTime; // hours
    std::optional<QString> resolution; // resolution notes
    std::optional<double> laborCost;
    std::optional<double> partsCost;
    std::optional<double> storedTotalCost;
    std::optional<QString> replacedPartsNotes;
    std::optional<PaymentStatus> paymentStatus;
    std::optional<QString> managerRemarks;
    std::optional<QList<IssuePart>> parts;
    std::optional<QString> detectedDuringMaintenanceId;
    std::optional<IssueSeverity> severity;
    std::optional<QStringList> images; // media addresses
    IssueStatus status = IssueStatus::faulty;
    bool isArchived = false;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> detectedBy;
    std::optional<QString> buildingManagerId;
    std::optional<QList<ChecklistItem>> checklistItems;
    // The technician's saved resolution screen state, kept as it comes.
    std::optional<QJsonObject> currentChecklistState;
    std::optional<QJsonObject> pausedChecklistState;
    std::optional<QString> currentNotes;
    std::optional<QStringList> currentPhotos;
    std::optional<int> elapsedTimeSeconds;
    std::optional<QDateTime> lastPausedAt;
    std::optional<bool> isManagerApproved;
    std::optional<QDateTime> managerApprovalDate;
    // From the joined elevator and building, for display only; never written.
    std::optional<QString> elevatorAddress;
    std::optional<QString> elevatorDistrict;
    std::optional<QString> elevatorSerialNumber;

    // snake_case keys first, camelCase second. Parts, images, costs, the
    // checklist and the status never fail the row; a value of the wrong kind
    // elsewhere does (after three lines on the log).
    static Issue fromJson(const QJsonObject& row);
    // The issue row, snake_case, without null values. An urgent issue is
    // written with severity "high".
    QJsonObject toJson() const;

    // The stored parts cost when above 0, else the sum of the parts when above 0, else 0.
    double derivePartsCost() const;
    // The stored total when there is one, else parts cost plus labour.
    double totalCost() const;
    // The category every page and card shows ("Kategori", "Tür:"): the stored fault category, else the one
    // a title "Arıza: <building> - <category>" names (the text between its
    // first and second "-", trimmed), else "Belirtilmemiş".
    QString shownCategory() const;

    struct Changes {
        std::optional<QString> id;
        std::optional<QString> buildingName;
        std::optional<QString> technicianName;
        std::optional<QDateTime> startTime;
        std::optional<IssueStatus> status;
        std::optional<QDateTime> createdAt;
        std::optional<QDateTime> updatedAt;
        std::optional<QString> detectedBy;
    };
    Issue copyWith(const Changes& changes) const;
    QString toString() const;
};
