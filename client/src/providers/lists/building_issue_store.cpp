#include "providers/lists/building_issue_store.h"

#include "models/elevator.h"
#include "providers/lists/issue_history_rules.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "utils/logger.h"

BuildingIssueStore::BuildingIssueStore(QString buildingId, IIssueService& issues, IElevatorService* elevators,
                                       QObject* parent)
    : ListStore(parent), m_buildingId(std::move(buildingId)), m_issues(issues), m_elevators(elevators)
{
}

OwnedTask<QList<Issue>> BuildingIssueStore::resolved()
{
    const QList<Issue> answer = co_await m_issues.getIssuesByBuilding(m_buildingId);
    Logger::info(QStringLiteral("BuildingIssueHistoryScreen - Yapı arızaları yüklendi: %1 adet").arg(answer.size()));
    QList<Issue> resolved = IssueHistoryRules::buildingResolved(answer);
    Logger::info(QStringLiteral("BuildingIssueHistoryScreen - Çözülmüş arızalar: %1 adet").arg(resolved.size()));
    co_return resolved;
}

void BuildingIssueStore::askNames(const QList<Issue>& issues)
{
    for (const Issue& issue : issues)
        if (!issue.elevatorId.isEmpty() && !m_names.contains(issue.elevatorId) && !m_asking.contains(issue.elevatorId))
            QCoro::connect(lookUp(issue.elevatorId), this, [] {});
}

OwnedTask<void> BuildingIssueStore::lookUp(QString elevatorId)
{
    if (!m_elevators)
        co_return;
    m_asking.insert(elevatorId);
    ++m_lookups;
    try {
        const Elevator elevator = co_await m_elevators->getElevator(elevatorId);
        m_names.insert(elevatorId, elevator.name);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Asansör verisi alınamadı: ") + elevatorId, e);
    }
    m_asking.remove(elevatorId);
    emit changed();
}
