#pragma once

#include "models/periodic_maintenance_overview.h"
#include "services/interfaces/i_periodic_maintenance_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class EdgeFunctionService;

// The periodic-maintenance facade: setup with a fresh read afterwards, and
// the monthly check for the current month.
class PeriodicMaintenanceService : public BaseService {
public:
    explicit PeriodicMaintenanceService(IPeriodicMaintenanceService& backend) : m_backend(backend) {}

    QCoro::Task<QList<PeriodicMaintenanceConfig>> getConfigurations();
    QCoro::Task<void> setupPeriodicMaintenanceForElevator(QString elevatorId);
    QCoro::Task<void> refreshConfigurations();
    QCoro::Task<bool> isPeriodicMaintenanceRequiredForMonth(QString elevatorId, int month, int year);
    // The month and year of the local clock.
    QCoro::Task<bool> isPeriodicMaintenanceRequiredForCurrentMonth(QString elevatorId);

private:
    IPeriodicMaintenanceService& m_backend;
};

// The periodic overview of one technician's elevators, from the edge function
// periodic-operations; an empty list on any failure.
class PeriodicControlService : public BaseService {
public:
    explicit PeriodicControlService(EdgeFunctionService& functions) : m_functions(functions) {}

    QCoro::Task<QList<PeriodicMaintenanceOverview>> getTechnicianElevatorMaintenanceStatus(QString technicianId);

private:
    EdgeFunctionService& m_functions;
};
