/*
 * Turns a link between an issue and a maintenance into JSON and back, and into a one-line text.
 * The short constructor and fromJson both end in the constructor that takes Options, so the
 * defaults for id, creation time and status are applied in one place. A row read with snake_case
 * keys is written back with camelCase ones.
 */
#include "models/issue_maintenance_link.h"

#include "utils/firm_time.h"
#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/uuid.h"

IssueMaintenanceLink::IssueMaintenanceLink(QString issueId, QString maintenanceId, LinkType linkType)
    : IssueMaintenanceLink(std::move(issueId), std::move(maintenanceId), linkType, Options{})
{
}

// value_or evaluates its argument first, so a UUID and the current time are produced even when the
// options hold both, and are then dropped. Inside the initialisers the bare names in parentheses
// mean the parameters, not the members they share a name with.
IssueMaintenanceLink::IssueMaintenanceLink(QString issueId, QString maintenanceId, LinkType linkType, Options o)
    : id(o.id.value_or(Uuid::v4()))
    , issueId(std::move(issueId))
    , maintenanceId(std::move(maintenanceId))
    , linkType(linkType)
    , createdAt(o.createdAt.value_or(FirmTime::now()))
    , createdBy(std::move(o.createdBy))
    , status(o.status)
    , resolutionNotes(std::move(o.resolutionNotes))
{
}

IssueMaintenanceLink IssueMaintenanceLink::fromJson(const QJsonObject& row)
{
    using JsonRead::firstKey;
    Options o;
    o.id = Json::optionalText(row, "id");
    const QString issueId = Json::requireText(row, firstKey(row, {"issueId", "issue_id"}));
    const QString maintenanceId = Json::requireText(row, firstKey(row, {"maintenanceId", "maintenance_id"}));
    const auto type = Json::optionalText(row, firstKey(row, {"linkType", "link_type"}));
    // A row without a link type counts as issueDetected; a type that is given goes through
    // linkTypeFromWire instead of falling back to that default.
    const LinkType linkType = type ? linkTypeFromWire(*type) : LinkType::issueDetected;
    o.createdAt = Json::optionalIsoDateTime(row, firstKey(row, {"createdAt", "created_at"}));
    o.createdBy = Json::optionalText(row, firstKey(row, {"createdBy", "created_by"}));
    // Assigned only when the row has a status, so that a row without one keeps the pending set by
    // Options.
    if (const auto status = Json::optionalText(row, "status"))
        o.status = linkStatusFromWire(*status);
    o.resolutionNotes = Json::optionalText(row, firstKey(row, {"resolutionNotes", "resolution_notes"}));
    return IssueMaintenanceLink(issueId, maintenanceId, linkType, std::move(o));
}

QJsonObject IssueMaintenanceLink::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("issueId"), issueId},
        {QStringLiteral("maintenanceId"), maintenanceId},
        {QStringLiteral("linkType"), toWire(linkType)},
        {QStringLiteral("createdAt"), Json::orNull(std::optional<QDateTime>(createdAt))},
        {QStringLiteral("createdBy"), Json::orNull(createdBy)},
        {QStringLiteral("status"), toWire(status)},
        {QStringLiteral("resolutionNotes"), Json::orNull(resolutionNotes)},
    };
}

QString IssueMaintenanceLink::toString() const
{
    return QStringLiteral("IssueMaintenanceLink{id: %1, issueId: %2, maintenanceId: %3, linkType: %4, status: %5}")
        .arg(id, issueId, maintenanceId, toWire(linkType), toWire(status));
}
