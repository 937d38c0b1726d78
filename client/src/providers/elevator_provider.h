#pragma once

#include "models/elevator.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

class IElevatorService;

// The firm's elevators as one list without repeated ids, for every screen of
// the root view. A load that is not silent tells its listeners when it starts
// and when it ends; a failed load keeps the previous list.
class ElevatorProvider : public QObject {
    Q_OBJECT
public:
    // Starts a silent first load unless told otherwise.
    explicit ElevatorProvider(IElevatorService& elevators, bool loadAtOnce = true, QObject* parent = nullptr);

    const QList<Elevator>& elevators() const { return m_elevators; }
    OwnedTask<void> loadElevators(bool silentLoad = false);

signals:
    void changed();

private:
    IElevatorService& m_service;
    QList<Elevator> m_elevators;
};
