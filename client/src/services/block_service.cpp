/*
 * Serves the block lists of buildings through the data cache, one entry per building id.
 * getBuildingBlocks fills that entry through getOrFetch, and getCachedBlock later searches the
 * same entry without calling the backend, so it can find a block only while its building's list is
 * cached.
 */
#include "services/block_service.h"

#include "services/asset_cache_keys.h"
#include "services/cache/data_cache_service.h"
#include "services/interfaces/i_block_service.h"

BlockService::BlockService(DataCacheService& cache, IBlockService& blocks) : m_cache(cache), m_blocks(blocks) {}

QCoro::Task<QList<Block>> BlockService::getBuildingBlocks(QString buildingId, bool useCache)
{
    const QString key = AssetCacheKeys::buildingBlocks(buildingId);
    if (!useCache) {
        // Dropped before the read, so the old list is gone even when the read then fails.
        m_cache.remove(key);
        co_return co_await m_blocks.getBuildingBlocks(buildingId);
    }
    IBlockService* const blocks = &m_blocks;
    std::function<QCoro::Task<QList<Block>>()> fetch = [blocks, buildingId] {
        return blocks->getBuildingBlocks(buildingId);
    };
    co_return co_await m_cache.getOrFetch<QList<Block>>(key, std::move(fetch), AssetCacheKeys::kRegistryLifetime);
}

QCoro::Task<Block> BlockService::getBlock(QString blockId)
{
    return m_blocks.getBlock(std::move(blockId));
}

std::optional<Block> BlockService::getCachedBlock(const QString& buildingId, const QString& blockId)
{
    const std::optional<QList<Block>> cached = m_cache.get<QList<Block>>(AssetCacheKeys::buildingBlocks(buildingId));
    if (!cached)
        return std::nullopt;
    for (const Block& block : *cached)
        if (block.id == blockId)
            return block;
    return std::nullopt;
}
