#pragma once

#include "models/elevator.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class DataCacheService;
class IElevatorService;

// The elevator reads and changes the screens use. Each screen makes its own;
// instances are interchangeable. A building's elevator list is kept in the
// data cache for 600 s; note and price changes are checked first; failures
// of reads and of the update become Turkish messages (MessageError).
class ElevatorService {
public:
    ElevatorService(DataCacheService& cache, IElevatorService& elevators);

    QCoro::Task<QList<Elevator>> getBuildingElevators(QString buildingId);
    QCoro::Task<QList<Elevator>> getElevators();
    QCoro::Task<QList<Elevator>> getCustomerElevators(QString customerId);
    QCoro::Task<Elevator> getElevator(QString elevatorId);
    QCoro::Task<Elevator> getElevatorById(QString elevatorId);
    QCoro::Task<void> updateElevator(Elevator elevator);
    // Writes only what differs from `original`; the same failure text.
    QCoro::Task<void> updateElevatorChanges(Elevator original, Elevator changed);
    QCoro::Task<bool> updateElevatorNotes(QString elevatorId, QString notes);
    // changeType: "increase" or "decrease"; the reason needs 10 characters.
    QCoro::Task<bool> updateElevatorPrice(QString changeType, QString elevatorId, double newPrice, QString reason);

private:
    DataCacheService& m_cache;
    IElevatorService& m_elevators;
};
