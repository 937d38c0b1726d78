/*
 * Reads users through the cache and gives each failure a log text and a message of its own. Single
 * users are cached under a key made from the id, the technician and building manager lists under
 * one key each, with separate lifetimes for users and lists. The list methods share cachedUsers,
 * which either goes through the cache or calls the fetch directly.
 */
#include "services/user_service.h"

#include "services/cache/data_cache_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/facade_failure.h"
#include "utils/logger.h"
#include "utils/app_exception.h"

// Both services are held by reference and must outlive this object and its running tasks.
UserService::UserService(DataCacheService& cache, IUserService& users) : m_cache(cache), m_users(users) { }

QCoro::Task<std::optional<User>> UserService::getUser(QString id)
{
    // named: a lambda turned into a std::function inside co_await is destroyed twice (GCC 12)
    const std::function<QCoro::Task<std::optional<User>>()> fetch = [this, id] { return m_users.getUser(id); };
    co_return co_await withFailureMessage(m_cache.getOrFetch(userKey(id), fetch, kUserLifetime),
                                          QStringLiteral("Kullanıcı yüklenirken hata"),
                                          QStringLiteral("Kullanıcı yüklenirken bir hata oluştu"));
}

QCoro::Task<std::optional<User>> UserService::getTechnician(QString id)
{
    // The lambda copies id, as the same id is also needed for the key. That key is the one getUser
    // uses, so both methods share one cache entry per id.
    const std::function<QCoro::Task<std::optional<User>>()> fetch = [this, id] { return m_users.getTechnician(id); };
    co_return co_await withFailureMessage(m_cache.getOrFetch(userKey(id), fetch, kUserLifetime),
                                          QStringLiteral("UserService - Error getting technician by ID"),
                                          QStringLiteral("Teknisyen bilgileri yüklenirken bir hata oluştu"));
}

QCoro::Task<QList<User>> UserService::cachedUsers(QString key, bool useCache,
                                                 std::function<QCoro::Task<QList<User>>()> fetch, QString failureLog,
                                                 QString message)
{
    // Leaves m_cache untouched: the list fetched here is not stored under the key, and an entry
    // already there stays as it is.
    if (!useCache)
        co_return co_await withFailureMessage(fetch(), failureLog, message);
    co_return co_await withFailureMessage(m_cache.getOrFetch(key, fetch, kListLifetime), failureLog, message);
}

QCoro::Task<QList<User>> UserService::getTechnicians(bool useCache)
{
    const std::function<QCoro::Task<QList<User>>()> fetch = [this] { return m_users.getTechnicians(); };
    co_return co_await cachedUsers(techniciansKey(), useCache, fetch, QStringLiteral("Teknisyenler yüklenirken hata"),
                                   QStringLiteral("Teknisyenler yüklenirken bir hata oluştu"));
}

QCoro::Task<QList<User>> UserService::getUsersByRole(UserRole role, bool useCache)
{
    // technicians are the only role asked for; any other comes from the backend service uncached.
    // (No ?: inside the co_await: GCC 12 destroys the chosen task twice.)
    const QString failureLog = QStringLiteral("UserService - Error getting users by role");
    const QString message = QStringLiteral("Rol bazlı kullanıcılar yüklenirken bir hata oluştu");
    // Goes through getTechnicians to share its cache entry. A failure therefore passes two wraps,
    // first with the texts of getTechnicians, then with the role texts.
    if (role == UserRole::technician)
        co_return co_await withFailureMessage(getTechnicians(useCache), failureLog, message);
    // useCache has no effect on this path.
    co_return co_await withFailureMessage(m_users.getUsersByRole(role), failureLog, message);
}

QCoro::Task<QList<User>> UserService::getActiveBuildingManagers(bool useCache)
{
    // Captures only this, so the service must still exist when the fetch runs.
    const std::function<QCoro::Task<QList<User>>()> fetch = [this] { return m_users.getActiveBuildingManagers(); };
    co_return co_await cachedUsers(buildingManagersKey(), useCache, fetch,
                                   QStringLiteral("UserService - Error getting active building managers"),
                                   QStringLiteral("Aktif bina yöneticileri yüklenirken bir hata oluştu"));
}
