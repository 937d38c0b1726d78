#pragma once

#include "services/interfaces/i_elevator_service.h"

#include <QJsonArray>
#include <QJsonObject>

class BackendClient;
class EdgeFunctionService;
class IContractChangeRecorder;

// Elevators through the edge function elevator-operations, with direct reads
// and writes of the elevators table (and one procedure) where a function fails.
class SupabaseElevatorService : public IElevatorService {
public:
    static constexpr int kIdChunkSize = 500;

    // Without a recorder, additions outside a contract leave no contract change.
    SupabaseElevatorService(BackendClient& client, EdgeFunctionService& functions,
                            IContractChangeRecorder* contractChanges = nullptr);

    void setContractChangeRecorder(IContractChangeRecorder* recorder) { m_contractChanges = recorder; }

    QCoro::Task<Elevator> getElevator(QString id) override;
    QCoro::Task<Elevator> getElevatorById(QString id) override;
    QCoro::Task<QList<Elevator>> getElevators() override;
    QCoro::Task<QList<Elevator>> getActiveElevators() override;
    QCoro::Task<QList<Elevator>> getElevatorsByBuilding(QString buildingId) override;
    QCoro::Task<QList<Elevator>> getBuildingElevators(QString buildingId) override;
    QCoro::Task<QList<Elevator>> getActiveElevatorsByBuilding(QString buildingId) override;
    QCoro::Task<QList<Elevator>> getCustomerElevators(QString customerId) override;
    QCoro::Task<QList<Elevator>> getElevatorsByIds(QStringList elevatorIds) override;
    QCoro::Task<QList<Elevator>> getElevatorsByTechnician(QString technicianId) override;
    QCoro::Task<QList<Elevator>> getElevatorsByTechnicianBatch(QString technicianId) override;

    QCoro::Task<void> updateElevator(Elevator elevator) override;
    QCoro::Task<void> updateElevatorChanges(Elevator original, Elevator changed) override;
    QCoro::Task<bool> updateElevatorNotes(QString elevatorId, QString notes) override;
    QCoro::Task<bool> updateElevatorPrice(QString changeType, QString elevatorId, double newPrice,
                                          QString reason) override;
    QCoro::Task<void> toggleElevatorMaintenance(QString elevatorId, bool enableMaintenance, QString reason) override;
    QCoro::Task<bool> deactivateElevator(QString elevatorId, QString reason) override;
    QCoro::Task<bool> assignElevatorToBlockDirect(QString elevatorId, QString blockId, QString blockName) override;
    QCoro::Task<Elevator> addElevatorOutsideContract(QString adminUserId, std::optional<QString> blockId,
                                                     QString buildingId, QJsonObject elevatorData,
                                                     std::optional<QString> existingContractId) override;

    // A row mapped for this service: an unreadable row is logged and becomes the error elevator.
    Elevator mapFromDatabase(const QJsonObject& row) const;
    // The data the full update of an elevator sends.
    static QJsonObject updateData(const Elevator& elevator);
    // The keys of updateData in which the two differ, with the id.
    static QJsonObject changedData(const Elevator& original, const Elevator& changed);
    // The form's elevator data as the addition outside a contract sends it;
    // fails when it gives no capacity at all.
    static QJsonObject outsideContractData(const QJsonObject& form);
    // The Turkish message of a price change the function refused.
    static QString priceErrorMessage(const QString& error);

private:
    QCoro::Task<QJsonObject> call(QString action, QJsonObject data);
    // The mapped elevators of a reply list (a long one on the thread pool);
    // fails unless it is a list. Static: nothing of the service is touched
    // after the wait.
    static QCoro::Task<QList<Elevator>> mapList(QJsonValue list);
    static QCoro::Task<QList<Elevator>> mapListOrNone(QJsonValue list);
    QCoro::Task<QList<Elevator>> buildingElevatorsFromTable(QString buildingId, bool withBlocks);
    QCoro::Task<QStringList> technicianElevatorIds(QString technicianId);
    QCoro::Task<void> recordOutsideContractAddition(QString adminUserId, std::optional<QString> contractId,
                                                    QJsonObject elevatorData, QString elevatorId);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    IContractChangeRecorder* m_contractChanges;
};
