/*
 * Reads a stored monthly report and answers questions about its figures. fromJson checks the
 * identifying columns and turns report_data into a map; the getters then look up their keys in
 * that map through the small helpers below, which decide what a missing or wrongly typed value
 * means. Counts are strict, while amounts and row lists are lenient, so a damaged figure may
 * surface only when its getter is called and not when the report is loaded.
 */
#include "models/technician_monthly_report.h"

#include "utils/date_time_utils.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Accepts the report data as a map or as a text holding one. Any other kind, null and absence
// included, gives an empty map, on which counts and amounts read 0 and lists are empty.
QJsonObject parseReportData(const QJsonObject& row)
{
    const QJsonValue value = row.value(QStringLiteral("report_data"));
    if (value.isObject())
        return value.toObject();
    if (!value.isString())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
    // Tested before the kind of document, because a failed parse also leaves a document that is
    // not an object and would be reported as the wrong error. An empty text fails here as well.
    if (error.error != QJsonParseError::NoError)
        throw Json::JsonFormatError(QStringLiteral("'report_data' is not JSON: ") + error.errorString());
    // Reached by valid JSON of another shape, such as the text "[1]".
    if (!doc.isObject())
        throw Json::JsonTypeError(QStringLiteral("'report_data' must decode to a map"));
    return doc.object();
}

qint64 reportCount(const QJsonObject& data, const char* key)
{
    return Json::optionalInteger(data, key).value_or(0);
}

// Unlike reportCount, a value of the wrong kind does not raise: the text "120" reads as 0.0.
double reportAmount(const QJsonObject& data, const char* key)
{
    const QJsonValue v = Json::pick(data, {key});
    return v.isDouble() ? v.toDouble() : 0.0;
}

// A missing key or a value that is not a list gives no rows, and elements that are not maps are
// dropped. The result can be shorter than the stored list: a map, the number 5 and another map
// give two rows.
QList<QJsonObject> reportRows(const QJsonObject& data, const char* key)
{
    QList<QJsonObject> rows;
    const QJsonValue v = data.value(QLatin1StringView(key));
    if (!v.isArray())
        return rows;
    for (const QJsonValue& item : v.toArray())
        if (item.isObject())
            rows.append(item.toObject());
    return rows;
}

// The current_status section overrides the top-level total when it has one.
qint64 reportCurrentCount(const QJsonObject& data, const char* key)
{
    const QJsonValue status = data.value(QStringLiteral("current_status"));
    if (status.isObject()) {
        const QJsonObject current = status.toObject();
        // With 10 at the top level and 12 in the section the result is 12; with an empty section
        // it is 10. Once the section has the key, its value decides even when it is 0, and a wrong
        // kind raises instead of falling back.
        if (Json::given(current, key))
            return reportCount(current, key);
    }
    return reportCount(data, key);
}

// Without a map of colour counts each colour is 0, but a count inside the map must still be an
// integer.
qint64 reportColourCount(const QJsonObject& data, const char* colour)
{
    const QJsonValue counts = data.value(QStringLiteral("label_color_counts"));
    return counts.isObject() ? reportCount(counts.toObject(), colour) : 0;
}
} // namespace

// The first column that cannot be read raises, so the caller gets either a complete report or
// none.
TechnicianMonthlyReport TechnicianMonthlyReport::fromJson(const QJsonObject& row)
{
    TechnicianMonthlyReport r;
    r.id = Json::requireText(row, "id");
    r.technicianId = Json::requireText(row, "technician_id");
    r.technicianName = Json::requireText(row, "technician_name");
    r.reportYear = Json::requireInteger(row, "report_year");
    r.reportMonth = Json::requireInteger(row, "report_month");
    r.createdAt = Json::requireIsoDateTime(row, "created_at");
    r.updatedAt = Json::requireIsoDateTime(row, "updated_at");
    r.reportData = parseReportData(row);
    return r;
}

QJsonObject TechnicianMonthlyReport::toJson() const
{
    // report_data is written as a nested map even when it was read from a text.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("technician_id"), technicianId},
        {QStringLiteral("technician_name"), technicianName},
        {QStringLiteral("report_year"), reportYear},
        {QStringLiteral("report_month"), reportMonth},
        {QStringLiteral("created_at"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updated_at"), DateTimeUtils::toIso(updatedAt)},
        {QStringLiteral("report_data"), reportData},
    };
}

// The snapshot getters read the top level alone, while the current ones look into current_status
// first and may return a different figure for the same key.
qint64 TechnicianMonthlyReport::snapshotTotalBuildings() const { return reportCount(reportData, "total_buildings"); }
qint64 TechnicianMonthlyReport::snapshotTotalElevators() const { return reportCount(reportData, "total_elevators"); }
qint64 TechnicianMonthlyReport::currentTotalBuildings() const { return reportCurrentCount(reportData, "total_buildings"); }
qint64 TechnicianMonthlyReport::currentTotalElevators() const { return reportCurrentCount(reportData, "total_elevators"); }

double TechnicianMonthlyReport::snapshotTotalMonthlyFee() const
{
    return reportAmount(reportData, "total_monthly_fee");
}

// Follows the same override as the current counts, but passes over a fee in the section that is
// not a number: 500 at the top level and the text "600" in the section give 500.
double TechnicianMonthlyReport::currentTotalMonthlyFee() const
{
    const QJsonValue status = reportData.value(QStringLiteral("current_status"));
    if (status.isObject()) {
        const QJsonValue fee = status.toObject().value(QStringLiteral("total_monthly_fee"));
        if (fee.isDouble())
            return fee.toDouble();
    }
    return snapshotTotalMonthlyFee();
}

qint64 TechnicianMonthlyReport::contractsCount() const { return reportCount(reportData, "contracts_count"); }
qint64 TechnicianMonthlyReport::resolvedIssuesCount() const { return reportCount(reportData, "resolved_issues_count"); }
qint64 TechnicianMonthlyReport::elevatorsAdded() const { return reportCount(reportData, "elevators_added"); }
qint64 TechnicianMonthlyReport::elevatorsRemoved() const { return reportCount(reportData, "elevators_removed"); }
qint64 TechnicianMonthlyReport::buildingsAdded() const { return reportCount(reportData, "buildings_added"); }
qint64 TechnicianMonthlyReport::buildingsRemoved() const { return reportCount(reportData, "buildings_removed"); }
qint64 TechnicianMonthlyReport::importContractsCount() const { return reportCount(reportData, "import_contracts_count"); }

// Reads a key of its own at the top level; currentTotalMonthlyFee works from total_monthly_fee
// instead.
double TechnicianMonthlyReport::currentMonthlyFee() const { return reportAmount(reportData, "current_monthly_fee"); }
double TechnicianMonthlyReport::newContractsFee() const { return reportAmount(reportData, "new_contracts_fee"); }
double TechnicianMonthlyReport::renewalContractsFee() const { return reportAmount(reportData, "renewal_contracts_fee"); }
double TechnicianMonthlyReport::importContractsFee() const { return reportAmount(reportData, "import_contracts_fee"); }
double TechnicianMonthlyReport::newMaintenanceFee() const { return reportAmount(reportData, "new_maintenance_fee"); }
double TechnicianMonthlyReport::cancelledMaintenanceFee() const
{
    return reportAmount(reportData, "cancelled_maintenance_fee");
}

// Adds the three kinds of contract fee, a missing one counting as 0: 100 new, 200 renewed and no
// import fee give 300. The maintenance fees are not part of the sum.
double TechnicianMonthlyReport::yearlyFee() const
{
    return newContractsFee() + renewalContractsFee() + importContractsFee();
}

// Seven completed of nine give "7/9", and a report without these keys gives "0/0".
QString TechnicianMonthlyReport::periodicMaintenanceStatus() const
{
    return QString::number(reportCount(reportData, "completed_maintenances")) + QLatin1Char('/') +
           QString::number(reportCount(reportData, "total_maintenances"));
}

qint64 TechnicianMonthlyReport::redElevatorsCount() const { return reportColourCount(reportData, "red"); }
qint64 TechnicianMonthlyReport::yellowElevatorsCount() const { return reportColourCount(reportData, "yellow"); }
qint64 TechnicianMonthlyReport::greenElevatorsCount() const { return reportColourCount(reportData, "green"); }
qint64 TechnicianMonthlyReport::blueElevatorsCount() const { return reportColourCount(reportData, "blue"); }

// Each call builds a new list from the map, so a caller that goes through the rows repeatedly
// should keep the result.
QList<QJsonObject> TechnicianMonthlyReport::activeBuildings() const { return reportRows(reportData, "active_buildings"); }
QList<QJsonObject> TechnicianMonthlyReport::inactiveBuildings() const { return reportRows(reportData, "inactive_buildings"); }
QList<QJsonObject> TechnicianMonthlyReport::contractBuildings() const { return reportRows(reportData, "contract_buildings"); }
QList<QJsonObject> TechnicianMonthlyReport::activeElevators() const { return reportRows(reportData, "active_elevators"); }
QList<QJsonObject> TechnicianMonthlyReport::inactiveElevators() const { return reportRows(reportData, "inactive_elevators"); }
QList<QJsonObject> TechnicianMonthlyReport::offSeasonElevators() const
{
    return reportRows(reportData, "off_season_elevators");
}
QList<QJsonObject> TechnicianMonthlyReport::importContracts() const { return reportRows(reportData, "import_contracts"); }

QList<ResolvedIssueWithParts> TechnicianMonthlyReport::resolvedIssuesWithParts() const
{
    QList<ResolvedIssueWithParts> issues;
    for (const QJsonObject& row : reportRows(reportData, "resolved_issues_with_parts")) {
        // The try sits inside the loop so that an exception costs one issue and not the rest. A
        // parts element that is not a map, for example, makes fromJson raise and drops that issue
        // alone.
        try {
            issues.append(ResolvedIssueWithParts::fromJson(row));
        } catch (const std::exception&) {
            // an unreadable issue is left out of the report
        }
    }
    return issues;
}

std::optional<MonthlyPartsSummary> TechnicianMonthlyReport::monthlyPartsSummary() const
{
    const QJsonValue value = reportData.value(QStringLiteral("monthly_parts_summary"));
    if (!value.isObject())
        return std::nullopt;
    try {
        // All or nothing: an exception while reading discards the whole summary.
        return MonthlyPartsSummary::fromJson(value.toObject());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
