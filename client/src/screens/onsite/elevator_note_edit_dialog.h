#pragma once

#include "components/app_dialog.h"

#include <QCoroTask>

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

    ElevatorNoteEditDialog(QString elevatorId, QString currentNote, QString elevatorName, ElevatorService& elevators,
                           QWidget* parent = nullptr);

    // Opens the dialog and waits: the saved text, or none when it was closed otherwise.
    static QCoro::Task<std::optional<QString>> edit(QWidget* parent, QString elevatorId, QString currentNote,
                                                    QString elevatorName, ElevatorService& elevators);

    QPlainTextEdit* field() const { return m_field; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool hasChanges() const { return m_hasChanges; }
    bool isSaving() const { return m_saving; }
    const std::optional<QString>& savedNote() const { return m_saved; }

private:
    void checkForChanges();
    void refreshButtons();
    QCoro::Task<void> saveNote();

    QString m_elevatorId;
    QString m_currentNote;
    ElevatorService& m_elevators;
    QPlainTextEdit* m_field = nullptr;
    QLabel* m_counter = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    bool m_hasChanges = false;
    bool m_saving = false;
    std::optional<QString> m_saved;
};
