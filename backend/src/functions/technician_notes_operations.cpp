#include "functions/function_support.h"
#include "functions/all_functions.h"

#include <QJsonDocument>

namespace backend::functions {

namespace note_actions {

// Note times are Turkish time stamps (UTC + 3 h written with "Z"): the program
// reads every time of a note back that way, so the times written here follow it.
const QByteArray kNoteNow = "(now() + interval '3 hours')";

QJsonObject noteOrNotFound(const PgResult& r)
{
    if (r.rows() == 0)
        refuse(QStringLiteral("Not bulunamadı"));
    return QJsonDocument::fromJson(r.value(0, 0)).object();
}

QString noteChoice(const QJsonObject& data, const char* key, const QStringList& allowed, const QString& fallback)
{
    const QString value = optionalText(data, key).value_or(fallback);
    if (!allowed.contains(value))
        refuse(QStringLiteral("Unknown %1: %2").arg(QLatin1String(key), value));
    return value;
}

// A technician reads their own notes only; managers anyone's.
QJsonObject getNotes(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    if (call.identity.appRole == QLatin1String("technician") && technician != call.identity.userId)
        refuse(QStringLiteral("Başka bir teknisyenin notları görüntülenemez"));
    const QJsonArray notes = callerRows(call,
                                        "SELECT n.* FROM public.technician_notes n WHERE n.technician_id = $1::uuid "
                                        "ORDER BY n.created_at DESC",
                                        {technician.toUtf8()});
    return success({{"notes", notes}});
}

QJsonObject updateNote(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "id");
    const QString title = requiredText(call.data, "title");
    const QString priority =
        noteChoice(call.data, "priority", {"low", "medium", "high", "urgent"}, QStringLiteral("medium"));
    const QString category =
        noteChoice(call.data, "category",
                   {"general", "maintenance", "issue", "building", "elevator", "customer", "reminder"},
                   QStringLiteral("general"));
    const PgResult r = callerExec(
        call,
        "UPDATE public.technician_notes n SET title = $2, content = $3, priority = $4, category = $5, "
        "due_date = $6::timestamptz, reminder_datetime = $7::timestamptz, updated_at = " + kNoteNow +
            " WHERE n.id = $1::uuid RETURNING to_jsonb(n.*)::text",
        {id.toUtf8(), title.toUtf8(), textParam(optionalText(call.data, "content")), priority.toUtf8(), category.toUtf8(),
         textParam(optionalText(call.data, "dueDate")), textParam(optionalText(call.data, "reminderDateTime"))});
    return success({{"note", noteOrNotFound(r)}});
}

QJsonObject setNoteCompleted(FunctionCall& call, bool completed)
{
    const QString id = requiredUuid(call.data, "id");
    const PgResult r = callerExec(call,
                                  "UPDATE public.technician_notes n SET is_completed = $2::boolean, completed_at = "
                                  "CASE WHEN $2::boolean THEN " + kNoteNow + " END, updated_at = " + kNoteNow +
                                      " WHERE n.id = $1::uuid RETURNING to_jsonb(n.*)::text",
                                  {id.toUtf8(), completed ? QByteArray("true") : QByteArray("false")});
    return success({{"note", noteOrNotFound(r)}});
}

QJsonObject completeNote(FunctionCall& call)
{
    return setNoteCompleted(call, true);
}

QJsonObject markAsIncomplete(FunctionCall& call)
{
    return setNoteCompleted(call, false);
}

// A new note in the caller's name (a technician writes only his own). A note
// given a completion key is written once: a retry with the same key answers
// the stored note.
QJsonObject createNote(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    QString technician = requiredUuid(d, "technicianId");
    if (call.identity.appRole == QLatin1String("technician") && technician != call.identity.userId)
        refuse(QStringLiteral("Başka bir teknisyen adına not oluşturulamaz"));
    const QString title = requiredText(d, "title");
    const QString noteType =
        noteChoice(d, "noteType", {"personal", "manager_assigned", "system_generated"}, QStringLiteral("personal"));
    const QString priority = noteChoice(d, "priority", {"low", "medium", "high", "urgent"}, QStringLiteral("medium"));
    const QString category =
        noteChoice(d, "category", {"general", "maintenance", "issue", "building", "elevator", "customer", "reminder"},
                   QStringLiteral("general"));
    const auto jsonOrNull = [&](const char* key) {
        const QJsonValue v = d.value(QLatin1String(key));
        return v.isObject() || v.isArray() ? jsonParam(v) : PgParam();
    };
    const std::optional<QString> key = optionalText(d, "idempotencyKey");
    const PgResult r = callerExec(
        call,
        "INSERT INTO public.technician_notes AS n (technician_id, title, content, note_type, priority, category, "
        "building_id, elevator_id, maintenance_id, add_to_agenda, issue_handling_option, "
        "source_maintenance_checklist_items, source_maintenance_id, related_building_info, related_elevator_info, "
        "related_maintenance_info, created_by, completion_key, created_at, updated_at) VALUES ($1::uuid, $2, $3, $4, "
        "$5, $6, nullif($7, '')::uuid, nullif($8, ''), nullif($9, '')::uuid, $10::boolean, $11, $12::jsonb, "
        "nullif($13, '')::uuid, $14::jsonb, $15::jsonb, $16::jsonb, nullif($17, '')::uuid, $18, " + kNoteNow + ", " +
            kNoteNow + ") ON CONFLICT (completion_key) WHERE completion_key IS NOT NULL DO NOTHING "
                       "RETURNING to_jsonb(n.*)::text",
        {technician.toUtf8(), title.toUtf8(), textParam(optionalText(d, "content")), noteType.toUtf8(),
         priority.toUtf8(), category.toUtf8(), textParam(optionalText(d, "buildingId")),
         textParam(optionalText(d, "elevatorId")), textParam(optionalText(d, "maintenanceId")),
         optionalFlag(d, "addToAgenda", false) ? QByteArray("true") : QByteArray("false"),
         textParam(optionalText(d, "issueHandlingOption")), jsonOrNull("sourceMaintenanceChecklistItems"),
         textParam(optionalText(d, "sourceMaintenanceId")), jsonOrNull("relatedBuildingInfo"),
         jsonOrNull("relatedElevatorInfo"), jsonOrNull("relatedMaintenanceInfo"), actorParam(call), textParam(key)});
    if (r.rows() == 0 && key) {
        const PgResult stored = callerExec(
            call, "SELECT to_jsonb(n.*)::text FROM public.technician_notes n WHERE n.completion_key = $1", {textParam(key)});
        return success({{"note", noteOrNotFound(stored)}, {"existing", true}});
    }
    return success({{"note", noteOrNotFound(r)}});
}

} // namespace note_actions

void registerTechnicianNotesOperations(FunctionRegistry& registry)
{
    using namespace note_actions;
    EdgeFunction function(QStringLiteral("technician-notes-operations"));
    // the row rules keep a technician to their own notes
    addActions(function,
               {{"getNotes", &getNotes},
                {"createNote", &createNote},
                {"updateNote", &updateNote},
                {"completeNote", &completeNote},
                {"markAsIncomplete", &markAsIncomplete}},
               {QStringLiteral("manager"), QStringLiteral("technician")});
    registry.add(std::move(function));
}

} // namespace backend::functions
