/*
 * Converts a resolved issue and the parts used on it between a JSON map and the struct. The parts
 * are handed one by one to ReplacedPartDetail, while the cost of the issue is read from its own
 * key and not summed from them.
 */
#include "models/resolved_issue_with_parts.h"

#include "utils/date_time_utils.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"

#include <QJsonArray>

ResolvedIssueWithParts ResolvedIssueWithParts::fromJson(const QJsonObject& map)
{
    ResolvedIssueWithParts r;
    if (const auto parts = Json::optionalArray(map, "parts")) {
        for (const QJsonValue& item : *parts) {
            // One element that is not a map rejects the whole issue. Without the test, toObject()
            // would turn it into an empty map and add a nameless part of quantity 0.
            if (!item.isObject())
                Json::throwWrongKind("parts", "a list of maps", item);
            r.parts.append(ReplacedPartDetail::fromJson(item.toObject()));
        }
    }
    const QJsonValue date = map.value(QLatin1String("resolved_date"));
    // The fallback is taken at the moment of reading, so reading the same undated row twice gives
    // two different times.
    r.resolvedDate = Json::dateTime(date).value_or(FirmTime::now());
    r.issueId = Json::textOr(map, "issue_id", QString());
    // r still holds its initializers, so an issue without a title keeps the placeholder title, as
    // the serial does below.
    r.issueTitle = Json::textOr(map, "issue_title", r.issueTitle);
    r.elevatorId = Json::textOr(map, "elevator_id", QString());
    r.elevatorSerial = Json::textOr(map, "elevator_serial", r.elevatorSerial);
    r.buildingName = Json::optionalText(map, "building_name");
    r.issueTotalPartsCost = JsonRead::optionalNumber(map, "issue_total_parts_cost").value_or(0);
    return r;
}

QJsonObject ResolvedIssueWithParts::toJson() const
{
    QJsonArray list;
    for (const ReplacedPartDetail& part : parts)
        list.append(part.toJson());
    // Placeholders filled in while reading are written out like any stored value.
    return QJsonObject{
        {QStringLiteral("issue_id"), issueId},
        {QStringLiteral("issue_title"), issueTitle},
        {QStringLiteral("elevator_id"), elevatorId},
        {QStringLiteral("elevator_serial"), elevatorSerial},
        {QStringLiteral("building_name"), Json::orNull(buildingName)},
        {QStringLiteral("resolved_date"), DateTimeUtils::toIso(resolvedDate)},
        {QStringLiteral("parts"), list},
        {QStringLiteral("issue_total_parts_cost"), issueTotalPartsCost},
    };
}

QString ResolvedIssueWithParts::toString() const
{
    return QStringLiteral("ResolvedIssueWithParts(issueId: %1, title: %2, elevator: %3, building: %4, partsCount: %5, "
                          "totalCost: %6)")
        .arg(issueId, issueTitle, elevatorSerial, buildingName.value_or(QStringLiteral("null")),
             QString::number(parts.size()), DisplayUtils::realText(issueTotalPartsCost));
}
