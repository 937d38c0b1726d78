/*
 * Generates and fetches monthly technician reports, mostly through the edge function
 * report-operations. Requests that must succeed pass through succeeded(), which turns a bad reply
 * into an exception that the public method logs with its period or technician and rethrows. The
 * date lookups and the last generation record work the other way: they log a failure and answer
 * nullopt. Two generation steps call database procedures directly, and the generation record is
 * read from the system_configurations table.
 */
#include "services/supabase/supabase_technician_report_service.h"

#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/config_value.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"

namespace {

const QString kReportFunction = QStringLiteral("report-operations");

// Text for log lines only: reportPeriod(2024, 3) gives "year: 2024, month: 3". The parameters are
// both int with the year first, so a swap would compile unnoticed.
QString reportPeriod(int year, int month)
{
    return QStringLiteral("year: %1, month: %2").arg(year).arg(month);
}

// The common part of the request data. No range check is made, so a month of 13 would be sent as
// it is; methods for one technician add technicianId to the returned object.
QJsonObject reportMonthData(int year, int month)
{
    return QJsonObject{{QStringLiteral("year"), year}, {QStringLiteral("month"), month}};
}

} // namespace

// Returns the reply only if it carries no error and reports success. With the prefix "Failed to
// get monthly reports: " and the error "timeout", the exception reads "Failed to get monthly
// reports: timeout". The error is logged here, and again with its context by the calling method.
QCoro::Task<QJsonObject> SupabaseTechnicianReportService::succeeded(QString action, QJsonObject data,
                                                                    QString failurePrefix)
{
    const QJsonObject body = EdgeReply::body(action, data);
    const QJsonObject reply = co_await m_functions.callFunction(kReportFunction, body);
    if (EdgeReply::hasError(reply)) {
        const QString error = EdgeReply::errorText(reply);
        logError(QStringLiteral("Error from Edge Function: ") + error);
        throw AppException(failurePrefix + error);
    }
    // Catches a reply that names no error and still does not report success; without this check it
    // would pass as a result.
    if (!EdgeReply::succeeded(reply))
        throw AppException(QStringLiteral("Edge Function returned unsuccessful result"));
    co_return reply;
}

// Shared by the two list reads, so both convert records by the same rules and report problems
// under the same type name.
QList<TechnicianMonthlyReport> SupabaseTechnicianReportService::reportsOf(const QJsonValue& list)
{
    return EdgeReply::recordsOf<TechnicianMonthlyReport>(list, &TechnicianMonthlyReport::fromJson,
                                                         QStringLiteral("TechnicianMonthlyReport"));
}

QCoro::Task<void> SupabaseTechnicianReportService::generateMonthlyReports(int year, int month)
{
    const QString period = reportPeriod(year, month);
    try {
        logInfo(QStringLiteral("Generating reports for all technicians, ") + period);
        co_await succeeded(QStringLiteral("generateMonthlyReports"), reportMonthData(year, month),
                           QStringLiteral("Failed to generate monthly reports: "));
        logInfo(QStringLiteral("Successfully generated reports for all technicians, ") + period);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error generating reports for all technicians, ") + period, e);
        // A bare throw keeps the original exception type and also leaves before the record below
        // is written, so a failed generation never updates it.
        throw;
    }
    // the record of the generation; a generation stands without it
    try {
        // The time is taken after the generation has finished, so p_date marks its end and not its
        // start. It comes from FirmTime, not directly from the device clock call.
        const QJsonObject arguments{{QStringLiteral("p_year"), year},
                                    {QStringLiteral("p_month"), month},
                                    {QStringLiteral("p_date"), DateTimeUtils::toIso(FirmTime::now())}};
        co_await m_client.rpc(QStringLiteral("update_report_generation_info"), arguments);
    } catch (const std::exception& e) {
        // Swallowed on purpose of the flow: rethrowing would report a failed generation to the
        // caller although the reports were already made.
        logError(QStringLiteral("Error updating last report generation info"), e);
    }
}

QCoro::Task<void> SupabaseTechnicianReportService::generateTechnicianMonthlyReport(QString technicianId, int year,
                                                                                   int month)
{
    // The id is filled in before the period is appended, so a percent sign in the id cannot
    // disturb the period's own placeholders. The text is built once for all three log lines.
    const QString what = QStringLiteral("technician: %1, ").arg(technicianId) + reportPeriod(year, month);
    try {
        logInfo(QStringLiteral("Generating report for ") + what);
        QJsonObject data = reportMonthData(year, month);
        data.insert(QStringLiteral("technicianId"), technicianId);
        co_await succeeded(QStringLiteral("generateTechnicianMonthlyReport"), data,
                           QStringLiteral("Failed to generate technician report: "));
        logInfo(QStringLiteral("Successfully generated report for ") + what);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error generating report for ") + what, e);
        throw;
    }
}

// Sends no year or month, so the procedure itself has to determine which month is meant. Unlike
// generateMonthlyReports(), no separate call for the generation info follows here.
QCoro::Task<void> SupabaseTechnicianReportService::generatePreviousMonthReports()
{
    try {
        logInfo(QStringLiteral("Generating reports for previous month"));
        co_await m_client.rpc(QStringLiteral("generate_previous_month_reports"));
        logInfo(QStringLiteral("Successfully generated reports for previous month"));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error generating reports for previous month"), e);
        throw;
    }
}

QCoro::Task<QList<TechnicianMonthlyReport>> SupabaseTechnicianReportService::getReportsByMonth(int year, int month)
{
    try {
        const QJsonObject reply = co_await succeeded(QStringLiteral("getReportsByMonth"), reportMonthData(year, month),
                                                     QStringLiteral("Failed to get monthly reports: "));
        // The conversion is awaited within the same try as the request, so unreadable records are
        // logged with the period and rethrown too.
        co_return reportsOf(reply.value(QLatin1String("reports")));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error fetching reports for ") + reportPeriod(year, month), e);
        throw;
    }
}

QCoro::Task<std::optional<TechnicianMonthlyReport>> SupabaseTechnicianReportService::getTechnicianReportByMonth(
    QString technicianId, int year, int month)
{
    try {
        QJsonObject data = reportMonthData(year, month);
        data.insert(QStringLiteral("technicianId"), technicianId);
        const QJsonObject reply = co_await succeeded(QStringLiteral("getTechnicianReportByMonth"), data,
                                                     QStringLiteral("Failed to get technician report: "));
        const QJsonValue report = reply.value(QLatin1String("report"));
        // A successful reply with a null or absent report means there is none for that month,
        // which is a normal answer. Failures are thrown instead, so callers can tell the two cases
        // apart.
        if (report.isNull() || report.isUndefined())
            co_return std::nullopt;
        // Any other type, such as an array, is an error. Without this check toObject() would yield
        // an empty object, and a report would be built from no data.
        if (!report.isObject())
            throw AppException(QStringLiteral("TechnicianMonthlyReport"));
        co_return TechnicianMonthlyReport::fromJson(report.toObject());
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error fetching report for technician: %1, ").arg(technicianId) +
                     reportPeriod(year, month),
                 e);
        throw; // the facade answers none; the report screen shows the failure
    }
}

QCoro::Task<QList<TechnicianMonthlyReport>> SupabaseTechnicianReportService::getTechnicianReports(QString technicianId)
{
    try {
        const QJsonObject data{{QStringLiteral("technicianId"), technicianId}};
        const QJsonObject reply = co_await succeeded(QStringLiteral("getTechnicianReports"), data,
                                                     QStringLiteral("Failed to get technician reports: "));
        co_return reportsOf(reply.value(QLatin1String("reports")));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error fetching reports for technician: ") + technicianId, e);
        throw;
    }
}

// Does not use succeeded(), because a missing date is no reason to fail: every problem ends as
// nullopt. The key names the reply field that holds the date, and failureLog tells the two callers
// apart in the log.
QCoro::Task<std::optional<QDateTime>> SupabaseTechnicianReportService::firstDate(QString action, QString key,
                                                                                 QString failureLog)
{
    try {
        const QJsonObject body = EdgeReply::body(action, {});
        const QJsonObject reply = co_await m_functions.callFunction(kReportFunction, body);
        if (EdgeReply::hasError(reply)) {
            logError(QStringLiteral("Error from Edge Function: ") + EdgeReply::errorText(reply));
            co_return std::nullopt;
        }
        // Reading the field before the success check is harmless, as a missing key simply gives
        // undefined.
        const QJsonValue date = reply.value(key);
        if (!EdgeReply::succeeded(reply) || date.isNull() || date.isUndefined())
            co_return std::nullopt;
        const std::optional<QDateTime> parsed = DateTimeUtils::parseIso(date.toString());
        // Thrown only to reach the catch below, so a malformed date is logged with the caller's
        // message and then answered with nullopt.
        if (!parsed)
            throw AppException(QStringLiteral("Invalid date: ") + date.toString());
        co_return parsed;
    } catch (const std::exception& e) {
        logError(failureLog, e);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QDateTime>> SupabaseTechnicianReportService::getFirstReportDate()
{
    // Returns the task of firstDate() directly; its parameters are taken by value, so these
    // temporary strings may end before the task does.
    return firstDate(QStringLiteral("getFirstReportDate"), QStringLiteral("firstReportDate"),
                     QStringLiteral("Error fetching first report date"));
}

QCoro::Task<std::optional<QDateTime>> SupabaseTechnicianReportService::getFirstContractDate()
{
    return firstDate(QStringLiteral("getFirstContractDate"), QStringLiteral("firstContractDate"),
                     QStringLiteral("Error fetching first contract date"));
}

QCoro::Task<std::optional<QJsonObject>> SupabaseTechnicianReportService::getLastReportGenerationInfo()
{
    try {
        const QJsonObject row = co_await m_client.from(QStringLiteral("system_configurations"))
                                    .select(QStringLiteral("value"))
                                    .eq(QStringLiteral("key"), QStringLiteral("last_monthly_report_generation"))
                                    .single();
        // a map, or the JSON text of one as an older program stored it
        const std::optional<QJsonObject> record = ConfigValue::map(row.value(QLatin1String("value")));
        // The exception stays within this method: the general handler logs it and the caller gets
        // nullopt.
        if (!record)
            throw AppException(QStringLiteral("The last generation record is not a map"));
        co_return *record;
    } catch (const PostgrestException& e) {
        // PostgREST sends this code when single() does not match exactly one row. An absent row is
        // the normal state before the first generation, so nothing is logged.
        if (e.code() == QLatin1String("PGRST116"))
            co_return std::nullopt; // never generated yet
        logError(QStringLiteral("Error fetching last report generation info"), e);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error fetching last report generation info"), e);
    }
    // Reached after a logged failure. The caller sees the same nullopt as for "never generated",
    // so only the log tells them apart.
    co_return std::nullopt;
}
