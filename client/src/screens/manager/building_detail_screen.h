#pragma once

#include "screens/buildings/building_view_rules.h"
#include "screens/manager/building_detail_rules.h"
#include "screens/manager/building_detail_sections.h"
#include "components/detail_sections.h"
#include "layouts/screen.h"
#include "models/block.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <optional>

class AuthProvider;
class BuildingDetailStore;
class BuildingService;
class IIssueService;
class MaintenanceService;
class QLabel;
class DetailPage;
class QVBoxLayout;
class TechnicianProvider;

struct BuildingDetailDeps {
    BuildingService* buildings = nullptr;
    MaintenanceService* maintenances = nullptr;
    IIssueService* issues = nullptr;
    TechnicianProvider* technicians = nullptr;
    AuthProvider* auth = nullptr;
    // Pages pushed off the desktop frame, by screen name; none: nothing opens.
    std::function<QWidget*(const QString& screen, const QVariantMap& args)> page;
    ClockFn clock;
};

// One group of the building's elevators: a block (none: those without one,
// or those of a block not loaded) with its elevators in list order.
using BlockGroup = BuildingViewRules::ElevatorGroup;

// A building for a manager: its data, its manager and technician with their
// actions, this month's periodic maintenance and a twelve-month calendar,
// the latest completed maintenances and resolved issues, and its blocks with
// their elevators. Cached data shows at once and fresh data replaces it.
class BuildingDetailScreen : public Screen {
    Q_OBJECT
public:
    BuildingDetailScreen(Building building, BuildingDetailDeps deps, const ScreenContext& context,
                         QWidget* parent = nullptr);

    const Building& building() const;
    bool isLoadingData() const;
    bool isRefreshing() const;
    bool isLoadingHistory() const;
    const std::optional<QList<Elevator>>& elevators() const;
    const std::optional<QList<Block>>& blocks() const;
    const QList<BlockGroup>& groups() const { return m_groups; }
    const std::optional<QList<Maintenance>>& recentMaintenances() const;
    const std::optional<QList<Issue>>& recentIssues() const;

    // True when the data came from the cache.
    OwnedTask<bool> refreshBuildingData(bool useCache);
    OwnedTask<void> loadBuilding();
    OwnedTask<void> loadRecentHistory();

    // Actions.
    void editBuilding();
    void reassignManager();
    void navigateToCustomerDetail();
    void navigateToBuildingAssignment();
    void addElevator();
    void openElevator(const Elevator& elevator);
    void openMaintenanceHistory();
    void openIssueHistory();
    OwnedTask<void> showDeactivateDialog();
    OwnedTask<void> deactivate(QString reason);
    OwnedTask<void> removeTechnician();
    OwnedTask<void> openAddressNavigation();
    OwnedTask<void> showPeriodicMaintenanceCalendar();

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    void restoreStateFromNavigation();
    void redraw();
    void placeBusyBadge();
    QDate today() const;
    bool isManager() const;
    // Opens it; with `reloads`, the building is read again when the page comes back (`onlyOnTrue`: when it saved).
    void open(DetailTarget target, bool reloads = false, bool onlyOnTrue = false);
    QVariantMap buildingArgs(bool withForm) const;
    QWidget* elevatorSection();

    void resizeEvent(QResizeEvent* event) override;

    BuildingDetailDeps m_deps;
    BuildingDetailStore* m_store = nullptr;
    BuildingDetailActions m_actions;
    QList<BlockGroup> m_groups;
    int m_gridColumns = 3;

    DetailPage* m_page = nullptr;
    QLabel* m_busy = nullptr;
};
