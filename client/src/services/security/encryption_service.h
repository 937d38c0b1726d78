#pragma once

#include "services/security/key_store.h"
#include "utils/app_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <memory>

class Preferences;

// A stored value that cannot be decrypted: not an encrypted text, or one made
// with another key.
class EncryptionException : public AppException {
public:
    using AppException::AppException;
};

// Encrypts the remembered sessions kept in the device preferences.
//
// Encrypted text: base64 (with padding) of a fresh 16-byte vector followed by
// AES-256-CTR (the vector is the first counter block) over the UTF-8 text
// padded with PKCS#7.
//
// The key of an installation is made at random and kept in the system's
// secret store, else in an owner-only key file; never in the preferences it
// protects. A key that older installations kept in the preferences under
// "encryption_master_key" is moved out on the first start. When no key can be
// kept, a key derived from the fallback phrase (a setting) is used.
class EncryptionService {
public:
    static constexpr const char* legacyPreferenceKey = "encryption_master_key";
    static constexpr int keyLength = 32;
    static constexpr int vectorLength = 16;

    static QString defaultFallbackPhrase();

    EncryptionService(Preferences& preferences, std::unique_ptr<KeyStore> keyStore,
                      QString fallbackPhrase = defaultFallbackPhrase());

    // The process-wide service over the program's preferences and the system
    // key store, created on first access with the fallback key.
    static EncryptionService& instance();
    // The fallback phrase of the instance still to be created.
    static void setFallbackPhrase(const QString& phrase);

    // Puts the persistent key in place; once per service. Never fails.
    QCoro::Task<void> initializeAsync();
    // Replaces the persistent key; what was encrypted before is lost. Never fails.
    QCoro::Task<void> resetEncryptionKey();

    QString encryptSessionData(const QJsonObject& session) const;
    QJsonObject decryptSessionData(const QString& encrypted) const;
    QString encryptPassword(const QString& password) const;
    QString decryptPassword(const QString& encrypted) const;

    // 32 characters from A-Z, a-z and 0-9, drawn with the secure generator.
    static QString generateSecureToken();

    // Kept for the sign-out path; the key stays in place.
    void clearSensitiveData() {}

private:
    QCoro::Task<void> makeAndSaveNewKey();
    void useFallbackKey();
    // The key text read from the legacy preference when it decodes to a key.
    std::optional<QByteArray> takeLegacyKey();
    QString encryptText(const QString& plain) const;
    QString decryptText(const QString& encrypted) const;

    Preferences& m_preferences;
    std::unique_ptr<KeyStore> m_keyStore;
    QByteArray m_fallbackKey;
    QByteArray m_key;
    bool m_initializeStarted = false;
};
