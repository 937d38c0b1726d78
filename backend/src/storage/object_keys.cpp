/*
 * Turns refusals of the storage interface into one JSON reply shape and holds the rules for names
 * and header values that callers send. The key and prefix checks throw a StorageError through
 * refuseKey, whereas isBucketName and isHeaderSafe only answer yes or no, so the code that asks
 * chooses the status and the wording.
 */
#include "storage/object_keys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace backend::storage {

namespace {
// The status decides where one error word covers two cases: Unauthorized is InvalidJWT with 401
// but AccessDenied with any other status.
QString codeOf(int status, const QString& error)
{
    if (error == QLatin1String("not_found"))
        return status == 404 ? QStringLiteral("NoSuchKey") : QStringLiteral("InvalidRequest");
    if (error == QLatin1String("Bucket not found"))
        return QStringLiteral("NoSuchBucket");
    if (error == QLatin1String("Duplicate"))
        return QStringLiteral("KeyAlreadyExists");
    if (error == QLatin1String("Unauthorized"))
        return status == 401 ? QStringLiteral("InvalidJWT") : QStringLiteral("AccessDenied");
    if (error == QLatin1String("Not Found"))
        return {};  // a route the service does not have: no service code, as there
    return error;   // InvalidKey, InvalidRequest, InvalidJWT, ... are codes already
}
} // namespace

// The base class is built first and takes over the error, so the derived code is read back through
// this->code(); plain code would be the parameter.
StorageError::StorageError(int status, QString error, QString message, QString code)
    : ApiError(status, std::move(error), std::move(message)),
      m_storageCode(code.isEmpty() ? codeOf(status, this->code()) : std::move(code))
{
}

HttpReply StorageError::reply() const
{
    QJsonObject body{{"statusCode", QString::number(status())}, {"error", code()}, {"message", message()}};
    if (!m_storageCode.isEmpty())
        body.insert("code", m_storageCode);
    return HttpReply::json(status(), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

namespace {

[[noreturn]] void refuseKey(const QString& why)
{
    throw StorageError(400, QStringLiteral("InvalidKey"), QStringLiteral("Invalid key: %1").arg(why));
}

void checkSegments(const QString& key, bool allowTrailingSlash)
{
    // The limit counts UTF-8 bytes, not characters: 600 letters of two bytes each make 1200 and
    // are refused.
    if (key.toUtf8().size() > 1024)
        refuseKey(QStringLiteral("longer than 1024 bytes"));
    if (key.startsWith(QLatin1Char('/')))
        refuseKey(QStringLiteral("keys are relative to their bucket"));
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            refuseKey(QStringLiteral("control characters are not allowed"));
        if (u == '\\')
            refuseKey(QStringLiteral("backslashes are not allowed"));
    }
    QStringList segments = key.split(QLatin1Char('/'));
    // For a prefix, a/b/ splits into a, b and an empty last piece, which is dropped here; a//
    // still keeps one empty piece and is refused.
    if (allowTrailingSlash && segments.size() > 1 && segments.last().isEmpty())
        segments.removeLast();
    for (const QString& segment : segments) {
        if (segment.isEmpty())
            refuseKey(QStringLiteral("empty path segment"));
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            refuseKey(QStringLiteral("\".\" and \"..\" segments are not allowed"));
    }
}

} // namespace

void checkObjectKey(const QString& key)
{
    if (key.isEmpty())
        refuseKey(QStringLiteral("empty key"));
    checkSegments(key, false);
}

void checkPrefix(const QString& prefix)
{
    if (!prefix.isEmpty())
        checkSegments(prefix, true);
}

bool isBucketName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9_-]{0,62}$"));
    return pattern.match(name).hasMatch();
}

bool isHeaderSafe(const QString& value)
{
    // An empty value passes, which upload relies on when no cache-control was given.
    if (value.size() > 255)
        return false;
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace backend::storage
