/*
 * Declares a form screen that keeps the offered lists, the current choices and its input widgets
 * as separate members. The outside drives it through setters that take ids, reads it back through
 * const accessors, and starts picking, photo adding and submitting as coroutines returning
 * OwnedTask. Services reach it through one Deps bundle, so the constructor signature stays the
 * same when a dependency is added.
 */
#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>

#include <functional>
#include <optional>

class BusyButton;
class EdgeFunctionService;
class IBuildingService;
class IElevatorService;
class IUserService;
class MultiSelectDropdown;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class ToggleSwitch;
namespace NoteKit {
class AgendaFields;
class PhotoGrid;
} // namespace NoteKit

// The managers' form giving one or several technicians a note, optionally
// tied to a building and elevator, with photos and an agenda slot.
class ManagerNoteAssignmentScreen : public Screen {
    Q_OBJECT
public:
    // The services are raw pointers that default to null, so this struct owns nothing and can be
    // filled in part.
    struct Deps {
        IUserService* users = nullptr;
        IBuildingService* buildings = nullptr;
        IElevatorService* elevators = nullptr;
        EdgeFunctionService* functions = nullptr;
        // Empty unless set: a default std::function tests false, and calling it throws
        // std::bad_function_call.
        std::function<bool()> signedIn;
    };
    ManagerNoteAssignmentScreen(Deps deps, const ScreenContext& context, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    // This and the other list accessors return references to members, so a result kept beyond the
    // screen's life dangles and one kept across a refill sees the new contents.
    const QList<User>& technicians() const { return m_technicians; }
    const QList<Building>& buildings() const { return m_buildings; }
    const QList<Elevator>& buildingElevators() const { return m_buildingElevators; }
    const QStringList& selected() const { return m_selected; }
    bool severalMode() const { return m_several; }

    void setSeveralMode(bool on);
    void setSelected(const QStringList& technicianIds);
    // std::nullopt means no building, which stays distinct from an empty id string.
    void chooseBuilding(std::optional<QString> buildingId);
    void chooseElevator(std::optional<QString> elevatorId);
    OwnedTask<void> pickBuilding();
    OwnedTask<void> addPhoto();
    void removePhoto(int index);
    QJsonObject noteData() const;
    OwnedTask<void> submit();
    void closeScreen();
    static QString elevatorLabel(const Elevator& elevator);

    const QStringList& photos() const;

private:
    OwnedTask<void> loadData();
    // A list the form offers; a failed read leaves it empty and is logged.
    template <typename Row>
    OwnedTask<void> loadChoices(QCoro::Task<QList<Row>> read, QList<Row>* into, QString failureLog);
    void loadEnded();
    void refreshTechnicians();
    void refreshLocation();
    void setBusy(bool busy);
    // One send of the assignment; `refused` set when the backend said no.
    static QCoro::Task<void> sendAssignment(EdgeFunctionService* functions, QJsonObject request, bool* refused);

    Deps m_deps;
    QString m_createKey;
    // Starts true, so isLoading() already answers true before the constructor body has run.
    bool m_loading = true;
    int m_pending = 0;
    bool m_busy = false;
    bool m_several = false;
    QList<User> m_technicians;
    QList<Building> m_buildings;
    QList<Elevator> m_elevators;
    QList<Elevator> m_buildingElevators;
    QStringList m_selected;
    // Held by value rather than as a pointer into m_buildings, so refilling that list cannot leave
    // the choice dangling.
    std::optional<Building> m_building;
    std::optional<Elevator> m_elevatorChosen;

    QStackedWidget* m_stack = nullptr;
    ToggleSwitch* m_modeSwitch = nullptr;
    QComboBox* m_technicianBox = nullptr;
    MultiSelectDropdown* m_multi = nullptr;
    QLabel* m_selectedCount = nullptr;
    QLabel* m_technicianError = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_titleError = nullptr;
    QPlainTextEdit* m_content = nullptr;
    QComboBox* m_priority = nullptr;
    QComboBox* m_category = nullptr;
    QPushButton* m_buildingButton = nullptr;
    QComboBox* m_elevator = nullptr;
    QLabel* m_elevatorHint = nullptr;
    NoteKit::PhotoGrid* m_photoGrid = nullptr;
    QPushButton* m_addPhoto = nullptr;
    NoteKit::AgendaFields* m_agenda = nullptr;
    QPushButton* m_cancel = nullptr;
    BusyButton* m_assign = nullptr;
};
