#pragma once

#include "services/interfaces/i_technician_note_service.h"

// The note facade the assignment bridge uses; failures pass through unchanged.
class TechnicianNoteService {
public:
    explicit TechnicianNoteService(ITechnicianNoteService& backend) : m_backend(backend) {}

    QCoro::Task<void> updateNote(TechnicianNote note) { return m_backend.updateNote(std::move(note)); }
    QCoro::Task<QList<TechnicianNote>> getNotesByIssue(QString issueId)
    {
        return m_backend.getNotesByIssue(std::move(issueId));
    }

private:
    ITechnicianNoteService& m_backend;
};
