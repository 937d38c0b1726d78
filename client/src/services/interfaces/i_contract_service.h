#pragma once

#include "models/contract.h"
#include "models/elevator.h"
#include "services/core/base_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// Reads of maintenance contracts in the backend.
class IContractService : public BaseService {
public:
    // The contracts the signed-in user's role may see.
    virtual QCoro::Task<QList<Contract>> getContracts() = 0;
    virtual QCoro::Task<QList<Contract>> getContractsByBuilding(QString buildingId) = 0;
    // These three never fail: an empty list instead.
    virtual QCoro::Task<QList<Contract>> getContractsCreatedBy(QString userId) = 0;
    virtual QCoro::Task<QList<Contract>> getContractsByElevator(QString elevatorId) = 0;
    virtual QCoro::Task<QList<Elevator>> getElevatorsByContract(QString contractId) = 0;
};
