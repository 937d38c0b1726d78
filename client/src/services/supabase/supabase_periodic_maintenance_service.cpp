/*
 * Decides whether an elevator is due for its periodic visit in a given month, and counts how many
 * active configurations are done for it. The decision reads the elevator's list of months first
 * and its configuration second, and has a configuration created where none is found. Statistics
 * come from a backend procedure, with two counting queries as the second way. Most reads log a
 * failure and answer with a fallback value, while getConfigurations and
 * setupPeriodicMaintenanceForElevator throw.
 */
#include "services/supabase/supabase_periodic_maintenance_service.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"
#include "utils/logger.h"
#include "utils/row_reading.h"

// Gives the procedure's answer, the counted one and the zero fallback the same keys. rate is a
// percentage, so three of four is 75.0, not 0.75.
QJsonObject SupabasePeriodicMaintenanceService::statsObject(qint64 total, qint64 completed, double rate)
{
    return QJsonObject{{QStringLiteral("totalElevators"), total},
                       {QStringLiteral("completedMaintenances"), completed},
                       {QStringLiteral("completionRate"), rate}};
}

// Throws on failure instead of returning an empty list, so a caller can tell a failed read from an
// empty table.
QCoro::Task<QList<PeriodicMaintenanceConfig>> SupabasePeriodicMaintenanceService::getConfigurations()
{
    try {
        const QJsonArray rows = co_await m_client.from(QStringLiteral("periodic_maintenance_configs"))
                                    .select(QStringLiteral("*"))
                                    .order(QStringLiteral("created_at"))
                                    .rows();
        co_return RowReading::readAll(rows, &PeriodicMaintenanceConfig::fromJson,
                                      QStringLiteral("PeriodicMaintenanceConfig"));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Failed to get periodic maintenance configurations"), e);
        throw AppException(QStringLiteral("Periyodik bakım konfigürasyonları alınamadı: ") + Logger::errorText(e));
    }
}

// nullopt comes back both when the elevator has no row and when the read or the conversion fails;
// the failure shows only in the log.
QCoro::Task<std::optional<PeriodicMaintenanceConfig>> SupabasePeriodicMaintenanceService::getElevatorConfiguration(
    QString elevatorId)
{
    try {
        const std::optional<QJsonObject> row = co_await m_client.from(QStringLiteral("periodic_maintenance_configs"))
                                                   .select(QStringLiteral("*"))
                                                   .eq(QStringLiteral("elevator_id"), elevatorId)
                                                   .maybeSingle();
        if (!row)
            co_return std::nullopt;
        co_return PeriodicMaintenanceConfig::fromJson(*row);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Failed to get periodic maintenance configuration for elevator ") + elevatorId, e);
    }
    co_return std::nullopt;
}

QCoro::Task<void> SupabasePeriodicMaintenanceService::setupPeriodicMaintenanceForElevator(QString elevatorId)
{
    try {
        const std::optional<PeriodicMaintenanceConfig> existing = co_await getElevatorConfiguration(elevatorId);
        // Repeated calls are harmless to an existing configuration: once one is found, the
        // procedure is not called.
        if (existing)
            co_return;
        // opened by the backend's procedure, active with nothing done yet, for
        // the elevators the signed-in user may set up
        QJsonObject params;
        params.insert(QStringLiteral("elevator_id"), elevatorId);
        co_await m_client.rpc(QStringLiteral("setup_periodic_maintenance"), params);
        logInfo(QStringLiteral("Created new periodic maintenance configuration for elevator ") + elevatorId);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Failed to set up periodic maintenance for elevator"), e);
        throw AppException(QStringLiteral("Periyodik bakım konfigürasyonu oluşturulamadı: ") + Logger::errorText(e));
    }
}

// Example: with months 3 and 9 listed, month 4 gives false without a look at the configuration.
// Month 3 goes on to the configuration and gives false if it is inactive or already completed for
// that month and year. Exceptions pass to isPeriodicMaintenanceRequiredForMonth, which turns them
// into an answer.
QCoro::Task<bool> SupabasePeriodicMaintenanceService::requiredForMonth(QString elevatorId, int month, int year)
{
    const std::optional<QJsonObject> elevator = co_await m_client.from(QStringLiteral("elevators"))
                                                    .select(QStringLiteral("maintenance_months"))
                                                    .eq(QStringLiteral("id"), elevatorId)
                                                    .maybeSingle();
    // An elevator that is not found skips the month list, and the configuration alone decides.
    if (elevator) {
        // none or an empty list: every month; a 0 in the list: never
        const QJsonValue months = elevator->value(QLatin1String("maintenance_months"));
        if (months.isNull() || months.isUndefined())
            co_return true;
        // toArray makes an empty list of any other value, and an empty list means every month, so
        // a wrong type has to be stopped here.
        if (!months.isArray())
            throw AppException(QStringLiteral("maintenance_months is not a list"));
        QList<int> list;
        for (const QJsonValue& m : months.toArray()) {
            // toInt gives 0 for text or a fraction such as 2.5, and 0 in the list means never, so
            // one unreadable entry would switch the elevator off.
            if (!Json::isInteger(m))
                throw AppException(QStringLiteral("maintenance_months holds a value that is not a whole number"));
            list.append(m.toInt());
        }
        // Tested before the month itself, so a list of 0 and 3 gives false even for month 3.
        if (list.contains(0))
            co_return false;
        if (list.isEmpty())
            co_return true;
        if (!list.contains(month))
            co_return false;
    }
    const std::optional<PeriodicMaintenanceConfig> config = co_await getElevatorConfiguration(elevatorId);
    if (!config) {
        logWarning(QStringLiteral("No periodic maintenance configuration found for elevator %1, creating one")
                       .arg(elevatorId));
        // A failed setup throws out of this method, so the true below is reached only when setup
        // ended without an exception.
        co_await setupPeriodicMaintenanceForElevator(elevatorId);
        co_return true;
    }
    if (!config->isActive)
        co_return false;
    // Month and year are compared together: completed in 5/2025 gives false for 5/2025 but true
    // for 5/2026. If either value is unset, the visit counts as required.
    if (config->lastCompletedMonth && config->lastCompletedYear)
        co_return !(*config->lastCompletedMonth == month && *config->lastCompletedYear == year);
    co_return true;
}

// An empty id gives false, while a failed check gives true, so an error shows a visit as due
// instead of hiding it.
QCoro::Task<bool> SupabasePeriodicMaintenanceService::isPeriodicMaintenanceRequiredForMonth(QString elevatorId,
                                                                                            int month, int year)
{
    if (elevatorId.isEmpty()) {
        logWarning(QStringLiteral("Cannot check maintenance requirement: elevator ID is empty"));
        co_return false;
    }
    try {
        co_return co_await requiredForMonth(elevatorId, month, year);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Failed to check if periodic maintenance is required"), e);
    }
    co_return true;
}

QCoro::Task<QJsonObject> SupabasePeriodicMaintenanceService::countStats(int month, int year)
{
    const QueryResult total = co_await m_client.from(QStringLiteral("periodic_maintenance_configs"))
                                  .select(QStringLiteral("id"))
                                  .eq(QStringLiteral("is_active"), true)
                                  .exactCount()
                                  .execute();
    // Narrows the same is_active set that the first query counts, so that the rate relates
    // completed configurations to active ones only.
    const QueryResult completed = co_await m_client.from(QStringLiteral("periodic_maintenance_configs"))
                                      .select(QStringLiteral("id"))
                                      .eq(QStringLiteral("is_active"), true)
                                      .eq(QStringLiteral("last_completed_month"), month)
                                      .eq(QStringLiteral("last_completed_year"), year)
                                      .exactCount()
                                      .execute();
    const qint64 all = total.count.value_or(0);
    const qint64 done = completed.count.value_or(0);
    // 30 done of 40 gives 75.0. With no active configuration the division would be 0/0, a NaN that
    // JSON cannot hold, so the rate is set to 0.
    co_return statsObject(all, done, all < 1 ? 0.0 : double(done) / double(all) * 100.0);
}

QCoro::Task<QJsonObject> SupabasePeriodicMaintenanceService::getPeriodicMaintenanceStats(int month, int year)
{
    try {
        const QJsonObject arguments{{QStringLiteral("p_month"), month}, {QStringLiteral("p_year"), year}};
        const QJsonValue answer = co_await m_client.rpc(QStringLiteral("get_periodic_maintenance_stats"), arguments);
        // An answer that is not an array becomes an empty one here and is caught by the next
        // check.
        const QJsonArray rows = answer.toArray();
        if (rows.isEmpty() || !rows.first().isObject())
            throw AppException(QStringLiteral("no statistics row"));
        const QJsonObject first = rows.first().toObject();
        const QJsonValue total = first.value(QLatin1String("total_elevators"));
        const QJsonValue completed = first.value(QLatin1String("completed_maintenances"));
        const QJsonValue rate = first.value(QLatin1String("completion_rate"));
        // The conversions below would read a value of the wrong type as 0, which looks like a real
        // result. Throwing here leads to the handler below and from there to countStats.
        if (!Json::isInteger(total) || !Json::isInteger(completed) || !rate.isDouble())
            throw AppException(QStringLiteral("statistics row of another form"));
        co_return statsObject(total.toInteger(), completed.toInteger(), rate.toDouble());
    } catch (const std::exception& e) {
        logError(QStringLiteral("RPC failed for periodic maintenance stats, using manual query: ") +
                 Logger::errorText(e));
    }
    // co_await is not allowed inside a catch handler, so the second way stands after the first
    // try; the handler above only logs and lets control fall through.
    try {
        co_return co_await countStats(month, year);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Failed to get manual periodic maintenance stats"), e);
    }
    co_return statsObject(0, 0, 0.0);
}

QCoro::Task<QJsonObject> SupabasePeriodicMaintenanceService::getCurrentMonthPeriodicMaintenanceStats()
{
    // Month and year come from one date, so they belong together even when the year turns during
    // the call.
    const QDate today = FirmTime::today();
    // Not a coroutine itself: it passes on the inner task, whose arguments are plain ints held by
    // value, so today may go out of scope.
    return getPeriodicMaintenanceStats(today.month(), today.year());
}

QCoro::Task<int> SupabasePeriodicMaintenanceService::getActiveConfigurationsCount()
{
    try {
        const QueryResult result = co_await m_client.from(QStringLiteral("periodic_maintenance_configs"))
                                       .select(QStringLiteral("id"))
                                       .eq(QStringLiteral("is_active"), true)
                                       .exactCount()
                                       .execute();
        co_return int(result.count.value_or(0));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Failed to get active configurations count"), e);
    }
    // Also the answer after a failed read, so 0 does not prove that no configuration is active.
    co_return 0;
}
