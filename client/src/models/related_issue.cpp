/*
 * Builds a link between two issues, new or from a JSON row, and gives its JSON and text forms. The
 * constructor fills in a missing id and creation time, so fromJson passes its optionals straight
 * on.
 */
#include "models/related_issue.h"

#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/uuid.h"

// Inside each initializer the inner name means the parameter, which is how the optional id becomes
// the plain member id.
RelatedIssue::RelatedIssue(std::optional<QString> id, QString sourceIssueId, QString relatedIssueId,
                           RelationshipType relationshipType, std::optional<QDateTime> createdAt,
                           std::optional<QString> notes)
    : id(id.value_or(Uuid::v4()))
    , sourceIssueId(std::move(sourceIssueId))
    , relatedIssueId(std::move(relatedIssueId))
    , relationshipType(relationshipType)
    , createdAt(createdAt.value_or(FirmTime::now()))
    , notes(std::move(notes))
{
}

RelatedIssue RelatedIssue::fromJson(const QJsonObject& row)
{
    // Read into locals because C++ leaves the evaluation order of function arguments open; this
    // way these four are read in a fixed order.
    auto id = Json::optionalText(row, "id");
    QString source = Json::requireText(row, "sourceIssueId");
    QString related = Json::requireText(row, "relatedIssueId");
    const RelationshipType type = relationshipTypeFromWire(Json::requireText(row, "relationshipType"));
    return RelatedIssue(std::move(id), std::move(source), std::move(related), type,
                        Json::optionalIsoDateTime(row, "createdAt"), Json::optionalText(row, "notes"));
}

QJsonObject RelatedIssue::toJson() const
{
    // The time is wrapped in an optional only to suit Json::orNull.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("sourceIssueId"), sourceIssueId},
        {QStringLiteral("relatedIssueId"), relatedIssueId},
        {QStringLiteral("relationshipType"), toWire(relationshipType)},
        {QStringLiteral("createdAt"), Json::orNull(std::optional<QDateTime>(createdAt))},
        {QStringLiteral("notes"), Json::orNull(notes)},
    };
}

QString RelatedIssue::toString() const
{
    // Leaves out createdAt and notes, so links that differ only there print alike.
    return QStringLiteral("RelatedIssue{id: %1, sourceIssueId: %2, relatedIssueId: %3, relationshipType: %4}")
        .arg(id, sourceIssueId, relatedIssueId, toWire(relationshipType));
}
