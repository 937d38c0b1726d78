#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "components/list_screen_handles.h"
#include "documents/document_assets.h"
#include "layouts/screen.h"
#include "layouts/view_state_binding.h"
#include "models/elevator.h"
#include "providers/lists/elevator_list_rules.h"
#include "providers/lists/elevator_list_store.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <optional>

class BuildingService;
class DataCacheService;
class FolderDialog;
class IElevatorService;
class PeriodicMaintenanceService;
class ProgressDialog;
class QRService;
class QToolButton;
class TechnicianProvider;

// What the elevator list reads and writes through.
struct ElevatorListDeps {
    IElevatorService* elevators = nullptr;
    DataCacheService* cache = nullptr;
    BuildingService* buildings = nullptr;
    PeriodicMaintenanceService* periodic = nullptr;
    // None: no technician filter choices and no names.
    TechnicianProvider* technicians = nullptr;
    QRService* qr = nullptr;
    ExportEnvironment exports;
    FolderDialog* folders = nullptr; // none: the platform's
    // The detail page a card opens off the desktop frame; none: nothing opens.
    std::function<QWidget*(const Elevator&)> detailPage;
    ClockFn clock;
};

// The managers' list of every elevator of the firm (or of one customer's):
// its rows and what lies beside them are its store's (the copy that shows a
// returning user the list at once, the loads after the elevators); the
// filters and sorts, the table / card / grouped views with paging by 50, the
// small-screen card list, the saved view state, and the Excel, PDF and
// QR-label exports.
class ElevatorListScreen : public Screen, public ListScreenHandles<Elevator> {
    Q_OBJECT
public:
    static constexpr int kPage = 50;
    static constexpr int kQrConfirmAbove = 50;

    // `desktopLayout`: the filter card and views of the desktop (also when
    // pushed as a page by the manager's launcher); else the small-screen page.
    ElevatorListScreen(ElevatorListDeps deps, std::optional<QString> customerId, bool desktopLayout,
                       const ScreenContext& context, QWidget* parent = nullptr);
    ~ElevatorListScreen() override;

    // State: the rows and what lies beside them are the store's.
    const ElevatorListStore& store() const { return *m_store; }
    const QList<Elevator>& elevators() const;
    const ElevatorListRules::Filters& filters() const { return m_filters; }
    const ElevatorListRules::SideData& side() const;

    // "Yenile": the copy is no longer served.
    OwnedTask<void> refreshData();

    // The controls' handlers.
    void setSearch(const QString& text);
    void chooseDistrict(const std::optional<QString>& district);
    void chooseTechnician(const std::optional<QString>& technicianId);
    void chooseLabel(const std::optional<LabelColor>& label);
    void chooseStatus(ElevatorStatusFilter status);
    void chooseWarranty(WarrantyFilter warranty);
    void chooseMaintenance(PeriodicMaintenanceFilter maintenance);
    void chooseSort(ElevatorSort sort);
    void toggleSortDirection();
    void openElevator(const Elevator& elevator);
    // Dialogs.
    QDialog* showMaintenanceMonthsDialog(const Elevator& elevator);

    // Exports.
    OwnedTask<void> exportToExcel();
    OwnedTask<void> exportToPdf();
    OwnedTask<void> exportQRCodes();
    QString filterInfo() const;

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    QDateTime now() const;
    void declareList();
    QList<ListColumn<Elevator>> listColumns();
    static QList<ListChoice> labelChoices(const QString& none);
    QList<ListChoice> districtChoices(const QString& none, bool withChosen) const;
    QList<ListChoice> technicianChoices(const QString& none) const;
    void saveState();
    void buildDesktop();
    void buildSmallScreen();
    OwnedTask<void> exportList(bool excel);

    ElevatorListDeps m_deps;
    std::optional<QString> m_customerId;
    bool m_desktopLayout;
    ElevatorListStore* m_store = nullptr;
    ElevatorListRules::Filters m_filters;

    // The list: its declared values and its views.
    ListValue<QString>* m_search = nullptr;
    ListValue<std::optional<QString>>* m_district = nullptr;
    ListValue<std::optional<QString>>* m_technician = nullptr;
    ListValue<std::optional<LabelColor>>* m_label = nullptr;
    ListValue<ElevatorSort>* m_sort = nullptr;
    ListValue<ElevatorStatusFilter>* m_status = nullptr;
    ListValue<WarrantyFilter>* m_warranty = nullptr;
    ListValue<PeriodicMaintenanceFilter>* m_maintenance = nullptr;
    ListValue<bool>* m_ascending = nullptr;
    ListScreenView* m_list = nullptr;
};
