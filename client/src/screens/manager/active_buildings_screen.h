#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "components/list_screen_handles.h"
#include "documents/document_assets.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/building.h"
#include "providers/lists/building_list_rules.h"
#include "providers/lists/building_list_store.h"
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
class ContractService;
class EdgeFunctionService;
class QToolButton;
class TechnicianProvider;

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

// The managers' list of the firm's buildings: its rows and what lies beside
// them are its store's (the copy a returning manager sees at once, the fees,
// the periodic summary, the building stream); the filters and sorts with the
// saved view state, the table (plain or grouped by district), the card grid,
// the small-screen list, and the Excel and PDF exports of the backend's
// export data.
class ActiveBuildingsScreen : public Screen, public ListScreenHandles<Building> {
    Q_OBJECT
public:
    static constexpr int kPage = 50;

    // `technicianId`: the technician the opener asked for (a page's arguments).
    ActiveBuildingsScreen(BuildingListDeps deps, bool desktopLayout, const ScreenContext& context,
                          std::optional<QString> technicianId = std::nullopt, QWidget* parent = nullptr);
    ~ActiveBuildingsScreen() override;

    // State.
    const QList<Building>& buildings() const;
    QList<Building> filteredBuildings() const;
    const BuildingListRules::Filters& filters() const { return m_filters; }
    // The rows and what lies beside them are the store's.
    const BuildingListStore& store() const { return *m_store; }
    const BuildingListRules::SideData& side() const;
    QList<Technician> everyTechnician() const;
    int activeFilterCount() const;

    // "Yenile": the copy is no longer served.
    OwnedTask<void> refreshData();

    // The controls' handlers.
    void setSearch(const QString& text);
    void chooseDistrict(const std::optional<QString>& district);
    void chooseTechnician(const std::optional<QString>& technicianId);
    void chooseStatus(BuildingStatusFilter status);
    void chooseMaintenance(PeriodicMaintenanceFilter maintenance);
    void chooseSort(BuildingSort sort);
    void toggleSortDirection();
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

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;
    // The frame kept the list for a new entry (a technician's buildings).
    void onArgumentsChanged(const QVariantMap& args) override;

private:
    QDateTime now() const;
    BuildingListStore::Query query() const;
    void declareList();
    QList<ListColumn<Building>> listColumns();
    QList<ListChoice> districtChoices(const QString& none, bool withChosen) const;
    QList<ListChoice> technicianChoices(const QString& none) const;
    void startLoad(bool forceRefresh, bool silent);
    OwnedTask<void> loadTechnicians();
    OwnedTask<QList<QStringList>> getExportData(QList<Building> buildings);
    OwnedTask<void> exportList(bool excel);
    void saveState();
    void buildDesktop();
    void buildSmallScreen();
    void redrawTools();

    BuildingListDeps m_deps;
    bool m_desktopLayout;
    std::optional<QString> m_argumentTechnician;

    BuildingListStore* m_store = nullptr;
    BuildingListRules::Filters m_filters;

    // The list: its declared values and its views.
    ListValue<QString>* m_search = nullptr;
    ListValue<std::optional<QString>>* m_district = nullptr;
    ListValue<std::optional<QString>>* m_technician = nullptr;
    ListValue<BuildingSort>* m_sort = nullptr;
    ListValue<BuildingStatusFilter>* m_status = nullptr;
    ListValue<PeriodicMaintenanceFilter>* m_maintenance = nullptr;
    ListValue<bool>* m_ascending = nullptr;
    ListScreenView* m_list = nullptr;
    QToolButton* m_columnsButton = nullptr;
};
