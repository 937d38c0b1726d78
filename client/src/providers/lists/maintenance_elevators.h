#pragma once

#include "models/elevator.h"
#include "models/maintenance.h"
#include "utils/owned_task.h"

#include <QHash>
#include <QObject>
#include <QSet>

class IElevatorService;

// The elevators of maintenance rows, for the names the lists show: read
// eight at a time, each once while it is held or asked; a failed read is
// logged and not kept, so the next lookup asks again.
class MaintenanceElevators : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatch = 8;

    explicit MaintenanceElevators(IElevatorService* elevators, QObject* parent = nullptr);

    const QHash<QString, Elevator>& elevators() const { return m_elevators; }
    bool isFetching() const { return m_fetching > 0; }
    // An elevator known without a read (a row carrying its own names).
    void seed(const Elevator& elevator) { m_elevators.insert(elevator.id, elevator); }
    // The rows' elevators not held nor asked; `changed` after each batch.
    // Ends once every elevator of the rows is answered, those another lookup
    // asked for included.
    OwnedTask<void> lookUp(QList<Maintenance> rows);
    // The names are read again.
    void forget() { m_elevators.clear(); }

signals:
    void changed();

private:
    OwnedTask<void> fetch(QStringList missing);

    IElevatorService* m_service = nullptr;
    QHash<QString, Elevator> m_elevators;
    QSet<QString> m_asking;
    int m_fetching = 0;
};
