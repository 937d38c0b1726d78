#pragma once

#include "enums/elevator_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Technical data of one elevator as a contract holds it.
struct ElevatorTechnicalSpecs {
    QString id;
    QString serialNumber;
    QString blockName;
    QString brand;
    QString model;
    ElevatorType type = ElevatorType::passenger;
    int capacity = 0; // kg
    double speed = 0; // m/s
    int numberOfStops = 0;
    QString ropeSize;
    bool hasGear = false;
    bool hasMotor = false;
    double monthlyFee = 0; // lira a month
    bool hasWarranty = false;
    std::optional<QDateTime> warrantyEndDate;
    bool includeInMaintenance = true;
    bool includeVat = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    // Reads the snake_case map of toJson and the camelCase map of the contract form.
    static ElevatorTechnicalSpecs fromJson(const QJsonObject& map);
    QJsonObject toJson() const;

    // A new specification for a block, with the form's brand and model.
    static ElevatorTechnicalSpecs create(const QString& blockName);

    struct Changes {
        std::optional<QString> serialNumber;
        std::optional<QString> brand;
        std::optional<int> capacity;
        std::optional<bool> hasGear;
        std::optional<bool> hasMotor;
        std::optional<bool> hasWarranty;
        std::optional<bool> includeInMaintenance;
        std::optional<bool> includeVat;
        std::optional<QString> model;
        std::optional<double> monthlyFee;
        std::optional<int> numberOfStops;
        std::optional<QString> ropeSize;
        std::optional<double> speed;
        std::optional<ElevatorType> type;
        std::optional<QDateTime> warrantyEndDate;
    };
    // id, blockName and createdAt stay; updatedAt becomes now.
    ElevatorTechnicalSpecs copyWith(const Changes& changes) const;

    bool isValid() const;
    QString displayName() const;
    QString toString() const;

    // The time stamps do not take part.
    bool operator==(const ElevatorTechnicalSpecs& other) const;
};

size_t qHash(const ElevatorTechnicalSpecs& specs, size_t seed = 0);
