/*
 * Reads the elevators named by maintenance rows into a cache that overlapping lookups share.
 * lookUp splits the rows' ids into those held, those already being asked and those missing,
 * fetches the missing ones, then waits until the others are answered too. fetch fills the cache,
 * clears the asked marks and emits the signal that wakes the waiting lookups.
 */
#include "providers/lists/maintenance_elevators.h"

#include "services/interfaces/i_elevator_service.h"
#include "utils/logger.h"

#include <QCoroSignal>

#include <algorithm>
#include <vector>

namespace {

// A read of one elevator; a failure is logged and gives none.
QCoro::Task<std::optional<Elevator>> readMaintenanceElevator(IElevatorService* service, QString id)
{
    try {
        co_return co_await service->getElevator(id);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Asansör verisi alınamadı: ") + id, e);
    }
    co_return std::nullopt;
}

} // namespace

MaintenanceElevators::MaintenanceElevators(IElevatorService* elevators, QObject* parent)
    : QObject(parent), m_service(elevators)
{
}

OwnedTask<void> MaintenanceElevators::lookUp(QList<Maintenance> rows)
{
    if (!m_service)
        co_return;
    QStringList missing;
    QSet<QString> elsewhere; // asked by another lookup: waited for, not asked twice
    for (const Maintenance& m : rows) {
        const QString& id = m.elevatorId;
        if (id.isEmpty() || m_elevators.contains(id))
            continue;
        if (m_asking.contains(id)) {
            elsewhere.insert(id);
        } else {
            // Marked before anything is awaited: a second row with the same id goes to
            // `elsewhere`, and its answer is in by the time the wait below starts.
            m_asking.insert(id);
            missing.append(id);
        }
    }
    if (!missing.isEmpty())
        co_await fetch(missing);
    // an export awaiting its names must not find one still on its way
    while (std::any_of(elsewhere.cbegin(), elsewhere.cend(), [this](const QString& id) { return m_asking.contains(id); }))
        co_await qCoro(this, &MaintenanceElevators::changed);
}

OwnedTask<void> MaintenanceElevators::fetch(QStringList missing)
{
    ++m_fetching;
    for (qsizetype start = 0; start < missing.size(); start += kBatch) {
        const QStringList batch = missing.mid(start, kBatch);
        std::vector<QCoro::Task<std::optional<Elevator>>> requests;
        // The whole batch is started before its first answer is awaited; 20 missing ids go out as
        // 8, 8 and 4.
        for (const QString& id : batch)
            requests.push_back(readMaintenanceElevator(m_service, id));
        for (qsizetype i = 0; i < batch.size(); ++i) {
            const std::optional<Elevator> answer = co_await requests[size_t(i)];
            // Unmarked after a failed read as well, or a lookup waiting for this id would never
            // end.
            m_asking.remove(batch[i]);
            if (answer)
                m_elevators.insert(batch[i], *answer);
        }
        emit changed();
    }
    --m_fetching;
}
