/*
 * Holds the service's construction, its live list of maintenances and its read operations. Most
 * reads ask the edge function first and query the table only if no answer came; rows from the
 * function are also kept raw in m_rawRows, which table reads do not fill. The list in m_live is
 * shared: getMaintenances replaces it, the creation methods append to it, and the realtime stream
 * is attached to it. Reads differ in how they fail: some rethrow the original exception, some wrap
 * it in a Turkish sentence, and one returns an empty list.
 */
#include "services/supabase/supabase_maintenance_service.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/facade_failure.h"
#include "services/supabase/edge_reply.h"
#include "utils/row_reading.h"

namespace {

const QString kMaintenanceOperations = QStringLiteral("maintenance-operations");
const QString kMaintenanceDetailColumns =
    QStringLiteral("*, current_checklist_state, current_notes, current_photos, elapsed_time_seconds, last_paused_at");

// Keeps the order of the statuses, and no statuses give an empty array. The same array can go into
// an edge request and into a table filter.
QJsonArray maintenanceStatusWires(const QList<MaintenanceStatus>& statuses)
{
    QJsonArray wires;
    for (MaintenanceStatus status : statuses)
        wires.append(toWire(status));
    return wires;
}

} // namespace

// The live list gets convertFromJson as its row reader, so streamed rows and fetched rows are
// interpreted alike. The client and the edge service are taken by reference and must outlive this
// object.
SupabaseMaintenanceService::SupabaseMaintenanceService(BackendClient& client, EdgeFunctionService& edge,
                                                       IRealtimeTableStreams* streams,
                                                       IRealtimeChannelSupervisor* supervisor, QObject* parent)
    : QObject(parent), m_client(client), m_edge(edge),
      m_live(this, *this, QString::fromLatin1(channelName), TableStreamQuery{QStringLiteral("maintenances")},
             &SupabaseMaintenanceService::convertFromJson,
             {QStringLiteral("Reinitializing maintenances realtime subscription"),
              QStringLiteral("Error processing realtime update"), QStringLiteral("Realtime subscription error"),
              QStringLiteral("Error opening the maintenances stream")})
{
    // A null streams pointer is an accepted setup: it is logged, start() is still called with it,
    // and the request-based reads do not depend on it.
    if (!streams)
        logWarning(QStringLiteral("No realtime streams; maintenances are read on request only"));
    m_live.start(streams, supervisor);
}

// The current list ----------------------------------------------------------------

void SupabaseMaintenanceService::replaceCurrent(QList<Maintenance> list)
{
    // Both a full replacement and an append end in this publish, which makes it the one place
    // where this class hands over a new list.
    m_live.publish(std::move(list));
}

void SupabaseMaintenanceService::appendCurrent(const Maintenance& maintenance)
{
    // Works on a copy and publishes the result as a whole, so m_live.current is not edited in
    // place.
    QList<Maintenance> next = m_live.current;
    next.append(maintenance);
    replaceCurrent(std::move(next));
}

// Helpers ----------------------------------------------------------------------------

QList<Maintenance> SupabaseMaintenanceService::mapRows(const QJsonArray& rows)
{
    // Maps without touching m_rawRows; storeAndMap is the variant that also keeps the raw rows.
    return RowReading::readAll(rows, &SupabaseMaintenanceService::convertFromJson, QStringLiteral("Maintenance"));
}

namespace {

// The failure again under the read's sentence; a refusal keeps its own words after it.
[[noreturn]] void rethrowWithMessage(const std::exception_ptr& failure, const QString& message)
{
    // The exception is thrown again only to learn its type. A RefusalError stays one, so callers
    // can still tell it apart; for anything else the original text is dropped, which is why the
    // caller logs the failure first.
    try {
        std::rethrow_exception(failure);
    } catch (const RefusalError& e) {
        throw RefusalError(facadeMessage(message, e));
    } catch (...) {
    }
    throw AppException(message);
}

} // namespace

// Keeps each raw row under its id and then maps the whole array. It is used for edge replies only.
QList<Maintenance> SupabaseMaintenanceService::storeAndMap(const QJsonArray& rows)
{
    for (const QJsonValue& row : rows) {
        const QJsonValue id = row.toObject().value(QStringLiteral("id"));
        // Checked inside the loop, so rows that came before the faulty one are already in
        // m_rawRows when this throws. No mapped list is returned in that case.
        if (!id.isString())
            throw AppException(QStringLiteral("A maintenance row without id"));
        m_rawRows.insert(id.toString(), row.toObject());
    }
    return mapRows(rows);
}

// Returns nullopt if the function gave no answer, which tells the caller to read the table; an
// empty list is a real answer and must not trigger that. The operation is the name used in the log
// and the action is the name sent: getWaitingMaintenances, for example, sends
// getMaintenancesFiltered.
OwnedTask<std::optional<QList<Maintenance>>> SupabaseMaintenanceService::edgeList(QString operation, QString action,
                                                                                    QJsonObject data)
{
    const QJsonObject reply = co_await m_edge.callFunction(kMaintenanceOperations, EdgeReply::body(action, data));
    if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful)) {
        const QJsonValue rows = reply.value(QStringLiteral("maintenances"));
        // A success without a list is an error and not a missing answer, so it throws and no
        // fallback follows.
        if (!rows.isArray())
            throw AppException(QStringLiteral("Edge function answered no list"));
        co_return storeAndMap(rows.toArray());
    }
    logWarning(QStringLiteral("Edge Function gave no answer for ") + operation +
               QStringLiteral(", falling back to direct query"));
    logDebug(EdgeReply::errorText(reply));
    co_return std::nullopt;
}

OwnedTask<QList<Maintenance>> SupabaseMaintenanceService::tableRows(QueryBuilder query)
{
    const QJsonArray rows = co_await query.rows();
    co_return mapRows(rows);
}

// The fallback query is built by the caller beforehand but sent only if edgeList has no list. An
// exception from edgeList skips the table altogether.
OwnedTask<QList<Maintenance>> SupabaseMaintenanceService::edgeOrTable(QString action, QJsonObject data,
                                                                        QueryBuilder fallback, bool* fromTable)
{
    if (auto list = co_await edgeList(action, action, data))
        co_return *list;
    // The flag is only ever set to true, so the caller must start it at false. It may be null, and
    // otherwise must stay alive until this task has finished.
    if (fromTable)
        *fromTable = true;
    co_return co_await tableRows(fallback);
}

OwnedTask<QList<Maintenance>> SupabaseMaintenanceService::tableMaintenancesByDate()
{
    QueryBuilder query = m_client.from(QStringLiteral("maintenances"));
    query.select().order(QStringLiteral("date"));
    const QJsonArray rows = co_await query.rows();
    co_return mapRows(rows);
}

// Reads ------------------------------------------------------------------------------

OwnedTask<Maintenance> SupabaseMaintenanceService::getMaintenance(QString id)
{
    // This edge call stands outside the try below. Its exceptions, refusals included, reach the
    // caller unchanged; only a failed table read is given the Turkish sentence.
    const QJsonObject data{{QStringLiteral("maintenanceId"), id}};
    const QJsonObject reply =
        co_await m_edge.callFunction(kMaintenanceOperations, EdgeReply::body(QStringLiteral("getMaintenance"), data));
    if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful)) {
        const QJsonValue row = reply.value(QStringLiteral("maintenance"));
        if (!row.isObject())
            throw AppException(QStringLiteral("Edge function answered no maintenance"));
        // The single row is wrapped in an array so that it takes the same path as a list: the id
        // is checked, the raw row is stored, and then it is mapped.
        co_return storeAndMap(QJsonArray{row}).first();
    }
    logWarning(QStringLiteral("Edge Function gave no answer for getMaintenance, falling back to direct query"));
    std::exception_ptr failure;
    try {
        QueryBuilder query = m_client.from(QStringLiteral("maintenances"));
        query.select(kMaintenanceDetailColumns).eq(QStringLiteral("id"), id);
        const QJsonObject row = co_await query.single();
        co_return convertFromJson(row);
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error getting maintenance"), failure);
    throw AppException(QStringLiteral("Bakım kaydı getirilirken bir hata oluştu: ") + Logger::errorText(failure));
}

// The one read that replaces the current list. Other reads leave that list alone unless their own
// fallback calls this method.
OwnedTask<QList<Maintenance>> SupabaseMaintenanceService::getMaintenances()
{
    std::exception_ptr failure;
    try {
        const QJsonObject noData;
        std::optional<QList<Maintenance>> list =
            co_await edgeList(QStringLiteral("getMaintenances"), QStringLiteral("getAllMaintenances"), noData);
        if (!list)
            list = co_await tableMaintenancesByDate();
        // Runs only once a complete list is there, so a failed read leaves the previous list in
        // place.
        replaceCurrent(*list);
        co_return *list;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error getting maintenances"), failure);
    rethrowWithMessage(failure, QStringLiteral("Bakım kayıtları getirilirken bir hata oluştu"));
}

OwnedTask<QList<Maintenance>> SupabaseMaintenanceService::getWaitingMaintenances()
{
    // the server keeps the waiting ones: a firm's year of finished work stays there
    const QJsonObject waiting{{QStringLiteral("waiting"), true}};
    if (std::optional<QList<Maintenance>> list =
            co_await edgeList(QStringLiteral("getWaitingMaintenances"), QStringLiteral("getMaintenancesFiltered"), waiting))
        co_return *list;
    // The fallback fetches everything through getMaintenances, which also replaces the current
    // list, and then keeps PENDING and ASSIGNED, the two statuses that count as waiting here.
    QList<Maintenance> pending;
    for (const Maintenance& m : co_await getMaintenances())
        if (m.status == MaintenanceStatus::PENDING || m.status == MaintenanceStatus::ASSIGNED)
            pending.append(m);
    co_return pending;
}

// Asks the tables directly, without the edge function: first for the ids of the building's
// elevators, then for the maintenances of those elevators.
OwnedTask<QList<Maintenance>> SupabaseMaintenanceService::getMaintenancesByBuilding(QString buildingId)
{
    std::exception_ptr failure;
    try {
        QueryBuilder elevators = m_client.from(QStringLiteral("elevators"));
        elevators.select(QStringLiteral("id")).eq(QStringLiteral("building_id"), buildingId);
        const QJsonArray ids = co_await elevators.rows();
        // A building without elevators is answered here, which spares a second query with an empty
        // id list.
        if (ids.isEmpty())
            co_return QList<Maintenance>();
        QJsonArray elevatorIds;
        for (const QJsonValue& row : ids)
            elevatorIds.append(row.toObject().value(QStringLiteral("id")));
        QueryBuilder query = m_client.from(QStringLiteral("maintenances"));
        query.select().inList(QStringLiteral("elevator_id"), elevatorIds).order(QStringLiteral("date"));
        co_return co_await tableRows(query);
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error getting maintenances for building: ") + Logger::errorText(failure));
    // Rethrows the stored exception itself, so callers see its original type and text; the log
    // line is the only addition.
    std::rethrow_exception(failure);
}

OwnedTask<QList<Maintenance>> SupabaseMaintenanceService::getMaintenancesByTechnician(QString technicianId)
{
    std::exception_ptr failure;
    try {
        const QJsonObject data{{QStringLiteral("technicianId"), technicianId}};
        QueryBuilder query = m_client.from(QStringLiteral("maintenances"));
        query.select().eq(QStringLiteral("technician_id"), technicianId).order(QStringLiteral("date"));
        // Stays false when the edge function supplied the list, so the count below is logged only
        // for table reads.
        bool fromTable = false;
        const QList<Maintenance> list =
            co_await edgeOrTable(QStringLiteral("getMaintenancesByTechnician"), data, query, &fromTable);
        if (fromTable)
            logInfo(QStringLiteral("Retrieved %1 maintenances for technician: %2").arg(list.size()).arg(technicianId));
        co_return list;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error getting maintenances by technician: ") + Logger::errorText(failure));
    std::rethrow_exception(failure);
}

// Uses the same action as getMaintenancesByTechnician, with one more flag in the data. The
// fallback has no such filter and returns all the technician's maintenances, so callers must pick
// out what they need and cannot rely on a reduced list.
OwnedTask<QList<Maintenance>> SupabaseMaintenanceService::getOpenAndLastCompletedMaintenances(QString technicianId)
{
    std::exception_ptr failure;
    try {
        const QJsonObject data{{QStringLiteral("technicianId"), technicianId},
                               {QStringLiteral("openAndLastCompleted"), true}};
        // without an answer the table's whole list of them serves as well
        QueryBuilder query = m_client.from(QStringLiteral("maintenances"));
        query.select().eq(QStringLiteral("technician_id"), technicianId).order(QStringLiteral("date"));
        co_return co_await edgeOrTable(QStringLiteral("getMaintenancesByTechnician"), data, query, nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error getting maintenances by technician: ") + Logger::errorText(failure));
    std::rethrow_exception(failure);
}

OwnedTask<QList<Maintenance>> SupabaseMaintenanceService::getRecentMaintenancesForElevator(QString elevatorId,
                                                                                             int limit)
{
    std::exception_ptr failure;
    try {
        const QJsonObject data{{QStringLiteral("elevatorId"), elevatorId}, {QStringLiteral("limit"), limit}};
        QueryBuilder query = m_client.from(QStringLiteral("maintenances"));
        query.select().eq(QStringLiteral("elevator_id"), elevatorId).order(QStringLiteral("date")).limit(limit);
        co_return co_await edgeOrTable(QStringLiteral("getRecentMaintenancesForElevator"), data, query, nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure ends here: it is logged and an empty list is returned, even for a refusal. Callers
    // cannot tell from the result whether the elevator has no maintenances or the read failed.
    logError(QStringLiteral("Failed to get recent maintenances for elevator"), failure);
    co_return QList<Maintenance>();
}

OwnedTask<QList<Maintenance>>
SupabaseMaintenanceService::getMaintenancesByStatusesAndElevator(QList<MaintenanceStatus> statuses, QString elevatorId)
{
    std::exception_ptr failure;
    try {
        // Converted once and used in both the request and the fallback filter, so the two sources
        // are asked for the same statuses.
        const QJsonArray wires = maintenanceStatusWires(statuses);
        const QJsonObject data{{QStringLiteral("elevatorId"), elevatorId}, {QStringLiteral("statuses"), wires}};
        QueryBuilder query = m_client.from(QStringLiteral("maintenances"));
        query.select().eq(QStringLiteral("elevator_id"), elevatorId).inList(QStringLiteral("status"), wires);
        co_return co_await edgeOrTable(QStringLiteral("getMaintenancesByStatusesAndElevator"), data, query, nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error getting maintenances by statuses and elevator: ") + Logger::errorText(failure));
    std::rethrow_exception(failure);
}

// Active means IN_PROGRESS or PAUSED. That filter is spelled out for the table query only; the
// edge function receives just the technician's id. Any failure, a refusal too, is turned into an
// AppException.
OwnedTask<QList<Maintenance>> SupabaseMaintenanceService::getActiveTechnicianMaintenances(QString technicianId)
{
    std::exception_ptr failure;
    try {
        const QJsonObject data{{QStringLiteral("technicianId"), technicianId}};
        const QJsonArray running{toWire(MaintenanceStatus::IN_PROGRESS), toWire(MaintenanceStatus::PAUSED)};
        QueryBuilder query = m_client.from(QStringLiteral("maintenances"));
        query.select()
            .eq(QStringLiteral("technician_id"), technicianId)
            .inList(QStringLiteral("status"), running)
            .order(QStringLiteral("updated_at"));
        co_return co_await edgeOrTable(QStringLiteral("getActiveTechnicianMaintenances"), data, query, nullptr);
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error getting active technician maintenances"), failure);
    throw AppException(QStringLiteral("Aktif teknisyen bakımları alınırken hata oluştu: ") +
                       Logger::errorText(failure));
}

OwnedTask<QList<Maintenance>> SupabaseMaintenanceService::getPendingMaintenancesForTechnician(QString technicianId)
{
    const QJsonObject data{{QStringLiteral("technicianId"), technicianId}};
    // Outside the try, so an exception from the edge call passes through unchanged; the
    // MaintenanceException below is for the fallback alone.
    if (auto list = co_await edgeList(QStringLiteral("getPendingMaintenancesForTechnician"),
                                      QStringLiteral("getPendingMaintenancesForTechnician"), data))
        co_return *list;
    std::exception_ptr failure;
    try {
        const QList<Maintenance> all = co_await getMaintenances();
        QList<Maintenance> pending;
        // technicianId is an optional, and an empty one never equals the given id, so unassigned
        // maintenances are left out without a separate test.
        for (const Maintenance& m : all)
            if (m.technicianId == technicianId &&
                (m.status == MaintenanceStatus::PENDING || m.status == MaintenanceStatus::ASSIGNED))
                pending.append(m);
        co_return pending;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error getting pending maintenances for technician"), failure);
    throw MaintenanceException(QStringLiteral("Teknisyen için bekleyen bakımlar alınırken hata oluştu: ") +
                               Logger::errorText(failure));
}

// Has no table to fall back on: a reply without success, whether refused or unanswered, throws.
// nullopt means the function answered and there is no earlier checklist.
OwnedTask<std::optional<QJsonObject>> SupabaseMaintenanceService::getLastCompletedChecklist(QString elevatorId)
{
    std::exception_ptr failure;
    try {
        const QJsonObject request = EdgeReply::body(QStringLiteral("getLastCompletedChecklist"),
                                                    QJsonObject{{QStringLiteral("elevatorId"), elevatorId}});
        const QJsonObject reply = co_await m_edge.callFunction(kMaintenanceOperations, request);
        if (!EdgeReply::succeeded(reply))
            throw AppException(QStringLiteral("Edge function failed: ") + EdgeReply::errorText(reply));
        const QJsonValue checklist = reply.value(QStringLiteral("checklist"));
        if (checklist.isUndefined() || checklist.isNull())
            co_return std::nullopt;
        // Lets only texts through: a note sent as a number, or not at all, becomes null, so the
        // result has all its keys. The lambda refers to reply and is used only while reply exists.
        const auto textOrNull = [&reply](const char* key) {
            const QJsonValue value = reply.value(QLatin1String(key));
            return value.isString() ? value : QJsonValue(QJsonValue::Null);
        };
        // A checklist that is present but not an array is replaced by an empty array, which keeps
        // the type of this key fixed for callers.
        co_return QJsonObject{{QStringLiteral("checklist"), checklist.isArray() ? checklist : QJsonValue(QJsonArray())},
                              {QStringLiteral("notes"), textOrNull("notes")},
                              {QStringLiteral("nextMaintenanceNotes"), textOrNull("nextMaintenanceNotes")},
                              {QStringLiteral("lastMaintenanceDate"), textOrNull("lastMaintenanceDate")}};
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error getting last completed checklist"), failure);
    throw MaintenanceException(QStringLiteral("Son kontrol listesi alınırken hata oluştu: ") +
                               Logger::errorText(failure));
}
