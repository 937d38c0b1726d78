/*
 * Creates maintenance records by asking an edge function first and writing to the maintenances
 * table when that call gives no usable answer. A refusal raised as RefusalError passes the inner
 * handlers and ends the operation, while other exceptions from the edge step lead on to the
 * fallback. createMaintenance is a wrapper around addMaintenance, and createPeriodicMaintenance
 * calls addMaintenance as its last resort, after two searches of the table. On success the record
 * is added to the service's current list through appendCurrent. On failure the exception is kept,
 * logged after the handler has ended and replaced by an AppException with a Turkish sentence in
 * front.
 */
#include "services/supabase/supabase_maintenance_service.h"

#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/date_time_utils.h"
#include "utils/json_utils.h"

namespace {

// One edge function serves both creation actions; the action name in the request body tells them
// apart.
const QString kCreationMaintenanceOperations = QStringLiteral("maintenance-operations");

// The data of the edge action "createMaintenance".
QJsonObject creationData(const Maintenance& m)
{
    // The array is sent even for a maintenance without items, so the server gets an empty list
    // there and not null.
    QJsonArray checklist;
    for (const ChecklistItem& item : m.checklist)
        checklist.append(item.toJson());
    // Month and year depend on the periodic flag as well as on their own values: a maintenance
    // with isPeriodic false and month 5 is sent with month null. For parts_used an absent list
    // becomes null, while a list that is present but empty stays an empty array.
    return QJsonObject{
        {QStringLiteral("id"), m.id},
        {QStringLiteral("elevator_id"), m.elevatorId},
        {QStringLiteral("technician_id"), Json::orNull(m.technicianId)},
        {QStringLiteral("technician_name"), Json::orNull(m.technicianName)},
        {QStringLiteral("maintenance_type"), m.isPeriodic ? QStringLiteral("PERIODIC") : QStringLiteral("REGULAR")},
        {QStringLiteral("status"), toWire(m.status)},
        {QStringLiteral("date"), DateTimeUtils::toIso(m.date)},
        {QStringLiteral("start_time"),
         m.startTime ? QJsonValue(DateTimeUtils::toIso(*m.startTime)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("description"), Json::orNull(m.description)},
        {QStringLiteral("is_periodic"), m.isPeriodic},
        {QStringLiteral("month"), m.isPeriodic ? Json::orNull(m.maintenanceMonth) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("year"), m.isPeriodic ? Json::orNull(m.maintenanceYear) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("maintenance_checklist"), checklist},
        {QStringLiteral("maintenance_photos"), QJsonArray::fromStringList(m.photos)},
        {QStringLiteral("parts_used"), m.replacedParts ? QJsonValue(*m.replacedParts) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("notes"), Json::orNull(m.notes)},
        {QStringLiteral("next_maintenance_notes"), Json::orNull(m.nextMaintenanceNotes)},
    };
}

// The record's own map form, its checklist written as checklist_json.
QJsonObject insertRow(const Maintenance& m)
{
    QJsonObject row = m.toJson();
    // take() removes the old key and hands over its value before insert() runs, so the row never
    // carries both names. convertFromJson accepts either name when a row is read back.
    row.insert(QStringLiteral("checklist_json"), row.take(QStringLiteral("checklist")));
    return row;
}

} // namespace

// Tries the edge function and then a direct upsert. The maintenance is taken by value because a
// coroutine keeps its own copy across each suspension; a reference could outlive the caller's
// object.
OwnedTask<void> SupabaseMaintenanceService::addMaintenance(Maintenance maintenance)
{
    std::exception_ptr failure;
    try {
        // Checked before any request leaves, so a maintenance without an elevator reaches neither
        // the function nor the table.
        if (maintenance.elevatorId.isEmpty()) {
            logError(QStringLiteral("Cannot add maintenance with empty elevator_id"));
            throw AppException(QStringLiteral("Bakım eklenirken bir hata oluştu: Asansör ID boş olamaz"));
        }
        try {
            const QJsonObject request = EdgeReply::body(QStringLiteral("createMaintenance"), creationData(maintenance));
            const QJsonObject reply = co_await m_edge.callFunction(kCreationMaintenanceOperations, request);
            if (EdgeReply::succeeded(reply)) {
                const QJsonValue row = reply.value(QStringLiteral("maintenance"));
                // The row from the server is preferred, since it shows what was stored. A
                // successful reply without a maintenance object still counts as stored, and the
                // argument itself is listed instead.
                appendCurrent(row.isObject() ? convertFromJson(row.toObject()) : maintenance);
                co_return;
            }
            // a refusal is final; only a call that got no answer is inserted directly
            if (!EdgeFunctionService::isNoAnswerResult(reply))
                EdgeFunctionService::throwRefusal(reply, EdgeReply::kUnsuccessful);
        } catch (const RefusalError&) {
            // Passed on explicitly so that the empty handler below cannot take it; ending up there
            // would start the fallback and write what the server had refused.
            throw;
        } catch (const std::exception&) {
        }
        // Control gets here after a no-answer reply and also after other exceptions in the block
        // above, including one thrown while the returned row was being converted. The record may
        // therefore already exist at this point.
        logWarning(QStringLiteral("Edge Function failed, falling back to direct database insert"));
        const QJsonObject row = insertRow(maintenance);
        // Affects the log only. A missing month or year is shown as the word null, as in
        // "null/null".
        if (maintenance.isPeriodic)
            logInfo(QStringLiteral("Periyodik bakım ekleniyor. isPeriodic: true, ay/yıl: %1/%2")
                        .arg(maintenance.maintenanceMonth ? QString::number(*maintenance.maintenanceMonth)
                                                          : QStringLiteral("null"),
                             maintenance.maintenanceYear ? QString::number(*maintenance.maintenanceYear)
                                                         : QStringLiteral("null")));
        // the function may have stored it before its answer was lost: that row is the maintenance
        QueryBuilder insert = m_client.from(QStringLiteral("maintenances"));
        // The id is the conflict key, so this relies on the maintenance still having the id that
        // was sent in the edge request.
        insert.upsert(row, QStringLiteral("id"), true);
        co_await insert.execute();
        // Comes after the awaited write, so a failed insert leaves the current list as it was.
        appendCurrent(maintenance);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error adding maintenance"), failure);
    throw AppException(QStringLiteral("Bakım eklenirken bir hata oluştu: ") + Logger::errorText(failure));
}

// Adds its own guard and its own sentence around addMaintenance. A failure from below has been
// logged there already and is logged again here, and callers receive an AppException whatever the
// cause was.
OwnedTask<void> SupabaseMaintenanceService::createMaintenance(Maintenance maintenance)
{
    std::exception_ptr failure;
    try {
        if (maintenance.elevatorId.isEmpty()) {
            logError(QStringLiteral("Cannot create maintenance with empty elevator_id"));
            throw AppException(QStringLiteral("Bakım eklenirken bir hata oluştu: Asansör ID boş olamaz"));
        }
        co_await addMaintenance(maintenance);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error in createMaintenance"), failure);
    throw AppException(QStringLiteral("Bakım oluşturulurken bir hata oluştu: ") + Logger::errorText(failure));
}

// Starts a periodic visit in up to four steps: the edge function, a search for a visit this
// technician already has running, a check for any visit in the same month, and then
// addMaintenance. Each step runs only if the one before it did not settle the matter.
OwnedTask<Maintenance> SupabaseMaintenanceService::createPeriodicMaintenance(Maintenance maintenance)
{
    std::exception_ptr failure;
    try {
        if (!maintenance.isPeriodic)
            throw AppException(QStringLiteral("This method should only be used for periodic maintenances"));
        try {
            // the visit's own id: the same start sent again finds the visit the first one made
            const QJsonObject data{{QStringLiteral("elevatorId"), maintenance.elevatorId},
                                   {QStringLiteral("technicianName"), Json::orNull(maintenance.technicianName)},
                                   {QStringLiteral("maintenanceId"), maintenance.id}};
            const QJsonObject request = EdgeReply::body(QStringLiteral("startPeriodicMaintenance"), data);
            const QJsonObject reply = co_await m_edge.callFunction(kCreationMaintenanceOperations, request);
            // Replies fall into three cases: success goes on to the row below, an answered failure
            // is final, and a missing answer is left for the next test.
            if (!EdgeReply::succeeded(reply) && !EdgeFunctionService::isNoAnswerResult(reply))
                EdgeFunctionService::throwRefusal(reply, EdgeReply::kUnsuccessful);
            // What still fails here is the missing answer. The exception does not reach the
            // caller: the std::exception handler below takes it and the fallback begins.
            if (!EdgeReply::succeeded(reply))
                throw AppException(QStringLiteral("Edge function failed: ") + EdgeReply::errorText(reply));
            const QJsonValue row = reply.value(QStringLiteral("maintenance"));
            Maintenance created;
            if (row.isObject()) {
                created = convertFromJson(row.toObject());
            } else {
                // Without a row the result is built from the argument: the status becomes
                // IN_PROGRESS, and the id is changed only if the reply holds a text for it. With
                // maintenanceId "m7" the visit is returned as "m7".
                Maintenance::Changes changes;
                const QJsonValue id = reply.value(QStringLiteral("maintenanceId"));
                if (id.isString())
                    changes.id = id.toString();
                changes.status = MaintenanceStatus::IN_PROGRESS;
                created = maintenance.copyWith(changes);
            }
            appendCurrent(created);
            co_return created;
        } catch (const RefusalError&) {
            // As in addMaintenance, a refusal must not slip into the fallback.
            throw;
        } catch (const std::exception&) {
        }
        logWarning(QStringLiteral("Edge Function failed for periodic maintenance, falling back to addMaintenance"));
        // the function may have started it before its answer was lost: that visit is the start
        const std::optional<Maintenance> started = co_await ownStartedPeriodicMaintenance(maintenance);
        // The visit found may have another id than the argument, because the search goes by
        // elevator, month, year and technician. Callers should go on with the returned object.
        if (started) {
            appendCurrent(*started);
            co_return *started;
        }
        // Has to follow the search above. This check matches any technician and any status, so if
        // it ran first it would reject the very visit that the search is meant to return.
        co_await ensureNoExistingPeriodicMaintenance(maintenance);
        // Goes through the edge function once more, now with the action createMaintenance, before
        // it inserts directly. It also appends to the current list, which is why no appendCurrent
        // follows.
        co_await addMaintenance(maintenance);
        co_return maintenance;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error creating periodic maintenance"), failure);
    throw AppException(QStringLiteral("Periyodik bakım oluşturulurken bir hata oluştu: ") + Logger::errorText(failure));
}

// Finds a running visit of the same technician for the same elevator, month and year. Only
// IN_PROGRESS and PAUSED count, so a visit that is merely planned is not taken for a start.
OwnedTask<std::optional<Maintenance>> SupabaseMaintenanceService::ownStartedPeriodicMaintenance(Maintenance maintenance)
{
    // The query dereferences these three optionals, so they must be set. Without one of them the
    // answer is "none found" and no request is made.
    if (!maintenance.isPeriodic || !maintenance.maintenanceMonth || !maintenance.maintenanceYear ||
        !maintenance.technicianId)
        co_return std::nullopt;
    QueryBuilder query = m_client.from(QStringLiteral("maintenances"));
    query.select()
        .eq(QStringLiteral("elevator_id"), maintenance.elevatorId)
        .eq(QStringLiteral("is_periodic"), true)
        .eq(QStringLiteral("maintenance_month"), *maintenance.maintenanceMonth)
        .eq(QStringLiteral("maintenance_year"), *maintenance.maintenanceYear)
        .eq(QStringLiteral("technician_id"), *maintenance.technicianId)
        .inList(QStringLiteral("status"),
                QJsonArray{toWire(MaintenanceStatus::IN_PROGRESS), toWire(MaintenanceStatus::PAUSED)})
        .limit(1);
    const QJsonArray rows = co_await query.rows();
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return convertFromJson(rows.first().toObject());
}

// Throws if the elevator already has a periodic maintenance for that month and year, and otherwise
// returns without a result. A visit for 5 does not stand in the way of one for 6 in the same year.
// If the flag, the month or the year is missing, nothing is checked and the caller carries on.
OwnedTask<void> SupabaseMaintenanceService::ensureNoExistingPeriodicMaintenance(Maintenance maintenance)
{
    if (!maintenance.isPeriodic || !maintenance.maintenanceMonth || !maintenance.maintenanceYear)
        co_return;
    QueryBuilder query = m_client.from(QStringLiteral("maintenances"));
    query.select(QStringLiteral("id, status"))
        .eq(QStringLiteral("elevator_id"), maintenance.elevatorId)
        .eq(QStringLiteral("is_periodic"), true)
        .eq(QStringLiteral("maintenance_month"), *maintenance.maintenanceMonth)
        .eq(QStringLiteral("maintenance_year"), *maintenance.maintenanceYear)
        .limit(1);
    const QJsonArray rows = co_await query.rows();
    if (!rows.isEmpty()) {
        // The row serves the message only; an id or status that is not a text appears there as an
        // empty string.
        const QJsonObject existing = rows.first().toObject();
        throw AppException(QStringLiteral("A periodic maintenance already exists for this elevator/month: %1 (%2)")
                               .arg(existing.value(QStringLiteral("id")).toString(),
                                    existing.value(QStringLiteral("status")).toString()));
    }
}
