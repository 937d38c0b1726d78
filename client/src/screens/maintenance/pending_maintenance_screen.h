#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "components/list_screen_handles.h"
#include "documents/document_assets.h"
#include "layouts/screen.h"
#include "models/building.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "screens/maintenance/maintenance_date_tiles.h"
#include "providers/lists/pending_maintenance_rules.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class AppDialog;
class MaintenanceService;
struct ExcelListFile;
class PendingMaintenanceStore;
class HeaderChips;
class CardGridView;
class IBuildingService;
class IElevatorService;
class IMaintenanceService;
class IRealtimeChangeChannels;
class RealtimeConnectionManager;
class QComboBox;
class QToolButton;
template <typename Row>
class RowCardModel;

struct PendingMaintenanceDeps {
    IMaintenanceService* maintenances = nullptr;
    IElevatorService* elevators = nullptr;
    IBuildingService* buildings = nullptr;
    ExportEnvironment exports;
    // Pages pushed over the list: the detail (small screen) and the assignment.
    std::function<QWidget*(const QString& maintenanceId)> detailPage;
    std::function<QWidget*(const QString& maintenanceId)> assignmentPage;
    // Where pages are pushed when the screen has no page stack of its own (desktop frame).
    std::function<PageNavigator*()> navigator;
    ClockFn clock;
    // The live list: the maintenances' changes, and who re-creates the channel
    // after its errors. None: the list changes only with its own loads.
    IRealtimeChangeChannels* realtime = nullptr;
    RealtimeConnectionManager* supervisor = nullptr;
    // The list's ranges.
    MaintenanceService* pages = nullptr;
};

// The managers' list of maintenances that wait for a technician (PENDING) or
// have one (ASSIGNED), read a range at a time: district, status and date
// filters and a search the server applies,
// cards opening the detail, "Teknisyen Ata" on each card, the Excel export,
// and on the desktop the saved view state. The list follows the
// maintenances' changes while it is open: a maintenance that comes to wait,
// changes while waiting or stops waiting is shown as the backend holds it.
class PendingMaintenanceScreen : public Screen, public ListScreenHandles<Maintenance> {
    Q_OBJECT
public:
    PendingMaintenanceScreen(PendingMaintenanceDeps deps, const ScreenContext& context, QWidget* parent = nullptr);
    ~PendingMaintenanceScreen() override;

    const QList<Maintenance>& maintenances() const;
    QList<Maintenance> filteredMaintenances() const;
    const PendingMaintenanceRules::Filters& filters() const { return m_filters; }
    const QString& searchText() const { return m_searchText; }
    bool isBusy() const;
    // Every answer of the lookups, an empty one too.
    const QHash<QString, std::optional<Elevator>>& elevatorCache() const;
    const QHash<QString, std::optional<Building>>& buildingCache() const;
    int elevatorFetches() const;

    // The first range; `keepsExtent`: as many rows as are read already (a
    // change followed keeps the list where the user scrolled it).
    OwnedTask<void> loadMaintenances(bool keepsExtent = false);
    OwnedTask<void> refreshData();
    OwnedTask<void> exportToExcel();
    OwnedTask<std::optional<Elevator>> getElevator(QString id);
    OwnedTask<std::optional<Building>> getBuilding(QString id);

    // The controls' handlers.
    void setSearch(const QString& text);
    void chooseDistrict(const std::optional<QString>& district);
    void chooseStatus(const std::optional<QString>& status);
    void applyDates(std::optional<QDate> start, std::optional<QDate> end);
    void setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
    void handleMenuAction(const QString& value);
    void openMaintenance(const Maintenance& m);
    void assignMaintenance(const Maintenance& m);

    AppDialog* showFilterDialog();     // small screen
    AppDialog* showDateRangeDialog();  // desktop

    // Views (tests).
    CardGridView* cards() const;
    RowCardModel<Maintenance>* cardModel() const;
    QComboBox* districtBox() const;
    // The menu button's place inside a card.
    static QRect menuRect(const QRect& card);

    QVariantMap viewState() const override;

protected:
    void onLeave() override;

private:
    QDateTime now() const;
    MaintenanceDates dialogDates();
    // The rows, name and headers of the Excel export.
    OwnedTask<ExcelListFile> excelFile();
    void declareList();
    void saveState();
    void buildDesktop();
    void buildSmallScreen();
    void fillControls();
    void paintCard(QPainter* p, const QRect& card, const Maintenance& m) const;
    PageNavigator* navigator() const;
    // The loads the changes call for.
    OwnedTask<void> followUp();

    PendingMaintenanceDeps m_deps;
    PendingMaintenanceRules::Filters m_filters;
    QString m_searchText;
    PendingMaintenanceStore* m_store = nullptr;
    bool m_scrollApplied = false;
    bool m_followingUp = false;
    bool m_followAgain = false;

    // The list: its declared values and its card views (the loaded maintenances are its rows).
    ListValue<QString>* m_search = nullptr;
    ListValue<std::optional<QString>>* m_district = nullptr;
    ListValue<std::optional<QString>>* m_status = nullptr;
    ListScreenView* m_list = nullptr;
    QComboBox* m_dateBox = nullptr;
    QToolButton* m_dateClear = nullptr;
    HeaderChips* m_chips = nullptr;
};
