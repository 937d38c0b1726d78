#pragma once

#include "services/interfaces/i_user_service.h"

#include <QJsonArray>

class BackendClient;
class EdgeFunctionService;

// The accounts of profiles through customer-operations, with direct table
// reads where the function cannot answer. Reads in supabase_user_service.cpp,
// writes in supabase_user_service_writes.cpp.
class SupabaseUserService : public IUserService {
public:
    SupabaseUserService(BackendClient& client, EdgeFunctionService& edge);

    QCoro::Task<std::optional<User>> getUser(QString id) override;
    QCoro::Task<std::optional<User>> getProfile(QString id) override;
    QCoro::Task<std::optional<User>> getTechnician(QString id) override;
    QCoro::Task<QList<User>> getUsersByRole(UserRole role) override;
    QCoro::Task<QList<User>> getUsersByPhone(QString phone) override;
    QCoro::Task<QList<User>> getTechnicians() override;
    QCoro::Task<QList<User>> getActiveBuildingManagers() override;
    QCoro::Task<bool> checkIfUserExists(QString email) override;
    QCoro::Task<bool> checkProfileExistsByPhone(QString phone) override;

    QCoro::Task<NewAccount> addUser(User user) override;
    QCoro::Task<void> updateUser(User user) override;
    QCoro::Task<void> assignToBuildingAsPrimary(QString technicianId, QString buildingId) override;
    QCoro::Task<void> removeFromBuilding(QString technicianId, QString buildingId) override;
    QCoro::Task<QJsonObject> transferTechnicianBuildingsBulk(QStringList buildingIds, QString fromTechnicianId,
                                                             QString toTechnicianId) override;

    // The password a new account is created with: its own, or none (the
    // backend then sends a random one by SMS).
    static QString initialPassword(const User& user);

private:
    QCoro::Task<QJsonObject> callCustomerOperations(QString action, QJsonObject data,
                                                    QMap<QString, QString> headers = {});
    QCoro::Task<std::optional<User>> fetchUser(QString id, QString failureLog);
    QCoro::Task<QList<User>> profilesWithRole(UserRole role);
    QCoro::Task<QList<User>> legacyTechnicians();
    // Every element through User::fromJson; one failure fails the whole list.
    static QList<User> allUsers(const QJsonArray& rows);
    // Elements that convert; each failure is logged with its position and id (and, when asked, the row without
    // secrets).
    QList<User> convertibleUsers(const QJsonArray& rows, const QString& failurePrefix, const QString& failureSuffix,
                                 bool logRows) const;
    QCoro::Task<QStringList> currentBuildingIds(QString technicianId);

    BackendClient& m_client;
    EdgeFunctionService& m_edge;
};
