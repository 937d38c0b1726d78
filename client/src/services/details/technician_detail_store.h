#pragma once

#include "models/building.h"
#include "models/manager_activity_item.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class BackendClient;
class EntityStatusService;
class IBuildingService;
class IElevatorService;
class IIssueService;
class IssueService;
class MaintenanceService;
class ManagerNotificationService;

// The figures of one technician a manager's detail shows: his resolved
// issues, this month's new and removed buildings and periodic maintenance,
// his completed maintenances and their mean length, his buildings (the first
// five active ones with their elevators and fee) and his latest activities.
// `changed` after each part.
class TechnicianDetailStore : public QObject {
    Q_OBJECT
public:
    struct Deps {
        IIssueService* issues = nullptr;
        // the direct table reads and the building status counts
        BackendClient* client = nullptr;
        IElevatorService* elevators = nullptr;
        IBuildingService* buildings = nullptr;
        MaintenanceService* maintenances = nullptr;
        ManagerNotificationService* activities = nullptr;
        ClockFn clock;
    };
    // The figures of one building row of the desktop table.
    struct BuildingFigures {
        int elevators = 0;
        double fee = 0;
    };

    TechnicianDetailStore(QString technicianId, Deps deps, QObject* parent = nullptr);
    ~TechnicianDetailStore() override;

    int resolvedIssueCount() const { return m_resolvedIssueCount; }
    const QList<ManagerActivityItem>& recentActivities() const { return m_recentActivities; }
    bool isLoadingActivities() const { return m_isLoadingActivities; }
    const std::optional<QString>& activitiesError() const { return m_activitiesError; }
    int newBuildingsThisMonth() const { return m_newBuildingsThisMonth; }
    int removedBuildingsThisMonth() const { return m_removedBuildingsThisMonth; }
    int periodicMaintenanceTotal() const { return m_periodicMaintenanceTotal; }
    int periodicMaintenanceCompleted() const { return m_periodicMaintenanceCompleted; }
    bool isLoadingFigures() const { return m_isLoadingFigures; }
    bool buildingsFailed() const { return m_buildingsFailed; }
    int completedMaintenances() const { return m_completedMaintenances; }
    double averageMinutes() const { return m_averageMinutes; }
    double averageHours() const { return m_averageHours; }
    const QList<Building>& technicianBuildings() const { return m_technicianBuildings; }
    const QHash<QString, BuildingFigures>& buildingFigures() const { return m_buildingFigures; }
    int activeBuildingCount() const;

    // The resolved issues' count (a failure is thrown).
    OwnedTask<void> loadResolvedIssueCount();
    OwnedTask<void> loadMonthlyStatistics();
    // Due elevators of the month, and the completed periodic maintenances:
    // the monthly report's count, else the month's rows, else his maintenances.
    OwnedTask<void> loadPeriodicMaintenanceStatistics();
    OwnedTask<void> loadRecentActivities();
    OwnedTask<double> calculateBuildingTotalFee(Building building);
    // The figures the views show, fetched once per load rather than per redraw.
    OwnedTask<void> loadViewFigures();

signals:
    void changed();

private:
    QDateTime now() const;

    QString m_technicianId;
    Deps m_deps;
    std::shared_ptr<IssueService> m_issues;
    std::shared_ptr<EntityStatusService> m_statuses;

    int m_resolvedIssueCount = 0;
    QList<ManagerActivityItem> m_recentActivities;
    bool m_isLoadingActivities = false;
    std::optional<QString> m_activitiesError;
    int m_newBuildingsThisMonth = 0;
    int m_removedBuildingsThisMonth = 0;
    int m_periodicMaintenanceTotal = 0;
    int m_periodicMaintenanceCompleted = 0;
    bool m_isLoadingFigures = false;
    bool m_buildingsFailed = false;
    int m_completedMaintenances = 0;
    double m_averageMinutes = 0;
    double m_averageHours = 0;
    QList<Building> m_technicianBuildings;
    QHash<QString, BuildingFigures> m_buildingFigures;
};
