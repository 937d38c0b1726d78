#pragma once

#include "services/interfaces/i_block_service.h"

#include <QJsonObject>

class BackendClient;
class EdgeFunctionService;

// Blocks through the edge function building-operations, with the blocks
// table as the fallback of every operation. No realtime stream.
class SupabaseBlockService : public IBlockService {
public:
    SupabaseBlockService(BackendClient& client, EdgeFunctionService& functions);

    QCoro::Task<QList<Block>> getBuildingBlocks(QString buildingId) override;
    QCoro::Task<QList<Block>> getBlocksByBuilding(QString buildingId) override;
    QCoro::Task<Block> getBlock(QString blockId) override;
    QCoro::Task<Block> createBlockWithEdgeFunction(QString buildingId, int floorCount, QString name,
                                                   QString id = {}) override;
    QCoro::Task<Block> createBlock(QString buildingId, int floorCount, QString name) override;

    // A block row (table or edge reply); fails on a missing required text, an
    // unreadable date or a maintenance flag that is not a boolean.
    static Block mapFromDatabase(const QJsonObject& row);
    static QJsonObject mapToDatabase(const Block& block);
    // The values of a new block: a new id, "<floors> katlı blok", in maintenance, created now.
    static Block newBlock(const QString& buildingId, int floorCount, const QString& name, const QString& id = {});

private:
    // The block as given, once: a block with its id stored already is that block.
    QCoro::Task<Block> insertBlock(Block block);
    QCoro::Task<QJsonObject> call(QString action, QJsonObject data);
    QCoro::Task<QList<Block>> blocksFromTable(QString buildingId);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
};
