#pragma once

#include "enums/user_role.h"
#include "providers/saved_session_info.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

class EncryptionService;
class Preferences;

// A session to remember: who signed in, how, and the refresh token of the
// backend session, which a later start trades for a new session. The password
// is never kept.
struct RememberedSession {
    QString identifier; // e-mail address, or the phone number as typed (trimmed)
    QString loginType;  // "email" or "phone"
    QString refreshToken;
    std::optional<QString> userId;
    std::optional<QString> displayName;
    std::optional<UserRole> role;
};

// What a read of the remembered session gives.
struct StoredSessionSnapshot {
    SavedSessionInfo info;
    std::optional<QString> userId;
    // Present only when asked for and when the session holds one (a session
    // migrated from a form that kept a password has none: it is offered on the
    // login screen but cannot sign in by itself).
    std::optional<QString> refreshToken;
};

// The remembered session in the device preferences: one JSON object,
// encrypted as a whole, whose refresh token is encrypted once more on its own;
// bound to this device, valid for 30 days after it was last renewed, and never
// used before the onboarding is done or on the first start of a fresh
// installation. Forms of earlier versions that held the password (in clear
// text, or encrypted) are rewritten without it when they are read.
class RememberedSessionStore {
public:
    static constexpr const char* encryptedKey = "auth_session_data_encrypted";
    static constexpr const char* legacyKey = "auth_session_data";
    static constexpr const char* deviceIdKey = "device_id";
    static constexpr const char* onboardingSeenKey = "has_seen_onboarding";
    static constexpr const char* appInstalledKey = "is_app_installed";
    static constexpr int kMaxAgeDays = 30;
    static constexpr const char* emailVersion = "4.0";
    static constexpr const char* phoneVersion = "4.1";

    RememberedSessionStore(Preferences& preferences, EncryptionService& encryption, ClockFn clock = systemClock());

    // None when there is no usable session; a damaged, foreign or expired one
    // is removed on the way.
    QCoro::Task<std::optional<StoredSessionSnapshot>> readSnapshot(bool wantToken);
    // Decrypts the remembered session ahead of the next readSnapshot, which
    // then takes it unless the stored text has changed meanwhile. Changes
    // nothing stored and logs nothing: a failure is left to that read.
    void prepare();
    // The role the prepared session names, if any.
    std::optional<QString> preparedRole() const;

    // Replaces the remembered session; throws when it cannot be stored.
    void save(const RememberedSession& session);
    // Renews the time stamps (and the refresh token, when one is given) of the
    // remembered session; false when none is remembered or it cannot be read.
    bool renew(const std::optional<QString>& refreshToken);
    // Removes the remembered session and the legacy form; the device id stays.
    void clear();

    // This device's identifier, made once (32 letters and digits).
    QString deviceId();

    // Rewrites a clear-text session of earlier versions without its password
    // and removes it.
    void migrateOldSession(const QString& legacyText);

    // Local time as the record writes it.
    static QString timeText(const QDateTime& time);

private:
    void store(const QJsonObject& record);
    QJsonObject decryptStored();
    QJsonObject decryptRecord(const QString& encrypted);
    QString decryptToken(const QString& encrypted);

    // What prepare() decrypted, by the text it came from.
    struct Prepared {
        QString encrypted;
        QJsonObject record;
        QString tokenText;
        std::optional<QString> token;
    };

    Preferences& m_preferences;
    EncryptionService& m_encryption;
    ClockFn m_clock;
    std::optional<Prepared> m_prepared;
};
