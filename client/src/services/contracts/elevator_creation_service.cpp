/*
 * Turns the blocks and elevator places of a contract form into backend records and collects the
 * elevators' ids. createElevators drives the work: it gets an id for each block, then asks per
 * block which elevators exist and has createElevatorDirect send a record from elevatorRecord for
 * each place still open. The form and the edge service are held by reference, so both must outlive
 * this object. The form must also stay unchanged during a run, because its names, counts and
 * specifications are read again for each elevator.
 */
#include "services/contracts/elevator_creation_service.h"

#include "services/contracts/contract_form_provider.h"
#include "services/contracts/id_generator_wrapper.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/data_sanitizer.h"
#include "utils/date_time_utils.h"
#include "utils/logger.h"

#include <algorithm>

namespace {

QMap<QString, QString> elevatorCreationRoleHeader()
{
    // Sent with the block call and both elevator calls, so the backend sees them under one role.
    return {{QStringLiteral("X-User-Role"), QStringLiteral("technician")}};
}

} // namespace

// Elevators ---------------------------------------------------------------------

ElevatorCreationService::ElevatorCreationService(ContractFormProvider& form, QString buildingId,
                                                 EdgeFunctionService& edge)
    : m_form(form), m_buildingId(std::move(buildingId)), m_edge(edge)
{
}

// The limit is inclusive: 100 stays 100, while 101 is logged and becomes 5. Zero and negative
// counts pass unchanged, and the loop in createElevators then creates nothing for them.
int ElevatorCreationService::plausibleCount(int count, const QString& blockName)
{
    if (count <= 100)
        return count;
    Logger::error(QStringLiteral("Suspicious elevator count detected: %1 for block: %2. Limiting to 5.")
                      .arg(count)
                      .arg(blockName));
    return 5;
}

// The name is taken by value, so the coroutine owns its copy while suspended in the call. An error
// in the reply, a reply without a usable id and an exception from the call all pass through the
// one handler and reach the caller as a "Failed to create block" exception.
OwnedTask<QString> ElevatorCreationService::createOrGetBlock(QString name)
{
    std::exception_ptr failure;
    try {
        const QJsonObject body = EdgeReply::body(
            QStringLiteral("createOrGetBlock"), QJsonObject{{QStringLiteral("blockName"), name}, {QStringLiteral("buildingId"), m_buildingId}});
        const QJsonObject reply =
            co_await m_edge.callFunction(QStringLiteral("building-operations"), body, elevatorCreationRoleHeader());
        if (EdgeReply::hasError(reply)) {
            const QString error = EdgeReply::errorText(reply);
            Logger::error(QStringLiteral("Error from Edge Function: ") + error);
            throw AppException(QStringLiteral("Block creation failed: ") + error);
        }
        // Reported success is not enough: the id must also be a JSON string, since createElevators
        // passes it on as the block_id of the block's elevators. A numeric or missing id falls
        // through to the throw below.
        if (EdgeReply::succeeded(reply) && reply.value(QStringLiteral("blockId")).isString()) {
            const QString id = reply.value(QStringLiteral("blockId")).toString();
            Logger::info(QStringLiteral("Block created/retrieved: ") + name + QStringLiteral(" with ID: ") + id);
            co_return id;
        }
        throw AppException(QStringLiteral("Block creation failed: Invalid response from Edge Function"));
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = Logger::errorText(failure);
    Logger::error(QStringLiteral("Error creating block ") + name + QStringLiteral(": ") + text);
    throw AppException(QStringLiteral("Failed to create block: ") + text);
}

// The ids of the block's elevators the backend already holds; none when the
// check failed or was refused (the only tolerated failure of the creation).
OwnedTask<std::optional<QStringList>> ElevatorCreationService::existingElevators(QString blockName)
{
    std::exception_ptr failure;
    try {
        const QJsonObject body =
            EdgeReply::body(QStringLiteral("getElevatorsByBuildingAndBlock"),
                            QJsonObject{{QStringLiteral("buildingId"), m_buildingId}, {QStringLiteral("blockName"), blockName}});
        const QJsonObject reply =
            co_await m_edge.callFunction(QStringLiteral("elevator-operations"), body, elevatorCreationRoleHeader());
        // A refusal gives nullopt, while an accepted reply without rows gives an empty list.
        // createElevators treats both alike and starts from the block's first place.
        if (!EdgeReply::succeeded(reply))
            co_return std::nullopt;
        QStringList ids;
        // toVariant lets an id sent as a number become text too. A row without an id gives an
        // empty string, which counts towards the list's size but is left out of the result later.
        for (const QJsonValue& row : reply.value(QStringLiteral("elevators")).toArray())
            ids.append(row.toObject().value(QStringLiteral("id")).toVariant().toString());
        co_return ids;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::warning(QStringLiteral("Error checking for existing elevators via Edge Function: ") + Logger::errorText(failure));
    co_return std::nullopt;
}

// Ids a block already holds are added first, then new elevators fill the places up to its count.
// With a count of 5 and 2 held, local indexes 2, 3 and 4 are created. An exception ends the whole
// task, so no partial id list is returned.
OwnedTask<QStringList> ElevatorCreationService::createElevators()
{
    std::exception_ptr failure;
    try {
        const QStringList names = m_form.blockNames();
        QMap<QString, QString> blockIds;
        // The blocks come before the first elevator, so a block that fails stops the run before
        // any elevator is created.
        for (const QString& name : names)
            blockIds.insert(name, co_await createOrGetBlock(name));

        QStringList result;
        const QList<int> counts = m_form.blockElevatorCounts();
        for (int j = 0; j < names.size(); ++j) {
            const QString& name = names[j];
            // A block with no entry in the count list gets 0: its existing elevators are still
            // collected, but none is created.
            int count = plausibleCount(j < counts.size() ? counts[j] : 0, name);
            int firstLocal = 0;
            if (const std::optional<QStringList> existing = co_await existingElevators(name); existing && !existing->isEmpty()) {
                const int k = int(existing->size());
                Logger::warning(QStringLiteral("Found %1 existing elevators for block: %2").arg(k).arg(name));
                for (const QString& id : *existing) {
                    if (!id.isEmpty() && !result.contains(id)) {
                        result.append(id);
                        Logger::info(QStringLiteral("Added existing elevator ") + id + QStringLiteral(" to result"));
                    }
                }
                // k counts the rows of the reply, including those whose id was skipped above. With
                // 3 held and a count of 2, the held ids stay in the result and nothing is created.
                if (k >= count) {
                    Logger::info(QStringLiteral("Skipping elevator creation for block: %1 as we already have %2 elevators")
                                     .arg(name)
                                     .arg(k));
                    continue;
                }
                Logger::info(QStringLiteral("Will create %1 additional elevators for block: %2").arg(count - k).arg(name));
                // the block's first k places are taken: the new ones take the places after them
                firstLocal = k;
            }
            for (int local = firstLocal; local < count; ++local) {
                const QString id = co_await createElevatorDirect(name, local, blockIds.value(name));
                result.append(id);
                Logger::info(QStringLiteral("Created elevator %1 for block %2 (#%3)").arg(id, name).arg(local + 1));
            }
        }
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = Logger::errorText(failure);
    Logger::error(QStringLiteral("Error creating elevators: ") + text);
    throw AppException(QStringLiteral("Failed to create elevators: ") + text);
}

// Gives an elevator's place in the form's flat specification list, which runs through the blocks
// in order. With counts 2, 3 and 4, local index 1 in the third block gives 1 + 2 + 3 = 6. A name
// the form does not hold is treated as the first block, so the local index comes back as it is.
int ElevatorCreationService::globalIndex(const QString& blockName, int localIndex) const
{
    const int position = std::max<int>(0, int(m_form.blockNames().indexOf(blockName)));
    const QList<int> counts = m_form.blockElevatorCounts();
    int index = localIndex;
    // The second bound covers a count list shorter than the name list; blocks without a count add
    // nothing.
    for (int i = 0; i < position && i < counts.size(); ++i)
        index += counts[i];
    return index;
}

// Joined as "building - address, district/province - block"; an empty part still leaves its
// separators in the text.
QString ElevatorCreationService::location(const QString& blockName) const
{
    return m_form.buildingName() + QStringLiteral(" - ") + m_form.buildingAddress() + QStringLiteral(", ") +
           m_form.buildingDistrict() + QLatin1Char('/') + m_form.buildingProvince() + QStringLiteral(" - ") + blockName;
}

// The specification branch needs both the form's switch and an entry at the global index;
// otherwise the block's serial list must supply the number. Either way an empty serial number
// throws, so createElevatorDirect fails before the record is sent.
QJsonObject ElevatorCreationService::elevatorRecord(const QString& elevatorId, const QString& blockName, int localIndex,
                                                    const QString& blockId) const
{
    const int index = globalIndex(blockName, localIndex);
    const QList<ElevatorTechnicalSpecs> specs = m_form.elevatorSpecs();
    // Numbered from 1 within the block: local index 0 in block "A" gives "A Asansör 1" before
    // sanitizing.
    const QString label =
        DataSanitizer::sanitizeString(blockName + QStringLiteral(" Asansör ") + QString::number(localIndex + 1));
    const QJsonValue nullValue(QJsonValue::Null);
    if (m_form.useNewElevatorSpecsSystem() && index < specs.size()) {
        const ElevatorTechnicalSpecs& s = specs[index];
        Logger::info(QStringLiteral("Using NEW elevator specs system for elevator %1").arg(index));
        if (s.serialNumber.isEmpty())
            throw AppException(QStringLiteral("Elevator serial number cannot be empty for elevator %1 in block %2")
                                   .arg(localIndex + 1)
                                   .arg(blockName));
        const QString model = DataSanitizer::sanitizeString(s.model);
        // Null unless the warranty is on and a date is set, so a date kept in the form without a
        // warranty is not sent.
        const QJsonValue warrantyEnd = s.hasWarranty && s.warrantyEndDate
                                           ? QJsonValue(DateTimeUtils::toIso(*s.warrantyEndDate))
                                           : nullValue;
        const QString type = toWire(s.type);
        // The top-level manufacturer and model go through DataSanitizer, with QORIN for a model
        // that is empty or "9123"; technical_specs carries the form's own values. Persons are
        // reckoned at 75 kg each and rounded to the nearest: 630 kg gives 8.4, so 8.
        return {{QStringLiteral("id"), elevatorId},
                {QStringLiteral("building_id"), m_buildingId},
                {QStringLiteral("serial_number"), s.serialNumber},
                {QStringLiteral("custom_label"), label},
                {QStringLiteral("manufacturer"), DataSanitizer::sanitizeString(s.brand)},
                {QStringLiteral("model"),
                 model.isEmpty() || model == QLatin1String("9123") ? QStringLiteral("QORIN") : model},
                {QStringLiteral("elevator_type"), type},
                {QStringLiteral("capacity_kg"), s.capacity},
                {QStringLiteral("capacity_persons"), qRound(double(s.capacity) / 75.0)},
                {QStringLiteral("floors_served"), s.numberOfStops},
                {QStringLiteral("block_id"), blockId},
                {QStringLiteral("location"), location(blockName)},
                {QStringLiteral("is_active"), true},
                {QStringLiteral("has_warranty"), s.hasWarranty},
                {QStringLiteral("warranty_end_date"), warrantyEnd},
                {QStringLiteral("monthly_maintenance_fee"), s.monthlyFee},
                {QStringLiteral("include_in_maintenance"), s.includeInMaintenance},
                {QStringLiteral("technical_specs"),
                 QJsonObject{{QStringLiteral("brand"), s.brand},
                             {QStringLiteral("model"), s.model},
                             {QStringLiteral("type"), type},
                             {QStringLiteral("capacity"), s.capacity},
                             {QStringLiteral("speed"), s.speed},
                             {QStringLiteral("number_of_stops"), s.numberOfStops},
                             {QStringLiteral("rope_size"), s.ropeSize},
                             {QStringLiteral("has_gear"), s.hasGear},
                             {QStringLiteral("has_motor"), s.hasMotor},
                             {QStringLiteral("monthly_fee"), s.monthlyFee},
                             {QStringLiteral("has_warranty"), s.hasWarranty},
                             {QStringLiteral("warranty_end_date"), warrantyEnd},
                             {QStringLiteral("include_in_maintenance"), s.includeInMaintenance},
                             {QStringLiteral("include_vat"), s.includeVat}}}};
    }
    Logger::info(QStringLiteral("Using LEGACY elevator system for elevator %1 (fallback)").arg(index));
    // Serial numbers are kept per block here, so the list is chosen by block position and read by
    // local index, not by the global one.
    const int position = std::max<int>(0, int(m_form.blockNames().indexOf(blockName)));
    const QStringList serials = m_form.getBlockElevatorSerialNumbers(position);
    // Must come before the read below: a list of 2 serials has none for local index 2.
    if (localIndex >= serials.size())
        throw AppException(
            QStringLiteral("Missing serial number for elevator %1 in block %2").arg(localIndex + 1).arg(blockName));
    if (serials[localIndex].isEmpty())
        throw AppException(QStringLiteral("Elevator kimlik numarası boş olamaz for elevator %1 in block %2")
                               .arg(localIndex + 1)
                               .arg(blockName));
    // The serial list carries no technical data, so zeros, empty text and false fill those fields
    // and the type is fixed as passenger. The fee is the form's monthly value, or 0 when it has
    // none.
    return {{QStringLiteral("id"), elevatorId},
            {QStringLiteral("building_id"), m_buildingId},
            {QStringLiteral("serial_number"), serials[localIndex]},
            {QStringLiteral("custom_label"), label},
            {QStringLiteral("manufacturer"), QString()},
            {QStringLiteral("model"), QStringLiteral("QORIN")},
            {QStringLiteral("elevator_type"), QStringLiteral("passenger")},
            {QStringLiteral("capacity_kg"), 0},
            {QStringLiteral("capacity_persons"), 0},
            {QStringLiteral("floors_serviced"), 0},
            {QStringLiteral("block_id"), blockId},
            {QStringLiteral("location"), location(blockName)},
            {QStringLiteral("is_active"), true},
            {QStringLiteral("has_warranty"), false},
            {QStringLiteral("warranty_end_date"), nullValue},
            {QStringLiteral("monthly_maintenance_fee"), m_form.monthlyMaintenanceFee().value_or(0.0)},
            {QStringLiteral("include_in_maintenance"), false},
            {QStringLiteral("technical_specifications"),
             QJsonObject{{QStringLiteral("speed"), 0.0},
                         {QStringLiteral("rope_size"), QString()},
                         {QStringLiteral("has_gear"), false},
                         {QStringLiteral("has_motor"), false},
                         {QStringLiteral("include_in_maintenance"), false},
                         {QStringLiteral("include_vat"), false},
                         {QStringLiteral("has_warranty"), false},
                         {QStringLiteral("warranty_end_date"), nullValue}}}};
}

// The id is generated first because the record carries it. The id returned is the one in the
// reply, not the generated one, so the result follows what the backend reports.
OwnedTask<QString> ElevatorCreationService::createElevatorDirect(QString blockName, int localIndex, QString blockId)
{
    std::exception_ptr failure;
    try {
        const QString generated = co_await IdGeneratorWrapper::generateElevatorId();
        Logger::info(QStringLiteral("Generated elevator ID: ") + generated);
        const QJsonObject record = elevatorRecord(generated, blockName, localIndex, blockId);
        Logger::info(QStringLiteral("🚀 Sending to Edge Function - elevatorData[id]: ") + generated);
        const QJsonObject reply =
            co_await m_edge.callFunction(QStringLiteral("elevator-operations"),
                                         EdgeReply::body(QStringLiteral("createElevator"), record), elevatorCreationRoleHeader());
        if (EdgeReply::hasError(reply)) {
            const QString error = EdgeReply::errorText(reply);
            Logger::error(QStringLiteral("Error from Edge Function: ") + error);
            throw AppException(QStringLiteral("Elevator creation failed: ") + error);
        }
        // Success without a string id counts as a failure, so createElevators stops instead of
        // appending an unknown id.
        if (EdgeReply::succeeded(reply) && reply.value(QStringLiteral("elevatorId")).isString())
            co_return reply.value(QStringLiteral("elevatorId")).toString();
        throw AppException(QStringLiteral("Elevator creation failed: Invalid response from Edge Function"));
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = Logger::errorText(failure);
    Logger::error(QStringLiteral("Error creating elevator: ") + text);
    throw AppException(QStringLiteral("Failed to create elevator: ") + text);
}
