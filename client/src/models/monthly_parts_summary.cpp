/*
 * Reads, writes and prints the parts totals of a month. Reading is lenient about gaps: a total
 * without a value counts as zero, so an empty object gives an all-zero summary.
 */
#include "models/monthly_parts_summary.h"

#include "utils/display_utils.h"
#include "utils/json_read.h"
#include "utils/json_strict.h"

MonthlyPartsSummary MonthlyPartsSummary::fromJson(const QJsonObject& map)
{
    MonthlyPartsSummary s;
    s.totalIssuesWithParts = int(Json::optionalInteger(map, "total_issues_with_parts").value_or(0));
    s.totalPartsUsed = int(Json::optionalInteger(map, "total_parts_used").value_or(0));
    // The cost may have a fraction, so it is read as a number and kept as a double, while the
    // three counts are narrowed to int.
    s.totalPartsCost = JsonRead::optionalNumber(map, "total_parts_cost").value_or(0);
    s.freePartsCount = int(Json::optionalInteger(map, "free_parts_count").value_or(0));
    return s;
}

QJsonObject MonthlyPartsSummary::toJson() const
{
    return QJsonObject{{QStringLiteral("total_issues_with_parts"), totalIssuesWithParts},
                       {QStringLiteral("total_parts_used"), totalPartsUsed},
                       {QStringLiteral("total_parts_cost"), totalPartsCost},
                       {QStringLiteral("free_parts_count"), freePartsCount}};
}

QString MonthlyPartsSummary::toString() const
{
    // All four texts are passed in one arg call, so they are filled in together.
    return QStringLiteral("MonthlyPartsSummary(issues: %1, parts: %2, cost: %3, free: %4)")
        .arg(QString::number(totalIssuesWithParts), QString::number(totalPartsUsed),
             DisplayUtils::realText(totalPartsCost), QString::number(freePartsCount));
}
