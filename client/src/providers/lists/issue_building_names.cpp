/*
 * Collects the elevators of issues that lack a building name, reads them one after another and
 * remembers the names found. The fetching flag spans all the reads and turns a second lookup away.
 */
#include "providers/lists/issue_building_names.h"

#include "models/elevator.h"
#include "services/interfaces/i_elevator_service.h"
#include "utils/logger.h"

#include <QStringList>

namespace {
// What a failed read of an elevator answers in place of its building's name.
const QString kPlaceholderBuilding = QStringLiteral("Error loading building info");
} // namespace

IssueBuildingNames::IssueBuildingNames(IElevatorService* elevators, QObject* parent)
    : QObject(parent), m_elevators(elevators)
{
}

OwnedTask<std::optional<QHash<QString, QString>>> IssueBuildingNames::lookUp(QList<Issue> issues)
{
    if (m_fetching || !m_elevators)
        co_return std::nullopt;
    QStringList ids;
    // Only found names are remembered, so an elevator that gave none is asked again by a later
    // lookup.
    for (const Issue& issue : issues)
        if (issue.buildingName.isEmpty() && !m_names.contains(issue.elevatorId) && !ids.contains(issue.elevatorId))
            ids.append(issue.elevatorId);
    if (ids.isEmpty())
        co_return std::nullopt;
    m_fetching = true;
    emit started();
    QHash<QString, QString> found;
    for (const QString& id : std::as_const(ids)) {
        // The try is inside the loop, so one failed read costs only its own elevator.
        try {
            ++m_reads;
            const Elevator elevator = co_await m_elevators->getElevatorById(id);
            if (!elevator.buildingName.isEmpty() && elevator.buildingName != kPlaceholderBuilding)
                found.insert(id, elevator.buildingName);
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error fetching elevator data for elevator ") + id + QStringLiteral(": ") +
                          Logger::errorText(e));
        }
    }
    // Merged after the last read, so names() doesn't change halfway. A lookup that read but found
    // nothing returns an empty hash, not nullopt.
    for (auto it = found.constBegin(); it != found.constEnd(); ++it)
        m_names.insert(it.key(), it.value());
    m_fetching = false;
    co_return found;
}
