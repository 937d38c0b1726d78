#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace backend::jwt {

// HS256 tokens only: any other "alg" (including "none") is refused.
QByteArray sign(const QJsonObject& claims, const QByteArray& secret);

enum class Status { Valid, Expired, Invalid };

struct Verified {
    Status status = Status::Invalid;
    QJsonObject claims;
    QByteArray payloadJson;  // the signed payload as sent
};

// Checks form, algorithm and signature first, then "exp" and "nbf" against now
// (seconds since the epoch): a token with a bad signature is Invalid even when
// it has also expired.
Verified verify(const QByteArray& token, const QByteArray& secret, qint64 now);

bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace backend::jwt
