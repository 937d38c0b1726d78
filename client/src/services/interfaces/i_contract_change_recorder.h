#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// Writes the contract change of an elevator added outside its contract (the
// contract change history implements it).
class IContractChangeRecorder {
public:
    virtual ~IContractChangeRecorder() = default;
    virtual QCoro::Task<void> recordElevatorAdditionOutsideContract(QString addingUserId, QString contractId,
                                                                    QJsonObject elevatorData,
                                                                    QString newElevatorId) = 0;
};
