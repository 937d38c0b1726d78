/*
 * Turns the building part of the contract form into one record, sends it to "building-operations"
 * and gives back the id the backend confirms. createBuilding asks the form for a proposed id, has
 * buildingRecord fill the record around it, and lets CreateCheck run the call. A bad reply and a
 * thrown call end in the same catch block, so callers see one kind of exception with one prefix.
 */
#include "services/contracts/building_creation_service.h"

#include "services/contracts/contract_form_provider.h"
#include "services/create_check.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/data_sanitizer.h"
#include "utils/logger.h"

namespace {

QMap<QString, QString> buildingCreationRoleHeader()
{
    return {{QStringLiteral("X-User-Role"), QStringLiteral("technician")}};
}

} // namespace

// The form and the edge service are held by reference, so both must outlive this object and a
// createBuilding still in progress.
BuildingCreationService::BuildingCreationService(ContractFormProvider& form, QString customerId,
                                                 EdgeFunctionService& edge)
    : m_form(form), m_customerId(std::move(customerId)), m_edge(edge)
{
}

QJsonObject BuildingCreationService::buildingRecord(const QString& buildingId) const
{
    // A missing value and one of spaces both become the empty text here, so either one takes the
    // default at the end of the record.
    const QString taxNumber = m_form.buildingTaxNumber().value_or(QString()).trimmed();
    const QString taxOffice = m_form.buildingTaxOffice().value_or(QString()).trimmed();
    const QString district = DataSanitizer::sanitizeString(m_form.buildingDistrict());
    const QString province = DataSanitizer::sanitizeString(m_form.buildingProvince());
    // The place goes out under two pairs of names: district again as city, province again as
    // state. Changing one of a pair means changing the other.
    return {{QStringLiteral("id"), buildingId},
            {QStringLiteral("name"), DataSanitizer::sanitizeString(m_form.buildingName())},
            {QStringLiteral("address"), DataSanitizer::sanitizeString(m_form.buildingAddress())},
            {QStringLiteral("district"), district},
            {QStringLiteral("province"), province},
            {QStringLiteral("city"), district},
            {QStringLiteral("state"), province},
            {QStringLiteral("country"), QStringLiteral("Turkey")},
            {QStringLiteral("zipCode"), QStringLiteral("00000")},
            {QStringLiteral("numberOfFloors"), 0},
            {QStringLiteral("numberOfBlocks"), m_form.numberOfBlocks().value_or(1)},
            {QStringLiteral("type"), m_form.buildingTypeString()},
            {QStringLiteral("managerId"), m_customerId},
            {QStringLiteral("isActive"), true},
            {QStringLiteral("taxNumber"), taxNumber.isEmpty() ? QStringLiteral("9123") : taxNumber},
            {QStringLiteral("taxOffice"), taxOffice.isEmpty() ? QStringLiteral("Belirtilmemiş") : taxOffice}};
}

OwnedTask<BuildingCreationResult> BuildingCreationService::createBuilding()
{
    // Set only by the catch block. The success path returns from inside the try, so the lines
    // after it run for failures alone.
    std::exception_ptr failure;
    try {
        const QJsonObject body =
            EdgeReply::body(QStringLiteral("createBuilding"), buildingRecord(m_form.newBuildingId(m_customerId)));
        // named before the wait: GCC frees a temporary of a co_await's expression twice
        const std::function<QCoro::Task<QJsonObject>()> create = [edge = &m_edge, body] {
            return edge->callFunction(QStringLiteral("building-operations"), body, buildingCreationRoleHeader());
        };
        const QJsonObject reply = co_await CreateCheck::sendAction(create);
        // Checked before success: a reply that carries both an error and a success flag counts as
        // failed.
        if (EdgeReply::hasError(reply)) {
            const QString error = EdgeReply::errorText(reply);
            Logger::error(QStringLiteral("Error from Edge Function: ") + error);
            throw AppException(QStringLiteral("Building creation failed: ") + error);
        }
        // Needs the flag and a text id together; a numeric or absent buildingId falls through to
        // the "Invalid response" failure.
        if (EdgeReply::succeeded(reply) && reply.value(QStringLiteral("buildingId")).isString()) {
            // The id comes from the reply, not from the one proposed in the record.
            const QString id = reply.value(QStringLiteral("buildingId")).toString();
            Logger::info(QStringLiteral("Building created successfully with ID: ") + id +
                         QStringLiteral(" via Edge Function"));
            co_return BuildingCreationResult{id};
        }
        throw AppException(QStringLiteral("Building creation failed: Invalid response from Edge Function"));
    } catch (...) {
        // The AppExceptions thrown above land here too, so a refused creation is logged twice: as
        // received, then as the final failure.
        failure = std::current_exception();
    }
    const QString text = Logger::errorText(failure);
    Logger::error(QStringLiteral("Error creating building: ") + text);
    throw AppException(QStringLiteral("Failed to create building: ") + text);
}
