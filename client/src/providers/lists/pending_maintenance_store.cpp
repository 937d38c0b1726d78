/*
 * Reads the waiting maintenances in ranges, looks up the elevators and buildings they refer to,
 * and reports when the list should be read again. `waitingPage` gathers the ids of the rows it
 * reads, and `onChange` uses them to tell which realtime changes concern the list. Lookups are
 * kept by id until `forget`. The store keeps no rows itself: the page calls return them, and
 * `reloadWanted` asks the owner to call again.
 */
#include "providers/lists/pending_maintenance_store.h"

#include "services/core/realtime_change_channels.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/realtime_connection_manager.h"
#include "utils/logger.h"

#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace PMR = PendingMaintenanceRules;

namespace {
const QString kLiveChannel = QStringLiteral("pending_maintenances");
}

PendingMaintenanceStore::PendingMaintenanceStore(Deps deps, QObject* parent) : ListStore(parent), m_deps(deps) {}

PendingMaintenanceStore::~PendingMaintenanceStore()
{
    // Both the subscription and the supervisor's entry for the channel are given up, the latter
    // because its callback serves only this store.
    if (m_changes)
        m_changes->unsubscribe();
    if (m_deps.supervisor)
        m_deps.supervisor->unregisterChannel(kLiveChannel);
}

MaintenancePageQuery PendingMaintenanceStore::pageQuery(const PMR::Filters& filters, const QString& search, int offset,
                                                        int limit)
{
    MaintenancePageQuery q;
    q.filters.waiting = true;
    // Without a status the query asks for every waiting row; a text other than "ASSIGNED" is taken
    // as PENDING.
    if (filters.status)
        q.filters.waitingStatus =
            *filters.status == QLatin1String("ASSIGNED") ? MaintenanceStatus::ASSIGNED : MaintenanceStatus::PENDING;
    q.filters.district = filters.district;
    q.startDate = filters.startDate;
    // the end day counts whole, up to the next midnight itself
    if (filters.endDate)
        q.endDate = filters.endDate->addSecs(86400);
    q.search = search;
    q.searchStored = true;
    q.orderBy = QStringLiteral("date");
    q.ascending = true;
    q.offset = offset;
    q.limit = limit;
    return q;
}

OwnedTask<RowPage<Maintenance>> PendingMaintenanceStore::waitingPage(PMR::Filters filters, QString search, int offset,
                                                                     int limit)
{
    // The ids are cleared only after the answer is in, so a first range that fails leaves the
    // former ids in use for weighing changes.
    RowPage<Maintenance> page = co_await m_deps.pages->getMaintenancePage(pageQuery(filters, search, offset, limit));
    if (offset == 0)
        m_waitingIds.clear();
    // Later ranges add to the set, so it covers all rows read since the last offset 0.
    for (const Maintenance& m : std::as_const(page.rows))
        m_waitingIds.insert(m.id);
    co_return page;
}

OwnedTask<RowPage<Maintenance>> PendingMaintenanceStore::waitingRows(PMR::Filters filters, QString search,
                                                                     int firstRange, std::function<int()> wanted)
{
    // `firstRange` must not exceed `kExportRange`, as std::clamp needs ordered bounds. With a
    // first range of 50 and 2500 rows wanted out of 4000, the reads are 1000, 1000 and 500.
    RowPage<Maintenance> all =
        co_await waitingPage(filters, search, 0, std::clamp(wanted(), firstRange, int(kExportRange)));
    for (;;) {
        const int read = int(all.rows.size());
        const int want = wanted();
        if (read >= want || read >= all.total)
            break;
        const RowPage<Maintenance> more =
            co_await waitingPage(filters, search, read, std::min(want - read, int(kExportRange)));
        // The total may promise rows that no longer come; without this stop the same offset would
        // be asked again and again.
        if (more.rows.isEmpty())
            break;
        all.rows.append(more.rows);
        all.total = more.total;
    }
    co_return all;
}

OwnedTask<QList<Maintenance>> PendingMaintenanceStore::everyWaiting(PMR::Filters filters)
{
    QList<Maintenance> all;
    for (;;) {
        // Reads past `waitingPage` on purpose of state: an export must not reset or widen the ids
        // that belong to the list on screen. For 2300 rows the offsets are 0, 1000 and 2000.
        const RowPage<Maintenance> page =
            co_await m_deps.pages->getMaintenancePage(pageQuery(filters, {}, int(all.size()), kExportRange));
        all.append(page.rows);
        if (page.rows.isEmpty() || all.size() >= page.total)
            break;
    }
    co_return all;
}

OwnedTask<std::optional<Elevator>> PendingMaintenanceStore::getElevator(QString id)
{
    if (auto it = m_elevators.constFind(id); it != m_elevators.cend())
        co_return *it;
    try {
        // Counts the calls that go to the service, failed ones included; an answer already held
        // returns above and adds nothing.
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
    // The pointer leads into the hash, so use it at once: a later insert or `forget` can make it
    // invalid.
    if (auto it = m_elevators.constFind(id); it != m_elevators.cend())
        return it->has_value() ? &**it : nullptr;
    // one fetch per id while the first answer is awaited
    if (id.isEmpty() || m_elevatorsAsked.contains(id))
        return nullptr;
    // Marked before the fetch starts, so that the callback's removal always comes after it.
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
    // Without realtime channels no supervisor entry is made either.
    if (!m_deps.realtime)
        return;
    // The former subscription ends before the channel of the same name is followed again.
    if (m_changes)
        m_changes->unsubscribe();
    PostgresChangesFilter changes;
    changes.table = QStringLiteral("maintenances");
    QPointer<PendingMaintenanceStore> self(this);
    // shared: the channel calls copies of its callbacks
    auto joins = std::make_shared<int>(0);
    // The join counter is new for each call of `follow`, so the first join after a call asks for
    // no reload.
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
            // Following again starts a new join counter whose first join stays silent, so the
            // reload for the time away is asked for here.
            self->follow();
            emit self->reloadWanted();
        });
}

void PendingMaintenanceStore::onChange(const QJsonObject& change)
{
    // A deletion carries its row under "old", the other events under "new".
    const bool deleted = change.value(QStringLiteral("eventType")).toString() == QLatin1String("DELETE");
    const QJsonObject row = change.value(deleted ? QStringLiteral("old") : QStringLiteral("new")).toObject();
    // only a maintenance that waits now or waited at the last load matters
    // here: the running ones save every minute
    bool matters = m_waitingIds.contains(row.value(QStringLiteral("id")).toString());
    // A deleted row counts by its id alone. Otherwise the new status counts too: a row just become
    // PENDING matters though its id is unknown, and a listed row that stops waiting matters
    // through its id.
    if (!deleted) {
        // Only the status is filled in, because `isWaiting` reads nothing else.
        Maintenance changed;
        changed.status = maintenanceStatusFromString(row.value(QStringLiteral("status")).toString());
        matters = matters || PMR::isWaiting(changed);
    }
    if (matters)
        emit reloadWanted();
}
