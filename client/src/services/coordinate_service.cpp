/*
 * Asks one backend function to check, change, count and reset building coordinates, and turns its
 * JSON replies into typed results. Each service coroutine wraps an action name and its data with
 * coordinateBody, awaits BackendClient::invokeFunction, wants status 200 and a JSON object, then
 * reads the fields with the helpers at the top. Those helpers raise on a value of the wrong kind;
 * the coroutines catch std::exception, log it and hand back a failure response or, for the
 * statistics, none. Callers therefore look for errors in the result. The cache is touched in one
 * place, after a successful update.
 */
#include "services/coordinate_service.h"

#include "services/cache/cache_manager_service.h"
#include "services/core/backend_client.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

const QString kCoordinateFunction = QStringLiteral("coordinate-operations");

// All actions share one function, so the action name travels in the body:
// {"action":"canUpdateCoordinates","data":{"buildingId":"b1"}}. The data key is sent even when the
// object is empty.
QJsonObject coordinateBody(const QString& action, const QJsonObject& data)
{
    return {{QStringLiteral("action"), action}, {QStringLiteral("data"), data}};
}

// Being noreturn, it lets the readers below use the value right after the check without an else
// branch. The key goes into the message so the log tells which field broke the contract.
[[noreturn]] void coordinateWrongKind(const QString& key)
{
    throw AppException(QStringLiteral("Beklenmeyen yanıt değeri: ") + key);
}

// A missing or null flag reads as false, but a present value must be a real boolean: "true" as a
// string or 1 raises instead of being read as false.
bool coordinateFlag(const QJsonObject& json, const char* key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return false;
    if (!v.isBool())
        coordinateWrongKind(key);
    return v.toBool();
}

// Keeps absent and empty apart: a missing or null key gives none, while "" gives an empty string.
std::optional<QString> coordinateText(const QJsonObject& json, const char* key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        coordinateWrongKind(key);
    return v.toString();
}

// Any value in its text form.
std::optional<QString> coordinateAnyText(const QJsonValue& v)
{
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // QString::number on a double keeps six significant digits, so 1234567 would come out as
        // 1.23457e+06. Whole numbers go through qint64 and print in full, and 1.5 stays "1.5". The
        // bound lies below 2^53, where doubles still hold each integer exactly and the cast cannot
        // overflow.
        return d == std::floor(d) && std::abs(d) < 9e15 ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Only arrays and objects get this far, and they become compact JSON, so [1, 2] reads "[1,2]".
    return QString::fromUtf8(QJsonDocument(v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject()))
                                 .toJson(QJsonDocument::Compact));
}

QString coordinateFailureText(const std::exception& e) { return Logger::errorText(e); }

} // namespace

QJsonObject CoordinateUpdateRequest::toJson() const
{
    // An absent changeReason is sent as an explicit null, so the backend gets the same set of keys
    // for each request.
    return {{QStringLiteral("buildingId"), buildingId},
            {QStringLiteral("newLatitude"), newLatitude},
            {QStringLiteral("newLongitude"), newLongitude},
            {QStringLiteral("technicianDeviceLat"), technicianDeviceLat},
            {QStringLiteral("technicianDeviceLng"), technicianDeviceLng},
            {QStringLiteral("qrSessionId"), qrSessionId},
            {QStringLiteral("changeReason"), changeReason ? QJsonValue(*changeReason) : QJsonValue(QJsonValue::Null)}};
}

// Unlike the field readers above, this one never raises: a map it cannot use is simply none.
// {"lat":41.5,"lng":null} gives a map with lat alone, {"lat":41.5,"lng":"x"} gives none, and so
// does an object that is empty or holds only nulls. A returned map thus has at least one entry,
// but not necessarily both axes.
std::optional<QMap<QString, double>> CoordinateUpdateResponse::parseCoordinatesMap(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, double> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isNull())
            continue;
        if (!it.value().isDouble())
            return std::nullopt;
        map.insert(it.key(), it.value().toDouble());
    }
    if (map.isEmpty())
        return std::nullopt;
    return map;
}

CoordinateUpdateResponse CoordinateUpdateResponse::fromJson(const QJsonObject& json)
{
    CoordinateUpdateResponse r;
    r.success = coordinateFlag(json, "success");
    r.message = coordinateText(json, "message");
    // Read in any form, because an id may come as a number or as text: 17 and "17" both become
    // "17".
    r.coordinateChangeId = coordinateAnyText(json.value(QLatin1String("coordinateChangeId")));
    r.oldCoordinates = parseCoordinatesMap(json.value(QLatin1String("oldCoordinates")));
    r.newCoordinates = parseCoordinatesMap(json.value(QLatin1String("newCoordinates")));
    r.error = coordinateText(json, "error");
    return r;
}

CoordinateUpdateResponse CoordinateUpdateResponse::failure(QString error)
{
    // Sets only the error; the other fields keep the defaults of the type.
    CoordinateUpdateResponse r;
    r.error = std::move(error);
    return r;
}

CoordinateEligibilityResponse CoordinateEligibilityResponse::fromJson(const QJsonObject& json)
{
    CoordinateEligibilityResponse r;
    r.success = coordinateFlag(json, "success");
    r.canUpdate = coordinateFlag(json, "canUpdate");
    r.reason = coordinateText(json, "reason");
    // A missing date leaves lastUpdate unset, while a date that is there but cannot be parsed
    // raises, so a broken date is not mistaken for a building that was never updated.
    if (const std::optional<QString> last = coordinateText(json, "lastUpdate")) {
        const QDateTime parsed = DateTimeUtils::parseIsoOrInvalid(*last);
        if (!parsed.isValid())
            coordinateWrongKind(QStringLiteral("lastUpdate"));
        r.lastUpdate = parsed;
    }
    const QJsonValue months = json.value(QLatin1String("monthsRemaining"));
    if (!months.isUndefined() && !months.isNull()) {
        // Only whole numbers pass: 3 and 3.0 give 3, 2.5 raises. The check keeps the cast below
        // from silently cutting off a fraction.
        if (!months.isDouble() || months.toDouble() != std::floor(months.toDouble()))
            coordinateWrongKind(QStringLiteral("monthsRemaining"));
        r.monthsRemaining = int(months.toDouble());
    }
    r.error = coordinateText(json, "error");
    return r;
}

CoordinateEligibilityResponse CoordinateEligibilityResponse::failure(QString error)
{
    CoordinateEligibilityResponse r;
    r.error = std::move(error);
    return r;
}

// The cache may be null, in which case updates skip the invalidation. The client is held by
// reference and has to outlive the service.
CoordinateService::CoordinateService(BackendClient& client, CacheManagerService* cache)
    : m_client(client), m_cache(cache)
{
}

namespace {

// QJsonValue::toObject turns text or an array into an empty object, which the parsers would read
// as an ordinary reply with success false. Raising here keeps a malformed reply apart from a
// refusal.
QJsonObject coordinateReplyObject(const FunctionResponse& reply)
{
    if (!reply.data.json.isObject())
        throw AppException(QStringLiteral("Beklenmeyen yanıt biçimi"));
    return reply.data.json.toObject();
}

} // namespace

// The id is taken by value because the coroutine frame must own it: the caller's string may be
// gone by the time the await resumes.
QCoro::Task<CoordinateEligibilityResponse> CoordinateService::canUpdateCoordinates(QString buildingId)
{
    try {
        Logger::info(QStringLiteral("Checking coordinate update eligibility for building: ") + buildingId);
        QJsonObject data;
        data.insert(QStringLiteral("buildingId"), buildingId);
        const QJsonObject body = coordinateBody(QStringLiteral("canUpdateCoordinates"), data);
        const FunctionResponse reply = co_await m_client.invokeFunction(kCoordinateFunction, body);
        // invokeFunction raises for a reply that is not ok(), which leads to the catch below. The
        // lines after this branch serve a reply that is ok() but has a status other than 200.
        if (reply.status == 200)
            co_return CoordinateEligibilityResponse::fromJson(coordinateReplyObject(reply));
        Logger::error(QStringLiteral("Failed to check coordinate update eligibility: %1").arg(reply.status));
        co_return CoordinateEligibilityResponse::failure(QStringLiteral("Service error: %1").arg(reply.status));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error checking coordinate update eligibility: ") + coordinateFailureText(e));
        co_return CoordinateEligibilityResponse::failure(coordinateFailureText(e));
    }
}

QCoro::Task<CoordinateUpdateResponse> CoordinateService::updateBuildingCoordinates(CoordinateUpdateRequest request)
{
    try {
        Logger::info(QStringLiteral("Updating building coordinates for: ") + request.buildingId);
        // the correction finishes after the dialog that made this service is gone
        CacheManagerService* const cache = m_cache;
        const QJsonObject body = coordinateBody(QStringLiteral("updateBuildingCoordinates"), request.toJson());
        // Past this await only the local cache pointer and the request kept in the coroutine frame
        // are used. Reading a member from here on would touch a service that may already be
        // destroyed.
        const FunctionResponse reply = co_await m_client.invokeFunction(kCoordinateFunction, body);
        if (reply.status != 200) {
            Logger::error(QStringLiteral("Failed to update building coordinates: %1").arg(reply.status));
            co_return CoordinateUpdateResponse::failure(QStringLiteral("Service error: %1").arg(reply.status));
        }
        const QJsonObject answer = coordinateReplyObject(reply);
        // a reply without a true or false success is no answer
        if (!answer.value(QLatin1String("success")).isBool())
            coordinateWrongKind(QStringLiteral("success"));
        Logger::info(QStringLiteral("Coordinate update response: ") +
                     (answer.value(QLatin1String("success")).toBool() ? QStringLiteral("Success")
                                                                       : QStringLiteral("Failed")));
        CoordinateUpdateResponse response = CoordinateUpdateResponse::fromJson(answer);
        // Readers of the building would otherwise keep getting the old coordinates from the cache.
        // A refused update changed nothing, so the entry stays.
        if (response.success && cache)
            cache->invalidateEntityCache(QStringLiteral("building"), request.buildingId);
        co_return response;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error updating building coordinates: ") + coordinateFailureText(e));
        co_return CoordinateUpdateResponse::failure(coordinateFailureText(e));
    }
}

// None means the request failed; an empty map means it worked and there were no figures. Callers
// need to keep the two apart.
QCoro::Task<std::optional<QMap<QString, int>>> CoordinateService::getCoordinateStatistics()
{
    try {
        Logger::info(QStringLiteral("Getting coordinate statistics"));
        const QJsonObject body = coordinateBody(QStringLiteral("getCoordinateStatistics"), QJsonObject());
        const FunctionResponse reply = co_await m_client.invokeFunction(kCoordinateFunction, body);
        if (reply.status != 200) {
            Logger::error(QStringLiteral("Failed to get coordinate statistics: %1").arg(reply.status));
            co_return std::nullopt;
        }
        const QJsonObject answer = coordinateReplyObject(reply);
        // Compared as a JSON value, so a missing success, the text "true" or the number 1 all
        // count as a failure.
        if (answer.value(QLatin1String("success")) != QJsonValue(true)) {
            Logger::error(QStringLiteral("Coordinate statistics request failed: ") +
                          coordinateAnyText(answer.value(QLatin1String("error"))).value_or(QStringLiteral("null")));
            co_return std::nullopt;
        }
        const QJsonValue stats = answer.value(QLatin1String("statistics"));
        // Missing or null statistics pass this check, and toObject then gives an empty object and
        // so an empty map. Any other kind raises.
        if (!stats.isUndefined() && !stats.isNull() && !stats.isObject())
            coordinateWrongKind(QStringLiteral("statistics"));
        QMap<QString, int> counts;
        const QJsonObject object = stats.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QJsonValue v = it.value();
            if (v.isNull()) {
                counts.insert(it.key(), 0);
                continue;
            }
            // One bad figure rejects the whole result: 12 is taken, while 12.5 or "12" raises and
            // no partial map is returned.
            if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()))
                coordinateWrongKind(QStringLiteral("statistics"));
            counts.insert(it.key(), int(v.toDouble()));
        }
        co_return counts;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting coordinate statistics: ") + coordinateFailureText(e));
        co_return std::nullopt;
    }
}

// A missing success reads as false here, through coordinateFlag, whereas the update above insists
// on a boolean. The cache is left as it is.
QCoro::Task<CoordinateUpdateResponse> CoordinateService::resetCoordinateUpdatePeriod(QString buildingId)
{
    try {
        Logger::info(QStringLiteral("Resetting coordinate update period for building: ") + buildingId);
        QJsonObject data;
        data.insert(QStringLiteral("buildingId"), buildingId);
        const QJsonObject body = coordinateBody(QStringLiteral("resetCoordinateUpdatePeriod"), data);
        const FunctionResponse reply = co_await m_client.invokeFunction(kCoordinateFunction, body);
        if (reply.status == 200)
            co_return CoordinateUpdateResponse::fromJson(coordinateReplyObject(reply));
        Logger::error(QStringLiteral("Failed to reset coordinate update period: %1").arg(reply.status));
        co_return CoordinateUpdateResponse::failure(QStringLiteral("Service error: %1").arg(reply.status));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error resetting coordinate update period: ") + coordinateFailureText(e));
        co_return CoordinateUpdateResponse::failure(coordinateFailureText(e));
    }
}
