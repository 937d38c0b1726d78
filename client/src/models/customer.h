#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Customers and buildings hold each other; building.h is included at the end.
struct Building;

// A building manager's account as the firm's customer, with its buildings.
struct Customer {
    QString id;
    QString customerCode;
    QString buildingName;
    QString fullName;
    bool isActive = false;
    QString identityNumber;
    QString companyName;
    QString phone;
    bool smsNotification = false;
    bool emailNotification = false;
    QString email;
    QList<Building> buildings;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString status;
    QString title;
    bool isCompany = false;

    // camelCase keys first, snake_case when those are absent; a building that
    // cannot be read is skipped. Fails only on an unreadable date.
    static Customer fromJson(const QJsonObject& row);
    // camelCase keys (no emailNotification, status or title).
    QJsonObject toJson() const;

    struct Changes;
    // customerCode, buildingName and createdAt always stay.
    Customer copyWith(const Changes& changes) const;
};

struct Customer::Changes {
    std::optional<QList<Building>> buildings;
    std::optional<QString> companyName;
    std::optional<QString> email;
    std::optional<bool> emailNotification;
    std::optional<QString> fullName;
    std::optional<QString> id;
    std::optional<QString> identityNumber;
    std::optional<bool> isActive;
    std::optional<bool> isCompany;
    std::optional<QString> phone;
    std::optional<bool> smsNotification;
    std::optional<QString> status;
    std::optional<QString> title;
    std::optional<QDateTime> updatedAt;
};

#include "models/building.h"
