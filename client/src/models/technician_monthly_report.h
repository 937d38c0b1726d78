#pragma once

#include "models/monthly_parts_summary.h"
#include "models/resolved_issue_with_parts.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One stored report of a technician and month. The figures stay in the
// free-form report_data map; the getters read it afresh on every call.
struct TechnicianMonthlyReport {
    QString id;
    QString technicianId;
    QString technicianName;
    qint64 reportYear = 0;
    qint64 reportMonth = 0; // 1 to 12
    QDateTime createdAt;
    QDateTime updatedAt;
    QJsonObject reportData;

    // Raises Json::JsonTypeError / JsonFormatError for malformed identifying
    // columns, times, or a report_data text that is not a JSON object.
    static TechnicianMonthlyReport fromJson(const QJsonObject& row);
    QJsonObject toJson() const;

    // Counts raise Json::JsonTypeError when the stored value is not a JSON integer.
    qint64 snapshotTotalBuildings() const;
    qint64 currentTotalBuildings() const;
    qint64 totalBuildings() const { return currentTotalBuildings(); }
    qint64 snapshotTotalElevators() const;
    qint64 currentTotalElevators() const;
    qint64 totalElevators() const { return currentTotalElevators(); }
    double snapshotTotalMonthlyFee() const;
    double currentTotalMonthlyFee() const;
    double totalMonthlyFee() const { return currentTotalMonthlyFee(); }

    qint64 contractsCount() const;
    qint64 resolvedIssuesCount() const;
    qint64 elevatorsAdded() const;
    qint64 elevatorsRemoved() const;
    qint64 buildingsAdded() const;
    qint64 buildingsRemoved() const;
    qint64 importContractsCount() const;

    double currentMonthlyFee() const;
    double newContractsFee() const;
    double renewalContractsFee() const;
    double importContractsFee() const;
    double newMaintenanceFee() const;
    double cancelledMaintenanceFee() const;
    double yearlyFee() const;

    // "<completed>/<total>" periodic maintenances.
    QString periodicMaintenanceStatus() const;

    qint64 redElevatorsCount() const;
    qint64 yellowElevatorsCount() const;
    qint64 greenElevatorsCount() const;
    qint64 blueElevatorsCount() const;

    QList<QJsonObject> activeBuildings() const;
    QList<QJsonObject> inactiveBuildings() const;
    QList<QJsonObject> contractBuildings() const;
    QList<QJsonObject> activeElevators() const;
    QList<QJsonObject> inactiveElevators() const;
    QList<QJsonObject> offSeasonElevators() const;
    QList<QJsonObject> importContracts() const;

    // Elements that cannot be read are skipped.
    QList<ResolvedIssueWithParts> resolvedIssuesWithParts() const;
    // None when absent, not a map or unreadable.
    std::optional<MonthlyPartsSummary> monthlyPartsSummary() const;
};
