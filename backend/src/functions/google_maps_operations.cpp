/*
 * Serves three map operations whose arguments are read from the top level of the request body:
 * checking that a device stands near an elevator's building, finding a point for an address, and
 * building route links. Each handler first checks its arguments, and refuse() never returns, so
 * the lines after a check can rely on it. The location check and the geocoder reach the database
 * with service rights, so the roles given at registration, not the caller's row rules, decide who
 * gets answers. The geocoder shares its answers between requests through a cache table, while the
 * link builder works from the request's text alone.
 */
#include "functions/all_functions.h"
#include "functions/function_support.h"

#include <QUrl>

#include <cmath>

namespace backend::functions {

namespace maps_ops {

// The bound is inclusive: with 90, a latitude of -90 passes and 90.5 is refused, as is a missing
// value. The finiteness test is needed beside the range test because NaN compares false with
// everything and would slip past abs(value) > bound.
double coordinate(const QJsonObject& body, const char* key, double bound)
{
    const std::optional<double> value = optionalNumber(body, key);
    if (!value || !std::isfinite(*value) || std::abs(*value) > bound)
        refuse(QStringLiteral("%1 must be a coordinate").arg(QLatin1String(key)));
    return *value;
}

// validate_location: the device's distance from the elevator's building,
// recorded in the name of the token's user (a userId in the body is ignored).
QJsonObject validateLocation(FunctionCall& call)
{
    // The event row takes its user_id from actorParam, which has no id for the service key, so
    // such a call stops here before anything is read or stored.
    if (!call.identity.isUser())
        refuse(QStringLiteral("Konum doğrulaması oturum açmış bir kullanıcı adına yapılır"));
    const QJsonObject& body = call.body;
    const QString elevatorId = requiredText(body, "elevatorId");
    const double deviceLat = coordinate(body, "deviceLatitude", 90);
    const double deviceLng = coordinate(body, "deviceLongitude", 180);
    // The client's figure can only tighten the firm's limit: with a firm limit of 1000, asking for
    // 200 gives 200 and asking for 5000 leaves 1000.
    const int limit = firmLocationLimit(call, optionalWhole(body, "maxDistanceMeters"));
    // The LEFT JOIN keeps an elevator that has no building: its row comes back with null fields
    // and ends in the refusal about the missing location, while an unknown elevator yields no row
    // and gets the "not found" one.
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
    // Rounded to whole metres before the comparison, so the stored distance and the verdict agree:
    // at a limit of 1000, 1000.4 m counts as 1000 and passes, 1000.5 m becomes 1001 and fails.
    const int distance = int(std::lround(greatCircleMeters(deviceLat, deviceLng, lat.toDouble(), lng.toDouble())));
    const bool valid = distance <= limit;
    // Failed checks are recorded as well as passed ones, each with the limit applied at the time;
    // requests refused above leave no event. The statement yields no row, so its result is
    // ignored. Seventeen significant digits carry a double through text without loss.
    jsonAsService(call,
                  "INSERT INTO public.qr_location_events (user_id, elevator_id, building_id, device_latitude, "
                  "device_longitude, building_latitude, building_longitude, distance_meters, max_distance_meters, "
                  "is_valid) VALUES ($1::uuid, $2, $3::uuid, $4::float8, $5::float8, $6::float8, $7::float8, "
                  "$8::integer, $9::integer, $10::boolean)",
                  {actorParam(call), textParam(elevatorId), textParam(building.value("building_id").toString()),
                   QByteArray::number(deviceLat, 'g', 17), QByteArray::number(deviceLng, 'g', 17),
                   QByteArray::number(lat.toDouble(), 'g', 17), QByteArray::number(lng.toDouble(), 'g', 17),
                   QByteArray::number(distance), QByteArray::number(limit), valid ? "true" : "false"});
    // success says only that the check was carried out; a device too far away also gets it, with
    // isValid false.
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
    // The joined text is encoded as a whole, so a & or # in an address cannot end the query
    // parameter: "Cadde 5, Ankara" becomes "Cadde%205%2C%20Ankara". The encoded form is pure
    // ASCII, which makes the Latin-1 conversion lossless.
    const QString query = QString::fromLatin1(QUrl::toPercentEncoding(parts.join(QStringLiteral(", "))));
    return success({{"urls", QJsonObject{
                                 {"web", "https://www.google.com/maps/search/?api=1&query=" + query},
                                 {"android", "geo:0,0?q=" + query},
                                 {"ios", "maps://?q=" + query},
                                 {"universal", "https://maps.google.com/?q=" + query},
                             }}});
}

// geocode: a point for an address, judged from the firm's own buildings
// whose places are known: the same address in the same province first, then
// the middle of the district, then of the province, then the seat of the
// province. Nothing is fetched from outside. Answers are kept in the
// geocoding cache by the folded address; forceRefresh asks again. The reply
// carries the point both at its top level and in `data`.
QJsonObject geocode(FunctionCall& call)
{
    const QString address = optionalText(call.body, "address").value_or(QString()).trimmed();
    const QString city = optionalText(call.body, "city").value_or(QString()).trimmed();
    const QString state = optionalText(call.body, "state").value_or(QString()).trimmed();
    const QString country = optionalText(call.body, "country").value_or(QStringLiteral("Turkey")).trimmed();
    const bool forceRefresh = call.body.value("forceRefresh").toBool(false);
    // The country does not count as an address here: it has a default, and none of the search
    // tiers below uses it.
    if (address.isEmpty() && city.isEmpty() && state.isEmpty())
        refuse(QStringLiteral("Adres bilgisi eksik"));
    // Empty parts keep their place, so before folding a city alone gives "|Ankara||Turkey" and a
    // state alone "||Ankara|Turkey". Lookup and insert must both pass this key through fold_place,
    // or stored answers would not be found again.
    const QString key = QStringList{address, city, state, country}.join(QLatin1Char('|'));
    QJsonValue found;
    if (!forceRefresh)
        found = jsonAsService(call,
                              "SELECT jsonb_build_object('latitude', latitude, 'longitude', longitude, 'confidence', "
                              "confidence, 'formatted_address', formatted_address, 'source', 'cache') "
                              "FROM public.geocoding_cache WHERE query_key = internal.fold_place($1) "
                              "AND latitude IS NOT NULL AND longitude IS NOT NULL",
                              {textParam(key)});
    // Reached on a cache miss or a forced refresh. An average without GROUP BY yields a row even
    // when nothing matches, hence the n > 0 filter; the lowest tier left wins. An unknown address
    // in a district with three known buildings gets their mean point at confidence 0.5. The
    // formatted address is built from the request, not from the matched buildings: "Cadde 5,
    // Çankaya/Ankara, Turkey".
    if (!found.isObject()) {
        // $1 address, $2 district or city, $3 province; blank texts match nothing.
        found = jsonAsService(
            call,
            "WITH known AS (SELECT b.latitude, b.longitude, b.address, b.district, b.city, b.province "
            "FROM public.buildings b WHERE b.latitude IS NOT NULL AND b.longitude IS NOT NULL), "
            "tiers AS ("
            " SELECT 1 AS tier, 0.9::float8 AS confidence, avg(latitude) AS lat, avg(longitude) AS lng, count(*) AS n "
            "  FROM known WHERE $1 <> '' AND internal.fold_place(address) = internal.fold_place($1) "
            "   AND ($3 = '' OR internal.fold_place(province) = internal.fold_place($3)) "
            " UNION ALL SELECT 2, 0.5, avg(latitude), avg(longitude), count(*) FROM known "
            "  WHERE $2 <> '' AND $3 <> '' AND internal.fold_place(coalesce(district, city)) = internal.fold_place($2) "
            "   AND internal.fold_place(province) = internal.fold_place($3) "
            " UNION ALL SELECT 3, 0.3, avg(latitude), avg(longitude), count(*) FROM known "
            "  WHERE $3 <> '' AND internal.fold_place(province) = internal.fold_place($3) "
            " UNION ALL SELECT 4, 0.2, avg(latitude), avg(longitude), count(*) FROM internal.province_centres "
            "  WHERE $3 <> '' AND internal.fold_place(province) = internal.fold_place($3)) "
            "SELECT jsonb_build_object('latitude', lat, 'longitude', lng, 'confidence', confidence, "
            "'formatted_address', concat_ws(', ', nullif($1, ''), nullif(concat_ws('/', nullif($2, ''), "
            "nullif($3, '')), ''), nullif($4, '')), 'source', 'local') FROM tiers "
            "WHERE n > 0 ORDER BY tier LIMIT 1",
            {textParam(address), textParam(city), textParam(state), textParam(country)});
        // Only a hit is cached; an address without a point is searched again each time, so a
        // building added later can answer it.
        if (found.isObject()) {
            const QJsonObject p = found.toObject();
            // The upsert lets a forced refresh replace the point under the same key instead of
            // failing on the existing row.
            jsonAsService(call,
                          "INSERT INTO public.geocoding_cache (query_key, address, city, state, country, latitude, "
                          "longitude, formatted_address, confidence, source) VALUES (internal.fold_place($1), $2, $3, "
                          "$4, $5, $6::float8, $7::float8, $8, $9::float8, 'local') ON CONFLICT (query_key) DO UPDATE "
                          "SET latitude = excluded.latitude, longitude = excluded.longitude, "
                          "formatted_address = excluded.formatted_address, confidence = excluded.confidence, "
                          "created_at = now()",
                          {textParam(key), textParam(address), textParam(city), textParam(state), textParam(country),
                           QByteArray::number(p.value("latitude").toDouble(), 'g', 17),
                           QByteArray::number(p.value("longitude").toDouble(), 'g', 17),
                           textParam(p.value("formatted_address").toString()),
                           QByteArray::number(p.value("confidence").toDouble(), 'g', 17)});
        }
    }
    if (!found.isObject())
        return QJsonObject{{"success", false}, {"error", QStringLiteral("Adres için konum bulunamadı")}};
    const QJsonObject point = found.toObject();
    // The two copies differ in spelling and content: formatted_address here, formattedAddress at
    // the top level, and source only at the top level.
    const QJsonObject data{{"latitude", point.value("latitude")},
                           {"longitude", point.value("longitude")},
                           {"formatted_address", point.value("formatted_address")},
                           {"confidence", point.value("confidence")}};
    return success({{"latitude", point.value("latitude")},
                    {"longitude", point.value("longitude")},
                    {"formattedAddress", point.value("formatted_address")},
                    {"confidence", point.value("confidence")},
                    {"source", point.value("source")},
                    {"data", data}});
}

} // namespace maps_ops

// google-maps-operations: the body names its step in "operation".
void registerGoogleMapsOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("google-maps-operations"));
    // the check is the scan's proof of presence: field staff only, in their own name
    function.action(QStringLiteral("validate_location"), makeAction(maps_ops::validateLocation, kStaff));
    function.action(QStringLiteral("geocode"), makeAction(maps_ops::geocode, kStaff));
    Action links = makeAction(maps_ops::navigationUrl);
    // The links need neither the database nor an identity, so this action is open without a
    // signed-in user; a handler that starts using either must not keep this setting.
    links.requiresUser = false;
    function.action(QStringLiteral("get_navigation_url"), links);
    // The function is moved into the registry, so every action has to be added before this line.
    registry.add(std::move(function));
}

} // namespace backend::functions
