#pragma once

#include "models/block.h"
#include "models/building.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "utils/broadcast_channel.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class BlockService;
class DataCacheService;
class EdgeFunctionService;
class IBuildingService;
class IElevatorService;

// A building with its blocks and elevators, for the building detail screen.
struct BuildingFullData {
    Building building;
    QList<Block> blocks;
    QList<Elevator> elevators;
    bool fromCache = false;
};

// The building reads and changes the screens use: some reads kept in the data
// cache for 600 s, a building's entries dropped after its edit, and every
// failure turned into the Turkish message the screens show (a MessageError).
class BuildingService {
public:
    BuildingService(DataCacheService& cache, IBuildingService& buildings, BlockService& blocks,
                    IElevatorService& elevators, EdgeFunctionService& functions);

    QCoro::Task<QList<Building>> getBuildings();
    QCoro::Task<QList<Building>> getActiveBuildings();
    QCoro::Task<QList<Building>> getBuildingsByStatus(QString status);
    QCoro::Task<QList<Building>> getActiveBuildingsByTechnician(QString technicianId);
    QCoro::Task<QList<Building>> getActiveBuildingsByCustomer(QString customerId);
    QCoro::Task<QList<Elevator>> getActiveElevatorsByBuilding(QString buildingId);
    QCoro::Task<Building> getBuilding(QString buildingId, bool useCache = true);
    // The backend service's failure passes through unchanged.
    QCoro::Task<Building> getBuildingDetails(QString buildingId);
    // None also when the read fails.
    QCoro::Task<std::optional<Customer>> getBuildingManager(QString buildingId);
    QCoro::Task<QList<Building>> getBuildingsByIds(QStringList buildingIds);
    QCoro::Task<BuildingFullData> loadBuildingFullData(QString buildingId, bool useCache);

    QCoro::Task<void> updateBuilding(Building building);
    QCoro::Task<void> deactivateBuilding(QString buildingId, QString reason);
    QCoro::Task<void> reactivateBuilding(QString buildingId);

    void clearBuildingCache(const QString& buildingId);
    BroadcastChannel<QList<Building>>& buildingStream();

private:
    QCoro::Task<Building> readBuilding(QString buildingId, bool useCache);
    QCoro::Task<QList<Building>> batchRead(QStringList buildingIds);
    QCoro::Task<BuildingFullData> fullData(QString buildingId, bool useCache);
    QCoro::Task<void> editBuilding(Building building);

    DataCacheService& m_cache;
    IBuildingService& m_buildings;
    BlockService& m_blocks;
    IElevatorService& m_elevators;
    EdgeFunctionService& m_functions;
};
