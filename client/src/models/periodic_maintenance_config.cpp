/*
 * Builds maintenance configs, either new ones or from a stored row, and writes them back as JSON.
 * Both paths end in the constructor that takes Options, which is where missing ids and times get
 * their defaults.
 */
#include "models/periodic_maintenance_config.h"

#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/uuid.h"

PeriodicMaintenanceConfig::PeriodicMaintenanceConfig(QString elevatorId, bool isActive)
    : PeriodicMaintenanceConfig(std::move(elevatorId), isActive, Options{})
{
}

// An empty option is replaced by a fresh value. The clock is read separately for the two times, so
// createdAt and updatedAt of a new config need not be exactly equal.
PeriodicMaintenanceConfig::PeriodicMaintenanceConfig(QString elevatorId, bool isActive, Options o)
    : id(o.id.value_or(Uuid::v4()))
    , elevatorId(std::move(elevatorId))
    , isActive(isActive)
    , lastCompletedMonth(o.lastCompletedMonth)
    , lastCompletedYear(o.lastCompletedYear)
    , createdAt(o.createdAt.value_or(FirmTime::now()))
    , updatedAt(o.updatedAt.value_or(FirmTime::now()))
{
}

PeriodicMaintenanceConfig PeriodicMaintenanceConfig::fromJson(const QJsonObject& row)
{
    // Taken raw because a missing key gives an undefined value, which fails isBool just as a text
    // or number does.
    const QJsonValue active = row.value(QLatin1String("is_active"));
    if (!active.isBool())
        Json::wrongKind("is_active", "a boolean", active);
    Options o;
    // A row without an id gets a random one, so reading the same row twice gives two different
    // ids.
    o.id = Json::optionalText(row, "id");
    if (const auto month = Json::optionalInteger(row, "last_completed_month"))
        o.lastCompletedMonth = int(*month);
    if (const auto year = Json::optionalInteger(row, "last_completed_year"))
        o.lastCompletedYear = int(*year);
    o.createdAt = Json::optionalIsoDateTime(row, "created_at");
    o.updatedAt = Json::optionalIsoDateTime(row, "updated_at");
    return PeriodicMaintenanceConfig(Json::requireText(row, "elevator_id"), active.toBool(true), std::move(o));
}

QJsonObject PeriodicMaintenanceConfig::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("elevator_id"), elevatorId},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("last_completed_month"), Json::orNull(lastCompletedMonth)},
        {QStringLiteral("last_completed_year"), Json::orNull(lastCompletedYear)},
        {QStringLiteral("created_at"), Json::orNull(std::optional<QDateTime>(createdAt))},
        {QStringLiteral("updated_at"), Json::orNull(std::optional<QDateTime>(updatedAt))},
    };
}
