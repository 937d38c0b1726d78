/*
 * Turns a backend row about a QR location check into a QRLocationEvent. The small readers at the
 * top separate absent values from malformed ones and report the latter through qrEventBad, which
 * throws with the key's name. fromJson first takes the row's own fields, then the embedded
 * profile, building and elevator, which may each be missing.
 */
#include "models/qr_location_event.h"

#include "utils/app_exception.h"
#include "utils/date_time_utils.h"

#include <cmath>

namespace {

// Marked noreturn because callers rely on it: they dereference an optional or convert a value
// right after the check.
[[noreturn]] void qrEventBad(const char* key)
{
    throw AppException(QStringLiteral("QR konum kaydı okunamadı: %1").arg(QLatin1String(key)));
}

// The value's text parsed as a real number: numbers and numeric texts.
std::optional<double> qrEventReal(const QJsonValue& v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

double qrEventRequiredReal(const QJsonObject& row, const char* key)
{
    const std::optional<double> d = qrEventReal(row.value(QLatin1String(key)));
    if (!d)
        qrEventBad(key);
    return *d;
}

// Absent or null gives none, but a value that is present and unreadable throws instead of passing
// for absent.
std::optional<double> qrEventOptionalReal(const QJsonObject& row, const char* key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    const std::optional<double> d = qrEventReal(v);
    if (!d)
        qrEventBad(key);
    return d;
}

// An embedded row: an object or absent/null; anything else fails.
std::optional<QJsonObject> qrEventEmbedded(const QJsonObject& row, const char* key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject())
        qrEventBad(key);
    return v.toObject();
}

// A missing embedded object and a missing key inside it both give none, so callers need not test
// the object first.
std::optional<QString> qrEventText(const std::optional<QJsonObject>& object, const char* key)
{
    if (!object)
        return std::nullopt;
    const QJsonValue v = object->value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        qrEventBad(key);
    return v.toString();
}

// Makes a text of any simple value: the number 42 becomes "42", and a missing or null one "null".
// Seventeen digits are enough to tell any two doubles apart. Arrays and objects give an empty
// text.
QString qrEventAnyText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.isNull() || v.isUndefined() ? QStringLiteral("null") : QString();
}

} // namespace

QRLocationEvent QRLocationEvent::fromJson(const QJsonObject& row)
{
    QRLocationEvent e;
    e.id = qrEventAnyText(row.value(QLatin1String("id")));
    e.deviceLatitude = qrEventRequiredReal(row, "device_latitude");
    e.deviceLongitude = qrEventRequiredReal(row, "device_longitude");
    e.buildingLatitude = qrEventOptionalReal(row, "building_latitude");
    e.buildingLongitude = qrEventOptionalReal(row, "building_longitude");
    const QJsonValue distance = row.value(QLatin1String("distance_meters"));
    if (!distance.isUndefined() && !distance.isNull()) {
        // The distance must be a JSON number without a fraction: 12.0 passes, 12.5 and "12" throw.
        // An absent distance leaves 0, which looks the same as a measured zero.
        if (!distance.isDouble() || distance.toDouble() != std::floor(distance.toDouble()))
            qrEventBad("distance_meters");
        e.distanceMeters = qint64(distance.toDouble());
    }
    const QJsonValue valid = row.value(QLatin1String("is_valid"));
    if (!valid.isBool())
        qrEventBad("is_valid");
    e.isValid = valid.toBool();
    const QJsonValue source = row.value(QLatin1String("validation_source"));
    if (source.isUndefined() || source.isNull())
        e.validationSource = QStringLiteral("device_gps");
    else if (source.isString())
        e.validationSource = source.toString();
    else
        qrEventBad("validation_source");
    const QJsonValue created = row.value(QLatin1String("created_at"));
    if (!created.isString())
        qrEventBad("created_at");
    // The parser signals failure through an invalid date rather than by throwing, so the result is
    // tested next.
    e.createdAt = DateTimeUtils::parseIsoOrInvalid(created.toString());
    if (!e.createdAt.isValid())
        qrEventBad("created_at");
    // These ids are not stored in the event; the loop only insists that the row carries them as
    // texts.
    for (const char* key : {"elevator_id", "building_id", "user_id"})
        if (!row.value(QLatin1String(key)).isString())
            qrEventBad(key);

    const std::optional<QJsonObject> profile = qrEventEmbedded(row, "profiles");
    const std::optional<QJsonObject> building = qrEventEmbedded(row, "buildings");
    const std::optional<QJsonObject> elevator = qrEventEmbedded(row, "elevators");
    const std::optional<QString> name = qrEventText(profile, "name");
    // The placeholder stands in only for an absent name. A name of blanks is trimmed to an empty
    // text and stays empty.
    e.technicianName = name ? name->trimmed() : QStringLiteral("Bilinmeyen Teknisyen");
    e.buildingName = qrEventText(building, "name");
    e.elevatorLabel = qrEventText(elevator, "custom_label");
    // The serial number is used only when there is no custom label; an empty label still counts as
    // one.
    if (!e.elevatorLabel)
        e.elevatorLabel = qrEventText(elevator, "serial_number");
    if (building) {
        const QJsonValue confidence = building->value(QLatin1String("geocoding_confidence"));
        // An unreadable confidence becomes none without an error, unlike is_confirmed below, where
        // a value of another kind throws.
        e.geocodingConfidence = qrEventReal(confidence);
        const QJsonValue confirmed = building->value(QLatin1String("is_confirmed"));
        if (confirmed.isBool())
            e.isConfirmed = confirmed.toBool();
        else if (!confirmed.isUndefined() && !confirmed.isNull())
            qrEventBad("is_confirmed");
    }
    return e;
}
