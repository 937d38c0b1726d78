#pragma once

#include <QString>

#include <optional>

// The summary of the remembered session that the login screen offers: whose
// session it is and how that user signs in. It never holds a credential.
struct SavedSessionInfo {
    QString identifier; // the e-mail address or the phone number, as stored
    QString loginType;  // "email" or "phone"
    std::optional<QString> displayName;
    // The role the user had when the session was remembered (wire name).
    std::optional<QString> role;

    bool isPhoneLogin() const { return loginType == QLatin1String("phone"); }
    bool operator==(const SavedSessionInfo&) const = default;
};
