#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The content of an elevator's QR code: a link ".../asansor-qr?id=..&verify=.."
// or a JSON payload protected by a checksum.
struct ElevatorQR {
    QString elevatorId;
    QString buildingId;
    std::optional<QString> buildingName;
    QString verificationCode;
    QDateTime generatedAt;

    // The one reader of scanned texts. Fails with a Json::JsonFormatError whose
    // message starts "QR URL ayrıştırma hatası: " (link) or
    // "QR kod ayrıştırma hatası: " (JSON payload).
    static ElevatorQR parseQRInput(const QString& scanned);

    // SHA-256 (lowercase hex, first 32 characters) of elevator id, building id,
    // building name ("null" when none), verification code and generation time.
    QString checksum() const;
    // camelCase keys and the checksum.
    QJsonObject toJson() const;
    QString toString() const;
};
