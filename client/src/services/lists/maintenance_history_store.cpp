/*
 * Turns a history key into server queries, reads the matching maintenances in ranges and resolves
 * elevator names for the rows. firstPage() and nextPage() go through pageQuery(); the caller hands
 * the first range to shown(), which puts it in the shared copy, and nextPage() extends that copy
 * while it still fits. shown() and nextPage() then start prefetchElevators() without waiting for
 * it, and changed() is emitted once it ends. everyRow() reads for the export and leaves the copy
 * alone.
 */
#include "services/lists/maintenance_history_store.h"

#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "utils/logger.h"

#include <QSet>

#include <vector>

namespace {

// A fetch of one elevator; a failure is logged and gives none.
QCoro::Task<std::optional<Elevator>> fetchElevator(IElevatorService* service, QString id)
{
    // Caught here, per elevator, so that one failed fetch does not end the batch it belongs to in
    // prefetchElevators().
    try {
        co_return co_await service->getElevator(id);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceHistoryScreen: Error fetching elevator ") + id, e);
    }
    co_return std::nullopt;
}

} // namespace

MaintenanceHistoryStore::MaintenanceHistoryStore(Deps deps, QObject* parent) : ListStore(parent), m_deps(deps) {}

ListSnapshot<MaintenanceHistoryStore::Copy>& MaintenanceHistoryStore::copy()
{
    // One instance for the whole process, made on the first call, so a store created later finds
    // what an earlier one kept. Callers get a reference and change it in place.
    static ListSnapshot<Copy> instance;
    return instance;
}

std::optional<MaintenancePageQuery> MaintenanceHistoryStore::pageQuery(const Key& key, int offset, int limit)
{
    MaintenancePageQuery q;
    q.filters.statuses = QList<MaintenanceStatus>{MaintenanceStatus::COMPLETED, MaintenanceStatus::PAUSED};
    q.technicianId = key.technicianId;
    // The start goes as it came, while the end moves on by 86400 seconds: midnight opening the
    // 31st becomes midnight opening the 1st.
    q.startDate = key.startDate;
    // The whole last day is shown, so the whole last day is asked for.
    if (key.endDate)
        q.endDate = key.endDate->addSecs(86400);
    // "Tümü" (none or "all") lets every maintenance through, a value outside the choices none
    const auto choice = [](const std::optional<QString>& value, const char* yes, const char* no,
                           std::optional<bool>& out) {
        // `out` stays unset here, so maintenanceFilterData() later sends no condition for it.
        if (!value || *value == QLatin1String("all"))
            return true;
        // "periodic" sets isPeriodic to true and "repair" to false; "weekly" would match neither
        // and make pageQuery() return none.
        if (*value == QLatin1String(yes) || *value == QLatin1String(no)) {
            out = *value == QLatin1String(yes);
            return true;
        }
        return false;
    };
    if (!choice(key.maintenanceType, "periodic", "repair", q.filters.isPeriodic) ||
        !choice(key.partsReplaced, "with_parts", "without_parts", q.filters.hasReplacedParts))
        return std::nullopt;
    q.search = key.search;
    // another sort keeps the server's order, the newest first
    if (key.sortBy == QLatin1String("date") || key.sortBy == QLatin1String("technician") ||
        key.sortBy == QLatin1String("building")) {
        q.orderBy = key.sortBy;
        q.ascending = key.sortAscending;
    }
    q.offset = offset;
    q.limit = limit;
    return q;
}

OwnedTask<void> MaintenanceHistoryStore::loadTechnicians()
{
    // Assigned only once the answer is in: a failed read throws to the awaiting caller and leaves
    // the earlier list.
    m_technicians = co_await m_deps.users->getTechnicians();
}

OwnedTask<RowPage<Maintenance>> MaintenanceHistoryStore::firstPage(Key key, int limit)
{
    ++m_backendLoads;
    RowPage<Maintenance> page;
    // A key that lets nothing through gives an empty page without a server call.
    if (const std::optional<MaintenancePageQuery> query = pageQuery(key, 0, limit))
        page = co_await m_deps.maintenances->getMaintenancePage(*query);
    co_return page;
}

void MaintenanceHistoryStore::shown(const Key& key, const RowPage<Maintenance>& page, const QDateTime& now)
{
    copy().keep({page.rows, page.total, key}, now);
    // Not awaited, so the rows can show before their names; with `this` as context the callback is
    // dropped if the store is gone.
    QCoro::connect(prefetchElevators(page.rows), this, [this] { emit changed(); });
}

OwnedTask<RowPage<Maintenance>> MaintenanceHistoryStore::nextPage(Key key, int offset, int limit)
{
    RowPage<Maintenance> page;
    if (const std::optional<MaintenancePageQuery> query = pageQuery(key, offset, limit))
        page = co_await m_deps.maintenances->getMaintenancePage(*query);
    // the kept list grows with the ranges read of it
    if (copy().has() && copy().data().key == key && copy().data().rows.size() == offset) {
        copy().data().rows.append(page.rows);
        copy().data().total = page.total;
    }
    QCoro::connect(prefetchElevators(page.rows), this, [this] { emit changed(); });
    co_return page;
}

OwnedTask<QList<Maintenance>> MaintenanceHistoryStore::everyRow(Key key)
{
    // With both choice filters empty pageQuery() cannot return none, which the dereference below
    // relies on.
    key = {key.technicianId, key.startDate, key.endDate, {}, {}, QString(), QStringLiteral("date"), false};
    QList<Maintenance> all;
    // Starting at 1 lets the first read happen. For 2300 rows the offsets are 0, 1000 and 2000,
    // and the loop ends at 2300.
    for (int total = 1; all.size() < total;) {
        const RowPage<Maintenance> page =
            co_await m_deps.maintenances->getMaintenancePage(*pageQuery(key, int(all.size()), kExportRange));
        all.append(page.rows);
        // An empty range ends the loop even if the server's count promises more rows, which would
        // otherwise be asked for forever.
        total = page.rows.isEmpty() ? 0 : page.total;
    }
    co_return all;
}

OwnedTask<void> MaintenanceHistoryStore::prefetchElevators(QList<Maintenance> list)
{
    // A counter, not a flag: prefetches of two ranges can overlap, and isPrefetching() holds until
    // the last one ends.
    ++m_prefetching;
    try {
        // rows carrying their own names stand for their elevator
        for (const Maintenance& m : list) {
            if ((m.buildingName || m.elevatorName) && !m_elevators.contains(m.elevatorId)) {
                Elevator seeded = Elevator::createDefault();
                seeded.id = m.elevatorId;
                seeded.buildingName = m.buildingName.value_or(QString());
                seeded.name = m.elevatorName.value_or(QString());
                m_elevators.insert(m.elevatorId, seeded);
            }
        }
        QStringList missing;
        // Rows of elevators A, B, A ask for A and B once, in that order.
        QSet<QString> seen;
        for (const Maintenance& m : list)
            if (!m_elevators.contains(m.elevatorId) && !seen.contains(m.elevatorId)) {
                seen.insert(m.elevatorId);
                missing.append(m.elevatorId);
            }
        // 20 missing elevators go as batches of 8, 8 and 4; mid() stops at the list's end.
        for (qsizetype start = 0; start < missing.size(); start += kPrefetchBatch) {
            QList<QString> batch = missing.mid(start, kPrefetchBatch);
            // A QCoro task starts when it is created, so the batch runs together and the next
            // batch waits for its answers.
            std::vector<QCoro::Task<std::optional<Elevator>>> requests;
            for (const QString& id : batch)
                requests.push_back(fetchElevator(m_deps.elevators, id));
            QList<std::optional<Elevator>> answers;
            for (auto& request : requests)
                answers.append(co_await request);
            // Answers line up with `batch` by index. A failed one is not stored, so a later
            // prefetch asks for that elevator again.
            for (qsizetype i = 0; i < batch.size(); ++i)
                if (answers[i])
                    m_elevators.insert(batch[i], *answers[i]);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceHistoryScreen: Error prefetching elevators"), e);
    }
    --m_prefetching;
}
