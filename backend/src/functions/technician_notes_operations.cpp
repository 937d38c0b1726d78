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

} // namespace note_actions

void registerTechnicianNotesOperations(FunctionRegistry& registry)
{
    using namespace note_actions;
    EdgeFunction function(QStringLiteral("technician-notes-operations"));
    // the row rules keep a technician to their own notes
    addActions(function,
               {{"getNotes", &getNotes},
                {"updateNote", &updateNote},
                {"completeNote", &completeNote},
                {"markAsIncomplete", &markAsIncomplete}},
               {QStringLiteral("manager"), QStringLiteral("technician")});
    registry.add(std::move(function));
}

} // namespace backend::functions
