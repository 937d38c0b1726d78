/*
 * Fills the shared cache with the lists that a user's role will need, before they are asked for.
 * initialize has to succeed first, as it supplies the five services; preloadEssentialData then
 * holds back overlapping or too frequent runs and lets runPreload choose the step for the role.
 * Each step starts its loads side by side where it can, and the loads write their lists under keys
 * that are shared with the readers. Failures are logged near the load they belong to, so one
 * missing list does not stop the others, and a finished run does not prove that every list is
 * cached.
 */
#include "services/data_preloader_service.h"

#include "models/contract.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "services/cache/data_cache_service.h"
#include "services/contract_service.h"
#include "services/core/service_locator.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "utils/performance_logger.h"

#include <QHash>

#include <vector>

// The clock is passed in, so the time between runs is measured by whatever function the creator
// supplies. The cache is held by reference and must outlive the preloader.
DataPreloaderService::DataPreloaderService(DataCacheService& cache, ClockFn clock)
    : m_cache(cache), m_clock(std::move(clock))
{
}

// The function-local static is built on the first call and shared from then on, along with its
// running flag and the time of the last preload.
DataPreloaderService& DataPreloaderService::instance()
{
    static DataPreloaderService preloader(DataCacheService::instance());
    return preloader;
}

void DataPreloaderService::initialize(ServiceLocator& registry)
{
    try {
        // A second call throws before any pointer is touched, so the services of the first call
        // stay in use.
        if (isInitialized())
            throw AppException(QStringLiteral("DataPreloaderService is already initialized"));
        // All five are looked up before any is kept, so a missing one leaves
        // the preloader as it was.
        IUserService& users = registry.get<IUserService>();
        ICustomerService& customers = registry.get<ICustomerService>();
        IBuildingService& buildings = registry.get<IBuildingService>();
        IElevatorService& elevators = registry.get<IElevatorService>();
        ContractService& contracts = registry.get<ContractService>();
        // These are plain pointers without ownership: the registered services must live for as
        // long as a preload can run.
        m_users = &users;
        m_customers = &customers;
        m_buildings = &buildings;
        m_elevators = &elevators;
        m_contracts = &contracts;
        logInfo(QStringLiteral("Initialized successfully"));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Initialization failed"), e);
        // Setting up fails loudly: the same exception goes on to the caller after it is logged,
        // whereas preloadEssentialData logs its failures and ends normally.
        throw;
    }
}

QCoro::Task<void> DataPreloaderService::preloadEssentialData(User user)
{
    // A call made while another run is suspended returns at once; it does not wait for that run,
    // so its end does not mean that the data is there.
    if (m_running)
        co_return;
    if (m_preloaded && m_lastPreload) {
        // Integer division drops the seconds. If the guard were 5, then 299 seconds would give 4
        // and skip the run, and 300 would give 5 and let it start. The user is not compared, so a
        // different user is held back as well until the time is over or clearCache has reset it.
        const qint64 minutes = m_lastPreload->secsTo(m_clock()) / 60;
        if (minutes < kRepeatGuard.count())
            co_return;
    }
    // Set before the first co_await, since other code can call in as soon as this coroutine
    // suspends.
    m_running = true;
    m_lastUser = user;
    logInfo(QStringLiteral("Starting data preloading for user: %1 (%2)").arg(user.name, enumTextForm(user.role)));
    std::exception_ptr failure;
    try {
        // Checked inside the try block, so a preload before initialize ends as a log entry.
        // m_preloaded stays unset in that case and the next call may try again at once.
        if (!isInitialized())
            throw AppException(QStringLiteral("DataPreloaderService is not initialized"));
        co_await runPreload(user);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logError(QStringLiteral("Preloading failed"), failure);
    // Reached after a failure too, because the exception was caught above and is not thrown again;
    // otherwise the flag would block later runs for good.
    m_running = false;
}

QCoro::Task<void> DataPreloaderService::runPreload(User user)
{
    PerformanceSession session = PerformanceLogger::startSession(QStringLiteral("DataPreloader - ") +
                                                                 enumTextForm(user.role));
    // Steps are named locals: a lambda inside a co_await expression is not safe with this compiler.
    switch (user.role) {
    case UserRole::buildingManager: {
        auto step = [this, user] { return preloadCustomerData(user); };
        co_await session.trackStep(QStringLiteral("Building manager data"), step);
        break;
    }
    case UserRole::manager: {
        auto step = [this] { return preloadManagerData(); };
        co_await session.trackStep(QStringLiteral("Manager data"), step);
        break;
    }
    case UserRole::technician: {
        auto step = [this, user] { return preloadTechnicianData(user); };
        co_await session.trackStep(QStringLiteral("Technician data"), step);
        break;
    }
    }
    // Set when the role's step returns without throwing. The loads swallow their own failures, so
    // this says that a run took place, and the repeat guard applies even if a list could not be
    // read.
    m_preloaded = true;
    // Taken at the end of the run, so the guard counts from here and not from the start.
    m_lastPreload = m_clock();
    session.end();
}

// Role steps: each load catches its own failure, so a group waits for all of
// its members (tasks start when made; the awaits only collect them).

QCoro::Task<void> DataPreloaderService::preloadManagerData()
{
    // The four tasks are all created before the first await, which lets their requests overlap.
    // With co_await on the creating lines, each load would wait for the one before it.
    QCoro::Task<void> users = loadUsers();
    QCoro::Task<void> customers = loadCustomers();
    QCoro::Task<void> buildings = loadAllBuildings();
    QCoro::Task<void> contracts = loadContracts();
    co_await users;
    co_await customers;
    co_await buildings;
    co_await contracts;
}

QCoro::Task<void> DataPreloaderService::preloadTechnicianData(User user)
{
    auto loadUserLists = [this] { return loadUsers(); };
    // Copies the id into the lambda, so the load does not depend on the user object.
    auto loadBuildings = [this, id = user.id] { return loadTechnicianBuildings(id); };
    QCoro::Task<void> users = PerformanceLogger::track(QStringLiteral("Load users (technicians)"), loadUserLists);
    QCoro::Task<void> buildings = PerformanceLogger::track(QStringLiteral("Load buildings+elevators"), loadBuildings);
    co_await users;
    co_await buildings;
}

QCoro::Task<void> DataPreloaderService::preloadCustomerData(User user)
{
    std::exception_ptr failure;
    try {
        // This read has to finish first, as its result names the buildings whose elevators are
        // loaded next. Three buildings make four requests: one for the list and three for
        // elevators.
        const QList<Building> buildings = co_await m_buildings->getActiveBuildingsByCustomer(user.id);
        m_cache.set(customerBuildingsKey(user.id), buildings, kListLifetime);
        logInfo(QStringLiteral("Cached %1 buildings for customer").arg(buildings.size()));
        // A task can be moved but not copied; std::vector accepts that, and the loop below awaits
        // the tasks by reference.
        std::vector<QCoro::Task<void>> loads;
        for (const Building& building : buildings)
            loads.push_back(loadBuildingElevators(building.id));
        for (QCoro::Task<void>& load : loads)
            co_await load;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logError(QStringLiteral("Failed to preload customer buildings"), failure);
}

// Loads ----------------------------------------------------------------------

QCoro::Task<void> DataPreloaderService::loadUsers()
{
    std::exception_ptr failure;
    try {
        // Both reads are started before either is awaited, so they overlap.
        QCoro::Task<QList<User>> technicianRead = m_users->getUsersByRole(UserRole::technician);
        QCoro::Task<QList<User>> managerRead = m_users->getActiveBuildingManagers();
        std::exception_ptr technicianFailure;
        std::optional<QList<User>> technicians;
        try {
            technicians = co_await technicianRead;
        } catch (...) {
            // Kept for later instead of leaving the function now, because the manager read is
            // still under way.
            technicianFailure = std::current_exception();
        }
        // Both reads end before anything is stored or reported.
        const QList<User> managers = co_await managerRead;
        // If either read failed, neither list is stored. If both failed, the await above has
        // already thrown and the manager failure is the one logged. Past this line technicians
        // holds a value, which makes the dereference below valid.
        if (technicianFailure)
            std::rethrow_exception(technicianFailure);
        m_cache.set(techniciansKey(), *technicians, kListLifetime);
        m_cache.set(buildingManagersKey(), managers, kListLifetime);
        logInfo(QStringLiteral("Cached %1 technicians and %2 building managers").arg(technicians->size()).arg(managers.size()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logError(QStringLiteral("Failed to preload users"), failure);
}

// Awaits a read that the caller has already started and stores its list under key. On failure
// nothing is written, so an older entry under that key stays as it was. The texts come by value
// because they are needed after the suspension.
template <typename T>
QCoro::Task<void> DataPreloaderService::cacheList(QCoro::Task<QList<T>> read, QString key,
                                                  std::chrono::seconds lifetime, QString what, QString failureLog)
{
    std::exception_ptr failure;
    try {
        const QList<T> list = co_await std::move(read);
        m_cache.set(key, list, lifetime);
        logInfo(QStringLiteral("Cached %1 ").arg(list.size()) + what);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logError(failureLog, failure);
}

// Not a coroutine itself: it starts the read and passes on the task made by cacheList. The two
// loads after it work the same way.
QCoro::Task<void> DataPreloaderService::loadCustomers()
{
    return cacheList(m_customers->getActiveCustomers(), activeCustomersKey(), kListLifetime,
                     QStringLiteral("active customers"), QStringLiteral("Failed to preload customers"));
}

QCoro::Task<void> DataPreloaderService::loadAllBuildings()
{
    return cacheList(m_buildings->getActiveBuildings(), activeBuildingsKey(), kListLifetime,
                     QStringLiteral("active buildings"), QStringLiteral("Failed to preload all buildings"));
}

QCoro::Task<void> DataPreloaderService::loadContracts()
{
    // Contracts are cached with a lifetime of their own, not with the one used for the other
    // lists.
    return cacheList(m_contracts->getContracts(true), contractsKey(), kContractsLifetime, QStringLiteral("contracts"),
                     QStringLiteral("Failed to preload contracts"));
}

QCoro::Task<void> DataPreloaderService::loadTechnicianBuildings(QString userId)
{
    std::exception_ptr failure;
    try {
        auto fetchBuildings = [this, userId] { return m_buildings->getActiveBuildingsByTechnician(userId); };
        const QList<Building> buildings =
            co_await PerformanceLogger::track(QStringLiteral("Fetch buildings"), fetchBuildings);
        // Stored before the elevators are asked for, so the building list stays cached even if the
        // elevator request fails.
        m_cache.set(technicianBuildingsKey(userId), buildings, kListLifetime);
        logInfo(QStringLiteral("Cached %1 buildings for technician").arg(buildings.size()));
        if (!buildings.isEmpty()) {
            // One call for the elevators of every building.
            auto fetchElevators = [this, userId] { return m_elevators->getElevatorsByTechnicianBatch(userId); };
            const QList<Elevator> elevators =
                co_await PerformanceLogger::track(QStringLiteral("Fetch elevators (BATCH: 1 API call)"), fetchElevators);
            // Groups the single reply by building, which replaces one request per building as made
            // in preloadCustomerData.
            QHash<QString, QList<Elevator>> byBuilding;
            for (const Elevator& elevator : elevators)
                byBuilding[elevator.buildingId].append(elevator);
            // Elevators of buildings outside the technician's list stay out.
            for (const Building& building : buildings)
                m_cache.set(buildingElevatorsKey(building.id), byBuilding.value(building.id), kListLifetime);
            logInfo(QStringLiteral("Batch loaded %1 elevators for %2 buildings in single query")
                        .arg(elevators.size())
                        .arg(buildings.size()));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logError(QStringLiteral("Failed to preload technician buildings"), failure);
}

QCoro::Task<void> DataPreloaderService::loadBuildingElevators(QString buildingId)
{
    try {
        // A building without elevators gets an empty list stored, while a failed read writes
        // nothing, so the two cases remain distinct in the cache.
        const QList<Elevator> elevators = co_await m_buildings->getActiveElevatorsByBuilding(buildingId);
        m_cache.set(buildingElevatorsKey(buildingId), elevators, kListLifetime);
    } catch (...) {
        // A building whose elevators cannot be read is left out; the others go on.
    }
}

// Clearing ---------------------------------------------------------------------

void DataPreloaderService::clearCache()
{
    stopAutoRefresh();
    m_cache.remove(techniciansKey());
    m_cache.remove(buildingManagersKey());
    m_cache.remove(activeCustomersKey());
    // These keys end in a user or building id that is not known here, so they are removed by their
    // common beginning instead of one by one.
    m_cache.clearCacheByPattern(QStringLiteral("preload_buildings_user_"));
    m_cache.clearCacheByPattern(QStringLiteral("preload_elevators_user_"));
    m_cache.clearCacheByPattern(QStringLiteral("buildings_customer_"));
    m_cache.clearCacheByPattern(QStringLiteral("elevators_building_"));
    // Without these resets the repeat guard would still count from the last run and could skip the
    // next preload although its lists are gone.
    m_preloaded = false;
    m_lastPreload.reset();
    m_lastUser.reset();
    logInfo(QStringLiteral("Cache cleared"));
}

void DataPreloaderService::stopAutoRefresh()
{
    // Nothing refreshes on a timer; kept for the sign-out path.
    logInfo(QStringLiteral("Auto-refresh stopped"));
}
