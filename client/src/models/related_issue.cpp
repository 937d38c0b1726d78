#include "models/related_issue.h"

#include "utils/json_read.h"
#include "utils/json_utils.h"
#include "utils/uuid.h"

RelatedIssue::RelatedIssue(std::optional<QString> id, QString sourceIssueId, QString relatedIssueId,
                           RelationshipType relationshipType, std::optional<QDateTime> createdAt,
                           std::optional<QString> notes)
    : id(id.value_or(Uuid::v4()))
    , sourceIssueId(std::move(sourceIssueId))
    , relatedIssueId(std::move(relatedIssueId))
    , relationshipType(relationshipType)
    , createdAt(createdAt.value_or(QDateTime::currentDateTime()))
    , notes(std::move(notes))
{
}

RelatedIssue RelatedIssue::fromJson(const QJsonObject& row)
{
    using namespace JsonRead;
    auto id = optText(at(row, "id"));
    QString source = text(at(row, "sourceIssueId"));
    QString related = text(at(row, "relatedIssueId"));
    const RelationshipType type = relationshipTypeFromWire(text(at(row, "relationshipType")));
    return RelatedIssue(std::move(id), std::move(source), std::move(related), type,
                        optIsoDate(at(row, "createdAt")), optText(at(row, "notes")));
}

QJsonObject RelatedIssue::toJson() const
{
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
    return QStringLiteral("RelatedIssue{id: %1, sourceIssueId: %2, relatedIssueId: %3, relationshipType: %4}")
        .arg(id, sourceIssueId, relatedIssueId, toWire(relationshipType));
}
