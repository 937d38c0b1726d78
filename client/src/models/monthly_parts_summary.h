#pragma once

#include <QJsonObject>
#include <QString>

// The parts totals of a technician's month.
struct MonthlyPartsSummary {
    int totalIssuesWithParts = 0;
    int totalPartsUsed = 0;
    double totalPartsCost = 0; // lira
    int freePartsCount = 0;

    // snake_case keys; the counts must be JSON integers.
    static MonthlyPartsSummary fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
    QString toString() const;
};
