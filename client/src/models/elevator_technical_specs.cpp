/*
 * Reads, writes, copies, checks and compares the technical data of one elevator. fromJson accepts
 * two spellings for many keys and fills gaps with defaults, while toJson writes snake_case only,
 * which fromJson can read back. copyWith lays a set of optional changes over an existing value and
 * renews its update time. operator== and qHash go through the same fields and both leave out the
 * time stamps, so a new field that counts for equality belongs in both, as well as in the two JSON
 * methods.
 */
#include "models/elevator_technical_specs.h"

#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/uuid.h"

#include <QHashFunctions>

namespace {

// Looks up which of the two spellings the map uses, then reads that key; the fallback is passed on
// for maps that give no flag.
bool technicalSpecsFlag(const QJsonObject& map, const char* camel, const char* snake, bool fallback)
{
    return Json::flagOr(map, JsonRead::firstKey(map, {camel, snake}), fallback);
}

QString technicalSpecsText(const QJsonObject& map, const char* camel, const char* snake)
{
    return Json::textOr(map, JsonRead::firstKey(map, {camel, snake}), QString());
}

} // namespace

ElevatorTechnicalSpecs ElevatorTechnicalSpecs::fromJson(const QJsonObject& map)
{
    ElevatorTechnicalSpecs s;
    // A map without an id gets a fresh one, so reading the same map twice then gives two values
    // that operator== calls different.
    s.id = Json::optionalText(map, "id").value_or(Uuid::v4());
    s.serialNumber = technicalSpecsText(map, "serialNumber", "serial_number");
    s.blockName = technicalSpecsText(map, "blockName", "block_name");
    s.brand = Json::textOr(map, "brand", QString());
    s.model = Json::textOr(map, "model", QString());
    const QJsonValue type = map.value(QLatin1String("type"));
    // A missing type, or one that is not a text, becomes passenger, the default of the struct.
    s.type = type.isString() ? elevatorTypeFromName(type.toString()) : ElevatorType::passenger;
    s.capacity = int(JsonRead::looseInt(map.value(QLatin1String("capacity"))));
    s.speed = JsonRead::looseReal(map.value(QLatin1String("speed")));
    s.numberOfStops = int(JsonRead::looseInt(Json::pick(map, {"numberOfStops", "number_of_stops"})));

    // the form writes the rope size as a text; stored maps may hold a number
    if (Json::given(map, "ropeSize"))
        s.ropeSize = Json::requireText(map, "ropeSize");
    else
        s.ropeSize = Json::text(map.value(QLatin1String("rope_size")), QString());

    s.hasGear = technicalSpecsFlag(map, "hasGear", "has_gear", false);
    s.hasMotor = technicalSpecsFlag(map, "hasMotor", "has_motor", false);
    s.monthlyFee = JsonRead::looseReal(Json::pick(map, {"monthlyFee", "monthly_fee"}));
    s.hasWarranty = technicalSpecsFlag(map, "hasWarranty", "has_warranty", false);
    s.warrantyEndDate = JsonRead::looseDate(Json::pick(map, {"warrantyEndDate", "warranty_end_date"}));
    // The one flag that falls back to true, matching the default in the struct; an elevator is
    // left out of maintenance only when the map says so.
    s.includeInMaintenance = technicalSpecsFlag(map, "includeInMaintenance", "include_in_maintenance", true);
    s.includeVat = technicalSpecsFlag(map, "includeVat", "include_vat", false);
    // The clock is read once, so a map with neither stamp gets the same time in both.
    const QDateTime now = FirmTime::now();
    s.createdAt = JsonRead::looseDate(map.value(QLatin1String("created_at"))).value_or(now);
    s.updatedAt = JsonRead::looseDate(map.value(QLatin1String("updated_at"))).value_or(now);
    return s;
}

QJsonObject ElevatorTechnicalSpecs::toJson() const
{
    QJsonObject map;
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("serial_number"), serialNumber);
    map.insert(QStringLiteral("block_name"), blockName);
    map.insert(QStringLiteral("brand"), brand);
    map.insert(QStringLiteral("model"), model);
    // Stored by name, the form that fromJson hands to elevatorTypeFromName.
    map.insert(QStringLiteral("type"), enumName(type));
    map.insert(QStringLiteral("capacity"), capacity);
    map.insert(QStringLiteral("speed"), speed);
    map.insert(QStringLiteral("number_of_stops"), numberOfStops);
    map.insert(QStringLiteral("rope_size"), ropeSize);
    map.insert(QStringLiteral("has_gear"), hasGear);
    map.insert(QStringLiteral("has_motor"), hasMotor);
    map.insert(QStringLiteral("monthly_fee"), monthlyFee);
    map.insert(QStringLiteral("has_warranty"), hasWarranty);
    // The key is written even when there is no warranty date.
    map.insert(QStringLiteral("warranty_end_date"), Json::orNull(warrantyEndDate));
    map.insert(QStringLiteral("include_in_maintenance"), includeInMaintenance);
    map.insert(QStringLiteral("include_vat"), includeVat);
    map.insert(QStringLiteral("created_at"), Json::orNull(std::optional<QDateTime>(createdAt)));
    map.insert(QStringLiteral("updated_at"), Json::orNull(std::optional<QDateTime>(updatedAt)));
    return map;
}

// Serial number and rope size stay empty and capacity, speed and stops stay 0, so isValid() is
// false until these are filled in.
ElevatorTechnicalSpecs ElevatorTechnicalSpecs::create(const QString& blockName)
{
    ElevatorTechnicalSpecs s;
    s.id = Uuid::v4();
    s.blockName = blockName;
    s.brand = QStringLiteral("DORMIKAN");
    s.model = QStringLiteral("QORIN");
    s.createdAt = FirmTime::now();
    // Copied rather than read from the clock again, so that a new specification has two equal
    // stamps.
    s.updatedAt = s.createdAt;
    return s;
}

// Starts from a full copy, so the fields that Changes does not offer carry over; an unset optional
// keeps the present value, while a set one wins even if it is 0, false or an empty text.
ElevatorTechnicalSpecs ElevatorTechnicalSpecs::copyWith(const Changes& c) const
{
    ElevatorTechnicalSpecs s = *this;
    s.serialNumber = c.serialNumber.value_or(serialNumber);
    s.brand = c.brand.value_or(brand);
    s.capacity = c.capacity.value_or(capacity);
    s.hasGear = c.hasGear.value_or(hasGear);
    s.hasMotor = c.hasMotor.value_or(hasMotor);
    s.hasWarranty = c.hasWarranty.value_or(hasWarranty);
    s.includeInMaintenance = c.includeInMaintenance.value_or(includeInMaintenance);
    s.includeVat = c.includeVat.value_or(includeVat);
    s.model = c.model.value_or(model);
    s.monthlyFee = c.monthlyFee.value_or(monthlyFee);
    s.numberOfStops = c.numberOfStops.value_or(numberOfStops);
    s.ropeSize = c.ropeSize.value_or(ropeSize);
    s.speed = c.speed.value_or(speed);
    s.type = c.type.value_or(type);
    // An unset date means no change, so this method can move the warranty end but not remove it.
    if (c.warrantyEndDate)
        s.warrantyEndDate = c.warrantyEndDate;
    s.updatedAt = FirmTime::now();
    return s;
}

bool ElevatorTechnicalSpecs::isValid() const
{
    // A fee of 0 is accepted, but capacity, speed and stops must be above 0. The warranty fields
    // are not looked at, so a warranty without an end date passes.
    return !serialNumber.isEmpty() && !blockName.isEmpty() && !brand.isEmpty() && !model.isEmpty() &&
           !ropeSize.isEmpty() && capacity > 0 && speed > 0 && numberOfStops > 0 && monthlyFee >= 0;
}

QString ElevatorTechnicalSpecs::displayName() const
{
    return blockName + QStringLiteral(" - ") + DisplayUtils::getDisplayValue(serialNumber);
}

QString ElevatorTechnicalSpecs::toString() const
{
    return QStringLiteral("ElevatorTechnicalSpecs(") + displayName() + QStringLiteral(": ") + brand +
           QLatin1Char(' ') + model + QStringLiteral(", ") + DisplayUtils::realText(monthlyFee) +
           QStringLiteral(" TL/ay)");
}

bool ElevatorTechnicalSpecs::operator==(const ElevatorTechnicalSpecs& o) const
{
    // Speed and fee are compared exactly, without a tolerance. Two missing warranty dates count as
    // equal, a missing and a set one do not.
    return id == o.id && serialNumber == o.serialNumber && blockName == o.blockName && brand == o.brand &&
           model == o.model && type == o.type && capacity == o.capacity && speed == o.speed &&
           numberOfStops == o.numberOfStops && ropeSize == o.ropeSize && hasGear == o.hasGear &&
           hasMotor == o.hasMotor && monthlyFee == o.monthlyFee && hasWarranty == o.hasWarranty &&
           warrantyEndDate == o.warrantyEndDate && includeInMaintenance == o.includeInMaintenance &&
           includeVat == o.includeVat;
}

// Values that are equal under operator== must get the same hash, or lookups in a QHash or QSet
// miss them. Each step feeds the seed of the one before, so the order of the fields shapes the
// result.
size_t qHash(const ElevatorTechnicalSpecs& s, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, s.id);
    seed = combine(seed, s.serialNumber);
    seed = combine(seed, s.blockName);
    seed = combine(seed, s.brand);
    seed = combine(seed, s.model);
    seed = combine(seed, int(s.type));
    seed = combine(seed, s.capacity);
    seed = combine(seed, s.speed);
    seed = combine(seed, s.numberOfStops);
    seed = combine(seed, s.ropeSize);
    seed = combine(seed, s.hasGear);
    seed = combine(seed, s.hasMotor);
    seed = combine(seed, s.monthlyFee);
    seed = combine(seed, s.hasWarranty);
    // Hashes the moment in time, as QDateTime equality compares moments and not time zones. The -1
    // for no date may collide with a real date one millisecond before the epoch; that costs only a
    // comparison, since operator== tells them apart.
    seed = combine(seed, s.warrantyEndDate ? s.warrantyEndDate->toMSecsSinceEpoch() : qint64(-1));
    seed = combine(seed, s.includeInMaintenance);
    seed = combine(seed, s.includeVat);
    return seed;
}
