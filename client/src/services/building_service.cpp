/*
 * Gives callers building data from the backend service, the block and elevator services and an
 * edge function, with part of it kept in the data cache. Most public methods hand a task and two
 * messages to withFailureMessage, while the private coroutines readBuilding, batchRead, fullData
 * and editBuilding hold the actual steps. loadBuildingFullData joins a building with its blocks
 * and elevators, sharing the cache entries that getBuilding and the block service fill and writing
 * the elevator entry itself. An update has to succeed before the entries of that building are
 * dropped.
 */
#include "services/building_service.h"

#include "services/asset_cache_keys.h"
#include "services/block_service.h"
#include "services/cache/data_cache_service.h"
#include "services/edge_function_service.h"
#include "services/facade_failure.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/logger.h"
#include "utils/app_exception.h"
#include "utils/row_reading.h"

#include <QJsonArray>

#include <exception>

BuildingService::BuildingService(DataCacheService& cache, IBuildingService& buildings, BlockService& blocks,
                                 IElevatorService& elevators, EdgeFunctionService& functions)
    : m_cache(cache), m_buildings(buildings), m_blocks(blocks), m_elevators(elevators), m_functions(functions)
{}

QCoro::Task<QList<Building>> BuildingService::getBuildings()
{
    return withFailureMessage(m_buildings.getBuildings(), QStringLiteral("Binalar getirilirken hata"),
                              QStringLiteral("Binalar getirilirken bir hata oluştu"));
}

QCoro::Task<QList<Building>> BuildingService::getActiveBuildings()
{
    return withFailureMessage(m_buildings.getActiveBuildings(), QStringLiteral("Aktif binalar getirilirken hata"),
                              QStringLiteral("Aktif binalar getirilirken bir hata oluştu"));
}

QCoro::Task<QList<Building>> BuildingService::getBuildingsByStatus(QString status)
{
    return withFailureMessage(m_buildings.getBuildingsByStatus(std::move(status)),
                              QStringLiteral("Binalar duruma göre getirilirken hata"),
                              QStringLiteral("Binalar duruma göre getirilirken bir hata oluştu"));
}

QCoro::Task<QList<Building>> BuildingService::getActiveBuildingsByTechnician(QString technicianId)
{
    return withFailureMessage(m_buildings.getActiveBuildingsByTechnician(std::move(technicianId)),
                              QStringLiteral("Teknisyen aktif binaları getirilirken hata"),
                              QStringLiteral("Teknisyen aktif binaları getirilirken bir hata oluştu"));
}

QCoro::Task<QList<Building>> BuildingService::getActiveBuildingsByCustomer(QString customerId)
{
    // The lambda takes the service pointer and its own copy of the id, because this function
    // returns the task without awaiting it and its parameter is gone by then. A captured reference
    // to customerId would dangle.
    IBuildingService* const buildings = &m_buildings;
    return withFailureMessage(
        m_cache.getOrFetch<QList<Building>>(
            AssetCacheKeys::customerBuildings(customerId),
            [buildings, customerId] { return buildings->getActiveBuildingsByCustomer(customerId); },
            AssetCacheKeys::kRegistryLifetime),
        QStringLiteral("Aktif müşteri binaları getirilirken hata"),
        QStringLiteral("Aktif müşteri binaları getirilirken bir hata oluştu"));
}

QCoro::Task<QList<Elevator>> BuildingService::getActiveElevatorsByBuilding(QString buildingId)
{
    IBuildingService* const buildings = &m_buildings;
    return withFailureMessage(
        m_cache.getOrFetch<QList<Elevator>>(
            AssetCacheKeys::activeBuildingElevators(buildingId),
            [buildings, buildingId] { return buildings->getActiveElevatorsByBuilding(buildingId); },
            AssetCacheKeys::kRegistryLifetime),
        QStringLiteral("Aktif bina asansörleri getirilirken hata"),
        QStringLiteral("Aktif bina asansörleri getirilirken bir hata oluştu"));
}

QCoro::Task<Building> BuildingService::getBuilding(QString buildingId, bool useCache)
{
    return withFailureMessage(readBuilding(std::move(buildingId), useCache), QStringLiteral("Bina getirilirken hata"),
                              QStringLiteral("Bina getirilirken bir hata oluştu"));
}

QCoro::Task<Building> BuildingService::readBuilding(QString buildingId, bool useCache)
{
    const QString key = AssetCacheKeys::buildingDetails(buildingId);
    if (!useCache) {
        // Removing first means that a failed read leaves no older entry behind. The fresh building
        // is not stored here either, so the next cached call has to fetch again.
        m_cache.remove(key);
        co_return co_await m_buildings.getBuilding(buildingId);
    }
    IBuildingService* const buildings = &m_buildings;
    std::function<QCoro::Task<Building>()> fetch = [buildings, buildingId] {
        return buildings->getBuilding(buildingId);
    };
    co_return co_await m_cache.getOrFetch<Building>(key, std::move(fetch), AssetCacheKeys::kRegistryLifetime);
}

QCoro::Task<Building> BuildingService::getBuildingDetails(QString buildingId)
{
    return m_buildings.getBuildingDetails(std::move(buildingId));
}

QCoro::Task<std::optional<Customer>> BuildingService::getBuildingManager(QString buildingId)
{
    // The await has to sit inside the try. The failure surfaces when the task is awaited, so
    // returning the task unawaited would carry the exception past this catch to the caller.
    try {
        co_return co_await m_buildings.getBuildingManager(buildingId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Bina yöneticisi getirilirken hata"), e);
    }
    co_return std::nullopt;
}

QCoro::Task<QList<Building>> BuildingService::getBuildingsByIds(QStringList buildingIds)
{
    return withFailureMessage(batchRead(std::move(buildingIds)),
                              QStringLiteral("Binalar toplu olarak getirilirken hata"),
                              QStringLiteral("Binalar toplu olarak getirilirken bir hata oluştu"));
}

QCoro::Task<QList<Building>> BuildingService::batchRead(QStringList buildingIds)
{
    // An empty id list is answered with an empty result, without calling the edge function.
    if (buildingIds.isEmpty())
        co_return QList<Building>();
    const QJsonObject body{{QStringLiteral("action"), QStringLiteral("getBuildingsByIds")},
                           {QStringLiteral("data"),
                            QJsonObject{{QStringLiteral("buildingIds"), QJsonArray::fromStringList(buildingIds)}}}};
    const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("building-operations"), body);
    const QJsonValue list = reply.value(QLatin1String("buildings"));
    // The reply is tested before its list is used. toArray on a missing or non-list value gives an
    // empty array, so without this test a failed call would look like a query that found no
    // buildings.
    if (!EdgeReply::succeededWith(reply, QStringLiteral("buildings"))) {
        Logger::warning(QStringLiteral("BuildingService - Batch query failed: ") +
                        EdgeReply::errorText(reply, QStringLiteral("null")));
        throw MessageError(EdgeReply::errorText(reply, QStringLiteral("Binalar toplu olarak getirilemedi")));
    }
    const QList<Building> buildings = RowReading::readAll(list.toArray(), &Building::fromJson, QStringLiteral("Building"));
    Logger::info(QStringLiteral("BuildingService - Fetched %1 buildings in batch query").arg(buildings.size()));
    co_return buildings;
}

QCoro::Task<BuildingFullData> BuildingService::loadBuildingFullData(QString buildingId, bool useCache)
{
    return withFailureMessage(fullData(std::move(buildingId), useCache),
                              QStringLiteral("Building full data yüklenirken hata"),
                              QStringLiteral("Building verileri yüklenirken bir hata oluştu"));
}

QCoro::Task<BuildingFullData> BuildingService::fullData(QString buildingId, bool useCache)
{
    // The shortcut needs all three entries. If one is missing, say the elevators, all three go
    // through the reads below, where the building and the blocks can still come from their own
    // entries. fromCache becomes true on this path alone.
    if (useCache) {
        const auto building = m_cache.get<Building>(AssetCacheKeys::buildingDetails(buildingId));
        const auto blocks = m_cache.get<QList<Block>>(AssetCacheKeys::buildingBlocks(buildingId));
        const auto elevators = m_cache.get<QList<Elevator>>(AssetCacheKeys::buildingElevators(buildingId));
        if (building && blocks && elevators)
            co_return BuildingFullData{*building, *blocks, *elevators, true};
    }
    // the three reads run side by side; the load waits for all of them
    QCoro::Task<Building> buildingRead = getBuilding(buildingId, useCache);
    QCoro::Task<QList<Block>> blocksRead = m_blocks.getBuildingBlocks(buildingId, useCache);
    QCoro::Task<QList<Elevator>> elevatorsRead = m_elevators.getBuildingElevators(buildingId);
    // Each task gets its own try, so a failure in one does not skip the await of the others. The
    // failure kept is the first in the order building, blocks, elevators: if both the blocks and
    // the elevators fail, the caller sees the one from the blocks, whichever happened earlier.
    std::exception_ptr failure;
    BuildingFullData data;
    try {
        data.building = co_await std::move(buildingRead);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        data.blocks = co_await std::move(blocksRead);
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    try {
        data.elevators = co_await std::move(elevatorsRead);
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    // Thrown after the last await and before the cache write, so a partly filled result reaches
    // neither the caller nor the elevator entry.
    if (failure)
        std::rethrow_exception(failure);
    // The elevators were read straight from their service, so their entry is written here, under
    // the key that the shortcut at the top looks up.
    if (useCache)
        m_cache.set(AssetCacheKeys::buildingElevators(buildingId), data.elevators, AssetCacheKeys::kRegistryLifetime);
    co_return data;
}

QCoro::Task<void> BuildingService::updateBuilding(Building building)
{
    return withFailureMessage(editBuilding(std::move(building)), QStringLiteral("Bina güncellenirken hata"),
                              QStringLiteral("Bina güncellenirken bir hata oluştu"));
}

QCoro::Task<void> BuildingService::editBuilding(Building building)
{
    // The order matters: when the update throws, the entries stay, and when it succeeds, dropping
    // them makes the next cached read fetch the changed building.
    co_await m_buildings.updateBuilding(building);
    clearBuildingCache(building.id);
}

QCoro::Task<void> BuildingService::deactivateBuilding(QString buildingId, QString reason)
{
    // The success line is logged only once the backend has answered. A std::exception is logged
    // and replaced by a MessageError that ends with the text of the cause.
    try {
        Logger::info(QStringLiteral("Bina deaktif hale getiriliyor: ") + buildingId);
        co_await m_buildings.deactivateBuilding(buildingId, reason);
        Logger::info(QStringLiteral("Bina başarıyla deaktif hale getirildi: ") + buildingId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Bina deaktif hale getirilirken hata"), e);
        throw MessageError(QStringLiteral("Bina deaktif hale getirilirken bir hata oluştu: ") + Logger::errorText(e));
    }
}

QCoro::Task<void> BuildingService::reactivateBuilding(QString buildingId)
{
    // Same pattern as deactivateBuilding: the caller gets a MessageError with the cause's text at
    // its end.
    try {
        Logger::info(QStringLiteral("Bina aktif hale getiriliyor: ") + buildingId);
        co_await m_buildings.reactivateBuilding(buildingId);
        Logger::info(QStringLiteral("Bina başarıyla aktif hale getirildi: ") + buildingId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Bina aktif hale getirilirken hata"), e);
        throw MessageError(QStringLiteral("Bina aktif hale getirilirken bir hata oluştu: ") + Logger::errorText(e));
    }
}

// Drops exactly the three entries that fullData needs together, so after this call the next full
// load cannot take the shortcut until they are filled again.
void BuildingService::clearBuildingCache(const QString& buildingId)
{
    m_cache.remove(AssetCacheKeys::buildingDetails(buildingId));
    m_cache.remove(AssetCacheKeys::buildingBlocks(buildingId));
    m_cache.remove(AssetCacheKeys::buildingElevators(buildingId));
}

BroadcastChannel<QList<Building>>& BuildingService::buildingStream()
{
    return m_buildings.buildingStream();
}
