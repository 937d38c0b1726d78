/*
 * Holds notification settings as plain values; copyWith returns a new object and leaves this one
 * as it was.
 */
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A customer's notification switches and contact channels.
struct UserSettings {
    bool smsNotificationsEnabled = false;
    bool emailNotificationsEnabled = false;
    QString phoneNumber;
    QString email;

    QJsonObject toJson() const;

    // An unset field means the present value stays.
    struct Changes {
        std::optional<bool> smsNotificationsEnabled;
        std::optional<bool> emailNotificationsEnabled;
        std::optional<QString> phoneNumber;
        std::optional<QString> email;
    };
    UserSettings copyWith(const Changes& changes) const;
};
