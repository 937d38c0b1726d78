#pragma once

#include "models/elevator_technical_specs.h"
#include "utils/firm_time.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The warranty figures of a contract's elevator specifications.
struct ContractWarrantySummary {
    int totalElevators = 0;
    int elevatorsWithWarranty = 0;
    int elevatorsWithoutWarranty = 0;
    bool hasAnyWarranty = false;
    std::optional<QDateTime> earliestWarrantyEnd;
    std::optional<QDateTime> latestWarrantyEnd;
    int warrantyPercentage = 0;

    // The seven keys, dates as ISO-8601 texts or null.
    QJsonObject toJson() const;
};

// One maintenance contract for the elevators of one building. Read-only:
// built from a contracts row, with derived status, warranty and fee getters.
struct Contract {
    QString id;
    QString documentNumber;
    QString title;
    QString status; // pending_signatures, active, expired, renewed, replaced, cancelled
    std::optional<QString> customerId;
    QString customerName;
    QString buildingId;
    QString buildingName;
    QStringList elevatorIds;
    QString createdBy;
    QDateTime createdAt;
    QDateTime updatedAt;
    QDateTime contractStartDate;
    QDateTime contractEndDate;
    double monthlyMaintenanceFee = 0; // lira a month
    bool hasWarranty = false;
    std::optional<QDateTime> warrantyEndDate;
    std::optional<QString> filePath;
    QJsonObject contractDetails;
    std::optional<QString> originalContractId;
    QString contractSource = QStringLiteral("new"); // new, renewal, import

    // Raises Json::JsonTypeError for a required text missing or a value of another kind.
    static Contract fromJson(const QJsonObject& row, const QStringList& elevatorIds);
    // The 17 written keys (no names, elevator ids or source).
    QJsonObject toJson() const;

    // Status rules, against the current local time or a given moment.
    bool isExpired() const { return isExpired(FirmTime::now()); }
    bool isExpired(const QDateTime& now) const;
    bool isActive() const { return isActive(FirmTime::now()); }
    bool isActive(const QDateTime& now) const;
    // Neither expired nor cancelled, and ending within 0 to 30 whole days.
    bool isExpiringSoon() const { return isExpiringSoon(FirmTime::now()); }
    bool isExpiringSoon(const QDateTime& now) const;
    bool isCancelled() const { return status == QLatin1String("cancelled"); }
    bool isReplaced() const { return status == QLatin1String("replaced"); }
    bool isRenewed() const { return status == QLatin1String("renewed"); }
    // Turkish label of the stored status; an unknown status shows unchanged.
    QString statusDisplay() const;
    static QString statusDisplay(const QString& status);

    // Elevator specifications of the details' "elevators" list (new format).
    // The getters catch their own errors, log them and return the fallback.
    bool usesNewElevatorSpecsFormat() const;
    QList<ElevatorTechnicalSpecs> elevatorSpecs() const;
    QList<ElevatorTechnicalSpecs> elevatorsWithWarranty() const;
    QList<ElevatorTechnicalSpecs> elevatorsWithoutWarranty() const;
    std::optional<QDateTime> earliestWarrantyEnd() const;
    ContractWarrantySummary warrantySummary() const;
    double calculatedMonthlyFee() const;

    // From customerInfo/customer and buildingInfo/building of the details;
    // "Belirtilmemiş" when neither gives a value.
    QString customerIdentityNumber() const;
    QString customerEmail() const;
    QString customerPhone() const;
    QString buildingAddress() const;
    QString buildingProvince() const;
    QString buildingDistrict() const;
};
