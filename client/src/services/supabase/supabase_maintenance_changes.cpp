#include "services/supabase/supabase_maintenance_service.h"

#include "models/maintenance_photo.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"
#include "utils/uuid.h"

#include <QSet>

namespace {

const QString kChangeMaintenanceOperations = QStringLiteral("maintenance-operations");

QCoro::Task<QJsonObject> callMaintenanceOperations(EdgeFunctionService* edge, QString action, QJsonObject data)
{
    const QJsonObject request = EdgeReply::body(action, data);
    co_return co_await edge->callFunction(kChangeMaintenanceOperations, request);
}

// The entries of a saved checklist state (title -> marks) as checklist items;
// keys beginning with "__" hold other data.
QJsonArray itemsOfState(const QJsonValue& state, const QString& failureLog)
{
    QJsonArray items;
    if (!state.isObject())
        return items;
    try {
        const QJsonObject object = state.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key().startsWith(QLatin1String("__")) || !it.value().isObject())
                continue;
            QJsonObject item = it.value().toObject();
            item.insert(QStringLiteral("title"), it.key());
            items.append(item);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SupabaseMaintenanceService - ") + failureLog, e);
    }
    return items;
}

} // namespace

QCoro::Task<void> SupabaseMaintenanceService::updateMaintenance(Maintenance maintenance)
{
    try {
        QJsonObject data{{QStringLiteral("maintenanceId"), maintenance.id}};
        const QJsonObject row = convertToJson(maintenance);
        for (auto it = row.begin(); it != row.end(); ++it)
            data.insert(it.key(), it.value());
        const QJsonObject reply =
            co_await callMaintenanceOperations(&m_edge, QStringLiteral("updateMaintenance"), data);
        if (EdgeReply::succeeded(reply))
            co_return;
    } catch (const std::exception&) {
    }
    logWarning(QStringLiteral("Edge Function failed for updateMaintenance, falling back to direct query"));
    std::exception_ptr failure;
    try {
        QueryBuilder update = m_client.from(QStringLiteral("maintenances"));
        update.update(convertToJson(maintenance)).eq(QStringLiteral("id"), maintenance.id);
        co_await update.execute();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error updating maintenance"), failure);
    throw AppException(QStringLiteral("Bakım kaydı güncellenirken bir hata oluştu"));
}

QCoro::Task<void> SupabaseMaintenanceService::assignMaintenance(QString maintenanceId, QString technicianId,
                                                                QString technicianName)
{
    const QJsonObject data{{QStringLiteral("maintenanceId"), maintenanceId},
                           {QStringLiteral("technicianId"), technicianId}};
    QString refusal;
    try {
        const QJsonObject reply =
            co_await callMaintenanceOperations(&m_edge, QStringLiteral("assignMaintenance"), data);
        if (EdgeReply::succeeded(reply))
            co_return;
        // a reply that says no is final; only an unreachable function falls back
        const QString error = EdgeReply::errorText(reply);
        if (EdgeReply::refused(reply) || error.contains(QLatin1String("FunctionException(status: 4")) ||
            error.startsWith(QLatin1String("Authorization failed")))
            refusal = EdgeReply::errorText(reply, EdgeReply::kUnsuccessful);
    } catch (const std::exception&) {
    }
    std::exception_ptr failure;
    if (refusal.isEmpty()) {
        logWarning(QStringLiteral("Edge Function failed for assignMaintenance, falling back to direct query"));
        try {
            // the technician first; the status only while the visit still waits
            QueryBuilder who = m_client.from(QStringLiteral("maintenances"));
            who.update(QJsonObject{{QStringLiteral("technician_id"), technicianId},
                                   {QStringLiteral("technician_name"), technicianName},
                                   {QStringLiteral("updated_at"), DateTimeUtils::toUtcIso(FirmTime::now())}})
                .eq(QStringLiteral("id"), maintenanceId);
            co_await who.execute();
            QueryBuilder status = m_client.from(QStringLiteral("maintenances"));
            status.update(QJsonObject{{QStringLiteral("status"), QStringLiteral("assigned")}})
                .eq(QStringLiteral("id"), maintenanceId)
                .inList(QStringLiteral("status"), QJsonArray{QStringLiteral("pending"), QStringLiteral("scheduled"),
                                                             QStringLiteral("assigned")});
            co_await status.execute();
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        logError(QStringLiteral("Error assigning maintenance"), failure);
    } else {
        logError(QStringLiteral("Error assigning maintenance: ") + refusal);
    }
    throw AppException(QStringLiteral("Bakım kaydı güncellenirken bir hata oluştu"));
}

QCoro::Task<void> SupabaseMaintenanceService::updateMaintenanceState(QString maintenanceId,
                                                                     std::optional<QDateTime> lastPausedAt,
                                                                     MaintenanceStatus status,
                                                                     MaintenanceStateValues values)
{
    const QJsonValue pausedAt =
        lastPausedAt ? QJsonValue(DateTimeUtils::toIso(*lastPausedAt)) : QJsonValue(QJsonValue::Null);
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
            {QStringLiteral("status"), toWire(status)}};
        const QJsonObject reply =
            co_await callMaintenanceOperations(&m_edge, QStringLiteral("updateMaintenanceState"), data);
        if (EdgeReply::succeeded(reply))
            co_return;
    } catch (const std::exception&) {
    }
    logWarning(QStringLiteral("Edge Function failed for updateMaintenanceState, falling back to direct query"));
    std::exception_ptr failure;
    try {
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
        QueryBuilder update = m_client.from(QStringLiteral("maintenances"));
        update.update(row).eq(QStringLiteral("id"), maintenanceId);
        co_await update.execute();
        logInfo(QStringLiteral("Updated maintenance state for: ") + maintenanceId);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error updating maintenance state: ") + maintenanceId, failure);
    std::rethrow_exception(failure);
}

// Completion -------------------------------------------------------------------------

QCoro::Task<void> SupabaseMaintenanceService::completeMaintenance(QString maintenanceId, QJsonArray checklist,
                                                                  std::optional<QString> notes,
                                                                  std::optional<QString> nextMaintenanceNotes,
                                                                  QStringList photos, QJsonArray partsUsed)
{
    try {
        const QJsonObject data{{QStringLiteral("maintenanceId"), maintenanceId},
                               {QStringLiteral("maintenance_checklist"), checklist},
                               {QStringLiteral("notes"), Json::orNull(notes)},
                               {QStringLiteral("next_maintenance_notes"), Json::orNull(nextMaintenanceNotes)},
                               {QStringLiteral("maintenance_photos"), QJsonArray::fromStringList(photos)},
                               {QStringLiteral("parts_used"), partsUsed}};
        const QJsonObject reply =
            co_await callMaintenanceOperations(&m_edge, QStringLiteral("completeMaintenance"), data);
        if (EdgeReply::succeeded(reply))
            co_return;
    } catch (const std::exception&) {
    }
    logWarning(QStringLiteral("Edge Function failed for completion, falling back to direct update"));
    co_await completeDirectly(maintenanceId, checklist, notes, nextMaintenanceNotes, photos, partsUsed);
}

QCoro::Task<void> SupabaseMaintenanceService::completeDirectly(QString maintenanceId, QJsonArray checklist,
                                                               std::optional<QString> notes,
                                                               std::optional<QString> nextMaintenanceNotes,
                                                               QStringList photos, QJsonArray partsUsed)
{
    std::exception_ptr failure;
    try {
        const QDateTime moment = QDateTime::currentDateTimeUtc();
        const QString endText = DateTimeUtils::toIso(moment);
        const Maintenance maintenance = co_await getMaintenance(maintenanceId);
        co_await updateElevatorLastMaintenance(maintenance.elevatorId, moment);
        if (!photos.isEmpty())
            co_await ensurePhotosAreSaved(maintenanceId, photos);

        const QJsonObject row{{QStringLiteral("status"), QStringLiteral("completed")},
                              {QStringLiteral("end_time"), endText},
                              {QStringLiteral("updated_at"), DateTimeUtils::toUtcIso(moment)},
                              {QStringLiteral("checklist_json"), checklist},
                              {QStringLiteral("photos"), QJsonArray::fromStringList(photos)},
                              {QStringLiteral("notes"), Json::orNull(notes)},
                              {QStringLiteral("next_maintenance_notes"), Json::orNull(nextMaintenanceNotes)},
                              {QStringLiteral("replaced_parts"), partsUsed}};
        QString updateFailure;
        try {
            QueryBuilder update = m_client.from(QStringLiteral("maintenances"));
            update.update(row).eq(QStringLiteral("id"), maintenanceId);
            co_await update.execute();
        } catch (const std::exception& e) {
            updateFailure = Logger::errorText(e);
        }
        if (!updateFailure.isEmpty()) {
            logError(QStringLiteral("Error during direct update: ") + updateFailure);
            if (!updateFailure.contains(QLatin1String("completed_at")))
                throw AppException(updateFailure);
            QueryBuilder again = m_client.from(QStringLiteral("maintenances"));
            again.update(row).eq(QStringLiteral("id"), maintenanceId);
            co_await again.execute();
        }

        // a trigger may have set end_time itself at the status change: the completion's own time wins
        try {
            const Maintenance stored = co_await getMaintenance(maintenanceId);
            if (!stored.endTime)
                logWarning(QStringLiteral("End time is still null after completion. Attempting direct update."));
            else
                logInfo(QStringLiteral("Updating end_time with the completion time to override database trigger"));
            QueryBuilder endUpdate = m_client.from(QStringLiteral("maintenances"));
            endUpdate.update({{QStringLiteral("end_time"), endText}}).eq(QStringLiteral("id"), maintenanceId);
            co_await endUpdate.execute();
            const Maintenance reread = co_await getMaintenance(maintenanceId);
            if (stored.endTime)
                logInfo(QStringLiteral("Final end_time after override: ") +
                        (reread.endTime ? DateTimeUtils::toIso(*reread.endTime) : QStringLiteral("null")));
        } catch (const std::exception& e) {
            logError(QStringLiteral("Error verifying end_time: ") + Logger::errorText(e));
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("Error completing maintenance"), failure);
    throw MaintenanceException(QStringLiteral("Failed to complete maintenance: ") + Logger::errorText(failure));
}

QCoro::Task<void> SupabaseMaintenanceService::updateElevatorLastMaintenance(QString elevatorId, QDateTime moment)
{
    try {
        QueryBuilder update = m_client.from(QStringLiteral("elevators"));
        update
            .update({{QStringLiteral("last_maintenance_date"), DateTimeUtils::toUtcIso(moment)},
                     {QStringLiteral("updated_at"), DateTimeUtils::toUtcIso(QDateTime::currentDateTimeUtc())}})
            .eq(QStringLiteral("id"), elevatorId);
        co_await update.execute();
        logInfo(QStringLiteral("Updated elevator last_maintenance_date for elevator: ") + elevatorId);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error updating elevator last_maintenance_date: ") + Logger::errorText(e));
    }
}

QCoro::Task<void> SupabaseMaintenanceService::ensurePhotosAreSaved(QString maintenanceId, QStringList photos)
{
    try {
        QueryBuilder stored = m_client.from(QStringLiteral("maintenance_photos"));
        stored.select(QStringLiteral("photo_url")).eq(QStringLiteral("maintenance_id"), maintenanceId);
        const QJsonArray rows = co_await stored.rows();
        QSet<QString> saved;
        for (const QJsonValue& row : rows)
            saved.insert(row.toObject().value(QStringLiteral("photo_url")).toString());
        for (const QString& photo : photos) {
            if (saved.contains(photo))
                continue;
            MaintenancePhoto record;
            record.id = Uuid::v4();
            record.maintenanceId = maintenanceId;
            record.photoUrl = photo;
            record.uploadedAt = FirmTime::now();
            record.description = QStringLiteral("Maintenance completion photo");
            QueryBuilder insert = m_client.from(QStringLiteral("maintenance_photos"));
            insert.insert(record.toJson());
            co_await insert.execute();
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error ensuring photos are saved"), e);
    }
}

QCoro::Task<void> SupabaseMaintenanceService::completeMaintenanceManually(QString maintenanceId)
{
    std::exception_ptr failure;
    try {
        const Maintenance maintenance = co_await getMaintenance(maintenanceId);
        if (maintenance.status != MaintenanceStatus::PAUSED)
            throw AppException(QStringLiteral("Sadece DURAKLATILMIŞ bakımlar manuel tamamlanabilir"));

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
        const QStringList photos = maintenance.currentPhotos.value_or(maintenance.photos);
        const std::optional<QString> notes = maintenance.currentNotes ? maintenance.currentNotes : maintenance.notes;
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
        if (!EdgeReply::succeeded(reply))
            throw AppException(EdgeReply::errorText(reply, QStringLiteral("Bilinmeyen hata")));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logError(QStringLiteral("completeMaintenanceManually hatası"), failure);
    throw AppException(QStringLiteral("Manuel tamamlama başarısız: ") + Logger::errorText(failure));
}
