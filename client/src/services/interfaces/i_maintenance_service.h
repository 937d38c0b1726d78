#pragma once

#include "enums/maintenance_status.h"
#include "models/maintenance.h"
#include "services/core/base_service.h"
#include "utils/app_exception.h"
#include "utils/broadcast_channel.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The maintenance services' own failure; its text form is its message.
class MaintenanceException : public MessageError {
public:
    using MessageError::MessageError;
};

// The running state the maintenance screen saves; what is none is left as stored.
struct MaintenanceStateValues {
    std::optional<QJsonObject> currentChecklistState;
    std::optional<QString> currentNotes;
    std::optional<QStringList> currentPhotos;
    std::optional<int> elapsedTimeSeconds;
    // The save takes the running maintenance over for this copy of the
    // program (its start, or its page opened here); without it a save of a
    // maintenance another copy took over meanwhile is refused.
    bool claim = false;
};

// Maintenance visits (the maintenances table).
class IMaintenanceService : public BaseService {
public:
    // Reads
    virtual OwnedTask<Maintenance> getMaintenance(QString id) = 0;
    virtual OwnedTask<QList<Maintenance>> getMaintenances() = 0;
    // The maintenances that wait for a technician (PENDING or ASSIGNED as
    // their status reads); a backend that cannot ask for them alone keeps
    // them out of the whole list.
    virtual OwnedTask<QList<Maintenance>> getWaitingMaintenances() = 0;
    virtual OwnedTask<QList<Maintenance>> getMaintenancesByBuilding(QString buildingId) = 0;
    virtual OwnedTask<QList<Maintenance>> getMaintenancesByTechnician(QString technicianId) = 0;
    // Of the technician's maintenances at least those not completed and his
    // newest completed one by its end, in the same order; a backend that
    // cannot narrow them answers them all.
    virtual OwnedTask<QList<Maintenance>> getOpenAndLastCompletedMaintenances(QString technicianId)
    {
        return getMaintenancesByTechnician(std::move(technicianId));
    }
    virtual OwnedTask<QList<Maintenance>> getRecentMaintenancesForElevator(QString elevatorId, int limit) = 0;
    virtual OwnedTask<QList<Maintenance>> getMaintenancesByStatusesAndElevator(QList<MaintenanceStatus> statuses,
                                                                                 QString elevatorId) = 0;
    virtual OwnedTask<QList<Maintenance>> getActiveTechnicianMaintenances(QString technicianId) = 0;
    virtual OwnedTask<QList<Maintenance>> getPendingMaintenancesForTechnician(QString technicianId) = 0;
    // {checklist, notes, nextMaintenanceNotes, lastMaintenanceDate}, or nothing without a checklist.
    virtual OwnedTask<std::optional<QJsonObject>> getLastCompletedChecklist(QString elevatorId) = 0;

    // Creation
    virtual OwnedTask<void> addMaintenance(Maintenance maintenance) = 0;
    virtual OwnedTask<void> createMaintenance(Maintenance maintenance) = 0;
    virtual OwnedTask<Maintenance> createPeriodicMaintenance(Maintenance maintenance) = 0;

    // Changes and completion
    virtual OwnedTask<void> updateMaintenance(Maintenance maintenance) = 0;
    // Only the technician and, while the visit still waits, the status ASSIGNED.
    virtual OwnedTask<void> assignMaintenance(QString maintenanceId, QString technicianId, QString technicianName) = 0;
    virtual OwnedTask<void> updateMaintenanceState(QString maintenanceId, std::optional<QDateTime> lastPausedAt,
                                                     MaintenanceStatus status, MaintenanceStateValues values) = 0;
    virtual OwnedTask<void> completeMaintenance(QString maintenanceId, QJsonArray checklist,
                                                  std::optional<QString> notes,
                                                  std::optional<QString> nextMaintenanceNotes, QStringList photos,
                                                  QJsonArray partsUsed) = 0;
    virtual OwnedTask<void> completeMaintenanceManually(QString maintenanceId) = 0;

    // The latest full list (reads, the live table, creations); each new list is
    // handed to the listeners of the moment.
    virtual QList<Maintenance> currentMaintenances() const = 0;
    virtual BroadcastChannel<QList<Maintenance>>& maintenanceChanges() = 0;
    // The rows as the edge function delivered them (with their elevator and building), by id.
    virtual const QHash<QString, QJsonObject>& rawMaintenanceRows() const = 0;
};
