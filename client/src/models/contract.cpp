/*
 * Turns a contracts row into a Contract and derives its status, warranty, fee and display texts.
 * fromJson stores the details map before the rest, because the warranty flag and both names fall
 * back on it; a required text that is missing raises, while an unreadable fee or date text gets a
 * default. The warranty and fee getters cache nothing: they parse the details' "elevators" list
 * again through elevatorSpecs. A list that fails to parse is logged and then treated as empty, so
 * the monthly fee and the earliest warranty end fall back to the contract's own columns.
 */
#include "models/contract.h"

#include "utils/date_time_utils.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/logger.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 contractDayMs = 86400LL * 1000;

// A date key must hold a text or nothing; a text that does not parse is now.
QDateTime contractDate(const QJsonObject& row, const char* key)
{
    const auto text = Json::optionalText(row, key);
    if (!text)
        return FirmTime::now();
    return DateTimeUtils::parseIso(*text).value_or(FirmTime::now());
}

double contractFee(const QJsonObject& row)
{
    bool ok = false;
    const double fee = Json::text(Json::pick(row, {"monthly_maintenance_fee"}), QStringLiteral("0")).trimmed().toDouble(&ok);
    return ok ? fee : 0.0;
}

// Stops at the first elevator with a warranty, so entries after it are not parsed. Entries that
// are not maps are skipped here, whereas elevatorSpecs gives up the whole list for one of them.
bool specsHaveWarranty(const QJsonObject& details)
{
    try {
        const QJsonValue elevators = details.value(QStringLiteral("elevators"));
        if (!elevators.isArray())
            return false;
        for (const QJsonValue& item : elevators.toArray())
            if (item.isObject() && ElevatorTechnicalSpecs::fromJson(item.toObject()).hasWarranty)
                return true;
    } catch (const std::exception& error) {
        // An entry that cannot be parsed must not stop fromJson from reading the contract, so the
        // error ends here and the answer is no warranty.
        Logger::error(QStringLiteral("Contract - Error checking warranty from elevator specs"), error);
    }
    return false;
}

// A value of a details section, in its text form; sections that are not maps are skipped.
std::optional<QString> detailsValue(const QJsonObject& details, const char* section, const char* key)
{
    const QJsonValue s = details.value(QLatin1StringView(section));
    if (!s.isObject())
        return std::nullopt;
    return Json::text(Json::pick(s.toObject(), {key}));
}

// An empty column counts as no name, so the search goes on to the next source. detailsValue makes
// no such check on the texts it returns.
std::optional<QString> rowName(const QJsonObject& row, const char* key)
{
    const auto name = Json::text(Json::pick(row, {key}));
    if (name && !name->isEmpty())
        return name;
    return std::nullopt;
}

// The order of the list is the order of preference: the row's own columns first, then the newer
// and older sections of the details.
QString contractCustomerName(const QJsonObject& row, const QJsonObject& details)
{
    for (const auto& name : {rowName(row, "customerName"), rowName(row, "customer_name"),
                             detailsValue(details, "customerInfo", "fullName"),
                             detailsValue(details, "customerInfo", "name"), detailsValue(details, "customer", "name")})
        if (name)
            return *name;
    // The last resort still tells contracts apart by id: customer_id "C12" shows as "Müşteri C12",
    // and a row without one as "Müşteri Bilinmiyor".
    return QStringLiteral("Müşteri ") + Json::text(Json::pick(row, {"customer_id"}), QStringLiteral("Bilinmiyor"));
}

// Works as contractCustomerName does, with the building columns and sections. A contract whose
// building was deleted has a null building_id and, without a name elsewhere, shows "Bina
// Bilinmiyor".
QString contractBuildingName(const QJsonObject& row, const QJsonObject& details)
{
    for (const auto& name : {rowName(row, "buildingName"), rowName(row, "building_name"),
                             detailsValue(details, "buildingInfo", "name"), detailsValue(details, "building", "name")})
        if (name)
            return *name;
    return QStringLiteral("Bina ") + Json::text(Json::pick(row, {"building_id"}), QStringLiteral("Bilinmiyor"));
}

// Asks the second section only when the first is no map or lacks the key, so the two can complete
// each other field by field. A value that is found still passes through getDisplayValue before it
// is shown.
QString contractDetail(const QJsonObject& details, const char* first, const char* second, const char* key)
{
    auto value = detailsValue(details, first, key);
    if (!value)
        value = detailsValue(details, second, key);
    return value ? DisplayUtils::getDisplayValue(*value) : QStringLiteral("Belirtilmemiş");
}

// Splits by the hasWarranty flag alone and keeps the list's order; the end date plays no part, so
// each spec falls in exactly one of the two halves.
QList<ElevatorTechnicalSpecs> specsWhere(const QList<ElevatorTechnicalSpecs>& specs, bool withWarranty)
{
    QList<ElevatorTechnicalSpecs> result;
    for (const ElevatorTechnicalSpecs& s : specs)
        if (s.hasWarranty == withWarranty)
            result.append(s);
    return result;
}

// Needs both the flag and a date, so the result can be shorter than the number of elevators with a
// warranty. Dates already past are kept, since nothing here compares them with the present.
QList<QDateTime> warrantyEnds(const QList<ElevatorTechnicalSpecs>& specs)
{
    QList<QDateTime> ends;
    for (const ElevatorTechnicalSpecs& s : specs)
        if (s.hasWarranty && s.warrantyEndDate)
            ends.append(*s.warrantyEndDate);
    return ends;
}
} // namespace

QJsonObject ContractWarrantySummary::toJson() const
{
    return QJsonObject{
        {QStringLiteral("totalElevators"), totalElevators},
        {QStringLiteral("elevatorsWithWarranty"), elevatorsWithWarranty},
        {QStringLiteral("elevatorsWithoutWarranty"), elevatorsWithoutWarranty},
        {QStringLiteral("hasAnyWarranty"), hasAnyWarranty},
        {QStringLiteral("earliestWarrantyEnd"), Json::orNull(earliestWarrantyEnd)},
        {QStringLiteral("latestWarrantyEnd"), Json::orNull(latestWarrantyEnd)},
        {QStringLiteral("warrantyPercentage"), warrantyPercentage},
    };
}

Contract Contract::fromJson(const QJsonObject& row, const QStringList& elevatorIds)
{
    Contract c;
    // anything but a map, absent included, is an empty map
    const QJsonValue details = row.value(QStringLiteral("contract_details"));
    // Set before the other fields because specsHaveWarranty and the two name lookups below read
    // it.
    c.contractDetails = details.isObject() ? details.toObject() : QJsonObject();
    c.id = Json::requireText(row, "id");
    c.documentNumber = Json::requireText(row, "document_number");
    c.title = Json::requireText(row, "title");
    c.status = Json::requireText(row, "status");
    c.customerId = Json::optionalText(row, "customer_id");
    // the database sets both to null when the building or the creator's
    // profile is deleted: such a contract still reads, or one row would fail
    // the whole list
    c.buildingId = row.value(QStringLiteral("building_id")).isNull() ? QString() : Json::requireText(row, "building_id");
    // isNull is true for an explicit null only. A key that is absent altogether is undefined in
    // Qt, so it goes on to requireText like any other required text.
    c.createdBy = row.value(QStringLiteral("created_by")).isNull() ? QString() : Json::requireText(row, "created_by");
    c.filePath = Json::optionalText(row, "file_path");
    c.originalContractId = Json::optionalText(row, "original_contract_id");
    // The member's initial value serves as the default, so a row without a source reads as "new".
    c.contractSource = Json::textOr(row, "contract_source", c.contractSource);
    // The stored flag wins when true, and the specs are then not parsed. Otherwise one elevator
    // with a warranty is enough, so the field can be true for a row whose column says false.
    c.hasWarranty = Json::flagOr(row, "has_warranty", false) || specsHaveWarranty(c.contractDetails);
    c.monthlyMaintenanceFee = contractFee(row);
    c.createdAt = contractDate(row, "created_at");
    c.updatedAt = contractDate(row, "updated_at");
    c.contractStartDate = contractDate(row, "contract_start_date");
    c.contractEndDate = contractDate(row, "contract_end_date");
    // The guard is needed because contractDate turns an absent value into the present moment;
    // without it, a contract with no warranty date would seem to have one ending now.
    if (Json::given(row, "warranty_end_date"))
        c.warrantyEndDate = contractDate(row, "warranty_end_date");
    c.customerName = contractCustomerName(row, c.contractDetails);
    c.buildingName = contractBuildingName(row, c.contractDetails);
    // The ids come from the caller and not from the row, and toJson does not write them back.
    c.elevatorIds = elevatorIds;
    return c;
}

// Writes the fields as they stand after reading, defaults and derived values included:
// has_warranty may be true because of the elevator specs, and a fee that did not parse is written
// as 0.
QJsonObject Contract::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("document_number"), documentNumber},
        {QStringLiteral("title"), title},
        {QStringLiteral("status"), status},
        {QStringLiteral("customer_id"), Json::orNull(customerId)},
        {QStringLiteral("building_id"), buildingId},
        {QStringLiteral("created_by"), createdBy},
        {QStringLiteral("created_at"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updated_at"), DateTimeUtils::toIso(updatedAt)},
        {QStringLiteral("contract_start_date"), DateTimeUtils::toIso(contractStartDate)},
        {QStringLiteral("contract_end_date"), DateTimeUtils::toIso(contractEndDate)},
        {QStringLiteral("monthly_maintenance_fee"), monthlyMaintenanceFee},
        {QStringLiteral("has_warranty"), hasWarranty},
        {QStringLiteral("warranty_end_date"), Json::orNull(warrantyEndDate)},
        {QStringLiteral("file_path"), Json::orNull(filePath)},
        {QStringLiteral("contract_details"), contractDetails},
        {QStringLiteral("original_contract_id"), Json::orNull(originalContractId)},
    };
}

// Either sign is enough: a contract still stored as "active" counts as expired once its end has
// passed. At the exact end moment it is not yet expired.
bool Contract::isExpired(const QDateTime& now) const
{
    return status == QLatin1String("expired") || now > contractEndDate;
}

bool Contract::isActive(const QDateTime& now) const
{
    return status == QLatin1String("active") && !isExpired(now);
}

// Other statuses than active can qualify too, such as pending_signatures or renewed.
bool Contract::isExpiringSoon(const QDateTime& now) const
{
    if (isExpired(now) || isCancelled())
        return false;
    // Only whole days count: an end 30 days and 23 hours away gives 30 and is soon, one 31 days
    // away is not. An end 5 hours away gives 0 and still qualifies.
    const qint64 days = now.msecsTo(contractEndDate) / contractDayMs; // truncates toward zero
    return days >= 0 && days <= 30;
}

QString Contract::statusDisplay() const
{
    return statusDisplay(status);
}

QString Contract::statusDisplay(const QString& status)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("pending_signatures"), QStringLiteral("İmza Bekliyor")},
        {QStringLiteral("active"), QStringLiteral("Aktif")},
        {QStringLiteral("expired"), QStringLiteral("Süresi Dolmuş")},
        {QStringLiteral("renewed"), QStringLiteral("Yenilenmiş")},
        {QStringLiteral("replaced"), QStringLiteral("Yenisiyle Değiştirilmiş")},
        {QStringLiteral("cancelled"), QStringLiteral("İptal Edildi")},
    };
    // The status doubles as the default value, which is how an unknown one shows unchanged.
    return labels.value(status, status);
}

// Looks only at the shape of the list and parses no entry, so it can be true while elevatorSpecs
// returns nothing because an entry failed.
bool Contract::usesNewElevatorSpecsFormat() const
{
    const QJsonValue elevators = contractDetails.value(QStringLiteral("elevators"));
    return elevators.isArray() && !elevators.toArray().isEmpty();
}

// All or nothing: one bad entry discards the specs already read. Totals and counts built on this
// list therefore never cover just a part of the elevators.
QList<ElevatorTechnicalSpecs> Contract::elevatorSpecs() const
{
    const QJsonValue elevators = contractDetails.value(QStringLiteral("elevators"));
    if (!elevators.isArray())
        return {};
    try {
        QList<ElevatorTechnicalSpecs> specs;
        for (const QJsonValue& item : elevators.toArray()) {
            // Raised inside the try block on purpose of control flow: the handler below logs it
            // and returns the empty list.
            if (!item.isObject())
                Json::throwWrongKind("elevators[]", "a map", item);
            specs.append(ElevatorTechnicalSpecs::fromJson(item.toObject()));
        }
        return specs;
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("Error parsing elevator specs from contract details"), error);
        return {};
    }
}

QList<ElevatorTechnicalSpecs> Contract::elevatorsWithWarranty() const
{
    return specsWhere(elevatorSpecs(), true);
}

QList<ElevatorTechnicalSpecs> Contract::elevatorsWithoutWarranty() const
{
    return specsWhere(elevatorSpecs(), false);
}

// The contract's own warranty date is used only when no elevator gives one, even if it is earlier
// than the dates of the elevators. The result is empty when neither source has a date.
std::optional<QDateTime> Contract::earliestWarrantyEnd() const
{
    const QList<QDateTime> ends = warrantyEnds(elevatorSpecs());
    if (ends.isEmpty())
        return warrantyEndDate;
    return *std::min_element(ends.begin(), ends.end());
}

// The counts rest on the elevator specs alone, so hasAnyWarranty can be false for a contract whose
// own hasWarranty is true.
ContractWarrantySummary Contract::warrantySummary() const
{
    const QList<ElevatorTechnicalSpecs> specs = elevatorSpecs();
    ContractWarrantySummary s;
    s.totalElevators = int(specs.size());
    s.elevatorsWithWarranty = int(specsWhere(specs, true).size());
    s.elevatorsWithoutWarranty = s.totalElevators - s.elevatorsWithWarranty;
    s.hasAnyWarranty = s.elevatorsWithWarranty > 0;
    s.earliestWarrantyEnd = earliestWarrantyEnd();
    const QList<QDateTime> ends = warrantyEnds(specs);
    // max_element on an empty list returns end(), which must not be dereferenced. Without elevator
    // dates the latest end stays empty, while the earliest may hold the contract's own date.
    if (!ends.isEmpty())
        s.latestWarrantyEnd = *std::max_element(ends.begin(), ends.end());
    // Avoids dividing by zero; without elevators the percentage stays 0. With 2 of 3 under
    // warranty, 66.67 rounds to 67.
    if (s.totalElevators > 0)
        s.warrantyPercentage = int(std::round(100.0 * s.elevatorsWithWarranty / s.totalElevators));
    return s;
}

// The sum of the elevators' fees replaces the stored fee as soon as there is one spec, even if the
// sum is 0. The stored fee is returned only when the list is absent, empty or failed to parse.
double Contract::calculatedMonthlyFee() const
{
    const QList<ElevatorTechnicalSpecs> specs = elevatorSpecs();
    if (specs.isEmpty())
        return monthlyMaintenanceFee;
    double total = 0;
    for (const ElevatorTechnicalSpecs& s : specs)
        total += s.monthlyFee;
    return total;
}

QString Contract::customerIdentityNumber() const
{
    return contractDetail(contractDetails, "customerInfo", "customer", "identityNumber");
}

QString Contract::customerEmail() const
{
    return contractDetail(contractDetails, "customerInfo", "customer", "email");
}

QString Contract::customerPhone() const
{
    return contractDetail(contractDetails, "customerInfo", "customer", "phone");
}

QString Contract::buildingAddress() const
{
    return contractDetail(contractDetails, "buildingInfo", "building", "address");
}

QString Contract::buildingProvince() const
{
    return contractDetail(contractDetails, "buildingInfo", "building", "province");
}

QString Contract::buildingDistrict() const
{
    return contractDetail(contractDetails, "buildingInfo", "building", "district");
}
