#include "auth/auth_api.h"

#include "auth/jwt.h"
#include "auth/password.h"
#include "http/api_error.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <mutex>

namespace backend {

namespace {

const char* kUserJson = R"SQL(
SELECT json_build_object(
    'id', u.id, 'aud', 'authenticated', 'role', 'authenticated', 'email', u.email,
    'phone', coalesce(u.phone, ''), 'email_confirmed_at', u.email_confirmed_at,
    'confirmed_at', u.email_confirmed_at, 'last_sign_in_at', u.last_sign_in_at,
    'app_metadata', (u.raw_app_meta_data - 'role')
        || jsonb_build_object('provider', 'email', 'providers', jsonb_build_array('email'))
        || CASE WHEN p.role IS NULL THEN '{}'::jsonb ELSE jsonb_build_object('role', p.role) END,
    'user_metadata', (u.raw_user_meta_data - 'role')
        || CASE WHEN p.role IS NULL THEN '{}'::jsonb ELSE jsonb_build_object('role', p.role) END,
    'identities', '[]'::json, 'created_at', u.created_at, 'updated_at', u.updated_at,
    'is_anonymous', false)::text
FROM auth.users u LEFT JOIN public.profiles p ON p.id = u.id
WHERE u.id = $1
)SQL";

ApiError invalidGrant(const QString& code, const QString& message) { return ApiError(400, code, message); }

QJsonObject bodyObject(const HttpRequest& request)
{
    if (request.body.trimmed().isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ApiError(400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
    return doc.object();
}

QByteArray tokenHash(const QByteArray& token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

QByteArray randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The token that replaces parent. Derived with the server's secret so a
// parallel refresh that presents the parent again can be handed the same one.
QByteArray childToken(const QByteArray& parent, const QByteArray& secret)
{
    return QMessageAuthenticationCode::hash("refresh:" + parent, secret, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QJsonObject userObject(PgConnection& db, const QString& userId)
{
    const QByteArray json = db.exec(kUserJson, {userId.toUtf8()}).scalar();
    if (json.isEmpty())
        throw ApiError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    return QJsonDocument::fromJson(json).object();
}

HttpReply sessionReply(const AuthSettings& settings, const QJsonObject& user, const QString& sessionId,
                       const QByteArray& refreshToken)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 exp = now + settings.accessTokenSeconds;
    QJsonObject claims{{"iss", "qorin-backend/auth/v1"},
                       {"aud", "authenticated"},
                       {"sub", user.value("id")},
                       {"exp", double(exp)},
                       {"iat", double(now)},
                       {"email", user.value("email")},
                       {"phone", user.value("phone")},
                       {"role", "authenticated"},
                       {"aal", "aal1"},
                       {"app_metadata", user.value("app_metadata")},
                       {"user_metadata", user.value("user_metadata")},
                       {"session_id", sessionId},
                       {"is_anonymous", false}};
    const QJsonObject body{{"access_token", QString::fromLatin1(jwt::sign(claims, settings.jwtSecret))},
                           {"token_type", "bearer"},
                           {"expires_in", settings.accessTokenSeconds},
                           {"expires_at", double(exp)},
                           {"refresh_token", QString::fromLatin1(refreshToken)},
                           {"user", user}};
    return HttpReply::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// A hash to compare against when the e-mail is unknown, so both paths take as long.
const QByteArray& dummyHash(int cost)
{
    static std::once_flag once;
    static QByteArray hash;
    std::call_once(once, [cost] { hash = password::hash("not-a-password", cost); });
    return hash;
}

HttpReply passwordGrant(const AuthSettings& settings, const UserAdmin& users, const HttpRequest& request, PgConnection& db)
{
    const QJsonObject body = bodyObject(request);
    const QString email = body.value("email").toString().trimmed().toLower();
    const QByteArray pass = body.value("password").toString().toUtf8();
    if (email.isEmpty() || pass.isEmpty())
        throw invalidGrant(QStringLiteral("validation_failed"), QStringLiteral("missing email or phone"));
    const PgResult found = db.exec(
        "SELECT id, encrypted_password, banned_until IS NOT NULL AND banned_until > now() FROM auth.users WHERE email = $1",
        {email.toUtf8()});
    const bool known = found.rows() == 1;
    const bool ok = known ? password::verify(pass, found.value(0, 1)) && !pass.contains('\0')
                          : (password::verify(pass, dummyHash(users.bcryptCost())), false);
    if (!ok || found.value(0, 2) == "t")
        throw invalidGrant(QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));

    const QString userId = found.text(0, 0);
    const QByteArray refresh = randomToken();
    PgTransaction tx(db);
    const QString sessionId =
        db.exec("INSERT INTO auth.sessions (user_id) VALUES ($1) RETURNING id", {userId.toUtf8()}).text(0, 0);
    db.exec("INSERT INTO auth.refresh_tokens (token_hash, session_id, user_id) VALUES ($1, $2, $3)",
            {tokenHash(refresh), sessionId.toUtf8(), userId.toUtf8()});
    db.exec("UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1", {userId.toUtf8()});
    const QJsonObject user = userObject(db, userId);
    tx.commit();
    return sessionReply(settings, user, sessionId, refresh);
}

HttpReply refreshGrant(const AuthSettings& settings, const HttpRequest& request, PgConnection& db)
{
    const QByteArray presented = bodyObject(request).value("refresh_token").toString().toUtf8();
    if (presented.isEmpty())
        throw invalidGrant(QStringLiteral("validation_failed"), QStringLiteral("Refresh Token is required"));
    const ApiError notFound = invalidGrant(QStringLiteral("refresh_token_not_found"),
                                           QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));

    PgTransaction tx(db);
    const PgResult row = db.exec(
        "SELECT rt.id, rt.session_id, rt.user_id, rt.revoked, "
        "       coalesce(extract(epoch FROM now() - rt.revoked_at), 0), s.revoked_at IS NOT NULL "
        "FROM auth.refresh_tokens rt JOIN auth.sessions s ON s.id = rt.session_id "
        "WHERE rt.token_hash = $1 FOR UPDATE OF rt, s",
        {tokenHash(presented)});
    if (row.rows() != 1 || row.value(0, 5) == "t")
        throw notFound;
    const QByteArray tokenId = row.value(0, 0);
    const QString sessionId = row.text(0, 1);
    const QString userId = row.text(0, 2);

    if (row.value(0, 3) == "t") {
        const double sinceRevoked = row.value(0, 4).toDouble();
        if (sinceRevoked <= settings.refreshReuseSeconds) {
            // a parallel refresh: hand out the token that is active now
            QByteArray candidate = childToken(presented, settings.jwtSecret);
            for (int step = 0; step < 16; ++step) {
                const PgResult next = db.exec(
                    "SELECT revoked FROM auth.refresh_tokens WHERE token_hash = $1 AND session_id = $2",
                    {tokenHash(candidate), sessionId.toUtf8()});
                if (next.rows() != 1)
                    break;
                if (next.value(0, 0) == "f") {
                    const QJsonObject user = userObject(db, userId);
                    tx.commit();
                    return sessionReply(settings, user, sessionId, candidate);
                }
                candidate = childToken(candidate, settings.jwtSecret);
            }
        }
        // A used token came back: someone else may hold the chain. End the session.
        db.exec("UPDATE auth.sessions SET revoked_at = now() WHERE id = $1", {sessionId.toUtf8()});
        db.exec("UPDATE auth.refresh_tokens SET revoked = true, revoked_at = coalesce(revoked_at, now()) "
                "WHERE session_id = $1",
                {sessionId.toUtf8()});
        tx.commit();
        throw invalidGrant(QStringLiteral("refresh_token_already_used"),
                           QStringLiteral("Invalid Refresh Token: Already Used"));
    }

    const QByteArray next = childToken(presented, settings.jwtSecret);
    db.exec("UPDATE auth.refresh_tokens SET revoked = true, revoked_at = now() WHERE id = $1", {tokenId});
    db.exec("INSERT INTO auth.refresh_tokens (token_hash, session_id, user_id, parent_id) VALUES ($1, $2, $3, $4)",
            {tokenHash(next), sessionId.toUtf8(), userId.toUtf8(), tokenId});
    db.exec("UPDATE auth.sessions SET refreshed_at = now() WHERE id = $1", {sessionId.toUtf8()});
    const QJsonObject user = userObject(db, userId);
    tx.commit();
    return sessionReply(settings, user, sessionId, next);
}

// The caller of /user and /logout: a user token whose session is still open.
Identity sessionUser(const IdentityResolver& identities, const HttpRequest& request, PgConnection& db)
{
    const Identity identity = identities.resolve(request, QDateTime::currentSecsSinceEpoch());
    if (!identity.isUser())
        throw ApiError(401, QStringLiteral("no_authorization"),
                       QStringLiteral("This endpoint requires a Bearer token"));
    const PgResult session = db.exec("SELECT 1 FROM auth.sessions WHERE id = $1 AND user_id = $2 AND revoked_at IS NULL",
                                     {identity.sessionId.toUtf8(), identity.userId.toUtf8()});
    if (session.rows() != 1)
        throw ApiError(403, QStringLiteral("session_not_found"),
                       QStringLiteral("Session from session_id claim in JWT does not exist"));
    return identity;
}

HttpReply updateUser(const UserAdmin& users, const Identity& identity, const HttpRequest& request, PgConnection& db)
{
    const QJsonObject body = bodyObject(request);
    std::optional<QString> email;
    std::optional<QString> newPassword;
    if (body.contains("email") && !body.value("email").toString().isEmpty())
        email = body.value("email").toString();
    if (body.contains("password") && !body.value("password").toString().isEmpty()) {
        newPassword = body.value("password").toString();
        const PgResult current = db.exec("SELECT encrypted_password FROM auth.users WHERE id = $1",
                                         {identity.userId.toUtf8()});
        if (current.rows() == 1 && password::verify(newPassword->toUtf8(), current.value(0, 0)))
            throw ApiError(422, QStringLiteral("same_password"),
                           QStringLiteral("New password should be different from the old password."));
    }
    if (email || newPassword)
        users.updateUser(db, identity.userId, email, newPassword);
    // a password of his own choosing ends the request for one
    if (newPassword)
        db.exec("UPDATE auth.users SET raw_app_meta_data = raw_app_meta_data - 'must_change_password' WHERE id = $1",
                {identity.userId.toUtf8()});
    if (body.value("data").isObject()) {
        // the role in user_metadata comes from the profile only
        QJsonObject data = body.value("data").toObject();
        data.remove("role");
        db.exec("UPDATE auth.users SET raw_user_meta_data = raw_user_meta_data || $2::jsonb, updated_at = now() "
                "WHERE id = $1",
                {identity.userId.toUtf8(), QJsonDocument(data).toJson(QJsonDocument::Compact)});
    }
    return HttpReply::json(200, QJsonDocument(userObject(db, identity.userId)).toJson(QJsonDocument::Compact));
}

HttpReply logout(const Identity& identity, const HttpRequest& request, PgConnection& db)
{
    const QString scope = request.queryValue(QStringLiteral("scope"));
    if (scope == QLatin1String("global"))
        db.exec("UPDATE auth.sessions SET revoked_at = now() WHERE user_id = $1 AND revoked_at IS NULL",
                {identity.userId.toUtf8()});
    else if (scope == QLatin1String("others"))
        db.exec("UPDATE auth.sessions SET revoked_at = now() WHERE user_id = $1 AND id <> $2 AND revoked_at IS NULL",
                {identity.userId.toUtf8(), identity.sessionId.toUtf8()});
    else if (scope.isEmpty() || scope == QLatin1String("local"))
        db.exec("UPDATE auth.sessions SET revoked_at = now() WHERE id = $1", {identity.sessionId.toUtf8()});
    else
        throw ApiError(400, QStringLiteral("validation_failed"), QStringLiteral("Unsupported logout scope"));
    db.exec("UPDATE auth.refresh_tokens rt SET revoked = true, revoked_at = coalesce(rt.revoked_at, now()) "
            "FROM auth.sessions s WHERE s.id = rt.session_id AND s.user_id = $1 AND s.revoked_at IS NOT NULL "
            "AND NOT rt.revoked",
            {identity.userId.toUtf8()});
    HttpReply reply;
    reply.status = 204;
    return reply;
}

} // namespace

HttpReply handleAuth(const AuthSettings& settings, const IdentityResolver& identities, const UserAdmin& users,
                     const HttpRequest& request, const QString& endpoint, PgConnection& db)
{
    try {
        if (endpoint == QLatin1String("token") && request.method == "POST") {
            // the apikey must be ours even before anyone is signed in
            identities.resolve(request, QDateTime::currentSecsSinceEpoch());
            const QString grant = request.queryValue(QStringLiteral("grant_type"));
            if (grant == QLatin1String("password"))
                return passwordGrant(settings, users, request, db);
            if (grant == QLatin1String("refresh_token"))
                return refreshGrant(settings, request, db);
            throw ApiError(400, QStringLiteral("unsupported_grant_type"), QStringLiteral("Unsupported grant type"));
        }
        if (endpoint == QLatin1String("user") && (request.method == "GET" || request.method == "PUT")) {
            const Identity identity = sessionUser(identities, request, db);
            if (request.method == "GET")
                return HttpReply::json(200, QJsonDocument(userObject(db, identity.userId)).toJson(QJsonDocument::Compact));
            return updateUser(users, identity, request, db);
        }
        if (endpoint == QLatin1String("logout") && request.method == "POST")
            return logout(sessionUser(identities, request, db), request, db);
        throw ApiError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    } catch (const IdentityError& e) {
        return e.asAuthError().authReply();
    } catch (const ApiError& e) {
        db.resetTransaction();
        return e.authReply();
    } catch (const DbError& e) {
        db.resetTransaction();
        qWarning("authentication request failed: %s", e.what());
        return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Internal server error")).authReply();
    }
}

} // namespace backend
