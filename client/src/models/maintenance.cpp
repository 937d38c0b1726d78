/*
 * Reads a maintenance from a JSON row, writes it with snake_case keys and makes changed copies of
 * it. The helpers at the top decide how forgiving each field is: identity, date and status are
 * required, while times, numbers and lists of the wrong kind turn into none or an empty value.
 * fromJson also fills the building and elevator names from a joined elevator when the row has none
 * of its own. toJson writes those names flat, so the joined objects do not come back out.
 */
#include "models/maintenance.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

namespace {

using JsonRead::firstKey;

// Settles on one spelling of the key first and then reads only that one.
std::optional<QString> maintenanceText(const QJsonObject& row, const char* camel, const char* snake)
{
    return Json::optionalText(row, firstKey(row, {camel, snake}));
}

// A lenient time: anything that is not an ISO-8601 text is none.
std::optional<QDateTime> maintenanceLenientTime(const QJsonObject& row, std::initializer_list<const char*> keys)
{
    return Json::dateTime(Json::pick(row, keys));
}

// Only a missing stamp becomes the current time. One that is given is read with the strict reader,
// so a bad value is not silently replaced by now.
QDateTime maintenanceStampOrNow(const QJsonObject& row, const char* camel, const char* snake)
{
    const char* key = firstKey(row, {camel, snake});
    if (!Json::given(row, key))
        return FirmTime::now();
    return Json::requireIsoDateTime(row, key);
}

// Whole numbers or texts holding one; anything else none.
std::optional<int> maintenanceWhole(const QJsonValue& v)
{
    if (Json::isInteger(v))
        return int(v.toInteger());
    // toInt accepts the text only when all of it is a whole number that fits an int: "7" gives 7,
    // while "7.5", "7 days" and an empty text leave ok false and end as none.
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().toInt(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// A list of texts; one element of another kind voids the whole list.
QStringList maintenanceTexts(const QJsonValue& v)
{
    QStringList texts;
    if (!v.isArray())
        return texts;
    for (const QJsonValue& item : v.toArray()) {
        // Returns a fresh empty list instead of the texts gathered so far, so ["a", 5, "b"] gives
        // no texts rather than just "a".
        if (!item.isString())
            return {};
        texts.append(item.toString());
    }
    return texts;
}

// Only an object is taken over; a text, an array or null counts as no saved state.
std::optional<QJsonObject> maintenanceStateMap(const QJsonValue& v)
{
    return v.isObject() ? std::optional<QJsonObject>(v.toObject()) : std::nullopt;
}

QList<ChecklistItem> maintenanceChecklist(const QJsonValue& v)
{
    QList<ChecklistItem> items;
    if (!v.isArray())
        return items;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isObject())
            continue;
        // The try sits inside the loop so that one bad line costs only itself. Only AppException
        // is caught; an exception of another type leaves this function and ends the reading of the
        // whole row.
        try {
            items.append(ChecklistItem::fromJson(item.toObject()));
        } catch (const AppException&) {
            // a line without a title is dropped; the rest stay in order
        }
    }
    return items;
}

// Accepts a flag in three kinds: a bool as it is, the text "true" in upper or lower case, and a
// number other than 0. The text "1" is false, because texts are compared only with "true"; null
// and a missing value are false as well.
bool maintenanceIsPeriodic(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isString())
        return v.toString().toLower() == QLatin1String("true");
    if (v.isDouble())
        return v.toDouble() != 0;
    return false;
}

// Keeps no list and an empty list apart: the first is written as null, the second as [].
QJsonValue maintenanceListOrNull(const std::optional<QStringList>& list)
{
    return list ? QJsonValue(Json::array(*list)) : QJsonValue(QJsonValue::Null);
}

} // namespace

Maintenance Maintenance::fromJson(const QJsonObject& row)
{
    Maintenance m;
    m.id = Json::requireText(row, "id");
    m.elevatorId = Json::requireText(row, firstKey(row, {"elevatorId", "elevator_id"}));
    // The visit's date is read strictly, unlike the start, end, scheduled and pause times below,
    // which become none when they cannot be read.
    m.date = Json::requireIsoDateTime(row, "date");
    m.status = maintenanceStatusFromString(Json::requireText(row, "status"));
    m.description = Json::optionalText(row, "description");
    m.checklist = maintenanceChecklist(row.value(QLatin1String("checklist")));
    m.startTime = maintenanceLenientTime(row, {"startTime", "start_time"});
    m.endTime = maintenanceLenientTime(row, {"endTime", "end_time"});
    m.technicianId = maintenanceText(row, "technicianId", "technician_id");
    m.technicianName = maintenanceText(row, "technicianName", "technician_name");
    m.createdAt = maintenanceStampOrNow(row, "createdAt", "created_at");
    m.updatedAt = maintenanceStampOrNow(row, "updatedAt", "updated_at");
    m.notes = Json::optionalText(row, "notes");
    m.nextMaintenanceNotes = maintenanceText(row, "nextMaintenanceNotes", "next_maintenance_notes");
    m.photos = maintenanceTexts(row.value(QLatin1String("photos")));
    m.scheduledDate = maintenanceLenientTime(row, {"scheduledDate", "scheduled_date"});
    m.customerRating = Json::real(Json::pick(row, {"customerRating", "customer_rating"}));
    m.isPeriodic = maintenanceIsPeriodic(Json::pick(row, {"isPeriodic", "is_periodic"}));
    m.maintenanceMonth = maintenanceWhole(Json::pick(row, {"maintenanceMonth", "maintenance_month"}));
    m.maintenanceYear = maintenanceWhole(Json::pick(row, {"maintenanceYear", "maintenance_year"}));
    const QJsonValue parts = Json::pick(row, {"replacedParts", "replaced_parts"});
    // Anything but an array becomes an empty array, not none. A maintenance read from a row
    // therefore writes [] for its replaced parts, and null appears only for one built without
    // them.
    m.replacedParts = parts.isArray() ? parts.toArray() : QJsonArray();
    // From here to the elevator name the keys are read in snake_case only; a camelCase spelling of
    // them is ignored.
    m.currentChecklistState = maintenanceStateMap(row.value(QLatin1String("current_checklist_state")));
    m.pausedChecklistState = maintenanceStateMap(row.value(QLatin1String("paused_checklist_state")));
    m.currentNotes = Json::optionalText(row, "current_notes");
    // The helper returns a plain list, so after reading this field holds a value even when the key
    // is missing, and toJson writes [] for it.
    m.currentPhotos = maintenanceTexts(row.value(QLatin1String("current_photos")));
    m.elapsedTimeSeconds = maintenanceWhole(row.value(QLatin1String("elapsed_time_seconds")));
    m.lastPausedAt = maintenanceLenientTime(row, {"last_paused_at"});
    m.buildingName = Json::optionalText(row, "building_name");
    m.elevatorName = Json::optionalText(row, "elevator_name");

    // a row read together with its elevator and that elevator's building
    if (const auto elevator = Json::optionalObject(row, "elevators")) {
        // The row's own elevator_name wins, then the elevator's custom_label, then its
        // elevator_code. With no name in the row, no label and the code "A-12", the elevator is
        // named "A-12".
        if (!m.elevatorName) {
            m.elevatorName = Json::optionalText(*elevator, "custom_label");
            if (!m.elevatorName)
                m.elevatorName = Json::optionalText(*elevator, "elevator_code");
        }
        // The building hangs under the elevator, so it can be reached only when the elevator was
        // joined too. Its name is used only if the row had no building_name.
        if (const auto building = Json::optionalObject(*elevator, "buildings"); building && !m.buildingName)
            m.buildingName = Json::optionalText(*building, "name");
    }
    return m;
}

QJsonObject Maintenance::toJson() const
{
    // The checklist is written in list order and as [] when empty, never as null.
    QJsonArray items;
    for (const ChecklistItem& item : checklist)
        items.append(item.toJson());
    // QJsonObject keeps its entries sorted by key, so the order of this list has no effect on the
    // JSON text. Fields without a value stay in as null, so the set of keys is the same for each
    // maintenance.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("elevator_id"), elevatorId},
        {QStringLiteral("date"), DateTimeUtils::toIso(date)},
        {QStringLiteral("status"), toWire(status)},
        {QStringLiteral("description"), Json::orNull(description)},
        {QStringLiteral("checklist"), items},
        {QStringLiteral("technician_id"), Json::orNull(technicianId)},
        {QStringLiteral("technician_name"), Json::orNull(technicianName)},
        {QStringLiteral("created_at"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updated_at"), DateTimeUtils::toIso(updatedAt)},
        {QStringLiteral("notes"), Json::orNull(notes)},
        {QStringLiteral("next_maintenance_notes"), Json::orNull(nextMaintenanceNotes)},
        {QStringLiteral("photos"), Json::array(photos)},
        {QStringLiteral("is_periodic"), isPeriodic},
        {QStringLiteral("maintenance_month"), Json::orNull(maintenanceMonth)},
        {QStringLiteral("maintenance_year"), Json::orNull(maintenanceYear)},
        {QStringLiteral("replaced_parts"), replacedParts ? QJsonValue(*replacedParts) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("current_checklist_state"),
         currentChecklistState ? QJsonValue(*currentChecklistState) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("paused_checklist_state"),
         pausedChecklistState ? QJsonValue(*pausedChecklistState) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("current_notes"), Json::orNull(currentNotes)},
        {QStringLiteral("current_photos"), maintenanceListOrNull(currentPhotos)},
        {QStringLiteral("elapsed_time_seconds"), Json::orNull(elapsedTimeSeconds)},
        {QStringLiteral("last_paused_at"), Json::orNull(lastPausedAt)},
        {QStringLiteral("start_time"), Json::orNull(startTime)},
        {QStringLiteral("end_time"), Json::orNull(endTime)},
        {QStringLiteral("customer_rating"), Json::orNull(customerRating)},
        {QStringLiteral("scheduled_date"), Json::orNull(scheduledDate)},
        {QStringLiteral("building_name"), Json::orNull(buildingName)},
        {QStringLiteral("elevator_name"), Json::orNull(elevatorName)},
    };
}

// Starts from a full copy and overlays the changes that hold a value. Since none means "keep", a
// text or time that is already set cannot be cleared here; an empty text or list does replace the
// old one. The elevator, the date and the end time are among the fields Changes does not offer.
// updatedAt stays as it was unless the caller passes a new one.
Maintenance Maintenance::copyWith(const Changes& ch) const
{
    Maintenance m = *this;
    m.id = ch.id.value_or(id);
    m.status = ch.status.value_or(status);
    // Fields that are themselves optional are copied under an if, because value_or would yield the
    // bare value and has no way to pass on an existing none.
    if (ch.description)
        m.description = ch.description;
    m.checklist = ch.checklist.value_or(checklist);
    if (ch.startTime)
        m.startTime = ch.startTime;
    if (ch.technicianId)
        m.technicianId = ch.technicianId;
    if (ch.technicianName)
        m.technicianName = ch.technicianName;
    m.createdAt = ch.createdAt.value_or(createdAt);
    m.updatedAt = ch.updatedAt.value_or(updatedAt);
    if (ch.notes)
        m.notes = ch.notes;
    if (ch.nextMaintenanceNotes)
        m.nextMaintenanceNotes = ch.nextMaintenanceNotes;
    m.photos = ch.photos.value_or(photos);
    if (ch.replacedParts)
        m.replacedParts = ch.replacedParts;
    if (ch.elapsedTimeSeconds)
        m.elapsedTimeSeconds = ch.elapsedTimeSeconds;
    if (ch.lastPausedAt)
        m.lastPausedAt = ch.lastPausedAt;
    return m;
}

QString Maintenance::toString() const
{
    // The status appears as its display name here, not in the wire form that toJson writes.
    return QStringLiteral("Maintenance(id: %1, elevatorId: %2, status: %3, technicianName: %4)")
        .arg(id, elevatorId, displayName(status), technicianName.value_or(QStringLiteral("null")));
}
