#pragma once

#include "screens/buildings/building_view_rules.h"
#include "components/detail_sections.h"
#include "layouts/screen.h"
#include "models/block.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <optional>

class AuthProvider;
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

// One information row of the building detail's cards.
struct BuildingInfoRow {
    QString icon;
    QString label;
    QString value;
    QColor valueColor; // invalid: the default dark grey
};

// The chip of this month's periodic maintenance.
struct PeriodicBadge {
    bool loading = false; // the elevators are not there yet
    QString icon;
    QString text;
    QColor color;
};

// One month of the periodic maintenance calendar.
struct PeriodicCalendarMonth {
    QString label;     // "Mart 2025"
    int completed = 0; // completed periodic records of the month
    int counted = 0;   // elevators the calendar counts
    QString status;    // "Tamamlandı", "Kısmen", "Yapılmadı"
    QColor color;
};

// A building for a manager: its data, its manager and technician with their
// actions, this month's periodic maintenance and a twelve-month calendar,
// the latest completed maintenances and resolved issues, and its blocks with
// their elevators. Cached data shows at once and fresh data replaces it.
class BuildingDetailScreen : public Screen {
    Q_OBJECT
public:
    BuildingDetailScreen(Building building, BuildingDetailDeps deps, const ScreenContext& context,
                         QWidget* parent = nullptr);

    // The groups of the blocks, then the elevators without a block, then
    // those whose block is not among the blocks (never dropped).
    static QList<BlockGroup> buildBlocksAndElevatorsData(const QList<Block>& blocks, const QList<Elevator>& elevators);
    // The periodic maintenance rows of this month; a single text row while
    // there is nothing to count (none: still loading).
    static std::optional<QList<BuildingInfoRow>> maintenanceInfo(const std::optional<QList<Elevator>>& elevators,
                                                                 const QDate& today);
    static PeriodicBadge periodicBadge(const std::optional<QList<Elevator>>& elevators, const QDate& today);
    // The current month and the 11 before it, newest first; empty when there
    // is no periodic record at all.
    static QList<PeriodicCalendarMonth> periodicCalendar(const QList<Maintenance>& records, int countedElevators,
                                                         const QDate& today);
    static QColor navigationIconColor(const Building& building);
    static bool isActiveBuilding(const Building& building);
    // The primary technician's row when he is one (role "technician").
    static std::optional<QJsonObject> assignedTechnician(const Building& building);
    static QString taxNumberText(const Building& building);
    static QString elevatorDisplayName(const Elevator& elevator);

    const Building& building() const { return m_building; }
    bool isLoadingData() const { return m_loading; }
    bool isRefreshing() const { return m_refreshing; }
    bool isLoadingHistory() const { return m_historyLoading; }
    const std::optional<QList<Elevator>>& elevators() const { return m_elevators; }
    const std::optional<QList<Block>>& blocks() const { return m_blocks; }
    const QList<BlockGroup>& groups() const { return m_groups; }
    const std::optional<QList<Maintenance>>& recentMaintenances() const { return m_recentMaintenances; }
    const std::optional<QList<Issue>>& recentIssues() const { return m_recentIssues; }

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
    OwnedTask<void> loadCachedDataIfAvailable();
    OwnedTask<void> startLoads();
    void restoreStateFromNavigation();
    void redraw();
    void placeBusyBadge();
    QDate today() const;
    bool isManager() const;
    // Opens it; with `reloads`, the building is read again when the page comes back (`onlyOnTrue`: when it saved).
    void open(DetailTarget target, bool reloads = false, bool onlyOnTrue = false);
    QVariantMap buildingArgs(bool withForm) const;
    QWidget* buildingInfoCard();
    QWidget* periodicCard();
    QWidget* managerCard();
    QWidget* technicianSection();
    QWidget* historyCard(bool maintenances);
    QWidget* elevatorSection();
    QWidget* elevatorGroup(const BlockGroup& group);
    QWidget* desktopElevatorCard(const Elevator& elevator);
    QWidget* mobileElevatorCard(const Elevator& elevator);

    void resizeEvent(QResizeEvent* event) override;

    Building m_building;
    BuildingDetailDeps m_deps;
    bool m_loading = false;
    bool m_refreshing = false;
    bool m_historyLoading = false;
    std::optional<QList<Elevator>> m_elevators;
    std::optional<QList<Block>> m_blocks;
    QList<BlockGroup> m_groups;
    std::optional<QList<Maintenance>> m_recentMaintenances;
    std::optional<QList<Issue>> m_recentIssues;
    int m_gridColumns = 3;

    DetailPage* m_page = nullptr;
    QLabel* m_busy = nullptr;
};
