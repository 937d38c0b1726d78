#pragma once

#include "models/contract_change.h"
#include "services/core/base_service.h"
#include "services/interfaces/i_contract_change_recorder.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

class BackendClient;

// Writes and reads a contract's change history (table contract_changes). One
// shared instance, held by the service registry.
class ContractChangeService : public BaseService, public IContractChangeRecorder {
public:
    static constexpr const char* kElevatorAddedOutsideContract = "elevator_added_outside_contract";

    explicit ContractChangeService(BackendClient& client);

    QCoro::Task<void> recordChange(QString createdBy, QJsonObject changeDetails, QString changeType,
                                   QString contractId);
    QCoro::Task<void> recordElevatorAdditionOutsideContract(QString addingUserId, QString contractId,
                                                            QJsonObject elevatorData, QString newElevatorId) override;
    // In the procedure's order; any failure (one bad row included) gives an empty list.
    QCoro::Task<QList<ContractChange>> getContractChanges(QString contractId);

    // The details recorded for an elevator added outside its contract.
    static QJsonObject outsideContractDetails(const QJsonObject& elevatorData, const QString& newElevatorId);

private:
    BackendClient& m_client;
};
