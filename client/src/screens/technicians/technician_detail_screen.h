#pragma once

#include "layouts/screen.h"
#include "models/building.h"
#include "models/manager_activity_item.h"
#include "models/technician.h"
#include "screens/technicians/technician_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

class EntityStatusService;
class IssueService;
class DetailPage;

// One technician for a manager: the data, the figures of the current month,
// performance figures, the buildings of which he is the primary technician
// and his latest activities; the edit and the bulk transfer start here.
class TechnicianDetailScreen : public Screen {
    Q_OBJECT
public:
    TechnicianDetailScreen(TechnicianScreenDeps deps, QString technicianId, std::optional<Technician> technician,
                           const ScreenContext& context, QWidget* parent = nullptr);
    ~TechnicianDetailScreen() override;

    // The figures of one building row of the desktop table.
    struct BuildingFigures {
        int elevators = 0;
        double fee = 0;
    };

    const QString& technicianId() const { return m_technicianId; }
    // The input record, else the provider's record of that id.
    std::optional<Technician> shownTechnician() const;
    bool isLoading() const { return m_isLoading; }
    bool isLoadingActivities() const { return m_isLoadingActivities; }
    bool isLoadingFigures() const { return m_isLoadingFigures; }
    const std::optional<QString>& activitiesError() const { return m_activitiesError; }
    const QList<ManagerActivityItem>& recentActivities() const { return m_recentActivities; }
    int resolvedIssueCount() const { return m_resolvedIssueCount; }
    int newBuildingsThisMonth() const { return m_newBuildingsThisMonth; }
    int removedBuildingsThisMonth() const { return m_removedBuildingsThisMonth; }
    int periodicMaintenanceTotal() const { return m_periodicMaintenanceTotal; }
    int periodicMaintenanceCompleted() const { return m_periodicMaintenanceCompleted; }
    int completedMaintenances() const { return m_completedMaintenances; }
    const QList<Building>& technicianBuildings() const { return m_technicianBuildings; }

    OwnedTask<void> loadData();
    OwnedTask<void> loadTechnicianRecentActivities();
    OwnedTask<void> loadMonthlyStatistics();
    OwnedTask<void> loadPeriodicMaintenanceStatistics();
    OwnedTask<double> calculateBuildingTotalFee(Building building);
    void editTechnician();
    OwnedTask<void> transferBuildings();

    // "2 saat 5 dk", "45 dakika", "Veri yok" from a mean in minutes.
    static QString smallScreenAverageText(double minutes);
    // "1s 30dk", "15dk", "Veri yok" from a mean in hours.
    static QString desktopAverageText(double hours);

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    QDateTime now() const;
    void restoreState();
    OwnedTask<void> loadViewFigures();
    void redraw();
    QWidget* buildDesktopContent();
    QWidget* buildMobileContent();
    QWidget* desktopInfoCard(const Technician& t);
    QWidget* deactivatedNotice(const Technician& t);
    QWidget* desktopStatisticsCard();
    QWidget* assignedBuildingsColumn();
    QWidget* recentActionsColumn();
    QWidget* mobileInfoCard(const Technician& t);
    QWidget* mobileMonthlyCard();
    QWidget* mobileStatisticsCard();
    QWidget* mobileBuildingList(const Technician& t);
    QString monthTitle() const;

    TechnicianScreenDeps m_deps;
    QString m_technicianId;
    std::optional<Technician> m_technician;
    std::shared_ptr<IssueService> m_issues;
    std::shared_ptr<EntityStatusService> m_statuses;

    bool m_isLoading = true;
    int m_resolvedIssueCount = 0;
    QList<ManagerActivityItem> m_recentActivities;
    bool m_isLoadingActivities = false;
    std::optional<QString> m_activitiesError;
    int m_newBuildingsThisMonth = 0;
    int m_removedBuildingsThisMonth = 0;
    int m_periodicMaintenanceTotal = 0;
    int m_periodicMaintenanceCompleted = 0;
    // The figures of the views, fetched once per load.
    bool m_isLoadingFigures = false;
    bool m_buildingsFailed = false;
    int m_completedMaintenances = 0;
    double m_averageMinutes = 0;
    double m_averageHours = 0;
    QList<Building> m_technicianBuildings;
    QHash<QString, BuildingFigures> m_buildingFigures;

    DetailPage* m_page = nullptr;
};
