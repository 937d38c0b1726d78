/*
 * Turns loosely typed JSON rows into Building and Customer values. mapToBuilding and mapToCustomer
 * hand readBuilding and readCustomer to RowReading::read and put a placeholder in when it yields
 * nothing. The small readers at the top decide what counts as absent, and the field lists in the
 * two read functions add the default for each field. Nothing is kept between calls; the one
 * outside input besides the row is the clock, which stands in for missing dates.
 */
#include "services/supabase/building_rows.h"

#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/row_reading.h"

#include <QJsonArray>

namespace BuildingRows {

namespace {

// Shared by readCustomer and placeholderCustomer, so a manager without a title and a placeholder
// one show the same title.
const QString kManagerTitle = QStringLiteral("Site Yöneticisi");

// A missing key and a JSON null mean the same here. An empty text, 0 and false are present, so
// they do not trigger a field's default by themselves.
bool buildingRowPresent(const QJsonValue& v)
{
    return !v.isUndefined() && !v.isNull();
}

// The value's text form when present.
std::optional<QString> textOf(const QJsonValue& v)
{
    return buildingRowPresent(v) ? Json::text(v) : std::nullopt;
}

// Goes through the text form, so a number and a text such as " 41.5 " both read as 41.5. A text
// that does not parse gives no value rather than 0, which would pass for a real coordinate. The
// parse expects a decimal point whatever the locale: "41,5" gives nothing.
std::optional<double> decimalOf(const QJsonValue& v)
{
    const std::optional<QString> text = textOf(v);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double d = text->trimmed().toDouble(&ok);
    return ok ? std::optional(d) : std::nullopt;
}

// A date that may be absent: present but unreadable reads as now.
std::optional<QDateTime> optionalDate(const QJsonValue& v)
{
    return buildingRowPresent(v) ? std::optional(parseDate(v)) : std::nullopt;
}

// The marker is compared after trimming, as a whole and with case: with the marker "9123", " 9123
// " reads as absent while "91234" is kept. A blank text is absent too.
std::optional<QString> trimmedUnlessMarker(const QJsonValue& v, const QString& marker)
{
    std::optional<QString> text = textOf(v);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty() || trimmed == marker)
        return std::nullopt;
    return trimmed;
}

// A flag that must be a boolean when present.
bool strictFlag(const QJsonObject& row, const char* key, bool fallback)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (!buildingRowPresent(v))
        return fallback;
    if (v.isBool())
        return v.toBool();
    // Any kind other than a boolean is handed to wrongKind first; the conversion below, with the
    // fallback behind it, counts only if that call returns.
    Json::wrongKind(key, "a flag", v);
    return Json::boolean(v).value_or(fallback);
}

// Absent and null give no object without complaint; a text, number or array goes to wrongKind, and
// reads as absent only if that call returns.
std::optional<QJsonObject> strictObject(const QJsonObject& row, const char* key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (!buildingRowPresent(v))
        return std::nullopt;
    if (v.isObject())
        return v.toObject();
    Json::wrongKind(key, "a map", v);
    return std::nullopt;
}

} // namespace

Building readBuilding(const QJsonObject& row)
{
    // Read once, so a row lacking both dates gets identical createdAt and updatedAt. A date that
    // is present but unreadable takes its own clock reading in parseDate.
    const QDateTime now = FirmTime::now();
    Building b;
    b.id = textOf(row.value(QLatin1String("id"))).value_or(QString());
    b.name = textOf(row.value(QLatin1String("name"))).value_or(QString());
    b.address = textOf(row.value(QLatin1String("address"))).value_or(QString());
    b.district = textOf(row.value(QLatin1String("district"))).value_or(QString());
    b.province = textOf(row.value(QLatin1String("province"))).value_or(QString());
    b.numberOfFloors = safeInteger(row.value(QLatin1String("number_of_floors")), 1);
    b.numberOfBlocks = safeInteger(row.value(QLatin1String("number_of_blocks")), 1);
    b.type = parseBuildingType(row.value(QLatin1String("type")));
    // Anything but an array adds no ids. Entries keep their order, and duplicates are not removed.
    const QJsonValue ids = row.value(QLatin1String("elevator_ids"));
    if (ids.isArray())
        for (const QJsonValue& id : ids.toArray())
            b.elevatorIds.append(Json::text(id, QString()));
    // Uses mapToCustomer, not readCustomer, so a malformed manager becomes the placeholder
    // customer and the rest of the building is still read.
    if (const std::optional<QJsonObject> manager = strictObject(row, "manager"))
        b.manager = mapToCustomer(*manager);
    b.primaryTechnicianId =
        textOf(Json::pick(row, {"primary_technician_id", "primaryTechnicianId"})).value_or(QString());
    b.technician = strictObject(row, "technician");
    b.createdAt = optionalDate(Json::pick(row, {"createdAt", "created_at"})).value_or(now);
    b.updatedAt = optionalDate(Json::pick(row, {"updatedAt", "updated_at"})).value_or(now);
    b.latitude = decimalOf(row.value(QLatin1String("latitude")));
    b.longitude = decimalOf(row.value(QLatin1String("longitude")));
    b.geocodedAt = optionalDate(Json::pick(row, {"geocoded_at", "geocodedAt"}));
    b.geocodingSource = textOf(Json::pick(row, {"geocoding_source", "geocodingSource"}));
    b.geocodingConfidence = decimalOf(Json::pick(row, {"geocoding_confidence", "geocodingConfidence"}));
    b.formattedAddress = textOf(Json::pick(row, {"formatted_address", "formattedAddress"}));
    // Keeps three states: a row that says nothing leaves this empty, which differs from false.
    b.isConfirmed = safeBool(Json::pick(row, {"isConfirmed", "is_confirmed"}));
    b.lastCoordinateUpdate = optionalDate(Json::pick(row, {"lastCoordinateUpdate", "last_coordinate_update"}));
    // the camelCase count wins only when it says something
    const int camelCount = safeInteger(row.value(QLatin1String("coordinateUpdateCount")), 0);
    // Camel 2 with snake 5 gives 2; camel 0, negative or unreadable with snake 5 gives 5.
    b.coordinateUpdateCount =
        camelCount > 0 ? camelCount : safeInteger(row.value(QLatin1String("coordinate_update_count")), 0);
    const QJsonValue active = row.value(QLatin1String("is_active"));
    b.isActive = strictFlag(row, "is_active", true);
    // A non-empty status text wins, even over is_active: false with "active" gives isActive false
    // and status "active". Only without such a text is the status derived from the flag, where a
    // missing flag counts as active, in line with the default of isActive.
    const std::optional<QString> status = textOf(row.value(QLatin1String("status")));
    if (status && !status->isEmpty())
        b.status = *status;
    else
        b.status =
            !buildingRowPresent(active) || active.toBool() ? QStringLiteral("active") : QStringLiteral("inactive");
    b.deactivationDate = optionalDate(row.value(QLatin1String("deactivation_date")));
    b.deactivationReason = textOf(row.value(QLatin1String("deactivation_reason"))).value_or(QString());
    b.maintenanceNumber =
        textOf(Json::pick(row, {"maintenanceNumber", "maintenance_number"})).value_or(QStringLiteral("0000"));
    // These two exact texts are read as no value, so the fields stay empty instead of showing
    // them.
    b.taxNumber = trimmedUnlessMarker(Json::pick(row, {"taxNumber", "tax_number"}), QStringLiteral("9123"));
    b.taxOffice = trimmedUnlessMarker(Json::pick(row, {"taxOffice", "tax_office"}), QStringLiteral("Vergi Dairesi"));
    return b;
}

// Missing flags default to no notifications, not a company, and active. The status is read on its
// own and, unlike in readBuilding, not derived from is_active.
Customer readCustomer(const QJsonObject& m)
{
    const QDateTime now = FirmTime::now();
    Customer c;
    c.id = textOf(m.value(QLatin1String("id"))).value_or(QString());
    c.customerCode = textOf(Json::pick(m, {"customer_code", "customerCode"})).value_or(QString());
    c.buildingName = textOf(m.value(QLatin1String("building_name"))).value_or(QString());
    c.fullName = textOf(m.value(QLatin1String("name"))).value_or(QString());
    c.email = textOf(m.value(QLatin1String("email"))).value_or(QString());
    c.phone = textOf(m.value(QLatin1String("phone"))).value_or(QString());
    c.identityNumber = textOf(Json::pick(m, {"identity_number", "identityNumber"})).value_or(QString());
    c.companyName = textOf(m.value(QLatin1String("company_name"))).value_or(QString());
    c.smsNotification = strictFlag(m, "sms_notification", false);
    c.emailNotification = strictFlag(m, "email_notification", false);
    c.isActive = strictFlag(m, "is_active", true);
    c.isCompany = strictFlag(m, "is_company", false);
    c.status = textOf(m.value(QLatin1String("status"))).value_or(QStringLiteral("active"));
    c.title = textOf(m.value(QLatin1String("title"))).value_or(kManagerTitle);
    c.createdAt = optionalDate(Json::pick(m, {"createdAt", "created_at"})).value_or(now);
    c.updatedAt = optionalDate(Json::pick(m, {"updatedAt", "updated_at"})).value_or(now);
    return c;
}

int safeInteger(const QJsonValue& value, int fallback)
{
    if (value.isString()) {
        bool ok = false;
        // Succeeds only for a whole number within int range: " 12 " gives 12, while "12.5", "" and
        // "99999999999" give the fallback.
        const int n = value.toString().trimmed().toInt(&ok);
        return ok ? n : fallback;
    }
    if (value.isDouble())
        return int(Json::integer(value).value_or(fallback));
    // Booleans, null, absent values, arrays and objects end here.
    return fallback;
}

std::optional<bool> safeBool(const QJsonValue& value)
{
    if (!buildingRowPresent(value))
        return std::nullopt;
    if (value.isBool())
        return value.toBool();
    if (value.isString()) {
        const QString t = value.toString();
        // The text is not trimmed, so " true" is false, as is every other text, "yes" included.
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1");
    }
    if (Json::isInteger(value))
        return value.toInteger() == 1;
    // Present but of another kind, or a fraction: false, not absent.
    return false;
}

// Does not report failure: the time returned for a bad text looks like a real one. Callers that
// must tell a missing date apart go through optionalDate.
QDateTime parseDate(const QJsonValue& value)
{
    if (const std::optional<QString> text = textOf(value))
        if (const std::optional<QDateTime> parsed = DateTimeUtils::parseIso(*text))
            return *parsed;
    return FirmTime::now();
}

// Names match in any case. An unknown name or a value that is not text becomes an apartment, so a
// new type in the data does not cost the row.
BuildingType parseBuildingType(const QJsonValue& value)
{
    if (!value.isString())
        return BuildingType::apartment;
    return enumFromName<BuildingType>(value.toString(), Qt::CaseInsensitive).value_or(BuildingType::apartment);
}

Building placeholderBuilding()
{
    Building b;
    b.name = QStringLiteral("Unknown Building");
    b.numberOfFloors = 1;
    b.numberOfBlocks = 1;
    // One clock reading for both, so the two times are equal.
    b.createdAt = b.updatedAt = FirmTime::now();
    // Left empty, as for a row that does not say whether it is confirmed.
    b.isConfirmed.reset();
    return b;
}

// Active in both flag and status, matching what readCustomer gives when those fields are missing.
Customer placeholderCustomer()
{
    Customer c;
    c.fullName = QStringLiteral("Unknown Customer");
    c.status = QStringLiteral("active");
    c.title = kManagerTitle;
    c.isActive = true;
    c.createdAt = c.updatedAt = FirmTime::now();
    return c;
}

Building mapToBuilding(const QJsonObject& row)
{
    // value_or evaluates its argument first, so the placeholder is built on every call, including
    // successful ones; placeholderBuilding should stay cheap and free of side effects.
    return RowReading::read(row, &readBuilding, QStringLiteral("Building")).value_or(placeholderBuilding());
}

Customer mapToCustomer(const QJsonObject& manager)
{
    return RowReading::read(manager, &readCustomer, QStringLiteral("Customer")).value_or(placeholderCustomer());
}

} // namespace BuildingRows
