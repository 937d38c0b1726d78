/*
 * Reads completed and paused maintenances from the server in ranges for the screen given to bind,
 * which must be called before any rows are loaded. loadInitial, reload and refresh lead to
 * loadFirstPage, which freezes the filters into a Key, turns that into a query and announces the
 * rows if no newer load has overtaken it. nextPage continues with the key of the list on show, so
 * its ranges belong to the same list. Both keep the shared copy up to date and ask for the
 * elevators' names.
 */
#include "providers/lists/maintenance_history_store.h"

#include "utils/load_gate.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QSet>

#include <vector>

MaintenanceHistoryStore::MaintenanceHistoryStore(Deps deps, QObject* parent)
    : ListStore(parent), m_deps(deps), m_names(new MaintenanceElevators(deps.elevators, this))
{
}

// One copy for the whole process: it outlives each store, which is how the next screen finds it.
ListSnapshot<MaintenanceHistoryStore::Copy>& MaintenanceHistoryStore::copy()
{
    static ListSnapshot<Copy> instance;
    return instance;
}

// An empty result means that nothing can match, and callers then keep an empty page without asking
// the server.
std::optional<MaintenancePageQuery> MaintenanceHistoryStore::pageQuery(const Key& key, int offset, int limit)
{
    MaintenancePageQuery q;
    q.filters.statuses = QList<MaintenanceStatus>{MaintenanceStatus::COMPLETED, MaintenanceStatus::PAUSED};
    q.technicianId = key.technicianId;
    q.startDate = key.startDate;
    // The whole last day is shown, so the whole last day is asked for.
    if (key.endDate)
        q.endDate = key.endDate->addSecs(86400);
    // "Tümü" (none or "all") lets every maintenance through, a value outside the choices none
    const auto choice = [](const std::optional<QString>& value, const char* yes, const char* no,
                           std::optional<bool>& out) {
        if (!value || *value == QLatin1String("all"))
            return true;
        if (*value == QLatin1String(yes) || *value == QLatin1String(no)) {
            // "periodic" sets isPeriodic to true and "repair" to false; for none or "all" the
            // field stays unset and so does not restrict.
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
    // past work keeps the name of a technician deactivated since
    m_technicians = co_await m_deps.users->getUsersByRole(UserRole::technician);
}

// Filled by position in the order of Key's fields, which is not the order of Filters. Neighbours
// of the same type, such as the two dates, could be swapped without a compile error.
MaintenanceHistoryStore::Key MaintenanceHistoryStore::keyOf(const MaintenanceHistoryRules::Filters& f)
{
    return {f.technicianId, f.startDate, f.endDate, f.maintenanceType, f.partsReplaced, f.search, f.sortBy, f.sortAscending};
}

std::optional<RowPage<Maintenance>> MaintenanceHistoryStore::takeCopy()
{
    if (!copy().has())
        return std::nullopt;
    // The key comes along with the rows, so that loadInitial can tell whether they fit the filters
    // and nextPage can continue them.
    m_loadedKey = copy().data().key;
    m_hasRows = !copy().data().rows.isEmpty();
    m_restoredFromCache = true;
    return RowPage<Maintenance>{copy().data().rows, copy().data().total};
}

// The saved technician among the loaded ones; `always`: also over one chosen.
void MaintenanceHistoryStore::restoreTechnician(bool always)
{
    if (m_technicians.isEmpty() || (!always && m_screen.filters->technicianId))
        return;
    try {
        const QVariant id = m_screen.savedTechnician ? m_screen.savedTechnician() : QVariant();
        if (!id.isValid() || id.isNull())
            return;
        if (id.metaType().id() != QMetaType::QString)
            throw AppException(QStringLiteral("selectedTechnicianId is not a text"));
        // Cleared before the search, so a saved id that is not among the loaded technicians leaves
        // no technician filter at all.
        m_screen.filters->technicianId.reset();
        for (const User& u : std::as_const(m_technicians))
            if (u.id == id.toString()) {
                m_screen.filters->technicianId = u.id;
                break;
            }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("MaintenanceHistoryScreen: Error restoring technician after load"), e);
    }
}

// There are three ways through: a fresh copy read with the same filters needs no read of the list,
// a fresh copy read with others is replaced without the loading state, and anything else is a full
// load.
OwnedTask<void> MaintenanceHistoryStore::loadInitial(bool forceRefresh, bool silent)
{
    if (!forceRefresh && copy().isFresh(m_screen.now()) && m_hasRows) {
        if (m_technicians.isEmpty())
            co_await loadTechnicians();
        // Has to come before the keys are compared, as it may set the technician in the filters.
        restoreTechnician(false);
        // The cached list serves only the filters it was read with.
        if (m_loadedKey == keyOf(*m_screen.filters)) {
            emit changed();
            co_return;
        }
        silent = true;
    }
    if (!silent)
        setLoading(true);
    setRefreshing(true);
    emit changed();
    try {
        // The order matters: the saved technician can only be matched once the technicians are in,
        // and loadFirstPage takes its key from the filters as they are then. If this read throws,
        // the first page is not read.
        co_await loadTechnicians();
        restoreTechnician(true);
        co_await loadFirstPage();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Veriler yüklenirken hata"), e);
        emit failed(QStringLiteral("Hata: ") + Logger::errorText(e));
    }
    if (!silent)
        setLoading(false);
    setRefreshing(false);
    emit changed();
}

OwnedTask<void> MaintenanceHistoryStore::loadFirstPage()
{
    // Taken before the wait, so the rows are stored with the filters they were asked for even if
    // the screen's filters change meanwhile.
    const Key key = keyOf(*m_screen.filters);
    LoadGate& gate = *m_screen.gate;
    const LoadGate::Ticket ticket = gate.begin();
    ++m_backendLoads;
    RowPage<Maintenance> page;
    try {
        if (const std::optional<MaintenancePageQuery> query = pageQuery(key, 0, MaintenanceHistoryRules::kPage))
            page = co_await m_deps.maintenances->getMaintenancePage(*query);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Bakım geçmişi yüklenirken hata: ") + Logger::errorText(e));
        gate.end(ticket);
        emit failed(QStringLiteral("Bakım geçmişi yüklenirken hata oluştu"));
        co_return;
    }
    // a list behind a newer load is dropped
    if (!gate.isCurrent(ticket))
        co_return;
    gate.end(ticket);
    Logger::info(QStringLiteral("MaintenanceHistoryScreen - Bakımlar backend'den yüklendi: %1 adet").arg(page.total));
    // Set only after the gate check, so a superseded answer cannot change which list nextPage
    // continues.
    m_loadedKey = key;
    m_hasRows = !page.rows.isEmpty();
    emit firstPageRead(page);
    // the copy for the next screen, then the elevators' names
    copy().keep({page.rows, page.total, key}, m_screen.now());
    askNames(page.rows);
}

OwnedTask<void> MaintenanceHistoryStore::reload()
{
    setRefreshing(true);
    emit changed();
    co_await loadFirstPage();
    // Stays on while the gate still reports a load, such as a newer one that overtook this.
    setRefreshing(m_screen.gate->isLoading());
    emit changed();
}

OwnedTask<void> MaintenanceHistoryStore::refresh()
{
    // lookUp skips elevators that are held, so they must be dropped for the names to be read
    // again.
    m_names->forget();
    emit changed();
    copy().unstamp();
    co_await loadInitial(true, false);
    emit changed();
}

OwnedTask<RowPage<Maintenance>> MaintenanceHistoryStore::nextPage(int offset, int limit)
{
    // The filters may have been edited since the first range; using them here could mix rows of
    // two lists.
    const Key key = m_loadedKey.value_or(keyOf(*m_screen.filters));
    RowPage<Maintenance> page;
    try {
        if (const std::optional<MaintenancePageQuery> query = pageQuery(key, offset, limit))
            page = co_await m_deps.maintenances->getMaintenancePage(*query);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Bakım geçmişi yüklenirken hata: ") + Logger::errorText(e));
        emit failed(QStringLiteral("Bakım geçmişi yüklenirken hata oluştu"));
        // Passed on so that the caller does not take a failed read for an empty range.
        throw;
    }
    if (!page.rows.isEmpty())
        m_hasRows = true;
    // the kept list grows with the ranges read of it
    if (copy().has() && copy().data().key == key && copy().data().rows.size() == offset) {
        // Reached only when the range starts where the copy ends: a copy of 50 rows takes offset
        // 50 and grows, and the same offset read again no longer fits, so rows are not added
        // twice.
        copy().data().rows.append(page.rows);
        copy().data().total = page.total;
    }
    askNames(page.rows);
    co_return page;
}

OwnedTask<QList<Maintenance>> MaintenanceHistoryStore::everyRow()
{
    const Key shown = m_loadedKey.value_or(keyOf(*m_screen.filters));
    const Key key{shown.technicianId, shown.startDate, shown.endDate, {}, {}, QString(), QStringLiteral("date"), false};
    QList<Maintenance> all;
    // Starting `total` at 1 forces a first read. 2500 rows are read at offsets 0, 1000 and 2000;
    // an empty range sets `total` to 0 and ends the loop even if fewer rows arrive than were
    // counted. The query is always present, as the key sets neither type nor parts.
    for (int total = 1; all.size() < total;) {
        const RowPage<Maintenance> page =
            co_await m_deps.maintenances->getMaintenancePage(*pageQuery(key, int(all.size()), kExportRange));
        all.append(page.rows);
        total = page.rows.isEmpty() ? 0 : page.total;
    }
    co_return all;
}

void MaintenanceHistoryStore::askNames(const QList<Maintenance>& rows)
{
    // rows carrying their own names stand for their elevator
    for (const Maintenance& m : rows)
        if ((m.buildingName || m.elevatorName) && !m_names->elevators().contains(m.elevatorId)) {
            Elevator seeded = Elevator::createDefault();
            seeded.id = m.elevatorId;
            seeded.buildingName = m.buildingName.value_or(QString());
            seeded.name = m.elevatorName.value_or(QString());
            m_names->seed(seeded);
        }
    // Not awaited, so the rows appear at once and the names follow. Seeding comes first, which
    // spares those elevators a read.
    QCoro::connect(m_names->lookUp(rows), this, [this] { emit changed(); });
}
