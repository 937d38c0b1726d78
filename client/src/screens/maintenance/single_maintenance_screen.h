#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/user.h"
#include "screens/maintenance/single_maintenance_store.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class EnumDropdown;
class IBuildingService;
class IElevatorService;
class IUserService;
class LoadingDropdown;
class ManagerSearchField;
class MaintenanceService;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class StepperView;
class TextInput;

struct SingleMaintenanceDeps {
    MaintenanceService* maintenances = nullptr;
    IElevatorService* elevators = nullptr;
    IUserService* users = nullptr;
    IBuildingService* buildings = nullptr;
    BackendClient* client = nullptr; // the building-manager search procedure
    std::function<std::optional<User>()> signedInUser;
    // Small screen: the page that replaces the wizard after the creation.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
    std::function<QString()> newId; // none: a fresh version-4 UUID

    static SingleMaintenanceDeps fromRegistry(ServiceLocator& registry);
};

// The managers' wizard of extra (non-periodic) maintenances: a building
// manager, one of his buildings and some of its elevators; a description and
// a date; a technician. What is chosen and created is the store's; the
// steps' views are drawn in their own file.
class SingleMaintenanceScreen : public Screen {
    Q_OBJECT
public:
    SingleMaintenanceScreen(QString maintenanceId, SingleMaintenanceDeps deps, const ScreenContext& context,
                            QWidget* parent = nullptr);
    ~SingleMaintenanceScreen() override;

    OwnedTask<void> loadFormData();
    // The search text decides after the pause (also called by the 300 ms timer).
    OwnedTask<void> runManagerSearch();
    void selectManager(const User& manager);
    void clearManager();
    OwnedTask<void> loadBuildings(QString managerId);
    void chooseBuilding(const QString& buildingId);
    OwnedTask<void> loadElevatorsForBuilding(QString buildingId);
    void setElevatorChosen(const QString& elevatorId, bool chosen);
    void setSelectAll(bool on);
    void setElevatorSearch(const QString& text);
    void setDate(const QDate& day);
    void chooseTechnician(const QString& technicianId);
    // Every chosen elevator gets its maintenance when the wizard is left meanwhile.
    OwnedTask<bool> saveMaintenance();

    const QString& maintenanceId() const { return m_store.maintenanceId(); }
    bool isLoading() const { return m_isLoading; }
    int currentStep() const;
    const QList<User>& filteredManagers() const;
    const QHash<QString, QList<Building>>& managerBuildings() const;
    const QList<Building>& buildings() const { return m_store.buildings(); }
    const QList<Elevator>& shownElevators() const { return m_store.shownElevators(); }
    const QList<Elevator>& selectedElevators() const { return m_store.selectedElevators(); }
    bool isLocked(const QString& elevatorId) const { return m_store.isLocked(elevatorId); }
    const std::optional<User>& selectedTechnician() const { return m_store.selectedTechnician(); }
    std::optional<QString> selectedBuildingManagerId() const;
    // The managers' lines of the list under the search field, as shown.
    QStringList managerListLines() const;
    bool isManagerListShown() const;
    int remoteSearches() const;

    // Views (tests).
    StepperView* stepper() const { return m_stepper; }
    TextInput* searchField() const;
    TextInput* descriptionField() const { return m_description; }
    QWidget* elevatorRow(const QString& elevatorId) const;
    QLabel* elevatorStatusLine(const QString& elevatorId) const;

protected:
    void onFirstFrame() override;
    QVariantMap viewState() const override;

private:
    QWidget* buildStep1();
    QWidget* buildStep2();
    QWidget* buildStep3();
    void redrawElevators();
    void redrawStep2();
    void redrawStep3();
    void redrawLoading();
    void dropBelowManager();
    void restoreStateFromNavigation();
    OwnedTask<bool> proceedToMaintenanceDetails();
    bool validateFields();
    static QLabel* boldLabel(const QString& text);

    SingleMaintenanceDeps m_deps;
    SingleMaintenanceStore m_store;
    bool m_isLoading = true;
    bool m_showBuildingError = false;
    bool m_showElevatorError = false;

    StepperView* m_stepper = nullptr;
    QScrollArea* m_desktopScroll = nullptr;
    ManagerSearchField* m_search = nullptr;
    LoadingDropdown* m_buildingChoice = nullptr;
    QWidget* m_elevatorCards = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QLineEdit* m_elevatorSearch = nullptr;
    QLabel* m_badge = nullptr;
    QVBoxLayout* m_elevatorColumn = nullptr;
    QHash<QString, QWidget*> m_elevatorRows;
    QHash<QString, QLabel*> m_statusLines;
    QLabel* m_stepErrors = nullptr;
    QFrame* m_buildingInfo = nullptr;
    QVBoxLayout* m_buildingInfoRows = nullptr;
    QLabel* m_selectedCount = nullptr;
    QLabel* m_selectedNames = nullptr;
    TextInput* m_description = nullptr;
    QPushButton* m_dateButton = nullptr;
    QLabel* m_dateError = nullptr;
    QVBoxLayout* m_summaryRows = nullptr;
    QFrame* m_technicianCard = nullptr;
    QVBoxLayout* m_technicianRows = nullptr;
    EnumDropdown* m_technicianBox = nullptr;
    QLabel* m_technicianNote = nullptr;
    QLabel* m_stepTitle = nullptr;
};
