/*
 * Passes configuration reads, setup and the monthly check on to one injected backend, and
 * separately asks an edge function for a technician's elevator overview. Setup awaits the backend
 * call first and a new read of the configurations second, and turns a failure into an AppException
 * with a Turkish text for the user. The overview query takes the other course: it logs a failure
 * and answers with an empty list.
 */
#include "services/periodic_maintenance_service.h"

#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/row_reading.h"

#include <QDate>

QCoro::Task<QList<PeriodicMaintenanceConfig>> PeriodicMaintenanceService::getConfigurations()
{
    return m_backend.getConfigurations();
}

QCoro::Task<void> PeriodicMaintenanceService::setupPeriodicMaintenanceForElevator(QString elevatorId)
{
    try {
        co_await m_backend.setupPeriodicMaintenanceForElevator(elevatorId);
        co_await refreshConfigurations();
        logInfo(QStringLiteral("Created periodic maintenance configuration for elevator ") + elevatorId);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error setting up periodic maintenance for elevator"), e);
        throw AppException(QStringLiteral("Periyodik bakım konfigürasyonu oluşturulamadı: ") + Logger::errorText(e));
    }
}

QCoro::Task<void> PeriodicMaintenanceService::refreshConfigurations()
{
    try {
        // The list itself is dropped, so callers learn only whether the read succeeded.
        co_await m_backend.getConfigurations();
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error refreshing configurations"), e);
        throw AppException(QStringLiteral("Periyodik bakım konfigürasyonları yenilenemedi: ") + Logger::errorText(e));
    }
}

QCoro::Task<bool> PeriodicMaintenanceService::isPeriodicMaintenanceRequiredForMonth(QString elevatorId, int month,
                                                                                    int year)
{
    // Returns the backend's task as it is, without a coroutine of its own, so a backend failure
    // reaches the awaiting caller without an AppException around it.
    return m_backend.isPeriodicMaintenanceRequiredForMonth(std::move(elevatorId), month, year);
}

QCoro::Task<bool> PeriodicMaintenanceService::isPeriodicMaintenanceRequiredForCurrentMonth(QString elevatorId)
{
    // Month and year come from one reading of the date, so a call around midnight on 31 December
    // cannot pair December with the new year.
    const QDate today = FirmTime::today();
    return m_backend.isPeriodicMaintenanceRequiredForMonth(std::move(elevatorId), today.month(), today.year());
}

QCoro::Task<QList<PeriodicMaintenanceOverview>> PeriodicControlService::getTechnicianElevatorMaintenanceStatus(
    QString technicianId)
{
    QList<PeriodicMaintenanceOverview> overview;
    try {
        const QJsonObject data{{QStringLiteral("technicianId"), technicianId}, {QStringLiteral("isRequired"), true}};
        const QJsonObject body = EdgeReply::body(QStringLiteral("getTechnicianElevatorMaintenanceStatus"), data);
        const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("periodic-operations"), body);
        const QJsonValue elevators = reply.value(QLatin1String("elevators"));
        // A reply that reports success but carries no array counts as a failure too. The caller
        // gets the same empty list as for a technician without elevators; only the log tells them
        // apart.
        if (!EdgeReply::succeeded(reply) || !elevators.isArray()) {
            logError(QStringLiteral("Edge function failed for getTechnicianElevatorMaintenanceStatus: ") +
                     EdgeReply::errorText(reply, QStringLiteral("null")));
            co_return overview;
        }
        overview = RowReading::readAll(elevators.toArray(), &PeriodicMaintenanceOverview::fromJson,
                                       QStringLiteral("PeriodicMaintenanceOverview"));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error fetching technician elevator maintenance status"), e);
        co_return QList<PeriodicMaintenanceOverview>();
    }
    co_return overview;
}
