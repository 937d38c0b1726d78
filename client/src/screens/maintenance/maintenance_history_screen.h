#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "components/list_screen_handles.h"
#include "documents/document_assets.h"
#include "layouts/own_entry.h"
#include "layouts/screen.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/user.h"
#include "screens/maintenance/maintenance_date_tiles.h"
#include "providers/lists/maintenance_history_rules.h"
#include "providers/lists/maintenance_history_store.h"
#include "services/maintenance_service.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppDialog;
struct ExcelListFile;
class HeaderChips;
class IElevatorService;
class IUserService;
class QComboBox;
class QLabel;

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
// building (its rows are the history store's): the server's filters,
// search and sort, the desktop table (flat and paged, or grouped by building),
// cards, the small-screen rows and cards with their filter dialog, the saved
// view state and the Excel export.
class MaintenanceHistoryScreen : public Screen, public ListScreenHandles<Maintenance> {
    Q_OBJECT
public:
    MaintenanceHistoryScreen(MaintenanceHistoryDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~MaintenanceHistoryScreen() override;

    // State.
    const QList<Maintenance>& maintenances() const;
    QList<Maintenance> filteredMaintenances() const;
    const MaintenanceHistoryRules::Filters& filters() const { return m_filters; }
    const QList<User>& technicians() const;
    const QHash<QString, Elevator>& elevatorCache() const;
    bool restoredFromCache() const { return m_store->restoredFromCache(); }
    bool groupByBuilding() const;
    // Loads that reached the backend for the list.
    int backendLoads() const;
    bool isPrefetching() const;

    OwnedTask<void> loadInitialData(bool forceRefresh = false, bool silent = false);
    OwnedTask<void> refreshData();

    // The controls' handlers.
    void setSearch(const QString& text);
    void applyDateRange(std::optional<QDate> start, std::optional<QDate> end);
    void setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
    void chooseTechnician(const std::optional<QString>& technicianId);
    void chooseType(const std::optional<QString>& type);
    void chooseParts(const std::optional<QString>& parts);
    void chooseSort(const QString& sortBy);
    void toggleSortDirection();
    void toggleGroupByBuilding();
    void clearFilters();  // the desktop's "Filtreleri Temizle"
    // the small-screen menu's "Filtreleri Sıfırla": its own, the grouping goes too
    void resetFilters();
    void handleMenuAction(const QString& value);
    void openMaintenance(const Maintenance& maintenance);
    OwnedTask<void> exportToExcel();

    // Dialogs, open without blocking.
    AppDialog* showDateRangeDialog();
    AppDialog* showFilterDialog();
    QDialog* showColumnVisibilityDialog();

    // Views (tests).
    ListModel<Maintenance>* listModel() const { return m_model; }

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    void onLeave() override;

private:

    QDateTime now() const;
    MaintenanceHistoryRules::Lookups lookups() const;
    // The rows, name and headers of the Excel export.
    OwnedTask<ExcelListFile> excelFile();
    void declareList();
    void saveState();
    void filtersCleared();
    void buildDesktop();
    void buildSmallScreen();
    void fillDesktopFilters();
    void fillMobileHeader();
    MaintenanceDates dialogDates();

    MaintenanceHistoryDeps m_deps;
    MaintenanceHistoryRules::Filters m_filters;
    MaintenanceHistoryStore* m_store = nullptr;
    OwnEntry m_ownEntry;

    // The list: its declared values and its views (the loaded maintenances are its rows).
    ListValue<QString>* m_search = nullptr;
    ListValue<std::optional<QString>>* m_technician = nullptr;
    ListValue<std::optional<QString>>* m_type = nullptr;
    ListValue<std::optional<QString>>* m_parts = nullptr;
    ListValue<QString>* m_sort = nullptr;
    ListValue<bool>* m_ascending = nullptr;
    ListScreenView* m_list = nullptr;
    // Desktop.
    QLabel* m_loadingLine = nullptr;
    QComboBox* m_dateButton = nullptr;
    // Small screen.
    HeaderChips* m_mobileHeaderHost = nullptr;
};
