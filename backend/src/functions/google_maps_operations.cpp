#include "functions/all_functions.h"
#include "functions/function_support.h"

#include <QUrl>

#include <cmath>

namespace backend::functions {

namespace maps_ops {

// The limit when the firm has set none.
constexpr int kDefaultMaxDistance = 1000;

double coordinate(const QJsonObject& body, const char* key, double bound)
{
    const std::optional<double> value = optionalNumber(body, key);
    if (!value || !std::isfinite(*value) || std::abs(*value) > bound)
        refuse(QStringLiteral("%1 must be a coordinate").arg(QLatin1String(key)));
    return *value;
}

// Great-circle distance in metres on a sphere of the earth's mean radius.
double distanceMeters(double lat1, double lng1, double lat2, double lng2)
{
    constexpr double kRadius = 6371008.8;
    constexpr double kRad = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * kRad;
    const double dLng = (lng2 - lng1) * kRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 2 * kRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// The firm's limit; a client may ask for a tighter one, never a wider one.
int allowedDistance(FunctionCall& call, std::optional<qint64> asked)
{
    const QJsonValue stored = jsonAsService(
        call, "SELECT value FROM public.system_configurations WHERE key = 'qr_location_max_distance_meters'");
    int limit = kDefaultMaxDistance;
    if (stored.isDouble())
        limit = int(std::lround(stored.toDouble()));
    else if (stored.isString() && stored.toString().toInt() > 0)
        limit = stored.toString().toInt();
    if (asked && *asked > 0 && *asked < limit)
        limit = int(*asked);
    return limit;
}

// validate_location: the device's distance from the elevator's building,
// recorded in the name of the token's user (a userId in the body is ignored).
QJsonObject validateLocation(FunctionCall& call)
{
    if (!call.identity.isUser())
        refuse(QStringLiteral("Konum doğrulaması oturum açmış bir kullanıcı adına yapılır"));
    const QJsonObject& body = call.body;
    const QString elevatorId = requiredText(body, "elevatorId");
    const double deviceLat = coordinate(body, "deviceLatitude", 90);
    const double deviceLng = coordinate(body, "deviceLongitude", 180);
    const int limit = allowedDistance(call, optionalWhole(body, "maxDistanceMeters"));
    const QJsonValue row = jsonAsService(call,
                                         "SELECT jsonb_build_object('building_id', b.id, 'latitude', b.latitude, "
                                         "'longitude', b.longitude) FROM public.elevators e "
                                         "LEFT JOIN public.buildings b ON b.id = e.building_id WHERE e.id = $1",
                                         {textParam(elevatorId)});
    if (!row.isObject())
        refuse(QStringLiteral("Asansör bulunamadı"));
    const QJsonObject building = row.toObject();
    const QJsonValue lat = building.value("latitude");
    const QJsonValue lng = building.value("longitude");
    if (!lat.isDouble() || !lng.isDouble())
        refuse(QStringLiteral("Binanın konum bilgisi bulunmuyor"));
    const int distance = int(std::lround(distanceMeters(deviceLat, deviceLng, lat.toDouble(), lng.toDouble())));
    const bool valid = distance <= limit;
    jsonAsService(call,
                  "INSERT INTO public.qr_location_events (user_id, elevator_id, building_id, device_latitude, "
                  "device_longitude, building_latitude, building_longitude, distance_meters, max_distance_meters, "
                  "is_valid) VALUES ($1::uuid, $2, $3::uuid, $4::float8, $5::float8, $6::float8, $7::float8, "
                  "$8::integer, $9::integer, $10::boolean)",
                  {actorParam(call), textParam(elevatorId), textParam(building.value("building_id").toString()),
                   QByteArray::number(deviceLat, 'g', 17), QByteArray::number(deviceLng, 'g', 17),
                   QByteArray::number(lat.toDouble(), 'g', 17), QByteArray::number(lng.toDouble(), 'g', 17),
                   QByteArray::number(distance), QByteArray::number(limit), valid ? "true" : "false"});
    return success({{"isValid", valid},
                    {"distance", distance},
                    {"maxDistanceMeters", limit},
                    {"buildingCoordinates", QJsonObject{{"latitude", lat}, {"longitude", lng}}}});
}

// get_navigation_url: route links to an address.
QJsonObject navigationUrl(FunctionCall& call)
{
    const QString address = requiredText(call.body, "address").trimmed();
    const QString city = optionalText(call.body, "city").value_or(QString()).trimmed();
    const QString country = optionalText(call.body, "country").value_or(QStringLiteral("Türkiye")).trimmed();
    QStringList parts{address};
    if (!city.isEmpty())
        parts.append(city);
    if (!country.isEmpty())
        parts.append(country);
    const QString query = QString::fromLatin1(QUrl::toPercentEncoding(parts.join(QStringLiteral(", "))));
    return success({{"urls", QJsonObject{
                                 {"web", "https://www.google.com/maps/search/?api=1&query=" + query},
                                 {"android", "geo:0,0?q=" + query},
                                 {"ios", "maps://?q=" + query},
                                 {"universal", "https://maps.google.com/?q=" + query},
                             }}});
}

} // namespace maps_ops

// google-maps-operations: the body names its step in "operation".
void registerGoogleMapsOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("google-maps-operations"));
    // the check is the scan's proof of presence: field staff only, in their own name
    function.action(QStringLiteral("validate_location"), makeAction(maps_ops::validateLocation, kStaff));
    Action links = makeAction(maps_ops::navigationUrl);
    links.requiresUser = false;
    function.action(QStringLiteral("get_navigation_url"), links);
    registry.add(std::move(function));
}

} // namespace backend::functions
