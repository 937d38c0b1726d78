/*
 * Declares the periodic maintenance service, whose overrides are all coroutines, so a caller has
 * to co_await each result. Both the public reads and the private helpers can reach the backend
 * through the one BackendClient held here.
 */
#pragma once

#include "services/interfaces/i_periodic_maintenance_service.h"

class BackendClient;

// Periodic configurations through the table interface; the figures through a
// procedure, counted from the table when it fails.
class SupabasePeriodicMaintenanceService : public IPeriodicMaintenanceService {
public:
    // Only a reference is kept, so the client must outlive this service and every coroutine of it
    // that is still suspended.
    explicit SupabasePeriodicMaintenanceService(BackendClient& client) : m_client(client) {}

    QCoro::Task<QList<PeriodicMaintenanceConfig>> getConfigurations() override;
    QCoro::Task<std::optional<PeriodicMaintenanceConfig>> getElevatorConfiguration(QString elevatorId) override;
    QCoro::Task<void> setupPeriodicMaintenanceForElevator(QString elevatorId) override;
    QCoro::Task<bool> isPeriodicMaintenanceRequiredForMonth(QString elevatorId, int month, int year) override;
    QCoro::Task<QJsonObject> getPeriodicMaintenanceStats(int month, int year) override;
    QCoro::Task<QJsonObject> getCurrentMonthPeriodicMaintenanceStats() override;
    QCoro::Task<int> getActiveConfigurationsCount() override;

    static QJsonObject statsObject(qint64 total, qint64 completed, double rate);

private:
    QCoro::Task<bool> requiredForMonth(QString elevatorId, int month, int year);
    QCoro::Task<QJsonObject> countStats(int month, int year);

    BackendClient& m_client;
};
