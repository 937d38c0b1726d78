#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One location check of a QR scan as the backend keeps it, with the names
// of the scanning user, the building and the elevator embedded.
struct QRLocationEvent {
    QString id;
    double deviceLatitude = 0;
    double deviceLongitude = 0;
    std::optional<double> buildingLatitude;
    std::optional<double> buildingLongitude;
    qint64 distanceMeters = 0;
    bool isValid = false;
    QString validationSource;
    QDateTime createdAt;
    QString technicianName;
    std::optional<QString> buildingName;
    std::optional<QString> elevatorLabel;
    std::optional<double> geocodingConfidence;
    std::optional<bool> isConfirmed;

    // Throws AppException for a row that does not convert (a required value
    // missing or of another kind).
    static QRLocationEvent fromJson(const QJsonObject& row);
};
