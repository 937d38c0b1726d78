/*
 * Turns a request's apikey and bearer token into an Identity, and checks a user's identity against
 * the database. resolve passes both through fromToken, which asks a per-thread cache before
 * verifiedIdentity checks signature and claims. That path makes no query, so the token of a closed
 * session still resolves until it expires; calling current is what finds out, and what replaces
 * the role in the token by the present one. Failures travel as IdentityError, which is converted
 * to the error form of the API that answers.
 */
#include "auth/identity.h"

#include "auth/jwt.h"

#include <QJsonDocument>
#include <QUuid>

#include <limits>

namespace backend {

QByteArray Identity::databaseRole() const
{
    switch (role) {
    case Role::Anon:
        return "anon";
    case Role::Authenticated:
        return "authenticated";
    case Role::Service:
        return "service_role";
    }
    // A value outside the enum gets the anonymous role, not a stronger one.
    return "anon";
}

IdentityError::IdentityError(IdentityFailure failure) : std::runtime_error("identity"), m_failure(failure) {}

namespace {
struct FailureText {
    QString message;
    QString restCode;
    QString authCode;
};

FailureText textOf(IdentityFailure failure)
{
    // Without a default label, compilers can warn when a new failure has no text here.
    switch (failure) {
    case IdentityFailure::MissingApiKey:
        return {QStringLiteral("No API key found in request"), QStringLiteral("PGRST301"), QStringLiteral("no_api_key")};
    case IdentityFailure::InvalidApiKey:
        return {QStringLiteral("Invalid API key"), QStringLiteral("PGRST301"), QStringLiteral("invalid_api_key")};
    case IdentityFailure::Expired:
        return {QStringLiteral("JWT expired"), QStringLiteral("PGRST301"), QStringLiteral("bad_jwt")};
    case IdentityFailure::Invalid:
        return {QStringLiteral("Invalid token"), QStringLiteral("PGRST301"), QStringLiteral("bad_jwt")};
    case IdentityFailure::NoUser:
        return {QStringLiteral("Authentication required"), QStringLiteral("PGRST302"), QStringLiteral("no_authorization")};
    case IdentityFailure::SessionEnded:
        return {QStringLiteral("Invalid token: the session has ended"), QStringLiteral("PT401"),
                QStringLiteral("session_not_found")};
    }
    return {};
}
} // namespace

ApiError IdentityError::asRestError() const
{
    const auto t = textOf(m_failure);
    return ApiError(401, t.restCode, t.message);
}

ApiError IdentityError::asAuthError() const
{
    const auto t = textOf(m_failure);
    return ApiError(401, t.authCode, t.message);
}

// Uses the shared message but leaves the code empty.
ApiError IdentityError::asFunctionError() const
{
    const auto t = textOf(m_failure);
    return ApiError(401, QString(), t.message);
}

namespace {
// Tokens verified on this thread: every request carries the same apikey and,
// per user, the same access token, and checking the signature and parsing
// the claims again costs more than the rest of a small read. An entry is made
// only after the signature checked out with the same secret; expiry is checked
// on every use.
struct VerifiedToken {
    QByteArray secret;
    Identity identity;
    // The defaults stand for an absent claim: every time is at or after the lowest value and, in
    // practice, before the highest.
    qint64 notBefore = std::numeric_limits<qint64>::min();
    qint64 expires = std::numeric_limits<qint64>::max();
};
constexpr qsizetype kMaxVerifiedTokens = 256;
// One map per thread needs no lock; the price is that each thread verifies a token once for
// itself.
thread_local QHash<QByteArray, VerifiedToken> verifiedTokens;
} // namespace

Identity IdentityResolver::fromToken(const QByteArray& token, qint64 now) const
{
    const auto known = verifiedTokens.constFind(token);
    // The secret is compared because resolvers with different secrets may share the thread. Before
    // notBefore the entry is passed over and the full check decides. With expires = 4600, a call
    // at 4599 gets the identity and one at 4600 throws Expired.
    if (known != verifiedTokens.constEnd() && known->secret == m_secret && now >= known->notBefore) {
        if (now >= known->expires)
            throw IdentityError(IdentityFailure::Expired);
        return known->identity;
    }
    // Throws for a bad token before the insert, so failures are not cached.
    Identity identity = verifiedIdentity(token, now);
    // Emptied whole instead of tracking age: with 256 entries present, the next new token clears
    // the map and is then its only entry.
    if (verifiedTokens.size() >= kMaxVerifiedTokens)
        verifiedTokens.clear();
    const QJsonValue nbf = identity.claims.value("nbf");
    const QJsonValue exp = identity.claims.value("exp");
    verifiedTokens.insert(token, {m_secret, identity,
                                  nbf.isDouble() ? qint64(nbf.toDouble()) : std::numeric_limits<qint64>::min(),
                                  exp.isDouble() ? qint64(exp.toDouble()) : std::numeric_limits<qint64>::max()});
    return identity;
}

// Builds the identity from verified claims. The role claim picks the database role, while
// app_metadata.role becomes appRole; any other role claim is refused.
Identity IdentityResolver::verifiedIdentity(const QByteArray& token, qint64 now) const
{
    const jwt::Verified verified = jwt::verify(token, m_secret, now);
    if (verified.status == jwt::Status::Invalid)
        throw IdentityError(IdentityFailure::Invalid);
    if (verified.status == jwt::Status::Expired)
        throw IdentityError(IdentityFailure::Expired);

    Identity identity;
    const QString role = verified.claims.value("role").toString();
    if (role == QLatin1String("anon")) {
        identity.role = Identity::Role::Anon;
    } else if (role == QLatin1String("service_role")) {
        identity.role = Identity::Role::Service;
    } else if (role == QLatin1String("authenticated")) {
        identity.role = Identity::Role::Authenticated;
        identity.userId = verified.claims.value("sub").toString();
        // fromString gives a null UUID for malformed text. Refusing it here matters because
        // current casts both ids to uuid in SQL, where bad text would raise a database error.
        if (QUuid::fromString(identity.userId).isNull())
            throw IdentityError(IdentityFailure::Invalid);
        identity.appRole = verified.claims.value("app_metadata").toObject().value("role").toString();
        identity.email = verified.claims.value("email").toString();
        identity.sessionId = verified.claims.value("session_id").toString();
        // every token of ours names its session, so that signing out ends it
        if (QUuid::fromString(identity.sessionId).isNull())
            throw IdentityError(IdentityFailure::Invalid);
    } else {
        throw IdentityError(IdentityFailure::Invalid);
    }
    identity.claims = verified.claims;
    identity.claimsJson = QJsonDocument(verified.claims).toJson(QJsonDocument::Compact);
    return identity;
}

Identity IdentityResolver::current(const Identity& identity, PgConnection& db)
{
    // Keys for anon and service_role have no session to check.
    if (!identity.isUser())
        return identity;
    // what this connection found before stands while the account epoch does (caller_session.cpp)
    PgParam keptEpoch, keptRole;
    const qint64 now = AccountMemo::nowMs();
    if (const auto kept = db.accounts().find(identity.userId, identity.sessionId, now)) {
        keptEpoch = QByteArray::number(kept->epoch);
        keptRole = kept->role;
    }
    // If the kept epoch equals the current one, CASE returns the kept role without calling
    // auth.request_role: 7 against 7 reuses it, 7 against 8 asks again. With nothing kept, $3 is
    // null, the comparison is not true and the function is asked.
    const PgResult state = db.exec("SELECT CASE WHEN $3::bigint = x.epoch THEN $4 "
                                   "ELSE auth.request_role($1::uuid, $2::uuid, false) END, x.epoch "
                                   "FROM " ACCOUNT_EPOCH_OF("$1::uuid") " x",
                                   {identity.userId.toUtf8(), identity.sessionId.toUtf8(), keptEpoch, keptRole});
    // A null role means that the session no longer holds, unlike "-", which stands for an open
    // session without an app role.
    if (state.rows() != 1 || state.isNull(0, 0)) {
        db.accounts().take(identity.userId, identity.sessionId, {}, {}, now);
        throw IdentityError(IdentityFailure::SessionEnded);
    }
    // The role is kept as the query returned it, "-" included, so a reused answer passes through
    // the same conversion below.
    db.accounts().take(identity.userId, identity.sessionId, state.value(0, 0), state.value(0, 1), now);
    Identity current = identity;
    const QString role = state.text(0, 0);
    current.appRole = role == QLatin1String("-") ? QString() : role;
    return current;
}

Identity IdentityResolver::resolve(const HttpRequest& request, qint64 now) const
{
    QByteArray apiKey = request.header("apikey");
    if (apiKey.isEmpty())
        apiKey = request.queryValue(QStringLiteral("apikey")).toUtf8();
    if (apiKey.isEmpty())
        throw IdentityError(IdentityFailure::MissingApiKey);
    Identity keyIdentity;
    try {
        // Any failure of the key, expiry included, is reported as InvalidApiKey, so the client can
        // tell it from trouble with its bearer token.
        keyIdentity = fromToken(apiKey, now);
    } catch (const IdentityError&) {
        throw IdentityError(IdentityFailure::InvalidApiKey);
    }
    // A user's access token is signed with the same secret but must not stand in for the key.
    if (keyIdentity.isUser())
        throw IdentityError(IdentityFailure::InvalidApiKey);

    const QByteArray authorization = request.header("authorization");
    // Without an Authorization header the caller acts with the key's own role.
    if (authorization.isEmpty())
        return keyIdentity;
    if (!authorization.startsWith("Bearer ") && !authorization.startsWith("bearer "))
        throw IdentityError(IdentityFailure::Invalid);
    // Both accepted spellings of the prefix are 7 characters long.
    return fromToken(authorization.mid(7).trimmed(), now);
}

} // namespace backend
