#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// A block of a building, holding elevators.
struct Block {
    QString id;
    QString name;
    QString buildingId;
    QString description;
    bool includeInMaintenance = true; // whether the block's elevators take part in maintenance
    QStringList elevatorIds;
    QDateTime createdAt;
    QDateTime updatedAt;

    // camelCase keys.
    QJsonObject toJson() const;
};
