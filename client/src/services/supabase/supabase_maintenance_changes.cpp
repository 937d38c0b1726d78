/*
 * Carries the changes made to a maintenance record: a full edit, a technician assignment, the
 * saved progress of running work, and completion. Each public change is first sent as a named
 * action to one edge function, and a success ends it there. An answer that refuses becomes an
 * exception, while a call without an answer goes on to a direct table write or a database
 * procedure; manual completion is the exception and has no such second route. The direct routes
 * repeat the rules that matter when two people work on one record: the version check for edits and
 * the holder check for progress. Failures inside the direct routes are captured first, then logged
 * and thrown once the try block is over.
 */
#include "services/supabase/supabase_maintenance_service.h"

#include "services/core/backend_client.h"
#include "services/core/refusal_error.h"
#include "services/edge_function_service.h"
#include "services/saved_version.h"
#include "services/supabase/edge_reply.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"
#include "utils/uuid.h"

namespace {

const QString kChangeMaintenanceOperations = QStringLiteral("maintenance-operations");

// The arguments are taken by value because a coroutine can outlive the caller's temporaries; the
// copies live in its frame across the await. Only the edge pointer is borrowed, so the service it
// points to must stay alive until the reply arrives.
QCoro::Task<QJsonObject> callMaintenanceOperations(EdgeFunctionService* edge, QString action, QJsonObject data)
{
    const QJsonObject request = EdgeReply::body(action, data);
    co_return co_await edge->callFunction(kChangeMaintenanceOperations, request);
}

// An answer that is no success is final: its own words go to the caller.
// Only a call that got no answer goes on to the fallback.
void refuseUnlessNoAnswer(const QJsonObject& reply, const QString& action, const QString& message = {})
{
    // Returning normally is the signal to go on to the fallback. Callers test for success before
    // calling this, so what remains here is either silence or a refusal.
    if (EdgeFunctionService::isNoAnswerResult(reply))
        return;
    Logger::error(QStringLiteral("SupabaseMaintenanceService - %1 refused: %2")
                      .arg(action, EdgeFunctionService::refusalText(reply, EdgeReply::kUnsuccessful)));
    // Callers rely on this call not returning: if it did, they would run the direct write for a
    // change the server had already turned down. A given message is put in front as a lead with ":
    // ", and an empty one adds no lead.
    EdgeFunctionService::throwRefusal(reply, EdgeReply::kUnsuccessful,
                                      message.isEmpty() ? QString() : message + QStringLiteral(": "));
}

const QString kChangeFailure = QStringLiteral("Bakım kaydı güncellenirken bir hata oluştu");

// The entries of a saved checklist state (title -> marks) as checklist items;
// keys beginning with "__" hold other data.
QJsonArray itemsOfState(const QJsonValue& state, const QString& failureLog)
{
    QJsonArray items;
    // A missing or null state gives an empty list rather than an error, which lets the caller test
    // for emptiness and try its next source.
    if (!state.isObject())
        return items;
    try {
        const QJsonObject object = state.toObject();
        // For example, {"Brake": {"done": true}, "__meta": {}, "Door": 5} gives one item, {"done":
        // true, "title": "Brake"}: the second key is skipped for its prefix, the third because its
        // value is no object. QJsonObject iterates in key order, so the items follow their titles
        // and not the order of the checklist.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key().startsWith(QLatin1String("__")) || !it.value().isObject())
                continue;
            QJsonObject item = it.value().toObject();
            // The key wins: a "title" already among the marks is replaced by it.
            item.insert(QStringLiteral("title"), it.key());
            items.append(item);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SupabaseMaintenanceService - ") + failureLog, e);
    }
    // After an exception the items gathered so far are still returned, so a partial list is
    // possible.
    return items;
}

} // namespace

// Saves the whole record under optimistic locking: the write counts only if the stored row still
// has the version this copy was read at. A record without a valid updatedAt is written without
// that check on the direct route, and sent without an expected version on the first one.
OwnedTask<void> SupabaseMaintenanceService::updateMaintenance(Maintenance maintenance)
{
    QJsonObject data{{QStringLiteral("maintenanceId"), maintenance.id}};
    const QJsonObject row = convertToJson(maintenance);
    // The columns are laid flat beside the id in the request. Inserting replaces an equal key, so
    // a column named like one already there would take its place.
    for (auto it = row.begin(); it != row.end(); ++it)
        data.insert(it.key(), it.value());
    // the whole record goes: the version it was read at keeps it from
    // writing over a change made since
    const QDateTime readAt = maintenance.updatedAt;
    if (readAt.isValid())
        data.insert(QStringLiteral("expectedUpdatedAt"), DateTimeUtils::toUtcIso(readAt));
    const QJsonObject reply = co_await callMaintenanceOperations(&m_edge, QStringLiteral("updateMaintenance"), data);
    if (EdgeReply::succeeded(reply))
        co_return;
    refuseUnlessNoAnswer(reply, QStringLiteral("updateMaintenance"), kChangeFailure);
    logWarning(QStringLiteral("Edge Function failed for updateMaintenance, falling back to direct query"));
    std::exception_ptr failure;
    bool stale = false;
    try {
        // The version is matched as a window of one millisecond. QDateTime keeps no finer part, so
        // a row stored at 10:00:00.123456 is held here as .123; testing for equality would miss
        // it, while from .123 up to but not including .124 finds it.
        QueryBuilder write = m_client.from(QStringLiteral("maintenances"))
                                 .update(convertToJson(maintenance))
                                 .eq(QStringLiteral("id"), maintenance.id);
        // the version to the millisecond, as the copy holds it
        if (readAt.isValid())
            write.gte(QStringLiteral("updated_at"), DateTimeUtils::toUtcIso(readAt))
                .lt(QStringLiteral("updated_at"), DateTimeUtils::toUtcIso(readAt.addMSecs(1)));
        // Asking for the ids of the written rows is what shows whether the filters matched, since
        // an update that matches no row is not an error in itself.
        const QJsonArray written = co_await write.select(QStringLiteral("id")).rows();
        if (!written.isEmpty())
            co_return;
        // nothing written: changed since it was read, or not the caller's to
        // change (the row rules leave such a row untouched, without an error)
        const QJsonArray stored = co_await m_client.from(QStringLiteral("maintenances"))
                                      .select(QStringLiteral("id"))
                                      .eq(QStringLiteral("id"), maintenance.id)
                                      .rows();
        // The second read separates the two reasons for an empty result. If the row can still be
        // read and a version was checked, the version was what failed to match; if it can't be
        // read, or no version was checked, the cause is a missing row or a missing right.
        stale = readAt.isValid() && !stored.isEmpty();
        if (!stale)
            throw AppException(QStringLiteral("Bakım kaydı değiştirilemedi (bulunamadı ya da yetki yok)"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Thrown outside the try block on purpose: inside it, the catch-all would take it and the user
    // would get the general failure text instead of the advice to reload. The other exceptions
    // from the block do end in that general text, with their detail only in the log.
    if (stale)
        throw RefusalError(SavedVersion::changedLead +
                           QStringLiteral(" Değişiklikleriniz kaydedilmedi; güncel değerleri yükleyip yeniden kaydedin."));
    logError(QStringLiteral("Error updating maintenance"), failure);
    throw AppException(QStringLiteral("Bakım kaydı güncellenirken bir hata oluştu"));
}

// The technician's name is used only by the procedure; the edge function gets just the two ids.
OwnedTask<void> SupabaseMaintenanceService::assignMaintenance(QString maintenanceId, QString technicianId,
                                                                QString technicianName)
{
    const QJsonObject data{{QStringLiteral("maintenanceId"), maintenanceId},
                           {QStringLiteral("technicianId"), technicianId}};
    const QJsonObject reply = co_await callMaintenanceOperations(&m_edge, QStringLiteral("assignMaintenance"), data);
    if (EdgeReply::succeeded(reply))
        co_return;
    refuseUnlessNoAnswer(reply, QStringLiteral("assignMaintenance"), kChangeFailure);
    logWarning(QStringLiteral("Edge Function failed for assignMaintenance, falling back to the procedure"));
    std::exception_ptr failure;
    try {
        // the technician and the status in one statement; a row the caller may not change is refused
        const QJsonObject arguments{{QStringLiteral("maintenance_id"), maintenanceId},
                                    {QStringLiteral("technician_id"), technicianId},
                                    {QStringLiteral("technician_name"), technicianName}};
        co_await m_client.rpc(QStringLiteral("assign_maintenance_directly"), arguments);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error assigning maintenance"), failure);
    throw AppException(QStringLiteral("Bakım kaydı güncellenirken bir hata oluştu"));
}

namespace {

// This copy of the program, as the holder of the maintenances it runs.
const QString& programCopyId()
{
    static const QString id = Uuid::v4();
    return id;
}

} // namespace

// Saves the progress of running work and marks this copy as the holder. Absent optional values
// differ by route: the request to the edge function names them as null, while the direct write
// leaves their columns out and so keeps what is stored.
OwnedTask<void> SupabaseMaintenanceService::updateMaintenanceState(QString maintenanceId,
                                                                     std::optional<QDateTime> lastPausedAt,
                                                                     MaintenanceStatus status,
                                                                     MaintenanceStateValues values)
{
    const QJsonValue pausedAt =
        lastPausedAt ? QJsonValue(DateTimeUtils::toIso(*lastPausedAt)) : QJsonValue(QJsonValue::Null);
    QJsonObject reply;
    try {
        const QJsonObject data{
            {QStringLiteral("maintenanceId"), maintenanceId},
            {QStringLiteral("currentChecklistState"),
             values.currentChecklistState ? QJsonValue(*values.currentChecklistState) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("currentNotes"), Json::orNull(values.currentNotes)},
            {QStringLiteral("currentPhotos"),
             values.currentPhotos ? QJsonValue(QJsonArray::fromStringList(*values.currentPhotos))
                                  : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("elapsedTimeSeconds"), Json::orNull(values.elapsedTimeSeconds)},
            {QStringLiteral("lastPausedAt"), pausedAt},
            {QStringLiteral("status"), toWire(status)},
            {QStringLiteral("deviceId"), programCopyId()},
            {QStringLiteral("claim"), values.claim}};
        reply = co_await callMaintenanceOperations(&m_edge, QStringLiteral("updateMaintenanceState"), data);
        if (EdgeReply::succeeded(reply))
            co_return;
    } catch (const std::exception&) {
    }
    refuseUnlessNoAnswer(reply, QStringLiteral("updateMaintenanceState"));
    logWarning(QStringLiteral("Edge Function failed for updateMaintenanceState, falling back to direct query"));
    std::exception_ptr failure;
    try {
        // The tests ask whether a value is present, not whether it is zero or empty: an elapsed
        // time of 0 is written, an absent one leaves the column untouched. Status, update time and
        // holder are written in every case.
        QJsonObject row;
        if (values.currentChecklistState)
            row.insert(QStringLiteral("current_checklist_state"), *values.currentChecklistState);
        if (values.currentNotes)
            row.insert(QStringLiteral("current_notes"), *values.currentNotes);
        if (values.currentPhotos)
            row.insert(QStringLiteral("current_photos"), QJsonArray::fromStringList(*values.currentPhotos));
        if (values.elapsedTimeSeconds)
            row.insert(QStringLiteral("elapsed_time_seconds"), *values.elapsedTimeSeconds);
        if (lastPausedAt)
            row.insert(QStringLiteral("last_paused_at"), pausedAt);
        row.insert(QStringLiteral("status"), toWire(status));
        row.insert(QStringLiteral("updated_at"), DateTimeUtils::toIso(FirmTime::now()));
        row.insert(QStringLiteral("held_by"), programCopyId());
        // Without claim, the row must have no holder or this copy as its holder, and the filter
        // sits in the update itself so that no other copy can take the row between a check and the
        // write. With claim set the filter is dropped, and the write takes the row over from
        // whoever holds it.
        QueryBuilder update = m_client.from(QStringLiteral("maintenances"));
        update.update(row).eq(QStringLiteral("id"), maintenanceId);
        // the same rule as the action's: a maintenance another copy holds is not written over
        if (!values.claim)
            update.or_(QStringLiteral("held_by.is.null,held_by.eq.") + programCopyId());
        const QJsonArray written = co_await update.select(QStringLiteral("id")).rows();
        if (written.isEmpty()) {
            // refused as the action refuses it when another copy holds it
            const QJsonArray held = co_await m_client.from(QStringLiteral("maintenances"))
                                        .select(QStringLiteral("held_by"))
                                        .eq(QStringLiteral("id"), maintenanceId)
                                        .rows();
            // A row that can't be read and a row without a holder both give an empty text here,
            // and both lead to the general error below instead of the "held elsewhere" refusal.
            const QString holder = held.isEmpty() ? QString() : held.first().toObject().value("held_by").toString();
            if (!holder.isEmpty() && holder != programCopyId())
                throw RefusalError(SavedVersion::heldElsewhere);
            throw AppException(QStringLiteral("Bakım kaydı değiştirilemedi (bulunamadı ya da yetki yok)"));
        }
        logInfo(QStringLiteral("Updated maintenance state for: ") + maintenanceId);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error updating maintenance state: ") + maintenanceId, failure);
    // The original exception is passed on with its type, so a caller can still tell a RefusalError
    // for a record held elsewhere from other failures.
    std::rethrow_exception(failure);
}

// Completion -------------------------------------------------------------------------

OwnedTask<void> SupabaseMaintenanceService::completeMaintenance(QString maintenanceId, QJsonArray checklist,
                                                                  std::optional<QString> notes,
                                                                  std::optional<QString> nextMaintenanceNotes,
                                                                  QStringList photos, QJsonArray partsUsed)
{
    const QJsonObject data{{QStringLiteral("maintenanceId"), maintenanceId},
                           {QStringLiteral("maintenance_checklist"), checklist},
                           {QStringLiteral("notes"), Json::orNull(notes)},
                           {QStringLiteral("next_maintenance_notes"), Json::orNull(nextMaintenanceNotes)},
                           {QStringLiteral("maintenance_photos"), QJsonArray::fromStringList(photos)},
                           {QStringLiteral("parts_used"), partsUsed}};
    const QJsonObject reply = co_await callMaintenanceOperations(&m_edge, QStringLiteral("completeMaintenance"), data);
    if (EdgeReply::succeeded(reply))
        co_return;
    // Refusals are handled here and not by the shared helper, so that a failed completion reaches
    // the caller as a MaintenanceException on this route as well as on the direct one.
    if (!EdgeFunctionService::isNoAnswerResult(reply)) {
        const QString refusal = EdgeFunctionService::refusalText(reply, EdgeReply::kUnsuccessful);
        logError(QStringLiteral("Error completing maintenance: ") + refusal);
        throw MaintenanceException(QStringLiteral("Bakım tamamlanamadı: ") + refusal);
    }
    logWarning(QStringLiteral("Edge Function failed for completion, falling back to direct update"));
    co_await completeDirectly(maintenanceId, checklist, notes, nextMaintenanceNotes, photos, partsUsed);
}

// Completes the record through a database procedure, for when the edge function gave no answer.
// Any failure, including one of the second attempt, leaves as a MaintenanceException.
OwnedTask<void> SupabaseMaintenanceService::completeDirectly(QString maintenanceId, QJsonArray checklist,
                                                               std::optional<QString> notes,
                                                               std::optional<QString> nextMaintenanceNotes,
                                                               QStringList photos, QJsonArray partsUsed)
{
    std::exception_ptr failure;
    try {
        // The end time is taken once, before the first attempt, so a second attempt sends the same
        // stamp and not a later one.
        const QDateTime moment = QDateTime::currentDateTimeUtc();
        const QString endText = DateTimeUtils::toIso(moment);
        // one statement: a refusal of the maintenance row leaves the elevator and the photos as they were
        const QJsonObject arguments{{QStringLiteral("maintenance_id"), maintenanceId},
                                    {QStringLiteral("checklist"), checklist},
                                    {QStringLiteral("notes"), Json::orNull(notes)},
                                    {QStringLiteral("next_maintenance_notes"), Json::orNull(nextMaintenanceNotes)},
                                    {QStringLiteral("photos"), QJsonArray::fromStringList(photos)},
                                    {QStringLiteral("parts_used"), partsUsed},
                                    {QStringLiteral("end_stamp"), endText}};
        // C++ doesn't allow co_await inside a catch handler, so the error is kept in a pointer and
        // the second attempt runs after the handler has ended.
        std::exception_ptr first;
        try {
            co_await m_client.rpc(QStringLiteral("complete_maintenance_directly"), arguments);
        } catch (...) {
            first = std::current_exception();
        }
        if (first) {
            const QString firstFailure = Logger::errorText(first);
            logError(QStringLiteral("Error during direct update: ") + firstFailure);
            // The choice rests on the error's text: only one that mentions "completed_at" leads to
            // a second attempt. Anything else is thrown again and caught by the outer handler,
            // which adds the wording for the user.
            if (!firstFailure.contains(QLatin1String("completed_at")))
                std::rethrow_exception(first);
            co_await m_client.rpc(QStringLiteral("complete_maintenance_directly"), arguments);
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error completing maintenance"), failure);
    // the reason in the user's words: a server that did not answer, or what it refused
    throw MaintenanceException(QStringLiteral("Bakım tamamlanamadı: ") + userTextOf(failure));
}

// Closes a maintenance from what is already saved on it, without new input from a technician. It
// reads the record, picks the freshest saved values and sends them as a completion; the status
// test comes first, so a record in an unsuitable state causes no write.
OwnedTask<void> SupabaseMaintenanceService::completeMaintenanceManually(QString maintenanceId)
{
    std::exception_ptr failure;
    try {
        const Maintenance maintenance = co_await getMaintenance(maintenanceId);
        if (!manuallyCompletable(maintenance.status))
            throw AppException(QStringLiteral("Sadece devam eden veya duraklatılmış bakımlar manuel tamamlanabilir"));

        // The sources are tried in order: the paused state, then the current state, then the
        // record's own checklist. The test is on the resulting items, so a state that holds
        // nothing but "__" keys counts as empty and the next source is used.
        QJsonArray checklist = itemsOfState(
            maintenance.pausedChecklistState ? QJsonValue(*maintenance.pausedChecklistState) : QJsonValue(),
            QStringLiteral("paused_checklist_state parse hatası"));
        if (checklist.isEmpty())
            checklist = itemsOfState(maintenance.currentChecklistState ? QJsonValue(*maintenance.currentChecklistState)
                                                                       : QJsonValue(),
                                     QStringLiteral("current_checklist_state parse hatası"));
        if (checklist.isEmpty())
            for (const ChecklistItem& item : maintenance.checklist)
                checklist.append(item.toJson());
        // Presence decides, not content: a saved but empty photo list wins over the record's
        // photos. The notes on the next line follow the same rule.
        const QStringList photos = maintenance.currentPhotos.value_or(maintenance.photos);
        const std::optional<QString> notes = maintenance.currentNotes ? maintenance.currentNotes : maintenance.notes;
        // Null and an empty array are kept apart: no recorded parts gives null, while a recorded
        // list without a single object in it gives []. Entries that are not objects are dropped.
        QJsonValue parts(QJsonValue::Null);
        if (maintenance.replacedParts) {
            QJsonArray objects;
            for (const QJsonValue& part : *maintenance.replacedParts)
                if (part.isObject())
                    objects.append(part);
            parts = objects;
        }

        const QJsonObject data{
            {QStringLiteral("maintenanceId"), maintenanceId},
            {QStringLiteral("maintenance_checklist"), checklist},
            {QStringLiteral("notes"), Json::orNull(notes)},
            {QStringLiteral("next_maintenance_notes"), Json::orNull(maintenance.nextMaintenanceNotes)},
            {QStringLiteral("maintenance_photos"), QJsonArray::fromStringList(photos)},
            {QStringLiteral("parts_used"), parts},
            {QStringLiteral("isManualCompletion"), true}};
        const QJsonObject reply =
            co_await callMaintenanceOperations(&m_edge, QStringLiteral("completeMaintenance"), data);
        // There is no direct route here, so a call without an answer fails just like a refusal.
        if (!EdgeReply::succeeded(reply))
            throw AppException(EdgeReply::errorText(reply, QStringLiteral("Bilinmeyen hata")));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("completeMaintenanceManually hatası"), failure);
    // Every failure above ends here, the wrong status included, so callers get one exception type
    // with the cause appended to the lead text.
    throw AppException(QStringLiteral("Manuel tamamlama başarısız: ") + Logger::errorText(failure));
}
