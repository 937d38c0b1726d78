#pragma once

#include "components/app_dialog.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class ElevatorService;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Edits the one shared note of an elevator; a successful save closes it with
// the saved (trimmed) text.
class ElevatorNoteEditDialog : public AppDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 1000;

    // The facade is shared: a save finishes (its write, then its cache) when the dialog goes meanwhile.
    ElevatorNoteEditDialog(QString elevatorId, QString currentNote, QString elevatorName,
                           std::shared_ptr<ElevatorService> elevators, QWidget* parent = nullptr);

    // Opens the dialog and waits: the saved text, or none when it was closed otherwise.
    static QCoro::Task<std::optional<QString>> edit(QWidget* parent, QString elevatorId, QString currentNote,
                                                    QString elevatorName, std::shared_ptr<ElevatorService> elevators);

    QPlainTextEdit* field() const { return m_field; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool hasChanges() const { return m_hasChanges; }
    bool isSaving() const { return m_saving; }
    const std::optional<QString>& savedNote() const { return m_saved; }

private:
    void checkForChanges();
    void refreshButtons();
    OwnedTask<void> saveNote();
    // The note written by no dialog's task, the facade kept until it ends.
    static QCoro::Task<bool> writeNote(std::shared_ptr<ElevatorService> elevators, QString elevatorId, QString note);

    QString m_elevatorId;
    QString m_currentNote;
    std::shared_ptr<ElevatorService> m_elevators;
    QPlainTextEdit* m_field = nullptr;
    QLabel* m_counter = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    bool m_hasChanges = false;
    bool m_saving = false;
    std::optional<QString> m_saved;
};
