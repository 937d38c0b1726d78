#include "models/building.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

#include <QJsonArray>

namespace {

using BuildingKeys = std::initializer_list<const char*>;

std::optional<QString> buildingText(const QJsonObject& row, BuildingKeys keys)
{
    return Json::text(Json::pick(row, keys));
}

// Whole numbers: an integer, or a text holding one; a real is 0.
int buildingInt(const QJsonObject& row, BuildingKeys keys)
{
    const QJsonValue v = Json::pick(row, keys);
    if (Json::isInteger(v))
        return int(v.toInteger());
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().toInt(&ok);
        if (ok)
            return n;
    }
    return 0;
}

std::optional<double> buildingReal(const QJsonObject& row, BuildingKeys keys)
{
    const auto text = buildingText(row, keys);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double d = text->trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// A date that does not parse reads as now instead of failing the row.
std::optional<QDateTime> buildingDate(const QJsonObject& row, BuildingKeys keys)
{
    const auto text = buildingText(row, keys);
    if (!text)
        return std::nullopt;
    return DateTimeUtils::parseIso(*text).value_or(FirmTime::now());
}

std::optional<bool> buildingFlag(const QJsonObject& row, BuildingKeys keys)
{
    const QJsonValue v = Json::pick(row, keys);
    if (v.isUndefined())
        return std::nullopt;
    if (v.isBool())
        return v.toBool();
    if (v.isString())
        return v.toString().toLower() == QLatin1String("true") || v.toString() == QLatin1String("1");
    return Json::isInteger(v) && v.toInteger() == 1;
}

// Form placeholders are no values: the unknown-number marker and the caption.
std::optional<QString> buildingTaxText(const QJsonObject& row, BuildingKeys keys, const QString& placeholder)
{
    const auto text = buildingText(row, keys);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty() || trimmed == placeholder)
        return std::nullopt;
    return trimmed;
}

QString buildingNonEmptyOr(const std::optional<QString>& text, const QString& fallback)
{
    return text && !text->isEmpty() ? *text : fallback;
}

} // namespace

Building Building::fromJson(const QJsonObject& row)
{
    Building b;
    b.id = buildingText(row, {"id"}).value_or(QString());
    b.name = buildingText(row, {"name"}).value_or(QString());
    b.address = buildingText(row, {"address"}).value_or(QString());
    b.district = buildingText(row, {"district"}).value_or(QString());
    b.province = buildingText(row, {"province"}).value_or(QString());
    b.numberOfFloors = buildingInt(row, {"numberOfFloors", "number_of_floors"});
    b.numberOfBlocks = buildingInt(row, {"numberOfBlocks", "number_of_blocks"});
    if (const auto type = buildingText(row, {"type"}))
        b.type = buildingTypeFromText(*type);

    const QJsonValue ids = Json::pick(row, {"elevatorIds", "elevator_ids"});
    if (ids.isArray())
        for (const QJsonValue& id : ids.toArray())
            b.elevatorIds.append(Json::text(id, QString()));

    if (const auto manager = Json::optionalObject(row, "manager"))
        b.manager = Customer::fromJson(*manager);
    b.primaryTechnicianId = buildingText(row, {"primaryTechnicianId", "primary_technician_id"}).value_or(QString());
    b.technician = Json::optionalObject(row, "technician");

    const QDateTime now = FirmTime::now();
    b.createdAt = buildingDate(row, {"createdAt", "created_at"}).value_or(now);
    b.updatedAt = buildingDate(row, {"updatedAt", "updated_at"}).value_or(now);
    b.latitude = buildingReal(row, {"latitude"});
    b.longitude = buildingReal(row, {"longitude"});
    b.geocodedAt = buildingDate(row, {"geocoded_at", "geocodedAt"});
    b.geocodingSource = buildingText(row, {"geocoding_source", "geocodingSource"});
    b.geocodingConfidence = buildingReal(row, {"geocoding_confidence", "geocodingConfidence"});
    b.formattedAddress = buildingText(row, {"formatted_address", "formattedAddress"});
    b.isConfirmed = buildingFlag(row, {"isConfirmed", "is_confirmed"});
    b.isActive = buildingFlag(row, {"isActive", "is_active"}).value_or(true);
    b.status = buildingNonEmptyOr(buildingText(row, {"status"}), b.status);
    b.deactivationDate = buildingDate(row, {"deactivationDate", "deactivation_date"});
    b.deactivationReason = buildingText(row, {"deactivationReason", "deactivation_reason"}).value_or(QString());
    b.maintenanceNumber = buildingNonEmptyOr(buildingText(row, {"maintenanceNumber", "maintenance_number"}), b.maintenanceNumber);
    b.lastCoordinateUpdate = buildingDate(row, {"last_coordinate_update", "lastCoordinateUpdate"});
    b.coordinateUpdateCount = buildingInt(row, {"coordinate_update_count", "coordinateUpdateCount"});
    b.taxNumber = buildingTaxText(row, {"taxNumber", "tax_number"}, QStringLiteral("9123"));
    b.taxOffice = buildingTaxText(row, {"taxOffice", "tax_office"}, QStringLiteral("Vergi Dairesi"));
    return b;
}

QJsonObject Building::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("address"), address},
        {QStringLiteral("district"), district},
        {QStringLiteral("province"), province},
        {QStringLiteral("numberOfFloors"), numberOfFloors},
        {QStringLiteral("numberOfBlocks"), numberOfBlocks},
        {QStringLiteral("type"), enumTextForm(type)},
        {QStringLiteral("elevatorIds"), Json::array(elevatorIds)},
        {QStringLiteral("manager"), manager ? QJsonValue(manager->toJson()) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("primaryTechnicianId"), primaryTechnicianId},
        {QStringLiteral("createdAt"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updatedAt"), DateTimeUtils::toIso(updatedAt)},
        {QStringLiteral("latitude"), Json::orNull(latitude)},
        {QStringLiteral("longitude"), Json::orNull(longitude)},
        {QStringLiteral("geocoded_at"), Json::orNull(geocodedAt)},
        {QStringLiteral("geocoding_source"), Json::orNull(geocodingSource)},
        {QStringLiteral("geocoding_confidence"), Json::orNull(geocodingConfidence)},
        {QStringLiteral("formatted_address"), Json::orNull(formattedAddress)},
        {QStringLiteral("is_confirmed"), Json::orNull(isConfirmed)},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("status"), status},
        {QStringLiteral("deactivation_date"), Json::orNull(deactivationDate)},
        {QStringLiteral("deactivation_reason"), deactivationReason},
        {QStringLiteral("maintenanceNumber"), maintenanceNumber},
        {QStringLiteral("last_coordinate_update"), Json::orNull(lastCoordinateUpdate)},
        {QStringLiteral("coordinate_update_count"), coordinateUpdateCount},
        {QStringLiteral("tax_number"), Json::orNull(taxNumber)},
        {QStringLiteral("tax_office"), Json::orNull(taxOffice)},
    };
}

Building Building::copyWith(const Changes& ch) const
{
    Building b = *this;
    b.address = ch.address.value_or(address);
    b.district = ch.district.value_or(district);
    if (ch.geocodedAt)
        b.geocodedAt = ch.geocodedAt;
    b.isActive = ch.isActive.value_or(isActive);
    if (ch.isConfirmed)
        b.isConfirmed = ch.isConfirmed;
    b.maintenanceNumber = ch.maintenanceNumber.value_or(maintenanceNumber);
    b.name = ch.name.value_or(name);
    b.province = ch.province.value_or(province);
    if (ch.taxNumber)
        b.taxNumber = ch.taxNumber;
    b.type = ch.type.value_or(type);
    b.updatedAt = ch.updatedAt.value_or(updatedAt);
    return b;
}

bool Building::canUpdateCoordinates(const QDateTime& now) const
{
    if (isConfirmed != true || !lastCoordinateUpdate)
        return true;
    const qint64 days = lastCoordinateUpdate->msecsTo(now) / (24 * 3600 * 1000);
    return double(days) / 30.44 >= 6.0;
}

QString Building::toString() const
{
    return QStringLiteral("Building(id: %1, name: %2, type: %3)").arg(id, name, enumTextForm(type));
}
