#pragma once

#include "enums/maintenance_status.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/row_page.h"
#include "utils/broadcast_channel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class BackendClient;
class EdgeFunctionService;
class IElevatorService;
class IMaintenanceService;
class ISystemIntegrationHooks;

// The named filters of getMaintenancesFiltered; what is none is not filtered.
struct MaintenanceFilters {
    std::optional<QString> buildingId;
    std::optional<QString> elevatorId;
    std::optional<MaintenanceStatus> status;
    std::optional<QList<MaintenanceStatus>> statuses; // replaces status when not empty
    std::optional<bool> isPeriodic;
    std::optional<bool> hasReplacedParts;
    // Waiting for a technician or with one, as the program reads a status;
    // `waitingStatus` (PENDING or ASSIGNED) narrows it to one of the two.
    bool waiting = false;
    std::optional<MaintenanceStatus> waitingStatus;
    // The district of the elevator's building.
    std::optional<QString> district;
};

// A range of the filtered maintenances, in a list's order: its search (the
// lowered text in the description, notes, technician, elevator id, building
// or elevator name), its sort ("date", "technician", "building") and the rows
// from offset on.
struct MaintenancePageQuery {
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QString> technicianId;
    MaintenanceFilters filters;
    QString search;
    QString orderBy = QStringLiteral("date");
    bool ascending = false;
    int offset = 0;
    int limit = 50;
    // The search reads the row's own texts only: description, notes, the
    // technician's stored name and the elevator id.
    bool searchStored = false;
};

// Maintenances for the screens: lists the backend service does not offer,
// counts and averages, the batch check of running maintenances, and manual
// creation guarded by the elevator's label, followed by the note hooks.
// Failures are one Turkish message each (MessageError). Keeps a list of its
// own, loaded once at creation and grown by its creations.
class MaintenanceService {
public:
    // hooks may be absent (no notes are made then); loadInitialData false skips the first load.
    MaintenanceService(IMaintenanceService& maintenances, IElevatorService& elevators, EdgeFunctionService& edge,
                       BackendClient& client, ISystemIntegrationHooks* hooks, bool loadInitialData = true);
    ~MaintenanceService();
    MaintenanceService(const MaintenanceService&) = delete;
    MaintenanceService& operator=(const MaintenanceService&) = delete;

    QCoro::Task<Maintenance> getMaintenance(QString id);
    QCoro::Task<QList<Maintenance>> getMaintenancesByBuilding(QString buildingId);
    QCoro::Task<QList<Maintenance>> getMaintenancesByElevator(QString elevatorId);
    QCoro::Task<int> getPendingMaintenanceCount();
    QCoro::Task<QList<Maintenance>> getMaintenancesByTechnician(QString technicianId);
    QCoro::Task<QList<Maintenance>> getActiveTechnicianMaintenances(QString technicianId);
    QCoro::Task<QList<Maintenance>> getPendingMaintenancesForTechnician(QString technicianId);
    // The last three, newest first.
    QCoro::Task<QList<Maintenance>> getRecentMaintenancesByElevator(QString elevatorId);
    QCoro::Task<QList<Maintenance>> getMaintenancesFiltered(std::optional<QDateTime> startDate,
                                                            std::optional<QDateTime> endDate,
                                                            std::optional<QString> technicianId,
                                                            MaintenanceFilters filters = {});
    // One range of them, with the count of all that match.
    QCoro::Task<RowPage<Maintenance>> getMaintenancePage(MaintenancePageQuery query);
    // Elevator id -> whether it has a non-periodic maintenance waiting or running. Never fails.
    QCoro::Task<QHash<QString, bool>> checkBatchMaintenanceStatus(QStringList elevatorIds);
    QCoro::Task<bool> hasActiveNonPeriodicMaintenance(QString elevatorId);
    // Hours; 0 when nothing counts or anything fails.
    QCoro::Task<double> calculateAverageMaintenanceTime(QString technicianId);

    QCoro::Task<Maintenance> createMaintenance(Maintenance maintenance);
    QCoro::Task<Maintenance> createMaintenanceByManager(Maintenance maintenance, QString managerUserId);

    // The note hooks; they log their failures and never fail.
    QCoro::Task<void> onMaintenanceAssigned(Maintenance maintenance);
    QCoro::Task<void> onManagerCreatedMaintenance(Maintenance maintenance, QString managerUserId);

    // The facade's own list and its stream (after the first load and each creation).
    const QList<Maintenance>& maintenances() const { return m_list; }
    BroadcastChannel<QList<Maintenance>>& maintenanceStream() { return m_stream; }
    bool initialLoadFinished() const { return m_initialLoadFinished; }

private:
    static QCoro::Task<void> loadInitialData(MaintenanceService* self, std::shared_ptr<bool> alive);
    QCoro::Task<QHash<QString, bool>> checkMaintenanceStatusViaRpcParallel(QStringList elevatorIds);
    // The elevator's label refuses red and yellow; logText names the attempt.
    QCoro::Task<void> refuseBlockedLabel(QString elevatorId, QString logText);
    Maintenance stampedCopy(const Maintenance& maintenance, std::optional<QString> description) const;

    IMaintenanceService& m_maintenances;
    IElevatorService& m_elevators;
    EdgeFunctionService& m_edge;
    BackendClient& m_client;
    ISystemIntegrationHooks* m_hooks;
    QList<Maintenance> m_list;
    BroadcastChannel<QList<Maintenance>> m_stream;
    bool m_initialLoadFinished = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
