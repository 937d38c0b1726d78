#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "documents/document_assets.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/building.h"
#include "screens/manager/building_list_rules.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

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
class ListPresenter;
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
    const QList<Building>& buildings() const;
    QList<Building> filteredBuildings() const;
    const BuildingListRules::Filters& filters() const { return m_filters; }
    const BuildingListRules::SideData& side() const { return m_side; }
    const QStringList& districts() const { return m_districts; }
    bool isLoading() const;
    bool isRefreshing() const;
    bool isLoadingTechnicians() const { return m_isLoadingTechnicians; }
    bool isShowingCachedData() const { return m_isShowingCachedData; }
    bool isListView() const;
    bool groupByDistrict() const;
    int displayedCount() const;
    const QVariantMap& columnVisibility() const;
    std::optional<QDateTime> lastPeriodicSummaryLoad() const { return m_lastPeriodicSummaryLoad; }
    int activeFilterCount() const;

    // Loading.
    OwnedTask<void> loadData(bool forceRefresh = false, bool silent = false);
    OwnedTask<void> refreshData();
    OwnedTask<void> loadBuildingFees(QList<Building> buildings);
    OwnedTask<void> loadPeriodicMaintenanceSummary(QList<Building> buildings);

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
    OwnedTask<void> exportToExcel();
    OwnedTask<void> exportToPdf();
    QString filterInfo() const;
    ProgressDialog* exportProgress() const { return m_exportDialog.data(); }

    // Views (tests).
    ListScreenView* listView() const { return m_list; }
    RowTableModel<Building>* tableModel() const;
    DataTableView* tableView() const;
    CardGridView* gridView() const;
    RowCardModel<Building>* gridModel() const;
    GroupedTableView* groupedView() const;
    CardGridView* mobileList() const;
    RowCardModel<Building>* mobileModel() const;
    QComboBox* filterBox(const QString& name) const;
    QToolButton* directionButton() const;
    QToolButton* groupButton() const;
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
    void declareList();
    QList<ListColumn<Building>> listColumns();
    QList<ListChoice> districtChoices(const QString& none, bool withChosen) const;
    QList<ListChoice> technicianChoices(const QString& none) const;
    void restoreCachedData();
    void cacheCurrentData();
    void setBuildings(QList<Building> buildings);
    void startLoad(bool forceRefresh, bool silent);
    void runSupplementalLoads(QList<Building> buildings);
    OwnedTask<void> supplementalLoads(QList<Building> buildings);
    OwnedTask<QHash<QString, QJsonObject>> fetchBuildingFeeSnapshot(QStringList ids);
    OwnedTask<void> calculateBuildingFeesManually(QList<Building> buildings);
    OwnedTask<void> calculateOneFee(Building building);
    OwnedTask<void> loadTechnicians();
    OwnedTask<void> onBuildingStream(QList<Building> buildings);
    OwnedTask<QList<QStringList>> getExportData(QList<Building> buildings);
    OwnedTask<void> exportList(bool excel);
    void saveState();
    void buildDesktop();
    void buildSmallScreen();
    void redrawTools();

    BuildingListDeps m_deps;
    bool m_desktopLayout;
    std::optional<QString> m_argumentTechnician;

    // Data beside the rows (the model holds them).
    QStringList m_districts;
    BuildingListRules::Filters m_filters;
    BuildingListRules::SideData m_side;
    std::optional<QDateTime> m_lastPeriodicSummaryLoad;
    bool m_isLoadingTechnicians = false;
    bool m_isShowingCachedData = false;
    bool m_summaryRunning = false;
    QPointer<ProgressDialog> m_exportDialog;

    // The list: its declared values and its views.
    ListModel<Building>* m_model = nullptr;
    ListValue<QString>* m_search = nullptr;
    ListValue<std::optional<QString>>* m_district = nullptr;
    ListValue<std::optional<QString>>* m_technician = nullptr;
    ListValue<BuildingSort>* m_sort = nullptr;
    ListValue<BuildingStatusFilter>* m_status = nullptr;
    ListValue<PeriodicMaintenanceFilter>* m_maintenance = nullptr;
    ListValue<bool>* m_ascending = nullptr;
    ListScreenView* m_list = nullptr;
    ListPresenter<Building>* m_views = nullptr;
    QToolButton* m_columnsButton = nullptr;
    QToolButton* m_filterButton = nullptr;
    QToolButton* m_viewButton = nullptr;
};
