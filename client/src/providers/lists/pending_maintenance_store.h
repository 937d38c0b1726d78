#pragma once

#include "models/building.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "providers/lists/pending_maintenance_rules.h"
#include "providers/lists/list_store.h"
#include "services/maintenance_service.h"

#include <QHash>
#include <QSet>

#include <functional>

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
// have a technician (ASSIGNED), narrowed by their elevators' buildings'
// district, by status, dates and the search, counted and read earliest first
// a range at a time by the server; the elevators and buildings the cards and
// the export show (each looked up once, an empty answer too); and the
// maintenances' changes while the list is open.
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
        // The ranges' reads.
        MaintenanceService* pages = nullptr;
    };
    // The export and a list read again take the list in ranges of this many
    // rows (the most the server sends at once).
    static constexpr int kExportRange = 1000;

    explicit PendingMaintenanceStore(Deps deps, QObject* parent = nullptr);
    ~PendingMaintenanceStore() override;

    static MaintenancePageQuery pageQuery(const PendingMaintenanceRules::Filters& filters, const QString& search,
                                          int offset, int limit);
    // A range of the list the filters and the search let through (a failure
    // is thrown); a first range starts the ids the changes are weighed by.
    OwnedTask<RowPage<Maintenance>> waitingPage(PendingMaintenanceRules::Filters filters, QString search, int offset,
                                                int limit);
    // The list from its first row as far as `wanted` says (asked again after
    // each range: the list may be read further meanwhile), in ranges of the
    // server's largest; its first range at least.
    OwnedTask<RowPage<Maintenance>> waitingRows(PendingMaintenanceRules::Filters filters, QString search, int firstRange,
                                                std::function<int()> wanted);
    // Every row the filters let through, the search aside (a failure is thrown).
    OwnedTask<QList<Maintenance>> everyWaiting(PendingMaintenanceRules::Filters filters);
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
    // The maintenances of the ranges read since the last first range.
    QSet<QString> m_waitingIds;
    std::unique_ptr<RealtimeSubscription> m_changes;
};
