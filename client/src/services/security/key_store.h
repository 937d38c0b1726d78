#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// Where the encryption key of remembered credentials lives: never in the
// preferences that hold what it encrypts. Failures are exceptions.
class KeyStore {
public:
    virtual ~KeyStore() = default;

    // The stored key text, or none when nothing is stored.
    virtual QCoro::Task<std::optional<QString>> read() = 0;
    virtual QCoro::Task<void> write(QString keyText) = 0;
    virtual QCoro::Task<void> remove() = 0;
};

// The operating system's secret store (Secret Service, KWallet, Keychain,
// Credential Manager) through QtKeychain.
class KeychainKeyStore : public KeyStore {
public:
    KeychainKeyStore(QString service, QString account,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<void> write(QString keyText) override;
    QCoro::Task<void> remove() override;

private:
    QString m_service;
    QString m_account;
    std::chrono::milliseconds m_timeout;
};

// A file of its own, readable and writable by the owner only (0600).
class KeyFileStore : public KeyStore {
public:
    explicit KeyFileStore(QString filePath);

    // "encryption.key" in the program's configuration folder.
    static QString defaultPath();

    const QString& filePath() const { return m_path; }

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<void> write(QString keyText) override;
    QCoro::Task<void> remove() override;

private:
    QString m_path;
};

// The secret store where one answers, else the key file. A key written to the
// secret store leaves no copy in the file.
class FallbackKeyStore : public KeyStore {
public:
    FallbackKeyStore(std::unique_ptr<KeyStore> secretStore, std::unique_ptr<KeyStore> keyFile);

    // The system secret store, then the default key file.
    static std::unique_ptr<KeyStore> systemDefault();

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<void> write(QString keyText) override;
    QCoro::Task<void> remove() override;

private:
    std::unique_ptr<KeyStore> m_secretStore;
    std::unique_ptr<KeyStore> m_keyFile;
};
