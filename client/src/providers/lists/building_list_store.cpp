#include "providers/lists/building_list_store.h"

#include "models/contract.h"
#include "providers/technician_provider.h"
#include "services/building_service.h"
#include "services/contract_service.h"
#include "services/edge_function_service.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <vector>

namespace BLR = BuildingListRules;

namespace {

const QString kBuildingFunction = QStringLiteral("building-operations");

QStringList buildingIdsOf(const QList<Building>& buildings)
{
    QStringList ids;
    ids.reserve(buildings.size());
    for (const Building& b : buildings)
        ids.append(b.id);
    return ids;
}

QJsonObject buildingBatchBody(const QString& action, const QStringList& ids)
{
    return {{QStringLiteral("action"), action},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("buildingIds"), QJsonArray::fromStringList(ids)}}}};
}

} // namespace

ListSnapshot<BuildingListStore::Data>& BuildingListStore::copy()
{
    static ListSnapshot<Data> instance;
    return instance;
}

BuildingListStore::BuildingListStore(Deps deps, QObject* parent) : ListStore(parent), m_deps(std::move(deps))
{
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, &ListStore::changed);
}

QDateTime BuildingListStore::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

void BuildingListStore::setBuildings(QList<Building> buildings)
{
    // The districts first: the redraw fills the district drop-down from them.
    m_districts = BLR::districtsOf(buildings);
    m_buildings = std::move(buildings);
    emit changed();
}

void BuildingListStore::restoreCopy()
{
    if (!copy().has())
        return;
    const Data& c = copy().data();
    m_side.fees = c.fees;
    m_side.elevatorCounts = c.counts;
    m_side.managerNames = c.managerNames;
    m_side.managerPhones = c.managerPhones;
    setBuildings(c.buildings);
    setLoading(false);
    m_isShowingCachedData = true;
    if (!m_buildings.isEmpty())
        QCoro::connect(loadPeriodicMaintenanceSummary(m_buildings), this, [] {});
}

void BuildingListStore::keepCopy()
{
    copy().keep({.buildings = m_buildings,
                 .fees = m_side.fees,
                 .counts = m_side.elevatorCounts,
                 .managerNames = m_side.managerNames,
                 .managerPhones = m_side.managerPhones},
                now());
}

OwnedTask<void> BuildingListStore::refresh(Query query)
{
    copy().unstamp();
    co_await load(query, true, false);
}

OwnedTask<void> BuildingListStore::load(Query query, bool forceRefresh, bool silent)
{
    if (!forceRefresh && copy().isFresh(now())) {
        if (!m_buildings.isEmpty())
            QCoro::connect(loadPeriodicMaintenanceSummary(m_buildings), this, [] {});
        co_return;
    }
    if (!m_deps.buildings)
        co_return;
    setRefreshing(true);
    if (!silent && m_buildings.isEmpty())
        setLoading(true);
    QList<Building> fetched;
    std::exception_ptr failure;
    try {
        if (query.technicianId && !query.technicianId->isEmpty())
            fetched = co_await m_deps.buildings->getActiveBuildingsByTechnician(*query.technicianId);
        else if (query.status == BuildingStatusFilter::active)
            fetched = co_await m_deps.buildings->getActiveBuildings();
        else if (query.status == BuildingStatusFilter::inactive)
            fetched = co_await m_deps.buildings->getBuildingsByStatus(QStringLiteral("inactive"));
        else
            fetched = co_await m_deps.buildings->getBuildings();
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_deps.inView && !m_deps.inView())
        co_return;
    if (failure) {
        emit failed(QStringLiteral("Hata: ") + Logger::errorText(failure));
        if (!silent)
            setLoading(false);
        setRefreshing(false);
        co_return;
    }
    m_isShowingCachedData = false;
    setBuildings(fetched);
    rowsShown(silent, fetched.isEmpty(), [this, fetched] { return supplementalLoads(fetched); });
}

OwnedTask<void> BuildingListStore::supplementalLoads(QList<Building> buildings)
{
    try {
        // Both requests go out at once; the fees and the summary write their own maps.
        OwnedTask<void> fees = loadBuildingFees(buildings);
        OwnedTask<void> summary = loadPeriodicMaintenanceSummary(buildings);
        co_await fees;
        co_await summary;
        emit changed();
        keepCopy();
    } catch (...) {
        Logger::error(QStringLiteral("ActiveBuildingsScreen: Supplemental data load error"), std::current_exception());
    }
    setRefreshing(false);
}

OwnedTask<QHash<QString, QJsonObject>> BuildingListStore::fetchFeeSnapshot(QStringList ids)
{
    QHash<QString, QJsonObject> rows;
    for (qsizetype offset = 0; offset < ids.size(); offset += kBatch) {
        const QStringList batch = ids.mid(offset, kBatch);
        const QJsonObject reply =
            co_await m_deps.functions->callFunction(kBuildingFunction, buildingBatchBody(QStringLiteral("getExportData"), batch));
        if (reply.value(QStringLiteral("success")) != QJsonValue(true) || !reply.value(QStringLiteral("data")).isArray()) {
            Logger::warning(QStringLiteral("ActiveBuildingsScreen: getExportData batch failed (offset: %1, size: %2)")
                                .arg(offset)
                                .arg(batch.size()));
            throw MessageError(QStringLiteral("Failed to fetch export data batch"));
        }
        for (const QJsonValue& v : reply.value(QStringLiteral("data")).toArray()) {
            const QJsonObject row = v.toObject();
            const QString id = row.value(QStringLiteral("buildingId")).toString();
            if (!id.isEmpty())
                rows.insert(id, row);
        }
    }
    co_return rows;
}

OwnedTask<void> BuildingListStore::loadBuildingFees(QList<Building> buildings)
{
    if (buildings.isEmpty() || !m_deps.functions)
        co_return;
    QHash<QString, QJsonObject> snapshot;
    bool failedRead = false;
    try {
        snapshot = co_await fetchFeeSnapshot(buildingIdsOf(buildings));
    } catch (...) {
        failedRead = true;
        if (buildings.size() > kManualFeeLimit)
            Logger::error(QStringLiteral("ActiveBuildingsScreen: Fee snapshot failed, skipping manual calc for %1 buildings")
                              .arg(buildings.size()),
                          std::current_exception());
    }
    if (failedRead) {
        if (buildings.size() <= kManualFeeLimit)
            co_await calculateFeesManually(buildings);
        co_return;
    }
    QList<Building> missing;
    for (const Building& b : std::as_const(buildings)) {
        const auto row = snapshot.constFind(b.id);
        if (row != snapshot.constEnd())
            BLR::applyFeeRow(b.id, *row, m_side);
        else
            missing.append(b);
    }
    if (missing.isEmpty())
        co_return;
    if (missing.size() > kManualFeeLimit) {
        Logger::warning(QStringLiteral("ActiveBuildingsScreen: Skipping manual fee calculation for %1 buildings "
                                       "(threshold: %2)")
                            .arg(missing.size())
                            .arg(kManualFeeLimit));
        co_return;
    }
    co_await calculateFeesManually(missing);
}

OwnedTask<void> BuildingListStore::calculateFeesManually(QList<Building> buildings)
{
    for (qsizetype start = 0; start < buildings.size(); start += kManualFeeLimit) {
        std::vector<OwnedTask<void>> group;
        for (qsizetype i = start; i < std::min<qsizetype>(start + kManualFeeLimit, buildings.size()); ++i)
            group.push_back(calculateOneFee(buildings[i]));
        for (OwnedTask<void>& task : group)
            co_await task;
    }
}

OwnedTask<void> BuildingListStore::calculateOneFee(Building building)
{
    double fee = 0;
    int count = 0;
    try {
        const QList<Elevator> elevators = co_await m_deps.buildings->getActiveElevatorsByBuilding(building.id);
        QList<Contract> active;
        if (m_deps.contracts)
            for (const Contract& c : co_await m_deps.contracts->getContractsByBuilding(building.id))
                if (c.status == QLatin1String("active"))
                    active.append(c);
        fee = BLR::calculateTotalPrice(elevators, active);
        count = static_cast<int>(elevators.size());
    } catch (...) {
        fee = 0;
        count = 0;
    }
    m_side.fees.insert(building.id, fee);
    m_side.elevatorCounts.insert(building.id, count);
    if (building.manager) {
        if (!building.manager->fullName.isEmpty())
            m_side.managerNames.insert(building.id, building.manager->fullName);
        if (!building.manager->phone.isEmpty())
            m_side.managerPhones.insert(building.id, building.manager->phone);
    }
}

OwnedTask<void> BuildingListStore::loadPeriodicMaintenanceSummary(QList<Building> buildings)
{
    if (buildings.isEmpty() || !m_deps.functions)
        co_return;
    if (m_lastPeriodicSummaryLoad && m_lastPeriodicSummaryLoad->secsTo(now()) < kSummarySeconds &&
        !m_side.periodic.isEmpty())
        co_return;
    m_side.periodicLoading = true;
    emit changed();
    QHash<QString, BLR::PeriodicCount> base;
    for (const Building& b : std::as_const(buildings))
        base.insert(b.id, {});
    try {
        const QJsonObject reply = co_await m_deps.functions->callFunction(
            kBuildingFunction, buildingBatchBody(QStringLiteral("getPeriodicSummaryForBuildings"), buildingIdsOf(buildings)));
        const QJsonValue summaries = reply.value(QStringLiteral("summaries"));
        if (reply.value(QStringLiteral("success")) != QJsonValue(true) || !summaries.isObject()) {
            Logger::error(QStringLiteral("ActiveBuildingsScreen: Invalid periodic summary response: ") +
                          QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
            m_side.periodic = base;
        } else {
            const QJsonObject map = summaries.toObject();
            for (auto it = map.begin(); it != map.end(); ++it) {
                if (!it.value().isObject())
                    continue;
                const QJsonObject s = it.value().toObject();
                base.insert(it.key(), {s.value(QStringLiteral("completed")).toInt(), s.value(QStringLiteral("total")).toInt()});
            }
            m_side.periodic = base;
            m_lastPeriodicSummaryLoad = now();
        }
    } catch (...) {
        Logger::error(QStringLiteral("ActiveBuildingsScreen: Error loading periodic maintenance summary"),
                      std::current_exception());
        m_side.periodic = base;
    }
    m_side.periodicLoading = false;
    emit changed();
}

OwnedTask<void> BuildingListStore::loadTechnicians()
{
    TechnicianProvider* provider = m_deps.technicians;
    if (!provider)
        co_return;
    m_isLoadingTechnicians = true;
    emit changed();
    try {
        if (!provider->isLoaded())
            co_await provider->loadTechnicians(false);
        m_side.technicians = provider->activeTechnicians();
    } catch (...) {
        emit failed(QStringLiteral("Teknisyenler yüklenirken hata: ") + Logger::errorText(std::current_exception()));
    }
    m_isLoadingTechnicians = false;
    emit changed();
}

OwnedTask<void> BuildingListStore::takeStreamed(QList<Building> buildings)
{
    QSet<QString> known;
    for (const Building& b : std::as_const(m_buildings))
        known.insert(b.id);
    QList<Building> added;
    for (const Building& b : std::as_const(buildings))
        if (!known.contains(b.id))
            added.append(b);
    setBuildings(buildings);
    if (!added.isEmpty()) {
        co_await loadBuildingFees(added);
        emit changed();
    }
    keepCopy();
}

OwnedTask<QList<QStringList>> BuildingListStore::exportRows(QList<Building> buildings, std::function<bool(int)> progress)
{
    const QStringList ids = buildingIdsOf(buildings);
    QList<QStringList> rows;
    for (qsizetype offset = 0; offset < ids.size(); offset += kBatch) {
        const QStringList batch = ids.mid(offset, kBatch);
        if (!progress(static_cast<int>(offset + batch.size())))
            throw MessageError(QStringLiteral("Export iptal edildi"));
        const QJsonObject reply =
            co_await m_deps.functions->callFunction(kBuildingFunction, buildingBatchBody(QStringLiteral("getExportData"), batch));
        const QJsonValue data = reply.value(QStringLiteral("data"));
        if (reply.value(QStringLiteral("success")) != QJsonValue(true) || !data.isArray()) {
            // A file that silently leaves out a whole batch would be reported as saved:
            // the export stops here instead.
            const int number = static_cast<int>(offset / kBatch + 1);
            Logger::warning(QStringLiteral("Edge function failed for batch %1 (%2 buildings)").arg(number).arg(batch.size()));
            throw MessageError(QStringLiteral("%1 yapının verisi alınamadı (parti %2). Lütfen tekrar deneyin.")
                                   .arg(batch.size())
                                   .arg(number));
        }
        for (const QJsonValue& row : data.toArray())
            rows.append(BLR::exportRow(row.toObject()));
    }
    if (rows.isEmpty())
        throw MessageError(QStringLiteral("Hiçbir yapı için veri alınamadı. Lütfen tekrar deneyin."));
    co_return rows;
}
