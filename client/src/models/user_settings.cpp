/*
 * Writes the settings as a JSON object with camelCase keys and builds changed copies.
 */
#include "models/user_settings.h"

QJsonObject UserSettings::toJson() const
{
    return QJsonObject{{QStringLiteral("smsNotificationsEnabled"), smsNotificationsEnabled},
                       {QStringLiteral("emailNotificationsEnabled"), emailNotificationsEnabled},
                       {QStringLiteral("phoneNumber"), phoneNumber},
                       {QStringLiteral("email"), email}};
}

UserSettings UserSettings::copyWith(const Changes& ch) const
{
    // The values fill the struct by position, so their order must follow the field order in the
    // header. A given false still replaces true.
    return UserSettings{ch.smsNotificationsEnabled.value_or(smsNotificationsEnabled),
                        ch.emailNotificationsEnabled.value_or(emailNotificationsEnabled),
                        ch.phoneNumber.value_or(phoneNumber), ch.email.value_or(email)};
}
