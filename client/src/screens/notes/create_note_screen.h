#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/technician_note.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>

#include <optional>

class BusyButton;
class EdgeFunctionService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
namespace NoteKit {
class AgendaFields;
class PhotoGrid;
} // namespace NoteKit

// The technician's note editor: a new personal note or an edit of one, with
// agenda settings, one of his buildings and elevators, and photos. Closes
// with true after a save. One layout for every size, at most 1200 wide.
class CreateNoteScreen : public Screen {
    Q_OBJECT
public:
    CreateNoteScreen(QString technicianId, std::optional<TechnicianNote> note, EdgeFunctionService& functions,
                     const ScreenContext& context, QWidget* parent = nullptr);

    bool isEditing() const { return m_note.has_value(); }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    QString loadError() const { return m_loadError; }

    OwnedTask<void> loadData();
    void chooseBuilding(std::optional<QString> buildingId);
    void chooseElevator(std::optional<QString> elevatorId);
    OwnedTask<void> pickBuilding();
    OwnedTask<void> addPhoto(bool fromCamera);
    void removePhoto(int index);
    // The body that save sends.
    QJsonObject noteBody() const;
    OwnedTask<void> save();
    OwnedTask<void> offerNewerNote(QString sentence);

    const QList<Elevator>& buildingElevators() const { return m_buildingElevators; }
    const QStringList& photos() const;
    std::optional<QString> chosenBuilding() const { return m_buildingId; }
    std::optional<QString> chosenElevator() const { return m_elevatorId; }

private:
    void fillFromNote();
    void showForm();
    void refreshLocation();
    void setBusy(bool busy);

    QString m_technicianId;
    std::optional<TechnicianNote> m_note;
    // a new note's own key from its first send on: a send again is the same note
    QString m_createKey;
    EdgeFunctionService& m_functions;
    bool m_loading = true;
    bool m_busy = false;
    QString m_loadError;
    QList<Building> m_buildings;
    QList<Elevator> m_elevators;
    QList<Elevator> m_buildingElevators;
    std::optional<QString> m_buildingId, m_elevatorId;
    std::optional<QJsonObject> m_buildingData, m_elevatorData, m_customerData;
    TechnicianNoteType m_type = TechnicianNoteType::personal;

    QStackedWidget* m_stack = nullptr;
    QLabel* m_loadErrorLabel = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_titleError = nullptr;
    QPlainTextEdit* m_content = nullptr;
    QComboBox* m_typeBox = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_priority = nullptr;
    QPushButton* m_buildingButton = nullptr;
    QComboBox* m_elevator = nullptr;
    NoteKit::AgendaFields* m_agenda = nullptr;
    NoteKit::PhotoGrid* m_photoGrid = nullptr;
    QPushButton* m_camera = nullptr;
    QPushButton* m_gallery = nullptr;
    BusyButton* m_save = nullptr;
};
