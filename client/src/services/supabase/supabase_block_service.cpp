/*
 * Reads and creates the blocks of a building, using the building-operations edge function first
 * and the blocks table as the second way. The table is used when the function gives no answer;
 * during creation a refusal is final and is not retried there. Rows from both sources go through
 * mapFromDatabase, and writes to the table go through mapToDatabase. A new block gets its id
 * before anything is sent, which lets both ways of storing it refer to the same row.
 */
#include "services/supabase/supabase_block_service.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/row_reading.h"
#include "utils/uuid.h"

#include <QJsonArray>

namespace {

// A maintenance flag of a block row: a boolean, or null / no key for false.
bool blockFlag(const QJsonObject& row, const char* key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return false;
    if (v.isBool())
        return v.toBool();
    // Any other kind, such as the number 1 or a text, is handed to wrongKind together with its
    // key. If that call returns, Json::boolean decides, and a value it can't read counts as false.
    Json::wrongKind(key, "flag", v);
    return Json::boolean(v).value_or(false);
}

// Shared by the function's reply and the table query, so both lists are read by the same rules.
QList<Block> blocksOfRows(const QJsonArray& rows)
{
    return RowReading::readAll(rows, &SupabaseBlockService::mapFromDatabase, QStringLiteral("Block"));
}

} // namespace

SupabaseBlockService::SupabaseBlockService(BackendClient& client, EdgeFunctionService& functions)
    : m_client(client), m_functions(functions)
{
    logInfo(QStringLiteral("SupabaseBlockService başlatıldı - Realtime disabled for performance"));
}

Block SupabaseBlockService::mapFromDatabase(const QJsonObject& row)
{
    Block b;
    b.id = Json::requireText(row, "id");
    b.name = Json::requireText(row, "name");
    b.buildingId = Json::requireText(row, "building_id");
    // Both flags are read before one is chosen, so a value of the wrong kind is noticed even in
    // the key that loses. Presence decides, not the value: with is_in_maintenance null and
    // include_in_maintenance true, the result is false.
    const bool isInMaintenance = blockFlag(row, "is_in_maintenance");
    const bool includeInMaintenance = blockFlag(row, "include_in_maintenance");
    // the newer key wins whenever the row holds it
    b.includeInMaintenance = row.contains(QLatin1String("is_in_maintenance")) ? isInMaintenance : includeInMaintenance;
    b.createdAt = Json::requireIsoDateTime(row, "created_at");
    b.updatedAt = Json::requireIsoDateTime(row, "updated_at");
    return b;
}

QJsonObject SupabaseBlockService::mapToDatabase(const Block& block)
{
    // One value is written under both maintenance keys, so a reader gets the same answer from
    // either. Keep the two in step, since mapFromDatabase prefers is_in_maintenance.
    return QJsonObject{{QStringLiteral("id"), block.id},
                       {QStringLiteral("building_id"), block.buildingId},
                       {QStringLiteral("name"), block.name},
                       {QStringLiteral("include_in_maintenance"), block.includeInMaintenance},
                       {QStringLiteral("is_in_maintenance"), block.includeInMaintenance},
                       {QStringLiteral("created_at"), DateTimeUtils::toIso(block.createdAt)},
                       {QStringLiteral("updated_at"), DateTimeUtils::toIso(block.updatedAt)}};
}

// Builds the block in memory only; nothing is stored here. An empty id asks for a new random UUID,
// and a given one is kept.
Block SupabaseBlockService::newBlock(const QString& buildingId, int floorCount, const QString& name, const QString& id)
{
    Block b;
    b.id = id.isEmpty() ? Uuid::v4() : id;
    b.name = name;
    b.buildingId = buildingId;
    // For 5 floors this gives "5 katlı blok". The text stays with this object: mapToDatabase does
    // not write it and mapFromDatabase does not read it.
    b.description = QString::number(floorCount) + QStringLiteral(" katlı blok");
    b.includeInMaintenance = true;
    // The clock is read once, so both times of a new block are equal.
    b.createdAt = b.updatedAt = FirmTime::now();
    return b;
}

// Passes the function's task straight on and is not a coroutine itself, so errors appear where the
// caller awaits it.
QCoro::Task<QJsonObject> SupabaseBlockService::call(QString action, QJsonObject data)
{
    return m_functions.callFunction(QStringLiteral("building-operations"),
                                    EdgeReply::body(action, data));
}

QCoro::Task<QList<Block>> SupabaseBlockService::getBuildingBlocks(QString buildingId)
{
    logInfo(QStringLiteral("Binanın blokları getiriliyor: ") + buildingId);
    const QJsonObject arguments{{QStringLiteral("buildingId"), buildingId}};
    const QJsonObject reply = co_await call(QStringLiteral("getBlocksByBuilding"), arguments);
    if (EdgeReply::succeededElseNoAnswer(reply, QStringLiteral("Invalid response from Edge Function"))) {
        // No list, or null, means a building without blocks and gives an empty result without
        // asking the table. Any other kind is an error: {"blocks": null} returns an empty list,
        // {"blocks": {}} throws.
        const QJsonValue list = reply.value(QLatin1String("blocks"));
        if (list.isUndefined() || list.isNull())
            co_return QList<Block>();
        if (!list.isArray())
            throw AppException(QStringLiteral("Invalid response from Edge Function"));
        co_return blocksOfRows(list.toArray());
    }
    logWarning(QStringLiteral("Edge Function gave no answer, falling back to direct query: ") +
               EdgeReply::errorText(reply));
    co_return co_await blocksFromTable(buildingId);
}

QCoro::Task<QList<Block>> SupabaseBlockService::blocksFromTable(QString buildingId)
{
    try {
        // The query itself keeps to active blocks and sorts them by name. A list from the edge
        // function is not filtered or sorted here.
        const QJsonArray rows = co_await m_client.from(QStringLiteral("blocks"))
                                    .select()
                                    .eq(QStringLiteral("building_id"), buildingId)
                                    .eq(QStringLiteral("is_active"), true)
                                    .order(QStringLiteral("name"))
                                    .rows();
        co_return blocksOfRows(rows);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Binanın blokları getirilirken hata oluştu: ") + buildingId, e);
        // Rethrows the same exception after logging, so its type is kept for the caller.
        throw;
    }
}

// Another name for getBuildingBlocks, with the same result and the same errors.
QCoro::Task<QList<Block>> SupabaseBlockService::getBlocksByBuilding(QString buildingId)
{
    return getBuildingBlocks(std::move(buildingId));
}

QCoro::Task<Block> SupabaseBlockService::getBlock(QString blockId)
{
    logInfo(QStringLiteral("Blok getiriliyor: ") + blockId);
    const QJsonObject arguments{{QStringLiteral("blockId"), blockId}};
    const QJsonObject reply = co_await call(QStringLiteral("getBlock"), arguments);
    if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful)) {
        // A single block must be present: unlike the list, a missing or null value throws instead
        // of giving an empty result.
        const QJsonValue block = reply.value(QLatin1String("block"));
        if (!block.isObject())
            throw AppException(QStringLiteral("Invalid response format from Edge Function"));
        co_return mapFromDatabase(block.toObject());
    }
    logWarning(QStringLiteral("Edge Function gave no answer for getBlock, falling back to direct query: ") +
               EdgeReply::errorText(reply));
    try {
        // Looks up by id alone. The is_active condition of the list query is absent, so an
        // inactive block can be read this way.
        const QJsonObject row =
            co_await m_client.from(QStringLiteral("blocks")).select().eq(QStringLiteral("id"), blockId).single();
        co_return mapFromDatabase(row);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Blok getirilirken hata oluştu: ") + blockId, e);
        throw;
    }
}

QCoro::Task<Block> SupabaseBlockService::createBlockWithEdgeFunction(QString buildingId, int floorCount, QString name,
                                                                     QString id)
{
    // Built once, before the call, so that the function and the table get the same id. On success
    // this local object is returned, with its own times, and not data from the reply.
    const Block block = newBlock(buildingId, floorCount, name, id);
    logInfo(QStringLiteral("Creating block with Edge Function: ") + name + QStringLiteral(" (Building: ") + buildingId +
            QLatin1Char(')'));
    try {
        const QJsonObject arguments{{QStringLiteral("id"), block.id},
                                    {QStringLiteral("buildingId"), buildingId},
                                    {QStringLiteral("name"), name},
                                    {QStringLiteral("floorCount"), floorCount},
                                    {QStringLiteral("includeInMaintenance"), true}};
        const QJsonObject reply = co_await call(QStringLiteral("createBlock"), arguments);
        // Two tests are needed because a refusal may come without an error text.
        if (EdgeReply::hasError(reply) || EdgeReply::refused(reply)) {
            logError(QStringLiteral("Error from Edge Function: ") + EdgeReply::errorText(reply));
            // a refusal, also without an error text, is final; no answer goes to the table
            if (!EdgeFunctionService::isNoAnswerResult(reply))
                EdgeFunctionService::throwRefusal(reply, EdgeReply::kUnsuccessful);
            // Reached when there was no answer. It is thrown only to get to the std::exception
            // handler below, which logs it and lets the code go on to insertBlock.
            throw AppException(EdgeReply::errorText(reply));
        }
        logInfo(QStringLiteral("Successfully created block via Edge Function: ") + name);
        co_return block;
    } catch (const RefusalError&) {
        // Must come before the std::exception handler; otherwise a refused block would go on to
        // the table.
        throw;
    } catch (const std::exception& e) {
        logWarning(QStringLiteral("Edge Function failed, falling back to regular creation: ") + Logger::errorText(e));
    }
    // the same block, not a second one: the function may have stored it before its answer was lost
    co_return co_await insertBlock(block);
}

// Writes to the table directly, without asking the edge function, and takes a new id each time.
QCoro::Task<Block> SupabaseBlockService::createBlock(QString buildingId, int floorCount, QString name)
{
    return insertBlock(newBlock(buildingId, floorCount, name));
}

QCoro::Task<Block> SupabaseBlockService::insertBlock(Block block)
{
    logInfo(QStringLiteral("Yeni blok oluşturuluyor: ") + block.name + QStringLiteral(" (Bina: ") + block.buildingId +
            QLatin1Char(')'));
    try {
        QueryBuilder insert = m_client.from(QStringLiteral("blocks"));
        // An upsert matched on id, not a plain insert: if the function has already stored this
        // block, the second write meets the same row and does not fail on a duplicate id.
        insert.upsert(mapToDatabase(block), QStringLiteral("id"), true);
        co_await insert.execute();
    } catch (const std::exception& e) {
        logError(QStringLiteral("Blok oluşturulurken hata oluştu: ") + block.name, e);
        throw;
    }
    // Returns the block as it was passed in; the stored row is not read back.
    co_return block;
}
