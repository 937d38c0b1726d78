#pragma once

#include "auth/identity.h"
#include "auth/sign_in_guard.h"
#include "auth/user_admin.h"
#include "db/pg.h"
#include "http/http_types.h"

namespace backend {

struct AuthSettings {
    QByteArray jwtSecret;
    int accessTokenSeconds = 3600;
    int refreshReuseSeconds = 10;
    int recentSignInSeconds = 600;
};

// /auth/v1/...: password and refresh-token grants, the signed-in user (GET,
// PUT) and logout, on a database thread. Access tokens carry
// app_metadata.role (and user_metadata.role) from the user's profile.
HttpReply handleAuth(const AuthSettings& settings, const IdentityResolver& identities, const UserAdmin& users,
                     SignInGuard& guard, const HttpRequest& request, const QString& endpoint, PgConnection& db);

} // namespace backend
