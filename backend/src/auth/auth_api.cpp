#include "auth/auth_api.h"

#include "auth/jwt.h"
#include "auth/password.h"
#include "http/api_error.h"
#include "outbox/outbox.h"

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

// Too many failed attempts: answered as the hosted service answers, for a while.
HttpReply rateLimited(qint64 seconds, const QString& code = QStringLiteral("over_request_rate_limit"),
                      const QString& message = QStringLiteral("Request rate limit reached"))
{
    HttpReply reply = ApiError(429, code, message).authReply();
    reply.header("Retry-After", QByteArray::number(std::max<qint64>(1, seconds)));
    return reply;
}

// A wrong password from one address holds back that address's guesses at
// that account, and at every account once there are many: never the owner's
// right password from another address.
struct SignInKeys {
    QString pair;     // the account (its id, or the address asked for) and the client address
    QString address;  // the client address alone
};

SignInKeys signInKeys(const QString& account, const HttpRequest& request)
{
    const QString address = SignInGuard::addressKey(request.remoteAddress);
    return {QStringLiteral("sign-in:") + account + QLatin1Char('|') + address, QStringLiteral("sign-in:") + address};
}

qint64 signInHeldFor(SignInGuard& guard, const SignInKeys& keys)
{
    const SignInLimits& limits = guard.limits();
    return guard.heldFor({guard.perWindow(keys.pair, limits.failedSignInsPerAccount),
                          guard.perWindow(keys.address, limits.failedSignInsPerAddress)});
}

// The reset by SMS whose password this is, if one of the account's stands.
std::optional<QByteArray> resetWithPassword(PgConnection& db, const QString& userId, const QByteArray& pass)
{
    const PgResult resets = db.exec("SELECT id, password_hash FROM internal.password_resets WHERE user_id = $1::uuid "
                                    "AND ended_at IS NULL AND password_hash IS NOT NULL "
                                    "AND created_at > now() - interval '24 hours' ORDER BY id DESC",
                                    {userId.toUtf8()});
    for (int i = 0; i < resets.rows(); ++i)
        if (password::verify(pass, resets.value(i, 1)))
            return resets.value(i, 0);
    return std::nullopt;
}

HttpReply passwordGrant(const AuthSettings& settings, const UserAdmin& users, SignInGuard& guard,
                        const HttpRequest& request, PgConnection& db)
{
    const QJsonObject body = bodyObject(request);
    QString email = body.value("email").toString().trimmed().toLower();
    const QString phone = body.value("phone").toString().trimmed();
    const QByteArray pass = body.value("password").toString().toUtf8();
    if ((email.isEmpty() && phone.isEmpty()) || pass.isEmpty())
        throw invalidGrant(QStringLiteral("validation_failed"), QStringLiteral("missing email or phone"));
    // a phone signs in the account whose sign-in address its number makes
    // (in any of its written forms); a number that makes none signs in nobody
    if (email.isEmpty())
        email = users.phoneSignInAddress(phone).value_or(QStringLiteral("phone:") + phone);
    // a profile gone counts as a ban: the account has no role any more
    const PgResult found = db.exec(
        "SELECT u.id, u.encrypted_password, (u.banned_until IS NOT NULL AND u.banned_until > now()) "
        "OR p.id IS NULL OR NOT p.is_active "
        "FROM auth.users u LEFT JOIN public.profiles p ON p.id = u.id WHERE u.email = $1",
        {email.toUtf8()});
    const bool known = found.rows() == 1;
    const SignInKeys keys = signInKeys(known ? found.text(0, 0) : email, request);
    // a held pair is not even checked
    if (const qint64 wait = signInHeldFor(guard, keys))
        return rateLimited(wait);
    std::optional<QByteArray> reset;
    bool ok = false;
    if (known && !pass.contains('\0')) {
        ok = password::verify(pass, found.value(0, 1));
        if (!ok)
            reset = resetWithPassword(db, found.text(0, 0), pass);
        ok = ok || reset.has_value();
    } else if (!known) {
        password::verify(pass, dummyHash(users.bcryptCost()));
    }
    if (!ok) {
        guard.count({keys.pair, keys.address});
        throw invalidGrant(QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
    }
    // only the right password learns that the account is deactivated
    if (found.value(0, 2) == "t")
        throw invalidGrant(QStringLiteral("user_banned"), QStringLiteral("User is banned"));
    guard.forget(keys.pair);

    const QString userId = found.text(0, 0);
    const QByteArray refresh = randomToken();
    PgTransaction tx(db);
    if (reset) {
        // the password the SMS carried becomes the account's, and every
        // session before it ends (whoever else held one is out)
        db.exec("UPDATE auth.users SET encrypted_password = r.password_hash, updated_at = now() "
                "FROM internal.password_resets r WHERE r.id = $2 AND auth.users.id = $1::uuid",
                {userId.toUtf8(), *reset});
        db.exec("SELECT internal.end_sessions($1::uuid)", {userId.toUtf8()});
    }
    // one of the two was used: the other is void
    db.exec("UPDATE internal.password_resets SET ended_at = now() WHERE user_id = $1::uuid AND ended_at IS NULL",
            {userId.toUtf8()});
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
        "       coalesce(extract(epoch FROM now() - rt.revoked_at), 0), s.revoked_at IS NOT NULL, "
        "       (u.banned_until IS NOT NULL AND u.banned_until > now()) OR p.id IS NULL OR NOT p.is_active "
        "FROM auth.refresh_tokens rt JOIN auth.sessions s ON s.id = rt.session_id "
        "JOIN auth.users u ON u.id = rt.user_id LEFT JOIN public.profiles p ON p.id = rt.user_id "
        "WHERE rt.token_hash = $1 FOR UPDATE OF rt, s",
        {tokenHash(presented)});
    if (row.rows() != 1)
        throw notFound;
    const QByteArray tokenId = row.value(0, 0);
    const QString sessionId = row.text(0, 1);
    const QString userId = row.text(0, 2);
    if (row.value(0, 6) == "t") {
        // the holder of one of its tokens learns of the ban (the remembered
        // sign-in says so); a ban that came another way than the profile, or
        // a profile gone: the sessions end now
        db.exec("SELECT internal.end_sessions($1::uuid)", {userId.toUtf8()});
        tx.commit();
        throw invalidGrant(QStringLiteral("user_banned"), QStringLiteral("User is banned"));
    }
    if (row.value(0, 5) == "t")
        throw notFound;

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
    try {
        return IdentityResolver::current(identity, db);
    } catch (const IdentityError&) {
        throw ApiError(403, QStringLiteral("session_not_found"),
                       QStringLiteral("Session from session_id claim in JWT does not exist"));
    }
}

// How long a re-authentication nonce holds once sent.
constexpr int kNonceSeconds = 600;

QByteArray nonceHash(const QString& userId, const QString& nonce)
{
    return QCryptographicHash::hash((userId + QLatin1Char(':') + nonce).toUtf8(), QCryptographicHash::Sha256).toHex();
}

// A new password, phone or sign-in address needs proof that its asker holds
// the account, not only a token: the current password (current_password), a
// session signed in with the password moments ago, or the nonce that
// /reauthenticate sent to the account's phone or e-mail, each serving the one
// change it came with. Wrong current passwords count per account,
// whatever address the token now names, and as failed sign-ins from the
// asker's address.
void requireProof(const AuthSettings& settings, SignInGuard& guard, const Identity& identity,
                  const HttpRequest& request, const QJsonObject& body, PgConnection& db)
{
    const SignInLimits& limits = guard.limits();
    if (body.contains("current_password")) {
        const QString accountKey = QStringLiteral("current-password:") + identity.userId;
        const SignInKeys keys = signInKeys(identity.userId, request);
        if (const qint64 wait = std::max(guard.heldFor({guard.perWindow(accountKey, limits.failedSignInsPerAccount)}),
                                         signInHeldFor(guard, keys)))
            throw ApiError(429, QStringLiteral("over_request_rate_limit"), QStringLiteral("Request rate limit reached"),
                           QJsonValue(double(wait)));
        const QByteArray current = body.value("current_password").toString().toUtf8();
        const PgResult stored = db.exec("SELECT encrypted_password FROM auth.users WHERE id = $1::uuid",
                                        {identity.userId.toUtf8()});
        if (current.isEmpty() || stored.rows() != 1 || !password::verify(current, stored.value(0, 0))) {
            guard.count({accountKey, keys.pair, keys.address});
            throw ApiError(400, QStringLiteral("current_password_mismatch"),
                           QStringLiteral("Current password required when setting new password."));
        }
        return;
    }
    const PgResult session = db.exec("SELECT proved_at > now() - make_interval(secs => $2::int) FROM auth.sessions "
                                     "WHERE id = $1::uuid",
                                     {identity.sessionId.toUtf8(), QByteArray::number(settings.recentSignInSeconds)});
    if (session.rows() == 1 && session.value(0, 0) == "t")
        return;
    const QString nonce = body.value("nonce").toString().trimmed();
    if (nonce.isEmpty())
        throw ApiError(400, QStringLiteral("reauthentication_needed"),
                       QStringLiteral("Password update requires reauthentication"));
    // taken once: the nonce of the account, sent lately and not guessed at too often
    const PgResult taken = db.exec(
        "UPDATE auth.users SET reauthentication_token = NULL, reauthentication_sent_at = NULL, "
        "reauthentication_failures = 0 WHERE id = $1::uuid AND reauthentication_token = $2 "
        "AND reauthentication_sent_at > now() - make_interval(secs => $3::int) AND reauthentication_failures < $4::int "
        "RETURNING 1",
        {identity.userId.toUtf8(), nonceHash(identity.userId, nonce), QByteArray::number(kNonceSeconds),
         QByteArray::number(limits.wrongNoncesPerAccount)});
    if (taken.rows() == 1)
        return;
    // each wrong guess counts; after a few the nonce is void
    db.exec("UPDATE auth.users SET reauthentication_failures = reauthentication_failures + 1, "
            "reauthentication_token = CASE WHEN reauthentication_failures + 1 >= $2::int THEN NULL "
            "ELSE reauthentication_token END WHERE id = $1::uuid",
            {identity.userId.toUtf8(), QByteArray::number(limits.wrongNoncesPerAccount)});
    throw ApiError(400, QStringLiteral("reauthentication_not_valid"),
                   QStringLiteral("Reauthentication code is invalid or has expired"));
}

// What of the sign-in identity a PUT /user asks to change, against what the account has.
struct IdentityChange {
    std::optional<QString> email;     // a new sign-in address
    std::optional<QString> phone;     // a new phone (the profile's and, signing in by phone, the address's)
    std::optional<QString> password;
};

IdentityChange identityChangeOf(const UserAdmin& users, const Identity& identity, const QJsonObject& body,
                                PgConnection& db)
{
    IdentityChange change;
    const PgResult current = db.exec("SELECT u.email, coalesce(p.phone, u.phone, '') FROM auth.users u "
                                     "LEFT JOIN public.profiles p ON p.id = u.id WHERE u.id = $1::uuid",
                                     {identity.userId.toUtf8()});
    if (current.rows() != 1)
        throw ApiError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    const QString email = body.value("email").toString().trimmed();
    if (!email.isEmpty() && UserAdmin::normalisedEmail(email) != current.text(0, 0)) {
        // the address of a phone's account is its number's: an e-mail would end the phone sign-in
        if (users.isPhoneSignInAddress(current.text(0, 0)))
            throw ApiError(422, QStringLiteral("email_address_not_authorized"),
                           QStringLiteral("This account signs in with its phone number; its sign-in address is "
                                          "the number's"));
        change.email = email;
    }
    const QString phone = body.value("phone").toString().trimmed();
    if (!phone.isEmpty() && phone != current.text(0, 1))
        change.phone = phone;
    const QString password = body.value("password").toString();
    if (!password.isEmpty()) {
        UserAdmin::checkPassword(password);
        change.password = password;
    }
    return change;
}

HttpReply updateUser(const AuthSettings& settings, const UserAdmin& users, SignInGuard& guard,
                     const Identity& identity, const HttpRequest& request, PgConnection& db)
{
    const QJsonObject body = bodyObject(request);
    const IdentityChange change = identityChangeOf(users, identity, body, db);
    // the proof first: without it nothing may be learnt of the current password
    if (change.email || change.phone || change.password)
        requireProof(settings, guard, identity, request, body, db);
    if (change.password) {
        const PgResult current = db.exec("SELECT encrypted_password FROM auth.users WHERE id = $1",
                                         {identity.userId.toUtf8()});
        if (current.rows() == 1 && password::verify(change.password->toUtf8(), current.value(0, 0)))
            throw ApiError(422, QStringLiteral("same_password"),
                           QStringLiteral("New password should be different from the old password."));
    }
    PgTransaction tx(db);
    // the contact e-mail stays the profile's; its phone follows (and moves a phone's sign-in address)
    if (change.email) {
        const QByteArray email = UserAdmin::normalisedEmail(*change.email).toUtf8();
        try {
            db.exec("UPDATE auth.users SET email = $2, updated_at = now() WHERE id = $1::uuid",
                    {identity.userId.toUtf8(), email});
        } catch (const DbError& e) {
            if (e.error().sqlState == "23505")
                throw ApiError(422, QStringLiteral("email_exists"),
                               QStringLiteral("A user with this email address has already been registered"));
            throw;
        }
    }
    if (change.password)
        db.exec("UPDATE auth.users SET encrypted_password = $2, updated_at = now() WHERE id = $1::uuid",
                {identity.userId.toUtf8(), password::hash(change.password->toUtf8(), users.bcryptCost())});
    if (change.phone) {
        try {
            db.exec("UPDATE public.profiles SET phone = $2, updated_at = now() WHERE id = $1::uuid",
                    {identity.userId.toUtf8(), change.phone->toUtf8()});
        } catch (const DbError& e) {
            throw ApiError(422, QStringLiteral("phone_exists"), e.error().message);
        }
    }
    if (change.password) {
        // a password of his own choosing ends the request for one, any reset
        // still standing, and every other session: whoever held one is out
        db.exec("UPDATE auth.users SET raw_app_meta_data = raw_app_meta_data - 'must_change_password' WHERE id = $1",
                {identity.userId.toUtf8()});
        db.exec("UPDATE internal.password_resets SET ended_at = now() WHERE user_id = $1::uuid AND ended_at IS NULL",
                {identity.userId.toUtf8()});
        db.exec("UPDATE auth.sessions SET revoked_at = now() WHERE user_id = $1::uuid AND id <> $2::uuid "
                "AND revoked_at IS NULL",
                {identity.userId.toUtf8(), identity.sessionId.toUtf8()});
        db.exec("UPDATE auth.refresh_tokens SET revoked = true, revoked_at = coalesce(revoked_at, now()) "
                "WHERE user_id = $1::uuid AND session_id <> $2::uuid AND NOT revoked",
                {identity.userId.toUtf8(), identity.sessionId.toUtf8()});
    }
    if (body.value("data").isObject()) {
        // the role in user_metadata comes from the profile only
        QJsonObject data = body.value("data").toObject();
        data.remove("role");
        db.exec("UPDATE auth.users SET raw_user_meta_data = raw_user_meta_data || $2::jsonb, updated_at = now() "
                "WHERE id = $1",
                {identity.userId.toUtf8(), QJsonDocument(data).toJson(QJsonDocument::Compact)});
    }
    const QJsonObject user = userObject(db, identity.userId);
    tx.commit();
    return HttpReply::json(200, QJsonDocument(user).toJson(QJsonDocument::Compact));
}

// Sends a nonce that proves, in a password change, that the asker holds the
// account's phone (SMS) or, without a mobile number, its e-mail.
HttpReply reauthenticate(const UserAdmin& users, SignInGuard& guard, const Identity& identity, PgConnection& db)
{
    const QString key = QStringLiteral("nonce:") + identity.userId;
    const SignInLimits& limits = guard.limits();
    if (const qint64 wait = guard.heldFor({{key, 1, qint64(limits.nonceIntervalSeconds) * 1000},
                                           guard.perWindow(key, limits.nonceRequestsPerAccount)}))
        return rateLimited(wait, QStringLiteral("over_sms_send_rate_limit"),
                           QStringLiteral("For security purposes, you can only request this after %1 seconds.")
                               .arg(wait));
    const PgResult contact = db.exec("SELECT coalesce(p.phone, u.phone, ''), coalesce(p.email, '') "
                                     "FROM auth.users u LEFT JOIN public.profiles p ON p.id = u.id WHERE u.id = $1",
                                     {identity.userId.toUtf8()});
    if (contact.rows() != 1)
        throw ApiError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    const std::optional<QString> mobile = users.phoneSignInAddress(contact.text(0, 0));
    const QString mail = contact.text(0, 1);
    if (!mobile && (mail.isEmpty() || users.isPhoneSignInAddress(mail)))
        throw ApiError(422, QStringLiteral("reauthentication_not_valid"),
                       QStringLiteral("The account has no phone or e-mail to send a code to"));
    QString nonce;
    for (int i = 0; i < 6; ++i)
        nonce += QChar(u'0' + int(QRandomGenerator::system()->bounded(10)));
    guard.count({key});
    PgTransaction tx(db);
    db.exec("UPDATE auth.users SET reauthentication_token = $2, reauthentication_sent_at = now(), "
            "reauthentication_failures = 0 WHERE id = $1::uuid",
            {identity.userId.toUtf8(), nonceHash(identity.userId, nonce)});
    const QString text = QStringLiteral("Qorin Asansör: Şifre değişikliği için doğrulama kodunuz %1. "
                                        "Bu kodu kimseyle paylaşmayın.")
                             .arg(nonce);
    if (mobile)
        outbox::send(db, {outbox::Message::Channel::Sms, mobile->section(QLatin1Char('@'), 0, 0), {}, text,
                          QJsonObject{{"kind", "reauthentication"}, {"user_id", identity.userId}}});
    else
        outbox::send(db, {outbox::Message::Channel::Email, mail, QStringLiteral("Doğrulama kodu"), text,
                          QJsonObject{{"kind", "reauthentication"}, {"user_id", identity.userId}}});
    tx.commit();
    return HttpReply::json(200, "{}");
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
                     SignInGuard& guard, const HttpRequest& request, const QString& endpoint, PgConnection& db)
{
    try {
        if (endpoint == QLatin1String("token") && request.method == "POST") {
            // the apikey must be ours even before anyone is signed in
            identities.resolve(request, QDateTime::currentSecsSinceEpoch());
            const QString grant = request.queryValue(QStringLiteral("grant_type"));
            if (grant == QLatin1String("password"))
                return passwordGrant(settings, users, guard, request, db);
            if (grant == QLatin1String("refresh_token"))
                return refreshGrant(settings, request, db);
            throw ApiError(400, QStringLiteral("unsupported_grant_type"), QStringLiteral("Unsupported grant type"));
        }
        if (endpoint == QLatin1String("user") && (request.method == "GET" || request.method == "PUT")) {
            const Identity identity = sessionUser(identities, request, db);
            if (request.method == "GET")
                return HttpReply::json(200, QJsonDocument(userObject(db, identity.userId)).toJson(QJsonDocument::Compact));
            return updateUser(settings, users, guard, identity, request, db);
        }
        if (endpoint == QLatin1String("reauthenticate") && (request.method == "GET" || request.method == "POST"))
            return reauthenticate(users, guard, sessionUser(identities, request, db), db);
        if (endpoint == QLatin1String("logout") && request.method == "POST")
            return logout(sessionUser(identities, request, db), request, db);
        throw ApiError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    } catch (const IdentityError& e) {
        return e.asAuthError().authReply();
    } catch (const ApiError& e) {
        db.resetTransaction();
        // a hold thrown from inside a step carries its seconds as details
        if (e.status() == 429 && e.details().isDouble())
            return rateLimited(qint64(e.details().toDouble()), e.code(), e.message());
        return e.authReply();
    } catch (const DbError& e) {
        db.resetTransaction();
        qWarning("authentication request failed: %s", e.what());
        return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Internal server error")).authReply();
    }
}

} // namespace backend
