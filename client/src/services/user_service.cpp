#include "services/user_service.h"

#include "services/cache/data_cache_service.h"
#include "services/interfaces/i_user_service.h"
#include "utils/logger.h"
#include "utils/app_exception.h"

UserService::UserService(DataCacheService& cache, IUserService& users) : m_cache(cache), m_users(users) { }

QCoro::Task<std::optional<User>> UserService::getUser(QString id)
{
    std::exception_ptr failure;
    try {
        // named: a lambda turned into a std::function inside co_await is destroyed twice (GCC 12)
        const std::function<QCoro::Task<std::optional<User>>()> fetch = [this, id] { return m_users.getUser(id); };
        co_return co_await m_cache.getOrFetch(userKey(id), fetch, kUserLifetime);
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Kullanıcı yüklenirken hata"), failure);
    throw MessageError(QStringLiteral("Kullanıcı yüklenirken bir hata oluştu"));
}

QCoro::Task<std::optional<User>> UserService::getTechnician(QString id)
{
    std::exception_ptr failure;
    try {
        const std::function<QCoro::Task<std::optional<User>>()> fetch = [this, id] {
            return m_users.getTechnician(id);
        };
        co_return co_await m_cache.getOrFetch(userKey(id), fetch, kUserLifetime);
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("UserService - Error getting technician by ID"), failure);
    throw MessageError(QStringLiteral("Teknisyen bilgileri yüklenirken bir hata oluştu"));
}

QCoro::Task<QList<User>> UserService::cachedUsers(QString key, bool useCache,
                                                  std::function<QCoro::Task<QList<User>>()> fetch, QString failureLog,
                                                  QString message)
{
    std::exception_ptr failure;
    try {
        if (!useCache)
            co_return co_await fetch();
        co_return co_await m_cache.getOrFetch(key, fetch, kListLifetime);
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(failureLog, failure);
    throw MessageError(message);
}

QCoro::Task<QList<User>> UserService::getTechnicians(bool useCache)
{
    const std::function<QCoro::Task<QList<User>>()> fetch = [this] { return m_users.getTechnicians(); };
    co_return co_await cachedUsers(techniciansKey(), useCache, fetch, QStringLiteral("Teknisyenler yüklenirken hata"),
                                   QStringLiteral("Teknisyenler yüklenirken bir hata oluştu"));
}

QCoro::Task<QList<User>> UserService::getUsersByRole(UserRole role, bool useCache)
{
    std::exception_ptr failure;
    try {
        if (role == UserRole::technician)
            co_return co_await getTechnicians(useCache);
        co_return co_await m_users.getUsersByRole(role);
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("UserService - Error getting users by role"), failure);
    throw MessageError(QStringLiteral("Rol bazlı kullanıcılar yüklenirken bir hata oluştu"));
}

QCoro::Task<QList<User>> UserService::getActiveBuildingManagers(bool useCache)
{
    const std::function<QCoro::Task<QList<User>>()> fetch = [this] { return m_users.getActiveBuildingManagers(); };
    co_return co_await cachedUsers(buildingManagersKey(), useCache, fetch,
                                   QStringLiteral("UserService - Error getting active building managers"),
                                   QStringLiteral("Aktif bina yöneticileri yüklenirken bir hata oluştu"));
}
