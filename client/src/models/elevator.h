#pragma once

#include "enums/elevator_type.h"
#include "enums/label_color.h"
#include "utils/firm_time.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One elevator of a building block: identity, place, technical data, label,
// monthly fee with its maintenance months and off-season policy, contract and
// warranty dates, and status flags. No value equality.
struct Elevator {
    QString id;
    QString buildingId;
    QString buildingName = QStringLiteral("Unknown Building");
    QString serialNumber; // may hold 9123, "unknown"
    QString brand;
    QString model;
    QString name = QStringLiteral("Asansör");
    QString province;
    QString district;
    QString address;
    std::optional<QString> buildingAddress;
    QString qrCode;
    ElevatorType type = ElevatorType::passenger;
    LabelColor labelColor = LabelColor::green;
    int capacity = 0; // kg
    int numberOfStops = 0;
    double monthlyMaintenanceFee = 0; // lira
    std::optional<QDateTime> lastMaintenance;
    std::optional<QDateTime> lastPeriodicControl;
    QDateTime contractStart;
    QDateTime contractEnd;
    std::optional<QDateTime> warrantyEnd;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool includeInMaintenance = true;
    bool includeVAT = true;
    bool hasWarranty = false;
    QStringList issueIds;
    QStringList maintenanceIds;
    QString status = QStringLiteral("active");
    bool needsMaintenance = false;
    std::optional<QString> location;
    double speed = 0; // m/s
    std::optional<bool> hasGear;
    QString ropeSize;
    std::optional<bool> hasMotor;
    QString buildingInfo;
    std::optional<QString> rawCustomLabel;
    std::optional<QString> blockId;
    std::optional<QString> elevatorCode;
    bool isActive = true;
    std::optional<QString> notes;
    QString managerName = QStringLiteral("Belirtilmemiş");
    QString managerContact = QStringLiteral("Belirtilmemiş");
    // Months 1 to 12 with maintenance; none: every month; a list holding 0: none at all.
    std::optional<QList<int>> maintenanceMonths;
    // "full", "discount" or "none": what a month without maintenance costs.
    std::optional<QString> offSeasonFeePolicy;
    std::optional<double> offSeasonDiscountedFee;

    // A row of the elevators table (snake_case keys, technical data in
    // technical_specifications as a map or its JSON text).
    static Elevator fromJson(const QJsonObject& row);
    // camelCase keys; type and label as index numbers; the raw label as custom_label.
    QJsonObject toJson() const;

    struct Changes {
        std::optional<QString> brand;
        std::optional<QString> buildingName;
        std::optional<int> capacity;
        std::optional<bool> hasGear;
        std::optional<bool> hasMotor;
        std::optional<bool> hasWarranty;
        std::optional<QString> id;
        std::optional<LabelColor> labelColor;
        std::optional<QList<int>> maintenanceMonths;
        std::optional<QString> managerContact;
        std::optional<QString> managerName;
        std::optional<QString> model;
        std::optional<QString> name;
        std::optional<QString> notes;
        std::optional<int> numberOfStops;
        std::optional<double> offSeasonDiscountedFee;
        std::optional<QString> offSeasonFeePolicy;
        std::optional<QString> ropeSize;
        std::optional<QString> serialNumber;
        std::optional<double> speed;
        std::optional<ElevatorType> type;
        std::optional<QDateTime> updatedAt;
        std::optional<QDateTime> warrantyEnd;
    };
    // A change not given keeps the current value (optional fields cannot be cleared).
    Elevator copyWith(const Changes& changes) const;

    // Placeholder for an elevator that cannot be loaded.
    static Elevator createDefault();

    bool isMaintenanceMonth(int month) const;
    double calculateFeeForMonth(int month) const;

    QString warrantyStatus(const QDateTime& now = FirmTime::now()) const;
    quint32 warrantyColor(const QDateTime& now = FirmTime::now()) const; // ARGB
    bool isWarrantyActive(const QDateTime& now = FirmTime::now()) const;
    // The block part of a label such as "A Blok Asansör 1".
    QString blockName() const;
};
