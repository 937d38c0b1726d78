/*
 * Builds and checks compact HS256 tokens: base64url header, payload and signature joined by dots,
 * the signature being an HMAC-SHA256 over the first two parts as text. verify parses the claims
 * only once the signature has matched, and each early return hands back the default result: status
 * Invalid, no claims.
 */
#include "auth/jwt.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace backend::jwt {

namespace {
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray encode(const QByteArray& data) { return data.toBase64(kBase64Url); }

bool decode(const QByteArray& text, QByteArray* out)
{
    // Refuses "=" as well, so padded parts fail; encode never writes padding.
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    *out = *result;
    return true;
}

QByteArray hmac(const QByteArray& message, const QByteArray& secret)
{
    return QMessageAuthenticationCode::hash(message, secret, QCryptographicHash::Sha256);
}

bool objectOf(const QByteArray& json, QJsonObject* out)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *out = doc.object();
    return true;
}
} // namespace

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered with OR instead of returning at the first one, so the loop takes as
    // long wherever the mismatch is.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray sign(const QJsonObject& claims, const QByteArray& secret)
{
    const QByteArray header = encode(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = encode(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signingInput = header + '.' + payload;
    return signingInput + '.' + encode(hmac(signingInput, secret));
}

Verified verify(const QByteArray& token, const QByteArray& secret, qint64 now)
{
    Verified result;
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty())
        return result;
    QByteArray headerJson, payloadJson, signature;
    if (!decode(parts[0], &headerJson) || !decode(parts[1], &payloadJson) || !decode(parts[2], &signature))
        return result;
    QJsonObject header;
    if (!objectOf(headerJson, &header) || header.value("alg").toString() != QLatin1String("HS256"))
        return result;
    // The HMAC runs over the parts as received, not over re-encoded JSON, so another issuer's key
    // order or spacing does not break the match.
    if (!constantTimeEquals(signature, hmac(parts[0] + '.' + parts[1], secret)))
        return result;
    QJsonObject claims;
    if (!objectOf(payloadJson, &claims))
        return result;
    // A token without exp does not expire; one whose exp is not a number is Invalid.
    const QJsonValue exp = claims.value("exp");
    if (!exp.isUndefined() && !exp.isDouble())
        return result;
    // With nbf 1000, now 999 is Invalid and 1000 passes.
    const QJsonValue nbf = claims.value("nbf");
    if (!nbf.isUndefined() && (!nbf.isDouble() || now < qint64(nbf.toDouble())))
        return result;
    result.claims = claims;
    result.payloadJson = payloadJson;
    // With exp 1000, now 999 is Valid and 1000 is Expired. An Expired result still carries its
    // claims and payload.
    result.status = (exp.isDouble() && now >= qint64(exp.toDouble())) ? Status::Expired : Status::Valid;
    return result;
}

} // namespace backend::jwt
