#pragma once

#include "models/building.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "providers/lists/pending_maintenance_rules.h"
#include "providers/lists/list_store.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

class IBuildingService;
class IElevatorService;
class IMaintenanceService;
class IRealtimeChangeChannels;
class QJsonObject;
class RealtimeConnectionManager;
class RealtimeSubscription;

// The pending maintenances' rows: the maintenances that wait (PENDING) or
// have a technician (ASSIGNED), narrowed by district through their
// elevators' buildings (each looked up once, an empty answer too), by status
// and dates; and the maintenances' changes while the list is open.
class PendingMaintenanceStore : public ListStore {
    Q_OBJECT
public:
    struct Deps {
        IMaintenanceService* maintenances = nullptr;
        IElevatorService* elevators = nullptr;
        IBuildingService* buildings = nullptr;
        // None: the list changes only with its own loads.
        IRealtimeChangeChannels* realtime = nullptr;
        RealtimeConnectionManager* supervisor = nullptr;
    };

    explicit PendingMaintenanceStore(Deps deps, QObject* parent = nullptr);
    ~PendingMaintenanceStore() override;

    // The rows the filters let through (a failure is thrown).
    OwnedTask<QList<Maintenance>> waiting(PendingMaintenanceRules::Filters filters);
    OwnedTask<std::optional<Elevator>> getElevator(QString id);
    OwnedTask<std::optional<Building>> getBuilding(QString id);
    // The elevator once it is in (`changed` then); none while it is asked.
    const Elevator* elevator(const QString& id);
    // The lookups are asked again.
    void forget();
    // Changes followed: `reloadWanted` for a change to a maintenance that
    // waits or waited at the last load, and after each join past the first
    // (what changed while the channel was away came in no change).
    void follow();

    const QHash<QString, std::optional<Elevator>>& elevators() const { return m_elevators; }
    const QHash<QString, std::optional<Building>>& buildings() const { return m_buildings; }
    int elevatorFetches() const { return m_elevatorFetches; }

signals:
    void reloadWanted();

private:
    void onChange(const QJsonObject& change);

    Deps m_deps;
    QHash<QString, std::optional<Elevator>> m_elevators;
    QHash<QString, std::optional<Building>> m_buildings;
    QSet<QString> m_elevatorsAsked;
    int m_elevatorFetches = 0;
    // Every waiting maintenance of the last load, whatever the filters.
    QSet<QString> m_waitingIds;
    std::unique_ptr<RealtimeSubscription> m_changes;
};
