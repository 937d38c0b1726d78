#include "providers/lists/pending_maintenance_store.h"

#include "services/core/realtime_change_channels.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/realtime_connection_manager.h"
#include "utils/logger.h"

#include <QJsonObject>
#include <QPointer>

namespace PMR = PendingMaintenanceRules;

namespace {
const QString kLiveChannel = QStringLiteral("pending_maintenances");
}

PendingMaintenanceStore::PendingMaintenanceStore(Deps deps, QObject* parent) : ListStore(parent), m_deps(deps) {}

PendingMaintenanceStore::~PendingMaintenanceStore()
{
    if (m_changes)
        m_changes->unsubscribe();
    if (m_deps.supervisor)
        m_deps.supervisor->unregisterChannel(kLiveChannel);
}

OwnedTask<QList<Maintenance>> PendingMaintenanceStore::waiting(PMR::Filters filters)
{
    const QList<Maintenance> all = co_await m_deps.maintenances->getWaitingMaintenances();
    QList<Maintenance> waiting;
    QSet<QString> waitingIds;
    for (const Maintenance& m : all)
        if (PMR::isWaiting(m)) {
            waiting.append(m);
            waitingIds.insert(m.id);
        }
    m_waitingIds = waitingIds;
    if (filters.district) {
        QList<Maintenance> inDistrict;
        for (const Maintenance& m : waiting) {
            const std::optional<Elevator> e = co_await getElevator(m.elevatorId);
            if (!e)
                continue;
            const std::optional<Building> b = co_await getBuilding(e->buildingId);
            if (b && b->district == *filters.district)
                inDistrict.append(m);
        }
        waiting = inDistrict;
    }
    co_return PMR::statusAndDateFiltered(waiting, filters);
}

OwnedTask<std::optional<Elevator>> PendingMaintenanceStore::getElevator(QString id)
{
    if (auto it = m_elevators.constFind(id); it != m_elevators.cend())
        co_return *it;
    try {
        ++m_elevatorFetches;
        Elevator e = co_await m_deps.elevators->getElevator(id);
        m_elevators.insert(id, e);
        co_return e;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error fetching elevator details: ") + Logger::errorText(e));
    }
    co_return std::nullopt;
}

OwnedTask<std::optional<Building>> PendingMaintenanceStore::getBuilding(QString id)
{
    if (auto it = m_buildings.constFind(id); it != m_buildings.cend())
        co_return *it;
    try {
        Building b = co_await m_deps.buildings->getBuilding(id);
        m_buildings.insert(id, b);
        co_return b;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error fetching building details: ") + Logger::errorText(e));
    }
    co_return std::nullopt;
}

const Elevator* PendingMaintenanceStore::elevator(const QString& id)
{
    if (auto it = m_elevators.constFind(id); it != m_elevators.cend())
        return it->has_value() ? &**it : nullptr;
    // one fetch per id while the first answer is awaited
    if (id.isEmpty() || m_elevatorsAsked.contains(id))
        return nullptr;
    m_elevatorsAsked.insert(id);
    QCoro::connect(getElevator(id), this, [this, id](const std::optional<Elevator>&) {
        m_elevatorsAsked.remove(id);
        emit changed();
    });
    return nullptr;
}

void PendingMaintenanceStore::forget()
{
    m_elevators.clear();
    m_buildings.clear();
}

void PendingMaintenanceStore::follow()
{
    if (!m_deps.realtime)
        return;
    if (m_changes)
        m_changes->unsubscribe();
    PostgresChangesFilter changes;
    changes.table = QStringLiteral("maintenances");
    QPointer<PendingMaintenanceStore> self(this);
    // shared: the channel calls copies of its callbacks
    auto joins = std::make_shared<int>(0);
    m_changes = m_deps.realtime->followChanges(
        kLiveChannel, changes,
        [self](const QJsonObject& change) {
            if (self)
                self->onChange(change);
        },
        [self, joins] {
            // the first join follows the opening's own load
            if (!self || (*joins)++ == 0)
                return;
            Logger::info(QStringLiteral("PendingMaintenanceScreen: changes followed again, reloading"));
            emit self->reloadWanted();
        });
    if (m_deps.supervisor)
        m_deps.supervisor->registerChannel(kLiveChannel, [self] {
            if (!self)
                return;
            self->follow();
            emit self->reloadWanted();
        });
}

void PendingMaintenanceStore::onChange(const QJsonObject& change)
{
    const bool deleted = change.value(QStringLiteral("eventType")).toString() == QLatin1String("DELETE");
    const QJsonObject row = change.value(deleted ? QStringLiteral("old") : QStringLiteral("new")).toObject();
    // only a maintenance that waits now or waited at the last load matters
    // here: the running ones save every minute
    bool matters = m_waitingIds.contains(row.value(QStringLiteral("id")).toString());
    if (!deleted) {
        Maintenance changed;
        changed.status = maintenanceStatusFromString(row.value(QStringLiteral("status")).toString());
        matters = matters || PMR::isWaiting(changed);
    }
    if (matters)
        emit reloadWanted();
}
