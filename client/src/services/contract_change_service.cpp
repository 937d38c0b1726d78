/*
 * Records contract changes and reads them back through two backend procedures. An elevator added
 * outside its contract is first turned into a details object by outsideContractDetails and then
 * goes through recordChange like other changes. Writing logs and rethrows, so the caller learns
 * that nothing was confirmed; reading logs and answers an empty list.
 */
#include "services/contract_change_service.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "utils/app_exception.h"
#include "utils/json_utils.h"

#include <QJsonArray>

namespace contract_changes {

// The first of keys present with a value other than null; null when none is.
QJsonValue firstPresent(const QJsonObject& data, std::initializer_list<const char*> keys)
{
    // QJsonObject drops a key whose value is undefined, so undefined becomes null here to keep the
    // key in the object being built. With {"brand": "X"} and the keys manufacturer, brand the
    // result is "X"; with neither key it is null.
    const QJsonValue value = Json::pick(data, keys);
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

} // namespace contract_changes

ContractChangeService::ContractChangeService(BackendClient& client) : m_client(client) {}

QJsonObject ContractChangeService::outsideContractDetails(const QJsonObject& elevatorData, const QString& newElevatorId)
{
    using contract_changes::firstPresent;
    // These four keys are present whatever elevatorData holds, with null for what it lacks;
    // block_id and building_id below are left out instead when the data has no such key.
    QJsonObject details{{"elevator_id", newElevatorId},
                        {"elevator_manufacturer", firstPresent(elevatorData, {"manufacturer", "brand"})},
                        {"elevator_model", firstPresent(elevatorData, {"model"})},
                        {"elevator_serial", firstPresent(elevatorData, {"serial_number", "serialNumber"})}};
    // only keys the data holds, even when they hold null
    for (const char* key : {"block_id", "building_id"})
        if (elevatorData.contains(QLatin1String(key)))
            details.insert(QLatin1String(key), elevatorData.value(QLatin1String(key)));
    return details;
}

QCoro::Task<void> ContractChangeService::recordChange(QString createdBy, QJsonObject changeDetails, QString changeType,
                                                      QString contractId)
{
    try {
        // the backend's procedure checks the caller's right on the contract and
        // writes the change in the signed-in user's name (createdBy is that user)
        Q_UNUSED(createdBy);
        const QJsonObject params{{"contract_id", contractId},
                                 {"change_type", changeType},
                                 {"change_details", changeDetails}};
        co_await m_client.rpc("record_contract_change", params);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error recording change"), e);
        throw;
    }
}

QCoro::Task<void> ContractChangeService::recordElevatorAdditionOutsideContract(QString addingUserId, QString contractId,
                                                                               QJsonObject elevatorData,
                                                                               QString newElevatorId)
{
    try {
        co_await recordChange(addingUserId, outsideContractDetails(elevatorData, newElevatorId),
                              QString::fromLatin1(kElevatorAddedOutsideContract), contractId);
    } catch (const std::exception& e) {
        // recordChange has already logged this failure once; this second entry tells which
        // operation it belonged to. The bare throw keeps the exception's original type.
        logError(QStringLiteral("Error recording outside contract elevator addition"), e);
        throw;
    }
}

QCoro::Task<QList<ContractChange>> ContractChangeService::getContractChanges(QString contractId)
{
    try {
        const QJsonObject params{{"contract_id", contractId}};
        const QJsonValue rows = co_await m_client.rpc("get_contract_changes", params);
        // toArray() on a non-array gives an empty array, so without this check a malformed answer
        // would pass for a contract with no changes and leave no trace in the log.
        if (!rows.isArray())
            throw AppException(QStringLiteral("get_contract_changes did not answer a list"));
        QList<ContractChange> changes;
        for (const QJsonValue& row : rows.toArray())
            changes.append(ContractChange::fromMap(row.toObject()));
        co_return changes;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting contract changes"), e);
        // Rows converted before the failure are dropped with the local list. To the caller this
        // looks the same as an empty history; the log entry is what tells them apart.
        co_return QList<ContractChange>();
    }
}
