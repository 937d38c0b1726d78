/*
 * Expands the flag table of the header into code for each flag, so a row added there reaches
 * copying, key listing, lookup and update without an edit here. Functions that change a flag work
 * on a copy and return it, leaving the original untouched.
 */
#include "models/system_settings_state.h"

#include "utils/config_value.h"

#include <QJsonValue>

SystemSettingsState SystemSettingsState::copyWith(const Changes& changes) const
{
    SystemSettingsState copy = *this;
// Tests whether a change was given, not its value, so a change to false is applied too.
#define QORIN_SETTINGS_COPY(field, key, fallback, channel)                                                            \
    if (changes.field)                                                                                                \
        copy.field = *changes.field;
    QORIN_SYSTEM_SETTINGS_FLAGS(QORIN_SETTINGS_COPY)
#undef QORIN_SETTINGS_COPY
    return copy;
}

bool SystemSettingsState::isOn(const QJsonValue& value)
{
    return ConfigValue::isOn(value, false);
}

SystemSettingsState SystemSettingsState::withTypeConfigurations(Channel channel,
                                                                const QJsonObject& configurations) const
{
    SystemSettingsState copy = *this;
    // The master switches carry the same channel as their kinds in the table, so they are excluded
    // by key. Otherwise a map without them would turn sending on, because a missing key means
    // true.
    const QString masterSms = QStringLiteral("sms_sending_enabled");
    const QString masterEmail = QStringLiteral("email_sending_enabled");
// For Sms, a map holding only "sms_issue_start_enabled": false turns that kind off and every other
// SMS kind on, even one that was off before.
#define QORIN_SETTINGS_KIND(field, key, fallback, kindChannel)                                                        \
    if (Channel::kindChannel == channel && QLatin1String(key) != masterSms && QLatin1String(key) != masterEmail) {   \
        const QJsonValue value = configurations.value(QLatin1String(key));                                            \
        copy.field = value.isUndefined() ? true : isOn(value);                                                        \
    }
    QORIN_SYSTEM_SETTINGS_FLAGS(QORIN_SETTINGS_KIND)
#undef QORIN_SETTINGS_KIND
    return copy;
}

QList<QString> SystemSettingsState::configurationKeys()
{
    // Each expansion ends in a comma, which a braced list allows after its last element.
    return {
#define QORIN_SETTINGS_KEY(field, key, fallback, channel) QStringLiteral(key),
        QORIN_SYSTEM_SETTINGS_FLAGS(QORIN_SETTINGS_KEY)
#undef QORIN_SETTINGS_KEY
    };
}

std::optional<bool> SystemSettingsState::flag(const QString& configurationKey) const
{
// None marks an unknown key, which a plain false could not be told from.
#define QORIN_SETTINGS_GET(field, key, fallback, channel)                                                             \
    if (configurationKey == QLatin1String(key))                                                                       \
        return field;
    QORIN_SYSTEM_SETTINGS_FLAGS(QORIN_SETTINGS_GET)
#undef QORIN_SETTINGS_GET
    return std::nullopt;
}

SystemSettingsState SystemSettingsState::withFlag(const QString& configurationKey, bool on) const
{
    SystemSettingsState copy = *this;
// Keys in the table are distinct, so at most one flag changes; an unknown key gives back an equal
// copy.
#define QORIN_SETTINGS_SET(field, key, fallback, channel)                                                             \
    if (configurationKey == QLatin1String(key))                                                                       \
        copy.field = on;
    QORIN_SYSTEM_SETTINGS_FLAGS(QORIN_SETTINGS_SET)
#undef QORIN_SETTINGS_SET
    return copy;
}
