#pragma once

#include "models/replaced_part_detail.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A resolved issue of a technician's month with the parts used on it.
struct ResolvedIssueWithParts {
    QString issueId;
    QString issueTitle = QStringLiteral("Başlıksız Arıza");
    QString elevatorId;
    QString elevatorSerial = QStringLiteral("Bilinmiyor");
    std::optional<QString> buildingName;
    QDateTime resolvedDate;
    QList<ReplacedPartDetail> parts;
    double issueTotalPartsCost = 0; // lira

    // snake_case keys; an unreadable resolved_date is the current time.
    static ResolvedIssueWithParts fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
    QString toString() const;
};
