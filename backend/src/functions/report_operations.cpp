/*
 * Produces and reads the technicians' monthly reports, and gives the earliest dates for which
 * reports or contracts exist. The two generating actions check their input and leave the computing
 * and storing to functions in the internal schema. The reading actions query the stored rows as
 * the caller, so they return only what generation has already saved. Registration splits the two
 * groups by role.
 */
#include "functions/function_support.h"
#include "functions/all_functions.h"

#include <QJsonDocument>

namespace backend::functions {

namespace report_actions {

// Filled by reportMonthOf, so its values are already within range when the queries use them.
struct ReportMonth {
    qint64 year;
    qint64 month;
};

// A missing year or month is refused just like one out of range. The dereferences at the end rely
// on refuse not returning.
ReportMonth reportMonthOf(const QJsonObject& data)
{
    const std::optional<qint64> year = optionalWhole(data, "year");
    const std::optional<qint64> month = optionalWhole(data, "month");
    if (!year || *year < 2000 || *year > 2100)
        refuse(QStringLiteral("year must be a four-digit year"));
    if (!month || *month < 1 || *month > 12)
        refuse(QStringLiteral("month must be 1 to 12"));
    return {*year, *month};
}

// The shared start of the report reads. Conditions are appended as text, so each must begin with a
// space and use the alias r.
const QByteArray kReportRows = "SELECT r.* FROM public.technician_monthly_reports r";

QJsonObject generateMonthlyReports(FunctionCall& call)
{
    const ReportMonth m = reportMonthOf(call.data);
    // Runs directly on the connection, not through callerExec as the reads do, so the manager role
    // given at registration matters here. The function's result is passed on as the count.
    const PgResult r = call.db.exec("SELECT internal.store_month_reports($1::integer, $2::integer)",
                                    {QByteArray::number(m.year), QByteArray::number(m.month)});
    return success({{"generatedCount", r.scalar().toLongLong()}});
}

QJsonObject generateTechnicianMonthlyReport(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    const ReportMonth m = reportMonthOf(call.data);
    const PgResult r =
        call.db.exec("SELECT internal.store_technician_report($1::uuid, $2::integer, $3::integer)::text",
                     {technician.toUtf8(), QByteArray::number(m.year), QByteArray::number(m.month)});
    // Covers both ways the function can come back without a report: no row at all, or a row
    // holding NULL.
    if (r.rows() == 0 || r.isNull(0, 0))
        refuse(QStringLiteral("Teknisyen bulunamadı"));
    return success({{"report", QJsonDocument::fromJson(r.scalar()).object()}});
}

// The reads run as the caller: a technician sees their own reports only.
QJsonObject getReportsByMonth(FunctionCall& call)
{
    const ReportMonth m = reportMonthOf(call.data);
    return success({{"reports", callerRows(call,
                                           kReportRows + " WHERE r.report_year = $1::integer AND "
                                                         "r.report_month = $2::integer ORDER BY r.technician_name",
                                           {QByteArray::number(m.year), QByteArray::number(m.month)})}});
}

QJsonObject getTechnicianReportByMonth(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    const ReportMonth m = reportMonthOf(call.data);
    const std::optional<QJsonObject> report =
        callerRow(call,
                  kReportRows + " WHERE r.technician_id = $1::uuid AND r.report_year = $2::integer AND "
                                "r.report_month = $3::integer",
                  {technician.toUtf8(), QByteArray::number(m.year), QByteArray::number(m.month)});
    // A month without a report is a normal answer with a null report, unlike the refusal when
    // generating.
    return success({{"report", report ? QJsonValue(*report) : QJsonValue()}});
}

QJsonObject getTechnicianReports(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    return success({{"reports", callerRows(call,
                                           kReportRows + " WHERE r.technician_id = $1::uuid "
                                                         "ORDER BY r.report_year DESC, r.report_month DESC",
                                           {technician.toUtf8()})}});
}

// The first day of the earliest stored report's month; null when there is none.
QJsonObject getFirstReportDate(FunctionCall& call)
{
    // An aggregate without GROUP BY gives one row even over an empty table, so reading row 0 below
    // is valid and NULL means no reports. Year 2024 and month 3 give 2024-03-01T00:00:00, without
    // a zone.
    const PgResult r = callerExec(call, "SELECT to_char(min(make_date(r.report_year, r.report_month, 1)), "
                                        "'YYYY-MM-DD\"T\"00:00:00') FROM public.technician_monthly_reports r");
    return success({{"firstReportDate", r.isNull(0, 0) ? QJsonValue() : QJsonValue(r.text(0, 0))}});
}

// A contract without a start date counts by its creation time. The result is converted to UTC and
// ends in Z, unlike the report date above.
QJsonObject getFirstContractDate(FunctionCall& call)
{
    const PgResult r = callerExec(call, "SELECT to_char(min(coalesce(c.contract_start_date, c.created_at)) AT TIME "
                                        "ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') FROM public.contracts c");
    return success({{"firstContractDate", r.isNull(0, 0) ? QJsonValue() : QJsonValue(r.text(0, 0))}});
}

} // namespace report_actions

void registerReportOperations(FunctionRegistry& registry)
{
    using namespace report_actions;
    EdgeFunction function(QStringLiteral("report-operations"));
    // Generation overwrites or adds stored data, so it is for managers only.
    addActions(function, {{"generateMonthlyReports", &generateMonthlyReports},
                          {"generateTechnicianMonthlyReport", &generateTechnicianMonthlyReport}},
               {QStringLiteral("manager")});
    // Technicians may call these too; as the queries run as the caller, naming another
    // technician's id here doesn't widen what they see.
    addActions(function, {{"getReportsByMonth", &getReportsByMonth},
                          {"getTechnicianReportByMonth", &getTechnicianReportByMonth},
                          {"getTechnicianReports", &getTechnicianReports},
                          {"getFirstReportDate", &getFirstReportDate},
                          {"getFirstContractDate", &getFirstContractDate}},
               {QStringLiteral("manager"), QStringLiteral("technician")});
    registry.add(std::move(function));
}

} // namespace backend::functions
