#pragma once

#include "models/periodic_maintenance_config.h"
#include "services/core/base_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Periodic-maintenance configurations of elevators (one per elevator), the
// monthly "is it due" decision and the month's completion figures.
class IPeriodicMaintenanceService : public BaseService {
public:
    // Newest first; throws on failure.
    virtual QCoro::Task<QList<PeriodicMaintenanceConfig>> getConfigurations() = 0;
    // None when there is none or it cannot be read; never throws.
    virtual QCoro::Task<std::optional<PeriodicMaintenanceConfig>> getElevatorConfiguration(QString elevatorId) = 0;
    // Creates the configuration when there is none; throws on failure.
    virtual QCoro::Task<void> setupPeriodicMaintenanceForElevator(QString elevatorId) = 0;
    // True whenever something fails: a failed check never stops a technician.
    virtual QCoro::Task<bool> isPeriodicMaintenanceRequiredForMonth(QString elevatorId, int month, int year) = 0;
    // {totalElevators, completedMaintenances, completionRate}; never throws.
    virtual QCoro::Task<QJsonObject> getPeriodicMaintenanceStats(int month, int year) = 0;
    virtual QCoro::Task<QJsonObject> getCurrentMonthPeriodicMaintenanceStats() = 0;
    // 0 on failure.
    virtual QCoro::Task<int> getActiveConfigurationsCount() = 0;
};
