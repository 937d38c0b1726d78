/*
 * Reads an elevators table row into an Elevator, writes it as JSON, and answers questions about
 * maintenance months, fees and warranty. Reading unpacks the technical specifications first, since
 * contract dates, the monthly fee and several flags are looked up there before, or instead of, the
 * row itself. The JSON written is not a row that fromJson can take back: brand, for example, is
 * written as "brand" but read from "manufacturer". The month and fee methods share
 * maintenanceMonths, where no value, an empty list and a list holding 0 mean different things.
 */
#include "models/elevator.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

#include <QJsonDocument>

namespace {

// Gives an empty map when the value is missing, of another kind, or text that does not hold a JSON
// object. Callers need no special case, because each later lookup then finds nothing and uses its
// fallback.
QJsonObject elevatorSpecs(const QJsonObject& row)
{
    const QJsonValue v = row.value(QLatin1String("technical_specifications"));
    if (v.isObject())
        return v.toObject();
    if (v.isString()) {
        // A parse error yields a null document, so broken text fails the isObject test below just
        // as the text of a JSON array does.
        const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8());
        if (doc.isObject())
            return doc.object();
    }
    return {};
}

// The first key of the lookup whose value is an ISO-8601 date text.
std::optional<QDateTime> elevatorContractDate(const QJsonObject& specs, const std::optional<QJsonObject>& contractInfo,
                                      const QJsonObject& row, const char* key, const char* camelKey,
                                      const char* fallbackKey)
{
    // The array order is the priority: both spellings in the specifications, then contract_info
    // under the snake_case key only, then the row's own column. Sources that do not exist hold a
    // null value, so they are passed over without changing the order.
    const QJsonValue candidates[] = {
        specs.value(QLatin1StringView(key)),
        specs.value(QLatin1StringView(camelKey)),
        contractInfo ? contractInfo->value(QLatin1StringView(key)) : QJsonValue(),
        fallbackKey ? row.value(QLatin1StringView(fallbackKey)) : QJsonValue(),
    };
    // A candidate that yields no date does not end the search, so an unusable text under the first
    // key still lets a later source supply the date.
    for (const QJsonValue& v : candidates)
        if (const auto date = Json::dateTime(v))
            return date;
    return std::nullopt;
}

// The first given of the specification's key and the row's key.
QJsonValue elevatorSpecsOrRow(const QJsonObject& specs, const char* specsKey, const QJsonObject& row, const char* rowKey)
{
    // The specification wins as soon as it has a value, even a zero: a fee of 0 there hides a fee
    // of 450 in the row.
    const QJsonValue fromSpecs = Json::pick(specs, {specsKey});
    return fromSpecs.isUndefined() ? Json::pick(row, {rowKey}) : fromSpecs;
}

// Missing and null both mean "not stated" and take the fallback without a report. The key is used
// only for reporting a value of the wrong kind.
bool elevatorFlag(const QJsonValue& v, const char* key, bool fallback)
{
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (v.isBool())
        return v.toBool();
    // The mismatch is reported first; if that call returns, a conversion is still tried, and the
    // fallback covers a value that cannot be converted.
    Json::wrongKind(key, "a boolean", v);
    return Json::boolean(v).value_or(fallback);
}

} // namespace

// Passing a field's current value as the fallback keeps the default declared in the struct, so
// those defaults live in one place. Changing an initializer in the header therefore also changes
// what an incomplete row reads as.
Elevator Elevator::fromJson(const QJsonObject& row)
{
    const QJsonObject specs = elevatorSpecs(row);
    const auto contractInfo = specs.value(QLatin1String("contract_info")).isObject()
                                  ? std::optional<QJsonObject>(specs.value(QLatin1String("contract_info")).toObject())
                                  : std::nullopt;
    // The clock is read once so that every default below agrees. A row with no contract dates gets
    // a start and an end exactly 365 days apart, and createdAt equal to updatedAt if those are
    // missing too.
    const QDateTime now = FirmTime::now();

    Elevator e;
    e.id = Json::textOr(row, "id", e.id);
    e.buildingId = Json::textOr(row, "building_id", e.buildingId);
    e.buildingName = Json::textOr(row, "building_name", e.buildingName);
    e.serialNumber = Json::textOr(row, "serial_number", e.serialNumber);
    e.brand = Json::textOr(row, "manufacturer", e.brand);
    e.model = Json::textOr(row, "model", e.model);
    e.name = Json::textOr(row, "custom_label", e.name);
    e.province = Json::textOr(row, "province", e.province);
    e.district = Json::textOr(row, "district", e.district);
    e.address = Json::textOr(row, "address", e.address);
    e.buildingAddress = Json::optionalText(row, "building_address");
    e.type = elevatorTypeFromName(Json::text(row.value(QLatin1String("elevator_type")), QString()));
    {
        // Anything but text gives green without a name lookup; an unfamiliar text is left to
        // labelColorFromName.
        const QJsonValue label = row.value(QLatin1String("label_color"));
        e.labelColor = label.isString() ? labelColorFromName(label.toString()) : LabelColor::green;
    }
    e.capacity = int(JsonRead::looseInt(row.value(QLatin1String("capacity_kg"))));
    e.numberOfStops = int(JsonRead::looseInt(row.value(QLatin1String("floors_served"))));
    e.monthlyMaintenanceFee =
        JsonRead::looseReal(elevatorSpecsOrRow(specs, "monthly_maintenance_fee", row, "monthly_maintenance_fee"));
    e.lastMaintenance = Json::optionalIsoDateTime(row, "last_maintenance_date");
    e.lastPeriodicControl = Json::optionalIsoDateTime(row, "last_inspection_date");
    // The start can fall back to the row's installation_date. The end has no such column, hence
    // the nullptr in the next call.
    e.contractStart = elevatorContractDate(specs, contractInfo, row, "contract_start_date", "contractStartDate",
                                   "installation_date")
                          .value_or(now);
    // The default end is counted from the time of reading, not from contractStart.
    e.contractEnd = elevatorContractDate(specs, contractInfo, row, "contract_end_date", "contractEndDate", nullptr)
                        .value_or(now.addDays(365));
    e.warrantyEnd = Json::dateTime(row.value(QLatin1String("warranty_end_date")));
    e.createdAt = Json::optionalIsoDateTime(row, "created_at").value_or(now);
    e.updatedAt = Json::optionalIsoDateTime(row, "updated_at").value_or(now);
    // This flag and the monthly fee can also come from the row; includeVAT and hasWarranty below
    // are looked up in the specifications alone.
    e.includeInMaintenance = elevatorFlag(elevatorSpecsOrRow(specs, "includeInMaintenance", row, "include_in_maintenance"),
                                          "includeInMaintenance", true);
    e.includeVAT = elevatorFlag(specs.value(QLatin1String("includeVAT")), "includeVAT", true);
    e.hasWarranty = elevatorFlag(specs.value(QLatin1String("hasWarranty")), "hasWarranty", false);
    e.issueIds = JsonRead::optionalTextList(row, "issue_ids").value_or(QStringList());
    e.maintenanceIds = JsonRead::optionalTextList(row, "maintenance_ids").value_or(QStringList());
    e.status = Json::textOr(row, "status", e.status);
    e.needsMaintenance = Json::flagOr(row, "needs_maintenance", false);
    e.location = Json::optionalText(row, "location_in_building");
    e.speed = JsonRead::looseReal(specs.value(QLatin1String("speed")));
    e.hasGear = Json::optionalFlag(specs, "hasGear");
    e.ropeSize = Json::textOr(specs, "ropeSize", e.ropeSize);
    e.hasMotor = Json::optionalFlag(specs, "hasMotor");
    e.buildingInfo = Json::textOr(row, "building_info", e.buildingInfo);
    // The same key also feeds name, but here its absence stays visible, whereas name falls back to
    // its default text. blockName relies on this field.
    e.rawCustomLabel = Json::optionalText(row, "custom_label");
    e.blockId = Json::optionalText(row, "block_id");
    e.elevatorCode = Json::optionalText(row, "elevator_code");
    e.isActive = Json::flagOr(row, "is_active", true);
    e.notes = Json::optionalText(row, "notes");
    e.managerName = Json::textOr(row, "manager_name", e.managerName);
    e.managerContact = Json::textOr(row, "manager_contact", e.managerContact);
    // Stays optional because calculateFeeForMonth treats a missing list and an empty one
    // differently.
    e.maintenanceMonths = JsonRead::optionalIntList(row, "maintenance_months");
    e.offSeasonFeePolicy = Json::optionalText(row, "off_season_fee_policy");
    // A fee of 0 is stored as no value. calculateFeeForMonth reads no value as 0, so the charge is
    // the same, but the field then counts as not set when written out.
    if (Json::given(row, "off_season_discounted_fee")) {
        const double fee = JsonRead::looseReal(row.value(QLatin1String("off_season_discounted_fee")));
        if (fee != 0)
            e.offSeasonDiscountedFee = fee;
    }
    return e;
}

// Optional fields keep their key even without a value, so the set of keys is the same for every
// elevator. isActive is written under the key isActiveField. A missing month list becomes null and
// an empty one becomes [], which preserves the difference between them.
QJsonObject Elevator::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("buildingId"), buildingId},
        {QStringLiteral("buildingName"), buildingName},
        {QStringLiteral("serialNumber"), serialNumber},
        {QStringLiteral("brand"), brand},
        {QStringLiteral("model"), model},
        {QStringLiteral("name"), name},
        {QStringLiteral("province"), province},
        {QStringLiteral("district"), district},
        {QStringLiteral("address"), address},
        {QStringLiteral("buildingAddress"), Json::orNull(buildingAddress)},
        {QStringLiteral("qrCode"), qrCode},
        {QStringLiteral("type"), enumIndex(type)},
        {QStringLiteral("labelColor"), enumIndex(labelColor)},
        {QStringLiteral("capacity"), capacity},
        {QStringLiteral("numberOfStops"), numberOfStops},
        {QStringLiteral("monthlyMaintenanceFee"), monthlyMaintenanceFee},
        {QStringLiteral("lastMaintenance"), Json::orNull(lastMaintenance)},
        {QStringLiteral("lastPeriodicControl"), Json::orNull(lastPeriodicControl)},
        {QStringLiteral("contractStart"), DateTimeUtils::toIso(contractStart)},
        {QStringLiteral("contractEnd"), DateTimeUtils::toIso(contractEnd)},
        {QStringLiteral("warrantyEnd"), Json::orNull(warrantyEnd)},
        {QStringLiteral("createdAt"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updatedAt"), DateTimeUtils::toIso(updatedAt)},
        {QStringLiteral("includeInMaintenance"), includeInMaintenance},
        {QStringLiteral("includeVAT"), includeVAT},
        {QStringLiteral("hasWarranty"), hasWarranty},
        {QStringLiteral("issueIds"), Json::array(issueIds)},
        {QStringLiteral("maintenanceIds"), Json::array(maintenanceIds)},
        {QStringLiteral("status"), status},
        {QStringLiteral("needsMaintenance"), needsMaintenance},
        {QStringLiteral("location"), Json::orNull(location)},
        {QStringLiteral("speed"), speed},
        {QStringLiteral("hasGear"), Json::orNull(hasGear)},
        {QStringLiteral("ropeSize"), ropeSize},
        {QStringLiteral("hasMotor"), Json::orNull(hasMotor)},
        {QStringLiteral("buildingInfo"), buildingInfo},
        {QStringLiteral("custom_label"), Json::orNull(rawCustomLabel)},
        {QStringLiteral("blockId"), Json::orNull(blockId)},
        {QStringLiteral("elevatorCode"), Json::orNull(elevatorCode)},
        {QStringLiteral("notes"), Json::orNull(notes)},
        {QStringLiteral("managerName"), managerName},
        {QStringLiteral("managerContact"), managerContact},
        {QStringLiteral("isActiveField"), isActive},
        {QStringLiteral("maintenanceMonths"),
         maintenanceMonths ? QJsonValue(Json::array(*maintenanceMonths)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("offSeasonFeePolicy"), Json::orNull(offSeasonFeePolicy)},
        {QStringLiteral("offSeasonDiscountedFee"), Json::orNull(offSeasonDiscountedFee)},
    };
}

// Fields with no entry in Changes, such as the contract dates and the monthly fee, are carried
// over by the initial copy. updatedAt changes only when the caller supplies it.
Elevator Elevator::copyWith(const Changes& ch) const
{
    Elevator e = *this;
    e.brand = ch.brand.value_or(brand);
    e.buildingName = ch.buildingName.value_or(buildingName);
    e.capacity = ch.capacity.value_or(capacity);
    // Optional fields are assigned under a test because a plain assignment would erase the current
    // value whenever the change is absent. The same holds for the other guarded fields below.
    if (ch.hasGear)
        e.hasGear = ch.hasGear;
    if (ch.hasMotor)
        e.hasMotor = ch.hasMotor;
    e.hasWarranty = ch.hasWarranty.value_or(hasWarranty);
    e.id = ch.id.value_or(id);
    e.labelColor = ch.labelColor.value_or(labelColor);
    // An empty list is a given value and does replace the old months.
    if (ch.maintenanceMonths)
        e.maintenanceMonths = ch.maintenanceMonths;
    e.managerContact = ch.managerContact.value_or(managerContact);
    e.managerName = ch.managerName.value_or(managerName);
    e.model = ch.model.value_or(model);
    e.name = ch.name.value_or(name);
    if (ch.notes)
        e.notes = ch.notes;
    e.numberOfStops = ch.numberOfStops.value_or(numberOfStops);
    if (ch.offSeasonDiscountedFee)
        e.offSeasonDiscountedFee = ch.offSeasonDiscountedFee;
    if (ch.offSeasonFeePolicy)
        e.offSeasonFeePolicy = ch.offSeasonFeePolicy;
    e.ropeSize = ch.ropeSize.value_or(ropeSize);
    e.serialNumber = ch.serialNumber.value_or(serialNumber);
    e.speed = ch.speed.value_or(speed);
    e.type = ch.type.value_or(type);
    e.updatedAt = ch.updatedAt.value_or(updatedAt);
    if (ch.warrantyEnd)
        e.warrantyEnd = ch.warrantyEnd;
    return e;
}

Elevator Elevator::createDefault()
{
    Elevator e;
    e.id = QStringLiteral("default_id");
    e.brand = QStringLiteral("Unknown");
    e.model = QStringLiteral("Unknown");
    e.name = QStringLiteral("Unknown Elevator");
    // A present but empty text, which is not the same as having no location.
    e.location = QString();
    e.hasGear = false;
    e.hasMotor = true;
    const QDateTime now = FirmTime::now();
    e.contractStart = now;
    e.createdAt = now;
    e.updatedAt = now;
    // Ends at midnight on the same calendar date next year, unlike the 365 days fromJson adds:
    // created on 15 March 2024 at 10:30, it ends on 15 March 2025 at 00:00. Qt moves 29 February
    // to 28 February.
    e.contractEnd = FirmTime::wallTime(now.date().addYears(1), QTime(0, 0));
    return e;
}

// With months 4 and 10 listed, 4 gives true and 5 gives false. The month is not range checked: 13
// is false against a filled list but true when there is no list.
bool Elevator::isMaintenanceMonth(int month) const
{
    if (!maintenanceMonths)
        return true;
    // Zero overrides the other entries, so a list of 0 and 5 gives false even for month 5.
    if (maintenanceMonths->contains(0))
        return false;
    // An empty list counts as every month here, while calculateFeeForMonth treats it as having no
    // listed month and applies the off-season policy.
    if (maintenanceMonths->isEmpty())
        return true;
    return maintenanceMonths->contains(month);
}

// Example with a monthly fee of 500, a discounted fee of 200 and months 4 and 10: April costs 500;
// May costs 200 under "discount", 0 under "none" and 500 under "full" or no policy.
double Elevator::calculateFeeForMonth(int month) const
{
    // Without a list there is no off-season, so the policy is not consulted.
    if (!maintenanceMonths)
        return monthlyMaintenanceFee;
    // A missing policy becomes an empty text that matches none of the names below, so it takes the
    // last return of whichever branch applies.
    const QString policy = offSeasonFeePolicy.value_or(QString());
    const double discounted = offSeasonDiscountedFee.value_or(0);
    // For an elevator with no maintenance at all, the unnamed case costs 0. For an ordinary
    // off-season month further down, the unnamed case costs the full fee. Keep the two branches
    // separate for that reason.
    if (maintenanceMonths->contains(0)) {
        if (policy == QLatin1String("full"))
            return monthlyMaintenanceFee;
        if (policy == QLatin1String("discount"))
            return discounted;
        return 0;
    }
    if (maintenanceMonths->contains(month))
        return monthlyMaintenanceFee;
    // a month without maintenance (an empty list has none listed)
    if (policy == QLatin1String("discount"))
        return discounted;
    if (policy == QLatin1String("none"))
        return 0;
    return monthlyMaintenanceFee;
}

namespace {
// Counts elapsed periods of 24 hours, not calendar dates: 30 days and 23 hours give 30, and 2
// hours in either direction give 0.
qint64 warrantyWholeDays(const QDateTime& from, const QDateTime& to)
{
    return from.msecsTo(to) / (24LL * 3600 * 1000); // truncated toward zero
}
} // namespace

QString Elevator::warrantyStatus(const QDateTime& now) const
{
    if (!hasWarranty || !warrantyEnd)
        return QStringLiteral("Garantisiz");
    // Has to come before the day count. A warranty that ended two hours ago truncates to 0 days
    // and would otherwise be shown as still running out.
    if (*warrantyEnd < now)
        return QStringLiteral("Garantisi Bitmiş");
    const qint64 days = warrantyWholeDays(now, *warrantyEnd);
    // The plain "under warranty" text needs at least 31 whole days; 30 days and 23 hours counts as
    // 30 and gets the countdown. On the last day the countdown shows 0.
    if (days > 30)
        return QStringLiteral("Garantili");
    return QStringLiteral("Garantisi Bitiyor (%1 gün)").arg(days);
}

// Tests the same four cases in the same order as warrantyStatus, including the 30-day limit, so
// that color and text agree. Change both together.
quint32 Elevator::warrantyColor(const QDateTime& now) const
{
    if (!hasWarranty || !warrantyEnd)
        return 0xFFF44336;
    if (*warrantyEnd < now)
        return 0xFFFF9800;
    if (warrantyWholeDays(now, *warrantyEnd) > 30)
        return 0xFF4CAF50;
    return 0xFFFFC107;
}

// The comparison is strict: at the exact end instant this is false, while warrantyStatus still
// reports 0 days left. A flag without an end date also gives false.
bool Elevator::isWarrantyActive(const QDateTime& now) const
{
    return hasWarranty && warrantyEnd && *warrantyEnd > now;
}

// In "A Blok Asansör 1" the marker starts at index 6, so the first six characters, "A Blok", are
// returned. Because the marker includes its leading space, the result has no trailing one, and a
// label that begins with "Asansör" has no block and gives an empty text.
QString Elevator::blockName() const
{
    static const QString marker = QStringLiteral(" Asansör");
    if (!rawCustomLabel)
        return {};
    const qsizetype at = rawCustomLabel->indexOf(marker);
    return at < 0 ? QString() : rawCustomLabel->left(at);
}
