/*
 * Loads the technician rows through the provider and counts four monthly figures for each
 * technician, one after the other. The rows' stamp and the figures live in function-local statics,
 * so all stores share them and a second list can be served without counting again. load decides
 * what is still fresh, loadStatistics starts a pass if needed, countingPasses keeps the loading
 * flag and the retry, and countingPass does the counting and stamps the result. A pass holds the
 * store by QPointer, as the store may be destroyed while it waits.
 */
#include "providers/lists/technician_list_store.h"

#include "models/elevator.h"
#include "providers/technician_provider.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

namespace TLR = TechnicianListRules;

ListSnapshot<bool>& TechnicianListStore::rowsCopy()
{
    static ListSnapshot<bool> instance;
    return instance;
}

ListSnapshot<TechnicianListStore::Figures>& TechnicianListStore::figuresCopy()
{
    static ListSnapshot<Figures> instance;
    return instance;
}

// Call this again after a wait rather than keeping the reference: a pass that ends moves the value
// out and puts a new one in with keep.
TechnicianListStore::Figures& TechnicianListStore::figures()
{
    ListSnapshot<Figures>& copy = figuresCopy();
    if (!copy.has()) {
        // Held from the first pass on; stamped only when a pass ends.
        copy.keep({}, QDateTime());
        copy.unstamp();
    }
    return copy.data();
}

TechnicianListStore::TechnicianListStore(Deps deps, QObject* parent) : ListStore(parent), m_deps(std::move(deps)) {}

TechnicianListStore::~TechnicianListStore() = default;

QDateTime TechnicianListStore::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

// Compares the number of technicians, not their ids: figures for 12 technicians no longer serve a
// list of 13, and a new pass is started.
bool TechnicianListStore::figuresServed(qsizetype technicians) const
{
    const Figures& f = figures();
    return figuresCopy().isFresh(now()) && f.complete && technicians == f.stats.due.size();
}

// Rows and figures are judged apart: fresh rows with stale figures lead to a count without a
// server load of the rows.
OwnedTask<void> TechnicianListStore::load(bool forceRefresh)
{
    TechnicianProvider* provider = m_deps.technicians;
    if (!provider)
        co_return;
    if (!forceRefresh && rowsCopy().isFresh(now()) && !provider->technicians().isEmpty()) {
        Logger::info(QStringLiteral("TechnicianListScreen - Using cached technician data (valid for 30 minutes)"));
        if (figuresCopy().isFresh(now()) && figures().complete && !figures().stats.due.isEmpty())
            co_return;
        co_await loadStatistics(provider->technicians());
        co_return;
    }
    Logger::info(QStringLiteral("TechnicianListScreen - Loading fresh technician data from server"));
    setLoading(true);
    // An empty result is not stamped either, so the next load asks the server again.
    const bool loaded = co_await provider->loadTechnicians();
    // A failed load is not remembered as a load.
    if (loaded && !provider->technicians().isEmpty())
        rowsCopy().keep(true, now());
    // Loading ends before the figures are counted, so the rows need not wait for the slower pass.
    setLoading(false);
    if (!forceRefresh && figuresServed(provider->technicians().size()))
        co_return;
    co_await loadStatistics(provider->technicians());
}

// The list is taken by value because the provider's own list may change while the pass waits. An
// empty list is never taken as served.
OwnedTask<void> TechnicianListStore::loadStatistics(QList<Technician> technicians)
{
    if (figuresServed(technicians.size()) && !technicians.isEmpty())
        co_return;
    co_await countingPasses(m_deps, this, technicians);
    // The pass drops the loading flag after its last signal, so one more is needed to show it.
    emit changed();
}

OwnedTask<void> TechnicianListStore::refresh()
{
    if (m_deps.technicians)
        m_deps.technicians->clearCache();
    // Figures and stamps are taken away before the signal and before load, so that neither a
    // listener nor the load meets the old values as fresh. An exception from load is logged here
    // and goes no further.
    Figures& f = figures();
    f.stats.clear();
    rowsCopy().unstamp();
    figuresCopy().unstamp();
    f.complete = false;
    f.stats.loading = false;
    emit changed();
    try {
        co_await load(true);
        Logger::info(QStringLiteral("TechnicianListScreen - Refresh completed successfully"));
    } catch (...) {
        Logger::error(QStringLiteral("TechnicianListScreen - Error during refresh"), std::current_exception());
    }
}

QCoro::Task<void> TechnicianListStore::countingPasses(Deps deps, QPointer<TechnicianListStore> store,
                                                      QList<Technician> technicians)
{
    Figures& f = figures();
    // Passes of several lists may overlap. With two running, the first to end lowers the count to
    // 1 and loading stays on; the second reaches 0 and turns it off.
    ++f.passes;
    f.stats.loading = true;
    if (store)
        emit store->changed();
    Logger::info(QStringLiteral("Loading statistics for %1 technicians using client-side calculation").arg(technicians.size()));
    std::exception_ptr failure;
    try {
        co_await countingPass(deps, store, technicians);
    } catch (...) {
        Logger::error(QStringLiteral("Error loading technician statistics"), std::current_exception());
        failure = std::current_exception();
    }
    // The second try stands outside the handler because co_await is not allowed inside a catch
    // block. If it fails too, the exception is rethrown only after the pass count has been
    // lowered.
    if (failure) {
        failure = nullptr;
        try {
            co_await countingPass(deps, store, technicians);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    Figures& after = figures();
    if (--after.passes <= 0) {
        after.passes = 0;
        after.stats.loading = false;
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> TechnicianListStore::countingPass(Deps deps, QPointer<TechnicianListStore> store,
                                                    QList<Technician> technicians)
{
    Logger::warning(QStringLiteral("Using fallback method for technician statistics"));
    // Capturing `deps` by reference holds across the waits, since the parameter lives in the
    // coroutine's frame.
    const auto now = [&deps] { return deps.clock ? deps.clock() : FirmTime::now(); };
    // Day, month and bounds are fixed once, so a pass that runs past midnight into a new month
    // still counts all technicians for the same month.
    const QDate today = FirmTime::dateOf(now());
    const int month = today.month();
    const auto [from, to] = TLR::monthBounds(today);
    // The services and the client outlive the list.
    IElevatorService* elevators = deps.elevators;
    IBuildingService* buildings = deps.buildings;
    BackendClient* client = deps.client;
    try {
        for (const Technician& t : std::as_const(technicians)) {
            try {
                if (!elevators || !buildings || !client)
                    throw AppException(QStringLiteral("services missing"));
                const QList<Elevator> list = co_await elevators->getElevatorsByTechnician(t.id);
                int due = 0;
                int excluded = 0;
                for (const Elevator& e : list) {
                    if (!e.includeInMaintenance)
                        continue;
                    // A red or yellow label keeps an elevator out even in its maintenance month.
                    // Of 10 elevators with 1 not included, 2 flagged and 3 others outside their
                    // month, 4 are due and 5 excluded.
                    const bool flagged = e.labelColor == LabelColor::red || e.labelColor == LabelColor::yellow;
                    if (!flagged && e.isMaintenanceMonth(month))
                        ++due;
                    else
                        ++excluded;
                }
                const int buildingCount = static_cast<int>((co_await buildings->getBuildingsByTechnician(t.id)).size());
                QueryBuilder query = client->from(QStringLiteral("maintenances"));
                // Only the ids are read, as the rows are merely counted. The date range takes in
                // the first of the month and stops before the first of the next.
                query.select(QStringLiteral("id"))
                    .eq(QStringLiteral("technician_id"), t.id)
                    .eq(QStringLiteral("is_periodic"), true)
                    .eq(QStringLiteral("status"), QStringLiteral("completed"))
                    .gte(QStringLiteral("date"), from)
                    .lt(QStringLiteral("date"), to);
                const int completed = static_cast<int>((co_await query.rows()).size());
                figures().stats.store(t.id, due, completed, excluded, buildingCount);
            } catch (...) {
                Logger::error(QStringLiteral("Error loading statistics for technician ") + t.name, std::current_exception());
                // Zeros keep an entry for this technician, so the pass goes on with the next one
                // and the size of `due` can still match the list.
                figures().stats.store(t.id, 0, 0, 0, 0);
            }
            if (store)
                emit store->changed();
        }
        // The copy's stamp is the figures' load time.
        Figures counted = std::move(figures());
        // Moving the whole value keeps the pass count and loading flag that countingPasses still
        // needs. There is no wait between the move and keep, so no other coroutine sees the
        // emptied figures.
        counted.complete = true;
        figuresCopy().keep(std::move(counted), now());
    } catch (...) {
        Logger::error(QStringLiteral("Error in fallback statistics loading"), std::current_exception());
        figures().stats.clear();
    }
}
