/*
 * Checks how scanned elevator QR text is parsed, how elevator photos are read and compared, and
 * how a persistent issue is written. Text that starts with a lower case http or https scheme is
 * parsed as a link, and other text as a JSON object whose checksum must match its fields. Both
 * ways report bad input as a JsonFormatError, each with its own message prefix, which is how the
 * tests tell them apart. The helpers at the top build correctly signed payloads that a test then
 * damages in one place.
 */
#include "models/elevator_persistent_issue.h"
#include "models/elevator_photo.h"
#include "models/elevator_qr.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"

#include "row_helpers.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace {

// The checksum computed independently of the record, as the generator does.
QString qrChecksum(const QString& joined)
{
    // The first 32 hex characters stand for the first 16 bytes of the digest. The text is hashed
    // as UTF-8, which matters for names such as Güneş.
    return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QString qrPayloadText(QJsonObject object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Returns the message of the parse error, or a marker text if parsing succeeds, so that an
// unexpected success fails the comparison. Only JsonFormatError is caught; an exception of another
// type ends the test as a failure.
QString qrError(const QString& scanned)
{
    try {
        ElevatorQR::parseQRInput(scanned);
    } catch (const Json::JsonFormatError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

const QString qrGeneratedAt = QStringLiteral("2025-05-05T10:20:30.400Z");

QJsonObject signedQrPayload(const std::optional<QString>& buildingName)
{
    QJsonObject p{{"elevatorId", "e1"}, {"buildingId", "b1"}, {"verificationCode", "V123"}, {"generatedAt", qrGeneratedAt}};
    if (buildingName)
        p.insert("buildingName", *buildingName);
    // The parts are joined without separators, and a missing building name enters the sum as the
    // word null, as in e1b1nullV123 followed by the time.
    p.insert("checksum", qrChecksum("e1b1" + buildingName.value_or("null") + "V123" + qrGeneratedAt));
    return p;
}

} // namespace

TEST(ElevatorQR, LinkForm)
{
    // A link carries only the elevator id and the code, so the building id is empty, the name is
    // unset and the time of parsing stands in for generatedAt. The %20 in the code is decoded to a
    // space.
    const ElevatorQR qr = ElevatorQR::parseQRInput("https://any.example/asansor-qr?id=e1&verify=V%20123");
    EXPECT_EQ(qr.elevatorId, "e1");
    EXPECT_EQ(qr.verificationCode, "V 123");
    EXPECT_EQ(qr.buildingId, "");
    EXPECT_FALSE(qr.buildingName.has_value());
    EXPECT_TRUE(rows::isAboutNow(qr.generatedAt));
    // Plain http, a port and the other order of parameters are accepted too.
    EXPECT_EQ(ElevatorQR::parseQRInput("http://10.0.0.1:8080/asansor-qr?verify=x&id=e2").elevatorId, "e2");

    // The path must match exactly, so even a trailing slash is refused. Leaving out either
    // parameter gives the same message.
    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {
        {"https://x/asansor-qr/?id=e1&verify=v", "QR URL ayrıştırma hatası: Geçersiz QR URL path"},
        {"https://x/qr?id=e1&verify=v", "QR URL ayrıştırma hatası: Geçersiz QR URL path"},
        {"https://x/asansor-qr?id=e1", "QR URL ayrıştırma hatası: Eksik QR URL parametreleri"},
        {"https://x/asansor-qr?verify=v", "QR URL ayrıştırma hatası: Eksik QR URL parametreleri"},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(qrError(b.text), b.message) << b.text;
    // The bracket opens an IPv6 host that is never closed, so the address cannot be parsed. It
    // still counts as a link, as the prefix shows.
    EXPECT_TRUE(qrError("http://[bozuk/asansor-qr?id=1&verify=2").startsWith("QR URL ayrıştırma hatası: "));
    // a link is recognised only at the very start
    EXPECT_TRUE(qrError("  https://x/asansor-qr?id=e1&verify=v").startsWith("QR kod ayrıştırma hatası: "));
    // The scheme is matched with regard to case, so this goes to the JSON reader and fails there.
    EXPECT_TRUE(qrError("HTTPS://x/asansor-qr?id=e1&verify=v").startsWith("QR kod ayrıştırma hatası: "));
}

TEST(ElevatorQR, JsonFormWithChecksum)
{
    const ElevatorQR named = ElevatorQR::parseQRInput(qrPayloadText(signedQrPayload("Güneş Apt.")));
    EXPECT_EQ(named.buildingName, "Güneş Apt.");
    EXPECT_EQ(DateTimeUtils::toIso(named.generatedAt), qrGeneratedAt);
    const ElevatorQR unnamed = ElevatorQR::parseQRInput(qrPayloadText(signedQrPayload(std::nullopt)));
    EXPECT_FALSE(unnamed.buildingName.has_value());

    // a qrPayloadText written by the record reads back
    EXPECT_EQ(ElevatorQR::parseQRInput(qrPayloadText(named.toJson())).verificationCode, "V123");
    EXPECT_EQ(named.toJson().value("checksum"), signedQrPayload("Güneş Apt.").value("checksum"));
    EXPECT_EQ(named.toString(), "ElevatorQR(elevatorId: e1, buildingId: b1, generatedAt: " + qrGeneratedAt + ")");

    const QString tampered = QStringLiteral("QR kod ayrıştırma hatası: QR kod bütünlüğü bozulmuş");
    // The checksum still belongs to V123, so a change of one character in the code is noticed.
    QJsonObject changedCode = signedQrPayload("Güneş Apt.");
    changedCode.insert("verificationCode", "V124");
    EXPECT_EQ(qrError(qrPayloadText(changedCode)), tampered);
    // computed with an empty building name, sent without one
    QJsonObject emptyName = signedQrPayload(std::nullopt);
    // A sender must therefore hash the word null when it leaves the name out; hashing nothing in
    // its place does not match.
    emptyName.insert("checksum", qrChecksum("e1b1V123" + qrGeneratedAt));
    EXPECT_EQ(qrError(qrPayloadText(emptyName)), tampered);
    // an equivalent time written another way: the checksum covers the re-written form
    QJsonObject otherForm = signedQrPayload(std::nullopt);
    // The time is parsed and written again before hashing, so 10:20:30Z turns into 10:20:30.000Z.
    // A checksum over the text as sent fails, and one over the rewritten form passes.
    otherForm.insert("generatedAt", "2025-05-05T10:20:30Z");
    otherForm.insert("checksum", qrChecksum("e1b1nullV123" "2025-05-05T10:20:30Z"));
    EXPECT_EQ(qrError(qrPayloadText(otherForm)), tampered);
    otherForm.insert("checksum", qrChecksum("e1b1nullV123" "2025-05-05T10:20:30.000Z"));
    EXPECT_NO_THROW(ElevatorQR::parseQRInput(qrPayloadText(otherForm)));
    QJsonObject missing = signedQrPayload(std::nullopt);
    missing.remove("checksum");
    EXPECT_EQ(qrError(qrPayloadText(missing)), "QR kod ayrıştırma hatası: Eksik QR kod alanları");
    QJsonObject numeric = signedQrPayload(std::nullopt);
    numeric.insert("elevatorId", 1);
    EXPECT_TRUE(qrError(qrPayloadText(numeric)).startsWith("QR kod ayrıştırma hatası: "));
    QJsonObject badDate = signedQrPayload(std::nullopt);
    badDate.insert("generatedAt", "dün");
    EXPECT_TRUE(qrError(qrPayloadText(badDate)).startsWith("QR kod ayrıştırma hatası: "));
    EXPECT_TRUE(qrError("{bozuk").startsWith("QR kod ayrıştırma hatası: "));
    EXPECT_TRUE(qrError("[1, 2]").startsWith("QR kod ayrıştırma hatası: "));
}

TEST(ElevatorPhoto, ReadWriteAndEquality)
{
    const QJsonObject row = rows::parse(R"({"id": "p1", "elevator_id": "e1", "photo_url": "https://x/p.jpg",
        "description": "Kabin", "photo_order": 3, "file_size": 2048, "uploaded_by": "u1", "uploaded_by_name": "Ali",
        "uploaded_at": "2025-01-01T10:00:00.000Z", "deleted_at": null, "deleted_by": null,
        "created_at": "2025-01-01T10:00:00.000Z", "updated_at": "2025-01-02T10:00:00.000Z"})");
    const ElevatorPhoto p = ElevatorPhoto::fromJson(row);
    EXPECT_EQ(p.uploadedByName, "Ali");
    // The uploader's name is read from the row but is not written back.
    EXPECT_EQ(p.toJson(), rows::without(row, "uploaded_by_name"));
    EXPECT_EQ(p.toString(), "ElevatorPhoto{id: p1, elevatorId: e1, description: Kabin, uploadedAt: 2025-01-01T10:00:00.000Z}");

    // Camel case keys are read as well. Without an id each read makes a new one, so the same map
    // gives two different photos, and a missing order and creation time become 1 and the current
    // time.
    const QJsonObject camel = rows::parse(R"({"elevatorId": "e1", "photoUrl": "u", "fileSize": 10, "uploadedAt": "2025-01-01T07:00:00.000Z"})");
    const ElevatorPhoto a = ElevatorPhoto::fromJson(camel);
    const ElevatorPhoto b = ElevatorPhoto::fromJson(camel);
    EXPECT_EQ(a.photoOrder, 1);
    EXPECT_EQ(a.fileSize, 10);
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(rows::isAboutNow(a.createdAt));

    // Photos are compared without regard to the description: p1 with another text is still the
    // same photo.
    ElevatorPhoto sameId = p;
    sameId.description = "başka";
    EXPECT_EQ(sameId, p);

    // The flag says which exception is due. A missing required key or a wrong kind, including 1.5
    // where a whole number is needed, is a type error, while date text that cannot be read is a
    // format error.
    struct Bad {
        const char* row;
        bool format;
    } bad[] = {
        {R"({"photo_url": "u"})", false},
        {R"({"elevator_id": "e1"})", false},
        {R"({"elevator_id": "e1", "photo_url": "u", "photo_order": "2"})", false},
        {R"({"elevator_id": "e1", "photo_url": "u", "file_size": 1.5})", false},
        {R"({"elevator_id": "e1", "photo_url": "u", "uploaded_at": "bugün"})", true},
    };
    for (const Bad& c : bad) {
        if (c.format)
            EXPECT_THROW(ElevatorPhoto::fromJson(rows::parse(c.row)), Json::JsonFormatError) << c.row;
        else
            EXPECT_THROW(ElevatorPhoto::fromJson(rows::parse(c.row)), Json::JsonTypeError) << c.row;
    }
}

TEST(ElevatorPersistentIssue, MapAndText)
{
    ElevatorPersistentIssue issue;
    issue.id = "pi1";
    issue.elevatorId = "e1";
    issue.checklistItemTitle = "Kapı kilidi";
    // 09:00 in the firm's zone is written as 06:00 UTC further down.
    issue.firstDetectedAt = FirmTime::wallTime(QDate(2025, 1, 1), QTime(9, 0));
    issue.lastDetectedAt = FirmTime::wallTime(QDate(2025, 3, 1), QTime(9, 0));
    issue.detectionCount = 3;
    issue.createdAt = issue.firstDetectedAt;
    issue.updatedAt = issue.lastDetectedAt;
    const QJsonObject map = issue.toJson();
    // Fields that were not set are still part of the 13 keys; resolved_at, for one, is written as
    // null.
    EXPECT_EQ(map.size(), 13);
    EXPECT_EQ(map.value("resolved_at"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(map.value("detection_count"), 3);
    EXPECT_EQ(map.value("first_detected_at"), "2025-01-01T06:00:00.000Z");
    // The test does not set isActive, so the text shows that a new issue starts out active.
    EXPECT_EQ(issue.toString(),
              "ElevatorPersistentIssue(id: pi1, elevatorId: e1, title: Kapı kilidi, detectionCount: 3, isActive: true)");
}
