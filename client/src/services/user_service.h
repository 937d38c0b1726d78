#pragma once

#include "enums/user_role.h"
#include "models/user.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class DataCacheService;
class IUserService;

// Users for the screens, cached in the shared data cache. Failures become one
// Turkish message each (a MessageError). The service registry holds the
// one shared instance.
class UserService {
public:
    static constexpr std::chrono::seconds kUserLifetime{900};
    static constexpr std::chrono::seconds kListLifetime{1800};
    static QString userKey(const QString& id) { return QStringLiteral("user_") + id; }
    static QString techniciansKey() { return QStringLiteral("all_technicians"); }
    static QString buildingManagersKey() { return QStringLiteral("all_building_managers"); }

    UserService(DataCacheService& cache, IUserService& users);

    // A user that is not found is asked for again on the next call.
    QCoro::Task<std::optional<User>> getUser(QString id);
    // Shares the key of getUser: a cached user of any role is yielded as it is.
    QCoro::Task<std::optional<User>> getTechnician(QString id);
    QCoro::Task<QList<User>> getTechnicians(bool useCache);
    // Technicians through getTechnicians; other roles straight from the backend service.
    QCoro::Task<QList<User>> getUsersByRole(UserRole role, bool useCache = true);
    QCoro::Task<QList<User>> getActiveBuildingManagers(bool useCache = true);

private:
    // A list through the cache (or straight from fetch); a failure becomes message.
    QCoro::Task<QList<User>> cachedUsers(QString key, bool useCache, std::function<QCoro::Task<QList<User>>()> fetch,
                                         QString failureLog, QString message);

    DataCacheService& m_cache;
    IUserService& m_users;
};
