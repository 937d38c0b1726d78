#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One photo of an elevator's gallery. Two photos are equal when their ids are.
struct ElevatorPhoto {
    struct Options {
        std::optional<QString> id; // default: a new random UUID
        std::optional<QString> description;
        int photoOrder = 1;
        std::optional<qint64> fileSize; // bytes
        std::optional<QString> uploadedBy;
        std::optional<QString> uploadedByName;
        std::optional<QDateTime> uploadedAt; // default: now
        std::optional<QDateTime> deletedAt;
        std::optional<QString> deletedBy;
        std::optional<QDateTime> createdAt; // default: now
        std::optional<QDateTime> updatedAt; // default: now
    };
    ElevatorPhoto(QString elevatorId, QString photoUrl);
    ElevatorPhoto(QString elevatorId, QString photoUrl, Options options);

    QString id;
    QString elevatorId;
    QString photoUrl;
    std::optional<QString> description;
    int photoOrder;
    std::optional<qint64> fileSize;
    std::optional<QString> uploadedBy; // user id
    std::optional<QString> uploadedByName; // for display only, not written
    QDateTime uploadedAt;
    std::optional<QDateTime> deletedAt; // set when removed from the gallery
    std::optional<QString> deletedBy;
    QDateTime createdAt;
    QDateTime updatedAt;

    // snake_case keys first, camelCase second; elevator id and photo URL are required.
    static ElevatorPhoto fromJson(const QJsonObject& row);
    QJsonObject toJson() const;
    QString toString() const;

    bool operator==(const ElevatorPhoto& other) const { return id == other.id; }
};
