/*
 * Keeps the wizard's choices consistent and turns them into maintenance records. Choices build on
 * each other, manager, building, elevators, and a change higher up clears what lies below, so
 * loadBuildings, chooseBuilding and loadElevatorsForBuilding run in that order. createMaintenances
 * needs a date set beforehand; it gives each chosen elevator a lasting id and passes the records
 * to createPlanned, which stores them one after another. The planned ids and the set of stored
 * elevators outlast a failed run, and the next run picks up from them.
 */
#include "screens/maintenance/single_maintenance_store.h"

#include "services/create_check.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/maintenance_service.h"
#include "theme/app_colors.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/uuid.h"

#include <algorithm>

// The services are plain pointers that are not deleted here, so they must outlive the store, and
// the maintenance service also any creation still running.
SingleMaintenanceStore::SingleMaintenanceStore(QString maintenanceId, Services services, QObject* parent)
    : QObject(parent), m_maintenanceId(std::move(maintenanceId)), m_services(std::move(services))
{
}

// Compared by id, because the lists hold separate copies of an elevator.
bool SingleMaintenanceStore::isChosen(const QString& elevatorId) const
{
    return std::any_of(m_selectedElevators.begin(), m_selectedElevators.end(),
                       [&elevatorId](const Elevator& s) { return s.id == elevatorId; });
}

// Counts in the filtered list, so the result changes with the search text as well as with the
// locks.
int SingleMaintenanceStore::selectableCount() const
{
    return int(std::count_if(m_filteredElevators.begin(), m_filteredElevators.end(),
                             [this](const Elevator& e) { return !isLocked(e.id); }));
}

OwnedTask<QList<User>> SingleMaintenanceStore::loadFormData()
{
    // Both reads finish before the member is set; if either throws, the earlier technician list
    // stays.
    const QList<User> technicians = co_await m_services.users->getTechnicians();
    const QList<User> managers = co_await m_services.users->getActiveBuildingManagers();
    m_technicians = technicians;
    co_return managers;
}

// The chosen technician, the date and the planned ids are not touched.
void SingleMaintenanceStore::dropBelowManager()
{
    m_buildings.clear();
    m_selectedBuilding.reset();
    m_elevators.clear();
    m_filteredElevators.clear();
    m_selectedElevators.clear();
    m_elevatorHasActiveMaintenance.clear();
    m_selectAllElevators = false;
}

// The id is taken by value, since the coroutine goes on after the caller has returned and a
// reference could dangle by then. Members change only after the read, so a failed one leaves the
// earlier buildings and choices in place.
OwnedTask<void> SingleMaintenanceStore::loadBuildings(QString managerId)
{
    const QList<Building> list = co_await m_services.buildings->getActiveBuildingsByCustomer(managerId);
    m_buildings = list;
    m_selectedBuilding.reset();
    m_elevators.clear();
    m_filteredElevators.clear();
    m_selectedElevators.clear();
}

bool SingleMaintenanceStore::chooseBuilding(const QString& buildingId)
{
    // Reset before the search, so an unknown id ends with no building chosen and false. The match
    // is stored as a copy: what loadElevatorsForBuilding later writes to it does not reach
    // m_buildings.
    m_selectedBuilding.reset();
    for (const Building& b : std::as_const(m_buildings))
        if (b.id == buildingId) {
            m_selectedBuilding = b;
            break;
        }
    if (!m_selectedBuilding)
        return false;
    m_elevators.clear();
    m_filteredElevators.clear();
    m_selectedElevators.clear();
    return true;
}

OwnedTask<void> SingleMaintenanceStore::loadElevatorsForBuilding(QString buildingId)
{
    // Both requests are made before the first is awaited, so they can run side by side.
    auto buildingTask = m_services.buildings->getBuilding(buildingId);
    auto elevatorsTask = m_services.elevators->getActiveElevatorsByBuilding(buildingId);
    const Building building = co_await std::move(buildingTask);
    const QList<Elevator> elevators = co_await std::move(elevatorsTask);
    // With no elevators there is nothing to check, so the status request and the technician lookup
    // are skipped.
    if (elevators.isEmpty()) {
        Logger::info(QStringLiteral("SingleMaintenanceScreen - No elevators found for building"));
        m_elevators.clear();
        m_filteredElevators.clear();
        m_elevatorHasActiveMaintenance.clear();
        co_return;
    }
    Logger::info(QStringLiteral("SingleMaintenanceScreen - Batch checking %1 elevators via Edge Function").arg(elevators.size()));
    QStringList ids;
    for (const Elevator& e : elevators)
        ids.append(e.id);
    const QHash<QString, bool> status = co_await m_services.maintenances->checkBatchMaintenanceStatus(ids);
    // The locks are in place before the elevators are published further down, so no row is offered
    // without its lock. If the check throws, the new elevators never reach the members. An id
    // missing from the answer counts as not locked.
    m_elevatorHasActiveMaintenance = status;
    Logger::info(QStringLiteral("SingleMaintenanceScreen - Batch check complete: %1 results").arg(status.size()));
    std::optional<User> technician;
    if (!building.primaryTechnicianId.isEmpty()) {
        // The technician is an extra: a failed lookup is logged and the elevators still load.
        try {
            technician = co_await m_services.users->getUser(building.primaryTechnicianId);
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error fetching primary technician"), e);
        }
    }
    // Another building may have been chosen while the reads ran, so the technician id is written
    // only if the building is still the one that was read.
    if (m_selectedBuilding && m_selectedBuilding->id == building.id)
        m_selectedBuilding->primaryTechnicianId = building.primaryTechnicianId;
    m_elevators = elevators;
    m_filteredElevators = elevators;
    if (technician)
        m_selectedTechnician = technician;
}

void SingleMaintenanceStore::setElevatorChosen(const QString& elevatorId, bool chosen)
{
    if (isLocked(elevatorId))
        return;
    const auto it = std::find_if(m_selectedElevators.begin(), m_selectedElevators.end(),
                                 [&elevatorId](const Elevator& e) { return e.id == elevatorId; });
    // Ticking twice adds no second entry, and unticking one that is not chosen does nothing. The
    // elevator is looked up in the full list, so the search does not matter.
    if (chosen && it == m_selectedElevators.end()) {
        for (const Elevator& e : std::as_const(m_elevators))
            if (e.id == elevatorId)
                m_selectedElevators.append(e);
    } else if (!chosen && it != m_selectedElevators.end()) {
        m_selectedElevators.erase(it);
    }
    // The select-all mark follows single ticks: with four selectable, the fourth tick sets it and
    // the next untick clears it. The test for more than zero keeps it off when all are locked,
    // where 0 == 0 would set it.
    const int selectable = selectableCount();
    m_selectAllElevators = selectable > 0 && m_selectedElevators.size() == selectable;
}

// Replaces the choice instead of adding to it. If a search shows two elevators and one is locked,
// switching on leaves exactly one chosen; switching off empties the choice, hidden rows included.
void SingleMaintenanceStore::chooseAllElevators(bool on)
{
    m_selectAllElevators = on;
    m_selectedElevators.clear();
    if (on)
        for (const Elevator& e : std::as_const(m_filteredElevators))
            if (!isLocked(e.id))
                m_selectedElevators.append(e);
}

void SingleMaintenanceStore::filterElevators(const QString& text)
{
    if (text.isEmpty()) {
        m_filteredElevators = m_elevators;
        return;
    }
    // Each search starts from the full list, so deleting a letter brings rows back. Both sides are
    // lowered the same way and without regard to the system's language: "abc" finds "ABC-1". The
    // chosen elevators stay as they are.
    const QString q = text.toLower();
    m_filteredElevators.clear();
    for (const Elevator& e : std::as_const(m_elevators))
        if (e.serialNumber.toLower().contains(q) || e.brand.toLower().contains(q) || e.model.toLower().contains(q) ||
            e.name.toLower().contains(q))
            m_filteredElevators.append(e);
}

// An unknown id leaves the earlier choice in place.
void SingleMaintenanceStore::chooseTechnician(const QString& technicianId)
{
    for (const User& t : std::as_const(m_technicians))
        if (t.id == technicianId) {
            m_selectedTechnician = t;
            break;
        }
}

// The result is the building's own technician even when another is chosen. With A as its own, no
// choice becomes A, while a chosen B stays B; both calls return A.
std::optional<User> SingleMaintenanceStore::settleTechnician()
{
    std::optional<User> own;
    if (m_selectedBuilding && !m_selectedBuilding->primaryTechnicianId.isEmpty())
        for (const User& t : std::as_const(m_technicians))
            if (t.id == m_selectedBuilding->primaryTechnicianId) {
                own = t;
                break;
            }
    if (own && !m_selectedTechnician)
        m_selectedTechnician = own;
    if (m_selectedTechnician && std::none_of(m_technicians.begin(), m_technicians.end(),
                                             [this](const User& t) { return t.id == m_selectedTechnician->id; }))
        m_selectedTechnician.reset();
    return own;
}

// Creation -----------------------------------------------------------------------------

QString SingleMaintenanceStore::plannedIdFor(const QString& elevatorId)
{
    // An elevator keeps its first id for good. With wizard id W and a fresh N, the first two
    // elevators get W and N, and a retry sends them under W and N again.
    if (const auto it = m_plannedIds.constFind(elevatorId); it != m_plannedIds.constEnd())
        return *it;
    // the wizard's own id goes to the first chosen elevator, once
    QString id;
    if (!m_firstIdUsed) {
        id = m_maintenanceId;
        m_firstIdUsed = true;
    } else {
        id = m_services.newId ? m_services.newId() : Uuid::v4();
    }
    m_plannedIds.insert(elevatorId, id);
    return id;
}

// Static and with its own copies of record and user, so it does not need the store to be alive. A
// given user selects the by-manager call.
QCoro::Task<void> SingleMaintenanceStore::createOne(MaintenanceService* maintenances, Maintenance record,
                                                    std::optional<User> user)
{
    if (user)
        co_await maintenances->createMaintenanceByManager(record, user->id);
    else
        co_await maintenances->createMaintenance(record);
}

// Works through the list without touching the store. Progress goes into the shared set, because a
// throw would lose a return value: if the second of three fails, the set holds the first and the
// third is not tried.
QCoro::Task<void> SingleMaintenanceStore::createPlanned(MaintenanceService* maintenances, QList<Planned> planned,
                                                        std::optional<User> user,
                                                        std::shared_ptr<QSet<QString>> created,
                                                        std::function<void()> onChecking)
{
    try {
        for (const Planned& p : std::as_const(planned)) {
            // after a failure the row may have been stored all the same
            if (p.lookFirst) {
                // A failed lookup counts as not stored and leads to the creation, which uses the
                // same id. The id comparison keeps an empty record from passing as a stored one.
                bool stored = false;
                try {
                    const Maintenance existing = co_await maintenances->getMaintenance(p.record.id);
                    stored = existing.id == p.record.id;
                } catch (const std::exception&) {
                }
                if (stored) {
                    created->insert(p.record.elevatorId);
                    continue;
                }
            }
            // one whose answer was lost is sent again under its id: the
            // backend finds the stored one, none is made twice
            const std::function<QCoro::Task<void>()> create = [maintenances, record = p.record, user] {
                return createOne(maintenances, record, user);
            };
            co_await CreateCheck::send(create, onChecking);
            created->insert(p.record.elevatorId);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Bakım kaydı oluşturulurken hata"), e);
        throw;
    }
}

OwnedTask<void> SingleMaintenanceStore::createMaintenances(QString description, std::optional<User> user,
                                                           std::function<void()> onChecking)
{
    // Read before the loop, as plannedIdFor fills m_plannedIds; wasPlanned is read before that
    // call for the same reason. If A was stored and B failed, a retry with C added skips A, looks
    // B up first and creates C directly.
    const bool retry = !m_plannedIds.isEmpty();
    QList<Planned> planned;
    for (const Elevator& elevator : std::as_const(m_selectedElevators)) {
        if (m_created.contains(elevator.id))
            continue;
        const bool wasPlanned = m_plannedIds.contains(elevator.id);
        Maintenance m;
        m.id = plannedIdFor(elevator.id);
        m.elevatorId = elevator.id;
        // Dereferences the date unchecked: setDate must have been called before.
        m.date = FirmTime::wallTime(*m_selectedDate, QTime(0, 0));
        m.status = m_selectedTechnician ? MaintenanceStatus::ASSIGNED : MaintenanceStatus::PENDING;
        m.description = description;
        if (m_selectedTechnician) {
            m.technicianId = m_selectedTechnician->id;
            m.technicianName = m_selectedTechnician->name;
        }
        m.isPeriodic = false;
        m.createdAt = FirmTime::now();
        m.updatedAt = m.createdAt;
        planned.append({m, retry && wasPlanned});
    }
    // Shared, because createPlanned may still be adding to it after this coroutine is gone.
    const auto created = std::make_shared<QSet<QString>>();
    try {
        auto creating = createPlanned(m_services.maintenances, planned, user, created, onChecking);
        co_await std::move(creating);
    } catch (const std::exception&) {
        // logged by the creation; a retry skips what it stored
        m_created.unite(*created);
        throw;
    }
    m_created.unite(*created);
}

namespace SingleMaintenanceRules {

QString elevatorStatusText(const std::optional<QDateTime>& last, const QDateTime& now)
{
    if (!last)
        return QStringLiteral("Henüz bakım yapılmadı");
    // Whole days, rounded down: 23 hours give 0, and 30 days and 23 hours still give 30, without
    // the suffix that starts at 31.
    const qint64 days = last->secsTo(now) / 86400;
    const QString text = QStringLiteral("Son bakım: %1 gün önce").arg(days);
    return days > 30 ? text + QStringLiteral(" (Bakım gerekli)") : text;
}

QColor elevatorStatusColor(const std::optional<QDateTime>& last, const QDateTime& now)
{
    if (!last)
        return AppColors::error;
    // Counted as in elevatorStatusText, so red begins at day 31 together with its suffix: 20 is
    // success, 21 to 30 warning. Change the limit of 30 in both.
    const qint64 days = last->secsTo(now) / 86400;
    return days <= 20 ? AppColors::success : days <= 30 ? AppColors::warning : AppColors::error;
}

} // namespace SingleMaintenanceRules
