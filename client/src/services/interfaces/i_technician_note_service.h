#pragma once

#include "models/technician_note.h"
#include "services/core/base_service.h"
#include "utils/app_exception.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The failure of the note services; its text form is its message alone.
class TechnicianNoteException : public MessageError {
public:
    using MessageError::MessageError;
};

// Technicians' notes; every operation fails with TechnicianNoteException.
class ITechnicianNoteService : public BaseService {
public:
    virtual OwnedTask<QList<TechnicianNote>> getTechnicianNotes(QString technicianId) = 0;
    virtual OwnedTask<void> updateNote(TechnicianNote note) = 0;
    virtual OwnedTask<void> completeNote(QString noteId) = 0;
    virtual OwnedTask<void> markAsIncomplete(QString noteId) = 0;
    // Newest first.
    virtual OwnedTask<QList<TechnicianNote>> getNotesByIssue(QString issueId) = 0;
};
