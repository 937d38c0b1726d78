#include "services/core/backend_session.h"

#include <QJsonValue>

BackendUser BackendUser::fromJson(const QJsonObject& json)
{
    BackendUser user;
    user.id = json.value(QStringLiteral("id")).toString();
    user.email = json.value(QStringLiteral("email")).toString();
    user.appMetadata = json.value(QStringLiteral("app_metadata")).toObject();
    user.userMetadata = json.value(QStringLiteral("user_metadata")).toObject();
    user.raw = json;
    return user;
}

std::optional<BackendSession> BackendSession::fromJson(const QJsonObject& json, qint64 nowSeconds)
{
    const QString accessToken = json.value(QStringLiteral("access_token")).toString();
    if (accessToken.isEmpty())
        return std::nullopt;
    BackendSession session;
    session.accessToken = accessToken;
    session.refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    session.tokenType = json.value(QStringLiteral("token_type")).toString(QStringLiteral("bearer"));
    session.expiresIn = json.value(QStringLiteral("expires_in")).toInteger();
    const QJsonValue expiresAt = json.value(QStringLiteral("expires_at"));
    if (expiresAt.isDouble())
        session.expiresAt = expiresAt.toInteger();
    else if (session.expiresIn > 0)
        session.expiresAt = nowSeconds + session.expiresIn;
    session.user = BackendUser::fromJson(json.value(QStringLiteral("user")).toObject());
    return session;
}

QJsonObject BackendSession::toJson() const
{
    QJsonObject json{{QStringLiteral("access_token"), accessToken},
                     {QStringLiteral("refresh_token"), refreshToken},
                     {QStringLiteral("token_type"), tokenType},
                     {QStringLiteral("expires_in"), expiresIn},
                     {QStringLiteral("user"), user.toJson()}};
    if (expiresAt)
        json.insert(QStringLiteral("expires_at"), *expiresAt);
    return json;
}
