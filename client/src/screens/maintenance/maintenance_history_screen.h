#pragma once

#include "components/list_screen.h"
#include "documents/document_assets.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/user.h"
#include "screens/maintenance/maintenance_history_rules.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppDialog;
class CardGridView;
class DataTableView;
class GroupedTableView;
class IElevatorService;
class IUserService;
class MaintenanceService;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
template <typename Row>
class RowTableModel;
template <typename Row>
class RowCardModel;

struct MaintenanceHistoryDeps {
    MaintenanceService* maintenances = nullptr;
    IUserService* users = nullptr;
    IElevatorService* elevators = nullptr;
    ExportEnvironment exports;
    // The detail page a row opens off the desktop frame; none: nothing opens.
    std::function<QWidget*(const QString& maintenanceId)> detailPage;
    ClockFn clock;
};

// The managers' history of completed and paused maintenances of every
// building: a list cache shared by every instance for 30 minutes, the
// technicians, the elevator names fetched eight at a time, local filters,
// search and sort, the desktop table (flat and paged, or grouped by building),
// cards, the small-screen rows and cards with their filter dialog, the saved
// view state and the Excel export.
class MaintenanceHistoryScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kCacheSeconds = 1800;
    static constexpr int kPrefetchBatch = 8;

    MaintenanceHistoryScreen(MaintenanceHistoryDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~MaintenanceHistoryScreen() override;

    // The list shared by every instance (tests start without one).
    static void clearListCache();
    static void ageListCache(int seconds);
    static bool hasListCache();

    // State.
    const QList<Maintenance>& maintenances() const { return m_maintenances; }
    QList<Maintenance> filteredMaintenances() const;
    const MaintenanceHistoryRules::Filters& filters() const { return m_filters; }
    const QList<User>& technicians() const { return m_technicians; }
    const QHash<QString, Elevator>& elevatorCache() const { return m_elevatorCache; }
    bool isLoading() const { return m_isLoading; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool restoredFromCache() const { return m_restoredFromCache; }
    bool isListView() const { return m_isListView; }
    bool groupByBuilding() const { return m_groupByBuilding; }
    int displayedCount() const { return m_displayedCount; }
    const QVariantMap& columnVisibility() const { return m_columnVisibility; }
    // Loads that reached the backend for the list.
    int backendLoads() const { return m_backendLoads; }
    bool isPrefetching() const { return m_prefetching; }

    QCoro::Task<void> loadInitialData(bool forceRefresh = false, bool silent = false);
    QCoro::Task<void> refreshData();

    // The controls' handlers.
    void setSearch(const QString& text);
    void applyDateRange(std::optional<QDate> start, std::optional<QDate> end);
    void chooseTechnician(const std::optional<QString>& technicianId);
    void chooseType(const std::optional<QString>& type);
    void chooseParts(const std::optional<QString>& parts);
    void chooseSort(const QString& sortBy);
    void toggleSortDirection();
    void setListView(bool listView);
    void toggleGroupByBuilding();
    void setColumnVisible(const QString& key, bool visible);
    void clearFilters();  // the desktop's "Filtreleri Temizle"
    void resetFilters();  // the small-screen menu's "Filtreleri Sıfırla"
    void handleMenuAction(const QString& value);
    void openMaintenance(const Maintenance& maintenance);
    QCoro::Task<void> exportToExcel();

    // Dialogs, open without blocking.
    AppDialog* showDateRangeDialog();
    AppDialog* showFilterDialog();
    QDialog* showColumnVisibilityDialog();

    // Views (tests).
    ListScreenView* listView() const { return m_list; }
    DataTableView* tableView() const { return m_table; }
    RowTableModel<Maintenance>* tableModel() const { return m_tableModel; }
    CardGridView* gridView() const { return m_grid; }
    RowCardModel<Maintenance>* gridModel() const { return m_gridModel; }
    GroupedTableView* groupedView() const { return m_grouped; }
    CardGridView* mobileList() const { return m_mobileList; }
    RowCardModel<Maintenance>* mobileModel() const { return m_mobileModel; }
    QComboBox* filterBox(const QString& name) const;
    QComboBox* dateRangeBox() const { return m_dateButton; }
    QToolButton* directionButton() const { return m_direction; }
    QToolButton* groupButton() const { return m_groupButton; }
    QToolButton* columnsButton() const { return m_columnsButton; }
    QToolButton* viewToggle() const { return m_viewToggle; }
    QToolButton* filterButton() const { return m_filterButton; }
    QLabel* filterBadge() const { return m_filterBadge; }
    QWidget* dateChip() const { return m_dateChip; }
    QWidget* technicianChip() const { return m_technicianChip; }
    QLabel* loadingLine() const { return m_loadingLine; }
    QWidget* mobileHeader() const { return m_mobileHeaderHost; }

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    void onLeave() override;

private:
    struct ListCache;
    static ListCache& listCache();
    // The backend filters a list was loaded with.
    struct LoadKey {
        std::optional<QString> technicianId;
        std::optional<QDateTime> startDate;
        std::optional<QDateTime> endDate;
    };
    static bool covers(const LoadKey& loaded, const MaintenanceHistoryRules::Filters& filters);
    LoadKey currentKey() const;

    QDateTime now() const;
    MaintenanceHistoryRules::Lookups lookups() const;
    void bindViewState();
    std::optional<QVariantMap> ownState() const;
    void saveState();
    void restoreTechnicianFromState();
    QCoro::Task<void> loadMaintenances();
    QCoro::Task<void> prefetchElevators(QList<Maintenance> list);
    void reloadWhenUncovered();
    void buildDesktop();
    void buildSmallScreen();
    void redraw();
    void fillDesktopFilters();
    void fillMobileHeader();
    void syncShownCount();
    QString dateRangeSummary() const;

    MaintenanceHistoryDeps m_deps;
    MaintenanceHistoryRules::Filters m_filters;
    QList<User> m_technicians;
    QList<Maintenance> m_maintenances;
    QHash<QString, Elevator> m_elevatorCache;
    LoadKey m_loadedKey;
    bool m_hasLoadedKey = false;
    bool m_isLoading = false;
    bool m_isRefreshing = false;
    bool m_restoredFromCache = false;
    bool m_isListView = true;
    bool m_groupByBuilding = false;
    QVariantMap m_columnVisibility;
    int m_displayedCount = MaintenanceHistoryRules::kPage;
    int m_backendLoads = 0;
    bool m_prefetching = false;
    bool m_restoring = false;
    LoadGate m_gate;
    ViewStateBinding m_state;
    std::optional<QString> m_ownEntry;

    ListScreenView* m_list = nullptr;
    // Desktop.
    QLabel* m_loadingLine = nullptr;
    QComboBox* m_dateButton = nullptr;
    QHash<QString, QComboBox*> m_boxes;
    QToolButton* m_direction = nullptr;
    QToolButton* m_groupButton = nullptr;
    QToolButton* m_columnsButton = nullptr;
    RowTableModel<Maintenance>* m_tableModel = nullptr;
    DataTableView* m_table = nullptr;
    RowCardModel<Maintenance>* m_gridModel = nullptr;
    CardGridView* m_grid = nullptr;
    GroupedTableView* m_grouped = nullptr;
    QList<QList<Maintenance>> m_groupRows;
    // Small screen.
    QWidget* m_mobileHeaderHost = nullptr;
    QToolButton* m_viewToggle = nullptr;
    QToolButton* m_filterButton = nullptr;
    QLabel* m_filterBadge = nullptr;
    QWidget* m_dateChip = nullptr;
    QLabel* m_dateChipText = nullptr;
    QWidget* m_technicianChip = nullptr;
    QLabel* m_technicianChipText = nullptr;
    RowCardModel<Maintenance>* m_mobileModel = nullptr;
    CardGridView* m_mobileList = nullptr;
};
