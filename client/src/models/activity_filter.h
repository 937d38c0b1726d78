#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Filter state of the activity feed.
struct ActivityFilter {
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QString> notificationType;
    std::optional<QString> entityType;
    std::optional<QString> searchTerm;
    std::optional<QString> technicianId;
    QString sortOrder = QStringLiteral("desc");

    // Named, optional arguments of copyWith. searchTerm distinguishes "not
    // given" (outer none) from "given as none" (inner none), which removes it.
    struct Changes {
        std::optional<QDateTime> startDate;
        std::optional<QDateTime> endDate;
        std::optional<QString> notificationType;
        std::optional<QString> entityType;
        std::optional<std::optional<QString>> searchTerm;
        bool clearNotificationType = false;
        bool clearEntityType = false;
    };

    ActivityFilter copyWith(const Changes& changes) const;
    bool isFilterApplied() const;
};
