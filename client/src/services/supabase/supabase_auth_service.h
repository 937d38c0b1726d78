#pragma once

#include "services/core/auth_client.h"
#include "services/interfaces/i_auth_service.h"
#include "utils/owned_task.h"

#include <QJsonObject>
#include <QObject>

#include <chrono>

class BackendClient;
class DataCacheService;
class DeviceTokenService;
class EdgeFunctionService;
class FirebaseMessagingService;

// Sign-in against the backend's authentication, with the profile and role of
// the signed-in user from customer-operations (cached for 600 s). The
// signed-in state is the backend client's session; this service keeps none.
struct SupabaseAuthServiceOptions {
    std::chrono::milliseconds profileFetchTimeout{30'000};
    std::chrono::milliseconds profileRetryDelay{5'000};
};

class SupabaseAuthService : public QObject, public IAuthService {
    Q_OBJECT
public:
    using Options = SupabaseAuthServiceOptions;
    static constexpr int kProfileFetchAttempts = 2;
    static constexpr std::chrono::seconds kProfileCacheLifetime{600};
    static QString profileCacheKey(const QString& userId) { return QStringLiteral("user_profile_") + userId; }

    // messaging and deviceTokens may be absent (nothing to start or deactivate then).
    SupabaseAuthService(BackendClient& client, EdgeFunctionService& edge, DataCacheService& cache,
                        FirebaseMessagingService* messaging = nullptr, DeviceTokenService* deviceTokens = nullptr,
                        Options options = {}, QObject* parent = nullptr);

    OwnedTask<User> login(QString email, QString password) override;
    OwnedTask<User> loginWithPhone(QString phone, QString password) override;
    OwnedTask<void> logout() override;
    OwnedTask<User> loginWithRefreshToken(QString refreshToken) override;
    void endLocalSession() override;
    OwnedTask<std::optional<User>> getCurrentUser() override;
    std::optional<BackendSession> getCurrentSession() override;
    OwnedTask<std::optional<QString>> createUser(QString email, QString name, QString password, QString phone,
                                                   UserRole role) override;
    OwnedTask<bool> resetPasswordWithPhone(QString phone) override;
    OwnedTask<void> changePassword(QString newPassword, QString currentPassword = {}) override;
    OwnedTask<void> updateUserEmail(QString newEmail) override;
    OwnedTask<void> changePhone(QString newPhone, QString currentPassword) override;

    // The sign-in form of a profile: the id is the authentication user's, the
    // role is read exactly (any other text is a building manager) and the
    // times are required. Throws on a value of the wrong kind.
    static User profileToUser(const QJsonObject& profile, const QString& authUserId, const QString& authEmail);

    // Profile fetches started by sign-in events that are still running.
    int pendingProfileFetches() const { return m_pendingFetches; }

signals:
    void profilePrefetchFinished();

private:
    OwnedTask<User> fetchUserProfile(QString userId);
    OwnedTask<QJsonObject> requestProfile(QString userId);
    OwnedTask<void> prefetchProfile(QString userId);
    void handleAuthChange(AuthChangeEvent event);

    BackendClient& m_client;
    EdgeFunctionService& m_edge;
    DataCacheService& m_cache;
    FirebaseMessagingService* m_messaging;
    DeviceTokenService* m_deviceTokens;
    Options m_options;
    int m_pendingFetches = 0;
};
