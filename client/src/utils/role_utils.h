#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Role checks for screens and the signed-in user's identifier.
//
// The signed-in user is the one the authentication state holder keeps, and the
// identifier comes from the backend session; both reach this helper through
// sources installed by their owners (none installed: nobody is signed in).
class RoleUtils {
public:
    // The bare name of the signed-in user's role ("technician", "manager",
    // "buildingManager"), or nothing when nobody is signed in. May throw.
    using SignedInRoleSource = std::function<std::optional<QString>()>;
    // The backend session's user id, or nothing without a session. May throw.
    using SessionUserIdSource = std::function<std::optional<QString>()>;

    static void setSignedInRoleSource(SignedInRoleSource source);
    static void setSessionUserIdSource(SessionUserIdSource source);

    // The user's role name equals roleName, ignoring case.
    static bool hasRole(const QString& roleName);
    // "UserRole." + the user's role name contains roleName, ignoring case (so
    // "manager" also answers yes for a building manager).
    static bool hasRoleContaining(const QString& roleName);

    // The backend session's user id, empty without a session.
    QCoro::Task<QString> getCurrentUserId() const;
};
