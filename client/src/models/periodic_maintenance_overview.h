#pragma once

#include "enums/off_season_fee_policy.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One elevator's line in the periodic-maintenance overview of a technician.
struct PeriodicMaintenanceOverview {
    QString elevatorId;
    QString elevatorName;
    QString buildingName;
    std::optional<QDateTime> lastMaintenanceDate;
    std::optional<QDateTime> nextGenerationDate; // when the next periodic maintenance is generated
    std::optional<int> lastCompletedMonth;
    std::optional<int> lastCompletedYear;
    bool maintenanceRequired = true; // still due in the current period
    bool isActive = true;
    std::optional<QList<int>> maintenanceMonths; // as the elevator's: none for every month
    std::optional<OffSeasonFeePolicy> offSeasonFeePolicy;
    std::optional<double> offSeasonDiscountedFee;

    static PeriodicMaintenanceOverview fromJson(const QJsonObject& row);
    QJsonObject toJson() const;
};
