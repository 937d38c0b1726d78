/*
 * Recognises a file by the signature in its first bytes and settles which content type an upload
 * gets. checkedContentType sniffs the bytes, compares the declared type with the families that
 * signature permits, keeps or replaces the declared name and tests the outcome against the allowed
 * list. Refusals leave as a StorageError with status 415.
 */
#include "storage/content_kinds.h"

#include "storage/object_keys.h"

#include <QSet>

namespace backend::storage {

namespace {

bool at(const QByteArray& bytes, qsizetype offset, const char* magic)
{
    // The signature text ends at its first zero byte, so one containing a zero cannot be passed.
    // Input that is too short simply does not match.
    const QByteArray m(magic);
    return bytes.size() >= offset + m.size() && bytes.mid(offset, m.size()) == m;
}

// The ISO media container (MP4, MOV, M4A, HEIC) by the major brand of its
// ftyp box.
std::optional<SniffedKind> isoMediaKind(const QByteArray& bytes)
{
    // Bytes 4 to 7 hold ftyp and bytes 8 to 11 the brand, hence at least 12.
    if (!at(bytes, 4, "ftyp") || bytes.size() < 12)
        return std::nullopt;
    const QByteArray brand = bytes.mid(8, 4);
    static const QSet<QByteArray> kImages{"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "heif"};
    if (kImages.contains(brand))
        return SniffedKind{QStringLiteral("image/heic"), {QStringLiteral("image")}};
    if (brand == "avif" || brand == "avis")
        return SniffedKind{QStringLiteral("image/avif"), {QStringLiteral("image")}};
    // Brands are four bytes long, so the trailing space is part of the comparison.
    if (brand == "M4A " || brand == "M4B ")
        return SniffedKind{QStringLiteral("audio/mp4"), {QStringLiteral("audio")}};
    if (brand == "qt  ")
        return SniffedKind{QStringLiteral("video/quicktime"), {QStringLiteral("video")}};
    if (brand.startsWith("3g"))
        return SniffedKind{QStringLiteral("video/3gpp"), {QStringLiteral("video"), QStringLiteral("audio")}};
    // isom, mp41, mp42, M4V, dash...: a video or a recording in the same box
    return SniffedKind{QStringLiteral("video/mp4"), {QStringLiteral("video"), QStringLiteral("audio")}};
}

QString familyOf(const QString& type)
{
    // image/png gives image, while application/pdf stays whole and so matches just the full type
    // that sniffedKind lists as its family.
    const QString major = type.section(QLatin1Char('/'), 0, 0);
    if (major == QLatin1String("image") || major == QLatin1String("video") || major == QLatin1String("audio"))
        return major;
    return type;
}

// Names of each family a file keeps as it was declared; any other name of
// the family (image/svg+xml for a PNG, say) is served as what the bytes are.
bool isKnownName(const QString& type)
{
    static const QSet<QString> kNames{
        "image/jpeg", "image/jpg",     "image/pjpeg", "image/png",   "image/gif",  "image/webp", "image/heic",
        "image/heif", "image/avif",    "video/mp4",   "video/quicktime", "video/mov", "video/webm", "video/3gpp",
        "video/x-m4v", "video/mpeg",   "video/ogg",   "audio/mp4",   "audio/m4a",  "audio/x-m4a", "audio/mpeg",
        "audio/mp3",  "audio/aac",     "audio/x-aac", "audio/ogg",   "audio/wav",  "audio/x-wav", "audio/wave",
        "audio/webm", "audio/3gpp",    "audio/amr",   "application/pdf"};
    return kNames.contains(type);
}

bool allows(const QStringList& allowed, const QString& type)
{
    for (const QString& entry : allowed) {
        // Only the entries are lower-cased here; type has to come in lower case.
        const QString pattern = entry.trimmed().toLower();
        if (pattern == type)
            return true;
        if (pattern.endsWith(QLatin1String("/*")) && type.startsWith(pattern.chopped(1)))
            return true;
    }
    return false;
}

[[noreturn]] void refuseKind(const QString& message)
{
    // Never returns, so checkedContentType can read sniffed after its test without a second one.
    throw StorageError(415, QStringLiteral("invalid_mime_type"), message);
}

} // namespace

std::optional<SniffedKind> sniffedKind(const QByteArray& bytes)
{
    const auto kind = [](const char* type, std::initializer_list<const char*> families) {
        SniffedKind k{QString::fromLatin1(type), {}};
        for (const char* f : families)
            k.families.append(QString::fromLatin1(f));
        return std::optional<SniffedKind>(k);
    };
    if (at(bytes, 0, "\xFF\xD8\xFF"))
        return kind("image/jpeg", {"image"});
    if (at(bytes, 0, "\x89PNG\r\n\x1A\n"))
        return kind("image/png", {"image"});
    if (at(bytes, 0, "GIF87a") || at(bytes, 0, "GIF89a"))
        return kind("image/gif", {"image"});
    if (at(bytes, 0, "RIFF") && at(bytes, 8, "WEBP"))
        return kind("image/webp", {"image"});
    if (at(bytes, 0, "RIFF") && at(bytes, 8, "WAVE"))
        return kind("audio/wav", {"audio"});
    if (at(bytes, 0, "%PDF-"))
        return kind("application/pdf", {"application/pdf"});
    if (const std::optional<SniffedKind> iso = isoMediaKind(bytes))
        return iso;
    // Such a container may hold sound alone, so a recording declared as audio/webm passes and
    // keeps its name.
    if (at(bytes, 0, "\x1A\x45\xDF\xA3"))
        return kind("video/webm", {"video", "audio"});
    if (at(bytes, 0, "OggS"))
        return kind("audio/ogg", {"audio", "video"});
    if (at(bytes, 0, "ID3"))
        return kind("audio/mpeg", {"audio"});
    if (at(bytes, 0, "#!AMR"))
        return kind("audio/amr", {"audio"});
    // This two-byte test is the weakest, so it comes last. A second byte of 0xFB passes and 0xFB &
    // 0x06 is 2, giving audio/mpeg; 0xF1 & 0x06 is 0, giving audio/aac. The casts matter where
    // char is signed.
    if (bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && (quint8(bytes[1]) & 0xE0) == 0xE0) {
        // a frame of MPEG audio; layer bits 00 mark the AAC of an ADTS stream
        if ((quint8(bytes[1]) & 0x06) == 0)
            return kind("audio/aac", {"audio"});
        return kind("audio/mpeg", {"audio"});
    }
    return std::nullopt;
}

QString checkedContentType(const QStringList& allowed, const QString& declared, const QByteArray& bytes)
{
    // Without a list the declared type goes back unchanged and the bytes are not examined.
    if (allowed.isEmpty())
        return declared;
    const std::optional<SniffedKind> sniffed = sniffedKind(bytes);
    if (!sniffed)
        refuseKind(QStringLiteral("Dosyanın içeriği bu bölümün kabul ettiği türlerden değil"));
    QString type = declared.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    // For PNG bytes, image/svg+xml shares the family but is no known name, so image/png replaces
    // it; image/jpg is known and stays; text/html is refused.
    if (type.isEmpty() || type == QLatin1String("application/octet-stream"))
        type = sniffed->type;
    else if (!sniffed->families.contains(familyOf(type)))
        refuseKind(QStringLiteral("Dosyanın içeriği bildirilen türle uyuşmuyor (%1)").arg(type));
    else if (!isKnownName(type))
        type = sniffed->type;
    // Tests the final name, so a list of just image/png accepts PNG bytes sent as
    // application/octet-stream and refuses them sent as image/jpg.
    if (!allows(allowed, type))
        refuseKind(QStringLiteral("Bu dosya türü buraya yüklenemez: %1").arg(type));
    return type;
}

} // namespace backend::storage
