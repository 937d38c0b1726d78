#pragma once

#include "enums/building_type.h"
#include "models/customer.h"
#include "utils/firm_time.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// A customer's building: address, size, type, manager, primary technician,
// coordinates with their geocoding data, tax data and activity.
struct Building {
    QString id;
    QString name;
    QString address;
    QString district;
    QString province;
    int numberOfFloors = 0;
    int numberOfBlocks = 0;
    BuildingType type = BuildingType::apartment;
    QStringList elevatorIds;
    std::optional<Customer> manager;
    QString primaryTechnicianId;
    std::optional<QJsonObject> technician; // the joined technician row as delivered
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<QDateTime> geocodedAt;
    std::optional<QString> geocodingSource;
    std::optional<double> geocodingConfidence;
    std::optional<QString> formattedAddress;
    std::optional<bool> isConfirmed;
    bool isActive = true;
    QString status = QStringLiteral("active");
    std::optional<QDateTime> deactivationDate;
    QString deactivationReason;
    QString maintenanceNumber = QStringLiteral("0000"); // "0000": none
    std::optional<QDateTime> lastCoordinateUpdate;
    int coordinateUpdateCount = 0;
    std::optional<QString> taxNumber;
    std::optional<QString> taxOffice;

    // camelCase or snake_case rows. Fails only on a manager or technician that
    // is not a map, or a manager that cannot be read as a customer.
    static Building fromJson(const QJsonObject& row);
    // camelCase for identity, size, type, lists and maintenance number;
    // snake_case for geocoding, activity, deactivation, coordinates and tax.
    QJsonObject toJson() const;

    struct Changes {
        std::optional<QString> address;
        std::optional<QString> district;
        std::optional<QDateTime> geocodedAt;
        std::optional<bool> isActive;
        std::optional<bool> isConfirmed;
        std::optional<QString> maintenanceNumber;
        std::optional<QString> name;
        std::optional<QString> province;
        std::optional<QString> taxNumber;
        std::optional<BuildingType> type;
        std::optional<QDateTime> updatedAt;
    };
    Building copyWith(const Changes& changes) const;

    // A confirmed location may change again only 6 months after the last change.
    bool canUpdateCoordinates(const QDateTime& now = FirmTime::now()) const;
    QString toString() const;
};
