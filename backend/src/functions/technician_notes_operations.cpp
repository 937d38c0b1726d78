/*
 * Reads and writes rows of public.technician_notes for the technician-notes-operations function,
 * and lists active technicians for managers. An action takes its values from call.data, passes
 * them through the small checking helpers, which refuse bad input before the SQL is sent, and then
 * runs statements with bound parameters through the caller helpers. Writes that answer with a note
 * get it from RETURNING as JSON text, which noteOrNotFound turns into an object or a refusal.
 * Single and bulk creation share noteBodyParams and kNoteInsert, whose parameter orders must stay
 * in step. Nothing is kept between calls; the lists and SQL texts at namespace level are
 * constants.
 */
#include "functions/function_support.h"
#include "functions/all_functions.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QTime>

#include <algorithm>

namespace backend::functions {

namespace note_actions {

// SQL text joined into the statements, not a bound value, so the database clock sets the stamps.
// It has to be defined before kNoteInsert, which is built from it when the constants are
// initialised in order of definition.
const QByteArray kNoteNow = "now()";

// Expects a result whose first column is the note as JSON text, as the to_jsonb(n.*)::text queries
// give it. Zero rows means that no row matched or that the row rules hid it from the caller; both
// get the same answer.
QJsonObject noteOrNotFound(const PgResult& r)
{
    // Has to come before the read of row 0, which does not exist in an empty result.
    if (r.rows() == 0)
        refuse(QStringLiteral("Not bulunamadı"));
    return QJsonDocument::fromJson(r.value(0, 0)).object();
}

// Settles a value that must be one of a fixed set. The fallback goes through the same check, so it
// has to be in the list too. The comparison is exact: with kNotePriorities "urgent" passes and
// "Urgent" is refused.
QString noteChoice(const QJsonObject& data, const char* key, const QStringList& allowed, const QString& fallback)
{
    const QString value = optionalText(data, key).value_or(fallback);
    if (!allowed.contains(value))
        refuse(QStringLiteral("Unknown %1: %2").arg(QLatin1String(key), value));
    return value;
}

// The values accepted from the body. A new kind of note, priority, category or status is refused
// until it is added here; updateNote also spells out the priorities and categories itself, so
// those two sets have to be changed in both places.
const QStringList kNoteTypes{"personal", "manager_assigned", "system_generated"};
const QStringList kNotePriorities{"low", "medium", "high", "urgent"};
const QStringList kNoteCategories{"general", "maintenance", "issue", "building", "elevator", "customer", "reminder"};
const QStringList kAgendaStatuses{"scheduled", "in_progress", "completed", "cancelled"};

// Tests for the manager role alone. The callers use it negated, so whoever is not a manager falls
// under the technician's limits.
bool noteIsManager(const FunctionCall& call)
{
    return call.identity.appRole == QLatin1String("manager");
}

// A date "YYYY-MM-DD" (what the agenda sends), or a time of day "HH:MM".
std::optional<QString> noteDate(const QJsonObject& data, const char* key)
{
    const std::optional<QString> text = optionalText(data, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    // The first ten characters are checked as a calendar day, so a text of the form
    // YYYY-MM-DDTHH:MM is accepted and loses its time, while a 30th of February is refused here
    // and not by the ::date cast in the SQL.
    if (!QDate::fromString(text->left(10), Qt::ISODate).isValid())
        refuse(QStringLiteral("%1 is not a date: %2").arg(QLatin1String(key), *text));
    return text->left(10);
}

// Cuts the text to hours and minutes: "08:30:15" becomes "08:30", and "24:00" is refused. An
// absent or empty text gives no value and is no error.
std::optional<QString> noteTimeOfDay(const QJsonObject& data, const char* key)
{
    const std::optional<QString> text = optionalText(data, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    if (!QTime::fromString(text->left(5), QStringLiteral("HH:mm")).isValid())
        refuse(QStringLiteral("%1 is not a time of day: %2").arg(QLatin1String(key), *text));
    return text->left(5);
}

// Checks a date-time but hands the text on unchanged, so an offset written in it reaches
// firm.instant in the SQL, which does the conversion. An absent or empty text gives no value.
std::optional<QString> noteMoment(const QJsonObject& data, const char* key)
{
    const std::optional<QString> text = optionalText(data, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    if (!QDateTime::fromString(*text, Qt::ISODateWithMs).isValid() && !QDateTime::fromString(*text, Qt::ISODate).isValid())
        refuse(QStringLiteral("%1 is not a date-time: %2").arg(QLatin1String(key), *text));
    return text;
}

// Passes on objects and arrays. A text, number or flag under the key is dropped without a refusal,
// unlike in notePhotos, and gives the same empty parameter as an absent key.
PgParam noteJson(const QJsonObject& d, const char* key)
{
    const QJsonValue v = d.value(QLatin1String(key));
    return v.isObject() || v.isArray() ? jsonParam(v) : PgParam();
}

// Gives the flag as the text "true" or "false", which the statements cast with ::boolean. An
// absent flag takes the fallback, so it is still written and does not leave the stored value
// alone.
PgParam noteFlag(const QJsonObject& d, const char* key, bool fallback)
{
    return optionalFlag(d, key, fallback) ? QByteArray("true") : QByteArray("false");
}

// The photo list: texts only.
PgParam notePhotos(const QJsonObject& d)
{
    const QJsonValue v = d.value(QLatin1String("photos"));
    // No list becomes an empty JSON array, so the ARRAY(SELECT ...) in the statements yields an
    // empty array and not NULL.
    if (v.isUndefined() || v.isNull())
        return jsonParam(QJsonArray());
    if (!v.isArray())
        refuse(QStringLiteral("photos must be a list"));
    // jsonb_array_elements_text would turn a number such as 5 into the text "5" without complaint,
    // so elements that are not texts have to be caught here.
    for (const QJsonValue& photo : v.toArray())
        if (!photo.isString())
            refuse(QStringLiteral("photos must be a list of texts"));
    return jsonParam(v);
}

// The editor's save: its whole body replaces the stored values (the type and
// the giver stay as they are).
QJsonObject updateWholeNote(FunctionCall& call, const QString& id)
{
    const QJsonObject& d = call.data;
    // The order is that of $1 to $21 in the statement below; a value put in the middle shifts
    // every number after it. Keys missing from the body are written as well: no priority stores
    // "medium", no addToAgenda stores false. The nullif calls turn an empty building or elevator
    // id into NULL, as '' cannot be cast to uuid.
    const PgParams params{
        id.toUtf8(), requiredText(d, "title").toUtf8(), textParam(optionalText(d, "content")),
        noteChoice(d, "priority", kNotePriorities, QStringLiteral("medium")).toUtf8(),
        noteChoice(d, "category", kNoteCategories, QStringLiteral("general")).toUtf8(),
        textParam(optionalUuid(d, "buildingId")), textParam(optionalText(d, "elevatorId")),
        textParam(noteMoment(d, "dueDate")), textParam(noteMoment(d, "reminderDateTime")),
        noteFlag(d, "addToAgenda", false), textParam(noteDate(d, "scheduledDate")),
        textParam(noteTimeOfDay(d, "startTime")), textParam(noteTimeOfDay(d, "endTime")), noteFlag(d, "isAllDay", false),
        noteFlag(d, "isRecurring", false),
        d.value(QLatin1String("recurringPattern")).isObject() ? jsonParam(d.value(QLatin1String("recurringPattern")))
                                                              : PgParam(),
        noteChoice(d, "agendaStatus", kAgendaStatuses, QStringLiteral("scheduled")).toUtf8(), notePhotos(d),
        noteJson(d, "relatedBuildingInfo"), noteJson(d, "relatedElevatorInfo"), noteJson(d, "relatedCustomerInfo")};
    // the editor's copy, read before another save of the note, writes nothing
    const PgResult r = callerRunAtVersion(
        call, "technician_notes", id,
        {{"UPDATE public.technician_notes n SET title = $2, content = $3, priority = $4, category = $5, "
        "building_id = nullif($6, '')::uuid, elevator_id = nullif($7, ''), due_date = firm.instant($8), "
        "reminder_datetime = firm.instant($9), add_to_agenda = $10::boolean, scheduled_date = $11::date, "
        "start_time = $12, end_time = $13, is_all_day = $14::boolean, is_recurring = $15::boolean, "
        "recurring_pattern = $16::jsonb, agenda_status = $17, photos = ARRAY(SELECT jsonb_array_elements_text($18::jsonb)), "
        "related_building_info = $19::jsonb, related_elevator_info = $20::jsonb, related_customer_info = $21::jsonb, "
        "updated_at = " + kNoteNow + " WHERE n.id = $1::uuid RETURNING to_jsonb(n.*)::text",
        params}}).front();
    return success({{"note", noteOrNotFound(r)}});
}

// A technician reads their own notes only; managers anyone's.
QJsonObject getNotes(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    // The SQL filters by the id from the body, so this comparison with the token's user is what
    // stops a technician from asking for a colleague's list.
    if (call.identity.appRole == QLatin1String("technician") && technician != call.identity.userId)
        refuse(QStringLiteral("Başka bir teknisyenin notları görüntülenemez"));
    const QJsonArray notes = callerRows(call,
                                        "SELECT n.* FROM public.technician_notes n WHERE n.technician_id = $1::uuid "
                                        "ORDER BY n.created_at DESC",
                                        {technician.toUtf8()});
    return success({{"notes", notes}});
}

// Serves two kinds of callers. The shared fields are checked first, so a missing title or an
// unknown priority is refused on either path. The presence of noteType or addToAgenda, whatever
// its value, selects the full replacement; otherwise just the text, priority, category and the two
// moments are written, and the agenda, photo and related columns keep what they hold.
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
    // the editor sends its whole body; the note service only these keys
    if (call.data.contains(QLatin1String("noteType")) || call.data.contains(QLatin1String("addToAgenda")))
        return updateWholeNote(call, id);
    // Without the two editor keys the full update must not run: it would reset the fields this
    // body lacks, for instance clear add_to_agenda and set agenda_status back to "scheduled".
    const PgResult r = callerRunAtVersion(
        call, "technician_notes", id,
        {{"UPDATE public.technician_notes n SET title = $2, content = $3, priority = $4, category = $5, "
          "due_date = firm.instant($6), reminder_datetime = firm.instant($7), updated_at = " + kNoteNow +
              " WHERE n.id = $1::uuid RETURNING to_jsonb(n.*)::text",
          {id.toUtf8(), title.toUtf8(), textParam(optionalText(call.data, "content")), priority.toUtf8(), category.toUtf8(),
           textParam(optionalText(call.data, "dueDate")), textParam(optionalText(call.data, "reminderDateTime"))}}})
                            .front();
    return success({{"note", noteOrNotFound(r)}});
}

// Both directions share one statement. The CASE has no ELSE, so false gives NULL and reopening a
// note clears completed_at; completing a note that is already complete moves completed_at to the
// present. The agenda status is not touched.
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

// The body's values in the order of kNoteInsert's parameters from $2 on.
PgParams noteBodyParams(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    // The type is needed before the list is built, since the role check depends on it. A body
    // without a type makes a personal note.
    const QString noteType = noteChoice(d, "noteType", kNoteTypes, QStringLiteral("personal"));
    if (!noteIsManager(call) && noteType == QLatin1String("manager_assigned"))
        refuse(QStringLiteral("Teknisyen yönetici notu oluşturamaz"));
    // The first entry here is $2, because the callers put the technician in front. The idempotency
    // key is thus at index 16 in this list and at 17, which is kNoteKeyParam, in the complete one.
    // A new value must be added in step with kNoteInsert's columns and numbers, and that constant
    // adjusted if it stands before the key.
    return {requiredText(d, "title").toUtf8(), textParam(optionalText(d, "content")), noteType.toUtf8(),
            noteChoice(d, "priority", kNotePriorities, QStringLiteral("medium")).toUtf8(),
            noteChoice(d, "category", kNoteCategories, QStringLiteral("general")).toUtf8(),
            textParam(optionalUuid(d, "buildingId")), textParam(optionalText(d, "elevatorId")),
            textParam(optionalUuid(d, "maintenanceId")), noteFlag(d, "addToAgenda", false),
            textParam(optionalText(d, "issueHandlingOption")), noteJson(d, "sourceMaintenanceChecklistItems"),
            textParam(optionalUuid(d, "sourceMaintenanceId")), noteJson(d, "relatedBuildingInfo"),
            noteJson(d, "relatedElevatorInfo"), noteJson(d, "relatedMaintenanceInfo"), actorParam(call),
            textParam(optionalText(d, "idempotencyKey")), textParam(optionalUuid(d, "issueId")),
            textParam(noteMoment(d, "dueDate")), textParam(noteMoment(d, "reminderDateTime")),
            textParam(noteDate(d, "scheduledDate")), textParam(noteTimeOfDay(d, "startTime")),
            textParam(noteTimeOfDay(d, "endTime")), noteFlag(d, "isAllDay", false), noteFlag(d, "isRecurring", false),
            d.value(QLatin1String("recurringPattern")).isObject() ? jsonParam(d.value(QLatin1String("recurringPattern")))
                                                                  : PgParam(),
            noteChoice(d, "agendaStatus", kAgendaStatuses, QStringLiteral("scheduled")).toUtf8(), notePhotos(d),
            noteJson(d, "relatedCustomerInfo"), noteJson(d, "relatedIssueInfo")};
}

// $1 the technician, $2.. the body; the giver of a manager's note is the
// caller (the guard trigger sets it from the token).
const QByteArray kNoteInsert =
    "INSERT INTO public.technician_notes AS n (technician_id, title, content, note_type, priority, category, "
    "building_id, elevator_id, maintenance_id, add_to_agenda, issue_handling_option, "
    "source_maintenance_checklist_items, source_maintenance_id, related_building_info, related_elevator_info, "
    "related_maintenance_info, created_by, completion_key, issue_id, due_date, reminder_datetime, scheduled_date, "
    "start_time, end_time, is_all_day, is_recurring, recurring_pattern, agenda_status, photos, related_customer_info, "
    "related_issue_info, created_at, updated_at) VALUES ($1::uuid, $2, $3, $4, $5, $6, nullif($7, '')::uuid, "
    "nullif($8, ''), nullif($9, '')::uuid, $10::boolean, $11, $12::jsonb, nullif($13, '')::uuid, $14::jsonb, "
    "$15::jsonb, $16::jsonb, nullif($17, '')::uuid, $18, nullif($19, '')::uuid, firm.instant($20), firm.instant($21), "
    "$22::date, $23, $24, $25::boolean, $26::boolean, $27::jsonb, $28, "
    "ARRAY(SELECT jsonb_array_elements_text($29::jsonb)), $30::jsonb, $31::jsonb, " + kNoteNow + ", " + kNoteNow + ") ";

// Where the note's key stands among kNoteInsert's parameters (its $18).
constexpr qsizetype kNoteKeyParam = 17;

// A new note in the caller's name (a technician writes only his own). A note
// given a completion key is written once: a retry with the same key answers
// the stored note.
QJsonObject createNote(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    // A technician may name just himself as the note's owner; a manager may name anyone.
    if (!noteIsManager(call) && technician != call.identity.userId)
        refuse(QStringLiteral("Başka bir teknisyen adına not oluşturulamaz"));
    // The technician has to be the first element, as kNoteInsert reads it from $1.
    PgParams params{technician.toUtf8()};
    params.append(noteBodyParams(call));
    const std::optional<QString> key = optionalText(call.data, "idempotencyKey");
    // A conflict on completion_key makes the insert do nothing and return no row, not fail. The
    // WHERE after the key repeats the condition of a partial unique index, which PostgreSQL needs
    // to pick that index; notes without a key never conflict through it.
    const PgResult r = callerExec(call, kNoteInsert +
                                            "ON CONFLICT (completion_key) WHERE completion_key IS NOT NULL DO NOTHING "
                                            "RETURNING to_jsonb(n.*)::text",
                                  params);
    // No row together with a key means that the key was already used. The stored note is then
    // answered as it is, even if this body differs from the first one, and "existing" tells the
    // client that nothing was written.
    if (r.rows() == 0 && key) {
        const PgResult stored = callerExec(
            call, "SELECT to_jsonb(n.*)::text FROM public.technician_notes n WHERE n.completion_key = $1", {textParam(key)});
        return success({{"note", noteOrNotFound(stored)}, {"existing", true}});
    }
    return success({{"note", noteOrNotFound(r)}});
}

// One note with the same body for each technician, all or none (managers).
QJsonObject createBulkNotes(FunctionCall& call)
{
    const QJsonArray ids = requiredList(call.data, "technicianIds");
    if (ids.isEmpty())
        refuse(QStringLiteral("technicianIds is empty"));
    // Repeated ids are kept once, in the order of their first appearance, so one technician does
    // not get the same note twice: A, B, A gives notes for A and B.
    QStringList technicians;
    for (const QJsonValue& id : ids) {
        if (!id.isString() || !isUuid(id.toString()))
            refuse(QStringLiteral("technicianIds must be user ids"));
        if (!technicians.contains(id.toString()))
            technicians.append(id.toString());
    }
    // Built once for all technicians and before any statement is queued, so a bad value refuses
    // the whole request with nothing written.
    const PgParams body = noteBodyParams(call);
    // the assignment's key, one per technician's note: the same assignment
    // sent again (its answer lost) answers the notes the first one stored
    const std::optional<QString> key = optionalText(call.data, "idempotencyKey");
    std::vector<PgStatement> statements;
    for (const QString& technician : technicians) {
        PgParams params{technician.toUtf8()};
        params.append(body);
        // The body carries the plain key for every technician, and the second insert would
        // conflict with the first. Adding the technician makes it distinct: key "k1" is stored as
        // "k1:" followed by the technician's id. The form must stay stable, or a repeated request
        // would not find its earlier notes.
        if (key)
            params[kNoteKeyParam] = (*key + QLatin1Char(':') + technician).toUtf8();
        statements.push_back({kNoteInsert + "ON CONFLICT (completion_key) WHERE completion_key IS NOT NULL DO NOTHING "
                                            "RETURNING to_jsonb(n.*)::text",
                              params});
        // With a key, each insert is followed at once by a lookup of the same key, because all
        // statements are handed over together and it is not yet known which inserts will conflict.
        // The result loop relies on this pairing.
        if (key)
            statements.push_back({"SELECT to_jsonb(n.*)::text FROM public.technician_notes n WHERE n.completion_key = $1",
                                  {params[kNoteKeyParam]}});
    }
    const auto results = callerRun(call, statements);
    QJsonArray notes;
    bool existing = false;
    // Steps over pairs when there is a key. For three technicians there are six results: inserts
    // at 0, 2 and 4, their lookups at 1, 3 and 5. An insert without a row hands over to the lookup
    // next to it. Without a key each result is an insert. One conflict is enough to set "existing"
    // for the whole answer, even if other notes are new.
    for (size_t i = 0; i < results.size(); i += key ? 2 : 1) {
        existing = existing || (key && results[i].rows() == 0);
        notes.append(noteOrNotFound(key && results[i].rows() == 0 ? results[i + 1] : results[i]));
    }
    return success({{"notes", notes}, {"count", notes.size()}, {"existing", existing}});
}

// RETURNING gives one row for a deleted note, which is how a real deletion is told from an id that
// matched nothing. Deleting the same note a second time is therefore refused as not found.
QJsonObject deleteNote(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "id");
    const PgResult r = callerExec(call, "DELETE FROM public.technician_notes n WHERE n.id = $1::uuid RETURNING n.id::text",
                                  {id.toUtf8()});
    if (r.rows() == 0)
        refuse(QStringLiteral("Not bulunamadı"));
    return success({{"id", id}});
}

// Agenda notes have a planned day inside the window, both ends included.
QJsonObject getAgendaNotes(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    if (!noteIsManager(call) && technician != call.identity.userId)
        refuse(QStringLiteral("Başka bir teknisyenin ajandası görüntülenemez"));
    // An absent or empty day becomes an empty text, so the check below catches both; a malformed
    // one is already refused in noteDate.
    const QString from = noteDate(call.data, "startDate").value_or(QString());
    const QString to = noteDate(call.data, "endDate").value_or(QString());
    if (from.isEmpty() || to.isEmpty())
        refuse(QStringLiteral("startDate and endDate are required"));
    // Completed notes are included here. Notes without a start time come first within their day,
    // and creation time settles ties. A note without a scheduled day fails BETWEEN and is left
    // out.
    const QJsonArray notes = callerRows(call,
                                        "SELECT n.* FROM public.technician_notes n WHERE n.technician_id = $1::uuid "
                                        "AND n.add_to_agenda AND n.scheduled_date BETWEEN $2::date AND $3::date "
                                        "ORDER BY n.scheduled_date, n.start_time NULLS FIRST, n.created_at",
                                        {technician.toUtf8(), from.toUtf8(), to.toUtf8()});
    return success({{"notes", notes}});
}

// The same window as getAgendaNotes but across all technicians, so it takes no technician id.
// Completed notes are left out unless includeCompleted is true.
QJsonObject getManagerAgendaNotes(FunctionCall& call)
{
    const QString from = noteDate(call.data, "startDate").value_or(QString());
    const QString to = noteDate(call.data, "endDate").value_or(QString());
    if (from.isEmpty() || to.isEmpty())
        refuse(QStringLiteral("startDate and endDate are required"));
    const bool completed = optionalFlag(call.data, "includeCompleted", false);
    const QJsonArray notes = callerRows(call,
                                        "SELECT n.* FROM public.technician_notes n WHERE n.add_to_agenda "
                                        "AND n.scheduled_date BETWEEN $1::date AND $2::date "
                                        "AND ($3::boolean OR NOT n.is_completed) "
                                        "ORDER BY n.scheduled_date, n.start_time NULLS FIRST, n.created_at",
                                        {from.toUtf8(), to.toUtf8(), completed ? QByteArray("true") : QByteArray("false")});
    return success({{"notes", notes}});
}

// Completed notes are included unless the body says otherwise, the opposite default to the
// manager's agenda.
QJsonObject getManagerTechnicianNotes(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    const bool completed = optionalFlag(call.data, "includeCompleted", true);
    // Keeps the row count between 1 and 500: no limit gives 100, 0 gives 1 and 900 gives 500. A
    // negative number would make PostgreSQL reject the LIMIT.
    const qint64 limit = std::clamp<qint64>(optionalWhole(call.data, "limit").value_or(100), 1, 500);
    const QJsonArray notes = callerRows(call,
                                        "SELECT n.* FROM public.technician_notes n WHERE n.technician_id = $1::uuid "
                                        "AND ($2::boolean OR NOT n.is_completed) ORDER BY n.created_at DESC LIMIT $3",
                                        {technician.toUtf8(), completed ? QByteArray("true") : QByteArray("false"),
                                         QByteArray::number(limit)});
    return success({{"notes", notes}});
}

// Reads profiles, not notes, and leaves out inactive technicians. Those without a name are put at
// the end.
QJsonObject getAllTechniciansForManager(FunctionCall& call)
{
    const QJsonArray technicians =
        callerRows(call, "SELECT p.id, p.name, p.email, p.phone, p.role, p.is_active FROM public.profiles p "
                         "WHERE p.role = 'technician' AND p.is_active ORDER BY p.name NULLS LAST");
    return success({{"technicians", technicians}});
}

} // namespace note_actions

// Ties the action names that clients send to the functions above, in two groups by role. A name
// used here is part of the interface, so renaming it breaks its callers.
void registerTechnicianNotesOperations(FunctionRegistry& registry)
{
    using namespace note_actions;
    EdgeFunction function(QStringLiteral("technician-notes-operations"));
    // the row rules keep a technician to their own notes
    addActions(function,
               {{"getNotes", &getNotes},
                {"createNote", &createNote},
                {"updateNote", &updateNote},
                {"deleteNote", &deleteNote},
                {"completeNote", &completeNote},
                {"markAsIncomplete", &markAsIncomplete},
                {"getAgendaNotes", &getAgendaNotes}},
               {QStringLiteral("manager"), QStringLiteral("technician")});
    // These functions hold no check of their own that the caller is a manager; this role list is
    // what keeps technicians out of them.
    addActions(function,
               {{"createBulkNotes", &createBulkNotes},
                {"getManagerAgendaNotes", &getManagerAgendaNotes},
                {"getManagerTechnicianNotes", &getManagerTechnicianNotes},
                {"getAllTechniciansForManager", &getAllTechniciansForManager}},
               {QStringLiteral("manager")});
    registry.add(std::move(function));
}

} // namespace backend::functions
