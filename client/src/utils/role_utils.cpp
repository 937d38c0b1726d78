/*
 * Answers role and user id questions by calling two replaceable sources kept in function-local
 * statics. The sources are asked anew on each call and nothing is cached, so a sign-in or sign-out
 * shows at the next question. A standard exception from a source is logged and becomes "no" or an
 * empty id.
 */
#include "utils/role_utils.h"

#include "utils/logger.h"

namespace {

RoleUtils::SignedInRoleSource& signedInRoleSource()
{
    static RoleUtils::SignedInRoleSource source;
    return source;
}

RoleUtils::SessionUserIdSource& sessionUserIdSource()
{
    static RoleUtils::SessionUserIdSource source;
    return source;
}

std::optional<QString> signedInRole()
{
    const RoleUtils::SignedInRoleSource& source = signedInRoleSource();
    // An empty std::function would throw when called, so a source not yet installed is treated as
    // nobody signed in.
    return source ? source() : std::nullopt;
}

} // namespace

void RoleUtils::setSignedInRoleSource(SignedInRoleSource source)
{
    signedInRoleSource() = std::move(source);
}

void RoleUtils::setSessionUserIdSource(SessionUserIdSource source)
{
    sessionUserIdSource() = std::move(source);
}

bool RoleUtils::hasRole(const QString& roleName)
{
    try {
        const std::optional<QString> role = signedInRole();
        if (!role)
            return false;
        // Whole names are compared: for the role "buildingManager", "manager" gives false here but
        // true in hasRoleContaining.
        const bool result = role->toLower() == roleName.toLower();
        // One arg() call with all values fills the places in a single pass, so a percent sign
        // inside a role name is not taken for a place.
        Logger::debug(QStringLiteral("RoleUtils - Role kontrolü: userRole=UserRole.%1, userRoleName=%2, "
                                     "requestedRole=%3, requestedLower=%4, result=%5")
                          .arg(*role, role->toLower(), roleName, roleName.toLower(),
                               result ? QStringLiteral("true") : QStringLiteral("false")));
        return result;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("RoleUtils.hasRole error"), e);
        return false;
    }
}

bool RoleUtils::hasRoleContaining(const QString& roleName)
{
    try {
        const std::optional<QString> role = signedInRole();
        if (!role)
            return false;
        // With the prefix, "UserRole.manager" can be asked for too; it matches "manager" but not
        // "buildingManager".
        return (QStringLiteral("UserRole.") + *role).toLower().contains(roleName.toLower());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("RoleUtils.hasRole error"), e);
        return false;
    }
}

QCoro::Task<QString> RoleUtils::getCurrentUserId() const
{
    try {
        const SessionUserIdSource& source = sessionUserIdSource();
        // Nothing is awaited here; the task form only serves callers that co_await the id.
        const std::optional<QString> id = source ? source() : std::nullopt;
        co_return id.value_or(QString());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting current user ID"), e);
    }
    co_return QString();
}
