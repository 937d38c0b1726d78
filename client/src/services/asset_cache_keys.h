#pragma once

#include <QString>

#include <chrono>

// Keys of the registry's entries in the shared data cache: a fixed prefix
// followed directly by the id.
namespace AssetCacheKeys {

inline constexpr std::chrono::seconds kRegistryLifetime{600};

inline QString buildingDetails(const QString& buildingId)
{
    return QStringLiteral("building_details_") + buildingId;
}
inline QString buildingBlocks(const QString& buildingId)
{
    return QStringLiteral("building_blocks_") + buildingId;
}
// All elevators of a building (building and elevator facades).
inline QString buildingElevators(const QString& buildingId)
{
    return QStringLiteral("building_elevators_") + buildingId;
}
// The active elevators of a building (building facade and preloader).
inline QString activeBuildingElevators(const QString& buildingId)
{
    return QStringLiteral("elevators_building_") + buildingId;
}
inline QString customerBuildings(const QString& customerId)
{
    return QStringLiteral("buildings_customer_") + customerId;
}

} // namespace AssetCacheKeys
