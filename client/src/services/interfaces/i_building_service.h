#pragma once

#include "models/building.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "services/core/base_service.h"
#include "utils/broadcast_channel.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads and changes of buildings in the backend.
class IBuildingService : public BaseService {
public:
    virtual QCoro::Task<QList<Building>> getBuildings() = 0;
    virtual QCoro::Task<QList<Building>> getActiveBuildings() = 0;
    virtual QCoro::Task<QList<Building>> getActiveBuildingsByCustomer(QString customerId) = 0;
    virtual QCoro::Task<QList<Building>> getActiveBuildingsByTechnician(QString technicianId) = 0;
    virtual QCoro::Task<QList<Building>> getBuildingsByTechnician(QString technicianId) = 0;
    virtual QCoro::Task<Building> getBuilding(QString buildingId) = 0;
    virtual QCoro::Task<Building> getBuildingDetails(QString buildingId) = 0;
    virtual QCoro::Task<QList<Building>> getBuildingsByIds(QStringList buildingIds) = 0;
    virtual QCoro::Task<QList<Building>> getBuildingsByStatus(QString status) = 0;
    virtual QCoro::Task<std::optional<Customer>> getBuildingManager(QString buildingId) = 0;
    virtual QCoro::Task<QList<Elevator>> getActiveElevatorsByBuilding(QString buildingId) = 0;

    virtual QCoro::Task<void> updateBuilding(Building building) = 0;
    virtual QCoro::Task<void> deactivateBuilding(QString buildingId, QString reason) = 0;
    virtual QCoro::Task<void> reactivateBuilding(QString buildingId) = 0;
    // No technician clears the building's primary technician.
    virtual QCoro::Task<void> updateBuildingTechnician(QString buildingId, std::optional<QString> technicianId) = 0;

    // Complete lists of all buildings, one each time the buildings table
    // changes; a listener hears only lists made after it started listening.
    virtual BroadcastChannel<QList<Building>>& buildingStream() = 0;
};
