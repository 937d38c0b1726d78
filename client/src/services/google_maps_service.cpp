/*
 * Answers two questions through the backend's maps function: whether the device is near enough to
 * a building, and which links lead to an address. Both public calls build a JSON body, send it
 * through post() and accept only status 200 with success set to true. The location check first
 * needs a device position, so it walks through permission, location service and a timed request
 * before anything is sent. Failures on these two paths are logged and come back as an empty
 * optional, so the log is the only place that tells one cause from another.
 */
#include "services/google_maps_service.h"

#include "services/core/backend_client.h"
#include "utils/async_timeout.h"
#include "utils/json_strict.h"
#include "utils/logger.h"

#include <QJsonDocument>

// Absent and null fields keep the struct's defaults, while a present value of the wrong kind
// throws. The kind is tested first because toBool(false) would quietly read a text such as "true"
// as false.
LocationValidationResult LocationValidationResult::fromJson(const QJsonObject& json)
{
    LocationValidationResult r;
    const QJsonValue success = json.value(QStringLiteral("success"));
    if (!success.isUndefined() && !success.isNull() && !success.isBool())
        throw Json::JsonFormatError(QStringLiteral("success is not a boolean"));
    r.success = success.toBool(false);
    const QJsonValue valid = json.value(QStringLiteral("isValid"));
    if (!valid.isUndefined() && !valid.isNull() && !valid.isBool())
        throw Json::JsonFormatError(QStringLiteral("isValid is not a boolean"));
    r.isValid = valid.toBool(false);
    // An absent or null distance stays 0, so 0 can also mean that the backend sent none.
    const QJsonValue distance = json.value(QStringLiteral("distance"));
    if (!distance.isUndefined() && !distance.isNull()) {
        // JSON numbers arrive as doubles, so a whole number is recognised by comparing it with its
        // truncated value: 35.0 passes as 35, 35.5 throws.
        if (!distance.isDouble() || distance.toDouble() != double(qint64(distance.toDouble())))
            throw Json::JsonFormatError(QStringLiteral("distance is not an integer"));
        r.distance = int(distance.toDouble());
    }
    const QJsonValue coordinates = json.value(QStringLiteral("buildingCoordinates"));
    // Anything but an object leaves the coordinates unset. An object must carry both numbers: with
    // latitude alone, the missing longitude is undefined, not a double, and the reply is rejected.
    if (coordinates.isObject()) {
        const QJsonObject c = coordinates.toObject();
        if (!c.value(QStringLiteral("latitude")).isDouble() || !c.value(QStringLiteral("longitude")).isDouble())
            throw Json::JsonFormatError(QStringLiteral("buildingCoordinates are not numbers"));
        r.buildingCoordinates = BuildingCoordinates{c.value(QStringLiteral("latitude")).toDouble(),
                                                    c.value(QStringLiteral("longitude")).toDouble()};
    }
    return r;
}

// More lenient than the location result: a missing or non-text link becomes an empty string, so a
// caller has to test a link before opening it.
NavigationUrls NavigationUrls::fromJson(const QJsonObject& json)
{
    // The values are matched to the struct by position. All four are strings, so a reordering of
    // the members would swap links without a compile error.
    return {json.value(QStringLiteral("web")).toString(), json.value(QStringLiteral("android")).toString(),
            json.value(QStringLiteral("ios")).toString(), json.value(QStringLiteral("universal")).toString()};
}

namespace {

// userId is a hint only: the backend takes the user from the token
QJsonObject mapsValidationBody(const QString& elevatorId, const QString& buildingId, const DevicePosition& position,
                               const QString& userId, int maxDistanceMeters)
{
    // The operation field tells the two requests apart, as both go to the same path. Of the
    // position only latitude and longitude are sent, not the accuracy.
    return {{QStringLiteral("operation"), QStringLiteral("validate_location")},
            {QStringLiteral("elevatorId"), elevatorId},
            {QStringLiteral("buildingId"), buildingId},
            {QStringLiteral("deviceLatitude"), position.latitude},
            {QStringLiteral("deviceLongitude"), position.longitude},
            {QStringLiteral("userId"), userId},
            {QStringLiteral("maxDistanceMeters"), maxDistanceMeters}};
}

QJsonObject mapsNavigationBody(const QString& address, const QString& city)
{
    return {{QStringLiteral("operation"), QStringLiteral("get_navigation_url")},
            {QStringLiteral("address"), address},
            {QStringLiteral("city"), city},
            {QStringLiteral("country"), QStringLiteral("Türkiye")}};
}

} // namespace

// The full URL serves the log and functionUrl(); post() sends by path through the client. The
// client is held by reference and must outlive this object.
GoogleMapsService::GoogleMapsService(BackendClient& client, QString supabaseUrl, DeviceLocation* location)
    : m_client(client), m_functionUrl(supabaseUrl + QStringLiteral("/functions/v1/google-maps-operations")),
      m_location(location)
{
    Logger::info(QStringLiteral("GoogleMapsService: Initialized with URL: ") + m_functionUrl);
}

// The shared device is looked up at each use, not in the constructor, unless one was passed in.
DeviceLocation& GoogleMapsService::location() const { return m_location ? *m_location : DeviceLocation::shared(); }

QCoro::Task<bool> GoogleMapsService::isLocationServiceEnabled() { return location().isServiceEnabled(); }

QCoro::Task<LocationPermission> GoogleMapsService::getLocationPermission() { return location().checkPermission(); }

// The body is taken by value because a coroutine can outlive the caller's temporary. The status is
// returned unjudged, and an exception from send() travels on to the caller's handler.
QCoro::Task<std::pair<int, QByteArray>> GoogleMapsService::post(QJsonObject body)
{
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/functions/v1/google-maps-operations");
    request.header("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpReply reply = co_await m_client.send(std::move(request));
    co_return std::pair<int, QByteArray>(reply.status, reply.body);
}

// An empty result covers refused permission, a disabled service, a timeout and any other error
// alike.
QCoro::Task<std::optional<DevicePosition>> GoogleMapsService::getCurrentPosition()
{
    try {
        DeviceLocation& device = location();
        LocationPermission permission = co_await device.checkPermission();
        // Only a plain denial leads to a prompt; a second denial after it ends the attempt.
        if (permission == LocationPermission::denied) {
            permission = co_await device.requestPermission();
            if (permission == LocationPermission::denied) {
                Logger::warning(QStringLiteral("GoogleMapsService: Location permission denied by user"));
                co_return std::nullopt;
            }
        }
        // Tested outside the block above because the prompt itself can also answer deniedForever.
        if (permission == LocationPermission::deniedForever) {
            Logger::error(QStringLiteral("GoogleMapsService: Location permission denied forever"));
            co_return std::nullopt;
        }
        if (!co_await device.isServiceEnabled()) {
            Logger::warning(QStringLiteral("GoogleMapsService: Location services are disabled"));
            co_return std::nullopt;
        }
        DevicePosition position;
        try {
            // Two limits apply: the device gets 12 s to report by itself, and the guard ends the
            // wait after 15 s if it does not. The guard has to stay the longer one, or it would
            // cut off the device's own answer.
            position = co_await Async::withTimeout(device.currentPosition(LocationAccuracy::medium, positionLimit),
                                                   positionGuard, QStringLiteral("Location request timed out"));
        } catch (const Async::TimeoutException&) {
            Logger::warning(QStringLiteral("GoogleMapsService: Location request timed out after 15 seconds"));
            // Changed into a LocationTimeout so that the outer handlers log a timeout apart from
            // other errors.
            throw LocationTimeout();
        }
        Logger::info(QStringLiteral("GoogleMapsService: Position acquired - Lat: %1, Lng: %2, Accuracy: %3m")
                         .arg(position.latitude)
                         .arg(position.longitude)
                         .arg(position.accuracy));
        co_return position;
    } catch (const LocationTimeout& e) {
        Logger::error(QStringLiteral("GoogleMapsService: Location timeout - GPS may be taking too long: ") +
                      QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("GoogleMapsService: Error getting current position: ") + Logger::errorText(e));
    }
    // Both handlers above fall through to this line.
    co_return std::nullopt;
}

// An empty optional means the check could not be made; a result with isValid false is a real
// answer from the backend. Callers need to keep the two apart.
QCoro::Task<std::optional<LocationValidationResult>> GoogleMapsService::validateQRLocation(QString elevatorId,
                                                                                         QString buildingId,
                                                                                         QString userId,
                                                                                         int maxDistanceMeters)
{
    try {
        Logger::info(QStringLiteral("GoogleMapsService: Starting QR location validation"));
        // Fetched before the body is built, so no request goes out without a position.
        const std::optional<DevicePosition> position = co_await getCurrentPosition();
        if (!position) {
            Logger::warning(QStringLiteral("GoogleMapsService: Could not get device position"));
            co_return std::nullopt;
        }
        // userId is a hint only: the backend takes the user from the token
        const QJsonObject body = mapsValidationBody(elevatorId, buildingId, *position, userId, maxDistanceMeters);
        const auto [status, text] = co_await post(body);
        if (status != 200) {
            Logger::error(QStringLiteral("GoogleMapsService: Location validation HTTP error: %1 - %2")
                              .arg(status)
                              .arg(QString::fromUtf8(text)));
            co_return std::nullopt;
        }
        // Text that is not JSON gives an empty object here, which then fails the success test
        // below instead of needing a branch of its own.
        const QJsonObject reply = QJsonDocument::fromJson(text).object();
        if (reply.value(QStringLiteral("success")).toBool() != true) {
            Logger::error(QStringLiteral("GoogleMapsService: Location validation failed: ") +
                          reply.value(QStringLiteral("error")).toString());
            co_return std::nullopt;
        }
        Logger::info(QStringLiteral("GoogleMapsService: Location validation successful"));
        // Evaluated inside the try, so a std::exception raised while the fields are read is logged
        // below and ends as an empty result.
        co_return LocationValidationResult::fromJson(reply);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("GoogleMapsService: Location validation error: ") + Logger::errorText(e));
    }
    co_return std::nullopt;
}

// Follows the same steps as the location check but needs no device position, so it works without
// location permission.
QCoro::Task<std::optional<NavigationUrls>> GoogleMapsService::getNavigationUrls(QString address, QString city)
{
    try {
        Logger::info(QStringLiteral("GoogleMapsService: Getting navigation URLs for: ") + address);
        const auto [status, text] = co_await post(mapsNavigationBody(address, city));
        if (status != 200) {
            Logger::error(QStringLiteral("GoogleMapsService: Navigation URL HTTP error: %1 - %2")
                              .arg(status)
                              .arg(QString::fromUtf8(text)));
            co_return std::nullopt;
        }
        const QJsonObject reply = QJsonDocument::fromJson(text).object();
        if (reply.value(QStringLiteral("success")).toBool() != true) {
            Logger::error(QStringLiteral("GoogleMapsService: Navigation URL generation failed: ") +
                          reply.value(QStringLiteral("error")).toString());
            co_return std::nullopt;
        }
        Logger::info(QStringLiteral("GoogleMapsService: Navigation URLs generated successfully"));
        // A reply without a urls object still counts as success and gives four empty links.
        co_return NavigationUrls::fromJson(reply.value(QStringLiteral("urls")).toObject());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("GoogleMapsService: Navigation URL error: ") + Logger::errorText(e));
    }
    co_return std::nullopt;
}
