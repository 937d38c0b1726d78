#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One photo of a paper contract, built by the import after the upload.
struct ContractPhoto {
    QString id;
    QString contractId;
    QString photoUrl;
    int photoOrder = 1; // 1 for the first
    QString mediaType = QStringLiteral("image");
    std::optional<qint64> fileSize; // bytes, as the upload reported
    QString uploadedBy;
    QDateTime uploadedAt;
    std::optional<QString> description;
    bool isImportPhoto = false;

    QJsonObject toJson() const;
    // "1.5 MB", "12 KB", or "Unknown size".
    QString formattedFileSize() const;
    QString toString() const;
    bool operator==(const ContractPhoto&) const = default;
};
size_t qHash(const ContractPhoto& photo, size_t seed = 0);

// A stored page of a paper contract: its record and its file's key in the
// contracts bucket.
struct StoredContractPhoto {
    ContractPhoto photo;
    QString storageKey;
};
