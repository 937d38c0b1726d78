#pragma once

#include "enums/link_status.h"
#include "enums/link_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A row of issue_maintenance_links: an issue found, repaired or verified in a maintenance.
struct IssueMaintenanceLink {
    struct Options {
        std::optional<QString> id;          // default: a new random UUID
        std::optional<QDateTime> createdAt; // default: now
        std::optional<QString> createdBy;
        LinkStatus status = LinkStatus::pending;
        std::optional<QString> resolutionNotes;
    };

    IssueMaintenanceLink(QString issueId, QString maintenanceId, LinkType linkType);
    IssueMaintenanceLink(QString issueId, QString maintenanceId, LinkType linkType, Options options);

    QString id;
    QString issueId;
    QString maintenanceId;
    LinkType linkType;
    QDateTime createdAt;
    std::optional<QString> createdBy;
    LinkStatus status;
    std::optional<QString> resolutionNotes;

    // camelCase keys first, snake_case when those are absent.
    static IssueMaintenanceLink fromJson(const QJsonObject& row);
    // camelCase keys, all eight, nulls included.
    QJsonObject toJson() const;
    QString toString() const;
};
