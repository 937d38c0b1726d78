#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The signed-in account as the authentication service reports it.
struct BackendUser {
    QString id;
    QString email;
    QJsonObject appMetadata;
    QJsonObject userMetadata;
    QJsonObject raw; // the whole user object, for what the fields above leave out

    static BackendUser fromJson(const QJsonObject& json);
    QJsonObject toJson() const { return raw; }
};

// A signed-in session: the access token (a JWT), the refresh token, the expiry
// in seconds since the epoch (absent when the service gave none) and the user.
struct BackendSession {
    QString accessToken;
    QString refreshToken;
    std::optional<qint64> expiresAt;
    qint64 expiresIn = 0;
    QString tokenType;
    BackendUser user;

    // Reads a token reply or a stored session; expires_at, else now + expires_in.
    // Without an access token there is no session.
    static std::optional<BackendSession> fromJson(const QJsonObject& json, qint64 nowSeconds);
    QJsonObject toJson() const;
};
