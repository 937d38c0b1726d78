#pragma once

#include "models/user.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>

class BackendClient;
class BuildingService;
class CustomerService;
class DataCacheService;
class EdgeFunctionService;
class IContractService;
class ICustomerService;
class IElevatorService;
class IEntityStatusService;
class IIssueService;
class IPeriodicMaintenanceService;
class IUserService;
class IssueService;
class MaintenanceService;

// What the dashboard figures are drawn from: backend services, the shared
// maintenance and building facades, and the backend services under this
// service's own customer and issue facades.
struct ManagerServiceSources {
    IElevatorService& elevators;
    ICustomerService& customers;
    IIssueService& issues;
    MaintenanceService& maintenances;
    BuildingService& buildings;
    IContractService& contracts;
    IPeriodicMaintenanceService& periodic;
    IEntityStatusService& entityStatus;
    IUserService& users;
    EdgeFunctionService& functions;
    DataCacheService& cache;
    BackendClient& client;
};

// The figures of the manager's home dashboard in one object, kept 300 s.
class ManagerService {
public:
    static inline const QString kStatsKey = QStringLiteral("manager_lightweight_stats");
    static inline const QString kTechniciansKey = QStringLiteral("manager_technicians");
    static constexpr std::chrono::seconds kStatsLifetime{300};
    static constexpr std::chrono::seconds kTechniciansLifetime{1800};

    // clock: "now" of the figures (the local clock unless a test gives one).
    explicit ManagerService(ManagerServiceSources sources, std::function<QDateTime()> clock = {});
    ~ManagerService();

    // Never fails: a failed base read gives the failure object (not kept); a
    // failure of the later figures leaves them 0, names them under
    // kUnreadFiguresKey with the sentence under kPartlyUnreadKey, and is not kept.
    QCoro::Task<QJsonObject> getDashboardStatsLightweight();
    // Kept 1800 s; an empty list on failure (not kept).
    QCoro::Task<QList<User>> getTechnicians();

    // "₺12.345,68"
    static QString formatCurrency(double amount);
    // The object a failed base read gives: zeros that are no figures, and
    // under kUnreadKey the sentence that says they could not be read (and,
    // when the server did not answer, that it did not).
    static QJsonObject failureStats(const std::exception* failure = nullptr);
    static constexpr const char* kUnreadKey = "unreadReason";
    static constexpr const char* kUnreadFiguresKey = "unreadFigures";
    static constexpr const char* kPartlyUnreadKey = "partlyUnreadReason";

private:
    QCoro::Task<QJsonObject> computeStats();

    ManagerServiceSources m_sources;
    std::unique_ptr<CustomerService> m_customers;
    std::unique_ptr<IssueService> m_issues;
    std::function<QDateTime()> m_clock;
    bool m_computingStats = false;  // a second caller meanwhile waits for its figures
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // a waiting caller checks it after each pause
};
