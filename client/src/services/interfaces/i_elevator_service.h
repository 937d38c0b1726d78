#pragma once

#include "models/elevator.h"
#include "services/core/base_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads and changes of elevators in the backend.
class IElevatorService : public BaseService {
public:
    virtual QCoro::Task<Elevator> getElevator(QString id) = 0;
    virtual QCoro::Task<Elevator> getElevatorById(QString id) = 0;
    virtual QCoro::Task<QList<Elevator>> getElevators() = 0;
    virtual QCoro::Task<QList<Elevator>> getActiveElevators() = 0;
    virtual QCoro::Task<QList<Elevator>> getElevatorsByBuilding(QString buildingId) = 0;
    virtual QCoro::Task<QList<Elevator>> getBuildingElevators(QString buildingId) = 0;
    virtual QCoro::Task<QList<Elevator>> getActiveElevatorsByBuilding(QString buildingId) = 0;
    virtual QCoro::Task<QList<Elevator>> getCustomerElevators(QString customerId) = 0;
    virtual QCoro::Task<QList<Elevator>> getElevatorsByIds(QStringList elevatorIds) = 0;
    virtual QCoro::Task<QList<Elevator>> getElevatorsByTechnician(QString technicianId) = 0;
    virtual QCoro::Task<QList<Elevator>> getElevatorsByTechnicianBatch(QString technicianId) = 0;

    virtual QCoro::Task<void> updateElevator(Elevator elevator) = 0;
    // Sends only the data in which `changed` differs from `original` (nothing
    // when none differs), so a change made meanwhile elsewhere stays.
    virtual QCoro::Task<void> updateElevatorChanges(Elevator original, Elevator changed) = 0;
    virtual QCoro::Task<bool> updateElevatorNotes(QString elevatorId, QString notes) = 0;
    // changeType: "increase" or "decrease"
    virtual QCoro::Task<bool> updateElevatorPrice(QString changeType, QString elevatorId, double newPrice,
                                                  QString reason) = 0;
    virtual QCoro::Task<void> toggleElevatorMaintenance(QString elevatorId, bool enableMaintenance, QString reason) = 0;
    virtual QCoro::Task<bool> deactivateElevator(QString elevatorId, QString reason) = 0;
    virtual QCoro::Task<bool> assignElevatorToBlockDirect(QString elevatorId, QString blockId, QString blockName) = 0;
    // elevatorData: the form's object (see SupabaseElevatorService); the block
    // and the contract may be none.
    virtual QCoro::Task<Elevator> addElevatorOutsideContract(QString adminUserId, std::optional<QString> blockId,
                                                             QString buildingId, QJsonObject elevatorData,
                                                             std::optional<QString> existingContractId) = 0;
};
