/*
 * Turns the text of a scanned elevator QR code into an ElevatorQR and writes one back as JSON.
 * parseQRInput picks the link or the JSON reader by how the text starts, and puts the name of that
 * path in front of the message when an AppException comes out. Only the JSON path has a checksum:
 * qrFromJson fills the fields first and then compares the payload's value with checksum(), the
 * function toJson also uses, so reading and writing share one recipe.
 */
#include "models/elevator_qr.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A link carries only the elevator id and the code, so buildingId and buildingName stay empty and
// generatedAt is the time of the scan.
ElevatorQR qrFromLink(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        throw Json::JsonFormatError(url.errorString());
    // The whole path must match: "/asansor-qr/" or a longer path is refused.
    if (url.path() != QLatin1String("/asansor-qr"))
        throw Json::JsonFormatError(QStringLiteral("Geçersiz QR URL path"));
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("id")) || !query.hasQueryItem(QStringLiteral("verify")))
        throw Json::JsonFormatError(QStringLiteral("Eksik QR URL parametreleri"));
    ElevatorQR qr;
    // FullyDecoded turns percent escapes back into characters, so "%2F" arrives as "/".
    qr.elevatorId = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    qr.verificationCode = query.queryItemValue(QStringLiteral("verify"), QUrl::FullyDecoded);
    qr.generatedAt = FirmTime::now();
    return qr;
}

ElevatorQR qrFromJson(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw Json::JsonFormatError(error.errorString());
    if (!doc.isObject())
        throw Json::JsonFormatError(QStringLiteral("QR kod içeriği bir nesne değil"));
    const QJsonObject payload = doc.object();
    // Tests presence only; buildingName is not in the list because a payload may come without it.
    for (const char* key : {"elevatorId", "buildingId", "verificationCode", "generatedAt", "checksum"})
        if (!payload.contains(QLatin1StringView(key)))
            throw Json::JsonFormatError(QStringLiteral("Eksik QR kod alanları"));
    ElevatorQR qr;
    qr.elevatorId = Json::requireText(payload, "elevatorId");
    qr.buildingId = Json::requireText(payload, "buildingId");
    qr.verificationCode = Json::requireText(payload, "verificationCode");
    qr.buildingName = Json::optionalText(payload, "buildingName");
    qr.generatedAt = Json::requireIsoDateTime(payload, "generatedAt");
    // Must follow the assignments above, since checksum() hashes those fields. Comparing as
    // QJsonValue means a checksum that is not a text never matches.
    if (payload.value(QLatin1String("checksum")) != QJsonValue(qr.checksum()))
        throw Json::JsonFormatError(QStringLiteral("QR kod bütünlüğü bozulmuş"));
    return qr;
}

} // namespace

ElevatorQR ElevatorQR::parseQRInput(const QString& scanned)
{
    const bool isLink = scanned.startsWith(QLatin1String("http://")) || scanned.startsWith(QLatin1String("https://"));
    try {
        return isLink ? qrFromLink(scanned) : qrFromJson(scanned);
    } catch (const AppException& e) {
        throw Json::JsonFormatError((isLink ? QStringLiteral("QR URL ayrıştırma hatası: ")
                                            : QStringLiteral("QR kod ayrıştırma hatası: ")) +
                                    e.message());
    }
}

QString ElevatorQR::checksum() const
{
    // The order of the parts and the word "null" belong to the recipe; changing either makes
    // payloads written earlier fail in qrFromJson.
    const QString joined = elevatorId + buildingId + buildingName.value_or(QStringLiteral("null")) + verificationCode +
                           DateTimeUtils::toIso(generatedAt);
    const QByteArray digest = QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest.left(32));
}

QJsonObject ElevatorQR::toJson() const
{
    return QJsonObject{
        {QStringLiteral("elevatorId"), elevatorId},
        {QStringLiteral("buildingId"), buildingId},
        {QStringLiteral("buildingName"), buildingName ? QJsonValue(*buildingName) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("verificationCode"), verificationCode},
        {QStringLiteral("generatedAt"), DateTimeUtils::toIso(generatedAt)},
        {QStringLiteral("checksum"), checksum()},
    };
}

QString ElevatorQR::toString() const
{
    // One arg call with three texts fills all places in a single pass, so a "%2" inside an id is
    // left alone.
    return QStringLiteral("ElevatorQR(elevatorId: %1, buildingId: %2, generatedAt: %3)")
        .arg(elevatorId, buildingId, DateTimeUtils::toIso(generatedAt));
}
