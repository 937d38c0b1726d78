/*
 * Serves technician notes over three paths. The notes of a technician and all changes go through
 * the edge function by way of call(), the notes of an issue are read straight from the table, and
 * m_live follows the table's realtime stream. The methods share one error pattern: whatever fails
 * inside is logged and rethrown as TechnicianNoteException with a prefix naming the operation.
 * Changes do not touch the live list; it is fed by the stream only.
 */
#include "services/supabase/supabase_technician_note_service.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/json_utils.h"

namespace {
const QString kNotesFunction = QStringLiteral("technician-notes-operations");
} // namespace

// m_live is declared last in the class, so both references are already bound when it is built with
// a pointer to this object. The client and the function service are borrowed and must outlive it.
SupabaseTechnicianNoteService::SupabaseTechnicianNoteService(BackendClient& client, EdgeFunctionService& functions,
                                                             IRealtimeTableStreams* streams,
                                                             IRealtimeChannelSupervisor* supervisor, QObject* parent)
    : QObject(parent),
      m_client(client),
      m_functions(functions),
      m_live(this, *this, kChannelName,
             TableStreamQuery{QStringLiteral("technician_notes"), {QStringLiteral("id")}, QStringLiteral("created_at")},
             &TechnicianNote::fromJson,
             {QStringLiteral("Reinitializing technician notes realtime subscription"),
              QStringLiteral("Error processing real-time notes data"), QStringLiteral("Real-time subscription error"),
              QStringLiteral("Error initializing real-time subscription")})
{
    // Started in the body, not in the initializer list, so that every member exists before the
    // stream can deliver anything. Both pointers default to null and are passed on unchecked.
    m_live.start(streams, supervisor);
}

// Sends all seven fields whatever was changed, so the note handed in must be a completely loaded
// one and not just the edited parts.
QJsonObject SupabaseTechnicianNoteService::updateData(const TechnicianNote& note)
{
    return QJsonObject{{QStringLiteral("id"), note.id},
                       {QStringLiteral("title"), note.title},
                       {QStringLiteral("content"), Json::orNull(note.content)},
                       {QStringLiteral("priority"), TechnicianNotePriorityExtension::toWire(note.priority)},
                       {QStringLiteral("category"), TechnicianNoteCategoryExtension::toWire(note.category)},
                       {QStringLiteral("dueDate"), TechnicianNote::noteTimeToJson(note.dueDate)},
                       {QStringLiteral("reminderDateTime"), TechnicianNote::noteTimeToJson(note.reminderDateTime)}};
}

// Common gate for the edge function actions: it returns the reply only when it reports success and
// throws otherwise. Callers that need no data can therefore ignore the result, and reaching the
// next line means the action succeeded.
OwnedTask<QJsonObject> SupabaseTechnicianNoteService::call(QString action, QJsonObject data, QString fallbackError)
{
    const QJsonObject body = EdgeReply::body(action, data);
    const QJsonObject reply = co_await m_functions.callFunction(kNotesFunction, body);
    if (!EdgeReply::succeeded(reply))
        throw AppException(EdgeReply::errorText(reply, fallbackError));
    co_return reply;
}

OwnedTask<QList<TechnicianNote>> SupabaseTechnicianNoteService::getTechnicianNotes(QString technicianId)
{
    try {
        const QJsonObject data{{QStringLiteral("technicianId"), technicianId}};
        const QJsonObject reply =
            co_await call(QStringLiteral("getNotes"), data, QStringLiteral("Failed to get notes"));
        // Conversion happens inside the try, so a failure while reading the records reaches the
        // caller as the same exception type as a failed request.
        const QList<TechnicianNote> notes = EdgeReply::recordsOf<TechnicianNote>(
            reply.value(QLatin1String("notes")), &TechnicianNote::fromJson, QStringLiteral("TechnicianNote"));
        logInfo(QStringLiteral("Retrieved %1 notes for technician: %2").arg(notes.size()).arg(technicianId));
        co_return notes;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting technician notes"), e);
        throw TechnicianNoteException(QStringLiteral("Failed to get technician notes: ") + Logger::errorText(e));
    }
}

// The note is taken by value because the coroutine may be suspended during the call; the copy in
// its frame keeps note.title valid for the log line afterwards.
OwnedTask<void> SupabaseTechnicianNoteService::updateNote(TechnicianNote note)
{
    try {
        co_await call(QStringLiteral("updateNote"), updateData(note), QStringLiteral("Failed to update note"));
        logInfo(QStringLiteral("Note updated successfully: ") + note.title);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error updating note"), e);
        throw TechnicianNoteException(QStringLiteral("Failed to update note: ") + Logger::errorText(e));
    }
}

// Sends just the id, so no other field of the note travels with the request. markAsIncomplete() is
// its counterpart with the same data and a different action.
OwnedTask<void> SupabaseTechnicianNoteService::completeNote(QString noteId)
{
    try {
        const QJsonObject data{{QStringLiteral("id"), noteId}};
        co_await call(QStringLiteral("completeNote"), data, QStringLiteral("Failed to complete note"));
        logInfo(QStringLiteral("Note completed successfully: ") + noteId);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error completing note"), e);
        throw TechnicianNoteException(QStringLiteral("Failed to complete note: ") + Logger::errorText(e));
    }
}

// Differs from completeNote() in the action name and the messages; keep the error handling of the
// two alike.
OwnedTask<void> SupabaseTechnicianNoteService::markAsIncomplete(QString noteId)
{
    try {
        const QJsonObject data{{QStringLiteral("id"), noteId}};
        co_await call(QStringLiteral("markAsIncomplete"), data, QStringLiteral("Failed to mark note as incomplete"));
        logInfo(QStringLiteral("Note marked as incomplete successfully: ") + noteId);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error marking note as incomplete"), e);
        throw TechnicianNoteException(QStringLiteral("Failed to mark note as incomplete: ") + Logger::errorText(e));
    }
}

OwnedTask<QList<TechnicianNote>> SupabaseTechnicianNoteService::getNotesByIssue(QString issueId)
{
    try {
        // This read bypasses the edge function, so call() and its success check play no part; a
        // failure has to come as an exception from the query. The column is issue_id here, whereas
        // the function's arguments use camel case such as technicianId.
        const QJsonArray rows = co_await m_client.from(QStringLiteral("technician_notes"))
                                    .select(QStringLiteral("*"))
                                    .eq(QStringLiteral("issue_id"), issueId)
                                    .order(QStringLiteral("created_at"))
                                    .rows();
        // Rows are converted by m_live, which was given the same TechnicianNote::fromJson that
        // getTechnicianNotes() uses, so both reads map fields alike. The result goes only to the
        // caller.
        const QList<TechnicianNote> notes = m_live.convertAll(rows);
        logInfo(QStringLiteral("Retrieved %1 notes for issue: %2").arg(notes.size()).arg(issueId));
        co_return notes;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting notes by issue"), e);
        throw TechnicianNoteException(QStringLiteral("Failed to get notes by issue: ") + Logger::errorText(e));
    }
}
