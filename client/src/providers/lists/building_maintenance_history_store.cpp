#include "providers/lists/building_maintenance_history_store.h"

#include "services/interfaces/i_user_service.h"
#include "services/maintenance_service.h"
#include "utils/logger.h"

BuildingMaintenanceHistoryStore::BuildingMaintenanceHistoryStore(QString buildingId, Deps deps, QObject* parent)
    : ListStore(parent), m_buildingId(std::move(buildingId)), m_deps(deps),
      m_names(new MaintenanceElevators(deps.elevators, this))
{
    connect(m_names, &MaintenanceElevators::changed, this, &ListStore::changed);
}

QString BuildingMaintenanceHistoryStore::elevatorName(const QString& elevatorId) const
{
    const auto it = elevators().constFind(elevatorId);
    return it == elevators().constEnd() ? QStringLiteral("Yükleniyor...") : it->name;
}

OwnedTask<void> BuildingMaintenanceHistoryStore::loadTechnicians()
{
    if (!m_deps.users)
        co_return;
    try {
        // past work keeps the name of a technician deactivated since
        m_technicians = co_await m_deps.users->getUsersByRole(UserRole::technician);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("BuildingMaintenanceHistoryScreen: technicians"), e);
        m_technicians.clear();
    }
}

OwnedTask<QList<Maintenance>> BuildingMaintenanceHistoryStore::read(Query query)
{
    ++m_loads;
    MaintenanceFilters named;
    named.buildingId = m_buildingId;
    named.status = MaintenanceStatus::COMPLETED;
    if (query.maintenanceType == QLatin1String("periodic"))
        named.isPeriodic = true;
    else if (query.maintenanceType == QLatin1String("repair"))
        named.isPeriodic = false;
    if (query.partsReplaced == QLatin1String("with_parts"))
        named.hasReplacedParts = true;
    else if (query.partsReplaced == QLatin1String("without_parts"))
        named.hasReplacedParts = false;
    // the chosen last day is shown whole
    const std::optional<QDateTime> end =
        query.endDate ? std::optional<QDateTime>(query.endDate->addDays(1).addMSecs(-1)) : std::nullopt;
    const QList<Maintenance> list =
        co_await m_deps.maintenances->getMaintenancesFiltered(query.startDate, end, query.technicianId, named);
    QCoro::connect(m_names->lookUp(list), this, [] {});
    co_return list;
}

OwnedTask<void> BuildingMaintenanceHistoryStore::completeNames(QList<Maintenance> rows)
{
    co_await m_names->lookUp(std::move(rows));
}
