/*
 * Loads the buildings through the service and sets a building's technician, with the loading flag
 * as the signal to listeners. Both coroutines turn the flag on, await the service, then turn it
 * off; the update runs a whole load inside its own span.
 */
#include "providers/building_provider.h"

#include "services/interfaces/i_building_service.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QPointer>

BuildingProvider::BuildingProvider(IBuildingService& buildings, QObject* parent)
    : QObject(parent)
    , m_service(buildings)
{
}

void BuildingProvider::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

void BuildingProvider::logError(const QString& message, const QString& error)
{
    Logger::error(QStringLiteral("BuildingProvider - ") + message, error);
}

OwnedTask<void> BuildingProvider::loadBuildings()
{
    QPointer<BuildingProvider> self(this);
    setLoading(true);
    Logger::debug(QStringLiteral("Loading buildings"));
    try {
        QList<Building> loaded = co_await m_service.getBuildings();
        // The provider may be destroyed during the await, so members are touched only after the
        // QPointer still finds it.
        if (!self)
            co_return;
        m_buildings = std::move(loaded);
        Logger::debug(QStringLiteral("Successfully loaded %1 buildings").arg(m_buildings.size()));
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        logError(QStringLiteral("Error loading buildings"), Logger::errorText(e));
    }
    setLoading(false);
}

OwnedTask<void> BuildingProvider::updateBuildingTechnician(QString buildingId, std::optional<QString> technicianId)
{
    QPointer<BuildingProvider> self(this);
    setLoading(true);
    QString failure;
    try {
        co_await m_service.updateBuildingTechnician(buildingId, technicianId);
        // loadBuildings logs its own failure, so a failed reload is not reported as a failed
        // update. A good update emits changed four times: on, on, off, off.
        if (self)
            co_await loadBuildings();
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        logError(QStringLiteral("Error updating building technician"), failure);
    setLoading(false);
    if (!failure.isEmpty())
        throw AppException(QStringLiteral("Failed to update building technician: ") + failure);
}
