#pragma once

#include "models/block.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class DataCacheService;
class IBlockService;

// The blocks of buildings for the screens, each building's list kept in the
// data cache for 600 s. Failures of the backend service pass through.
class BlockService {
public:
    BlockService(DataCacheService& cache, IBlockService& blocks);

    // With the cache: the cached list or a read that is then kept; without:
    // the cached list is dropped and the read is not kept.
    QCoro::Task<QList<Block>> getBuildingBlocks(QString buildingId, bool useCache = true);
    QCoro::Task<Block> getBlock(QString blockId);
    // From the cached list of the building alone; none when nothing is cached or the block is not in it.
    std::optional<Block> getCachedBlock(const QString& buildingId, const QString& blockId);

private:
    DataCacheService& m_cache;
    IBlockService& m_blocks;
};
