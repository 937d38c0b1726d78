/*
 * Reads the elevator rows from the backend, then fills in what stands beside them: building data
 * first, this month's periodic statuses next, and last a snapshot of it all in the process-wide
 * copy. A new store starts from that snapshot and then goes through load, which either serves the
 * fresh copy and queues one silent forced load, or reads the backend itself. The coroutines share
 * the row, side data and flag members and change them between awaits, so the order of assignments
 * and changed signals decides what a view sees.
 */
#include "providers/lists/elevator_list_store.h"

#include "models/building.h"
#include "providers/technician_provider.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/elevator_service.h"
#include "services/periodic_maintenance_service.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace R = ElevatorListRules;

namespace {

// A free coroutine whose parameters are all copied into its frame, so a running read doesn't refer
// to the store. The answer covers the whole firm; loadPeriodicStatuses picks its rows out of it.
QCoro::Task<QHash<QString, bool>> fetchPeriodicStatus(PeriodicMaintenanceService* service, int month, int year)
{
    const QList<PeriodicMaintenanceConfig> configs = co_await service->getConfigurations();
    co_return R::periodicStatusOf(configs, month, year);
}

} // namespace

// The error must hold an exception, as rethrowing a null exception_ptr is undefined. Handlers are
// tried in order, so an AppException gives its own text before the general what() is considered.
QString ElevatorListStore::failureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Bilinmeyen hata");
    }
}

// Built at the first call and alive until the process ends. Callers get a reference, so keep and
// unstamp act on the one instance that every store reads.
ListSnapshot<ElevatorListStore::Data>& ElevatorListStore::copy()
{
    static ListSnapshot<Data> instance;
    return instance;
}

void ElevatorListStore::primeCopy(const QList<Elevator>& elevators, const QHash<QString, bool>& periodic,
                                  const QDateTime& time)
{
    // The statuses get the same time as the copy, because load measures their age apart from that
    // of the rows. Building names, managers and technicians stay empty.
    Data data{.elevators = elevators, .periodic = periodic, .periodicLoad = time};
    for (const Elevator& e : elevators)
        data.fees.insert(e.id, e.monthlyMaintenanceFee);
    copy().keep(std::move(data), time);
}

ElevatorListStore::ElevatorListStore(Deps deps, std::optional<QString> customerId, QObject* parent)
    : ListStore(parent), m_deps(std::move(deps)), m_customerId(std::move(customerId))
{
    // Shown until the first load or the copy answers.
    setLoading(true);
    // Both technician lists are read again before changed goes out, so a view that redraws on it
    // finds the new names.
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, [this] {
            refreshActiveTechnicians();
            emit changed();
        });
}

ElevatorListStore::~ElevatorListStore() = default;

// Ages, stamps and the current month in this store are all taken from here, so an injected clock
// moves them together.
QDateTime ElevatorListStore::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

// The copy must be restored before load is called: restoring sets m_isShowingCachedData, which is
// passed as `silent` and keeps the loading state off while the cached rows are on show.
void ElevatorListStore::start()
{
    refreshActiveTechnicians();
    restoreCopy();
    emit changed();
    QCoro::connect(load(false, m_isShowingCachedData), this, [] {});
}

// Replaces the rows and rebuilds the districts from them, so the two can't drift apart. The set
// makes the duplicate test cheap for long lists; two rows in one district add it once.
void ElevatorListStore::setElevators(QList<Elevator> elevators)
{
    m_elevators = std::move(elevators);
    QSet<QString> seen;
    m_districts.clear();
    for (const Elevator& e : std::as_const(m_elevators))
        if (!seen.contains(e.district)) {
            seen.insert(e.district);
            m_districts.append(e.district);
        }
    std::sort(m_districts.begin(), m_districts.end());
    emit changed();
}

void ElevatorListStore::restoreCopy()
{
    if (!copy().has())
        return;
    // The side data goes in before setElevators, since that emits changed and a view would
    // otherwise draw the cached rows without their fees, names and statuses.
    const Data& c = copy().data();
    m_side.fees = c.fees;
    m_buildingNames = c.buildingNames;
    m_managerNames = c.managerNames;
    m_managerPhones = c.managerPhones;
    m_side.periodicDone = c.periodic;
    m_side.technicianOf = c.technicians;
    m_lastPeriodicStatusLoad = c.periodicLoad;
    setElevators(c.elevators);
    setLoading(false);
    m_isShowingCachedData = true;
}

void ElevatorListStore::keepCopy()
{
    // The designated initializers have to follow the order in which Data declares its fields. The
    // stamp is the time of keeping, so freshness counts from the end of the supplemental loads and
    // not from the read of the rows.
    copy().keep({.elevators = m_elevators,
                 .fees = m_side.fees,
                 .buildingNames = m_buildingNames,
                 .managerNames = m_managerNames,
                 .managerPhones = m_managerPhones,
                 .periodic = m_side.periodicDone,
                 .technicians = m_side.technicianOf,
                 .periodicLoad = m_lastPeriodicStatusLoad},
                now());
}

void ElevatorListStore::scheduleSilentRefresh()
{
    if (m_silentRefreshScheduled)
        return;
    // Stays set until the silent load has ended, not just until the timer fires, so repeated loads
    // served from the copy meanwhile queue nothing more.
    m_silentRefreshScheduled = true;
    QPointer<ElevatorListStore> self(this);
    // A zero timer runs from the event loop, after the calling load has returned. The queued load
    // is forced and so skips the fresh-copy branch, which would otherwise schedule the next one
    // without end.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        QCoro::connect(self->load(true, true), self.data(), [self] {
            if (self)
                self->m_silentRefreshScheduled = false;
        });
    });
}

OwnedTask<void> ElevatorListStore::refresh()
{
    copy().unstamp();
    co_await load(true, false);
}

OwnedTask<void> ElevatorListStore::load(bool forceRefresh, bool silent)
{
    if (copy().isFresh(now()) && !forceRefresh) {
        // A store that has no rows yet takes them from the copy; one that already shows rows keeps
        // them.
        if (m_elevators.isEmpty() && copy().has() && !copy().data().elevators.isEmpty())
            restoreCopy();
        // Statuses age on their own: none held, no time known, or an age that has reached the
        // limit makes them stale, even though the rows are still fresh.
        const bool stale = m_side.periodicDone.isEmpty() || !m_lastPeriodicStatusLoad ||
                           m_lastPeriodicStatusLoad->secsTo(now()) >= ListSnapshots::kLimit.count();
        if (stale && !m_elevators.isEmpty())
            QCoro::connect(loadPeriodicStatuses(m_elevators), this, [] {});
        scheduleSilentRefresh();
        co_return;
    }
    if (!m_deps.elevators || !m_deps.cache)
        co_return; // a list without a backend (the benchmark) shows its copy only
    setRefreshing(true);
    if (!silent && m_elevators.isEmpty())
        setLoading(true);
    QList<Elevator> fetched;
    std::exception_ptr failure;
    try {
        // Counted before the read, so failed loads are included.
        ++m_backendLoads;
        if (!m_service)
            m_service = std::make_unique<ElevatorService>(*m_deps.cache, *m_deps.elevators);
        if (m_customerId)
            fetched = co_await m_service->getCustomerElevators(*m_customerId);
        else
            fetched = co_await m_service->getElevators();
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed load leaves the rows, the side data and the kept copy as they were; only the flags
    // fall and the message goes out.
    if (failure) {
        setLoading(false);
        setRefreshing(false);
        emit failed(QStringLiteral("Asansörler yüklenirken hata: ") + failureText(failure));
        co_return;
    }
    m_isShowingCachedData = false;
    // Cleared before the new rows are announced, so they aren't drawn with statuses of the earlier
    // load.
    m_side.periodicDone.clear();
    setElevators(fetched);
    // The lambda owns a copy of the rows, and supplementalLoads takes its own by value, so neither
    // depends on this coroutine's locals.
    rowsShown(silent, fetched.isEmpty(), [this, fetched] { return supplementalLoads(fetched); });
}

OwnedTask<void> ElevatorListStore::supplementalLoads(QList<Elevator> elevators)
{
    try {
        co_await loadBuildingData(elevators);
        co_await loadPeriodicStatuses(elevators);
        // Kept only after both loads, so the snapshot has their results. Each of them catches its
        // own read errors, so this is reached after a failed read too; a failed status read leaves
        // an empty map, which load later treats as stale.
        keepCopy();
    } catch (...) {
        Logger::error(QStringLiteral("ElevatorListScreen: Supplemental data load error"), std::current_exception());
    }
    setRefreshing(false);
    setLoading(false);
}

OwnedTask<void> ElevatorListStore::loadBuildingData(QList<Elevator> elevators)
{
    QList<Building> buildings;
    try {
        buildings = co_await m_deps.buildings->getBuildings();
    } catch (...) {
        Logger::error(QStringLiteral("Error loading elevator cache"), std::current_exception());
        co_return;
    }
    // The map points into `buildings`, which must stay unchanged while the map is in use. It saves
    // a search through all buildings for each elevator.
    QHash<QString, const Building*> byId;
    for (const Building& b : buildings)
        byId.insert(b.id, &b);
    QHash<QString, QString> technicians;
    for (const Elevator& e : std::as_const(elevators)) {
        m_side.fees.insert(e.id, e.monthlyMaintenanceFee);
        const Building* b = byId.value(e.buildingId);
        if (!b)
            continue;
        m_buildingNames.insert(b->id, b->name);
        if (!b->primaryTechnicianId.isEmpty())
            technicians.insert(e.id, b->primaryTechnicianId);
        if (b->manager) {
            m_managerNames.insert(b->id, b->manager->fullName);
            m_managerPhones.insert(b->id, b->manager->phone);
        }
    }
    // When no building names a technician, the mapping from the copy or from mapTechnicians stays.
    if (!technicians.isEmpty())
        m_side.technicianOf = technicians;
    emit changed();
}

OwnedTask<void> ElevatorListStore::loadPeriodicStatuses(QList<Elevator> elevators)
{
    if (elevators.isEmpty()) {
        m_side.periodicDone.clear();
        m_side.periodicLoading = false;
        emit changed();
        co_return;
    }
    const QDate today = FirmTime::dateOf(now());
    // Year and month are part of the key, so a new month never reads the last one's entry. March
    // 2025 gives periodic_maintenance_status_2025_3.
    const QString key = QStringLiteral("periodic_maintenance_status_%1_%2").arg(today.year()).arg(today.month());
    m_side.periodicLoading = true;
    emit changed();
    try {
        PeriodicMaintenanceService* service = m_deps.periodic;
        const int month = today.month();
        const int year = today.year();
        const QHash<QString, bool> firm = co_await m_deps.cache->getOrFetch<QHash<QString, bool>>(
            key, [service, month, year] { return fetchPeriodicStatus(service, month, year); },
            std::chrono::seconds(120));
        QHash<QString, bool> result;
        // Every row gets an entry, and an elevator missing from the firm's answer counts as not
        // done. A successful load of a non-empty list thus never leaves the map empty, which load
        // relies on to tell loaded from not loaded.
        for (const Elevator& e : std::as_const(elevators))
            result.insert(e.id, firm.value(e.id, false));
        m_side.periodicDone = result;
        m_lastPeriodicStatusLoad = now();
    } catch (...) {
        Logger::error(QStringLiteral("ElevatorListScreen: Error loading periodic maintenance statuses"),
                      std::current_exception());
        // The time of the last good load is kept, but the empty map alone makes the next unforced
        // load try again.
        m_side.periodicDone.clear();
    }
    m_side.periodicLoading = false;
    emit changed();
}

void ElevatorListStore::refreshActiveTechnicians()
{
    m_side.activeTechnicians = m_deps.technicians ? m_deps.technicians->activeTechnicians() : QList<Technician>{};
    m_side.technicians = m_deps.technicians ? m_deps.technicians->technicians() : QList<Technician>{};
}

OwnedTask<void> ElevatorListStore::loadTechnicians()
{
    TechnicianProvider* provider = m_deps.technicians;
    // Nothing to do without a provider, or when the mapping and the provider's list are both there
    // already; if just one is missing, the whole step runs.
    if (!provider || (!m_side.technicianOf.isEmpty() && provider->isLoaded()))
        co_return;
    m_isLoadingTechnicians = true;
    emit changed();
    try {
        if (!provider->isLoaded())
            co_await provider->loadTechnicians(false);
        // mapTechnicians logs its own errors and doesn't throw them, so the filter's list is still
        // refreshed when the mapping fails.
        co_await mapTechnicians();
        refreshActiveTechnicians();
    } catch (...) {
        Logger::error(QStringLiteral("ElevatorListScreen - Error loading technicians"), std::current_exception());
        emit failed(QStringLiteral("Teknisyenler yüklenirken hata: ") + failureText(std::current_exception()));
    }
    m_isLoadingTechnicians = false;
    emit changed();
}

OwnedTask<void> ElevatorListStore::mapTechnicians()
{
    // Many elevators can share a building; each building id is asked for once.
    QStringList ids;
    QSet<QString> seen;
    for (const Elevator& e : std::as_const(m_elevators))
        if (!seen.contains(e.buildingId)) {
            seen.insert(e.buildingId);
            ids.append(e.buildingId);
        }
    try {
        const QList<Building> buildings = co_await m_deps.buildings->getBuildingsByIds(ids);
        // by id: a large firm's thousands of elevators each find theirs at once
        QHash<QString, const Building*> byId;
        byId.reserve(buildings.size());
        for (const Building& b : buildings)
            if (!byId.contains(b.id))
                byId.insert(b.id, &b);
        QHash<QString, QString> map;
        for (const Elevator& e : std::as_const(m_elevators)) {
            const Building* found = byId.value(e.buildingId);
            if (!found) {
                Logger::error(QStringLiteral("Building not found for elevator %1 (buildingId: %2)").arg(e.name, e.buildingId));
                continue;
            }
            if (!found->primaryTechnicianId.isEmpty())
                map.insert(e.id, found->primaryTechnicianId);
        }
        // Replaces the whole mapping, even with an empty one, so elevators whose building has no
        // primary technician lose their old entry.
        m_side.technicianOf = map;
        emit changed();
    } catch (...) {
        Logger::error(QStringLiteral("Error building elevator-technician mapping"), std::current_exception());
    }
}
