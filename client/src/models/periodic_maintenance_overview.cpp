/*
 * Reads one elevator's maintenance overview from a JSON row and writes it back under the same
 * keys. Absent texts become empty and absent flags true, while dates, months and fees stay empty
 * optionals, so a sparse row still gives a usable line.
 */
#include "models/periodic_maintenance_overview.h"

#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

PeriodicMaintenanceOverview PeriodicMaintenanceOverview::fromJson(const QJsonObject& row)
{
    PeriodicMaintenanceOverview o;
    // There are three outcomes: no policy leaves the field empty, a known text gives its enum
    // value, and an unknown text falls back to full. After that fallback toJson writes the text
    // for full, so the unknown one is not kept.
    if (const auto policy = Json::optionalText(row, "off_season_fee_policy"))
        o.offSeasonFeePolicy = enumFromWire<OffSeasonFeePolicy>(*policy).value_or(OffSeasonFeePolicy::full);
    o.elevatorId = Json::textOr(row, "elevator_id", QString());
    o.elevatorName = Json::textOr(row, "elevator_name", QString());
    o.buildingName = Json::textOr(row, "building_name", QString());
    o.lastMaintenanceDate = Json::optionalIsoDateTime(row, "last_maintenance_date");
    o.nextGenerationDate = Json::optionalIsoDateTime(row, "next_generation_date");
    if (const auto month = Json::optionalInteger(row, "last_completed_month"))
        o.lastCompletedMonth = int(*month);
    if (const auto year = Json::optionalInteger(row, "last_completed_year"))
        o.lastCompletedYear = int(*year);
    // A row that leaves this flag out counts as due, and below as active, so a gap does not hide
    // an elevator.
    o.maintenanceRequired = Json::flagOr(row, "maintenance_required", true);
    o.isActive = Json::flagOr(row, "is_active", true);
    o.maintenanceMonths = JsonRead::optionalIntList(row, "maintenance_months");
    o.offSeasonDiscountedFee = JsonRead::optionalNumber(row, "off_season_discounted_fee");
    return o;
}

QJsonObject PeriodicMaintenanceOverview::toJson() const
{
    // A conditional needs one type for both branches, hence the QJsonValue wrappers. An empty but
    // present month list still takes the array branch; only an absent one becomes null.
    return QJsonObject{
        {QStringLiteral("elevator_id"), elevatorId},
        {QStringLiteral("elevator_name"), elevatorName},
        {QStringLiteral("building_name"), buildingName},
        {QStringLiteral("last_maintenance_date"), Json::orNull(lastMaintenanceDate)},
        {QStringLiteral("next_generation_date"), Json::orNull(nextGenerationDate)},
        {QStringLiteral("last_completed_month"), Json::orNull(lastCompletedMonth)},
        {QStringLiteral("last_completed_year"), Json::orNull(lastCompletedYear)},
        {QStringLiteral("maintenance_required"), maintenanceRequired},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("maintenance_months"),
         maintenanceMonths ? QJsonValue(Json::array(*maintenanceMonths)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("off_season_fee_policy"),
         offSeasonFeePolicy ? QJsonValue(toWire(*offSeasonFeePolicy)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("off_season_discounted_fee"), Json::orNull(offSeasonDiscountedFee)},
    };
}
