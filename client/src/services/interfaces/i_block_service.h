#pragma once

#include "models/block.h"
#include "services/core/base_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// Reads and creation of the blocks of buildings in the backend.
class IBlockService : public BaseService {
public:
    virtual QCoro::Task<QList<Block>> getBuildingBlocks(QString buildingId) = 0;
    virtual QCoro::Task<QList<Block>> getBlocksByBuilding(QString buildingId) = 0;
    virtual QCoro::Task<Block> getBlock(QString blockId) = 0;
    // Through the edge function, else stored directly.
    // id: the block's own id, made once by the screen (none: a new one); the
    // same block sent again after a lost answer is found, not made twice.
    virtual QCoro::Task<Block> createBlockWithEdgeFunction(QString buildingId, int floorCount, QString name,
                                                           QString id = {}) = 0;
    // Stored directly.
    virtual QCoro::Task<Block> createBlock(QString buildingId, int floorCount, QString name) = 0;
};
