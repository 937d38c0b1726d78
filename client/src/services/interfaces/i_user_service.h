#pragma once

#include "enums/user_role.h"
#include "models/user.h"
#include "services/core/base_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How a new account's first password reaches its owner: by SMS to the
// phone, or, where no SMS can go out, in the answer alone, to be shown once
// to the manager who opened the account (never logged, never kept).
struct NewAccount {
    bool initialPasswordSent = false;
    QString initialPasswordPhone;
    std::optional<QString> initialPassword;
};

// Staff and customer accounts (the profiles table).
class IUserService : public BaseService {
public:
    // Reads; which of them fail and which yield nothing is given per operation.
    virtual QCoro::Task<std::optional<User>> getUser(QString id) = 0;
    virtual QCoro::Task<std::optional<User>> getProfile(QString id) = 0;
    virtual QCoro::Task<std::optional<User>> getTechnician(QString id) = 0;
    virtual QCoro::Task<QList<User>> getUsersByRole(UserRole role) = 0;
    virtual QCoro::Task<QList<User>> getUsersByPhone(QString phone) = 0;
    virtual QCoro::Task<QList<User>> getTechnicians() = 0;
    virtual QCoro::Task<QList<User>> getActiveBuildingManagers() = 0;
    virtual QCoro::Task<bool> checkIfUserExists(QString email) = 0;
    virtual QCoro::Task<bool> checkProfileExistsByPhone(QString phone) = 0;

    // Writes
    virtual QCoro::Task<NewAccount> addUser(User user) = 0;
    virtual QCoro::Task<void> updateUser(User user) = 0;
    virtual QCoro::Task<void> assignToBuildingAsPrimary(QString technicianId, QString buildingId) = 0;
    virtual QCoro::Task<void> removeFromBuilding(QString technicianId, QString buildingId) = 0;
    // {success: true, transferred_count, ...} or {success: false, error}; never fails.
    virtual QCoro::Task<QJsonObject> transferTechnicianBuildingsBulk(QStringList buildingIds, QString fromTechnicianId,
                                                                     QString toTechnicianId) = 0;
};
