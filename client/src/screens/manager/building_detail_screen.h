#pragma once

#include "layouts/screen.h"
#include "models/block.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "utils/clock.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <optional>

class BuildingService;
class IIssueService;
class MaintenanceService;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class TechnicianProvider;

struct BuildingDetailDeps {
    BuildingService* buildings = nullptr;
    MaintenanceService* maintenances = nullptr;
    IIssueService* issues = nullptr;
    TechnicianProvider* technicians = nullptr;
    // Pages pushed off the desktop frame; none: nothing opens.
    std::function<QWidget*(const Building&)> editPage;
    std::function<QWidget*(const Building&)> reassignPage;
    std::function<QWidget*(const Elevator&)> elevatorPage;
    ClockFn clock;
};

// One group of the building's elevators: a block (none: those without one)
// with its elevators in list order.
struct BlockGroup {
    std::optional<Block> block;
    QList<Elevator> elevators;
    // Elevators whose block names no block of the building.
    bool unknownBlock = false;
};

// One information row of the building detail's cards.
struct BuildingInfoRow {
    QString icon;
    QString label;
    QString value;
    QColor valueColor; // invalid: the default dark grey
};

// A building for a manager: its data, blocks with their elevators, this
// month's periodic maintenance, and its latest completed maintenances and
// resolved issues. Cached data shows at once and fresh data replaces it.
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
    static QColor navigationIconColor(const Building& building);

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
    QCoro::Task<bool> refreshBuildingData(bool useCache);
    QCoro::Task<void> loadRecentHistory();
    void editBuilding();
    void reassignManager();

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    QCoro::Task<void> loadCachedDataIfAvailable();
    QCoro::Task<void> startLoads();
    void restoreStateFromNavigation();
    void redraw();
    QDate today() const;
    QWidget* infoCard();
    QWidget* maintenanceCard();
    QWidget* blocksCard();
    QWidget* historyCard(bool maintenances);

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
    std::optional<double> m_restoreScroll;

    QStackedLayout* m_stack = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_busy = nullptr;
};
