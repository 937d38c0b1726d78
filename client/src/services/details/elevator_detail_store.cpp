/*
 * Fills in the parts of an elevator's detail page through services looked up in the registry at
 * each use. The parts load independently, and most failures end in a fallback value or a log
 * entry; a failed building read is told through `failed`, and a failed reloadElevator is thrown to
 * its caller. loadBuildingData is the one load that runs others, awaiting the contract dates and
 * the fault counters before it shows the building.
 */
#include "services/details/elevator_detail_store.h"

#include "models/block.h"
#include "models/contract.h"
#include "services/block_service.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/core/service_locator.h"
#include "services/elevator_service.h"
#include "services/interfaces/i_contract_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/maintenance_service.h"
#include "services/qr_service.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <algorithm>

namespace {

// The registered service; without a registry a ServiceNotRegistered failure.
template <typename T>
T& edService(ServiceLocator* services)
{
    // The type's name in the message comes from typeid, so its spelling depends on the compiler;
    // it is meant for finding the missing service, not for comparing.
    if (!services)
        throw ServiceNotRegistered(QStringLiteral("Ekranın servis kaydı yok: ") + QString::fromLatin1(typeid(T).name()));
    return services->get<T>();
}

} // namespace

ElevatorDetailStore::ElevatorDetailStore(Elevator elevator, ServiceLocator* services, QObject* parent)
    : QObject(parent)
    , m_elevator(std::move(elevator))
    , m_services(services)
{
}

// Changes only the held copy and emits nothing, so a caller that wants a redraw has to cause it. A
// later reloadElevator replaces the flag with the value it reads.
void ElevatorDetailStore::markOutOfService()
{
    m_elevator.includeInMaintenance = false;
}

OwnedTask<void> ElevatorDetailStore::loadBuildingData()
{
    m_isLoading = true;
    emit changed();
    try {
        // Held in a local until the contract and the counters are done, so the building appears
        // together with them. When this read fails, neither of the two is started and an earlier
        // m_building stays.
        Building building = co_await edService<BuildingService>(m_services).getBuilding(m_elevator.buildingId);
        co_await loadActiveContract();
        co_await loadFaultCounters();
        m_building = std::move(building);
        m_isLoading = false;
        emit changed();
    } catch (const std::exception& e) {
        m_isLoading = false;
        emit changed();
        emit failed(userTextOf(e));
    }
}

// Emits nothing itself; inside loadBuildingData the counters' load that follows sends `changed`.
OwnedTask<void> ElevatorDetailStore::loadActiveContract()
{
    try {
        const QList<Contract> contracts =
            co_await edService<IContractService>(m_services).getContractsByElevator(m_elevator.id);
        // An empty list is thrown so that it takes the same way as a failed read: the elevator's
        // own contract dates are used.
        if (contracts.isEmpty())
            throw std::runtime_error("No contracts found");
        // The first contract with status "active" wins, wherever it stands: if only the second of
        // three is active, the second is chosen. With none active, the first in the service's
        // order is taken, which is why the list must not be empty here.
        auto active = std::find_if(contracts.begin(), contracts.end(),
                                   [](const Contract& c) { return c.status == QLatin1String("active"); });
        const Contract& chosen = active != contracts.end() ? *active : contracts.first();
        m_activeContractStartDate = chosen.contractStartDate;
        m_activeContractEndDate = chosen.contractEndDate;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading active contract for elevator ") + m_elevator.id, e);
        m_activeContractStartDate = m_elevator.contractStart;
        m_activeContractEndDate = m_elevator.contractEnd;
    }
}

OwnedTask<void> ElevatorDetailStore::loadFaultCounters()
{
    try {
        FaultCounters counters =
            co_await edService<ElevatorPersistentIssueService>(m_services).getFaultCountersForElevator(m_elevator.id);
        m_faultCounters = std::move(counters);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading fault counters for elevator ") + m_elevator.id, e);
        // Default counters are stored instead of leaving the optional unset, so the page can tell
        // a finished read from one still to come. They also replace counters from an earlier read.
        m_faultCounters = FaultCounters{};
    }
    emit changed();
}

OwnedTask<void> ElevatorDetailStore::loadElevatorHistory()
{
    // Keeps a second call from starting the same two reads again while the first is waiting.
    if (m_isLoadingHistory)
        co_return;
    m_isLoadingHistory = true;
    emit changed();
    try {
        // both requests in flight together
        auto maintenancesTask = edService<MaintenanceService>(m_services).getMaintenancesByElevator(m_elevator.id);
        auto issuesTask = edService<IIssueService>(m_services).getIssueHistory(m_elevator.id);
        QList<Maintenance> maintenances = co_await std::move(maintenancesTask);
        QList<Issue> issues = co_await std::move(issuesTask);
        maintenances.removeIf([](const Maintenance& m) { return m.status != MaintenanceStatus::COMPLETED; });
        std::stable_sort(maintenances.begin(), maintenances.end(),
                         [](const Maintenance& a, const Maintenance& b) { return a.date > b.date; });
        issues.removeIf([](const Issue& i) { return i.status != IssueStatus::resolved; });
        // An issue without an end time is placed by its report time. The sort is stable, so issues
        // with equal times keep the service's order.
        const auto ended = [](const Issue& i) { return i.endTime.value_or(i.reportTime); };
        std::stable_sort(issues.begin(), issues.end(),
                         [&](const Issue& a, const Issue& b) { return ended(a) > ended(b); });
        m_maintenanceHistory = std::move(maintenances);
        m_issueHistory = std::move(issues);
        m_isLoadingHistory = false;
        emit changed();
        Logger::info(QStringLiteral("ElevatorDetailScreen - History loaded: %1 maintenances, %2 issues")
                         .arg(m_maintenanceHistory->size())
                         .arg(m_issueHistory->size()));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading elevator history"), e);
        m_isLoadingHistory = false;
        emit changed();
    }
}

OwnedTask<void> ElevatorDetailStore::loadQRData()
{
    try {
        QString payload = co_await edService<QRService>(m_services).generateQRData(m_elevator);
        m_qrData = std::move(payload);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading QR data"), e);
    }
    // Set after a failure as well: done with no payload means there is no code to show, and the
    // page can stop waiting. skipQRData reaches the same state without a read.
    m_qrDone = true;
    emit changed();
}

OwnedTask<void> ElevatorDetailStore::loadBlockName()
{
    // An unset id and an empty one both mean that no block is assigned. Each way through this
    // method leaves some text in m_blockName, so an unset name means the load has not finished.
    if (!m_elevator.blockId || m_elevator.blockId->isEmpty()) {
        m_blockName = QStringLiteral("Blok atanmamış");
        emit changed();
        co_return;
    }
    try {
        const Block block = co_await edService<BlockService>(m_services).getBlock(*m_elevator.blockId);
        m_blockName = block.name;
    } catch (const std::exception&) {
        m_blockName = QStringLiteral("Blok bilgisi alınamadı");
    }
    emit changed();
}

OwnedTask<void> ElevatorDetailStore::reloadElevator()
{
    // A facade for this one call; it lives in the coroutine's frame and so outlasts the co_await
    // below.
    ElevatorService elevators(edService<DataCacheService>(m_services), edService<IElevatorService>(m_services));
    Elevator fresh = co_await elevators.getElevator(m_elevator.id);
    // Reached only when the read succeeded, so a failure leaves the old elevator in place. The
    // building, the contract dates and the other parts are not read again.
    m_elevator = std::move(fresh);
    emit changed();
}
