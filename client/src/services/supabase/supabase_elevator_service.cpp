/*
 * Reads elevators through actions of an edge function and turns the JSON rows into Elevator
 * values. A read sends its action, checks the reply's envelope, then passes the list to mapList,
 * or to mapListOrNone where a missing list is acceptable. When EdgeReply::succeededElseNoAnswer
 * returns false, the reads that use it log a warning and take another route: the elevators table,
 * a wider read filtered here, or another action. Table rows carry the building as a nested object,
 * so flattenElevatorRow must reshape them before mapFromDatabase.
 */
#include "services/supabase/supabase_elevator_service.h"

#include "enums/enum_names.h"
#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_contract_change_recorder.h"
#include "services/supabase/edge_reply.h"
#include "services/supabase/elevator_rows.h"
#include "services/supabase/technician_profile.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/heap_release.h"
#include "utils/json_utils.h"
#include "utils/row_reading.h"

namespace {

const QString kElevatorFunction = QStringLiteral("elevator-operations");
// Thrown when a reply reports no error but its elevator or list is missing or of the wrong type;
// replies that do report an error are thrown with their own text instead.
const QString kElevatorInvalidReply = QStringLiteral("Invalid response format from Edge Function");

// Stands in for the server's own filter when an "active" action gave no answer and a wider list
// was read instead. The order of the input is kept.
QList<Elevator> keepActiveForMaintenance(const QList<Elevator>& elevators)
{
    QList<Elevator> active;
    for (const Elevator& e : elevators)
        if (ElevatorRows::isActiveForMaintenance(e))
            active.append(e);
    return active;
}

// Moves the joined building's name and place (and the block's name) into the row.
QJsonObject flattenElevatorRow(QJsonObject row, bool withBlock)
{
    // The join is an object when a building was found. Otherwise toObject() gives an empty object,
    // and the test in the loop tells that case apart from a building that merely lacks a field.
    const QJsonValue joined = row.value(QLatin1String("buildings"));
    const QJsonObject building = joined.toObject();
    for (const auto& [to, from] : {std::pair{"building_name", "name"}, std::pair{"province", "province"},
                                   std::pair{"district", "district"}, std::pair{"address", "address"}}) {
        const QJsonValue v = building.value(QLatin1String(from));
        // Without a joined building the four keys are set to null. With one, a field it lacks is
        // Undefined, and inserting Undefined into a QJsonObject removes the key: a building of
        // {"name": "A"} gives building_name "A" and leaves no province, district or address key.
        row.insert(QLatin1String(to), joined.isObject() ? v : QJsonValue(QJsonValue::Null));
    }
    row.remove(QLatin1String("buildings"));
    if (withBlock) {
        // Chained toObject() calls accept a missing or null block, so an elevator without a block
        // gets an empty block_name, not null as the building keys do.
        const QJsonValue name = row.value(QLatin1String("blocks")).toObject().value(QLatin1String("name"));
        row.insert(QLatin1String("block_name"), name.isString() ? name.toString() : QString());
        row.remove(QLatin1String("blocks"));
    }
    return row;
}

} // namespace

// The client and the functions are held by reference, so both must outlive the service and the
// tasks it has started. The recorder may be null.
SupabaseElevatorService::SupabaseElevatorService(BackendClient& client, EdgeFunctionService& functions,
                                                 IContractChangeRecorder* contractChanges)
    : m_client(client), m_functions(functions), m_contractChanges(contractChanges)
{}

// Not a coroutine: it wraps the action and its data in the request body and hands back the task of
// callFunction. The reply is not examined here, so each caller has to check it for errors before
// using its contents.
QCoro::Task<QJsonObject> SupabaseElevatorService::call(QString action, QJsonObject data)
{
    return m_functions.callFunction(kElevatorFunction,
                                    EdgeReply::body(action, data));
}

Elevator SupabaseElevatorService::mapFromDatabase(const QJsonObject& row) const
{
    // a row with odd values is logged by the reading itself
    return ElevatorRows::mapFromDatabase(row);
}

QCoro::Task<QList<Elevator>> SupabaseElevatorService::mapList(QJsonValue list)
{
    // A key absent from the reply arrives as Undefined, which is not an array either, so callers
    // that skip the EdgeReply::has check still end in this exception.
    if (!list.isArray())
        throw AppException(kElevatorInvalidReply);
    // one instant for the whole list
    co_return co_await ElevatorRows::mapList(list.toArray(), FirmTime::now());
}

// A list that may be missing (none or null): no elevators.
QCoro::Task<QList<Elevator>> SupabaseElevatorService::mapListOrNone(QJsonValue list)
{
    // Just these two cases count as "no elevators". Another wrong type, such as an object or a
    // text, goes on to mapList and throws.
    if (list.isUndefined() || list.isNull())
        co_return QList<Elevator>();
    co_return co_await mapList(std::move(list));
}

// Single reads -----------------------------------------------------------------

QCoro::Task<Elevator> SupabaseElevatorService::getElevator(QString id)
{
    // The exceptions thrown inside this block land in the catch below as well, so an error reply
    // and a malformed one are logged and judged the same way as a failed call.
    try {
        const QJsonObject arguments{{QStringLiteral("id"), id}};
        const QJsonObject reply = co_await call(QStringLiteral("getElevator"), arguments);
        if (EdgeReply::hasError(reply))
            throw AppException(QStringLiteral("Failed to get elevator: ") + EdgeReply::errorText(reply));
        const QJsonValue elevator = reply.value(QLatin1String("elevator"));
        if (!elevator.isObject())
            throw AppException(kElevatorInvalidReply);
        co_return mapFromDatabase(elevator.toObject());
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting elevator ") + id, e);
        // an elevator that could not be read is not one that is not there
        if (noAnswerSentence(e))
            throw;
    }
    // Reached for failures that noAnswerSentence does not recognise. The caller then gets a
    // placeholder built from the id instead of an exception, so a normal return does not prove
    // that the elevator exists.
    co_return ElevatorRows::notFoundElevator(id);
}

QCoro::Task<Elevator> SupabaseElevatorService::getElevatorById(QString id)
{
    return getElevator(std::move(id));
}

// List reads -------------------------------------------------------------------

// The firm's whole list: its reply's text is parsed and read on the thread
// pool, so the UI thread gets the rows only.
QCoro::Task<QList<Elevator>> SupabaseElevatorService::getElevators()
{
    // the heap is given back once the rows are read and the texts are gone
    const HeapRelease::Hold heapHold;
    // The unread call can leave the reply as raw text in answer.json; when that is empty,
    // answer.result already holds the reply to check.
    EdgeFunctionService::UnreadResult answer =
        co_await m_functions.callFunctionUnread(kElevatorFunction, EdgeReply::body(QStringLiteral("getElevators"), {}));
    std::optional<ElevatorRows::ListReply> read;
    if (!answer.json.isEmpty()) {
        read = co_await ElevatorRows::readListReply(answer.json, "elevators", FirmTime::now());
        // readListReply may give no value for a text it can't take as a list reply. The text is
        // then parsed in full by resultOfJson, so the checks below see an envelope on either path.
        answer.result = read ? read->envelope : m_functions.resultOfJson(answer.json);
    }
    const QJsonObject& reply = answer.result;
    if (EdgeReply::hasError(reply))
        throw AppException(QStringLiteral("Failed to get elevators: ") + EdgeReply::errorText(reply));
    if (!EdgeReply::has(reply, "elevators"))
        throw AppException(kElevatorInvalidReply);
    // Rows read on the pool are used only after the envelope has passed the error and key checks.
    // Without them, the list is mapped from the parsed reply.
    if (read)
        co_return ElevatorRows::finishList(std::move(*read));
    co_return co_await mapList(reply.value(QLatin1String("elevators")));
}

QCoro::Task<QList<Elevator>> SupabaseElevatorService::getActiveElevators()
{
    const QJsonObject reply = co_await call(QStringLiteral("getActiveElevators"), {});
    // A false result leads to the fallback below, which loads the whole list and filters it here.
    // That costs a much larger read, and a failure of getElevators reaches the caller.
    if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful, QStringLiteral("Failed to get active elevators: "))) {
        if (!EdgeReply::has(reply, "elevators"))
            throw AppException(kElevatorInvalidReply);
        co_return co_await mapList(reply.value(QLatin1String("elevators")));
    }
    logWarning(QStringLiteral("Active elevators from the Edge Function got no answer, filtering all elevators: ") +
               EdgeReply::errorText(reply));
    co_return keepActiveForMaintenance(co_await getElevators());
}

// Table version of the per-building reads. The inner join drops elevators whose building row can't
// be joined, while the block is joined loosely, so elevators without a block stay in the result.
QCoro::Task<QList<Elevator>> SupabaseElevatorService::buildingElevatorsFromTable(QString buildingId, bool withBlocks)
{
    QueryBuilder query = m_client.from(QStringLiteral("elevators"));
    // The result of this chain is not kept: the calls change query itself, which is why the
    // ordering can be added afterwards and rows() run on the same object.
    query
        .select(withBlocks ? QStringLiteral("*, buildings!inner(name, province, district, address), blocks(name)")
                           : QStringLiteral("*, buildings!inner(name, province, district, address)"))
        .eq(QStringLiteral("building_id"), buildingId);
    if (withBlocks)
        query.order(QStringLiteral("custom_label"), false, false);
    const QJsonArray rows = co_await query.rows();
    QList<Elevator> elevators;
    for (const QJsonValue& row : rows)
        elevators.append(mapFromDatabase(flattenElevatorRow(row.toObject(), withBlocks)));
    co_return elevators;
}

// Shares its edge function action with getBuildingElevators. The two differ in the fallback: this
// one reads the table without block names and without an order.
QCoro::Task<QList<Elevator>> SupabaseElevatorService::getElevatorsByBuilding(QString buildingId)
{
    const QJsonObject arguments{{QStringLiteral("buildingId"), buildingId}};
    const QJsonObject reply = co_await call(QStringLiteral("getElevatorsByBuilding"), arguments);
    if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful)) {
        if (!EdgeReply::has(reply, "elevators"))
            throw AppException(kElevatorInvalidReply);
        co_return co_await mapList(reply.value(QLatin1String("elevators")));
    }
    logWarning(QStringLiteral("Building elevators from the Edge Function got no answer, reading the table: ") +
               EdgeReply::errorText(reply));
    co_return co_await buildingElevatorsFromTable(buildingId, false);
}

QCoro::Task<QList<Elevator>> SupabaseElevatorService::getBuildingElevators(QString buildingId)
{
    const QJsonObject arguments{{QStringLiteral("buildingId"), buildingId}};
    const QJsonObject reply = co_await call(QStringLiteral("getElevatorsByBuilding"), arguments);
    // No separate key check is needed, as mapList rejects a missing list with the same message.
    if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful))
        co_return co_await mapList(reply.value(QLatin1String("elevators")));
    logWarning(QStringLiteral("Building elevators from the Edge Function got no answer, reading the table: ") +
               EdgeReply::errorText(reply));
    co_return co_await buildingElevatorsFromTable(buildingId, true);
}

QCoro::Task<QList<Elevator>> SupabaseElevatorService::getActiveElevatorsByBuilding(QString buildingId)
{
    const QJsonObject arguments{{QStringLiteral("buildingId"), buildingId}};
    const QJsonObject reply = co_await call(QStringLiteral("getActiveElevatorsByBuilding"), arguments);
    if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful))
        co_return co_await mapList(reply.value(QLatin1String("elevators")));
    logWarning(QStringLiteral("Active building elevators from the Edge Function got no answer: ") +
               EdgeReply::errorText(reply));
    // The table read returns active and inactive elevators alike, so the filter is needed to match
    // what the action was asked for.
    co_return keepActiveForMaintenance(co_await buildingElevatorsFromTable(buildingId, true));
}

// Failures are turned into an empty list, so a caller can't tell "no elevators" from "could not be
// read". It goes to m_functions directly because call() is bound to the elevator function.
QCoro::Task<QList<Elevator>> SupabaseElevatorService::getCustomerElevators(QString customerId)
{
    try {
        const QJsonObject body = EdgeReply::body(QStringLiteral("getCustomerElevators"), QJsonObject{{QStringLiteral("customerId"), customerId}});
        const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("customer-operations"), body);
        // A refused or unsuccessful reply returns here without a log entry; only exceptions are
        // logged below.
        if (EdgeReply::hasError(reply) || !EdgeReply::succeeded(reply))
            co_return QList<Elevator>();
        co_return co_await mapListOrNone(reply.value(QLatin1String("elevators")));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting customer elevators"), e);
    }
    co_return QList<Elevator>();
}

QCoro::Task<QList<Elevator>> SupabaseElevatorService::getElevatorsByIds(QStringList elevatorIds)
{
    if (elevatorIds.isEmpty())
        co_return QList<Elevator>();
    QList<Elevator> collected;
    // Splits the ids so that no request carries more than kIdChunkSize of them. With 1200 ids the
    // chunks start at 0, 500 and 1000, and mid() cuts the last one to 200. Chunks are read one
    // after another, and an exception in one discards what was collected before it.
    for (qsizetype start = 0; start < elevatorIds.size(); start += kIdChunkSize) {
        const QStringList chunk = elevatorIds.mid(start, kIdChunkSize);
        const QJsonObject arguments{{QStringLiteral("elevatorIds"), Json::array(chunk)}};
        const QJsonObject reply = co_await call(QStringLiteral("getElevatorsByIds"), arguments);
        if (!EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful, QStringLiteral("Failed to get elevators by IDs: "))) {
            // no answer: the table, under its row rules
            logWarning(QStringLiteral("Batch read of elevators got no answer, reading the table: ") +
                       EdgeReply::errorText(reply));
            // The fallback covers this chunk alone. The join is not an inner one, so an elevator
            // without a readable building is still returned, with its building keys set to null.
            const QJsonArray rows = co_await m_client.from(QStringLiteral("elevators"))
                                        .select(QStringLiteral("*, buildings(name, province, district, address)"))
                                        .inList(QStringLiteral("id"), Json::array(chunk))
                                        .rows();
            for (const QJsonValue& row : rows)
                collected.append(mapFromDatabase(flattenElevatorRow(row.toObject(), false)));
            // The next chunk tries the edge function again, so one result can mix rows from both
            // sources.
            continue;
        }
        if (!EdgeReply::has(reply, "elevators"))
            throw AppException(kElevatorInvalidReply);
        collected.append(co_await mapList(reply.value(QLatin1String("elevators"))));
    }
    co_return collected;
}

// Finds a technician's elevators by way of the buildings in the technician's profile, with one
// query per building. Here "active" means the is_active column, not the ElevatorRows test that
// keepActiveForMaintenance applies.
QCoro::Task<QStringList> SupabaseElevatorService::technicianElevatorIds(QString technicianId)
{
    const QStringList buildingIds = co_await technicianProfileBuildingIds(m_functions, technicianId);
    QStringList ids;
    for (const QString& buildingId : buildingIds) {
        const QJsonArray rows = co_await m_client.from(QStringLiteral("elevators"))
                                    .select(QStringLiteral("id"))
                                    .eq(QStringLiteral("building_id"), buildingId)
                                    .eq(QStringLiteral("is_active"), true)
                                    .rows();
        for (const QJsonValue& row : rows)
            ids.append(row.toObject().value(QLatin1String("id")).toString());
    }
    co_return ids;
}

QCoro::Task<QList<Elevator>> SupabaseElevatorService::getElevatorsByTechnician(QString technicianId)
{
    try {
        const QJsonObject arguments{{QStringLiteral("technicianId"), technicianId}};
        const QJsonObject reply = co_await call(QStringLiteral("getActiveElevatorsByTechnician"), arguments);
        if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful)) {
            co_return co_await mapListOrNone(reply.value(QLatin1String("elevators")));
        }
        logWarning(QStringLiteral("Edge Function gave no answer, falling back to building-based approach: ") +
                   EdgeReply::errorText(reply));
        const QStringList ids = co_await technicianElevatorIds(technicianId);
        // A technician without buildings, or with no active elevator in them, ends here.
        if (ids.isEmpty())
            co_return QList<Elevator>();
        // This makes a fresh attempt at the edge function with another action, and each chunk has
        // its own table fallback.
        co_return co_await getElevatorsByIds(ids);
    } catch (const std::exception& e) {
        // a read that failed is no empty list
        logError(QStringLiteral("Error getting elevators of technician ") + technicianId, e);
        // Rethrown after logging, in contrast to getCustomerElevators, so the caller learns that
        // the read failed.
        throw;
    }
}

// First step of a chain: the batch action, then the plain technician action, then the buildings of
// the profile. Each step is tried when the one before it got no answer.
QCoro::Task<QList<Elevator>> SupabaseElevatorService::getElevatorsByTechnicianBatch(QString technicianId)
{
    const QJsonObject arguments{{QStringLiteral("technicianId"), technicianId}};
    const QJsonObject reply = co_await call(QStringLiteral("getElevatorsByTechnicianBatch"), arguments);
    if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful)) {
        co_return co_await mapListOrNone(reply.value(QLatin1String("elevators")));
    }
    logWarning(QStringLiteral("[BATCH] No answer, falling back to non-batch method"));
    logDebug(EdgeReply::errorText(reply));
    co_return co_await getElevatorsByTechnician(technicianId);
}
