#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A row of periodic_maintenance_configs: whether an elevator takes part in
// periodic maintenance and which month was last completed.
struct PeriodicMaintenanceConfig {
    struct Options {
        std::optional<QString> id;          // default: a new random UUID
        std::optional<QDateTime> createdAt; // default: now
        std::optional<QDateTime> updatedAt; // default: now
        std::optional<int> lastCompletedMonth;
        std::optional<int> lastCompletedYear;
    };
    PeriodicMaintenanceConfig(QString elevatorId, bool isActive);
    PeriodicMaintenanceConfig(QString elevatorId, bool isActive, Options options);

    QString id;
    QString elevatorId;
    bool isActive;
    std::optional<int> lastCompletedMonth; // 1 to 12
    std::optional<int> lastCompletedYear;
    QDateTime createdAt;
    QDateTime updatedAt;

    // elevator_id must be a text and is_active a boolean.
    static PeriodicMaintenanceConfig fromJson(const QJsonObject& row);
    QJsonObject toJson() const;
};
