#pragma once

#include "services/core/live_table_list.h"
#include "services/interfaces/i_building_service.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

class BackendClient;
class EdgeFunctionService;
class IElevatorService;

// Buildings through the edge function building-operations, with direct reads
// of the buildings table where the function fails, and the live list of all
// buildings from the "public:buildings" channel.
class SupabaseBuildingService : public IBuildingService {
public:
    static constexpr const char* kFunction = "building-operations";
    static constexpr const char* kChannelName = "public:buildings";
    static constexpr const char* kRegistrationName = "buildings_channel";

    // Without realtime channels the service opens no channel (the stream then stays silent).
    SupabaseBuildingService(BackendClient& client, EdgeFunctionService& functions, IElevatorService& elevators,
                            IRealtimeChangeChannels* realtime = nullptr, IRealtimeChannelSupervisor* supervisor = nullptr);
    ~SupabaseBuildingService() override;

    QCoro::Task<QList<Building>> getBuildings() override;
    QCoro::Task<QList<Building>> getActiveBuildings() override;
    QCoro::Task<QList<Building>> getActiveBuildingsByCustomer(QString customerId) override;
    QCoro::Task<QList<Building>> getActiveBuildingsByTechnician(QString technicianId) override;
    QCoro::Task<QList<Building>> getBuildingsByTechnician(QString technicianId) override;
    QCoro::Task<Building> getBuilding(QString buildingId) override;
    QCoro::Task<Building> getBuildingDetails(QString buildingId) override;
    QCoro::Task<QList<Building>> getBuildingsByIds(QStringList buildingIds) override;
    QCoro::Task<QList<Building>> getBuildingsByStatus(QString status) override;
    QCoro::Task<std::optional<Customer>> getBuildingManager(QString buildingId) override;
    QCoro::Task<QList<Elevator>> getActiveElevatorsByBuilding(QString buildingId) override;

    QCoro::Task<void> updateBuilding(Building building) override;
    QCoro::Task<void> deactivateBuilding(QString buildingId, QString reason) override;
    QCoro::Task<void> reactivateBuilding(QString buildingId) override;
    QCoro::Task<void> updateBuildingTechnician(QString buildingId, std::optional<QString> technicianId) override;

    BroadcastChannel<QList<Building>>& buildingStream() override { return m_live.stream(); }

    // The data the edit of a building sends.
    static QJsonObject updateData(const Building& building);

private:
    QCoro::Task<QJsonObject> call(QString action, QJsonObject data);
    QCoro::Task<QList<Building>> technicianBuildings(QString technicianId, bool activeOnly);
    QCoro::Task<QList<Building>> technicianFallback(QString technicianId, bool activeOnly);
    QCoro::Task<Building> readBuildingRow(QString buildingId);
    // A change acting by reply: an error or a refusal raises prefix + its text.
    QCoro::Task<void> change(QString action, QJsonObject data, QString failurePrefix);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    IElevatorService& m_elevators;
    LiveTableList<Building> m_live;
};
