/*
 * Reads one building with its blocks and elevators, first through the cache and then fresh, and
 * keeps the result for a screen that redraws on `changed`. Building reads go through
 * loadBuildingFullData and are stored by take, which sets the fields silently, so the load that
 * called it emits the signal. loadFirst chains two refresh calls. The recent history is a separate
 * read with its own flag.
 */
#include "services/details/building_detail_store.h"

#include "services/building_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/maintenance_service.h"
#include "utils/logger.h"

#include <algorithm>

BuildingDetailStore::BuildingDetailStore(Building building, Deps deps, QObject* parent)
    : QObject(parent)
    , m_building(std::move(building))
    , m_deps(deps)
{
}

void BuildingDetailStore::take(const BuildingFullData& data)
{
    m_elevators = data.elevators;
    m_blocks = data.blocks;
    m_building = data.building;
}

// Sets the same flag that refresh raises for a first load, and a refresh that ends clears it too.
void BuildingDetailStore::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

OwnedTask<void> BuildingDetailStore::loadCached()
{
    if (!m_deps.buildings)
        co_return;
    try {
        // Passing true allows a cached answer but does not promise one; a fresh answer is dropped
        // here without a signal.
        const BuildingFullData data = co_await m_deps.buildings->loadBuildingFullData(m_building.id, true);
        if (!data.fromCache)
            co_return;
        take(data);
        emit changed();
    } catch (...) {
        // the regular load follows and reports its own failure
    }
}

OwnedTask<void> BuildingDetailStore::loadFirst()
{
    // refresh gives false both for a fresh answer and for a failure, so the second read follows
    // only a cached first one.
    const bool fromCache = co_await refresh(true);
    if (fromCache)
        co_await refresh(false);
}

OwnedTask<bool> BuildingDetailStore::refresh(bool useCache)
{
    if (!m_deps.buildings)
        co_return false;
    // With blocks or elevators still missing this counts as a first load, with both held as a
    // refresh over data already shown. Both ways out clear the two flags, whichever was raised.
    if (!m_elevators || !m_blocks)
        m_loading = true;
    else
        m_refreshing = true;
    emit changed();
    Logger::info(QStringLiteral("Bina yuklemesi baslatiliyor: ") + m_building.id);
    try {
        const BuildingFullData data = co_await m_deps.buildings->loadBuildingFullData(m_building.id, useCache);
        Logger::info(QStringLiteral("Bina bilgileri guncellendi: ") + data.building.name +
                     (data.fromCache ? QStringLiteral(" (cache)") : QStringLiteral(" (fresh)")));
        Logger::info(QStringLiteral("Bina bloklari yuklendi, blok sayisi: %1").arg(data.blocks.size()));
        take(data);
        m_loading = false;
        m_refreshing = false;
        emit changed();
        co_return data.fromCache;
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        Logger::error(QStringLiteral("Building detail refresh error"), error);
        m_loading = false;
        m_refreshing = false;
        emit changed();
        emit failed(error);
    }
    co_return false;
}

OwnedTask<void> BuildingDetailStore::loadRecentHistory()
{
    // A call made while another is running returns at once, so the flag has to be cleared on
    // success and on failure alike.
    if (m_historyLoading || !m_deps.maintenances || !m_deps.issues)
        co_return;
    m_historyLoading = true;
    emit changed();
    try {
        // A QCoro task starts running when it is created, so both reads are under way before the
        // first co_await.
        QCoro::Task<QList<Maintenance>> maintenanceRead = m_deps.maintenances->getMaintenancesByBuilding(m_building.id);
        QCoro::Task<QList<Issue>> issueRead = m_deps.issues->getIssuesByBuilding(m_building.id);
        QList<Maintenance> maintenances = co_await maintenanceRead;
        QList<Issue> issues = co_await issueRead;
        // Filtering comes before the cut to three: of four maintenances where the newest is not
        // completed, the other three are kept, not two.
        maintenances.removeIf([](const Maintenance& m) { return m.status != MaintenanceStatus::COMPLETED; });
        std::stable_sort(maintenances.begin(), maintenances.end(),
                         [](const Maintenance& a, const Maintenance& b) { return a.date > b.date; });
        issues.removeIf([](const Issue& i) { return i.status != IssueStatus::resolved; });
        const auto when = [](const Issue& i) { return i.endTime.value_or(i.reportTime); };
        std::stable_sort(issues.begin(), issues.end(), [&when](const Issue& a, const Issue& b) { return when(a) > when(b); });
        // mid takes what there is when fewer than three remain; an empty list then means "none",
        // while an unset optional means "never loaded".
        m_recentMaintenances = maintenances.mid(0, 3);
        m_recentIssues = issues.mid(0, 3);
        m_historyLoading = false;
        emit changed();
        Logger::info(QStringLiteral("BuildingDetailScreen - Recent history loaded: %1 maintenances, %2 issues")
                         .arg(m_recentMaintenances->size())
                         .arg(m_recentIssues->size()));
    } catch (...) {
        // The lists held before stay, and `failed` is not emitted: this failure only reaches the
        // log.
        Logger::error(QStringLiteral("Error loading recent history"), std::current_exception());
        m_historyLoading = false;
        emit changed();
    }
}

OwnedTask<void> BuildingDetailStore::deactivate(QString reason)
{
    // The held building is not changed here, so the screen shows the new state only after another
    // load.
    co_await m_deps.buildings->deactivateBuilding(m_building.id, reason.trimmed());
}
