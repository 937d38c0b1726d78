#pragma once

#include "components/list_screen.h"
#include "documents/document_assets.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/building.h"
#include "screens/manager/building_list_rules.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppDialog;
class BuildingService;
class CardGridView;
class ContractService;
class DataTableView;
class EdgeFunctionService;
class GroupedTableView;
class ProgressDialog;
class QComboBox;
class QToolButton;
class TechnicianProvider;
template <typename Row>
class RowTableModel;
template <typename Row>
class RowCardModel;

// What the building list reads and writes through.
struct BuildingListDeps {
    BuildingService* buildings = nullptr;
    EdgeFunctionService* functions = nullptr;
    ContractService* contracts = nullptr;
    // None: no technician choices and no names.
    TechnicianProvider* technicians = nullptr;
    ExportEnvironment exports;
    // Pages the list pushes off the desktop frame; none: nothing opens.
    std::function<QWidget*(const Building&)> detailPage;
    std::function<QWidget*()> mapPage;
    ClockFn clock;
};

// The managers' list of the firm's buildings: the process-wide copy that a
// returning manager sees at once, fees, elevator counts and manager contacts
// from the backend's export data, this month's periodic summary, the
// filters and sorts with the saved view state, the table (plain or grouped by
// district), the card grid, the small-screen list, the building stream, and
// the Excel and PDF exports fetched in batches of 100.
class ActiveBuildingsScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kPage = 50;
    static constexpr int kCacheSeconds = 1800;
    static constexpr int kSummarySeconds = 300;
    static constexpr int kBatch = 100;
    static constexpr int kManualFeeLimit = 10;

    // `technicianId`: the technician the opener asked for (a page's arguments).
    ActiveBuildingsScreen(BuildingListDeps deps, bool desktopLayout, const ScreenContext& context,
                          std::optional<QString> technicianId = std::nullopt, QWidget* parent = nullptr);
    ~ActiveBuildingsScreen() override;

    static void clearScreenCache();
    static void ageScreenCache(int seconds);
    static bool hasScreenCache();

    // State.
    const QList<Building>& buildings() const { return m_buildings; }
    QList<Building> filteredBuildings() const;
    const BuildingListRules::Filters& filters() const { return m_filters; }
    const BuildingListRules::SideData& side() const { return m_side; }
    const QStringList& districts() const { return m_districts; }
    bool isLoading() const { return m_isLoading; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool isLoadingTechnicians() const { return m_isLoadingTechnicians; }
    bool isShowingCachedData() const { return m_isShowingCachedData; }
    bool isListView() const { return m_isListView; }
    bool groupByDistrict() const { return m_groupByDistrict; }
    int displayedCount() const { return m_displayedCount; }
    const QVariantMap& columnVisibility() const { return m_columnVisibility; }
    std::optional<QDateTime> lastPeriodicSummaryLoad() const { return m_lastPeriodicSummaryLoad; }
    int activeFilterCount() const;

    // Loading.
    QCoro::Task<void> loadData(bool forceRefresh = false, bool silent = false);
    QCoro::Task<void> refreshData();
    QCoro::Task<void> loadBuildingFees(QList<Building> buildings);
    QCoro::Task<void> loadPeriodicMaintenanceSummary(QList<Building> buildings);

    // The controls' handlers.
    void setSearch(const QString& text);
    void chooseDistrict(const std::optional<QString>& district);
    void chooseTechnician(const std::optional<QString>& technicianId);
    void chooseStatus(BuildingStatusFilter status);
    void chooseMaintenance(PeriodicMaintenanceFilter maintenance);
    void chooseSort(BuildingSort sort);
    void toggleSortDirection();
    void resetFilters();
    void setListView(bool listView);
    void toggleGroupByDistrict();
    void openBuilding(const Building& building);
    void openMap();
    void handleMenuAction(const QString& value);
    QDialog* showColumnVisibilityDialog();
    // The small-screen filter dialog; apply() of its working values.
    AppDialog* showFilterDialog();

    // Exports.
    QCoro::Task<void> exportToExcel();
    QCoro::Task<void> exportToPdf();
    QString filterInfo() const;
    ProgressDialog* exportProgress() const { return m_exportDialog.data(); }

    // Views (tests).
    ListScreenView* listView() const { return m_list; }
    RowTableModel<Building>* tableModel() const { return m_tableModel; }
    DataTableView* tableView() const { return m_tableView; }
    CardGridView* gridView() const { return m_gridView; }
    RowCardModel<Building>* gridModel() const { return m_gridModel; }
    GroupedTableView* groupedView() const { return m_grouped; }
    CardGridView* mobileList() const { return m_mobileList; }
    RowCardModel<Building>* mobileModel() const { return m_mobileModel; }
    QComboBox* filterBox(const QString& name) const { return m_boxes.value(name); }
    QToolButton* directionButton() const { return m_directionButton; }
    QToolButton* groupButton() const { return m_groupButton; }
    QToolButton* filterButton() const { return m_filterButton; }

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    // The frame kept the list for a new entry (a technician's buildings).
    void onArgumentsChanged(const QVariantMap& args) override;

private:
    struct Cache;
    static Cache& cache();

    QDateTime now() const;
    void bindViewState();
    void restoreCachedData();
    void cacheCurrentData();
    void updateDistricts();
    void startLoad(bool forceRefresh, bool silent);
    void runSupplementalLoads(QList<Building> buildings);
    QCoro::Task<void> supplementalLoads(QList<Building> buildings);
    QCoro::Task<QHash<QString, QJsonObject>> fetchBuildingFeeSnapshot(QStringList ids);
    QCoro::Task<void> calculateBuildingFeesManually(QList<Building> buildings);
    QCoro::Task<void> calculateOneFee(Building building);
    QCoro::Task<void> loadTechnicians();
    QCoro::Task<void> onBuildingStream(QList<Building> buildings);
    QCoro::Task<QList<QStringList>> getExportData(QList<Building> buildings);
    QCoro::Task<void> exportList(bool excel);
    void saveState();
    void redraw();
    void buildDesktop();
    void buildSmallScreen();
    void fillDesktopFilters();
    void syncShownCount();

    BuildingListDeps m_deps;
    bool m_desktopLayout;
    std::optional<QString> m_argumentTechnician;

    // Data.
    QList<Building> m_buildings;
    QStringList m_districts;
    BuildingListRules::Filters m_filters;
    BuildingListRules::SideData m_side;
    std::optional<QDateTime> m_lastPeriodicSummaryLoad;
    bool m_isLoading = false;
    bool m_isRefreshing = false;
    bool m_isLoadingTechnicians = false;
    bool m_isShowingCachedData = false;
    bool m_summaryRunning = false;

    // View state.
    bool m_isListView = true;
    bool m_groupByDistrict = false;
    int m_displayedCount = kPage;
    QVariantMap m_columnVisibility;
    ViewStateBinding m_state;
    bool m_restoring = false;
    QPointer<ProgressDialog> m_exportDialog;

    // Views.
    ListScreenView* m_list = nullptr;
    RowTableModel<Building>* m_tableModel = nullptr;
    DataTableView* m_tableView = nullptr;
    RowCardModel<Building>* m_gridModel = nullptr;
    CardGridView* m_gridView = nullptr;
    GroupedTableView* m_grouped = nullptr;
    QList<QList<Building>> m_groupRows;
    QHash<QString, QComboBox*> m_boxes;
    QToolButton* m_directionButton = nullptr;
    QToolButton* m_groupButton = nullptr;
    QToolButton* m_columnsButton = nullptr;
    QToolButton* m_filterButton = nullptr;
    QToolButton* m_viewButton = nullptr;
    RowCardModel<Building>* m_mobileModel = nullptr;
    CardGridView* m_mobileList = nullptr;
};
