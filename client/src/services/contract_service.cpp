/*
 * Serves contract reads and changes of a contract's status and dates. Contract, warranty and
 * specification reads call the contract-operations edge function, look for an error key, then
 * check success and convert the rows; photos, files and updateContractStatus go straight to the
 * backend client. The all-contracts and per-customer lists pass through the shared cache, and
 * changeContractStatus and updateContractDates drop entries after a successful reply. Failures
 * differ by method: some throw with a prefix, others return false, zero or an empty result, so
 * check the method before relying on either.
 */
#include "services/contract_service.h"

#include "services/cache/data_cache_service.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/core/refusal_error.h"
#include "services/core/storage_bucket.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_contract_service.h"
#include "services/supabase/edge_reply.h"
#include "services/supabase/supabase_contract_service.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/row_reading.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace contract_facade {

const QString kFunction = QStringLiteral("contract-operations");
// Cache keys: the first is a whole key, while the second is a prefix that the customer id
// completes. clearAllContractsCache relies on these spellings, so a key built differently would
// escape it.
const QString kAllContracts = QStringLiteral("all_contracts");
const QString kCustomerContracts = QStringLiteral("contracts_customer_");

QString nowLocalIso()
{
    return DateTimeUtils::toIso(FirmTime::now());
}

// The firm's calendar date of a time, "yyyy-MM-dd".
QString calendarDate(const QDateTime& time)
{
    return DateTimeUtils::toIsoDate(FirmTime::dateOf(time));
}

std::optional<QDateTime> warrantyEnd(const QJsonValue& value)
{
    // A missing, null, non-text or empty value means that no end date is known, so parseIso gets
    // to see non-empty text only.
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return DateTimeUtils::parseIso(value.toString());
}

QList<ElevatorTechnicalSpecs> specsOf(const QJsonValue& list)
{
    QList<ElevatorTechnicalSpecs> out;
    // A missing or non-array list reads as empty, but one item that is not an object fails the
    // whole list, so a total or count is never built from part of it.
    for (const QJsonValue& item : list.toArray()) {
        if (!item.isObject())
            throw AppException(QStringLiteral("An elevator specification is not an object"));
        out.append(ElevatorTechnicalSpecs::fromJson(item.toObject()));
    }
    return out;
}

} // namespace contract_facade

// Both updateContractStatus and changeContractStatus test against this list first; a status
// outside it, "suspended" for one, gives false without a request being sent.
const QStringList ContractService::kValidStatuses{QStringLiteral("pending_signatures"), QStringLiteral("active"),
                                                  QStringLiteral("expired"),            QStringLiteral("renewed"),
                                                  QStringLiteral("replaced"),           QStringLiteral("cancelled")};

QJsonObject ContractWarrantyOverview::toJson() const
{
    // An overview without statistics becomes {}, which a reader can tell from a contract that has
    // statistics with zero elevators.
    if (empty)
        return {};
    QJsonArray with;
    for (const ElevatorTechnicalSpecs& spec : elevatorsWithWarrantyList)
        with.append(spec.toJson());
    QJsonArray without;
    for (const ElevatorTechnicalSpecs& spec : elevatorsWithoutWarrantyList)
        without.append(spec.toJson());
    return {{"totalElevators", totalElevators},
            {"elevatorsWithWarranty", elevatorsWithWarranty},
            {"elevatorsWithoutWarranty", elevatorsWithoutWarranty},
            {"hasAnyWarranty", hasAnyWarranty},
            {"earliestWarrantyEnd", Json::orNull(earliestWarrantyEnd)},
            {"latestWarrantyEnd", Json::orNull(latestWarrantyEnd)},
            {"warrantyPercentage", warrantyPercentage},
            {"warrantyEndDates", warrantyEndDates},
            {"elevatorsWithWarrantyList", with},
            {"elevatorsWithoutWarrantyList", without}};
}

ContractService::ContractService(BackendClient& client, EdgeFunctionService& functions, IContractService& contracts,
                                 DataCacheService& cache)
    : m_client(client), m_functions(functions), m_contracts(contracts), m_cache(cache)
{
}

// Shared by the reads by role, building and customer, so they check replies and word failures
// alike. The arguments are taken by value because the coroutine may still need them after the
// caller's temporaries are gone.
QCoro::Task<QList<Contract>> ContractService::listRead(QJsonObject body, QMap<QString, QString> headers)
{
    try {
        const QJsonObject reply = co_await m_functions.callFunction(contract_facade::kFunction, body, headers);
        // The error key is tested before the success flag, so that the backend's own text is
        // passed on rather than the general "Invalid response format".
        if (reply.contains("error"))
            EdgeReply::throwWrappedFailure(reply, QStringLiteral("Failed to fetch contracts: "), QStringLiteral("null"));
        // A reply without the contracts key is a failure, not an empty list; a customer or
        // building with no contracts is expected to answer an empty array.
        if (!EdgeReply::succeeded(reply) || !reply.contains("contracts"))
            throw AppException(QStringLiteral("Invalid response format from Edge Function"));
        co_return SupabaseContractService::contractsOf(reply.value("contracts").toArray());
    } catch (const std::exception& e) {
        throwWrapped(e, QStringLiteral("Failed to fetch contracts: "));
    }
}

QCoro::Task<QList<Contract>> ContractService::fetchContractsByRole()
{
    const QJsonObject body{{"action", "getContractsByRole"}};
    co_return co_await listRead(body, {});
}

QCoro::Task<QList<Contract>> ContractService::getContracts(bool useCache)
{
    // This path neither reads the cache nor stores its result there, so an entry already cached
    // stays as it was.
    if (!useCache)
        co_return co_await fetchContractsByRole();
    // Named local: GCC 12 mishandles temporaries built inside a co_await expression.
    std::function<QCoro::Task<QList<Contract>>()> fetch = [this] { return fetchContractsByRole(); };
    co_return co_await m_cache.getOrFetch<QList<Contract>>(contract_facade::kAllContracts, std::move(fetch),
                                                           kListLifetime);
}

// Goes to the backend on each call, without the cache, so announceExpiry and replaceOriginal work
// from a fresh record after a status write.
QCoro::Task<Contract> ContractService::getContract(QString contractId)
{
    try {
        const QJsonObject body = EdgeReply::body(QStringLiteral("getContract"), {{"id", contractId}});
        const QJsonObject reply = co_await m_functions.callFunction(contract_facade::kFunction, body);
        if (reply.contains("error"))
            EdgeReply::throwWrappedFailure(reply, QStringLiteral("Failed to fetch contract: "), QStringLiteral("null"));
        if (!EdgeReply::succeeded(reply) || !reply.contains("contract"))
            throw AppException(QStringLiteral("Invalid response format from Edge Function"));
        co_return RowReading::readOne(reply.value("contract").toObject(), &SupabaseContractService::contractOf,
                                      QStringLiteral("Contract"));
    } catch (const std::exception& e) {
        throwWrapped(e, QStringLiteral("Failed to fetch contract: "));
    }
}

QCoro::Task<QList<Contract>> ContractService::getContractsByBuilding(QString buildingId)
{
    const QJsonObject body = EdgeReply::body(QStringLiteral("getContractsByBuilding"), {{"buildingId", buildingId}});
    co_return co_await listRead(body, {});
}

QCoro::Task<QList<Contract>> ContractService::fetchContractsByCustomer(QString customerId)
{
    const QJsonObject body = EdgeReply::body(QStringLiteral("getContractsByCustomer"), {{"customerId", customerId}});
    QMap<QString, QString> headers;
    // This is the one list read that sends an extra header; the reads by role and by building pass
    // an empty map.
    headers.insert(QStringLiteral("X-User-Role"), QStringLiteral("buildingManager"));
    co_return co_await listRead(body, headers);
}

QCoro::Task<QList<Contract>> ContractService::getContractsByCustomer(QString customerId)
{
    // The id is captured by copy because the cache gets the function moved into it and may call it
    // after this line has finished.
    std::function<QCoro::Task<QList<Contract>>()> fetch = [this, customerId] {
        return fetchContractsByCustomer(customerId);
    };
    // One entry per customer: id "42" gives "contracts_customer_42". Without the id in the key,
    // one customer would be shown another's contracts.
    const QString key = contract_facade::kCustomerContracts + customerId;
    co_return co_await m_cache.getOrFetch<QList<Contract>>(key, std::move(fetch), kListLifetime);
}

// Builds the overview from a reply without any request, so it can be used on a stored reply as
// well. Values the statistics lack keep the defaults of the struct or, for the two counts, become
// 0.
ContractWarrantyOverview ContractService::warrantyOverviewOf(const QJsonObject& reply)
{
    ContractWarrantyOverview overview;
    const QJsonValue statsValue = reply.value("warrantyStats");
    // An unsuccessful reply or one without a statistics object gives an overview still marked
    // empty, not an exception.
    if (!EdgeReply::succeeded(reply) || !statsValue.isObject())
        return overview;
    const QJsonObject stats = statsValue.toObject();
    overview.empty = false;
    overview.totalElevators = int(Json::optionalInteger(stats, "totalElevators").value_or(0));
    overview.elevatorsWithWarranty = int(Json::optionalInteger(stats, "elevatorsWithWarranty").value_or(0));
    // This value and hasAnyWarranty are kept as the JSON the backend sent, without conversion, and
    // toJson writes them out again unchanged.
    if (stats.contains("elevatorsWithoutWarranty"))
        overview.elevatorsWithoutWarranty = stats.value("elevatorsWithoutWarranty");
    if (stats.contains("hasAnyWarranty"))
        overview.hasAnyWarranty = stats.value("hasAnyWarranty");
    overview.earliestWarrantyEnd = contract_facade::warrantyEnd(stats.value("earliestWarrantyEnd"));
    overview.latestWarrantyEnd = contract_facade::warrantyEnd(stats.value("latestWarrantyEnd"));
    // The check keeps the division away from a total of zero, where the percentage stays at its
    // default. The factor 100.0 makes the arithmetic floating point: 3 of 8 elevators is 37.5,
    // which std::round takes to 38, while integer division of 3 by 8 would give 0.
    if (overview.totalElevators >= 1)
        overview.warrantyPercentage =
            int(std::round(100.0 * overview.elevatorsWithWarranty / overview.totalElevators));
    if (stats.contains("warrantyEndDates"))
        overview.warrantyEndDates = stats.value("warrantyEndDates");
    // The same key names two things: inside warrantyStats elevatorsWithWarranty is a count, at the
    // top level of the reply it is the list of specifications.
    overview.elevatorsWithWarrantyList = contract_facade::specsOf(reply.value("elevatorsWithWarranty"));
    overview.elevatorsWithoutWarrantyList = contract_facade::specsOf(reply.value("elevatorsWithoutWarranty"));
    return overview;
}

QCoro::Task<ContractWarrantyOverview> ContractService::getContractWarrantySummary(QString contractId)
{
    try {
        const QJsonObject body = EdgeReply::body(QStringLiteral("getContractWarrantySummary"), {{"contractId", contractId}});
        const QJsonObject reply = co_await m_functions.callFunction(contract_facade::kFunction, body);
        if (reply.contains("error"))
            EdgeReply::throwWrappedFailure(reply, QStringLiteral("Failed to get warranty summary: "), QStringLiteral("null"));
        // A reply with success false but no error key does not throw here; it comes back as an
        // empty overview.
        co_return warrantyOverviewOf(reply);
    } catch (const std::exception& e) {
        throwWrapped(e, QStringLiteral("Failed to get warranty summary: "));
    }
}

QCoro::Task<QList<ElevatorTechnicalSpecs>> ContractService::getContractElevatorSpecs(QString contractId)
{
    try {
        const QJsonObject body = EdgeReply::body(QStringLiteral("getContractElevatorSpecs"), {{"contractId", contractId}});
        const QJsonObject reply = co_await m_functions.callFunction(contract_facade::kFunction, body);
        if (reply.contains("error"))
            EdgeReply::throwWrappedFailure(reply, QStringLiteral("Failed to get elevator specs: "), QStringLiteral("null"));
        // Unlike the contract lists, an unsuccessful reply or a missing elevators key counts as
        // "no specifications" and not as a failure; an error key has already thrown above.
        if (!EdgeReply::succeeded(reply) || !reply.contains("elevators"))
            co_return QList<ElevatorTechnicalSpecs>();
        co_return contract_facade::specsOf(reply.value("elevators"));
    } catch (const std::exception& e) {
        throwWrapped(e, QStringLiteral("Failed to get elevator specs: "));
    }
}

// Adds up the monthly fees of the contract's elevator specifications, fetched anew on each call.
// Two elevators at 400 and 350 give 750.
QCoro::Task<double> ContractService::calculateTotalMonthlyFeeFromSpecs(QString contractId)
{
    try {
        double total = 0.0;
        for (const ElevatorTechnicalSpecs& spec : co_await getContractElevatorSpecs(contractId))
            total += spec.monthlyFee;
        co_return total;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error calculating the monthly fee of contract ") + contractId, e);
        // A failed read gives the same 0 as a contract without elevators; a caller that must tell
        // them apart should use getContractElevatorSpecs, which throws.
        co_return 0.0;
    }
}

QCoro::Task<QList<Elevator>> ContractService::getElevatorsByContract(QString contractId)
{
    co_return co_await m_contracts.getElevatorsByContract(contractId);
}

QCoro::Task<QList<StoredContractPhoto>> ContractService::getContractPhotos(QString contractId)
{
    // Reads the table directly and catches nothing, so a failed query reaches the caller as it was
    // thrown. The rows arrive in ascending photo_order, and the list keeps that sequence.
    const QJsonArray rows = co_await m_client.from(QStringLiteral("contract_photos"))
                                .select(QStringLiteral("id, contract_id, photo_url, storage_key, photo_order, media_type, "
                                                       "file_size, uploaded_by, uploaded_at, description, is_import_photo"))
                                .eq(QStringLiteral("contract_id"), contractId)
                                .order(QStringLiteral("photo_order"), true)
                                .rows();
    QList<StoredContractPhoto> photos;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        StoredContractPhoto stored;
        ContractPhoto& p = stored.photo;
        p.id = Json::textOr(row, "id", {});
        // A row without its own contract_id takes the id that was asked for, which the filter
        // above makes the right one.
        p.contractId = Json::textOr(row, "contract_id", contractId);
        p.photoUrl = Json::textOr(row, "photo_url", {});
        // A photo without an order number gets its place in the list: as the third row it finds
        // two photos already appended and becomes 3.
        p.photoOrder = int(Json::optionalInteger(row, "photo_order").value_or(int(photos.size()) + 1));
        // The struct's own default media type stays when the row names none.
        p.mediaType = Json::textOr(row, "media_type", p.mediaType);
        p.fileSize = Json::optionalInteger(row, "file_size");
        p.uploadedBy = Json::textOr(row, "uploaded_by", {});
        // A missing upload time becomes an invalid QDateTime, so test isValid() before showing it.
        p.uploadedAt = Json::optionalIsoDateTime(row, "uploaded_at").value_or(QDateTime());
        p.description = Json::optionalText(row, "description");
        // A row that does not say otherwise counts as an import photo.
        p.isImportPhoto = Json::flagOr(row, "is_import_photo", true);
        stored.storageKey = Json::textOr(row, "storage_key", {});
        photos.append(stored);
    }
    co_return photos;
}

QCoro::Task<QByteArray> ContractService::downloadContractFile(QString key)
{
    // The bucket is a named local so that it stays alive in the coroutine's frame while the
    // download is awaited.
    StorageBucket bucket = m_client.storage(QStringLiteral("contracts"));
    co_return co_await bucket.download(key);
}

QCoro::Task<std::optional<Contract>> ContractService::getLatestReplacementContract(QString contractId,
                                                                                   QString buildingId)
{
    try {
        QList<Contract> replacements;
        // Matches contracts that name contractId directly as their original; a chain of
        // replacements is not followed further. A contract without an original never matches.
        for (const Contract& contract : co_await getContractsByBuilding(buildingId))
            if (contract.originalContractId == contractId)
                replacements.append(contract);
        if (replacements.isEmpty())
            co_return std::nullopt;
        // Sorts by start date, newest first, so the first entry is the latest replacement. The
        // sort is stable: of two contracts with the same start, the one the backend listed first
        // wins.
        std::stable_sort(replacements.begin(), replacements.end(), [](const Contract& a, const Contract& b) {
            return a.contractStartDate > b.contractStartDate;
        });
        co_return replacements.first();
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting replacement contract for ") + contractId, e);
        throwWrapped(e, QStringLiteral("Güncel sözleşme bulunamadı: "));
    }
}

// Writes the status straight to the contracts table and then runs the step that belongs to it: a
// notice for "expired", marking the original for "renewed". Failures of the write are logged and
// come back as false, not as an exception.
QCoro::Task<bool> ContractService::updateContractStatus(QString contractId, QString status)
{
    if (!kValidStatuses.contains(status))
        co_return false;
    try {
        const QJsonObject values{{"status", status}, {"updated_at", contract_facade::nowLocalIso()}};
        // the written row comes back only when the write happened: a status the
        // caller's role may not set changes nothing and must not count as done
        const QJsonArray written =
            co_await m_client.from("contracts").update(values).eq("id", contractId).select("id").rows();
        if (written.isEmpty()) {
            logError(QStringLiteral("Contract status not changed (refused or no such contract): ") + contractId);
            co_return false;
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error updating contract status"), e);
        co_return false;
    }
    // These steps run after the write is confirmed and outside its try block. They catch their own
    // failures, so the result stays true: the status did change, even if the notice or the mark
    // did not succeed.
    if (status == QLatin1String("expired"))
        co_await announceExpiry(contractId);
    else if (status == QLatin1String("renewed"))
        co_await replaceOriginal(contractId);
    co_return true;
}

// Changes the status through the edge function instead of the table, and has no follow-up steps of
// its own. Nothing is caught here, so an exception from the call itself reaches the caller.
QCoro::Task<bool> ContractService::changeContractStatus(QString contractId, QString status)
{
    if (!kValidStatuses.contains(status))
        co_return false;
    const QJsonObject body =
        EdgeReply::body(QStringLiteral("updateContractStatus"), {{"contractId", contractId}, {"status", status}});
    const QJsonObject reply = co_await m_functions.callFunction(contract_facade::kFunction, body);
    if (EdgeReply::succeeded(reply)) {
        // Dropped after success only, since a refused change leaves the cached data correct. If
        // all_contracts stayed, getContracts could go on showing the old status until the entry's
        // lifetime ran out.
        m_cache.remove(QStringLiteral("contract_") + contractId);
        m_cache.remove(contract_facade::kAllContracts);
        co_return true;
    }
    const QString error = EdgeReply::errorText(reply, QStringLiteral("Sözleşme durumu güncellenemedi"));
    // an answer of the backend (success false) is a refusal; anything else is a failed call
    if (reply.contains("success")) {
        logError(QStringLiteral("Contract status not changed: ") + error);
        co_return false;
    }
    // Reached when the reply has no success key: {"error": "x"} ends here, while {"success":
    // false} has already returned false above.
    throw AppException(error);
}

QCoro::Task<void> ContractService::announceExpiry(QString contractId)
{
    try {
        // The contract is read for the customer to address and the building name in the message;
        // if this read fails, no notice is written.
        const Contract contract = co_await getContract(contractId);
        // Taken once, so that created_at and updated_at of the notice are identical.
        const QString now = contract_facade::nowLocalIso();
        const QJsonObject notice{{"type", "contractExpired"},
                                 {"user_id", Json::orNull(contract.customerId)},
                                 {"title", "Sözleşmeniz Sona Erdi"},
                                 {"message", contract.buildingName + " binası için bakım sözleşmeniz sona erdi."},
                                 {"related_id", contractId},
                                 {"related_type", "contract"},
                                 {"is_read", false},
                                 {"created_at", now},
                                 {"updated_at", now}};
        co_await m_client.from("notifications").insert(notice).execute();
    } catch (const std::exception& e) {
        logWarning(QStringLiteral("Contract expiry notice not sent: ") + Logger::errorText(e));
    }
}

// Marks the contract that a renewed one took over from as "replaced". Called after the renewal is
// written, so a failure is logged as a warning and the renewal stands.
QCoro::Task<void> ContractService::replaceOriginal(QString contractId)
{
    try {
        const Contract contract = co_await getContract(contractId);
        // A contract that replaces nothing has no original to mark, so this is a normal end and
        // not an error.
        if (!contract.originalContractId)
            co_return;
        const QJsonObject values{{"status", "replaced"}};
        co_await m_client.from("contracts").update(values).eq("id", *contract.originalContractId).execute();
    } catch (const std::exception& e) {
        logWarning(QStringLiteral("Replaced contract not marked: ") + Logger::errorText(e));
    }
}

QCoro::Task<bool> ContractService::updateContractDates(QString contractId, QDateTime newStart, QDateTime newEnd,
                                                       QString reason, QDateTime readAt)
{
    try {
        // The new dates are sent as plain calendar days in the firm's time, without a time of day;
        // the same moment can fall on a different day in the user's own time zone.
        QJsonObject data{{"contractId", contractId},
                         {"newStartDate", contract_facade::calendarDate(newStart)},
                         {"newEndDate", contract_facade::calendarDate(newEnd)},
                         {"reason", reason}};
        // An invalid readAt, such as a default-constructed QDateTime, leaves the key out instead
        // of sending an empty text.
        if (readAt.isValid())
            data.insert("expectedUpdatedAt", DateTimeUtils::toUtcIso(readAt));
        const QJsonObject body = EdgeReply::body(QStringLiteral("updateContractDates"), data);
        const QJsonObject reply = co_await m_functions.callFunction(contract_facade::kFunction, body);
        if (reply.contains("error")) {
            const QString error = EdgeReply::errorText(reply, QStringLiteral("null"));
            logError(QStringLiteral("Error updating contract dates: ") + error);
            // Thrown inside the try block, so the handler below logs it a second time and rethrows
            // it.
            throw AppException(error);
        }
        // No error but no success either is reported as false, and the cached entries stay because
        // nothing was confirmed as changed.
        if (!EdgeReply::succeeded(reply))
            co_return false;
        m_cache.remove(QStringLiteral("contract_") + contractId);
        m_cache.remove(contract_facade::kAllContracts);
        co_return true;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error updating contract dates"), e);
        // Rethrown without a prefix, unlike in the reads, so the caller gets the backend's text as
        // it came.
        throw;
    }
}

void ContractService::clearAllContractsCache()
{
    // Three removals are needed because the names do not cover each other: "all_contracts" and
    // "contracts_customer_42" both have an "s" after "contract", so the pattern "contract_"
    // matches neither. It is there for the entries of single contracts.
    m_cache.remove(contract_facade::kAllContracts);
    m_cache.clearCacheByPattern(contract_facade::kCustomerContracts);
    m_cache.clearCacheByPattern(QStringLiteral("contract_"));
}
