#pragma once

#include "models/building.h"
#include "models/user.h"
#include "services/cache/data_preloader_interface.h"
#include "services/core/base_service.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

class ContractService;
class DataCacheService;
class IBuildingService;
class ICustomerService;
class IElevatorService;
class IUserService;
class PerformanceSession;
class ServiceLocator;

// Right after a sign-in, fetches in the background the lists the user's role
// needs first and puts them into the data cache, mostly for 2 hours. One
// preload at a time; a completed one holds off the next for 5 minutes, for
// any user, until the cache is cleared at sign-out.
class DataPreloaderService : public BaseService, public IDataPreloader {
public:
    static constexpr std::chrono::minutes kRepeatGuard{5};
    static constexpr std::chrono::seconds kListLifetime{7200};
    static constexpr std::chrono::seconds kContractsLifetime{900};

    static QString techniciansKey() { return QStringLiteral("preload_all_technicians"); }
    static QString buildingManagersKey() { return QStringLiteral("preload_all_building_managers"); }
    static QString activeCustomersKey() { return QStringLiteral("preload_all_active_customers"); }
    static QString activeBuildingsKey() { return QStringLiteral("all_active_buildings"); }
    static QString contractsKey() { return QStringLiteral("all_contracts"); }
    static QString customerBuildingsKey(const QString& customerId) { return QStringLiteral("buildings_customer_") + customerId; }
    static QString technicianBuildingsKey(const QString& userId) { return QStringLiteral("preload_buildings_user_") + userId; }
    static QString buildingElevatorsKey(const QString& buildingId) { return QStringLiteral("elevators_building_") + buildingId; }

    explicit DataPreloaderService(DataCacheService& cache, ClockFn clock = systemClock());

    // The process-wide instance over the shared data cache.
    static DataPreloaderService& instance();

    // Takes the user, customer, building and elevator services and the
    // contract facade from the registry. Once only: a second call fails.
    void initialize(ServiceLocator& registry);
    bool isInitialized() const { return m_users != nullptr; }

    // Never fails; every load logs its own failure.
    QCoro::Task<void> preloadEssentialData(User user);

    void clearCache() override;
    void stopAutoRefresh();

    bool isPreloading() const { return m_running; }
    bool hasPreloaded() const { return m_preloaded; }
    std::optional<QDateTime> lastPreloadTime() const { return m_lastPreload; }

private:
    QCoro::Task<void> runPreload(User user);
    QCoro::Task<void> preloadManagerData();
    QCoro::Task<void> preloadTechnicianData(User user);
    QCoro::Task<void> preloadCustomerData(User user);

    // Stores the list a read gives under key and logs its size; a failure is
    // logged as failureLog.
    template <typename T>
    QCoro::Task<void> cacheList(QCoro::Task<QList<T>> read, QString key, std::chrono::seconds lifetime, QString what,
                                QString failureLog);
    QCoro::Task<void> loadUsers();
    QCoro::Task<void> loadCustomers();
    QCoro::Task<void> loadAllBuildings();
    QCoro::Task<void> loadContracts();
    QCoro::Task<void> loadTechnicianBuildings(QString userId);
    QCoro::Task<void> loadBuildingElevators(QString buildingId);

    DataCacheService& m_cache;
    ClockFn m_clock;
    IUserService* m_users = nullptr;
    ICustomerService* m_customers = nullptr;
    IBuildingService* m_buildings = nullptr;
    IElevatorService* m_elevators = nullptr;
    ContractService* m_contracts = nullptr;

    bool m_running = false;
    bool m_preloaded = false;
    std::optional<QDateTime> m_lastPreload;
    std::optional<User> m_lastUser;
};
