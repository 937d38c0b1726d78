#pragma once

#include "db/pg.h"
#include "http/api_error.h"
#include "http/http_types.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace backend {

// Who is calling, taken only from verified tokens. Headers such as
// X-User-Role and ids in request bodies never change any of this.
struct Identity {
    enum class Role { Anon, Authenticated, Service };

    Role role = Role::Anon;
    QString userId;      // "sub" of a user token
    QString appRole;     // app_metadata.role: technician, manager, buildingManager
    QString email;
    QString sessionId;
    QJsonObject claims;
    QByteArray claimsJson;  // handed to the database as request.jwt.claims
    // Set by an edge action that leaves the account check to its statements:
    // the roles (comma-separated) they refuse any other of, with the refusal.
    QByteArray statementRoles;
    QByteArray statementRefusal;

    bool isUser() const { return role == Role::Authenticated; }
    bool isService() const { return role == Role::Service; }
    QByteArray databaseRole() const;
};

enum class IdentityFailure { MissingApiKey, InvalidApiKey, Expired, Invalid, NoUser, SessionEnded };

class IdentityError : public std::runtime_error {
public:
    explicit IdentityError(IdentityFailure failure);
    IdentityFailure failure() const { return m_failure; }
    // The reply texts the program tells apart: "JWT expired" (refresh and
    // retry) and "Invalid token" (sign the user out).
    ApiError asRestError() const;
    ApiError asAuthError() const;
    ApiError asFunctionError() const;

private:
    IdentityFailure m_failure;
};

class IdentityResolver {
public:
    explicit IdentityResolver(QByteArray jwtSecret) : m_secret(std::move(jwtSecret)) {}

    // The caller of a request: the apikey must be one of ours; a bearer token,
    // when present, decides the identity. Throws IdentityError.
    Identity resolve(const HttpRequest& request, qint64 now) const;
    // The identity a token stands for. Throws IdentityError.
    Identity fromToken(const QByteArray& token, qint64 now) const;
    // The caller as the account stands now: a user's role is his profile's,
    // and a session that has ended (signed out, account banned or inactive)
    // throws IdentityError(SessionEnded). Others are returned unchanged.
    static Identity current(const Identity& identity, PgConnection& db);

private:
    Identity verifiedIdentity(const QByteArray& token, qint64 now) const;

    QByteArray m_secret;
};

} // namespace backend
