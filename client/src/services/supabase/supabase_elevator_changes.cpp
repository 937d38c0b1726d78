// The changes of SupabaseElevatorService (its reads are in supabase_elevator_service.cpp).
#include "services/supabase/supabase_elevator_service.h"

#include "enums/enum_names.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/core/refusal_error.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_contract_change_recorder.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"

#include <cmath>

namespace {

// The first of two keys of the form's data that holds a value.
QJsonValue formValue(const QJsonObject& form, const char* key, const char* otherKey = nullptr)
{
    // Null counts as missing: with `serial_number` null and `serialNumber` "A7" the result is
    // "A7". An empty text, 0 or false is a value and is kept.
    const QJsonValue v = form.value(QLatin1String(key));
    if (!v.isUndefined() && !v.isNull())
        return v;
    if (otherKey) {
        const QJsonValue other = form.value(QLatin1String(otherKey));
        if (!other.isUndefined() && !other.isNull())
            return other;
    }
    // Null instead of Undefined, because callers test `isNull()` and because a `QJsonObject` drops
    // a key whose value is Undefined.
    return QJsonValue(QJsonValue::Null);
}

// Relies on `formValue` giving null for a missing value; an Undefined one would pass through. A
// false from the form stays false and is not replaced.
QJsonValue orDefault(const QJsonValue& value, const QJsonValue& fallback)
{
    return value.isNull() ? fallback : value;
}

} // namespace

// The whole elevator as the `updateElevator` action takes it. Unset optional fields are sent as
// null instead of being left out, so the set of keys is the same for two elevators and
// `changedData` can compare them key by key. A field that is not listed here is neither saved nor
// noticed as changed; the notes, for one, go through `updateElevatorNotes`.
QJsonObject SupabaseElevatorService::updateData(const Elevator& e)
{
    return QJsonObject{
        {QStringLiteral("id"), e.id},
        {QStringLiteral("buildingId"), e.buildingId},
        {QStringLiteral("serialNumber"), e.serialNumber},
        {QStringLiteral("brand"), e.brand},
        {QStringLiteral("model"), e.model},
        {QStringLiteral("name"), e.name},
        {QStringLiteral("type"), enumName(e.type)},
        {QStringLiteral("labelColor"), enumName(e.labelColor)},
        {QStringLiteral("capacity"), e.capacity},
        {QStringLiteral("numberOfStops"), e.numberOfStops},
        {QStringLiteral("monthlyMaintenanceFee"), e.monthlyMaintenanceFee},
        {QStringLiteral("lastMaintenance"), Json::orNull(e.lastMaintenance)},
        {QStringLiteral("lastPeriodicControl"), Json::orNull(e.lastPeriodicControl)},
        {QStringLiteral("warrantyEnd"), Json::orNull(e.warrantyEnd)},
        {QStringLiteral("hasWarranty"), e.hasWarranty},
        {QStringLiteral("status"), e.status},
        {QStringLiteral("location"), Json::orNull(e.location)},
        {QStringLiteral("speed"), e.speed},
        {QStringLiteral("hasGear"), Json::orNull(e.hasGear)},
        {QStringLiteral("ropeSize"), e.ropeSize},
        {QStringLiteral("hasMotor"), Json::orNull(e.hasMotor)},
        {QStringLiteral("blockId"), Json::orNull(e.blockId)},
        {QStringLiteral("includeInMaintenance"), e.includeInMaintenance},
        {QStringLiteral("includeVAT"), e.includeVAT},
        {QStringLiteral("maintenanceMonths"),
         e.maintenanceMonths ? QJsonValue(Json::array(*e.maintenanceMonths)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("offSeasonFeePolicy"), Json::orNull(e.offSeasonFeePolicy)},
        {QStringLiteral("offSeasonDiscountedFee"), Json::orNull(e.offSeasonDiscountedFee)},
    };
}

// Compares the two elevators in the form in which they are sent. If just the monthly fee went from
// 500 to 650, the result holds the id and `monthlyMaintenanceFee` 650. An optional field that was
// emptied differs from its old value and is sent as null.
QJsonObject SupabaseElevatorService::changedData(const Elevator& original, const Elevator& changed)
{
    const QJsonObject before = updateData(original);
    const QJsonObject after = updateData(changed);
    // The id goes in whether or not anything differs: the action needs it to find the elevator,
    // and `updateElevatorChanges` counts on it when it looks at the size.
    QJsonObject data{{QStringLiteral("id"), changed.id}};
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            data.insert(it.key(), it.value());
    return data;
}

QCoro::Task<void> SupabaseElevatorService::updateElevatorChanges(Elevator original, Elevator changed)
{
    const QJsonObject data = changedData(original, changed);
    // A size of 1 is the id alone, meaning nothing was changed, so no call is made.
    if (data.size() == 1)
        co_return;
    try {
        // The failure below is raised inside the try, so a reply that reports an error is logged
        // by the same handler as a call that broke off.
        const QJsonObject reply = co_await call(QStringLiteral("updateElevator"), data);
        if (EdgeReply::hasError(reply) || EdgeReply::refused(reply))
            EdgeReply::throwWrappedFailure(reply, QStringLiteral("Failed to update elevator: "));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error updating elevator"), e);
        throwWrapped(e, QStringLiteral("Failed to update elevator: "));
    }
}

// Sends every field listed in `updateData`, changed or not. When the elevator as first read is at
// hand, `updateElevatorChanges` sends less.
QCoro::Task<void> SupabaseElevatorService::updateElevator(Elevator elevator)
{
    try {
        const QJsonObject reply = co_await call(QStringLiteral("updateElevator"), updateData(elevator));
        // a refusal without an error text did not update the elevator either
        if (EdgeReply::hasError(reply) || EdgeReply::refused(reply))
            EdgeReply::throwWrappedFailure(reply, QStringLiteral("Failed to update elevator: "));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error updating elevator"), e);
        throwWrapped(e, QStringLiteral("Failed to update elevator: "));
    }
}

// Reports failure as false instead of an exception; the reason goes to the log only. The throws
// inside the try just lead to the shared handler.
QCoro::Task<bool> SupabaseElevatorService::updateElevatorNotes(QString elevatorId, QString notes)
{
    try {
        const QJsonObject arguments{{QStringLiteral("elevatorId"), elevatorId}, {QStringLiteral("notes"), notes}};
        const QJsonObject reply = co_await call(QStringLiteral("updateElevatorNotes"), arguments);
        if (EdgeReply::hasError(reply))
            throw AppException(QStringLiteral("Failed to update elevator notes: ") + EdgeReply::errorText(reply));
        // Catches a reply that has no error text but does not report success either, which the
        // check above lets through.
        if (!EdgeReply::succeeded(reply))
            throw AppException(EdgeReply::kUnsuccessful);
        co_return true;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error updating elevator notes"), e);
    }
    co_return false;
}

// Turns the function's English error into a text for the user. The tests run from top to bottom
// and the first match decides: a text with both "inactive" and "contract" gives the message about
// the inactive elevator. The matching is case-sensitive, so a new phrase must be written as the
// function sends it, and its place in the order matters.
QString SupabaseElevatorService::priceErrorMessage(const QString& error)
{
    if (error.contains(QLatin1String("not found")))
        return QStringLiteral("Asansör bulunamadı. Lütfen sayfayı yenileyip tekrar deneyin.");
    if (error.contains(QLatin1String("inactive")))
        return QStringLiteral("Asansör aktif değil ve güncellenemez.");
    if (error.contains(QLatin1String("schema error")))
        return QStringLiteral("Veritabanı hatası. Lütfen destek ekibiyle iletişime geçin.");
    if (error.contains(QLatin1String("contract")))
        return QStringLiteral("Sözleşme bulunamadı. Lütfen asansörün bir sözleşmeye bağlı olduğundan emin olun.");
    // An error that matches none of the phrases is shown as it came.
    return error;
}

// Either returns true or throws, so callers must be ready for an exception instead of testing for
// false. There is no try here: a failure of the call itself also reaches the caller.
QCoro::Task<bool> SupabaseElevatorService::updateElevatorPrice(QString changeType, QString elevatorId, double newPrice,
                                                               QString reason)
{
    const QJsonObject arguments{{QStringLiteral("elevatorId"), elevatorId},
                                {QStringLiteral("newPrice"), newPrice},
                                {QStringLiteral("reason"), reason},
                                {QStringLiteral("changeType"), changeType}};
    const QJsonObject reply = co_await call(QStringLiteral("updateElevatorPrice"), arguments);
    const QJsonValue error = reply.value(QLatin1String("error"));
    // Only a text can be translated. An error of another kind is left to the success check below.
    if (error.isString()) {
        // The raw text is logged first, since the translated message no longer holds its details.
        logError(QStringLiteral("Error updating elevator price"), error.toString());
        throw AppException(priceErrorMessage(error.toString()));
    }
    if (!EdgeReply::succeeded(reply))
        throw AppException(QStringLiteral("Fiyat güncellenemedi. Lütfen tekrar deneyin."));
    co_return true;
}

QCoro::Task<void> SupabaseElevatorService::toggleElevatorMaintenance(QString elevatorId, bool enableMaintenance,
                                                                     QString reason)
{
    // The reason travels under `deactivationReason` in both directions, also when maintenance is
    // being enabled.
    const QJsonObject arguments{{QStringLiteral("elevatorId"), elevatorId},
                                {QStringLiteral("enableMaintenance"), enableMaintenance},
                                {QStringLiteral("deactivationReason"), reason}};
    const QJsonObject reply = co_await call(QStringLiteral("toggleElevatorMaintenanceClient"), arguments);
    // An error with its text is reported in its own words. The check after it catches a reply that
    // has no error but does not confirm success, so a silent failure is not taken for a change.
    if (EdgeReply::hasError(reply))
        EdgeReply::throwWrappedFailure(reply, QStringLiteral("Failed to toggle elevator maintenance: "));
    if (!EdgeReply::succeeded(reply))
        throw AppException(EdgeReply::kUnsuccessful);
}

// The same action as `toggleElevatorMaintenance` with the switch fixed to off. The difference lies
// in the failures: here they are logged and come back as false, there they are thrown.
QCoro::Task<bool> SupabaseElevatorService::deactivateElevator(QString elevatorId, QString reason)
{
    try {
        const QJsonObject arguments{{QStringLiteral("elevatorId"), elevatorId},
                                    {QStringLiteral("enableMaintenance"), false},
                                    {QStringLiteral("deactivationReason"), reason}};
        const QJsonObject reply = co_await call(QStringLiteral("toggleElevatorMaintenanceClient"), arguments);
        if (EdgeReply::hasError(reply))
            throw AppException(QStringLiteral("Failed to deactivate elevator: ") + EdgeReply::errorText(reply));
        if (!EdgeReply::succeeded(reply))
            throw AppException(EdgeReply::kUnsuccessful);
        co_return true;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error deactivating elevator"), e);
    }
    co_return false;
}

QCoro::Task<bool> SupabaseElevatorService::assignElevatorToBlockDirect(QString elevatorId, QString blockId,
                                                                       QString blockName)
{
    // The first of two ways. Its block either returns or, after no answer or an exception, lets
    // control run on to the direct write in the second try.
    try {
        const QJsonObject arguments{{QStringLiteral("elevatorId"), elevatorId},
                                    {QStringLiteral("blockId"), blockId},
                                    {QStringLiteral("blockName"), blockName}};
        const QJsonObject reply = co_await call(QStringLiteral("assignElevatorToBlockDirect"), arguments);
        // Weaker than asking for success: a reply without an error that does not say it was
        // refused is enough.
        if (!EdgeReply::hasError(reply) && !EdgeReply::refused(reply))
            co_return true;
        // a refusal, also without an error text, is final: only no answer goes to the table
        logError(QStringLiteral("Error from Edge Function: ") + EdgeReply::errorText(reply, EdgeReply::kUnsuccessful));
        if (!EdgeFunctionService::isNoAnswerResult(reply))
            co_return false;
    } catch (const std::exception& e) {
        // An exception from the call is treated like no answer, so the table is written next.
        logError(QStringLiteral("Error assigning elevator to block"), e);
    }
    try {
        // The direct write sets the label and the timestamp along with the block. Block name "A"
        // gives the label "A Asansör 1"; the number is always 1, whatever other elevators the
        // block has.
        const QJsonObject values{{QStringLiteral("block_id"), blockId},
                                 {QStringLiteral("custom_label"), blockName + QStringLiteral(" Asansör 1")},
                                 {QStringLiteral("updated_at"), DateTimeUtils::toIso(FirmTime::now())}};
        // Selecting the id makes the update return the rows it changed, which is what the check
        // below depends on.
        const QJsonArray written = co_await m_client.from(QStringLiteral("elevators"))
                                       .update(values)
                                       .eq(QStringLiteral("id"), elevatorId)
                                       .select(QStringLiteral("id"))
                                       .rows();
        // the row rules leave an elevator the caller may not change untouched, without an error
        if (written.isEmpty())
            throw AppException(QStringLiteral("Elevator not found or not allowed"));
        co_return true;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error assigning elevator to block directly"), e);
    }
    // Reached when the direct write failed as well; both reasons are in the log.
    co_return false;
}

// Brings the form's data, which may use snake_case or camelCase keys, into the one set of keys
// that the edge function and the procedure both receive. Where both spellings are filled in, the
// one named first wins. A value the form lacks is sent as null, apart from the elevator type and
// the new-block mark, which have defaults.
QJsonObject SupabaseElevatorService::outsideContractData(const QJsonObject& form)
{
    const QJsonValue capacity = formValue(form, "capacity");
    QJsonValue persons = formValue(form, "capacity_persons");
    // Without a number of persons it is worked out from the capacity, divided by 75 with the
    // fraction dropped: 630 gives 8.4 and so 8, and 74 gives 0. The capacity must then be a number
    // under the key `capacity`; a text such as "630" or a missing value fails.
    if (persons.isNull()) {
        if (!capacity.isDouble())
            throw AppException(QStringLiteral("Elevator capacity is required"));
        persons = qint64(std::trunc(capacity.toDouble() / 75.0));
    }
    return QJsonObject{
        {QStringLiteral("manufacturer"), formValue(form, "manufacturer", "brand")},
        {QStringLiteral("model"), formValue(form, "model")},
        {QStringLiteral("serial_number"), formValue(form, "serial_number", "serialNumber")},
        {QStringLiteral("capacity_kg"), formValue(form, "capacity_kg", "capacity")},
        {QStringLiteral("capacity_persons"), persons},
        {QStringLiteral("floors_served"), formValue(form, "floors_served", "numberOfStops")},
        {QStringLiteral("elevator_type"), orDefault(formValue(form, "elevator_type"), QStringLiteral("passenger"))},
        {QStringLiteral("technical_specifications"), formValue(form, "technical_specifications")},
        {QStringLiteral("custom_block_name"), formValue(form, "custom_block_name")},
        {QStringLiteral("is_new_block"), orDefault(formValue(form, "is_new_block"), false)},
        // the form's key: the function and the procedure find an elevator it added already
        {QStringLiteral("creation_key"), formValue(form, "creation_key")},
    };
}

// Notes the addition with the contract once the elevator exists. A failure is only logged, because
// throwing would report an elevator as not added that is already there.
QCoro::Task<void> SupabaseElevatorService::recordOutsideContractAddition(QString adminUserId,
                                                                         std::optional<QString> contractId,
                                                                         QJsonObject elevatorData, QString elevatorId)
{
    // the change belongs to a contract; without one there is nothing to record it in
    if (!m_contractChanges || !contractId || contractId->isEmpty())
        co_return;
    try {
        co_await m_contractChanges->recordElevatorAdditionOutsideContract(adminUserId, *contractId, elevatorData,
                                                                          elevatorId);
    } catch (const std::exception& e) {
        logWarning(QStringLiteral("Could not record the elevator added outside the contract: ") + Logger::errorText(e));
    }
}

// Adds the elevator through the edge function, or through the procedure when the function gave no
// id, then records the addition and returns the elevator as read back. A refusal by the function
// ends everything before the procedure is reached.
QCoro::Task<Elevator> SupabaseElevatorService::addElevatorOutsideContract(QString adminUserId,
                                                                          std::optional<QString> blockId,
                                                                          QString buildingId, QJsonObject elevatorData,
                                                                          std::optional<QString> existingContractId)
{
    // Built outside the try, so a missing capacity reaches the caller at once, before anything is
    // sent. Inside it, the handler would take the error for a failed call and go on to the
    // procedure.
    const QJsonObject data = outsideContractData(elevatorData);
    // Stays empty until one of the two ways has given an id; this alone decides whether the
    // procedure runs.
    std::optional<QString> newId;
    try {
        const QJsonObject arguments{{QStringLiteral("buildingId"), buildingId},
                                    {QStringLiteral("blockId"), Json::orNull(blockId)},
                                    {QStringLiteral("adminUserId"), adminUserId},
                                    {QStringLiteral("elevatorData"), data},
                                    {QStringLiteral("existingContractId"), Json::orNull(existingContractId)}};
        const QJsonObject reply = co_await call(QStringLiteral("addElevatorOutsideContract"), arguments);
        const QJsonValue id = reply.value(QLatin1String("elevatorId"));
        // a refusal is final; the procedure stands in only for no answer (or a reply without the id)
        if ((EdgeReply::hasError(reply) || EdgeReply::refused(reply)) && !EdgeFunctionService::isNoAnswerResult(reply))
            EdgeFunctionService::throwRefusal(reply, EdgeReply::kUnsuccessful);
        // An id that is not a text counts as no id and leads to the procedure.
        if (!EdgeReply::hasError(reply) && id.isString())
            newId = id.toString();
        else
            logWarning(QStringLiteral("Edge Function failed to add the elevator, calling the procedure: ") +
                       EdgeReply::errorText(reply, QStringLiteral("no elevator id in the reply")));
    } catch (const RefusalError&) {
        // Must stand before the general handler, which only logs and would let the procedure do
        // what the server has just refused.
        throw;
    } catch (const std::exception& e) {
        // Only logged, since the procedure below is still to be tried.
        logWarning(QStringLiteral("Edge Function failed to add the elevator, calling the procedure: ") +
                   Logger::errorText(e));
    }

    if (!newId) {
        // The same data goes along, including the `creation_key`. That matters when the function
        // did add the elevator and only its answer was lost: the key lets the procedure find that
        // elevator.
        const QJsonObject params{{QStringLiteral("building_id_param"), buildingId},
                                 {QStringLiteral("block_id_param"), Json::orNull(blockId)},
                                 {QStringLiteral("admin_user_id_param"), adminUserId},
                                 {QStringLiteral("elevator_data"), data},
                                 {QStringLiteral("existing_contract_id_param"), Json::orNull(existingContractId)}};
        const QJsonValue id =
            co_await m_client.rpc(QStringLiteral("add_elevator_outside_contract_final_fix_v8"), params);
        // There is no further way after this one, and without an id the elevator can be neither
        // labelled, recorded nor read back.
        if (!id.isString())
            throw AppException(QStringLiteral("The procedure gave no elevator id"));
        newId = id.toString();
        // The label is set only on this path. A block name "B" gives "B Asansör 1"; without a
        // name, or with an empty one, it is just "Asansör".
        const QJsonValue blockName = data.value(QLatin1String("custom_block_name"));
        const QString label = blockName.isString() && !blockName.toString().isEmpty()
                                  ? blockName.toString() + QStringLiteral(" Asansör 1")
                                  : QStringLiteral("Asansör");
        // The elevator exists by now, so a label that cannot be set is logged and does not fail
        // the addition.
        try {
            const QJsonObject values{{QStringLiteral("custom_label"), label}};
            co_await m_client.from(QStringLiteral("elevators"))
                .update(values)
                .eq(QStringLiteral("id"), *newId)
                .execute();
        } catch (const std::exception& e) {
            logWarning(QStringLiteral("Could not label the new elevator: ") + Logger::errorText(e));
        }
    }
    // Runs for both ways, after the id is known. It handles its own failures, so the result does
    // not depend on it.
    co_await recordOutsideContractAddition(adminUserId, existingContractId, data, *newId);
    // Read back by id, so the caller gets the stored elevator with whatever the server filled in,
    // not a copy of the form. A failure of this read reaches the caller although the elevator has
    // been added.
    co_return co_await getElevator(*newId);
}
