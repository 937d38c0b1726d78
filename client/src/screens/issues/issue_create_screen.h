/*
 * Declares an issue wizard whose choices depend on one another: buildings are loaded for a
 * manager's id and elevators for a building's id, so a choice higher up decides which lists lie
 * below it. The loads and the submission return OwnedTask, so control can come back to the event
 * loop before they are done, and two flags tell outside code that work is running. The lists, the
 * chosen ids and the widgets are separate fields, which have to be kept in step.
 */
#pragma once

#include "enums/issue_severity.h"
#include "layouts/screen.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class BuildingService;
class DetailCard;
class EnumDropdown;
class IIssueService;
class ISystemIntegrationHooks;
class IconButton;
class IssueService;
class IssueSeverityPicker;
class IssueUrgencyBox;
class LoadingDropdown;
class ManagerSearchField;
class QLabel;
class QScrollArea;
class QStackedWidget;
class StepperView;
class TextInput;
class UserService;

// Plain pointers that default to null: the struct deletes nothing, so the services have to outlive
// the screen that keeps these dependencies.
struct CreateIssueDeps {
    UserService* users = nullptr;
    BuildingService* buildings = nullptr;
    IIssueService* issues = nullptr;
    ISystemIntegrationHooks* hooks = nullptr; // informs the assigned technician
    BackendClient* client = nullptr;          // the building-manager search procedure
    // A function rather than a stored user, so the answer is the one valid at the moment of the
    // call. It can be absent in two ways: the function itself unset, where calling it throws
    // std::bad_function_call, or set and returning nullopt.
    std::function<std::optional<User>()> signedInUser;
    // Small screen: the page that replaces the wizard after the creation.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;

    static CreateIssueDeps fromRegistry(ServiceLocator& registry);
};

// The managers' issue creation wizard: a building manager found by a live
// search, one of his buildings and one of its elevators; a description, the
// urgency and a category; a technician and a severity. The issue is created
// for the technician, who is told of it. "Acil Durum" stores the severity
// high whatever was chosen (the issue record writes it so).
class CreateIssueScreen : public Screen {
    Q_OBJECT
public:
    CreateIssueScreen(CreateIssueDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~CreateIssueScreen() override;

    OwnedTask<void> loadInitialData();
    void selectManager(const User& manager);
    void clearManager();
    // The id comes by value, unlike in the choose methods: a coroutine copies it into its frame,
    // where it stays valid across a suspension even if the caller's string is gone by then.
    OwnedTask<void> loadBuildings(QString managerId);
    void chooseBuilding(const QString& buildingId);
    OwnedTask<void> loadElevators(QString buildingId);
    void chooseElevator(const QString& elevatorId);
    void chooseTechnician(const QString& technicianId);
    void setUrgent(bool urgent);
    void setCategory(const QString& category);
    void setSeverity(IssueSeverity severity);
    // The main button: checks the step, then moves on or submits.
    OwnedTask<bool> handleNextOrSubmit();
    OwnedTask<void> submitIssue();
    OwnedTask<void> refreshAllData();

    bool isLoadingData() const { return m_isLoadingData; }
    bool isLoading() const { return m_isLoading; }
    int currentStep() const;
    // The lists are handed out by reference. A caller that holds one over a reload sees the new
    // content, and pointers or iterators into the old content may no longer be valid.
    const QList<User>& technicians() const { return m_technicians; }
    const QList<User>& buildingManagers() const { return m_buildingManagers; }
    const QList<Building>& buildings() const { return m_buildings; }
    const QList<Elevator>& elevators() const { return m_elevators; }
    // Not inline like its neighbours, because no field of this class holds the manager's id. As it
    // returns a reference, the optional behind it must live on after the call.
    const std::optional<QString>& selectedBuildingManagerId() const;
    const std::optional<QString>& selectedBuildingId() const { return m_selectedBuildingId; }
    const std::optional<QString>& selectedElevatorId() const { return m_selectedElevatorId; }
    const std::optional<QString>& selectedTechnicianId() const { return m_selectedTechnicianId; }
    const std::optional<QString>& selectedCategory() const { return m_selectedCategory; }
    IssueSeverity selectedSeverity() const { return m_selectedSeverity; }
    bool isUrgent() const { return m_isUrgent; }

    // Views (tests).
    StepperView* stepper() const { return m_stepper; }
    ManagerSearchField* managerSearch() const { return m_search; }
    EnumDropdown* buildingField() const;
    EnumDropdown* elevatorField() const;
    TextInput* descriptionField() const { return m_description; }
    EnumDropdown* categoryField() const { return m_categoryBox; }
    IssueUrgencyBox* urgencyBox() const { return m_urgent; }
    IssueSeverityPicker* severityPicker() const { return m_severity; }
    EnumDropdown* technicianField() const { return m_technicianBox; }
    QWidget* primaryTechnicianCard() const;
    QWidget* elevatorCard() const;
    QWidget* buildingCard() const;
    IconButton* refreshButton() const { return m_refresh; }

protected:
    void onFirstFrame() override;
    QVariantMap viewState() const override;

private:
    QWidget* buildStep1();
    QWidget* buildStep2();
    QWidget* buildStep3();
    void dropBelowManager();
    void redrawChoices();
    void redrawCards();
    void redrawLoading();
    bool validateStep(int step);
    const Building* findBuilding(const QString& id) const;
    const Elevator* findElevator(const QString& id) const;
    const User* primaryTechnician() const;
    void restoreStateFromNavigation();
    OwnedTask<void> loadLists(bool useCache);

    CreateIssueDeps m_deps;
    // The one service this screen co-owns; those in m_deps are borrowed. A shared_ptr member works
    // with the forward declaration because the deleter is fixed where the object is created.
    std::shared_ptr<IssueService> m_issueService;
    int m_restoredStep = 0;
    double m_restoredScroll = 0;
    // An empty optional means nothing is chosen yet, which stays distinct from an empty id.
    std::optional<QString> m_selectedBuildingId;
    std::optional<QString> m_selectedElevatorId;
    std::optional<QString> m_selectedTechnicianId;
    std::optional<QString> m_selectedCategory;
    // Has a starting value instead of an optional, so a severity can be read before the user picks
    // one.
    IssueSeverity m_selectedSeverity = IssueSeverity::MEDIUM;
    bool m_isUrgent = false;
    // True from construction on, so the screen already counts as loading before the first load has
    // begun; m_isLoading starts out false.
    bool m_isLoadingData = true;
    bool m_isLoading = false;
    QList<User> m_technicians;
    QList<User> m_buildingManagers;
    QList<Building> m_buildings;
    QList<Elevator> m_elevators;

    // Null until the widgets are built. The inline getters return these pointers unchecked, so a
    // call before that yields null.
    QStackedWidget* m_stack = nullptr;
    StepperView* m_stepper = nullptr;
    QScrollArea* m_desktopScroll = nullptr;
    IconButton* m_refresh = nullptr;
    ManagerSearchField* m_search = nullptr;
    LoadingDropdown* m_buildingChoice = nullptr;
    LoadingDropdown* m_elevatorChoice = nullptr;
    DetailCard* m_elevatorCard1 = nullptr;
    DetailCard* m_buildingCard = nullptr;
    DetailCard* m_elevatorCard2 = nullptr;
    TextInput* m_description = nullptr;
    IssueUrgencyBox* m_urgent = nullptr;
    EnumDropdown* m_categoryBox = nullptr;
    DetailCard* m_technicianCard = nullptr;
    IssueSeverityPicker* m_severity = nullptr;
    EnumDropdown* m_technicianBox = nullptr;
    QLabel* m_technicianNote = nullptr;
};
