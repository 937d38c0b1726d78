#include "functions/all_functions.h"
#include "functions/function_support.h"

#include <cmath>

namespace backend::functions {

namespace technician_location_ops {

std::optional<double> measure(const QJsonObject& body, const char* key)
{
    const std::optional<double> value = optionalNumber(body, key);
    if (value && !std::isfinite(*value))
        refuse(QStringLiteral("%1 must be a number").arg(QLatin1String(key)));
    return value;
}

PgParam numberText(const std::optional<double>& value)
{
    return value ? PgParam(QByteArray::number(*value, 'g', 17)) : PgParam();
}

// updateLocation: the body holds the values beside the action; the position is
// the token's technician's, one row each, replaced by every upload.
QJsonObject updateLocation(FunctionCall& call)
{
    if (!call.identity.isUser())
        refuse(QStringLiteral("Konum bir teknisyen adına kaydedilir"));
    const QJsonObject& body = call.body;
    const std::optional<double> lat = measure(body, "latitude");
    const std::optional<double> lng = measure(body, "longitude");
    if (!lat || std::abs(*lat) > 90 || !lng || std::abs(*lng) > 180)
        refuse(QStringLiteral("latitude and longitude must be a position"));
    const std::optional<double> accuracy = measure(body, "accuracy");
    if (accuracy && *accuracy < 0)
        refuse(QStringLiteral("accuracy must be at least 0"));
    // a service step (SERVICE_RIGHTS.md): the position is replaced in place, and a
    // technician reads no position through the table, his own neither
    jsonAsService(call,
                  "INSERT INTO public.technician_locations (technician_id, latitude, longitude, accuracy, heading, "
                  "speed, \"timestamp\", updated_at) VALUES ($1::uuid, $2::float8, $3::float8, $4::float8, "
                  "$5::float8, $6::float8, now(), now()) ON CONFLICT (technician_id) DO UPDATE SET "
                  "latitude = EXCLUDED.latitude, longitude = EXCLUDED.longitude, accuracy = EXCLUDED.accuracy, "
                  "heading = EXCLUDED.heading, speed = EXCLUDED.speed, \"timestamp\" = now(), updated_at = now()",
                  {actorParam(call), numberText(lat), numberText(lng), numberText(accuracy),
                   numberText(measure(body, "heading")), numberText(measure(body, "speed"))});
    return success();
}

} // namespace technician_location_ops

void registerTechnicianLocationOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("technician-location-operations"));
    // as the table's row rule: technicians store their own position
    function.action(QStringLiteral("updateLocation"),
                    makeAction(technician_location_ops::updateLocation, {QStringLiteral("technician")}));
    registry.add(std::move(function));
}

} // namespace backend::functions
