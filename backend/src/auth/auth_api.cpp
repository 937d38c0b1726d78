/*
 * Answers the token, user, reauthenticate and logout endpoints from the auth tables in PostgreSQL.
 * handleAuth picks a handler by endpoint and method; handlers refuse by throwing ApiError, which
 * handleAuth turns into the reply after resetting the connection's transaction. A sign-in opens a
 * session row with a random refresh token, and each refresh revokes the presented token and stores
 * a successor derived from it by HMAC, so the chain can be recomputed although only hashes are
 * kept. Sign-in, password change and nonce requests count their attempts in one SignInGuard. Apart
 * from token, the endpoints go through sessionUser first, which wants a user token with an open
 * session.
 */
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

// A role key inside either metadata column is cut out and put back from the profile, so what users
// or old rows stored there reaches neither the reply nor the token claims. Without a profile role
// the key is absent rather than null. In jsonb the right side of || wins, so provider and
// providers override stored values.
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

// An empty or blank body counts as an empty object, so the handler's own check reports the missing
// field instead of bad_json.
QJsonObject bodyObject(const HttpRequest& request)
{
    if (request.body.trimmed().isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    // Valid JSON such as [] parses without an error, hence the separate isObject test.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ApiError(400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
    return doc.object();
}

// Has no salt, so that a presented token can be found by equality on token_hash. The tables get
// this digest (64 hex characters), not the token itself.
QByteArray tokenHash(const QByteArray& token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

QByteArray randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // fillRange counts quint32 elements, not bytes: 32 / 4 = 8. A length that is no multiple of
    // four would leave its last bytes uninitialized. The 32 bytes become 43 base64url characters
    // once the padding is gone.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The token that replaces parent. Derived with the server's secret so a
// parallel refresh that presents the parent again can be handed the same one.
QByteArray childToken(const QByteArray& parent, const QByteArray& secret)
{
    // The prefix sets this input apart from other data hashed with the same secret. A changed
    // secret yields different children, so refreshGrant would no longer find the successors of
    // tokens issued before the change.
    return QMessageAuthenticationCode::hash("refresh:" + parent, secret, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Reads the account as clients see it. Called inside a transaction, its 404 leaves before the
// commit, so the writes made so far are dropped with it.
QJsonObject userObject(PgConnection& db, const QString& userId)
{
    const QByteArray json = db.exec(kUserJson, {userId.toUtf8()}).scalar();
    if (json.isEmpty())
        throw ApiError(404, QStringLiteral("user_not_found"), QStringLiteral("User not found"));
    return QJsonDocument::fromJson(json).object();
}

// Builds the signed access token and the reply around it. The claims are copied from the object
// userObject returned, so token and reply agree on role and e-mail. Grants call it after their
// commit, so no token goes out for a session that was not stored. With accessTokenSeconds = 3600
// and now = 1000, exp and expires_at are both 4600.
HttpReply sessionReply(const AuthSettings& settings, const QJsonObject& user, const QString& sessionId,
                       const QByteArray& refreshToken)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 exp = now + settings.accessTokenSeconds;
    // A double holds whole numbers exactly up to 2^53, far beyond epoch seconds. The session_id
    // claim is required: verifiedIdentity refuses an authenticated token without a valid one.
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
    // call_once lets one thread compute the hash while others wait for it. The cost of the first
    // call stays for the life of the process; later arguments are ignored.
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
    // At least 1, so that a client is not told to retry at once.
    reply.header("Retry-After", QByteArray::number(std::max<qint64>(1, seconds)));
    return reply;
}

// Signs in by e-mail or phone. The order matters: the guard's hold, then the password, then the
// ban, and only then the writes. A phone number that makes no sign-in address becomes "phone:"
// plus the number, which gives it a counter of its own and sends it down the same path as an
// unknown e-mail.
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
    // failures count per account and per client address; a held one is not even checked
    const QString accountKey = QStringLiteral("sign-in:") + email;
    // requireProof builds the same "sign-in:" key from the account's e-mail, so wrong passwords
    // there and here add up in one count. Changing the format in one place splits the counters.
    const QString addressKey = QStringLiteral("sign-in:") + SignInGuard::addressKey(request.remoteAddress);
    const SignInLimits& limits = guard.limits();
    // Returned rather than thrown, because the reply carries a Retry-After header. A held attempt
    // leaves before guard.count and so adds no failure.
    if (const qint64 wait = guard.heldFor({guard.perWindow(accountKey, limits.failedSignInsPerAccount),
                                           guard.perWindow(addressKey, limits.failedSignInsPerAddress)}))
        return rateLimited(wait);
    // The third column is true while a ban runs or when the profile is inactive. A ban whose end
    // has passed does not count, and an account without a profile counts as active.
    const PgResult found = db.exec(
        "SELECT u.id, u.encrypted_password, (u.banned_until IS NOT NULL AND u.banned_until > now()) "
        "OR NOT coalesce(p.is_active, true) "
        "FROM auth.users u LEFT JOIN public.profiles p ON p.id = u.id WHERE u.email = $1",
        {email.toUtf8()});
    const bool known = found.rows() == 1;
    // For an unknown account the comma operator runs verify only for its time and yields false.
    // The NUL test is there because bcrypt code working on C strings stops at the first NUL, where
    // "abc\0x" would pass for "abc"; it stands after verify, so the hash is computed either way.
    const bool ok = known ? password::verify(pass, found.value(0, 1)) && !pass.contains('\0')
                          : (password::verify(pass, dummyHash(users.bcryptCost())), false);
    if (!ok) {
        // An unknown address and a wrong password are counted and answered alike, so the reply
        // does not tell which accounts exist.
        guard.count({accountKey, addressKey});
        throw invalidGrant(QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
    }
    // only the right password learns that the account is deactivated
    if (found.value(0, 2) == "t")
        throw invalidGrant(QStringLiteral("user_banned"), QStringLiteral("User is banned"));
    // Only the account's count is cleared. The address keeps its own, otherwise one good sign-in
    // would wipe out the failures the same client made on other accounts.
    guard.forget(accountKey);

    const QString userId = found.text(0, 0);
    const QByteArray refresh = randomToken();
    // The session, its first refresh token and the sign-in time are stored together or not at all.
    PgTransaction tx(db);
    const QString sessionId =
        db.exec("INSERT INTO auth.sessions (user_id) VALUES ($1) RETURNING id", {userId.toUtf8()}).text(0, 0);
    db.exec("INSERT INTO auth.refresh_tokens (token_hash, session_id, user_id) VALUES ($1, $2, $3)",
            {tokenHash(refresh), sessionId.toUtf8(), userId.toUtf8()});
    db.exec("UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1", {userId.toUtf8()});
    // Read after the UPDATE and on the same connection, so last_sign_in_at in the reply is that of
    // this sign-in.
    const QJsonObject user = userObject(db, userId);
    tx.commit();
    return sessionReply(settings, user, sessionId, refresh);
}

// Trades a refresh token for a new access token. A live token is rotated, one revoked within
// refreshReuseSeconds gets the live end of its chain, and one revoked earlier ends the session.
// Since handleAuth resets the transaction on ApiError, the branches whose writes must last commit
// before they throw.
HttpReply refreshGrant(const AuthSettings& settings, const HttpRequest& request, PgConnection& db)
{
    const QByteArray presented = bodyObject(request).value("refresh_token").toString().toUtf8();
    if (presented.isEmpty())
        throw invalidGrant(QStringLiteral("validation_failed"), QStringLiteral("Refresh Token is required"));
    const ApiError notFound = invalidGrant(QStringLiteral("refresh_token_not_found"),
                                           QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));

    PgTransaction tx(db);
    // The row locks make parallel refreshes of one token take turns: the second waits, then sees
    // the token revoked and takes the reuse branch instead of rotating twice. OF names just rt and
    // s because PostgreSQL refuses FOR UPDATE on the nullable side of an outer join, which p is.
    const PgResult row = db.exec(
        "SELECT rt.id, rt.session_id, rt.user_id, rt.revoked, "
        "       coalesce(extract(epoch FROM now() - rt.revoked_at), 0), s.revoked_at IS NOT NULL, "
        "       (u.banned_until IS NOT NULL AND u.banned_until > now()) OR NOT coalesce(p.is_active, true) "
        "FROM auth.refresh_tokens rt JOIN auth.sessions s ON s.id = rt.session_id "
        "JOIN auth.users u ON u.id = rt.user_id LEFT JOIN public.profiles p ON p.id = rt.user_id "
        "WHERE rt.token_hash = $1 FOR UPDATE OF rt, s",
        {tokenHash(presented)});
    // Column 5 says that the session was revoked. It gets the same answer as an unknown token.
    if (row.rows() != 1 || row.value(0, 5) == "t")
        throw notFound;
    const QByteArray tokenId = row.value(0, 0);
    const QString sessionId = row.text(0, 1);
    const QString userId = row.text(0, 2);
    // Tested before the reuse branch, so a banned user gets no tokens from the grace window
    // either.
    if (row.value(0, 6) == "t") {
        // a ban that came another way than the profile: the sessions end now
        db.exec("SELECT internal.end_sessions($1::uuid)", {userId.toUtf8()});
        // Without this commit the throw would undo the ending of the sessions.
        tx.commit();
        throw invalidGrant(QStringLiteral("user_banned"), QStringLiteral("User is banned"));
    }

    if (row.value(0, 3) == "t") {
        const double sinceRevoked = row.value(0, 4).toDouble();
        // With the default of 10, a token revoked 4 seconds ago is taken for a parallel request,
        // one revoked 11 seconds ago for reuse.
        if (sinceRevoked <= settings.refreshReuseSeconds) {
            // a parallel refresh: hand out the token that is active now
            QByteArray candidate = childToken(presented, settings.jwtSecret);
            // Follows the chain from the presented token. If A became B and B became C, presenting
            // A finds B revoked at step 0 and C live at step 1. The bound limits the queries per
            // request; running out of steps ends the session below, as a late reuse does.
            for (int step = 0; step < 16; ++step) {
                const PgResult next = db.exec(
                    "SELECT revoked FROM auth.refresh_tokens WHERE token_hash = $1 AND session_id = $2",
                    {tokenHash(candidate), sessionId.toUtf8()});
                // The derived token was not stored for this session, so the chain cannot be
                // followed further and the request is treated as reuse.
                if (next.rows() != 1)
                    break;
                // Nothing is rotated here: all parallel callers get the same live token, so none
                // of them invalidates another's.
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
        // Revokes the whole chain, the live token included. coalesce keeps the time of tokens
        // revoked earlier.
        db.exec("UPDATE auth.refresh_tokens SET revoked = true, revoked_at = coalesce(revoked_at, now()) "
                "WHERE session_id = $1",
                {sessionId.toUtf8()});
        // Committed before the throw, or the session would stay open.
        tx.commit();
        throw invalidGrant(QStringLiteral("refresh_token_already_used"),
                           QStringLiteral("Invalid Refresh Token: Already Used"));
    }

    // Derived rather than random, since the reuse branch above must be able to compute it again
    // from the presented token.
    const QByteArray next = childToken(presented, settings.jwtSecret);
    // Revoking the old token and storing the new one share a transaction; with only the first
    // done, the client would be left without a usable token.
    db.exec("UPDATE auth.refresh_tokens SET revoked = true, revoked_at = now() WHERE id = $1", {tokenId});
    db.exec("INSERT INTO auth.refresh_tokens (token_hash, session_id, user_id, parent_id) VALUES ($1, $2, $3, $4)",
            {tokenHash(next), sessionId.toUtf8(), userId.toUtf8(), tokenId});
    db.exec("UPDATE auth.sessions SET refreshed_at = now() WHERE id = $1", {sessionId.toUtf8()});
    // Read afresh on each refresh, so a changed role or e-mail enters the next access token.
    const QJsonObject user = userObject(db, userId);
    tx.commit();
    return sessionReply(settings, user, sessionId, next);
}

// The caller of /user and /logout: a user token whose session is still open.
Identity sessionUser(const IdentityResolver& identities, const HttpRequest& request, PgConnection& db)
{
    // resolve checks only the token itself; whether its session is still open is asked of the
    // database below. An IdentityError thrown here is left to handleAuth, which answers 401.
    const Identity identity = identities.resolve(request, QDateTime::currentSecsSinceEpoch());
    if (!identity.isUser())
        throw ApiError(401, QStringLiteral("no_authorization"),
                       QStringLiteral("This endpoint requires a Bearer token"));
    // Only a failure of current becomes 403: the token is genuine but its session is over.
    try {
        return IdentityResolver::current(identity, db);
    } catch (const IdentityError&) {
        throw ApiError(403, QStringLiteral("session_not_found"),
                       QStringLiteral("Session from session_id claim in JWT does not exist"));
    }
}

// How long a re-authentication nonce holds once sent.
constexpr int kNonceSeconds = 600;

// The user id is part of the input, so equal codes of two accounts have different hashes.
// reauthenticate stores this value and requireProof compares it, so both must build it here.
QByteArray nonceHash(const QString& userId, const QString& nonce)
{
    return QCryptographicHash::hash((userId + QLatin1Char(':') + nonce).toUtf8(), QCryptographicHash::Sha256).toHex();
}

// A new password needs proof that its asker holds the account, not only a
// token: the current password (current_password), a session signed in with
// the password moments ago, or the nonce that /reauthenticate sent to the
// account's phone or e-mail. Wrong current passwords count as failed sign-ins.
void requireProof(const AuthSettings& settings, SignInGuard& guard, const Identity& identity,
                  const QJsonObject& body, PgConnection& db)
{
    const SignInLimits& limits = guard.limits();
    // The presence of the key decides, not its value: an empty or non-string current_password
    // counts as a wrong one and does not fall through to the other proofs.
    if (body.contains("current_password")) {
        const QString key = QStringLiteral("sign-in:") + identity.email.toLower();
        if (guard.heldFor({guard.perWindow(key, limits.failedSignInsPerAccount)}) > 0)
            throw ApiError(429, QStringLiteral("over_request_rate_limit"), QStringLiteral("Request rate limit reached"));
        const QByteArray current = body.value("current_password").toString().toUtf8();
        const PgResult stored = db.exec("SELECT encrypted_password FROM auth.users WHERE id = $1::uuid",
                                        {identity.userId.toUtf8()});
        if (current.isEmpty() || stored.rows() != 1 || !password::verify(current, stored.value(0, 0))) {
            guard.count({key});
            throw ApiError(400, QStringLiteral("current_password_mismatch"),
                           QStringLiteral("Current password required when setting new password."));
        }
        return;
    }
    // Measured from created_at, which a refresh leaves alone, so refreshing does not renew the
    // proof. With 600 seconds, a session opened 9 minutes ago passes and one opened 11 minutes ago
    // does not.
    const PgResult session = db.exec("SELECT created_at > now() - make_interval(secs => $2::int) FROM auth.sessions "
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
    // The test and the clearing are one UPDATE, so of two requests bringing the same nonce only
    // one gets a row back.
    if (taken.rows() == 1)
        return;
    // each wrong guess counts; after a few the nonce is void
    db.exec("UPDATE auth.users SET reauthentication_failures = reauthentication_failures + 1, "
            "reauthentication_token = CASE WHEN reauthentication_failures + 1 >= $2::int THEN NULL "
            "ELSE reauthentication_token END WHERE id = $1::uuid",
            {identity.userId.toUtf8(), QByteArray::number(limits.wrongNoncesPerAccount)});
    // This path opens no PgTransaction, so the count written above outlasts the throw; wrapping
    // the caller in one would lose it. With a limit of 5, the fifth wrong guess finds 4 failures,
    // makes 5 and clears the token.
    throw ApiError(400, QStringLiteral("reauthentication_not_valid"),
                   QStringLiteral("Reauthentication code is invalid or has expired"));
}

HttpReply updateUser(const AuthSettings& settings, const UserAdmin& users, SignInGuard& guard,
                     const Identity& identity, const HttpRequest& request, PgConnection& db)
{
    const QJsonObject body = bodyObject(request);
    std::optional<QString> email;
    std::optional<QString> newPassword;
    // Empty strings count as not given, so a form may send both fields and fill in one.
    if (body.contains("email") && !body.value("email").toString().isEmpty())
        email = body.value("email").toString();
    if (body.contains("password") && !body.value("password").toString().isEmpty()) {
        newPassword = body.value("password").toString();
        // Runs ahead of requireProof, so a password refused here does not use up the nonce.
        UserAdmin::checkPassword(*newPassword);
        // the proof first: without it nothing may be learnt of the current password
        requireProof(settings, guard, identity, body, db);
    }
    if (newPassword) {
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
    // jsonb || merges at the top level only: {"a":1,"b":2} with {"b":3} gives {"a":1,"b":3}. Keys
    // not sent stay, a nested object is replaced whole, and a null is stored rather than removing
    // its key.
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

// Sends a nonce that proves, in a password change, that the asker holds the
// account's phone (SMS) or, without a mobile number, its e-mail.
HttpReply reauthenticate(const UserAdmin& users, SignInGuard& guard, const Identity& identity, PgConnection& db)
{
    // A prefix other than "sign-in:", so asking for codes does not hold up sign-ins.
    const QString key = QStringLiteral("nonce:") + identity.userId;
    const SignInLimits& limits = guard.limits();
    // Two limits on one key: a single request per nonceIntervalSeconds, and the wider window per
    // account. The interval is turned into milliseconds, 60 into 60000, and widened to qint64
    // before multiplying so it cannot overflow int.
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
    // An address made from a phone number is no mailbox, so it counts as having no e-mail.
    if (!mobile && (mail.isEmpty() || users.isPhoneSignInAddress(mail)))
        throw ApiError(422, QStringLiteral("reauthentication_not_valid"),
                       QStringLiteral("The account has no phone or e-mail to send a code to"));
    QString nonce;
    // Digits are drawn one by one into a string, which keeps leading zeros: "004217" stays six
    // characters long.
    for (int i = 0; i < 6; ++i)
        nonce += QChar(u'0' + int(QRandomGenerator::system()->bounded(10)));
    // Counted before anything is stored, so a request that fails later still uses up its turn.
    guard.count({key});
    PgTransaction tx(db);
    // Overwrites the former nonce, so only the latest code works, and gives it a fresh count of
    // guesses. Hash and outgoing message go through the same transaction, so a code is not sent
    // without its hash being stored.
    db.exec("UPDATE auth.users SET reauthentication_token = $2, reauthentication_sent_at = now(), "
            "reauthentication_failures = 0 WHERE id = $1::uuid",
            {identity.userId.toUtf8(), nonceHash(identity.userId, nonce)});
    const QString text = QStringLiteral("Qorin Asansör: Şifre değişikliği için doğrulama kodunuz %1. "
                                        "Bu kodu kimseyle paylaşmayın.")
                             .arg(nonce);
    // The part of the sign-in address before the @ is the number that the SMS goes to.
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
    // A missing scope means local, the caller's session only; others closes all open sessions but
    // that one.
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
    // Must follow the session update, because it finds its tokens by the session's revoked_at.
    // That makes one statement serve all three scopes.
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
        // The resolved identity is not used here; resolve is called because it throws when the
        // apikey is missing or invalid.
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
        // A known endpoint called with another method ends here too, as 404 rather than 405.
        throw ApiError(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    } catch (const IdentityError& e) {
        // Identities are resolved before a handler opens a transaction, so there is nothing to
        // reset.
        return e.asAuthError().authReply();
    } catch (const ApiError& e) {
        // Drops whatever a handler wrote without committing, so a write meant to survive a refusal
        // must be committed before the throw.
        db.resetTransaction();
        return e.authReply();
    } catch (const DbError& e) {
        db.resetTransaction();
        // The database's message goes to the log only; the client gets a general text.
        qWarning("authentication request failed: %s", e.what());
        return ApiError(500, QStringLiteral("unexpected_failure"), QStringLiteral("Internal server error")).authReply();
    }
}

} // namespace backend
