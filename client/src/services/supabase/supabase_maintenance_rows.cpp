/*
 * Translates between JSON rows and Maintenance objects. convertFromJson hands the row to
 * maintenance_rows::read, which fills each field through a small reader for its kind, and rewraps
 * whatever that throws; convertToJson builds the column form for writing. In most readers
 * undefined and null mean "absent", and a value of another kind goes to Json::wrongKind. The code
 * after such a call is the default for the case that it returns and does not throw. Some fields
 * are looked up under both a camelCase and a snake_case key, or taken from a joined object when
 * the row's own column is empty.
 */
#include "services/supabase/supabase_maintenance_service.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/logger.h"

#include <QJsonArray>

namespace maintenance_rows {

const QString kLogPrefix = QStringLiteral("SupabaseMaintenanceService - ");

// Only undefined and null count as not given. Zero, false and an empty string are given values and
// stop a search for alternatives.
bool given(const QJsonValue& value)
{
    return !value.isUndefined() && !value.isNull();
}

// The first key whose value is given; undefined when none is.
QJsonValue first(const QJsonObject& row, std::initializer_list<const char*> keys)
{
    // The order of the keys is their precedence. With {"isPeriodic", "is_periodic"} a null under
    // the first key falls through to the second, but a false under the first is the answer.
    for (const char* key : keys) {
        const QJsonValue value = row.value(QLatin1String(key));
        if (given(value))
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Reads an optional text. Absence is silent; a number or boolean is reported and, if the report
// returns, converted to text; a list or map is reported and gives no value.
std::optional<QString> text(const QJsonValue& value, const char* key)
{
    if (!given(value))
        return std::nullopt;
    if (value.isString())
        return value.toString();
    Json::wrongKind(key, "text", value);
    return value.isDouble() || value.isBool() ? Json::text(value) : std::nullopt;
}

// Reads a text that the row must have. text() keeps quiet about a missing value, so the absence is
// reported here, and the result is an empty string if that report returns.
QString requiredText(const QJsonObject& row, const char* key)
{
    const std::optional<QString> value = text(row.value(QLatin1String(key)), key);
    if (!value)
        Json::wrongKind(key, "text", row.value(QLatin1String(key)));
    return value.value_or(QString());
}

// Reads an optional whole number. A value that is not an integer is reported first, and
// Json::integer then gets a chance to make one of it; if it cannot, the field stays unset.
std::optional<int> integer(const QJsonValue& value, const char* key)
{
    if (!given(value))
        return std::nullopt;
    if (Json::isInteger(value))
        return int(value.toInteger());
    Json::wrongKind(key, "integer", value);
    const std::optional<qint64> n = Json::integer(value);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}

// Keeps "no list" apart from "empty list": an absent value gives nullopt and [] gives an empty
// QStringList. Elements that are not texts are reported and left out, so ["a", 3, "b"] becomes a
// and b when the report returns.
std::optional<QStringList> textList(const QJsonValue& value, const char* key)
{
    if (!given(value))
        return std::nullopt;
    if (!value.isArray()) {
        Json::wrongKind(key, "list", value);
        return std::nullopt;
    }
    QStringList out;
    for (const QJsonValue& element : value.toArray()) {
        if (element.isString())
            out.append(element.toString());
        else
            Json::wrongKind(key, "list of texts", value);
    }
    return out;
}

// An empty map is a value of its own here and is not turned into nullopt.
std::optional<QJsonObject> object(const QJsonValue& value, const char* key)
{
    if (!given(value))
        return std::nullopt;
    if (value.isObject())
        return value.toObject();
    Json::wrongKind(key, "map", value);
    return std::nullopt;
}

// A text parsed as far as it goes: no time when it does not parse. Held as local time.
std::optional<QDateTime> lenientLocal(const QString& value)
{
    const std::optional<QDateTime> parsed = DateTimeUtils::parseIso(value);
    if (!parsed)
        return std::nullopt;
    // Changes the zone in which the time is expressed, not the instant it stands for.
    return parsed->toTimeZone(FirmTime::zone());
}

// For times a record can do without. A text that does not parse gives no value and no report,
// unlike in strictTime; only a value that is not a text is reported by text().
std::optional<QDateTime> lenientTime(const QJsonValue& value, const char* key)
{
    const std::optional<QString> t = text(value, key);
    return t ? lenientLocal(*t) : std::nullopt;
}

// The parse must succeed; the time stays as the text gives it.
QDateTime strictTime(const QJsonValue& value, const char* key)
{
    const std::optional<QString> t = text(value, key);
    // Covers a missing value as well as one of the wrong kind. The current time is the default if
    // the report returns.
    if (!t) {
        Json::wrongKind(key, "text", value);
        return FirmTime::now();
    }
    return Json::parseIsoOrThrow(*t, key);
}

// Accepts the flag as boolean, text or number and never reports anything. "TRUE" and 1 are true;
// the text "1" is false, since only the word true counts, and so is " true", because the text is
// not trimmed. Null and missing values are false too.
bool periodicFlag(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isString())
        return value.toString().toLower() == QLatin1String("true");
    if (value.isDouble())
        return value.toDouble() != 0;
    return false;
}

// Reads the items one by one, so that a bad one need not cost the whole list. A missing checklist
// and an empty one both give an empty list.
QList<ChecklistItem> checklist(const QJsonValue& value)
{
    QList<ChecklistItem> items;
    if (!given(value))
        return items;
    if (!value.isArray()) {
        Json::wrongKind("checklist", "list", value);
        return items;
    }
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject()) {
            Json::wrongKind("checklist", "list of maps", value);
            continue;
        }
        // The try surrounds a single item. If Json::tolerate accepts the error the loop goes on
        // with the next element; otherwise the exception leaves the function and the row fails.
        try {
            items.append(ChecklistItem::fromJson(element.toObject()));
        } catch (const std::exception& e) {
            // an item of no reading is left out of a list read with defaults
            if (!Json::tolerate(Logger::errorText(e)))
                throw;
        }
    }
    return items;
}

std::optional<QJsonArray> replacedParts(const QJsonObject& row)
{
    // The key is chosen by its presence, not by its value as in first(). A row with replaced_parts
    // null and a filled replacedParts therefore gives no parts.
    const char* key = row.contains(QLatin1String("replaced_parts")) ? "replaced_parts"
        : row.contains(QLatin1String("replacedParts"))              ? "replacedParts"
                                                                    : nullptr;
    if (!key)
        return std::nullopt;
    const QJsonValue value = row.value(QLatin1String(key));
    if (value.isNull())
        return std::nullopt;
    if (value.isArray())
        return value.toArray();
    Json::wrongKind(key, "list", value);
    return std::nullopt;
}

// Takes a number or a text holding one: " 4.5 " is trimmed and read as 4.5. Null, booleans and
// other kinds give no rating and no report.
std::optional<double> rating(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return parsed;
        if (!Json::tolerate(QStringLiteral("'customer_rating' is no number: ") + value.toString()))
            throw Json::JsonFormatError(QStringLiteral("'customer_rating' is no number: ") + value.toString());
    }
    return std::nullopt;
}

// A joined object's text, when the joined object is a map and the value a text.
std::optional<QString> joinedText(const QJsonObject& row, const char* join, const char* key)
{
    // Meant as a second source, so nothing is reported: a missing join, a join that is no map and
    // a value that is no text all give nullopt.
    const QJsonValue joined = row.value(QLatin1String(join));
    if (!joined.isObject())
        return std::nullopt;
    const QJsonValue value = joined.toObject().value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Follows two nested joins, from elevators to buildings to name, and gives up silently at the
// first level that is not a map.
std::optional<QString> joinedBuildingName(const QJsonObject& row)
{
    const QJsonValue elevator = row.value(QLatin1String("elevators"));
    if (!elevator.isObject())
        return std::nullopt;
    const QJsonValue building = elevator.toObject().value(QLatin1String("buildings"));
    if (!building.isObject())
        return std::nullopt;
    const QJsonValue name = building.toObject().value(QLatin1String("name"));
    return name.isString() ? std::optional<QString>(name.toString()) : std::nullopt;
}

// The start time, with the repair of texts that carry more than one "Z".
std::optional<QDateTime> startTime(const QJsonObject& row)
{
    std::optional<QDateTime> start;
    try {
        // An exception is logged and dropped, so a bad start time leaves the field empty without
        // losing the whole maintenance.
        start = lenientTime(first(row, {"startTime", "start_time"}), "start_time");
    } catch (const std::exception& e) {
        Logger::error(kLogPrefix + QStringLiteral("Error parsing start_time: ") + Logger::errorText(e));
    }
    // The second attempt looks at start_time alone. It therefore also helps when startTime was
    // present but unreadable, because the first attempt had then not looked at start_time.
    const QJsonValue raw = row.value(QLatin1String("start_time"));
    if (!start && raw.isString() && raw.toString().contains(QLatin1Char('T')) &&
        raw.toString().contains(QLatin1Char('Z'))) {
        try {
            // Removes each Z and puts a single one at the end: a text ending in "08:30:00ZZ" then
            // ends in "08:30:00Z" and can be parsed as UTC.
            QString repaired = raw.toString();
            repaired.remove(QLatin1Char('Z'));
            repaired.append(QLatin1Char('Z'));
            start = lenientLocal(repaired);
        } catch (const std::exception& e) {
            Logger::error(kLogPrefix + QStringLiteral("Advanced parsing attempt failed: ") + Logger::errorText(e));
        }
    }
    return start;
}

// Shields the row from a bad end time as startTime does for the start, but makes no attempt at
// repair.
std::optional<QDateTime> endTime(const QJsonObject& row)
{
    try {
        return lenientTime(first(row, {"endTime", "end_time"}), "end_time");
    } catch (const std::exception& e) {
        Logger::error(kLogPrefix + QStringLiteral("Error parsing end_time: ") + Logger::errorText(e));
    }
    return std::nullopt;
}

// Builds a maintenance from a row of either source. Apart from the start and end times, which
// handle their own errors, an exception from any reader leaves this function and no half-filled
// object is returned.
Maintenance read(const QJsonObject& row)
{
    Maintenance m;
    m.isPeriodic = periodicFlag(first(row, {"isPeriodic", "is_periodic"}));
    // Both names occur in this program: the map form uses checklist, and the table column is
    // checklist_json.
    m.checklist = checklist(first(row, {"checklist", "checklist_json"}));
    m.description = text(row.value(QLatin1String("description")), "description");
    m.photos = textList(row.value(QLatin1String("photos")), "photos").value_or(QStringList());
    m.startTime = startTime(row);
    m.endTime = endTime(row);
    m.lastPausedAt = lenientTime(row.value(QLatin1String("last_paused_at")), "last_paused_at");
    m.scheduledDate = lenientTime(row.value(QLatin1String("scheduled_date")), "scheduled_date");
    m.technicianId = text(first(row, {"technicianId", "technician_id"}), "technician_id");
    // The joined technician is consulted only if the row has no id of its own. An empty string
    // counts as present and is kept. The name below follows the same rule independently, so id and
    // name can come from different places.
    if (!m.technicianId)
        m.technicianId = joinedText(row, "technician", "id");
    m.technicianName = text(first(row, {"technicianName", "technician_name"}), "technician_name");
    if (!m.technicianName)
        m.technicianName = joinedText(row, "technician", "name");
    // The date is required, so its absence is reported. The two timestamps below differ: if they
    // are absent the current time is used without a report, and only a value that is present must
    // parse.
    m.date = strictTime(row.value(QLatin1String("date")), "date");
    const QJsonValue created = first(row, {"createdAt", "created_at"});
    m.createdAt = given(created) ? strictTime(created, "created_at") : FirmTime::now();
    const QJsonValue updated = first(row, {"updatedAt", "updated_at"});
    m.updatedAt = given(updated) ? strictTime(updated, "updated_at") : FirmTime::now();
    m.replacedParts = replacedParts(row);
    m.currentChecklistState = object(row.value(QLatin1String("current_checklist_state")), "current_checklist_state");
    m.pausedChecklistState = object(row.value(QLatin1String("paused_checklist_state")), "paused_checklist_state");
    m.currentNotes = text(row.value(QLatin1String("current_notes")), "current_notes");
    m.currentPhotos = textList(row.value(QLatin1String("current_photos")), "current_photos");
    m.elapsedTimeSeconds = integer(row.value(QLatin1String("elapsed_time_seconds")), "elapsed_time_seconds");
    m.customerRating = rating(row.value(QLatin1String("customer_rating")));
    m.buildingName = text(row.value(QLatin1String("building_name")), "building_name");
    if (!m.buildingName)
        m.buildingName = joinedBuildingName(row);
    m.elevatorName = text(row.value(QLatin1String("elevator_name")), "elevator_name");
    // Three sources in falling order: the row's own elevator_name, then the joined custom_label,
    // then the joined elevator_code.
    if (!m.elevatorName)
        m.elevatorName = joinedText(row, "elevators", "custom_label");
    if (!m.elevatorName)
        m.elevatorName = joinedText(row, "elevators", "elevator_code");
    m.id = requiredText(row, "id");
    m.elevatorId = requiredText(row, "elevator_id");
    // If the status is missing and its report returns, an empty string is what gets converted
    // here.
    m.status = maintenanceStatusFromString(requiredText(row, "status"));
    m.notes = text(row.value(QLatin1String("notes")), "notes");
    m.nextMaintenanceNotes = text(row.value(QLatin1String("next_maintenance_notes")), "next_maintenance_notes");
    m.maintenanceMonth = integer(row.value(QLatin1String("maintenance_month")), "maintenance_month");
    m.maintenanceYear = integer(row.value(QLatin1String("maintenance_year")), "maintenance_year");
    return m;
}

// An invalid QDateTime is written as null just like an absent one, so no malformed time text gets
// into a row.
QJsonValue utcOrNull(const std::optional<QDateTime>& time)
{
    return time && time->isValid() ? QJsonValue(DateTimeUtils::toUtcIso(*time)) : QJsonValue(QJsonValue::Null);
}

} // namespace maintenance_rows

// The single reader for rows from the table, the edge function and the realtime stream. Any
// std::exception is logged and replaced by an AppException whose text includes the original one.
Maintenance SupabaseMaintenanceService::convertFromJson(const QJsonObject& row)
{
    try {
        Maintenance m = maintenance_rows::read(row);
        // Only warns. The flag stays as the row gave it, so a maintenance described as "Periyodik
        // bakım" with is_periodic false is still treated as not periodic.
        if (!m.isPeriodic && m.description && m.description->toLower().contains(QLatin1String("periyodik")))
            Logger::warning(maintenance_rows::kLogPrefix + QStringLiteral("Maintenance ") + m.id +
                            QStringLiteral(" is not marked periodic although its description says so"));
        return m;
    } catch (const std::exception& e) {
        Logger::error(maintenance_rows::kLogPrefix + QStringLiteral("Error converting JSON to Maintenance"), e);
        // The stack trace is printed now because the exception thrown below takes over the error
        // text only.
        if (const auto* app = dynamic_cast<const AppException*>(&e))
            Logger::print(app->stackTrace());
        throw AppException(QStringLiteral("Bakım JSON verisi işlenirken bir hata oluştu: ") + Logger::errorText(e));
    }
}

// Writes the maintenance under its column names. Absent optionals become explicit nulls, so the
// set of keys is the same for each record. The building and elevator names are not written.
QJsonObject SupabaseMaintenanceService::convertToJson(const Maintenance& m)
{
    QJsonArray items;
    for (const ChecklistItem& item : m.checklist)
        items.append(item.toJson());
    // updated_at is the moment of this call in UTC, not m.updatedAt. The other times go through
    // utcOrNull, except date, which is required and is written with toIso.
    return QJsonObject{
        {QStringLiteral("id"), m.id},
        {QStringLiteral("elevator_id"), m.elevatorId},
        {QStringLiteral("date"), DateTimeUtils::toIso(m.date)},
        {QStringLiteral("status"), toWire(m.status)},
        {QStringLiteral("technician_id"), Json::orNull(m.technicianId)},
        {QStringLiteral("start_time"), maintenance_rows::utcOrNull(m.startTime)},
        {QStringLiteral("end_time"), maintenance_rows::utcOrNull(m.endTime)},
        {QStringLiteral("replaced_parts"),
         m.replacedParts ? QJsonValue(*m.replacedParts) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("checklist_json"), items},
        {QStringLiteral("notes"), Json::orNull(m.notes)},
        {QStringLiteral("next_maintenance_notes"), Json::orNull(m.nextMaintenanceNotes)},
        {QStringLiteral("is_periodic"), m.isPeriodic},
        {QStringLiteral("maintenance_month"), Json::orNull(m.maintenanceMonth)},
        {QStringLiteral("maintenance_year"), Json::orNull(m.maintenanceYear)},
        {QStringLiteral("photos"), QJsonArray::fromStringList(m.photos)},
        {QStringLiteral("current_checklist_state"),
         m.currentChecklistState ? QJsonValue(*m.currentChecklistState) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("current_notes"), Json::orNull(m.currentNotes)},
        {QStringLiteral("current_photos"),
         m.currentPhotos ? QJsonValue(QJsonArray::fromStringList(*m.currentPhotos)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("elapsed_time_seconds"), Json::orNull(m.elapsedTimeSeconds)},
        {QStringLiteral("last_paused_at"), maintenance_rows::utcOrNull(m.lastPausedAt)},
        {QStringLiteral("updated_at"), DateTimeUtils::toUtcIso(QDateTime::currentDateTimeUtc())},
        {QStringLiteral("technician_name"), Json::orNull(m.technicianName)},
        {QStringLiteral("customer_rating"), Json::orNull(m.customerRating)},
        {QStringLiteral("description"), Json::orNull(m.description)},
        {QStringLiteral("scheduled_date"), maintenance_rows::utcOrNull(m.scheduledDate)},
    };
}
