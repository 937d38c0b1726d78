/*
 * Reads contracts through an edge function, and the elevators of a contract through the link
 * table. edgeRead() throws for a reply it cannot use, while edgeReadOrNoAnswer() gives nullopt
 * when the function gave no answer, which sends its caller to an RPC or to the tables. Malformed
 * edge replies thus raise errors, but a failing fallback is logged and gives an empty list, so an
 * empty list does not prove that there are no contracts.
 */
#include "services/supabase/supabase_contract_service.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/row_reading.h"

#include <QJsonArray>

namespace contract_reads {

// A value that is not an array gives an empty list, because toArray() then returns an empty array.
QStringList textsOf(const QJsonValue& list)
{
    QStringList out;
    for (const QJsonValue& item : list.toArray())
        out.append(Json::text(item, QString()));
    return out;
}

// The test keeps a wrong value from passing as no contracts, since toArray() would turn it into an
// empty array.
QList<Contract> contractsOf(const QJsonValue& list)
{
    if (!list.isArray())
        throw AppException(QStringLiteral("contracts is not a list"));
    return SupabaseContractService::contractsOf(list.toArray());
}

} // namespace contract_reads

SupabaseContractService::SupabaseContractService(BackendClient& client, EdgeFunctionService& functions,
                                                 IElevatorService& elevators)
    : m_client(client), m_functions(functions), m_elevators(elevators)
{
}

Contract SupabaseContractService::contractOf(const QJsonObject& object)
{
    // fromJson takes the elevator ids as a separate argument: here they come from elevatorIds,
    // while getContractsByElevator() gathers them from link rows in its fallback.
    return Contract::fromJson(object, contract_reads::textsOf(object.value("elevatorIds")));
}

QList<Contract> SupabaseContractService::contractsOf(const QJsonArray& list)
{
    return RowReading::readAll(list, &SupabaseContractService::contractOf, QStringLiteral("Contract"));
}

// Has three outcomes: a list, nullopt when the caller should fall back, or an exception. An empty
// list is still a filled optional, so it counts as an answer and does not start the fallback.
QCoro::Task<std::optional<QList<Contract>>> SupabaseContractService::edgeReadOrNoAnswer(QJsonObject body,
                                                                                        QString invalidLog)
{
    const QJsonObject reply = co_await m_functions.callFunction(QString::fromLatin1(kFunction), body);
    if (!EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful)) {
        logWarning(QStringLiteral("Edge Function gave no answer, falling back to direct implementation: ") +
                   EdgeReply::errorText(reply));
        co_return std::nullopt;
    }
    if (reply.contains("contracts"))
        co_return contract_reads::contractsOf(reply.value("contracts"));
    logError(invalidLog);
    throw AppException(QStringLiteral("Invalid response format from Edge Function"));
}

QCoro::Task<QList<Contract>> SupabaseContractService::edgeRead(QJsonObject body, bool errorIsMessage, QString invalidLog)
{
    const QJsonObject reply = co_await m_functions.callFunction(QString::fromLatin1(kFunction), body);
    // The presence of the key decides, so even an error of null fails the read, and so does a
    // reply that carries contracts as well.
    if (reply.contains("error")) {
        const QString error = EdgeReply::errorText(reply, QStringLiteral("null"));
        logError(QStringLiteral("Error from Edge Function: ") + error);
        // With errorIsMessage an error X is thrown as X, otherwise as "Failed to fetch contracts:
        // X".
        throw AppException(errorIsMessage ? error : QStringLiteral("Failed to fetch contracts: ") + error);
    }
    if (EdgeReply::succeeded(reply) && reply.contains("contracts"))
        co_return contract_reads::contractsOf(reply.value("contracts"));
    logError(invalidLog);
    throw AppException(QStringLiteral("Invalid response format from Edge Function"));
}

QCoro::Task<QList<Contract>> SupabaseContractService::getContracts()
{
    try {
        // The body holds just the action, so no user or role is passed from here.
        const QJsonObject body{{"action", "getContractsByRole"}};
        co_return co_await edgeRead(body, false, QStringLiteral("Edge Function response does not contain contracts data"));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting contracts"), e);
        throw AppException(QStringLiteral("Failed to fetch contracts: ") + Logger::errorText(e));
    }
}

QCoro::Task<QList<Contract>> SupabaseContractService::getContractsByBuilding(QString buildingId)
{
    try {
        const QJsonObject body = EdgeReply::body(QStringLiteral("getContractsByBuilding"), {{"buildingId", buildingId}});
        co_return co_await edgeRead(body, false, QStringLiteral("Invalid response from Edge Function"));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting contracts for building: ") + buildingId, e);
        throw AppException(QStringLiteral("Failed to fetch contracts: ") + Logger::errorText(e));
    }
}

QCoro::Task<QList<Contract>> SupabaseContractService::getContractsCreatedBy(QString userId)
{
    const QJsonObject body = EdgeReply::body(QStringLiteral("getContractsCreatedBy"), {{"userId", userId}});
    // Awaited outside the try below, so errors of the edge read reach the caller instead of
    // becoming an empty list.
    if (auto read = co_await edgeReadOrNoAnswer(body, QStringLiteral("Edge Function response does not contain contracts data")))
        co_return *read;
    try {
        const QJsonObject params{{"user_id_param", userId}};
        const QJsonValue rows = co_await m_client.rpc(QStringLiteral("get_contracts_created_by_user"), params);
        if (!rows.isArray()) {
            logError(QStringLiteral("Unexpected response type from RPC get_contracts_created_by_user: ") +
                     Json::kindName(rows));
            co_return QList<Contract>();
        }
        // The rows of this path are read with an empty list of elevator ids, whereas contractOf()
        // takes them from the object.
        co_return RowReading::readAll(
            rows.toArray(), [](const QJsonObject& row) { return Contract::fromJson(row, {}); }, QStringLiteral("Contract"));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error calling RPC get_contracts_created_by_user for user ") + userId, e);
        co_return QList<Contract>();
    }
}

// The fallback goes from the elevator to its links, then to the contracts they name: links to c1
// and c2 make the second query ask for these two, ordered by created_at. Without links the second
// query is left out.
QCoro::Task<QList<Contract>> SupabaseContractService::getContractsByElevator(QString elevatorId)
{
    const QJsonObject body = EdgeReply::body(QStringLiteral("getContractsByElevator"), {{"elevatorId", elevatorId}});
    if (auto read = co_await edgeReadOrNoAnswer(body, QStringLiteral("Edge Function response does not contain contracts data")))
        co_return *read;
    try {
        const QJsonArray links =
            co_await m_client.from("contract_elevator_links").select("contract_id").eq("elevator_id", elevatorId).rows();
        QJsonArray contractIds;
        for (const QJsonValue& link : links)
            contractIds.append(link.toObject().value("contract_id"));
        if (contractIds.isEmpty())
            co_return QList<Contract>();
        const QJsonArray rows = co_await m_client.from("contracts")
                                    .select("*, contract_elevator_links(elevator_id)")
                                    .inList("id", contractIds)
                                    .order("created_at")
                                    .rows();
        try {
            co_return RowReading::readAll(
                rows,
                [](QJsonObject row) {
                    // The embedded links cover the contract's elevators, not just the one searched
                    // for: a contract found through e1 that also has a link to e2 gets both ids.
                    // The row is a copy, so its links can be removed before fromJson reads it.
                    QStringList elevatorIds;
                    for (const QJsonValue& link : row.value("contract_elevator_links").toArray())
                        elevatorIds.append(Json::requireText(link.toObject(), "elevator_id"));
                    row.remove("contract_elevator_links");
                    return Contract::fromJson(row, elevatorIds);
                },
                QStringLiteral("Contract"));
        } catch (const std::exception& e) {
            // Caught apart from the outer handler, so the log tells rows that could not be read
            // from a query that failed.
            logError(QStringLiteral("Error processing contracts response"), e);
            co_return QList<Contract>();
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting contracts by elevator"), e);
        co_return QList<Contract>();
    }
}

// Reads the active links, then loads the elevators one after another in the order of the links.
QCoro::Task<QList<Elevator>> SupabaseContractService::getElevatorsByContract(QString contractId)
{
    try {
        const QJsonArray links = co_await m_client.from("contract_elevator_links")
                                     .select("elevator_id")
                                     .eq("contract_id", contractId)
                                     .eq("status", "active")
                                     .rows();
        QList<Elevator> elevators;
        for (const QJsonValue& link : links) {
            const QString elevatorId = Json::requireText(link.toObject(), "elevator_id");
            // An elevator that cannot be loaded is logged and left out: of three links with the
            // second failing, two elevators come back. requireText stands outside this try, so an
            // exception from it goes to the outer handler and gives an empty list, dropping the
            // elevators already loaded.
            try {
                elevators.append(co_await m_elevators.getElevatorById(elevatorId));
            } catch (const std::exception& e) {
                logError(QStringLiteral("Error getting elevator %1: %2").arg(elevatorId, Logger::errorText(e)));
            }
        }
        co_return elevators;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting elevators by contract"), e);
        co_return QList<Elevator>();
    }
}
