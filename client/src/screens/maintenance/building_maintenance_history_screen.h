#pragma once

#include "components/list_model.h"
#include "components/list_screen.h"
#include "components/list_screen_handles.h"
#include "layouts/screen.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/user.h"
#include "screens/maintenance/maintenance_history_screen.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QVariantMap>

#include <optional>

class AppDialog;
struct ExcelListFile;
class BuildingMaintenanceHistoryStore;
class QLabel;
class QPushButton;

// The completed maintenances of one building: filtered by the backend
// (technician, dates, type, parts), searched and sorted here, elevator names
// looked up once per elevator, the desktop table paged by 50 and the view
// state kept with the building's id (desktop). Without the desktop flag it is
// the small-screen page with its app bar, export menu and filter dialog.
class BuildingMaintenanceHistoryScreen : public Screen, public ListScreenHandles<Maintenance> {
    Q_OBJECT
public:
    static constexpr int kPage = 50;

    BuildingMaintenanceHistoryScreen(QString buildingId, MaintenanceHistoryDeps deps, const ScreenContext& context,
                                     QWidget* parent = nullptr);

    const QString& buildingId() const { return m_buildingId; }
    const QList<Maintenance>& maintenances() const;
    QList<Maintenance> filteredMaintenances() const;
    const BuildingMaintenanceRules::Filters& filters() const { return m_filters; }
    const QList<User>& technicians() const;
    int displayedMaintenanceCount() const;
    // Loads sent to the backend for the list.
    int loads() const;
    // The elevator's name, "Yükleniyor..." until its lookup answers.
    QString elevatorName(const QString& elevatorId) const;
    const QHash<QString, Elevator>& elevatorCache() const;

    void loadMaintenances();
    void setSearch(const QString& text);
    void chooseTechnician(const std::optional<QString>& technicianId);
    void chooseType(const std::optional<QString>& type);
    void chooseSort(const QString& sortBy);
    void toggleSortDirection();
    void setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
    void clearFilters(); // the desktop's "Filtreleri Temizle": clears and reloads
    void handleMenuSelection(const QString& value);
    void openMaintenance(const Maintenance& maintenance);
    OwnedTask<void> exportToExcel();
    AppDialog* showDateRangeDialog();
    AppDialog* showFilterDialog();

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    OwnedTask<void> loadInitial();
    OwnedTask<void> load(bool initial);
    // The rows, name and headers of the Excel export.
    OwnedTask<ExcelListFile> excelFile();
    void declareList();
    void restoreState();
    void buildDesktop();
    void buildSmallScreen();
    void fillDesktopFilters();
    void fillMobileHeader();
    QDateTime now() const;

    QString m_buildingId;
    MaintenanceHistoryDeps m_deps;
    BuildingMaintenanceRules::Filters m_filters;
    BuildingMaintenanceHistoryStore* m_store = nullptr;

    // The list: its declared values and its views (the loaded maintenances are its rows).
    ListValue<QString>* m_search = nullptr;
    ListValue<std::optional<QString>>* m_technician = nullptr;
    ListValue<std::optional<QString>>* m_type = nullptr;
    ListValue<QString>* m_sort = nullptr;
    ListValue<bool>* m_ascending = nullptr;
    ListScreenView* m_list = nullptr;
    QHash<QString, QWidget*> m_hosts;
    QPushButton* m_dateButton = nullptr;
    QLabel* m_dateLine = nullptr;
    QLabel* m_technicianLine = nullptr;
};
