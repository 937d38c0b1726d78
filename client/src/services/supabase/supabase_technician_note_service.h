#pragma once

#include "services/interfaces/i_technician_note_service.h"
#include "services/supabase/live_record_list.h"
#include "utils/owned_task.h"

#include <QJsonObject>
#include <QObject>

class BackendClient;
class EdgeFunctionService;
class IRealtimeChannelSupervisor;
class IRealtimeTableStreams;

// Notes through the edge function technician-notes-operations, the notes of an
// issue from the table, and the realtime stream of the table.
class SupabaseTechnicianNoteService : public QObject, public ITechnicianNoteService {
public:
    static inline const QString kChannelName = QStringLiteral("technician_notes_stream");

    SupabaseTechnicianNoteService(BackendClient& client, EdgeFunctionService& functions,
                                  IRealtimeTableStreams* streams = nullptr,
                                  IRealtimeChannelSupervisor* supervisor = nullptr, QObject* parent = nullptr);

    OwnedTask<QList<TechnicianNote>> getTechnicianNotes(QString technicianId) override;
    OwnedTask<void> updateNote(TechnicianNote note) override;
    OwnedTask<void> completeNote(QString noteId) override;
    OwnedTask<void> markAsIncomplete(QString noteId) override;
    OwnedTask<QList<TechnicianNote>> getNotesByIssue(QString issueId) override;

    // What updateNote sends: the times in the notes' own (Turkish) convention,
    // so that a read-and-save leaves them where they were.
    static QJsonObject updateData(const TechnicianNote& note);

    // The stream's last list, and its channel (fed by the stream only).
    const QList<TechnicianNote>& currentList() const { return m_live.current; }
    std::shared_ptr<BroadcastChannel<QList<TechnicianNote>>> noteStream() const { return m_live.channel; }

private:
    // The reply of a call that must succeed; throws its error, else fallbackError.
    OwnedTask<QJsonObject> call(QString action, QJsonObject data, QString fallbackError);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    LiveRecordList<TechnicianNote> m_live;
};
