/*
 * Reads a role from loosely spelled text by trying rules from the narrowest to the widest, and
 * gives the role's Turkish label. The order of the rules decides the result, since one text can
 * satisfy several of them.
 */
#include "enums/user_role.h"

UserRole userRoleFromProfileText(const QString& text)
{
    const QString r = text.toLower();
    // every customer profile is stored as "buildingManager"; it must not fall
    // into the "manage" rule below
    if (r == QLatin1String("buildingmanager") || r == QLatin1String("building_manager") ||
        r == QLatin1String("userrole.buildingmanager"))
        return UserRole::buildingManager;
    if (r == QLatin1String("technician") || r.contains(QLatin1String("tech")))
        return UserRole::technician;
    // Substrings are enough here: "Administrator" contains "admin" and becomes a manager.
    if (r == QLatin1String("manager") || r.contains(QLatin1String("manage")) || r.contains(QLatin1String("admin")))
        return UserRole::manager;
    // Last try, accepting a partial text as well. Empty text is contained in any string, so it
    // matches the first role tried.
    for (UserRole role : enumValues<UserRole>()) {
        const QString name = enumName(role).toLower();
        if (enumTextForm(role).toLower().contains(r) || r.contains(name))
            return role;
    }
    return UserRole::technician;
}

QString userRoleLabel(UserRole role)
{
    switch (role) {
    case UserRole::technician:
        return QStringLiteral("Teknisyen");
    case UserRole::manager:
        return QStringLiteral("Yönetici");
    case UserRole::buildingManager:
        return QStringLiteral("Bina Yöneticisi");
    }
    return QString();
}
