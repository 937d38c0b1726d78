/*
 * Links one issue to another through a relationship type, with conversions to and from JSON and to
 * text.
 */
#pragma once

#include "enums/relationship_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A row of related_issues: one issue related to another.
struct RelatedIssue {
    // The id and createdAt arguments may be none although the fields of the same names are not
    // optional.
    RelatedIssue(std::optional<QString> id, QString sourceIssueId, QString relatedIssueId,
                 RelationshipType relationshipType, std::optional<QDateTime> createdAt = std::nullopt,
                 std::optional<QString> notes = std::nullopt);

    QString id;
    QString sourceIssueId;
    QString relatedIssueId;
    RelationshipType relationshipType;
    QDateTime createdAt;
    std::optional<QString> notes;

    // camelCase keys only, both ways.
    static RelatedIssue fromJson(const QJsonObject& row);
    QJsonObject toJson() const;
    QString toString() const;
};
