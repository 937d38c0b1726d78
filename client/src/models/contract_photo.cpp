/*
 * Gives a contract photo its JSON, readable and hash forms. Absent optional values stay
 * recognisable in each of them: null in the JSON, "Unknown size" in the texts, and a separate flag
 * in the hash.
 */
#include "models/contract_photo.h"

#include "utils/date_time_utils.h"
#include "utils/json_utils.h"

#include <QHashFunctions>

#include <cmath>

QJsonObject ContractPhoto::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("contract_id"), contractId},
        {QStringLiteral("photo_url"), photoUrl},
        {QStringLiteral("photo_order"), photoOrder},
        {QStringLiteral("media_type"), mediaType},
        {QStringLiteral("file_size"), Json::orNull(fileSize)},
        {QStringLiteral("uploaded_by"), uploadedBy},
        {QStringLiteral("uploaded_at"), DateTimeUtils::toIso(uploadedAt)},
        {QStringLiteral("description"), Json::orNull(description)},
        {QStringLiteral("is_import_photo"), isImportPhoto},
    };
}

QString ContractPhoto::formattedFileSize() const
{
    if (!fileSize)
        return QStringLiteral("Unknown size");
    constexpr double mebibyte = 1024.0 * 1024.0;
    const double bytes = double(*fileSize);
    // halves round away from zero
    if (bytes >= mebibyte)
        return QString::number(std::round(bytes / mebibyte * 10.0) / 10.0, 'f', 1) + QStringLiteral(" MB");
    // Below one mebibyte whole kilobytes are shown: 512 bytes round up to "1 KB", 500 bytes give
    // "0 KB", and 1048575 bytes give "1024 KB".
    return QString::number(std::round(bytes / 1024.0), 'f', 0) + QStringLiteral(" KB");
}

QString ContractPhoto::toString() const
{
    return QStringLiteral("ContractPhoto(id: %1, contractId: %2, photoOrder: %3, fileSize: %4)")
        .arg(id, contractId, QString::number(photoOrder), formattedFileSize());
}

size_t qHash(const ContractPhoto& p, size_t seed)
{
    // Covers the same fields as the defaulted operator==, so equal photos get equal hashes; a new
    // field belongs here too. The has_value flags keep an absent description apart from an empty
    // one.
    return qHashMulti(seed, p.id, p.contractId, p.photoUrl, p.photoOrder, p.mediaType, p.fileSize.value_or(-1),
                      p.fileSize.has_value(), p.uploadedBy, p.uploadedAt, p.description.value_or(QString()),
                      p.description.has_value(), p.isImportPhoto);
}
