/*
 * Reads a technician's note from a database-style row and writes it back under the same keys.
 * fromJson wraps readNote, which does the column work, and adds logging before passing a failure
 * on. Times, nested maps and the scheduled day each have their own treatment of absent values, so
 * the reading and writing sides have to be changed together. Photos are the exception to checking
 * on load: they stay raw JSON until photos() is called.
 */
#include "models/technician_note.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/logger.h"

namespace {
// Separates an absent time, which is none, from a text that cannot be parsed, which raises. A
// fallback applied to the result therefore covers absence only and does not hide a malformed time.
std::optional<QDateTime> readNoteTime(const QJsonObject& row, const char* key)
{
    const auto text = Json::optionalText(row, key);
    if (!text)
        return std::nullopt;
    return Json::parseIsoOrThrow(*text, key);
}

// Only id, technician_id and title are required; other columns have a default or stay none. Any
// exception abandons the whole note.
TechnicianNote readNote(const QJsonObject& row)
{
    TechnicianNote n;
    n.id = Json::requireText(row, "id");
    n.technicianId = Json::requireText(row, "technician_id");
    n.title = Json::requireText(row, "title");
    n.content = Json::optionalText(row, "content");
    // The fallback is a wire text and not an enum value, so absent and stored columns take the
    // same path through fromString. The same holds for priority, category and agenda status.
    n.noteType = TechnicianNoteTypeExtension::fromString(Json::textOr(row, "note_type", QStringLiteral("personal")));
    n.priority = TechnicianNotePriorityExtension::fromString(Json::textOr(row, "priority", QStringLiteral("medium")));
    n.category = TechnicianNoteCategoryExtension::fromString(Json::textOr(row, "category", QStringLiteral("general")));
    n.buildingId = Json::optionalText(row, "building_id");
    n.elevatorId = Json::optionalText(row, "elevator_id");
    n.maintenanceId = Json::optionalText(row, "maintenance_id");
    n.issueId = Json::optionalText(row, "issue_id");
    n.isCompleted = Json::flagOr(row, "is_completed", false);
    n.reminderDateTime = readNoteTime(row, "reminder_datetime");
    n.dueDate = readNoteTime(row, "due_date");
    n.addToAgenda = Json::flagOr(row, "add_to_agenda", false);
    // Does not go through readNoteTime like the other times; toJson also treats this column apart
    // and writes a day only.
    n.scheduledDate = Json::optionalIsoDateTime(row, "scheduled_date");
    n.startTime = Json::optionalText(row, "start_time");
    n.endTime = Json::optionalText(row, "end_time");
    n.isAllDay = Json::flagOr(row, "is_all_day", false);
    n.isRecurring = Json::flagOr(row, "is_recurring", false);
    // An absent map stays none, which is distinct from an empty map and is written back as null.
    n.recurringPattern = Json::optionalObject(row, "recurring_pattern");
    n.durationMinutes = Json::optionalInteger(row, "duration_minutes");
    n.agendaStatus = AgendaStatusExtension::fromString(Json::textOr(row, "agenda_status", QStringLiteral("scheduled")));
    n.notificationSettings = Json::optionalObject(row, "notification_settings");
    // The elements are not checked here, so a note with a malformed photo entry still loads and
    // toJson writes the entry back unchanged.
    n.photoValues = Json::optionalArray(row, "photos").value_or(QJsonArray());
    n.relatedBuildingInfo = Json::optionalObject(row, "related_building_info");
    n.relatedElevatorInfo = Json::optionalObject(row, "related_elevator_info");
    n.relatedCustomerInfo = Json::optionalObject(row, "related_customer_info");
    n.relatedMaintenanceInfo = Json::optionalObject(row, "related_maintenance_info");
    n.relatedIssueInfo = Json::optionalObject(row, "related_issue_info");
    n.createdBy = Json::textOr(row, "created_by", QString());
    n.assignedBy = Json::optionalText(row, "assigned_by");
    // The two fallbacks are independent: a row with created_at but no updated_at gets the current
    // time as its update time, not the creation time.
    n.createdAt = readNoteTime(row, "created_at").value_or(FirmTime::now());
    n.updatedAt = readNoteTime(row, "updated_at").value_or(FirmTime::now());
    n.completedAt = readNoteTime(row, "completed_at");
    return n;
}

// A default QJsonValue is null, so the key stays in the object with a null value; an empty map is
// written as an empty map.
QJsonValue noteMapOrNull(const std::optional<QJsonObject>& map)
{
    return map ? QJsonValue(*map) : QJsonValue();
}
} // namespace

TechnicianNote TechnicianNote::fromJson(const QJsonObject& row)
{
    try {
        return readNote(row);
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("Error parsing TechnicianNote from JSON: ") + Logger::errorText(error));
        Logger::error(QStringLiteral("JSON data: ") + Json::redactedText(row));
        // Rethrows the same exception object, so callers can still catch it by its own type.
        throw;
    }
}

// None and an invalid time both become null, so toIso is reached only with a valid time.
QJsonValue TechnicianNote::noteTimeToJson(const std::optional<QDateTime>& time)
{
    if (!time || !time->isValid())
        return QJsonValue();
    return DateTimeUtils::toIso(*time);
}

QJsonObject TechnicianNote::toJson() const
{
    // Stays null unless a valid day is set. The day is the one FirmTime assigns to the moment, and
    // the time of day is not written with it.
    QJsonValue scheduled;
    if (scheduledDate && scheduledDate->isValid())
        scheduled = DateTimeUtils::toIsoDate(FirmTime::dateOf(*scheduledDate));
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("technician_id"), technicianId},
        {QStringLiteral("title"), title},
        {QStringLiteral("content"), Json::orNull(content)},
        {QStringLiteral("note_type"), TechnicianNoteTypeExtension::toWire(noteType)},
        {QStringLiteral("priority"), TechnicianNotePriorityExtension::toWire(priority)},
        {QStringLiteral("category"), TechnicianNoteCategoryExtension::toWire(category)},
        {QStringLiteral("building_id"), Json::orNull(buildingId)},
        {QStringLiteral("elevator_id"), Json::orNull(elevatorId)},
        {QStringLiteral("maintenance_id"), Json::orNull(maintenanceId)},
        {QStringLiteral("issue_id"), Json::orNull(issueId)},
        {QStringLiteral("is_completed"), isCompleted},
        {QStringLiteral("reminder_datetime"), noteTimeToJson(reminderDateTime)},
        {QStringLiteral("due_date"), noteTimeToJson(dueDate)},
        {QStringLiteral("add_to_agenda"), addToAgenda},
        {QStringLiteral("scheduled_date"), scheduled},
        {QStringLiteral("start_time"), Json::orNull(startTime)},
        {QStringLiteral("end_time"), Json::orNull(endTime)},
        {QStringLiteral("is_all_day"), isAllDay},
        {QStringLiteral("is_recurring"), isRecurring},
        {QStringLiteral("recurring_pattern"), noteMapOrNull(recurringPattern)},
        {QStringLiteral("duration_minutes"), Json::orNull(durationMinutes)},
        {QStringLiteral("agenda_status"), AgendaStatusExtension::toWire(agendaStatus)},
        {QStringLiteral("notification_settings"), noteMapOrNull(notificationSettings)},
        {QStringLiteral("photos"), photoValues},
        {QStringLiteral("related_building_info"), noteMapOrNull(relatedBuildingInfo)},
        {QStringLiteral("related_elevator_info"), noteMapOrNull(relatedElevatorInfo)},
        {QStringLiteral("related_customer_info"), noteMapOrNull(relatedCustomerInfo)},
        {QStringLiteral("related_maintenance_info"), noteMapOrNull(relatedMaintenanceInfo)},
        {QStringLiteral("related_issue_info"), noteMapOrNull(relatedIssueInfo)},
        {QStringLiteral("created_by"), createdBy},
        {QStringLiteral("assigned_by"), Json::orNull(assignedBy)},
        {QStringLiteral("created_at"), noteTimeToJson(createdAt)},
        {QStringLiteral("updated_at"), noteTimeToJson(updatedAt)},
        {QStringLiteral("completed_at"), noteTimeToJson(completedAt)},
    };
}

QStringList TechnicianNote::photos() const
{
    QStringList list;
    for (const QJsonValue& item : photoValues) {
        // Raises on the first element that is not a text; toString() alone would turn it into an
        // empty entry. Since the check runs on each call, a caller must expect the exception here
        // even though the note loaded.
        if (!item.isString())
            Json::throwWrongKind("photos[]", "a text", item);
        list.append(item.toString());
    }
    return list;
}

// None for newContent clears the content; it does not mean "keep the old one" as in
// Technician::copyWith. The update time comes from the caller, and the other fields carry over.
TechnicianNote TechnicianNote::copyWith(const std::optional<QString>& newContent, const QDateTime& newUpdatedAt) const
{
    TechnicianNote copy = *this;
    copy.content = newContent;
    copy.updatedAt = newUpdatedAt;
    return copy;
}

QString TechnicianNote::toString() const
{
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // Uses the labels of the enums, not their wire texts. All places are filled in one arg() call,
    // so a title that contains "%3" is printed as it is.
    return QStringLiteral("TechnicianNote(id: %1, title: %2, noteType: %3, priority: %4, isCompleted: %5, "
                          "addToAgenda: %6, agendaStatus: %7)")
        .arg(id, title, TechnicianNoteTypeExtension::label(noteType),
             TechnicianNotePriorityExtension::label(priority), flag(isCompleted), flag(addToAgenda),
             AgendaStatusExtension::label(agendaStatus));
}
